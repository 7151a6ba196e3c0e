// What a top-level patcher tells the workspace store about itself and its
// subpatchers (file, untitled name, crash-recovery logs, saved serial
// numbers, window views), and the restore that opens a patcher again from
// that data after an abnormal end.

#include "patcheredit/jpatcher_workspace.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "zel/host/patcher_access.h"
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/undolog_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zelworkspace.h"
#include "zel/class_registration.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jwind.h"
#include "zel/loader.h"
#include "zel/obex.h"
#include "zel/path.h"
#include "zel/loadbang.h"
#include "zel/object_attr.h"
#include "zel/post.h"

namespace zel::patcheredit {
namespace {

// Describes a top-level patcher and its subpatchers in one dictionary for the workspace store, and
// brings the patcher back from such a dictionary. Writing walks the patcher tree from writeData
// and files each subpatcher's entry under its box path. Restoring opens or makes the patcher
// first; initPerPatcher then names the log, applies the views and replays the edits. Subpatchers
// fetch their entries by the same box path through g_restoring, which, like g_logFolder, is set
// only while jpatcher_workspace_restoredata_in runs.
t_object *patcherOf(t_object *o) { return o && object_classname(o) == ps_jpatcher ? o : nullptr; }

bool isEmpty(t_symbol *s) { return !s || !s->s_name[0]; }

bool appQuitting() {
  t_object *app = ps_zel->s_thing;
  // With no application object the answer is no, and the data is written as for a running program.
  return app && object_attr_getlong(app, ps_quitting) != 0;
}

// ---- writing

t_object *boxOfAssoc(t_object *assoc) {
  t_object *box = nullptr;
  if (object_obex_lookup(assoc, ps_pound_B, &box) == KERR_NONE && box) return box;
  // An object without a box of its own is placed by the box of the object it names as owner. The
  // search goes one step up and no further.
  auto *owner = static_cast<t_object *>(object_attr_getobj(assoc, ps_owner));
  if (owner && object_obex_lookup(owner, ps_pound_B, &box) == KERR_NONE) return box;
  return nullptr;
}

t_dictionary *viewData(t_object *view) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, ps_visible, object_attr_getlong(view, ps_visible));
  t_rect r{};
  // A view without this method is written with a rectangle of four zeros.
  if (zgetfn(view, ps_getsaverect)) object_method(view, ps_getsaverect, &r);
  t_atom rect[4];
  atom_setfloat(rect, r.x);
  atom_setfloat(rect + 1, r.y);
  atom_setfloat(rect + 2, r.width);
  atom_setfloat(rect + 3, r.height);
  dictionary_appendatoms(d, ps_rect, 4, rect);
  dictionary_appendlong(d, ps_presentation, object_attr_getlong(view, ps_presentation));
  dictionary_appendlong(d, ps_locked, object_attr_getlong(view, ps_locked));
  t_symbol *title = object_attr_getsym(view, ps_title);
  dictionary_appendsym(d, ps_title, title ? title : ps_);
  return d;
}

// Root views shown in their own "jwind" window.
std::vector<t_object *> windowViews(t_object *x) {
  std::vector<t_object *> out;
  if (!zel::patcher::viewsOf(x)) return out;
  for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(zel::patcher::viewsOf(x), i)); ++i) {
    // The view names its window through "getwind" (itself when it has none).
    auto *window = zgetfn(v, ps_getwind) ? static_cast<t_object *>(object_method(v, ps_getwind)) : nullptr;
    // A view nested in another root view is left out, as is one whose window is not a jwind;
    // neither has a window of its own to bring back.
    if (window && object_classname(window) == ps_jwind && object_method(v, ps_rootpatcherview) == v)
      out.push_back(v);
  }
  return out;
}

void writePerPatcher(t_object *x, t_dictionary *d, bool quitting) {
  // When the program quits normally, the log name and the saved serial number are left out, so the
  // data names no edits to replay.
  if (!quitting) {
    const char *log = jpatchercontroller_logfilename(jpatcher_get_controller(x));
    if (log && log[0]) dictionary_appendsym(d, ps_logfilename, gensym(log));
    dictionary_appendlong(d, ps_savedserialnumber, jpatchercontroller_getsavedserialnumber(jpatcher_get_controller(x)));
  }
  if (zel::patcher::editedAbstraction(x)) dictionary_appendlong(d, ps_allowmod, 1);
  if (!isEmpty(jpatcher_get_title(x))) dictionary_appendsym(d, ps_title, jpatcher_get_title(x));
  std::vector<t_object *> views = windowViews(x);
  // With no window the views key is not written at all, and applyViews returns when it finds none.
  if (views.empty()) return;
  std::vector<t_atom> atoms(views.size());
  for (size_t i = 0; i < views.size(); ++i) atom_setobj(&atoms[i], viewData(views[i]));
  dictionary_appendatoms(d, ps_views, (long)atoms.size(), atoms.data());
}

// What the walk carries from one patcher to the next. The subpatchers field stays null until the
// first subpatcher is met, so a patcher without them gets no empty key.
struct WriteWalk {
  t_object *top;
  t_dictionary *data;
  t_dictionary *subpatchers;
  bool quitting;
};

long writeOne(t_object *patcher, void *arg) {
  auto *w = static_cast<WriteWalk *>(arg);
  t_object *x = patcherOf(patcher);
  // The log name and serial number come from the controller, so a patcher without one is passed
  // over.
  if (!x || !jpatcher_get_controller(x)) return 0;
  if (patcher == w->top) {
    writePerPatcher(x, w->data, w->quitting);
    return 0;
  }
  if (!w->subpatchers) {
    w->subpatchers = dictionary_new();
    dictionary_appenddictionary(w->data, ps_subpatchers, reinterpret_cast<t_object *>(w->subpatchers));
  }
  t_dictionary *entry = dictionary_new();
  writePerPatcher(x, entry, w->quitting);
  // The entries lie flat under one key, however deep the subpatcher is nested. initSubpatcher
  // looks them up with the same box path call, so the two must keep agreeing on the key.
  dictionary_appenddictionary(w->subpatchers, jpatcher_get_boxpath(patcher), reinterpret_cast<t_object *>(entry));
  return 0;
}

void writeData(t_object *patcher, t_dictionary *d, bool quitting) {
  t_object *x = patcherOf(patcher);
  t_linklist *views = zel::patcher::viewsOf(x);
  // A patcher held by another object or shown in no view writes nothing.
  if (!x || !d || zel::patcher::assocOf(x) || !views || linklist_getsize(views) == 0) return;
  auto *first = static_cast<t_object *>(linklist_getindex(views, 0));
  auto *owner = static_cast<t_object *>(object_attr_getobj(first, ps_owner));
  // The owner of the first view can refuse by answering zero; an owner without the method does not
  // object.
  if (owner && zgetfn(owner, ps_allowsavetozelworkspace) && !object_method(owner, ps_allowsavetozelworkspace))
    return;
  t_symbol *filepath = object_attr_getsym(patcher, ps_filepath);
  if (!isEmpty(filepath)) {
    dictionary_appendsym(d, ps_filepath, filepath);
  } else {
    t_object *tmpl = nullptr;
    // The lookup hands out an object pointer, but the value stored under this key is used as a
    // symbol, hence the cast.
    if (object_obex_lookup(patcher, ps_hashtemplate_file_pathname, &tmpl) == KERR_NONE && tmpl)
      dictionary_appendsym(d, ps_template_file_pathname, reinterpret_cast<t_symbol *>(tmpl));
    // An untitled patcher has no file to open again, so it goes on only for the sake of unsaved
    // edits. On quitting, or without edits, the function ends before a name, a log or a view is
    // written.
    if (quitting || !jpatcher_editor_isdirty(patcher)) return;
    dictionary_appendsym(d, ps_name, jpatcher_get_name(x) ? jpatcher_get_name(x) : ps_);
  }
  // The top patcher goes along so that writeOne can tell it from its subpatchers and write its
  // data straight into d.
  WriteWalk walk{patcher, d, nullptr, quitting};
  jpatcher_traverse_flags(patcher, writeOne, &walk, nullptr, 1);
}

void getWorkspaceData(t_object *patcher, t_dictionary *d) { writeData(patcher, d, appQuitting()); }

// ---- restoring

// Crash logs live in the default folder under names the undo manager makes;
// a stored name that could reach anywhere else is refused.
bool isLogName(const char *name) {
  const size_t n = name ? std::strlen(name) : 0;
  // The prefix and the ending take 10 characters, so more than 10 asks for at least one between
  // them: "stack-1.log" has 11 and passes, "stack-.log" has 10 and fails. The length is tested
  // first, which also keeps n - 4 inside the string.
  return n > 10 && std::strncmp(name, "stack-", 6) == 0 && std::strcmp(name + n - 4, ".log") == 0 &&
         !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

void deleteLog(t_symbol *name) {
  if (isEmpty(name)) return;
  if (!isLogName(name->s_name)) {
    object_error(nullptr, "crash recovery: refusing the log name [%s]", name->s_name);
    return;
  }
  std::string native;
  // The result of the removal is not looked at, so a log that is already gone causes no message.
  if (undolog::nativePath(name->s_name, native)) std::remove(native.c_str());
}

// The folder the restored logs are in: the default folder unless the
// restore says otherwise.
short g_logFolder = 0;

bool logExists(const char *name) {
  std::string native;
  std::string text;
  // The file is read in full and the text dropped: a log that is there but cannot be read counts
  // as missing.
  return undolog::nativePath(g_logFolder, name, native) && undolog::readFile(native, text);
}

void deleteLogs(t_dictionary *d) {
  t_symbol *log = nullptr;
  if (dictionary_getsym(d, ps_logfilename, &log) == KERR_NONE) deleteLog(log);
  t_object *subs = nullptr;
  // One level is enough here, because writeOne puts the entries of nested subpatchers side by side
  // in this dictionary.
  if (dictionary_getdictionary(d, ps_subpatchers, &subs) != KERR_NONE || !subs) return;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(reinterpret_cast<t_dictionary *>(subs), &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_object *entry = nullptr;
    // The deletion depends on this entry's own lookup succeeding; otherwise log could still hold
    // the name from the entry before.
    if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(subs), keys[i], &entry) == KERR_NONE && entry &&
        dictionary_getsym(reinterpret_cast<t_dictionary *>(entry), ps_logfilename, &log) == KERR_NONE)
      deleteLog(log);
  }
  // The key array from dictionary_getkeys has to be given back; the dictionary itself stays with
  // d.
  if (keys) dictionary_freekeys(reinterpret_cast<t_dictionary *>(subs), n, keys);
}

t_object *newView(t_object *x) {
  t_atom a;
  atom_setobj(&a, x);
  return static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 1, &a));
}

void applyViews(t_object *x, t_dictionary *d) {
  long n = 0;
  t_atom *views = nullptr;
  if (dictionary_getatoms(d, ps_views, &n, &views) != KERR_NONE) return;
  // The first usable record takes over the view the patcher already has, and later ones get new
  // views. Three records for a patcher with one view therefore make two more.
  bool first = true;
  for (long i = 0; i < n; ++i) {
    if (atom_gettype(views + i) != atomtype_obj) continue;
    auto *v = reinterpret_cast<t_dictionary *>(atom_getobj(views + i));
    // Records that are not dictionaries are skipped without clearing first, so the next good one
    // still gets the existing view.
    if (!v || !object_classname(v) || object_classname(v) != ps_dictionary) continue;
    // A record that does not say counts as visible.
    t_atom_long visible = 1;
    dictionary_getlong(v, ps_visible, &visible);
    t_object *view = first ? jpatcher_get_firstview(x) : newView(x);
    // A patcher opened from its file has no view until it is shown.
    if (!view && first && visible) {
      object_method(x, ps_vis);
      view = jpatcher_get_firstview(x);
    }
    // Cleared even when no view was found: a hidden first record for a patcher without views is
    // dropped, and the next record makes a view of its own.
    first = false;
    if (!view) continue;
    long count = 0;
    t_atom *rect = nullptr;
    // The rectangle is applied only with exactly four values, in the order viewData writes them:
    // x, y, width, height.
    if (dictionary_getatoms(v, ps_rect, &count, &rect) == KERR_NONE && count == 4)
      object_attr_setvalueof(view, ps_rect, 4, rect);
    for (const char *flag : {"presentation", "locked"}) {
      t_atom_long value = 0;
      // A key missing from the record leaves the view's own setting as it is.
      if (dictionary_getlong(v, gensym(flag), &value) == KERR_NONE) object_attr_setlong(view, gensym(flag), value);
    }
    if (visible) object_method(x, ps_vis);
  }
}

void initPerPatcher(t_object *x, t_dictionary *d) {
  if (!x || !d || !jpatcher_get_controller(x)) return;
  t_symbol *log = nullptr;
  // The controller gets the log name only when the name has the expected form and the file can be
  // read.
  if (dictionary_getsym(d, ps_logfilename, &log) == KERR_NONE && !isEmpty(log) && isLogName(log->s_name) &&
      logExists(log->s_name)) {
    jpatchercontroller_setlogfilename(jpatcher_get_controller(x), log->s_name);
    // The default folder moves with each file opened: the log keeps the
    // folder it is in now.
    jpatchercontroller_setlogpath(jpatcher_get_controller(x), g_logFolder ? g_logFolder : path_getdefault());
  }
  t_atom_long saved = 0;
  if (dictionary_getlong(d, ps_savedserialnumber, &saved) == KERR_NONE)
    jpatchercontroller_setsavedserialnumber(jpatcher_get_controller(x), saved);
  // The presence of the key is what counts, not its value; writePerPatcher writes it only for an
  // edited abstraction.
  if (dictionary_hasentry(d, ps_allowmod)) zel::patcher::setEditedAbstraction(x, 1);
  applyViews(x, d);
  // The controller has this view only for the length of the replay and loses it right after. The
  // views are applied before this point, so that a view made there can be used here.
  jpatchercontroller_setpatcherview(jpatcher_get_controller(x), jpatcher_get_firstview(x));
  if (Controller *c = asController(jpatcher_get_controller(x)); c && c->undomanager)
    undomanager_loadfromlogfile(&c->undomanager->ob);
  jpatchercontroller_setpatcherview(jpatcher_get_controller(x), nullptr);
  // Comes last, once the saved serial number is set and the logged edits have been replayed.
  jpatcher_updatedirty(x);
}

// An untitled name of the form "<prefix><n>" keeps n from being given again.
void markUntitledInUse(t_symbol *name) {
  const char *prefix = jwind_getuntitledprefix();
  const size_t n = prefix ? std::strlen(prefix) : 0;
  if (!prefix || std::strncmp(name->s_name, prefix, n) != 0) return;
  char *end = nullptr;
  const long number = std::strtol(name->s_name + n, &end, 10);
  // If the prefix is "Untitled", the name "Untitled3" reserves 3. "Untitled3b" leaves text after
  // the number and "Untitled" alone gives 0, so neither reserves one.
  if (end && *end == 0 && number > 0) jwind_setuntitlednum_inuse(number);
}

// The open patcher of the file when there is one, else the file opened; a
// patcher restored once already is opened again as a new copy.
t_object *openFile(const char *name, short path) {
  t_object *p = jpatcher_windowalreadyopen(name, path);
  t_atom_long restored = 0;
  // The mark is set by restore on each patcher it brings back; dropping the pointer sends the call
  // on to fileload.
  if (p && object_obex_lookuplong(p, ps_hashwasrestored, &restored) == KERR_NONE && restored) p = nullptr;
  return p ? p : static_cast<t_object *>(fileload(name, path));
}

long tellLoadFinished(t_object *patcher, void *) {
  jpatcher_notifyloadfinished_fun(patcher);
  return 0;
}

// A device document of the host (no such host here): the open window of
// the file, else the window whose title is the saved one.
struct TitleSearch {
  t_symbol *title;
  t_object *found;
};

long matchTitle(t_object *, void *arg, t_object *window) {
  auto *want = static_cast<TitleSearch *>(arg);
  t_symbol *title = object_attr_getsym(window, ps_title);
  t_object *view = jwind_getassoc(window);
  if (!want->title || title != want->title || !view) return 0;
  want->found = static_cast<t_object *>(object_attr_getobj(view, ps_patcher));
  // A window with the right title whose view has no patcher does not count as found.
  return want->found ? 1 : 0;
}

t_object *openHostDocument(t_dictionary *d, const char *name, short path, bool resolved) {
  // With a known file only a window that is already open will do. The file is not loaded here; on
  // null, restore keeps the data for later.
  if (resolved) return jpatcher_windowalreadyopen(name, path);
  TitleSearch want{nullptr, nullptr};
  dictionary_getsym(d, ps_title, &want.title);
  if (isEmpty(want.title)) return nullptr;
  jwind_iterate(nullptr, matchTitle, &want);
  return want.found;
}

void keepForHostDocument(t_dictionary *d, t_symbol *filepath) {
  t_symbol *key = filepath;
  // The data is filed under the path, or under the window title when there is no path. With
  // neither there is no key to find it by, and nothing is kept.
  if (isEmpty(key)) dictionary_getsym(d, ps_title, &key);
  if (isEmpty(key)) return;
  t_dictionary *copy = dictionary_new();
  if (!copy) return;
  // The store gets a copy because d still belongs to the caller.
  dictionary_copyunique(copy, d);
  t_zelworkspace *store = zelworkspace_getglobal();
  // On success the copy is left to the store; when there is no store or it declines, the copy is
  // freed here.
  if (!store || zelworkspace_adddata(store, key, copy) != KERR_NONE) object_free(copy);
  object_post(nullptr, "Edits to ZFT device will be recovered when edited (device is at %s)", key->s_name);
}

// The patcher comes from one of three places: a host's open window, the saved file, or a new empty
// patcher when the data names no file. A file that is gone or fails to load ends in null, so it is
// not replaced by an empty document.
t_object *restore(t_dictionary *d) {
  // This system has no projects: a project named in the data cannot be
  // loaded, and the patcher is restored without one.
  t_symbol *project = nullptr;
  if (dictionary_getsym(d, ps_projectfilepath, &project) == KERR_NONE && !isEmpty(project))
    object_post(nullptr, "crash recovery: unable to load project from path [%s]", project->s_name);

  t_symbol *filepath = nullptr;
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  bool resolved = false;
  if (dictionary_getsym(d, ps_filepath, &filepath) == KERR_NONE && !isEmpty(filepath)) {
    if (path_frompathname(filepath->s_name, &path, name) != 0) {
      object_post(nullptr, "crash recovery: patcher no longer exists at path [%s]", filepath->s_name);
      return nullptr;
    }
    resolved = true;
  }
  t_object *patcher = nullptr;
  t_atom_long hostOwned = 0;
  if (dictionary_getlong(d, ps_treloowner, &hostOwned) == KERR_NONE && hostOwned) {
    patcher = openHostDocument(d, name, path, resolved);
    if (!patcher) {
      keepForHostDocument(d, filepath);
      return nullptr;
    }
  } else if (resolved) {
    patcher = openFile(name, path);
    if (!patcher) {
      object_error(nullptr, "Unable to load patcher %s", filepath->s_name);
      return nullptr;
    }
  }
  // Templates are none in this system: an untitled patcher made from one
  // comes back as a new empty patcher.
  if (!patcher) {
    patcher = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
    if (!patcher) return nullptr;
    loadbang_patcher(patcher);
  }
  t_object *x = patcherOf(patcher);
  if (!x) return nullptr;
  // Marks the patcher for openFile, so a second restore of the same file opens a new copy and does
  // not replay into this one.
  object_obex_storelong(patcher, ps_hashwasrestored, 1);
  t_symbol *untitled = nullptr;
  if (dictionary_getsym(d, ps_name, &untitled) == KERR_NONE && !isEmpty(untitled)) {
    object_attr_setsym(patcher, ps_name, untitled);
    markUntitledInUse(untitled);
  }
  initPerPatcher(x, d);
  // The whole tree is told only after the top patcher has its name, views and replayed edits.
  jpatcher_traverse_flags(patcher, tellLoadFinished, nullptr, nullptr, 1);
  return patcher;
}

// The data of the restore under way, null at other times and not owned. The message that reaches
// initSubpatcher carries only the patcher, so the data has to be found here.
t_dictionary *g_restoring = nullptr;

void restoreFromWorkspace(t_object *, t_dictionary *d, long flag) {
  if (!d) return;
  // A zero flag turns the restore down: the logs named in the data are deleted and no patcher is
  // opened.
  if (flag == 0) {
    deleteLogs(d);
    return;
  }
  jpatcher_workspace_restoredata(d);
}

void initSubpatcher(t_object *patcher) {
  if (!g_restoring) return;
  t_object *subs = nullptr, *entry = nullptr;
  // A subpatcher with no entry under its box path stays as it was loaded.
  if (dictionary_getdictionary(g_restoring, ps_subpatchers, &subs) == KERR_NONE && subs &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(subs), jpatcher_get_boxpath(patcher), &entry) ==
          KERR_NONE)
    initPerPatcher(patcherOf(patcher), reinterpret_cast<t_dictionary *>(entry));
}

void notifyChange(t_object *patcher) {
  t_zelworkspace *store = zelworkspace_getglobal();
  // Patchers that are not clients of the store, such as those with the workspace disabled, cause
  // no notification.
  if (store && zelworkspace_hasclient(store, patcher)) zelworkspace_notifychange(store, patcher);
}

t_zel_err workspacedisabledSet(t_object *patcher, t_object *, long ac, t_atom *av) {
  t_object *x = patcherOf(patcher);
  if (!x || ac < 1 || !av) return KERR_GENERIC;
  t_zelworkspace *store = zelworkspace_getglobal();
  // The change takes effect at once in the store's client list, and the flag is kept for
  // jpatcher_workspace_add to read. Without a store the flag is still set.
  if (atom_getlong(av)) {
    if (store) zelworkspace_removeclient(store, patcher);
    zel::patcher::setWorkspaceDisabled(x, 1);
  } else {
    if (store) zelworkspace_addclient(store, patcher);
    zel::patcher::setWorkspaceDisabled(x, 0);
  }
  return KERR_NONE;
}

void registerWorkspace(t_class *c) {
  // The attribute already belongs to the class and only its setter is replaced, so turning it on
  // or off also updates the store.
  if (t_object *attr = class_attr_get(c, ps_workspacedisabled))
    object_method(attr, ps_setmethod, ps_set, zel::asMethod(workspacedisabledSet));
  class_addmethod(c, zel::asMethod(getWorkspaceData), "getzelworkspacedata", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(restoreFromWorkspace), "restorefromzelworkspace", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(initSubpatcher), "restorefromzelworkspace_initsubpatcher", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(notifyChange), "notifyzelworkspacechange", atomtype_cant, 0);
}

// The initializer runs while static objects are set up, so the hook is stored without a call from
// elsewhere. The variable exists only to make that happen.
const bool g_hooked = [] {
  register_class_registration_hook("jpatcher", registerWorkspace);
  return true;
}();

}  // namespace
}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

void jpatcher_workspace_add(t_object *patcher) {
  t_object *x = patcherOf(patcher);
  // A patcher in a box is not a client of its own: its data is written as an entry of the top
  // patcher's.
  if (!x || jpatcher_get_box(x) || zel::patcher::workspaceDisabled(x)) return;
  if (t_zelworkspace *store = zelworkspace_getglobal()) zelworkspace_addclient(store, patcher);
}

void jpatcher_workspace_remove(t_object *patcher) {
  if (!patcherOf(patcher)) return;
  if (t_zelworkspace *store = zelworkspace_getglobal()) zelworkspace_removeclient_sync(store, patcher);
}

void jpatcher_workspace_logdata(t_object *patcher, t_dictionary *d) {
  // Passes false for quitting whatever the program is doing, so the log name and serial number are
  // included.
  if (patcherOf(patcher) && d) writeData(patcher, d, false);
}

long jpatcher_workspace_islogname(const char *name) { return isLogName(name) ? 1 : 0; }

// Folder 0 stands for the default folder.
t_object *jpatcher_workspace_restoredata(t_dictionary *d) { return jpatcher_workspace_restoredata_in(d, 0); }

t_object *jpatcher_workspace_restoredata_in(t_dictionary *d, short logfolder) {
  if (!d) return nullptr;
  // The earlier values are put back afterwards, so a restore started during another one leaves the
  // outer one with its own data and folder.
  t_dictionary *was = g_restoring;
  const short wasFolder = g_logFolder;
  // Set before the patcher is opened, so that subpatchers asking for their entries during the load
  // find the data.
  g_restoring = d;
  g_logFolder = logfolder;
  t_object *patcher = restore(d);
  g_restoring = was;
  g_logFolder = wasFolder;
  return patcher;
}

t_symbol *jpatcher_get_boxpath(t_object *patcher) {
  t_object *x = patcherOf(patcher);
  if (!x) return ps_;
  if (jpatcher_get_box(x)) return jbox_get_boxpath(jpatcher_get_box(x));
  t_object *assoc = zel::patcher::assocOf(x);
  t_object *box = assoc ? boxOfAssoc(assoc) : nullptr;
  if (!box) return ps_;
  t_symbol *path = jbox_get_boxpath(box);
  // One entry per instance of an object that holds several patchers.
  if (zgetfn(assoc, ps_getindex)) {
    // The index keeps the instances apart, since they share one box: with box path P, instance 2
    // gets the key "P.2". A negative index falls back to the plain path.
    const long long index = (long long)(t_ptr_int)object_method(assoc, ps_getindex, patcher);
    if (index >= 0) {
      char text[MAX_PATH_CHARS];
      std::snprintf(text, sizeof text, "%s.%lld", path ? path->s_name : "", index);
      return gensym(text);
    }
  }
  return path ? path : ps_;
}

}  // extern "C"
