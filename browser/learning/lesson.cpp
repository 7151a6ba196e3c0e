// See lesson.h. The topic table holds references only: a lesson takes itself
// out of every topic list when it is freed.
#include "browser/learning/lesson.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "browser/learning/calendar.h"
#include "browser/learning/lessonwindow.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/filekind.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jmonitor.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/obex.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/translation.h"
#include "zel/sysmem.h"

namespace {

using zel::asMethod;

t_class *g_class = nullptr, *g_headmasterClass = nullptr;
// Maps a topic symbol to the linklist of lessons filed under it. A list is made when a lesson
// first names the topic and stays in the table after its last lesson has left.
t_hashtab *g_topics = nullptr;
t_object *g_headmaster = nullptr;
t_rect g_displayrect{0, 0, 0, 0};
long g_drawerwidth = 0;
// Lessons opened to be shown, by their file's full path; they live until the
// same file is opened again while closed, or until the program quits.
std::map<std::string, t_lesson *> *g_shown = nullptr;

// Null is copied as an empty string, so the result can be read without a test. The memory comes
// from sysmem_newptr and has to go back through sysmem_freeptr. "abc" takes 4 bytes, the last for
// the terminator.
char *copyText(const char *s) {
  const size_t n = s ? std::strlen(s) : 0;
  auto *out = static_cast<char *>(sysmem_newptr(n + 1));
  if (n) std::memcpy(out, s, n);
  out[n] = 0;
  return out;
}

// A null dictionary, a missing key and a null symbol all end in def, so callers can pass on what
// subDictionary returned without testing it.
t_symbol *symOr(t_dictionary *d, const char *key, t_symbol *def) {
  t_symbol *s = nullptr;
  if (!d || dictionary_getsym(d, gensym(key), &s) != KERR_NONE || !s) return def;
  return s;
}

// Files may write a number either way: 12 is taken as it is and 12.9 is cut to 12. A symbol or any
// other type gives def.
t_atom_long longOr(t_dictionary *d, const char *key, t_atom_long def) {
  t_atom a;
  if (!d || dictionary_getatom(d, gensym(key), &a) != KERR_NONE) return def;
  if (atom_gettype(&a) == atomtype_long) return atom_getlong(&a);
  if (atom_gettype(&a) == atomtype_float) return (t_atom_long)atom_getfloat(&a);
  return def;
}

const char *textOr(t_dictionary *d, const char *key) {
  const char *t = nullptr;
  if (!d || dictionary_getstring(d, gensym(key), &t) != KERR_NONE || !t) return "";
  return t;
}

t_dictionary *subDictionary(t_dictionary *d, const char *key) {
  t_object *sub = nullptr;
  if (!d || dictionary_getdictionary(d, gensym(key), &sub) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(sub);
}

// The steps array comes from a file and may hold anything, so the class is checked before the
// cast. A null result makes the step's times 0 and its texts empty.
t_dictionary *atomDictionary(t_atom *a) {
  if (atom_gettype(a) != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(a));
  return o && object_classname(o) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// Leaves the lesson with no steps and a zero count, so a second call does nothing.
// lesson_fromdictionary relies on that when it fills the same lesson again. The step names are
// symbols and are not freed.
void freeSteps(t_lesson *x) {
  for (t_atom_long i = 0; i < x->stepcount; ++i) {
    sysmem_freeptr(const_cast<char *>(x->steps[i].description));
    sysmem_freeptr(const_cast<char *>(x->steps[i].comment));
  }
  if (x->steps) sysmem_freeptr(x->steps);
  x->steps = nullptr;
  x->stepcount = 0;
}

// The topic lists hold bare pointers, so a lesson must leave them before its memory goes. The loop
// chucks until the list no longer finds the lesson; the key array is freed, the symbols in it are
// not.
void removeFromTopics(t_lesson *x) {
  if (!g_topics) return;
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(g_topics, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_object *list = nullptr;
    if (hashtab_lookup(g_topics, keys[i], &list) == KERR_NONE && list)
      while (linklist_chuckobject(reinterpret_cast<t_linklist *>(list), x) == 0) {
      }
  }
  if (keys) sysmem_freeptr(keys);
}

// The symbols start as the empty symbol rather than null, so their names can be read before a file
// has been parsed. The description is allocated at once because lesson_fromdictionary frees the
// old one without a test.
void *lessonNew() {
  auto *x = static_cast<t_lesson *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->description = copyText("");
  x->filename = x->coverimage = x->id = x->title = ps_;
  x->startpatcher = x->endpatcher = x->movie = x->html = x->htmlintro = ps_;
  return x;
}

// The lesson window is told first, while the steps and the description it may show still exist.
// The topic lists and the table of shown lessons are cleared of the pointer afterwards.
void lessonFree(t_lesson *x) {
  if (x->window) lessonwindow_lessonfreed(x->window);
  x->window = nullptr;
  freeSteps(x);
  if (x->description) sysmem_freeptr(x->description);
  x->description = nullptr;
  removeFromTopics(x);
  if (g_shown)
    for (auto it = g_shown->begin(); it != g_shown->end(); ++it)
      if (it->second == x) {
        // Erasing invalidates the iterator, so the loop must stop here. Nothing is missed, because
        // lesson_open stores a lesson under one key.
        g_shown->erase(it);
        break;
      }
}

void *headmasterNew() { return object_alloc(g_headmasterClass); }

// The result is both the key in the table of shown lessons and the name of the calendar event. It
// is empty when the path can't be converted.
std::string fullPath(t_lesson *x) {
  char text[MAX_PATH_CHARS] = "";
  // The calendar keeps the platform's absolute paths.
  if (path_toabsoluteplatformpath(x->path, x->filename->s_name, text, 0) != 0) return {};
  return text;
}

void notifyHeadmaster(t_lesson *x) {
  if (g_headmaster) object_notify(g_headmaster, gensym("lesson_status_changed"), x);
}

}  // namespace

namespace zel::learning {

t_rect lesson_displayrect() { return g_displayrect; }
long lesson_defaultdrawerwidth() { return g_drawerwidth; }

// The drawer takes 38 percent of the display, at most 500: a width of 1000 gives 380, while 1440
// gives 547 and is cut to 500.
void lesson_setdisplayrect(const t_rect &r) {
  g_displayrect = r;
  g_drawerwidth = (long)(r.width * 0.38);
  if (g_drawerwidth > 500) g_drawerwidth = 500;
}

std::string lesson_patchername(const char *word, const char *title, size_t max) {
  std::string s = std::string(word ? word : "") + " " + (title ? title : "");
  if (s.size() <= max) return s;
  // The text is longer than max here, so s[n] exists. With "Lesson Café" (12 bytes) and max 11,
  // s[11] is the second byte of the é, so n drops to 10 and "Lesson Caf" remains.
  size_t n = max;
  // Back off continuation bytes so that no character is cut in two.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace zel::learning

extern "C" {

void lesson_initclass(void) {
  if (g_class) return;
  g_class = class_new("lesson", asMethod(lessonNew), asMethod(lessonFree), sizeof(t_lesson), nullptr, 0);
  class_register(ps_nobox, g_class);
  g_headmasterClass = class_new("headmaster", asMethod(headmasterNew), nullptr, sizeof(t_object), nullptr, 0);
  class_register(ps_nobox, g_headmasterClass);
  // The object is made by class name, so its class must be registered first. Sidebars attach to it
  // and so hear of status changes from one sender, whichever lesson changed.
  g_headmaster = static_cast<t_object *>(object_new(ps_nobox, gensym("headmaster")));
  if (g_headmaster) object_register_unique(ps_nobox, gensym("headmaster"), g_headmaster);
  g_topics = hashtab_new(0);
  hashtab_flags(g_topics, ownflag_data);
  g_shown = new std::map<std::string, t_lesson *>;
  t_rect r{0, 0, 0, 0};
  jmonitor_getdisplayrect(1, 0, &r);
  zel::learning::lesson_setdisplayrect(r);
}

t_object *lesson_getheadmaster(void) {
  lesson_initclass();
  return g_headmaster;
}

// Numbers are taken as milliseconds. Text must have three fields, minutes, seconds and hundredths:
// "1:02:50" gives 60000 + 2000 + 500 = 62500. Text with fewer fields, such as "1:30", gives 0, as
// does a missing key.
double lesson_gettime(t_dictionary *d, t_symbol *key) {
  t_atom a;
  if (!d || dictionary_getatom(d, key, &a) != KERR_NONE) return 0;
  switch (atom_gettype(&a)) {
    case atomtype_long:
      return (double)atom_getlong(&a);
    case atomtype_float:
      return atom_getfloat(&a);
    case atomtype_sym: {
      int m = 0, s = 0, h = 0;
      if (std::sscanf(atom_getsym(&a)->s_name, "%d:%d:%d", &m, &s, &h) == 3) return m * 60000.0 + s * 1000.0 + h * 10.0;
      return 0;
    }
    default:
      return 0;
  }
}

// Atoms that are not symbols are skipped. A topic named twice files the lesson once, because the
// list is searched before appending. The lists are flagged as references, so dropping an entry
// does not free the lesson.
void lesson_addtopics(t_lesson *x, long count, t_atom *atoms) {
  if (!x || !g_topics) return;
  for (long i = 0; i < count; ++i) {
    if (atom_gettype(atoms + i) != atomtype_sym) continue;
    t_symbol *topic = atom_getsym(atoms + i);
    t_object *list = nullptr;
    if (hashtab_lookup(g_topics, topic, &list) != KERR_NONE || !list) {
      t_linklist *l = linklist_new();
      linklist_flags(l, ownflag_reference);
      list = reinterpret_cast<t_object *>(l);
      hashtab_store(g_topics, topic, list);
    }
    auto *l = reinterpret_cast<t_linklist *>(list);
    if (linklist_objptr2index(l, x) < 0) linklist_append(l, x);
  }
}

// Both outputs are cleared before anything can fail, so a caller may test the array for null and
// free it without looking at the count.
void lesson_gettopics(long *count, t_symbol ***topics) {
  if (count) *count = 0;
  if (topics) *topics = nullptr;
  if (!g_topics || !count || !topics) return;
  hashtab_getkeys(g_topics, count, topics);
  if (*count > 0 && *topics) symbolarray_sort(*count, *topics);
}

bool lesson_hastopic(t_lesson *x, t_symbol *topic) {
  t_object *list = nullptr;
  if (!x || !g_topics || !topic || hashtab_lookup(g_topics, topic, &list) != KERR_NONE || !list) return false;
  return linklist_objptr2index(reinterpret_cast<t_linklist *>(list), x) >= 0;
}

// Every text is copied, because lesson_open frees the dictionary right after this call. It may run
// again on the same lesson: the old description and steps are freed, while topics are only added.
void lesson_fromdictionary(t_lesson *x, t_dictionary *d, long) {
  if (!x) return;
  t_dictionary *meta = subDictionary(d, "metadata");
  x->title = symOr(meta, "title", ps_);
  x->estimatedtime = longOr(meta, "estimated_time", 0);
  sysmem_freeptr(x->description);
  x->description = copyText(textOr(meta, "description"));
  t_symbol *level = symOr(meta, "level", gensym("intro"));
  // The level is 0, 1 or 2 and picks the browser's row of squares. A missing level and an unknown
  // word both give 0.
  x->level = level == gensym("intermediate") ? 1 : level == gensym("advanced") ? 2 : 0;
  x->sequence = longOr(meta, "sequence", 0);
  if (meta) {
    long n = 0;
    t_atom *topics = nullptr;
    if (dictionary_getatoms(meta, gensym("topics"), &n, &topics) == KERR_NONE && topics) lesson_addtopics(x, n, topics);
  }
  x->id = symOr(meta, "id", ps_);
  x->minwidth = longOr(meta, "minwidth", 0);
  x->maxwidth = longOr(meta, "maxwidth", 0);

  t_dictionary *files = subDictionary(d, "files");
  x->startpatcher = symOr(files, "start_patcher", ps_);
  x->endpatcher = symOr(files, "end_patcher", ps_);
  x->movie = symOr(files, "movie", ps_);
  // Unlike the other file names this one is null when missing, so readers must test the pointer
  // before its name.
  x->coverimage = symOr(files, "coverimage", nullptr);
  x->html = symOr(files, "html", ps_);
  x->htmlintro = symOr(files, "htmlintro", ps_);
  // Symbols are unique, so comparing pointers is enough. This must follow the reading of the
  // movie, and the step names further down depend on it.
  x->hasvideo = x->movie != ps_;

  freeSteps(x);
  long n = 0;
  t_atom *steps = nullptr;
  if (!d || dictionary_getatoms(d, gensym("steps"), &n, &steps) != KERR_NONE || !steps || n <= 0) return;
  x->steps = static_cast<lesson_step *>(sysmem_newptrclear(sizeof(lesson_step) * n));
  x->stepcount = n;
  for (long i = 0; i < n; ++i) {
    t_dictionary *s = atomDictionary(steps + i);
    lesson_step &st = x->steps[i];
    st.start = lesson_gettime(s, gensym("start"));
    // A step without a stop ends where the next one starts, and the last stays open. Starts of 0,
    // 5000 and 9000 without stops give stops of 5000, 9000 and -1.
    if (s && dictionary_hasentry(s, gensym("stop")))
      st.stop = lesson_gettime(s, gensym("stop"));
    else if (i + 1 < n)
      st.stop = lesson_gettime(atomDictionary(steps + i + 1), gensym("start"));
    else
      st.stop = -1;
    st.description = copyText(textOr(s, "description"));
    st.comment = copyText(textOr(s, "comment"));
    st.name = x->hasvideo ? ps_ : symOr(s, "name", ps_);
  }
}

// With show zero the caller owns the returned lesson, as the harvest does. Otherwise the table of
// shown lessons keeps it, and the pointer returned may be an older lesson of the same file.
t_lesson *lesson_open(const char *filename, short path, long show) {
  lesson_initclass();
  if (!filename) return nullptr;
  t_dictionary *d = nullptr;
  if (dictionary_read(filename, path, &d) != KERR_NONE || !d) {
    error("lesson %s: can't open", filename);
    return nullptr;
  }
  auto *x = static_cast<t_lesson *>(object_new(ps_nobox, gensym("lesson")));
  if (!x) {
    object_free(d);
    return nullptr;
  }
  x->filename = gensym(filename);
  x->path = path;
  lesson_fromdictionary(x, d, 0);
  object_free(d);
  if (!show) return x;
  // One lesson per file is shown: an open one comes to the front, a closed
  // one gives way to the file as it reads now.
  const std::string key = fullPath(x);
  auto it = g_shown->find(key);
  if (it != g_shown->end()) {
    t_lesson *old = it->second;
    // An open lesson wins over the fresh reading, because its window and work patcher point at it.
    // The new one is freed before it ever enters the table.
    if (old->workpatcher) {
      object_free(x);
      lesson_show(old);
      return old;
    }
    // The entry goes before the lesson does: lessonFree also erases the lesson's entry, which
    // would leave this iterator invalid.
    g_shown->erase(it);
    object_free(old);
  }
  (*g_shown)[key] = x;
  lesson_show(x);
  return x;
}

void zel_openlesson(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return;
  const char *name = atom_getsym(argv)->s_name;
  // A longer name is refused rather than shortened, since a cut name could find a different file.
  if (std::strlen(name) > 2047) return;
  char file[MAX_PATH_CHARS];
  std::snprintf(file, sizeof file, "%s", name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(file, &path, &type, nullptr, 0) != 0) return;
  lesson_open(file, path, 1);
}

// A lesson already open is only brought forward and records no new event. Otherwise the event is
// recorded before the patcher is loaded, so it stands even when loading fails.
void lesson_show(t_lesson *x) {
  if (!x) return;
  if (x->workpatcher) {
    object_method(x->workpatcher, ps_vis);
    return;
  }
  calendar_addevent(fullPath(x).c_str(), x->title->s_name, gensym("lesson"), gensym("lesson"));
  notifyHeadmaster(x);
  lesson_makeworkpatcher(x);
}

// The status is 0 for not started, 1 for started, 2 for completed and 3 for in progress. An open
// work patcher decides before the calendar is asked, and then no date is given.
long lesson_status(t_lesson *x, t_datetime *date, t_atom_long *status) {
  if (status) *status = 0;
  if (!x) return 0;
  if (x->workpatcher) {
    if (status) *status = 3;
    return 0;
  }
  // This goes in as the completed kind and is read back after the search; null then means that no
  // event was found.
  t_symbol *kind = gensym("completed_lesson");
  t_datetime found{};
  calendar_search(x->filename->s_name, gensym("lesson"), 2, &found, &kind);
  if (!kind) return 0;
  if (status) *status = kind == gensym("completed_lesson") ? 2 : 1;
  if (date) *date = found;
  return 1;
}

void lesson_colorforstate(t_atom_long status, t_jrgba *colour) {
  if (!colour) return;
  const char *name = status == 1 ? "lesson_step_circle"
                     : status == 2 ? "calendar_success"
                     : status == 3 ? "lesson_inprogress"
                                   : "lesson_todo";
  jcolor_getcolor(gensym(name), colour, nullptr);
}

void lesson_makeuntitled(t_lesson *x, t_object *patcher) {
  if (!x || !patcher) return;
  object_method(patcher, ps_filename, ps_);
  const std::string name = zel::learning::lesson_patchername(gensym_tr("lesson")->s_name, x->title->s_name, 511);
  object_method(patcher, gensym("setname"), gensym(name.c_str()));
  jpatcher_set_dirty(patcher, 0);
  object_attr_setlong(patcher, ps_locked, 0);
  // A margin of 64 is left in both directions: a display of 1440 by 900 gives a patcher of 1376 by
  // 836.
  const double rect[4] = {0, 0, g_displayrect.width - 64, g_displayrect.height - 64};
  jpatcher_set_defrect(patcher, rect);
  object_method(patcher, gensym("includetoolbaritem"), gensym("audiomute"));
}

void lesson_makeworkpatcher(t_lesson *x) {
  if (!x) return;
  char name[512];
  std::snprintf(name, sizeof name, "%s", x->startpatcher->s_name);
  t_atom args[9];
  // Each argument is its own placeholder, "#1" to "#9", so a placeholder written in the start
  // patcher comes through the loading unchanged.
  for (int i = 0; i < 9; ++i) {
    char arg[4];
    std::snprintf(arg, sizeof arg, "#%d", i + 1);
    atom_setsym(args + i, gensym(arg));
  }
  t_object *patcher = nullptr;
  if (name[0]) {
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name);
    short where = 0;
    t_fourcc type = 0;
    // Loaded hidden: the window opens at "vis", on the rectangle set below.
  // A lesson outside the search path keeps its patchers beside itself.
    t_fileinfo info{};
    // The search path comes first. The lesson's own folder is used only when that lookup fails,
    // the file exists there and its type can be read; in other cases the plain name is loaded.
    if (locatefile_extended(found, &where, &type, nullptr, 0) != 0 && path_exists(x->path, name) == 1 &&
        path_extendedfileinfo(name, x->path, &info, nullptr, 0, 1) == 0)
      patcher = static_cast<t_object *>(nameload_unique_internal(name, x->path, info.type, 9, args, 0, 0));
    else
      patcher = static_cast<t_object *>(nameload(name, 9, args, 0));
  }
  if (patcher && object_isnogood(patcher)) patcher = nullptr;
  x->workpatcher = patcher;
  if (!patcher) return;
  object_obex_storesym(patcher, gensym("lesson"), x->filename);
  // Name, lock state and rectangle are set before the patcher is made visible, and the view is
  // fetched only after that.
  lesson_makeuntitled(x, patcher);
  object_method(patcher, ps_vis);
  t_object *view = jpatcher_get_firstview(patcher);
  if (!view) return;
  x->window = lessonwindow_new(x, view);
  t_rect vr{0, 0, 0, 0};
  patcherview_get_rect(view, &vr);
  const long room = (long)(g_displayrect.width - vr.width);
  // On a display of 1440 with a view of 1000 there is room for 440. A minwidth of 450 then gives
  // 450, a maxwidth of 300 gives 300. The maximum is tested last and wins when both apply.
  long width = g_drawerwidth;
  if (x->minwidth > 0 && x->minwidth > room) width = (long)x->minwidth;
  if (x->maxwidth > 0 && x->maxwidth < room) width = (long)x->maxwidth;
  // The window grows by the drawer: narrow the view so that both fit, with
  // the same 64 pixels the work patcher leaves for the window's own edges.
  if (vr.width + width + 64 > g_displayrect.width && g_displayrect.width - width - 64 > 0) {
    // With a display of 1440, a view of 1376 and a drawer of 500 the sum is too wide, and the view
    // is narrowed to 1440 - 500 - 64 = 876.
    const double r[4] = {vr.x, vr.y, g_displayrect.width - width - 64, vr.height};
    object_attr_setdouble_array(view, ps_rect, 4, r);
  }
  object_attr_setlong(view, gensym("drawerwidth"), width);
  // The drawer takes its width from the view's drawer controller.
  if (auto *controller = static_cast<t_object *>(object_attr_getobj(view, ps_drawercontroller)))
    object_attr_setlong(controller, gensym("drawerwidth"), width);
  if (x->window) {
    auto *lessonview = static_cast<t_object *>(object_attr_getobj(x->window, gensym("view")));
    object_method(view, gensym("opendrawerwithpatcherview"), lessonview);
  }
  x->workview = view;
}

}  // extern "C"
