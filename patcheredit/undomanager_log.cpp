// The crash-recovery log: the unsaved part of a patcher's history, kept as
// JSON in the path layer's default folder from the first unsaved change
// until the patcher is back at its saved state or closed, and replayed
// onto the reopened patcher after an abnormal end. A burst of edits leads
// to one rewrite, from the main-thread queue.

#include <cstdio>
#include <string>
#include <utility>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_neighbours_internal.h"
#include "patcheredit/undolog_internal.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {

UndoManager *managerOf(t_object *x);
t_atom_long managerTopSerial(UndoManager *x);
void moveTop(t_linklist *from, t_linklist *to);

bool undolog::nativePath(const char *name, std::string &native) {
  char folder[MAX_PATH_CHARS];
  char conformed[MAX_PATH_CHARS];
  if (path_topathname(0, "", folder) != 0) return false;
  if (path_nameconform(folder, conformed, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0) return false;
  native = std::string(conformed) + "/" + name;
  return true;
}

namespace {

t_symbol *sym(const char *text) { return gensym(text); }

// The log is off by preference, or when the patcher's owner keeps no files.
bool logOff(UndoManager *x) {
  if (neighbours::crashRecoveryOff()) return true;
  t_object *assoc = x->controller ? neighbours::patcherAssoc(x->controller->patcher) : nullptr;
  return assoc && zgetfn(assoc, ps_nosave) && object_method(assoc, ps_nosave) != nullptr;
}


void tellWorkspace(Controller *c) {
  if (c->patcher && zgetfn(c->patcher, ps_notifyzelworkspacechange))
    object_method(c->patcher, ps_notifyzelworkspacechange);
}

void deleteLog(Controller *c) {
  std::string native;
  if (undolog::nativePath(c->logfilename, native)) std::remove(native.c_str());
  c->logfilename[0] = 0;
  tellWorkspace(c);
}

// The log's text: the "undo" dictionary of the unsaved part, assembled
// from each command's kept JSON so a rewrite costs little per command.
// False when no command lies between the saved and the current state.
bool unsavedText(UndoManager *x, std::string &text) {
  const t_atom_long a = x->controller->patchersavedserial, b = managerTopSerial(x);
  const t_atom_long lo = a < b ? a : b, hi = a < b ? b : a;
  text = "{\"undo\":{\"savedserialnumber\":" + std::to_string((long long)x->savedserialnumber);
  bool any = false;
  for (auto [key, stack] : {std::pair<const char *, t_linklist *>{"undostack", x->undostack}, {"redostack", x->redostack}}) {
    bool first = true;
    for (Command *c : stackCommands(stack)) {
      if (!(c->serialnumber > lo && c->serialnumber <= hi)) continue;
      const char *json = commandJson(c);
      if (!json) continue;
      text += first ? std::string(",\"") + key + "\":[" : ",";
      text += json;
      first = false;
      any = true;
    }
    if (!first) text += "]";
  }
  text += "}}";
  return any;
}

void writeLog(Controller *c, const std::string &text) {
  std::string native;
  if (!undolog::nativePath(c->logfilename, native) || undolog::replaceFile(native, text.data(), text.size()))
    object_error(&c->ob, "undomanager_doupdatelogfile: cannot write %s", c->logfilename);
}

std::string logName(const t_datetime &t, int clash) {
  char name[kLogNameChars];
  if (clash == 0)
    std::snprintf(name, sizeof name, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d.log", (int)t.year, (int)t.month, (int)t.day,
                  (int)t.hour, (int)t.minute, (int)t.second);
  else
    std::snprintf(name, sizeof name, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d[%d].log", (int)t.year, (int)t.month,
                  (int)t.day, (int)t.hour, (int)t.minute, (int)t.second, clash);
  return name;
}

void raiseCounter(UndoManager *x, Command *c) {
  if (x->serialcounter < c->serialnumber + 1) x->serialcounter = c->serialnumber + 1;
}

// Commands undone after the save: the reopened file still holds them.
void replayRedoStack(UndoManager *x, t_atom_long saved) {
  long n = 0;
  while (auto *c = static_cast<Command *>(linklist_getindex(x->redostack, 0))) {
    raiseCounter(x, c);
    if (c->serialnumber > saved) break;
    moveTop(x->redostack, x->undostack);
    ++n;
  }
  for (long i = 0; i < n; ++i) undomanager_undo(&x->ob);
}

// Commands done after the save: the reopened file lacks them.
void replayUndoStack(UndoManager *x, t_atom_long saved) {
  long n = 0;
  while (auto *c = static_cast<Command *>(linklist_getindex(x->undostack, 0))) {
    raiseCounter(x, c);
    if (c->serialnumber <= saved) break;
    moveTop(x->undostack, x->redostack);
    ++n;
  }
  for (long i = 0; i < n; ++i) undomanager_redo(&x->ob);
}

// Reads the named log into the stacks; false when nothing could be read.
bool readLog(UndoManager *x) {
  Controller *c = x->controller;
  std::string native, text;
  if (!c->logfilename[0] || linklist_getsize(x->undostack) || linklist_getsize(x->redostack)) return false;
  if (!undolog::nativePath(c->logfilename, native) || !undolog::readFile(native, text)) return false;
  t_dictionary *d = dictionary_new();
  if (!d) return false;
  if (dictionary_deserializeblob(d, (long)text.size(), text.c_str()) == 0) undomanager_fromdictionary(&x->ob, d);
  freeobject(reinterpret_cast<t_object *>(d));
  return true;
}

}  // namespace

void scheduleLogUpdate(UndoManager *x) {
  if (x && x->logqelem && !logOff(x)) qelem_set(x->logqelem);
}

// Deletes the log of a controller that goes away.
void dropLog(Controller *c) {
  if (!c->logfilename[0]) return;
  std::string native;
  if (undolog::nativePath(c->logfilename, native)) std::remove(native.c_str());
  c->logfilename[0] = 0;
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

void undomanager_doupdatelogfile(t_object *manager) {
  UndoManager *x = managerOf(manager);
  if (!x || !x->controller || logOff(x)) return;
  Controller *c = x->controller;
  std::string text;
  if (!unsavedText(x, text)) {
    if (c->logfilename[0]) deleteLog(c);
    return;
  }
  if (!c->logfilename[0]) jpatchercontroller_createlogfile(&c->ob);
  if (c->logfilename[0]) writeLog(c, text);
}

void jpatchercontroller_createlogfile(t_object *controller) {
  Controller *c = asController(controller);
  if (!c || c->logfilename[0]) return;
  t_datetime now{};
  systime_datetime(&now);
  std::string name = logName(now, 0);
  for (int clash = 1; path_exists(0, name.c_str()); ++clash) name = logName(now, clash);
  std::snprintf(c->logfilename, sizeof c->logfilename, "%s", name.c_str());
  c->logpath = 0;
  std::string native;
  if (undolog::nativePath(c->logfilename, native) && undolog::createFile(native) == 0) tellWorkspace(c);
}

bool jpatchercontroller_keeplogfile(t_object *controller, char *path, size_t size) {
  Controller *c = asController(controller);
  if (path && size) path[0] = 0;
  if (!c || !c->undomanager) return false;
  undomanager_doupdatelogfile(&c->undomanager->ob);
  if (!c->logfilename[0]) return false;
  std::string native;
  const bool named = undolog::nativePath(c->logfilename, native);
  if (path && size && named) std::snprintf(path, size, "%s", native.c_str());
  if (c->undomanager->logqelem) qelem_unset(c->undomanager->logqelem);
  c->logfilename[0] = 0;
  return named;
}

void undomanager_loadfromlogfile(t_object *manager) {
  UndoManager *x = managerOf(manager);
  if (!x || !x->controller || neighbours::crashRecoveryOff()) return;
  x->restoringfromlog = 1;
  const t_atom_long saved = x->controller->patchersavedserial;
  if (readLog(x)) {
    replayRedoStack(x, saved);
    replayUndoStack(x, saved);
  }
  if (x->savedserialnumber == 0 && saved > 0) x->savedserialnumber = saved;
  x->restoringfromlog = 0;
}

t_zel_err jpatcher_notifyloadfinished_fun(t_object *patcher) {
  Controller *c = asController(patcher ? jpatcher_get_controller(patcher) : nullptr);
  if (!c || !c->undomanager) return 0;
  if (managerTopSerial(c->undomanager) == c->patchersavedserial) return 0;
  // The workspace store's restore flag is not kept yet: a patcher with
  // restored changes always shows the notice.
  if (t_object *view = jpatcher_get_firstview(patcher))
    if (zgetfn(view, ps_vis) && !object_attr_getlong(view, ps_visible)) object_method(view, ps_vis);
  neighbours::errorObtrusive(patcher, "Unsaved changes were restored! Revert or undo to rollback.",
                             ps_unsaved_noshow);
  return 0;
}

}  // extern "C"
