// A lesson: a guided exercise read from one ".zellesson" JSON file. Showing
// it opens its start patcher as an untitled work patcher with the lesson
// window in that window's sidebar drawer. Progress is never kept in the
// lesson: it is recorded in the activity calendar and read back from there.
// Main thread only.
#pragma once

#include <string>

#include "zel/geometry.h"
#include "zel/systime.h"
#include "zel/zel_types.h"

struct lesson_step {
  double start, stop;       // ms; stop -1 until the window knows the duration
  const char *description;  // never null
  const char *comment;      // never null
  t_symbol *name;           // the step's page in a web-page lesson, else the empty symbol
};

struct _lesson {
  t_object ob;
  t_atom_long stepcount, hasvideo;
  lesson_step *steps;
  char *description;
  t_atom_long estimatedtime, level, sequence;
  t_symbol *filename;
  short path;
  t_symbol *coverimage, *id, *title;
  t_symbol *startpatcher, *endpatcher, *movie;
  t_object *workpatcher, *workview, *window;
  t_symbol *html;
  short htmlpath;
  t_symbol *htmlintro;
  t_atom_long minwidth, maxwidth;
  char isnew;
};
typedef struct _lesson t_lesson;

extern "C" {

void lesson_initclass(void);
// Reads the file and, when show is non-zero, shows the lesson. Null when the
// file cannot be read.
t_lesson *lesson_open(const char *filename, short path, long show);
void lesson_fromdictionary(t_lesson *x, t_dictionary *d, long remote);
void lesson_show(t_lesson *x);
// 1 when the status came from the calendar (date filled in), else 0.
long lesson_status(t_lesson *x, t_datetime *date, t_atom_long *status);
void lesson_colorforstate(t_atom_long status, t_jrgba *colour);
double lesson_gettime(t_dictionary *d, t_symbol *key);
void lesson_addtopics(t_lesson *x, long count, t_atom *atoms);
// A new array (sysmem_freeptr) of every topic, sorted.
void lesson_gettopics(long *count, t_symbol ***topics);
bool lesson_hastopic(t_lesson *x, t_symbol *topic);
t_object *lesson_getheadmaster(void);
void lesson_makeworkpatcher(t_lesson *x);
void lesson_makeuntitled(t_lesson *x, t_object *patcher);
// The application object's "openlesson" name.
void zel_openlesson(t_object *zel, t_symbol *s, long argc, t_atom *argv);

}  // extern "C"

namespace zel::learning {

// The usable area of the main display and the default drawer width taken at
// start-up (tests with another display size set them again).
t_rect lesson_displayrect();
long lesson_defaultdrawerwidth();
void lesson_setdisplayrect(const t_rect &r);
// The work patcher's name and title, "<word> <title>" cut to at most max
// bytes at a character boundary.
std::string lesson_patchername(const char *word, const char *title, size_t max);

}  // namespace zel::learning
