// The crash-recovery log: the unsaved part of a patcher's history, kept as
// JSON in the path layer's default folder from the first unsaved change
// until the patcher is back at its saved state or closed, and replayed
// onto the reopened patcher after an abnormal end. A burst of edits leads
// to one rewrite, from the main-thread queue.

#include <cstdio>
#include <string>
#include <utility>

#include "patcheredit/jpatcher_workspace.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "patcheredit/undolog_internal.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/path.h"
#include "zel/sysmem.h"

namespace zel::patcheredit {

UndoManager *managerOf(t_object *x);
t_atom_long managerTopSerial(UndoManager *x);
void moveTop(t_linklist *from, t_linklist *to);

namespace {

bool nativeFolder(short path, std::string &native) {
  char folder[MAX_PATH_CHARS];
  char conformed[MAX_PATH_CHARS];
  if (path_topathname(path, "", folder) != 0) return false;
  if (path_nameconform(folder, conformed, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0) return false;
  native = conformed;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return !native.empty();
}

}  // namespace

std::vector<std::string> undolog::folders() {
  std::vector<std::string> out;
  std::string folder;
  if (nativeFolder(0, folder)) out.push_back(folder);
  // An installed program's folder takes no files: logs go to the program's
  // own data folder then.
  const short data = path_appsupport_zelfolder();
  if (data && nativeFolder(data, folder)) out.push_back(folder + "/Recovery");
  return out;
}

bool undolog::nativePath(short folder, const char *name, std::string &native) {
  if (folder == 0) return nativePath(name, native);
  std::string text;
  if (!nativeFolder(folder, text)) return false;
  native = text + "/" + name;
  return true;
}

namespace {

// The first of the folders that takes files (the data folder's made when
// needed).
bool writableLogFolder(std::string &folder) {
  const std::vector<std::string> candidates = undolog::folders();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const bool last = i + 1 == candidates.size();
    if (!undolog::writableFolder(candidates[i]) && !(last && i > 0 && undolog::makeFolder(candidates[i]))) continue;
    folder = candidates[i];
    return true;
  }
  return false;
}

}  // namespace

short undolog::homeFolder() {
  std::string folder, current;
  if (!writableLogFolder(folder)) return 0;
  if (nativeFolder(0, current) && current == folder) return path_getdefault();
  short id = 0;
  char name[MAX_FILENAME_CHARS] = "";
  return path_frompathname(folder.c_str(), &id, name) == 0 ? id : 0;
}

bool undolog::nativePath(const char *name, std::string &native) {
  std::string folder;
  if (!writableLogFolder(folder)) return false;
  native = folder + "/" + name;
  return true;
}

namespace {

// The log is off by preference, or when the patcher's owner keeps no files.
bool logOff(UndoManager *x) {
  if (links::crashRecoveryOff()) return true;
  t_object *assoc = x->controller ? links::patcherAssoc(x->controller->patcher) : nullptr;
  return assoc && zgetfn(assoc, ps_nosave) && object_method(assoc, ps_nosave) != nullptr;
}


// The controller's log, in the folder it was made in.
bool logNative(Controller *c, std::string &native) {
  return undolog::nativePath(c->logpath, c->logfilename, native);
}

void tellWorkspace(Controller *c) {
  if (c->patcher && zgetfn(c->patcher, ps_notifyzelworkspacechange))
    object_method(c->patcher, ps_notifyzelworkspacechange);
}

void deleteLog(Controller *c) {
  std::string native;
  if (logNative(c, native)) std::remove(native.c_str());
  c->logfilename[0] = 0;
  tellWorkspace(c);
}

// What the next start needs to offer the log back: the top-level patcher's
// workspace data, this patcher's box path in it, and the writing process.
std::string ownerText(Controller *c) {
  t_dictionary *owner = dictionary_new();
  if (!owner) return "";
  t_object *top = c->patcher ? jpatcher_get_toppatcher(c->patcher) : nullptr;
  if (top) {
    t_dictionary *data = dictionary_new();
    jpatcher_workspace_logdata(top, data);
    dictionary_appenddictionary(owner, ps_workspace, reinterpret_cast<t_object *>(data));
    t_symbol *boxpath = c->patcher == top ? ps_ : jpatcher_get_boxpath(c->patcher);
    dictionary_appendsym(owner, ps_boxpath, boxpath ? boxpath : ps_);
  }
  dictionary_appendsym(owner, ps_process, gensym(undolog::processMark().c_str()));
  t_handle json = nullptr;
  std::string text;
  if (dictionary_serializeblob(owner, &json) == KERR_NONE && json && *json) {
    // The entries go beside "undo": the object's braces are left off.
    text = *json;
    const size_t open = text.find('{'), close = text.rfind('}');
    text = open != std::string::npos && close != std::string::npos && close > open + 1
               ? "," + text.substr(open + 1, close - open - 1)
               : "";
  }
  if (json) sysmem_freehandle(json);
  freeobject(reinterpret_cast<t_object *>(owner));
  return text;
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
  text += "}";
  text += ownerText(x->controller);
  text += "}";
  return any;
}

void writeLog(Controller *c, const std::string &text) {
  std::string native;
  if (!logNative(c, native) || undolog::replaceFile(native, text.data(), text.size()))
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
  if (!logNative(c, native) || !undolog::readFile(native, text)) return false;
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
  if (logNative(c, native)) std::remove(native.c_str());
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
  const short folder = undolog::homeFolder();
  if (folder == 0) return;
  std::string name = logName(now, 0);
  std::string native;
  for (int clash = 1; undolog::nativePath(folder, name.c_str(), native) && undolog::modifiedTime(native) > 0;
       ++clash)
    name = logName(now, clash);
  std::snprintf(c->logfilename, sizeof c->logfilename, "%s", name.c_str());
  c->logpath = folder;
  if (logNative(c, native) && undolog::createFile(native) == 0) tellWorkspace(c);
}

bool jpatchercontroller_keeplogfile(t_object *controller, char *path, size_t size) {
  Controller *c = asController(controller);
  if (path && size) path[0] = 0;
  if (!c || !c->undomanager) return false;
  undomanager_doupdatelogfile(&c->undomanager->ob);
  if (!c->logfilename[0]) return false;
  std::string native;
  const bool named = logNative(c, native);
  if (path && size && named) std::snprintf(path, size, "%s", native.c_str());
  if (c->undomanager->logqelem) qelem_unset(c->undomanager->logqelem);
  c->logfilename[0] = 0;
  return named;
}

void undomanager_loadfromlogfile(t_object *manager) {
  UndoManager *x = managerOf(manager);
  if (!x || !x->controller || links::crashRecoveryOff()) return;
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
  links::errorObtrusive(patcher, "Unsaved changes were restored! Revert or undo to rollback.",
                             ps_unsaved_noshow);
  return 0;
}

}  // extern "C"
