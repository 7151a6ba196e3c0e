// "calendarstream": the stream view of the calendar pop-up, a tree of the
// store's recent entries under headers by how long ago they happened. Its
// data model ("calendarstream_datamodel") turns the store's ranges into
// eleven categories and refills them on the store's "modified"; each
// patcher view shows a CalendarStreamComponent of its own. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "browser/learning/calendar.h"
#include "zel/jbox.h"

class CalendarStreamComponent;

constexpr int kCalendarCategories = 11;

struct t_calendarstream_datamodel {
  t_object ob;
  t_object *store;
  t_object *owner;
  t_symbol *categories[kCalendarCategories];
  std::vector<t_datedevent *> *lists;  // kCalendarCategories of them
};

struct t_calendarstream {
  t_jbox box;
  t_calendarstream_datamodel *model;
  t_object *view;
  juce::Component::SafePointer<CalendarStreamComponent> *component;
  t_symbol *dragrole;
  t_symbol *name;
  t_object *calendar;
};

extern "C" void calendarstream_initclass(void);

// The row height of every stream's entries.
double calendarstream_rowheight();

// The data model's answers, as the tree items ask them.
long calendarstream_numitems(t_calendarstream_datamodel *m, t_symbol *category);
const t_datedevent *calendarstream_item(t_calendarstream_datamodel *m, t_symbol *category, long index);
const char *calendarstream_headername(t_symbol *category);
void calendarstream_open(t_calendarstream_datamodel *m, t_symbol *category, long index);
