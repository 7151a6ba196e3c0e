// Opening recent items and the application object's recent-item messages;
// the lists themselves are the toolkit's (zel/host/recent.h). Opening an
// entry records it again, which puts it first.
#include "app/recent.h"

#include <cstring>

#include "app/leastforms.h"
#include "browser/learning/lesson.h"
#include "app/zelobj_internal.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/recent.h"
#include "zel/host/symbols.h"
#include "zel/projects.h"

namespace {

using zel::asMethod;
using zel::files::fourcc;
using zel::recent::Entry;
using zel::recent::Kind;

void openEntry(const Entry &entry) {
  // An entry stored without a type opens as "JSON", because recent_openfile returns at once on
  // type 0 and nothing would open.
  const t_fourcc type = entry.type ? entry.type : fourcc("JSON");
  // The file opens with the event context set to null. A return added before the second
  // eventcontext_set would leave the caller without its own context.
  t_eventcontext *was = eventcontext_set(nullptr);
  recent_openfile(entry.name.c_str(), entry.path, type);
  eventcontext_set(was);
  // recent_openfile reports no result, so the entry is recorded even when nothing opened. The
  // substituted type is recorded too, not the 0.
  recent_add(entry.name.c_str(), entry.path, type, 0);
}

// An id without an entry does nothing: no file is opened and the list is not touched.
void openWithId(Kind kind, long id) {
  Entry entry;
  if (zel::recent::entryWithId(kind, id, entry)) openEntry(entry);
}

void openNamed(Kind kind, t_symbol *path) {
  Entry entry;
  if (zel::recent::entryNamed(kind, path, entry)) openEntry(entry);
}

void zel_recentfile(t_zelobj *, t_symbol *type, t_symbol *path, t_atom_long) {
  zel::recent::keepRead(Kind::files, type, path);
}
void zel_recentproject(t_zelobj *, t_symbol *type, t_symbol *path, t_atom_long) {
  zel::recent::keepRead(Kind::projects, type, path);
}
void zel_sendrecentlist(t_zelobj *, t_symbol *receiver) { zel::recent::sendList(Kind::files, receiver); }
void zel_sendrecentprojectlist(t_zelobj *, t_symbol *receiver) { zel::recent::sendList(Kind::projects, receiver); }

// The text may stand anywhere in the name, so "a.zellesson.json" counts as a lesson too.
bool isLesson(const char *name) { return name && std::strstr(name, ".zellesson"); }

}  // namespace

extern "C" {

void recent_fromcmd(long id) { openWithId(Kind::files, id); }
void recent_project_fromcmd(long id) { openWithId(Kind::projects, id); }
void recent_fromname(t_symbol *path) { openNamed(Kind::files, path); }
void recent_project_fromname(t_symbol *path) { openNamed(Kind::projects, path); }

// The type decides before the name does: "a.zellesson" with type "mPrj" loads as a project, while
// with "JSON" it passes the type tests and opens as a lesson. Other names go to fileload_unique,
// and a null result shows nothing.
void recent_openfile(const char *name, short path, t_fourcc type) {
  if (!name || type == 0) return;
  if (type == fourcc("mLsn")) {
    lesson_open(name, path, 1);
  } else if (type == fourcc("mPrj")) {
    project_load(name, path);
  } else if (type == fourcc("mZip")) {
    project_unpack(name, path);
  } else if (type == fourcc("zelc") || type == fourcc("zl@c")) {
    xpcoll_open(name, path, type, 1, 0, nullptr);
  } else if (isLesson(name)) {
    lesson_open(name, path, 1);
  } else if (t_object *made = static_cast<t_object *>(fileload_unique(name, path, 0, 1))) {
    // A document already open is brought forward, not loaded again.
    object_method(made, ps_vis);
  }
}

void zelobj_register_recent(t_class *c) {
  using zel::app::Listed;
  // The argument types in a row must match the handler's parameters after the t_zelobj pointer, so
  // change both together.
  const zel::app::MessageRow rows[] = {
      {"recentfile", asMethod(zel_recentfile), Listed::yes, {atomtype_sym, atomtype_sym, atomtype_deflong}},
      {"recentproject", asMethod(zel_recentproject), Listed::yes, {atomtype_sym, atomtype_sym, atomtype_deflong}},
      {"sendrecentlist", asMethod(zel_sendrecentlist), Listed::yes, {atomtype_sym}},
      {"sendrecentprojectlist", asMethod(zel_sendrecentprojectlist), Listed::yes, {atomtype_sym}},
  };
  zel::app::addMessages(c, rows);
}

}  // extern "C"
