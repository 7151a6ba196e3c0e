// The class "project": creation, loading (one object per file), reading the
// file, open actions, new projects, clones, reloads, freeing, commands,
// attributes and notifications. The project file is written back after
// each change, coalesced through a queue element.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <new>
#include <map>

#include "content/projects/project_internal.h"
#include "content/projects/projectsave.h"
#include "zel/jpatcher.h"
#include "zel/host/attr.h"
#include "zel/recent.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::projects {

using zel::files::fourcc;

namespace {

// Null until project_init has registered the class. isProject answers false until then, and
// project_new and project_load call project_init themselves.
t_class *g_class = nullptr;
// Projects made and not yet freed, each with its serial: a later call finds
// its project by both, since a new project may take a freed one's memory.
std::map<Project *, t_atom_long> g_alive;
// Raised before it is used, so the first project gets 1 and a later project at the same address
// gets another number.
t_atom_long g_serial = 0;
// Called by the command showprojectinspector, which does nothing while no hook is set.
InspectorHook g_inspector = nullptr;
// The list of open projects hangs on this symbol's s_thing, which is null while no list exists.
// appendOpen makes the list and destroy removes it along with its last entry.
t_symbol *kOpenList() { return ps_hashcurrently_open_projects; }

std::string lowerText(const char *t) {
  std::string out = t ? t : "";
  // tolower is undefined for negative values, so the character goes through unsigned char first.
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A project named "Song" has the file "Song.zelproj". Needs a name that is not null.
std::string fileName(const Project *x) { return std::string(x->name->s_name) + ".zelproj"; }

// ---- the file

void saveElement(Project *x) { saveNow(x); }

// Reads the project file into a project that project_new has just set up. A missing file is no
// error, since a new project has none yet. It runs with "loading" set, so that filling in the
// items does not cause a save.
void initload(Project *x) {
  if (!x->name || !x->name->s_name[0]) {
    object_warn(&x->ob, "project has invalid name (project_initload()): what went wrong?");
    return;
  }
  if (!hasPath(x, "project_initload()")) return;
  short folder = projectFolder(x);
  if (!folder) return;
  t_dictionary *d = nullptr;
  const std::string file = fileName(x);
  if (!path_exists(folder, file.c_str())) return;
  if (dictionary_read(file.c_str(), folder, &d) != KERR_NONE || !d) {
    char text[MAX_PATH_CHARS] = "";
    path_topathname(folder, file.c_str(), text);
    object_error(&x->ob, "project %s: %s cannot be read as a JSON object; the project opens empty", x->name->s_name,
                 text);
    // Keeps saveNow from writing an empty project over a file that could not be read: the file is
    // renamed before the first write.
    x->unreadFile = 1;
    return;
  }
  // Old items go first and the item dictionary is set up again, so that deserializing starts from
  // an empty project.
  clearItems(x);
  project_setup_itemdict(&x->ob);
  project_deserialize(&x->ob, d);
  object_free(d);
  // A consolidation that did not end leaves its folder behind.
  if (path_exists(folder, "_ConsolidateTemp"))
    object_error(&x->ob, "project %s: the folder _ConsolidateTemp was left by an unfinished consolidation; its files "
                         "are not items until moved back",
                 x->name->s_name);
  scheduleViewUpdate(x);
  openActionsRead(x);
  // Organizing is put off until project_new has cleared "loading", since scheduleSave ignores
  // changes before that.
  x->organizeAfterLoad = 1;
}

void viewUpdate(Project *x) {
  // Runs from the queue element as well as directly from the setters, and there may be no window
  // at that moment.
  if (x->viewBox) object_method(x->viewBox, ps_refresh);
}

// ---- life cycle

void *newProject(t_symbol *name, t_ptr_int folder, t_ptr_int flags) {
  return project_new(name, static_cast<short>(folder), static_cast<long>(flags));
}

// Tells whether a delayed call still means the same project. The address is looked up in the map
// before x is touched, as it may be freed memory. If a project with serial 5 was freed and number
// 8 now sits at its address, the 5 carried by the call does not match and the call does nothing.
bool sameProject(Project *x, long argc, t_atom *argv) {
  auto it = g_alive.find(x);
  return it != g_alive.end() && argc > 0 && atom_getlong(argv) == it->second && !object_isnogood(x);
}

// Calls fn later with the project's serial.
void later(Project *x, method fn) {
  // The serial travels with the call as its one argument, so a function passed here should begin
  // with sameProject. A project that is not in g_alive gets no call.
  auto it = g_alive.find(x);
  if (it == g_alive.end()) return;
  t_atom serial;
  atom_setlong(&serial, it->second);
  defer_low(x, fn, nullptr, 1, &serial);
}

// The top-level patchers and help files of a loaded project open once the
// load is over.
void openToplevel(Project *x, t_symbol *, long argc, t_atom *argv) {
  if (!sameProject(x, argc, argv) || !x->items || x->items->empty()) return;
  // Walks a copy of the first category's list, because openItem can remove records from the
  // categories while the loop runs.
  std::vector<ItemRecord *> items = (*x->items)[0].items;
  for (ItemRecord *s : items)
    if (s->toplevel && !s->openDocument && (s->kind == "patcher" || s->kind == "helpfile")) openItem(x, s, 1);
}

// A loaded or new project shows its window once it is set up.
void showWindow(Project *x, t_symbol *, long argc, t_atom *argv) {
  if (sameProject(x, argc, argv) && !x->hideprojectwindow) makeWindow(x);
}

void deferredFree(Project *x, t_symbol *, long argc, t_atom *argv) {
  // If two requests to free were queued, the second no longer finds its project in g_alive and
  // does nothing.
  if (sameProject(x, argc, argv)) object_free(x);
}

// Used from notify, where the project is still handling a message and must not vanish beneath it.
void freeLater(Project *x) { later(x, zel::asMethod(deferredFree)); }

void destroy(Project *x) {
  if (!g_alive.count(x)) return;
  // Unsaved changes go to the file before anything is taken apart.
  if (x->saveElement) qelem_unset(x->saveElement);
  // Must come before "freeing" is set and before the project leaves g_alive, because saveNow
  // returns at once in either case and the last changes would be lost.
  saveNow(x);
  x->freeing = 1;
  g_alive.erase(x);
  if (t_linklist *list = openProjects()) {
    linklist_chuckobject(list, x);
    // When the last project leaves, the symbol is cleared before the list goes, so openProjects
    // answers null and appendOpen later makes a new list.
    if (linklist_getsize(list) == 0) {
      kOpenList()->s_thing = nullptr;
      linklist_chuck(list);
    }
  }
  delete x->openActions;
  x->openActions = nullptr;
  if (x->attached) {
    object_detach_byptr(x, x->attached);
    x->attached = nullptr;
  }
  if (x->windowPatcher) {
    t_object *w = x->windowPatcher;
    // The pointers are cleared and the project is detached before the window is freed. Otherwise
    // the window's free message would reach notify, which would queue another freeing of this
    // project.
    x->windowPatcher = nullptr;
    x->viewBox = x->detailsBox = x->dividerBox = nullptr;
    if (x->windowView) object_detach_byptr(x, x->windowView);
    x->windowView = nullptr;
    object_detach_byptr(x, w);
    object_free(w);
  }
  if (x->searchPathWindow) {
    t_object *w = x->searchPathWindow;
    x->searchPathWindow = nullptr;
    object_detach_byptr(x, w);
    object_free(w);
  }
  filewatchersFree(x);
  clearItems(x);
  delete x->items;
  x->items = nullptr;
  delete x->index;
  x->index = nullptr;
  openingEnd(x);
  pathcacheFree(x);
  freeSlots(x);
  delete x->slots;
  x->slots = nullptr;
  // The queue elements go last, since the steps above may still ask for an update. scheduleSave
  // and scheduleViewUpdate test these pointers before use.
  if (x->viewUpdate) qelem_free(x->viewUpdate);
  if (x->saveElement) qelem_free(x->saveElement);
  x->viewUpdate = x->saveElement = nullptr;
}

// ---- methods

void vis(Project *x) { makeWindow(x); }

// Closes the window but keeps the project. Detaching first means that notify does not hear the
// window go, so a project without open documents is not freed, unlike when the window is closed
// from outside.
void unvis(Project *x) {
  if (!x->windowPatcher) return;
  t_object *w = x->windowPatcher;
  if (x->viewBox) object_detach_byptr(x, x->viewBox);
  if (x->windowView) object_detach_byptr(x, x->windowView);
  object_detach_byptr(x, w);
  x->windowPatcher = x->viewBox = x->detailsBox = x->dividerBox = x->windowView = nullptr;
  object_method(w, ps_wclose);
}

void parentpatcherChanged(Project *) {}
void releaseresources(Project *) {}

// Decides how long the project lives: it stays as long as it has a window or an open document. The
// window's own notices are handled first, then the search path window, and after that just free
// messages matter.
t_zel_err notify(Project *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (windowViewNotice(x, msg, sender, data)) return KERR_NONE;
  if (msg == ps_wclose && sender && sender == x->searchPathWindow) {
    // Changes made in the search path window take effect when it closes, through one rebuild and
    // just when the cache was marked stale.
    if (x->pathCacheStale) pathcacheRebuild(x);
    return KERR_NONE;
  }
  if (msg != ps_free) return KERR_NONE;
  if (sender == x->attached) {
    x->attached = nullptr;
    return KERR_NONE;
  }
  if (sender && sender == x->windowPatcher) {
    x->windowPatcher = x->viewBox = x->detailsBox = x->dividerBox = x->windowView = nullptr;
    // With documents still open the project lives on without a window. The branch for documents
    // below frees it when the last one goes.
    if (x->openItems <= 0) freeLater(x);
    return KERR_NONE;
  }
  // Documents of every category count, not only patchers.
  if (x->items)
    for (Category &c : *x->items)
      for (ItemRecord *s : c.items)
        if (s->openDocument == sender) {
          s->openDocument = nullptr;
          // For an embedded item both pointers name the same object, so both have to be cleared.
          if (s->embeddedPatcher == sender) s->embeddedPatcher = nullptr;
          if (x->openItems > 0) --x->openItems;
          // With two documents open and no window, the first to go lowers the count to 1 and the
          // second to 0, which frees the project. If the project stays, organizing is tried again,
          // since an open item holds it back.
          if (!x->windowPatcher && x->openItems <= 0) freeLater(x);
          else projectOrganizeSetup(x, false);
          return KERR_NONE;
        }
  return KERR_NONE;
}

// With a dictionary the project is written into it (a patcher keeping its
// device's project asks so); without one a new dictionary is the answer.
t_dictionary *serializeMethod(Project *x, t_dictionary *into) {
  t_dictionary *d = project_serialize(&x->ob);
  // When serializing fails the answer is null, even if a dictionary was passed in.
  if (!into || !d) return d;
  dictionary_copyunique(into, d);
  object_free(d);
  return into;
}
void deserializeMethod(Project *x, t_dictionary *d) { project_deserialize(&x->ob, d); }
long getnumcategories(Project *) { return kCategoryCount; }
// The pointer handed out is an entry of the shared table. Callers give it back as "category", and
// indexOfCatref recognizes it by its address. An index out of range gives null.
const Catref *getcategoryreference(Project *, long index) {
  const auto &t = catrefs();
  return index >= 0 && index < static_cast<long>(t.size()) ? &t[index] : nullptr;
}
short getprojectpath(Project *x) { return project_getprojectfolder_impl(&x->ob, 1); }
short getprojectpathDefault(Project *x) { return project_getprojectfolder_impl(&x->ob, 0); }
long getfoldername(Project *x, char *buffer) { return project_getprojectfoldername(&x->ob, buffer); }
short getdefaultpath(Project *x) { return project_get_defaultpath(&x->ob); }
t_object *cloneMethod(Project *x, t_symbol *name, t_ptr_int folder) {
  return project_clone(&x->ob, name, static_cast<short>(folder));
}

// "check" receives the state to show beside the command: the current value for the two toggles, 0
// for the others. The return value tells whether the command is enabled.
long updatecommand(Project *x, t_symbol *command, t_atom_long *check) {
  if (check) {
    if (command == ps_projectviewmode)
      *check = x->viewmode;
    else if (command == ps_showitemdetails)
      *check = x->detailsVisible;
    else *check = 0;
  }
  return object_commandenabled(x, command);
}

t_symbol *inspectorTitle(Project *) { return gensym_tr("Project Inspector"); }
void inspectorCustomize(Project *, t_object *inspector) {
  if (inspector) object_attr_setlong(inspector, ps_name_width, 260);
}
void inspectorRect(Project *, t_rect *rect) {
  if (!rect) return;
  rect->width = 400;
  rect->height = 280;
}

// ---- commands

using Cmd = t_zel_err (*)(Project *, t_symbol *, long, t_atom *, t_atom *);

// The result atom is optional, and the commands go through here instead of testing it themselves.
void answer(t_atom *result, long v) {
  if (result) atom_setlong(result, v);
}

t_zel_err showprojectfolder(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!hasPath(x, "project_has_path()")) return KERR_GENERIC;
  short folder = projectFolder(x);
  t_object *w = static_cast<t_object *>(object_new(ps_nobox, ps_workspace));
  if (!w) return KERR_GENERIC;
  // The folder number is widened to pointer size, as the untyped method call passes it as a
  // pointer argument. The workspace object is made for this one call and freed after it.
  object_method(w, ps_revealinfinder, reinterpret_cast<void *>(static_cast<t_ptr_int>(folder)), "");
  object_free(w);
  return KERR_NONE;
}

t_zel_err showprojectinspector(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  if (g_inspector) g_inspector(&x->ob);
  return KERR_NONE;
}

t_zel_err showopenactions(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!hasPath(x, "project_has_path()")) return KERR_GENERIC;
  short folder = projectFolder(x);
  if (!folder) return KERR_GENERIC;
  // The file is created empty the first time, so that the editor has something to open. The new
  // file is closed before the editor gets it.
  if (!path_exists(folder, "openactions.txt")) {
    t_filehandle fh = nullptr;
    if (path_createsysfile("openactions.txt", folder, fourcc("TEXT"), &fh) != 0) {
      object_error(&x->ob, "could not create openactions.txt");
      return KERR_GENERIC;
    }
    sysfile_close(fh);
  }
  return interface_jed_openfile("openactions.txt", folder);
}

t_zel_err savecoll(Project *x, t_symbol *, long, t_atom *, t_atom *result) {
  // Nothing builds a collective from a project: say so instead of claiming
  // success; the answer stays 1 for callers that test it.
  object_warn(&x->ob, "building a collective from project %s is not offered", x->name->s_name);
  answer(result, 1);
  return KERR_NONE;
}

// The bar of the project window's frame asks for the copy's name.
t_zel_err dupeproject(Project *x, t_symbol *, long, t_atom *, t_atom *result) {
  t_object *view = x->windowPatcher ? jpatcher_get_firstview(x->windowPatcher) : nullptr;
  if (view) projectsave_new(view, view, gensym("dupeproject"), &x->ob);
  answer(result, 1);
  return KERR_NONE;
}

t_zel_err projectviewmode(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  // Goes through the attribute, so that setViewmode does the refresh and schedules the save.
  object_attr_setlong(x, ps_viewmode, x->viewmode ? 0 : 1);
  return KERR_NONE;
}

t_zel_err showitemdetails(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  x->detailsVisible = x->detailsVisible ? 0 : 1;
  // This value is set directly and not by an attribute setter, so layout, save and view update are
  // asked for here.
  layoutWindow(x);
  scheduleSave(x);
  scheduleViewUpdate(x);
  return KERR_NONE;
}

// The window comes with the File Preferences window; without its class
// nothing is made.
t_zel_err projectsearchpaths(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  // Made on first use and kept, so later calls show the same window. The project attaches to it
  // because notify has to hear it close.
  if (!x->searchPathWindow) {
    t_atom a;
    atom_setobj(&a, &x->ob);
    auto *w = static_cast<t_object *>(object_new_typed(ps_nobox, ps_filepreferences, 1, &a));
    if (!w) return KERR_NONE;
    x->searchPathWindow = w;
    object_attr_setlong(w, ps_showincludeincollective, 1);
    object_attach_byptr(x, w);
    object_attr_setsym(w, ps_title, gensym_tr("Project Search Paths"));
  }
  object_method(x->searchPathWindow, ps_doshow);
  return KERR_NONE;
}

// The search bar of the sidebar is not the project's.
t_zel_err notYet(Project *, t_symbol *, long, t_atom *, t_atom *) { return KERR_NONE; }

t_zel_err consolidate(Project *x, t_symbol *, long, t_atom *, t_atom *result) {
  // The command itself reports KERR_NONE in any case. What became of the consolidation is told by
  // the result atom, here and in the three commands below.
  answer(result, project_consolidate(&x->ob, 1, 0));
  return KERR_NONE;
}
t_zel_err deconsolidate(Project *x, t_symbol *, long, t_atom *, t_atom *result) {
  answer(result, project_consolidate(&x->ob, 0, 0));
  return KERR_NONE;
}
t_zel_err archive(Project *x, t_symbol *, long, t_atom *, t_atom *result) {
  answer(result, project_consolidate(&x->ob, 1, 1));
  return KERR_NONE;
}
t_zel_err exporttzdv(Project *x, t_symbol *, long, t_atom *, t_atom *result) {
  answer(result, project_do_exporttzdv(&x->ob));
  return KERR_NONE;
}

// Closes the open documents, frees the project and loads its file again. It runs through later(),
// since it destroys the project that the command was sent to.
void reloadNow(Project *x, t_symbol *, long argc, t_atom *argv) {
  if (!sameProject(x, argc, argv)) return;
  if (x->items)
    for (Category &c : *x->items)
      for (ItemRecord *s : c.items) {
        if (!s->openDocument) continue;
        t_object *doc = s->openDocument;
        // Detached before closing, so that the document's free message does not reach notify.
        // Otherwise the last document of a project without a window would queue the project's
        // freeing in the middle of the reload.
        object_detach_byptr(x, doc);
        t_object *watch = doc;
        // Closing can free the document, so it is tested with object_isnogood afterwards, before
        // anything else is done with it.
        object_method(doc, ps_wclose);
        // A document that refused stays open: give it back and give up.
        if (!object_isnogood(watch) && s->openDocument == doc) {
          object_attach_byptr(x, doc);
          return;
        }
      }
  // The name and folder outlive the project.
  std::string file = fileName(x);
  short folder = x->folder;
  // Freeing writes unsaved changes to the file, so the load below reads them back. It also takes
  // the project off the open list, where project_load would otherwise find it and just show it.
  object_free(x);
  project_load(file.c_str(), folder);
}

t_zel_err reloadproject(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  // Put off until the command has returned, as reloadNow frees the project that the command is
  // running on.
  later(x, zel::asMethod(reloadNow));
  return KERR_NONE;
}

long always(Project *, t_symbol *) { return 1; }
long withPath(Project *x, t_symbol *) { return hasPath(x, "project_has_path()") ? 1 : 0; }
long notDevice(Project *x, t_symbol *) { return isDevice(x) ? 0 : 1; }
long canExport(Project *x, t_symbol *) { return exporttzdvEnabled(x); }
// A device archives its own document, without a project folder.
long canArchive(Project *x, t_symbol *s) { return isDevice(x) ? project_is_device(&x->ob) : withPath(x, s); }

// One row of the command table: the name it is sent by, what it does, and the test that tells
// whether it is enabled. addMethods registers the rows with the class.
struct Command {
  const char *name;
  Cmd action;
  long (*enabler)(Project *, t_symbol *);
};

const Command kCommands[] = {
    {"showprojectfolder", showprojectfolder, withPath},
    {"showprojectinspector", showprojectinspector, always},
    {"projectsearchpaths", projectsearchpaths, always},
    {"showopenactions", showopenactions, withPath},
    {"consolidate", consolidate, withPath},
    {"archive", archive, canArchive},
    {"deconsolidate", deconsolidate, withPath},
    {"savecoll", savecoll, always},
    {"dupeproject", dupeproject, notDevice},
    {"exporttzdv", exporttzdv, canExport},
    {"projectviewmode", projectviewmode, always},
    {"addnewfile", commandAddnewfile, always},
    {"addexistingfile", commandAddexistingfile, always},
    {"addtemplatepatcher", commandAddtemplatepatcher, always},
    {"showitemdetails", showitemdetails, always},
    {"reloadproject", reloadproject, withPath},
    {"sidebarsearchbarenabler", notYet, always},
};

// ---- attributes

t_zel_err setFlag(Project *x, t_object *attr, long argc, t_atom *argv) {
  long offset = zel::attr::offsetOf(attr);
  if (offset < 0) return KERR_GENERIC;
  reinterpret_cast<char *>(x)[offset] = (argc && atom_getlong(argv)) ? 1 : 0;
  scheduleSave(x);
  return KERR_NONE;
}

t_zel_err setAutoorganize(Project *x, t_object *, long argc, t_atom *argv) {
  x->autoorganize = (argc && atom_getlong(argv)) ? 1 : 0;
  // The watchers are started anew after both switching on and switching off, so that they follow
  // the new value. The order counts: the value is set before either call reads it.
  filewatchersStart(x);
  projectOrganizeSetup(x, false);
  scheduleSave(x);
  return KERR_NONE;
}

t_zel_err setShowdependencies(Project *x, t_object *, long argc, t_atom *argv) {
  char on = (argc && atom_getlong(argv)) ? 1 : 0;
  // Switching on what is already on changes nothing and causes no save.
  if (on && x->showdependencies) return KERR_NONE;
  x->showdependencies = on;
  iterateItemRecords(x, [](Project *, ItemRecord *s, void *) -> long { return s->explicit_ ? 0 : 1; }, nullptr);
  scheduleViewUpdate(x);
  scheduleSave(x);
  return KERR_NONE;
}

t_zel_err setBrowsertext(Project *x, t_object *, long argc, t_atom *argv) {
  t_symbol *s = argc ? atom_getsym(argv) : nullptr;
  // A missing or null text becomes the empty symbol, as in project_new, so the field does not turn
  // null.
  x->browsertext = s ? s : ps_;
  scheduleSave(x);
  return KERR_NONE;
}

t_zel_err setSortmode(Project *x, t_object *, long argc, t_atom *argv) {
  x->sortmode = argc ? atom_getlong(argv) : 0;
  // Refreshes the window at once instead of waiting for the queue element.
  viewUpdate(x);
  scheduleSave(x);
  return KERR_NONE;
}

t_zel_err setViewmode(Project *x, t_object *, long argc, t_atom *argv) {
  x->viewmode = (argc && atom_getlong(argv)) ? 1 : 0;
  viewUpdate(x);
  scheduleSave(x);
  return KERR_NONE;
}

t_zel_err setLong(Project *x, t_object *attr, long argc, t_atom *argv) {
  long offset = zel::attr::offsetOf(attr);
  if (offset < 0) return KERR_GENERIC;
  *reinterpret_cast<t_atom_long *>(reinterpret_cast<char *>(x) + offset) = argc ? atom_getlong(argv) : 0;
  scheduleSave(x);
  return KERR_NONE;
}


t_zel_err getFilepath(Project *x, t_object *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_GENERIC;
  // The caller may bring its own atom. If it brings none, one is allocated here and passes to the
  // caller, who has to free it.
  if (!*argv || *argc < 1) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return KERR_GENERIC;
  }
  *argc = 1;
  t_symbol *answerText = ps_;
  // The path is put together from folder and name at each request and not stored, so it follows a
  // change of either. Without a folder, or when the path cannot be built, the answer is the empty
  // symbol.
  short folder = hasPath(x, "project_has_path()") ? projectFolder(x) : 0;
  char text[MAX_PATH_CHARS];
  if (folder && path_toabsoluteplatformpath(folder, fileName(x).c_str(), text, 1) == 0) answerText = gensym(text);
  atom_setsym(*argv, answerText);
  return KERR_NONE;
}

void text(t_class *c, const char *attr, const char *key, const char *value) {
  class_attr_addattr_format(c, attr, key, ps_symbol, 0, "s", gensym(value));
}
void label(t_class *c, const char *attr, const char *value) {
  // Labels go through gensym_tr and so can be translated. The other texts, such as style and
  // category, are keys and are used as they stand.
  class_attr_addattr_format(c, attr, "label", ps_symbol, 0, "s", gensym_tr(value));
}
void flag(t_class *c, const char *attr, const char *key, long v = 1) {
  class_attr_addattr_format(c, attr, key, ps_long, 0, "l", v);
}
void enumvals(t_class *c, const char *attr, std::initializer_list<const char *> names) {
  std::vector<t_atom> atoms(names.size());
  size_t i = 0;
  for (const char *n : names) atom_setsym(&atoms[i++], gensym(n));
  class_attr_addattr_atoms(c, attr, "enumvals", ps_atom, 0, static_cast<long>(atoms.size()), atoms.data());
}

// Describes the attributes to the class. Those made by the local "add" read straight from a field
// of Project at the given offset, and the setter does what a change requires. The type has to
// match the field, because setFlag writes through that offset.
void addAttributes(t_class *c) {
  auto add = [c](const char *name, t_symbol *type, long flags, auto setter, size_t offset, const char *style,
                 const char *lbl, const char *category) {
    class_addattr(c, attr_offset_new(name, type, flags, nullptr, zel::asMethod(setter), static_cast<long>(offset)));
    if (style) text(c, name, "style", style);
    if (lbl) label(c, name, lbl);
    if (category) text(c, name, "category", category);
  };
  add("autoorganize", ps_char, 0, setAutoorganize, offsetof(Project, autoorganize), "onoff", "Keep Project Folder Organized", "Project");
  add("hideprojectwindow", ps_char, 0, setFlag, offsetof(Project, hideprojectwindow), "onoff",
      "Hide Project Window After Opening", "Project");
  add("showdependencies", ps_char, 0, setShowdependencies, offsetof(Project, showdependencies), "onoff",
      "Show Patcher Dependencies", "Project");
  add("autolocalize", ps_char, 0, setFlag, offsetof(Project, autolocalize), "onoff", "Always Localize Project Items",
      "Project");
  add("browsertext", ps_symbol, 0, setBrowsertext, offsetof(Project, browsertext), "text_onesymbol", "Annotation",
      "Project");
  text(c, "browsertext", "default", "");
  flag(c, "browsertext", "save");
  class_addattr(c, attr_offset_new("name", ps_symbol, 0x202, nullptr, nullptr, offsetof(Project, name)));
  flag(c, "name", "invisible");
  // There is no field behind this attribute, so it has a getter and no offset.
  class_addattr(c, attribute_new("filepath", ps_symbol, 0x202, zel::asMethod(getFilepath), nullptr));
  flag(c, "filepath", "invisible");
  add("sortmode", ps_long, 0, setSortmode, offsetof(Project, sortmode), "enumindex", "Project Items Sort Order", "Project");
  // The field holds the position in this list: 0 is Manual, 1 Ascending, 2 Descending. Changing
  // the order would change what saved projects mean.
  enumvals(c, "sortmode", {"Manual", "Ascending", "Descending"});
  flag(c, "sortmode", "save");
  flag(c, "sortmode", "basic");
  add("viewmode", ps_char, 0, setViewmode, offsetof(Project, viewmode), nullptr, nullptr, "Project");
  text(c, "viewmode", "default", "0");
  flag(c, "viewmode", "save");
  flag(c, "viewmode", "invisible");
  add("devpathtype", ps_long, 0, setDevpathtype, offsetof(Project, devpathtype), "enumindex", "Development Path Type",
      "#Zel for Trelo");
  enumvals(c, "devpathtype", {"disabled", "relative to device", "absolute"});
  text(c, "devpathtype", "default", "0");
  flag(c, "devpathtype", "save");
  flag(c, "devpathtype", "order", -1);
  add("devpath", ps_symbol, 0, setDevpathText, offsetof(Project, devpath), "filefolder", "Development Path", "#Zel for Trelo");
  text(c, "devpath", "default", ".");
  flag(c, "devpath", "save");
  flag(c, "devpath", "order", -2);
  // Read and written through functions instead of an offset, so style, label and category are
  // added by hand below.
  class_addattr(c, attribute_new("tzdvtype", ps_long, 0, zel::asMethod(getTzdvtype), zel::asMethod(setTzdvtype)));
  text(c, "tzdvtype", "style", "enumindex");
  label(c, "tzdvtype", "Zel for Trelo Device Type");
  text(c, "tzdvtype", "category", "#Zel for Trelo");
  enumvals(c, "tzdvtype", {"None", "Audio", "MIDI", "Instrument", "MIDI Generator", "MIDI Transformation"});
  flag(c, "tzdvtype", "save");
  class_addattr(c, attr_offset_new("pluginvol", ps_symbol, 0x202, nullptr, nullptr, offsetof(Project, pluginvol)));
  text(c, "pluginvol", "category", "#Zel for Trelo");
  flag(c, "pluginvol", "invisible");
  add("readonly", ps_char, 0, setFlag, offsetof(Project, readonly), "onoff", "Zel for Trelo Device is read only",
      "#Zel for Trelo");
  flag(c, "readonly", "save");
  add("includepackages", ps_char, 0, setFlag, offsetof(Project, includepackages), "onoff",
      "Include Packages When Freezing", "#Zel for Trelo");
  text(c, "includepackages", "default", "0");
  flag(c, "includepackages", "save");
}

void addMethods(t_class *c) {
  struct M {
    const char *name;
    method fn;
  };
  const M methods[] = {
      {"serialize", zel::asMethod(serializeMethod)},
      {"deserialize", zel::asMethod(deserializeMethod)},
      {"getnumcategories", zel::asMethod(getnumcategories)},
      {"getcategoryreference", zel::asMethod(getcategoryreference)},
      {"getprojectpath", zel::asMethod(getprojectpath)},
      {"getprojectpath_default", zel::asMethod(getprojectpathDefault)},
      {"getfoldername", zel::asMethod(getfoldername)},
      {"getdefaultpath", zel::asMethod(getdefaultpath)},
      {"clone", zel::asMethod(cloneMethod)},
      {"notify", zel::asMethod(notify)},
      {"vis", zel::asMethod(vis)},
      {"unvis", zel::asMethod(unvis)},
      {"parentpatcher_changed", zel::asMethod(parentpatcherChanged)},
      {"releaseresources", zel::asMethod(releaseresources)},
      {"updatecommand", zel::asMethod(updatecommand)},
      {"inspector_title", zel::asMethod(inspectorTitle)},
      {"inspector_customize", zel::asMethod(inspectorCustomize)},
      {"inspector_rect", zel::asMethod(inspectorRect)},
  };
  // Everything of the project's own is undocumented.
  class_sticky(c, ps_sticky_method, ps_undocumented, attribute_new_parse("undocumented", ps_long, 0, "1"));
  // The sticky attribute applies to what is added while it is set, so it has to be in place before
  // the first method and is cleared after the last command.
  for (const M &m : methods) class_addmethod(c, m.fn, m.name, atomtype_cant, 0);
  addSearchPathMethods(c);
  addLocateMethods(c);
  addItemMethods(c);
  addDeviceMethods(c);
  addWindowMethods(c);
  for (const Command &k : kCommands)
    class_addcommand(c, zel::asMethod(k.action), zel::asMethod(k.enabler), nullptr, k.name);
  class_sticky_clear(c, ps_sticky_method, nullptr);
}

}  // namespace

t_class *projectClass() { return g_class; }
// The order of the tests matters: the object has to be proven good before its class is asked. Null
// gives false, and so does a time before the class exists.
bool isProject(t_object *x) { return x && g_class && !object_isnogood(x) && object_class(x) == g_class; }
bool isDevice(const Project *x) { return x->folder == kNoFolder; }
// The map is asked first, by address alone, so a pointer to a freed project is not followed.
bool isAlive(Project *x) { return g_alive.count(x) && !object_isnogood(x); }
void setInspectorHook(InspectorHook hook) { g_inspector = hook; }

// True when the project has a real folder, so false for a device and for folder 0. An empty name
// is reported with the text in "where", which names the caller in the warning.
bool hasPath(const Project *x, const char *where) {
  if (!x->name || !x->name->s_name[0]) {
    object_warn(const_cast<t_object *>(&x->ob), "project has invalid name (%s): what went wrong?", where);
    return false;
  }
  return x->folder != 0 && x->folder != kNoFolder;
}

short projectFolder(Project *x) {
  // The folder holding the file; a development folder comes with devices.
  return x->folder != kNoFolder ? x->folder : 0;
}

t_linklist *openProjects() { return reinterpret_cast<t_linklist *>(kOpenList()->s_thing); }

// project_load and project_newatpath enter their projects here. project_new does not, so a project
// made directly by it, such as a clone, is not found by project_load.
void appendOpen(Project *x) {
  t_linklist *list = openProjects();
  if (!list) {
    list = linklist_new();
    kOpenList()->s_thing = reinterpret_cast<t_object *>(list);
  }
  linklist_append(list, x);
}

// Marks the project as changed and queues one write, however many changes come before the queue
// runs. Nothing is queued while loading, as reading the file would cause writing it, nor for a
// device, which has no project file of its own.
void scheduleSave(Project *x) {
  if (x->loading || x->freeing || !x->saveElement || isDevice(x)) return;
  x->dirty = 1;
  qelem_set(x->saveElement);
}

namespace {

// The file that could not be read is renamed "<file>.unread" (or
// "<file>.unread-2", ...) rather than written over; false when it stays.
bool setAsideUnread(Project *x, short folder) {
  const std::string file = fileName(x);
  char dir[MAX_PATH_CHARS] = "";
  if (path_toabsoluteplatformpath(folder, "", dir, 0) != 0) return false;
  const std::string from = std::string(dir) + "/" + file;
  for (int n = 1; n <= 100; ++n) {
    const std::string to = from + ".unread" + (n > 1 ? "-" + std::to_string(n) : "");
    // link fails when the new name exists, so an older kept file is not overwritten, as a rename
    // would do. If ".unread" is taken, ".unread-2" is tried, up to 100.
    if (::link(from.c_str(), to.c_str()) != 0) {
      if (errno == EEXIST) continue;
      // If the file is gone there is nothing left to protect, and the caller may write. Any other
      // error leaves the file in place and stops the save.
      return errno == ENOENT;
    }
    ::unlink(from.c_str());
    object_post(&x->ob, "project %s: the file that could not be read is kept as %s", x->name->s_name, to.c_str());
    return true;
  }
  return false;
}

}  // namespace

// Writes the file now if there are unsaved changes. Called by the queue element, and directly
// where the file must be current: before freeing, before cloning and for a new project. Setting
// "dirty" is a precondition, as without it nothing is written.
void saveNow(Project *x) {
  if (!g_alive.count(x) || x->freeing || x->loading || isDevice(x) || !x->dirty) return;
  // Cleared before the write, so a change that arrives during it marks the project again and gets
  // a save of its own.
  x->dirty = 0;
  if (!hasPath(x, "project_save()")) return;
  short folder = projectFolder(x);
  if (!folder) return;
  if (x->unreadFile) {
    if (!setAsideUnread(x, folder)) {
      // unreadFile stays set here, so a later save tries again to set the file aside and does not
      // write over it.
      object_error(&x->ob, "could not write %s: the file there could not be read and cannot be set aside",
                   fileName(x).c_str());
      return;
    }
    x->unreadFile = 0;
  }
  t_dictionary *d = project_serialize(&x->ob);
  if (!d) return;
  if (dictionary_write(d, fileName(x).c_str(), folder) != KERR_NONE)
    object_error(&x->ob, "could not write %s", fileName(x).c_str());
  object_free(d);
}

void scheduleViewUpdate(Project *x) {
  // The element does not exist before project_new has made it nor after destroy has freed it.
  if (x->viewUpdate) qelem_set(x->viewUpdate);
}

// Runs the actions kept in the project first and those of openactions.txt second. Both are
// evaluated as messages, so they can do whatever messages can do.
void openActionsRead(Project *x) {
  if (!x->name || !x->name->s_name[0]) {
    object_warn(&x->ob, "project has invalid name (project_openactions_read()): what went wrong?");
    return;
  }
  if (!hasPath(x, "project_openactions_read()")) return;
  // Holding the command and shift keys while the project opens skips both sets of actions, which
  // helps when one of them keeps the project from opening.
  if (interface_CmdKeyDown() && interface_ShiftKeyDown()) return;
  if (x->openActions && !x->openActions->empty()) {
    if (t_binbuf *b = binbuf_new()) {
      // binbuf_text takes a pointer to writable text and may move it, so it works on a copy and
      // the stored actions stay as they were.
      std::string text = *x->openActions;
      char *p = &text[0];
      if (binbuf_text(b, &p, static_cast<t_atom_long>(text.size())) == 0) binbuf_eval(b, 0, nullptr, nullptr);
      freeobject(reinterpret_cast<t_object *>(b));
    }
  }
  short folder = projectFolder(x);
  if (folder && path_exists(folder, "openactions.txt")) {
    if (t_binbuf *b = binbuf_new()) {
      if (binbuf_read(b, "openactions.txt", folder, 0) == 0) binbuf_eval(b, 0, nullptr, nullptr);
      freeobject(reinterpret_cast<t_object *>(b));
    }
  }
}

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

// May be called more than once: the class is made the first time, and later calls stop at the test
// of g_class.
long project_init(void) {
  buildCatrefs();
  if (g_class) return 0;
  t_class *c = class_new("project", zel::asMethod(newProject), zel::asMethod(destroy), sizeof(Project), nullptr,
                         atomtype_cant, 0);
  addMethods(c);
  addAttributes(c);
  class_register(ps_nobox, c);
  g_class = c;
  return 0;
}

// Checks the place and the name, sets the defaults, and then loads the project file if there is
// one. The answer is null when the folder is refused, the name is empty or the object cannot be
// allocated.
t_object *project_new(t_symbol *name, short folder, long flags) {
  if (!g_class) project_init();
  // Folder 0 and a device have no place on disk to check.
  if (folder != 0 && folder != kNoFolder) {
    char absolute[MAX_PATH_CHARS];
    if (path_toabsoluteplatformpath(folder, "", absolute, 0) != 0) return nullptr;
    std::string p = absolute;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // The home folder is asked for in two ways, because they can differ. Closing slashes are cut
    // from all the paths, so that "/a/b/" and "/a/b" compare as equal.
    char home[MAX_PATH_CHARS] = "";
    path_nameconform("~", home, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
    std::string h = home;
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    const char *env = std::getenv("HOME");
    std::string envHome = env ? env : "";
    while (envHome.size() > 1 && envHome.back() == '/') envHome.pop_back();
    std::string last = p.substr(p.find_last_of('/') + 1);
    // Refuses the home folder, a folder called "Desktop", and the root: "/" leaves nothing after
    // its last slash, so "last" is empty. A project keeps its folder in order by moving files,
    // which must not happen in such places.
    if (p == h || (!envHome.empty() && p == envHome) || last.empty() || last == "Desktop") {
      const char *n = name ? name->s_name : "";
      error("The project '%s' appears to have been moved to an inappropriate location (%s).", n, p.c_str());
      error("Please put the %s.zelproj file back in its original enclosing folder and try again.", n);
      return nullptr;
    }
  }
  if (!name || !name->s_name[0]) {
    error("a project without a name is like a day without sunshine. fatal.");
    return nullptr;
  }
  // Pointers that are not set below, such as windowPatcher and openActions, are taken to be null,
  // so the code relies on memory that comes zeroed.
  auto *x = static_cast<Project *>(object_alloc(g_class));
  if (!x) return nullptr;
  eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->ob);
  x->folder = folder;
  x->items = new std::vector<Category>(kCategoryCount);
  char *conformed = nullptr;
  // A nonzero answer means that a conformed copy of the name was made, which is freed here once
  // its symbol exists.
  if (zelstring_conform(name->s_name, std::strlen(name->s_name), &conformed, nullptr)) {
    name = gensym(conformed);
    sysmem_freeptr(conformed);
  }
  x->name = name;
  x->creationDate = x->modificationDate = systime_seconds();
  x->preferLocal = x->autoorganize = x->savedAutoorganize = x->showdependencies = 1;
  x->noOpenOnLoad = (flags & PROJECT_FLAG_NOOPENONLOAD) ? 1 : 0;
  x->noFileDatabase = (flags & PROJECT_FLAG_NOFILEDATABASE) ? 1 : 0;
  x->viewrect[2] = 300;
  x->viewrect[3] = 500;
  x->browsertext = ps_;
  x->pluginvol = ps_;
  x->devpath = ps_sign_dot;
  x->viewUpdate = qelem_new(x, zel::asMethod(viewUpdate));
  x->saveElement = qelem_new(x, zel::asMethod(saveElement));
  // Has to happen before the file is loaded, because later() and saveNow do nothing for a project
  // that is not in this map.
  g_alive[x] = ++g_serial;
  object_register(ps_nobox, symbol_unique(), x);
  x->slots = new std::vector<Pathslot>();
  // A device has no project file to read, so it skips loading, organizing and the opening of
  // top-level items.
  if (folder != kNoFolder) {
    searchpathAddself(x);
    // While this is set, scheduleSave and saveNow return at once. It is cleared before organizing,
    // so changes made there are saved.
    x->loading = 1;
    initload(x);
    x->loading = 0;
    if (x->organizeAfterLoad) {
      x->organizeAfterLoad = 0;
      pathcacheRebuild(x);
      projectOrganizeSetup(x, true);
    }
    if (!x->noOpenOnLoad) later(x, zel::asMethod(openToplevel));
  }
  // The cache may exist already from organizing above. A device, or a project that had no file to
  // read, gets it here.
  if (!x->pathCache || folder == kNoFolder) pathcacheRebuild(x);
  x->pathCacheStale = 0;
  filewatchersStart(x);
  eventcontext_end();
  return &x->ob;
}

void project_free(t_object *o) {
  if (o && isProject(o)) object_free(o);
}

// Opens a project file, or shows the project if that file is open already, so a file has one
// object among the listed projects.
t_object *project_load(const char *filename, short folder) {
  if (!filename) return nullptr;
  if (!g_class) project_init();
  if (t_linklist *list = openProjects()) {
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i) {
      auto *p = static_cast<Project *>(linklist_getindex(list, static_cast<long>(i)));
      if (p && fileName(p) == filename && projectFolder(p) == folder) {
        object_method(p, ps_vis);
        return &p->ob;
      }
    }
  }
  std::string name = filename;
  // Cuts at the first ".zelproj", so "Song.zelproj" gives "Song". A name without the ending is
  // used as it is.
  size_t at = name.find(".zelproj");
  if (at != std::string::npos) name.resize(at);
  char own[MAX_PATH_CHARS] = "";
  short parent = 0;
  if (path_getname(folder, own, &parent) == 0) {
    std::string a = lowerText(own), b = lowerText(name.c_str());
    // Folder and project must agree, ignoring case, in that one name begins with the other.
    // Project "Song" loads from "song-2" and project "Song-2" from "Song", but "Song" does not
    // load from "Demo". If the folder's name cannot be read, this test is skipped.
    if (a.compare(0, b.size(), b) != 0 && b.compare(0, a.size(), a) != 0) {
      error("project '%s' is probably not in its project folder (which should have the same name)", name.c_str());
      error("to avoid unwanted side effects, project '%s' will not be loaded.", filename);
      return nullptr;
    }
  }
  // The numbers are passed at pointer size because newProject takes them so. Flags of 0 mean that
  // the top-level patchers open after loading.
  auto *x = static_cast<t_object *>(object_new(ps_nobox, ps_project, gensym(name.c_str()),
                                               static_cast<t_ptr_int>(folder), static_cast<t_ptr_int>(0)));
  if (!x) return nullptr;
  appendOpen(P(x));
  // Put off until the present work is over, and showWindow then checks that the project still
  // exists.
  later(P(x), zel::asMethod(showWindow));
  return x;
}

// Makes a folder for the project in "parent" and writes its file. The name is also an output: when
// another one is chosen it is written back, so the buffer must hold 2048 bytes.
t_object *project_newatpath(char *name, short parent, long flags, long replace) {
  if (!name || !*name) {
    error("a project without a name is like a day without sunshine. fatal.");
    return nullptr;
  }
  if (path_exists(parent, name)) {
    // With "replace" the existing folder is deleted along with its contents. Without it the first
    // free number is taken: "Song" becomes "Song-1", or "Song-2" if that exists as well.
    if (replace) {
      path_deletefolder(parent, name);
    } else {
      std::string chosen;
      for (long n = 1;; ++n) {
        chosen = std::string(name) + "-" + std::to_string(n);
        if (!path_exists(parent, chosen.c_str())) break;
      }
      object_warn(nullptr, "The project %s already exists. Using the name %s instead", name, chosen.c_str());
      std::strncpy(name, chosen.c_str(), 2047);
      name[2047] = 0;
    }
  }
  short folder = parent;
  path_createfolder(parent, name, &folder);
  t_object *x = project_new(gensym(name), folder, flags);
  if (!x) return nullptr;
  appendOpen(P(x));
  // Written at once, so that the folder is a project folder from the start.
  P(x)->dirty = 1;
  saveNow(P(x));
  recent_add((std::string(name) + ".zelproj").c_str(), folder, fourcc("mPrj"), 0);
  projectOrganizeSetup(P(x), false);
  later(P(x), zel::asMethod(showWindow));
  return x;
}

// The dialog may answer with a name and the folder to put it in, or with an empty name and the
// chosen folder itself. In the second case the folder's own name becomes the project name and its
// parent the place.
t_object *project_newfrommenu(void) {
  char name[MAX_PATH_CHARS] = "New Project";
  short folder = project_get_defaultpath(nullptr);
  t_fourcc type = fourcc("fold");
  const t_fourcc types[] = {fourcc("fold")};
  dialog_setkey(fourcc("pspj"));
  if (saveasdialog_extended(name, &folder, &type, types, 1) != 0) return nullptr;
  if (!name[0]) {
    short parent = 0;
    if (path_getname(folder, name, &parent) != 0 || !name[0]) return nullptr;
    folder = parent;
  }
  // The 1 at the end is "replace", so an existing folder of that name is deleted and no numbered
  // name is chosen.
  return project_newatpath(name, folder, 0, 1);
}

// Copies the whole project folder and adjusts the project file in the copy before making a project
// of it. An existing folder of that name at the destination is deleted first. If a later step
// fails, the copy is removed again and the answer is null.
t_object *project_clone(t_object *o, t_symbol *name, short folder) {
  Project *x = P(o);
  if (!x || !name || !name->s_name[0] || !hasPath(x, "project_clone()")) return nullptr;
  short destination = folder ? folder : project_get_defaultpath(o);
  if (!destination) return nullptr;
  // The queued save is done now, so that the copied folder holds the latest state of the project.
  if (x->saveElement) qelem_unset(x->saveElement);
  saveNow(x);
  short copy = 0;
  if (path_exists(destination, name->s_name)) path_deletefolder(destination, name->s_name);
  if (path_copyfolder(projectFolder(x), destination, name->s_name, 1, &copy) != 0 || !copy) {
    if (path_exists(destination, name->s_name)) path_deletefolder(destination, name->s_name);
    return nullptr;
  }
  std::string oldFile = fileName(x), newFile = std::string(name->s_name) + ".zelproj";
  // The copied file still has the old project's name, but project_new looks for one named after
  // the project. Cloning "Song" as "Demo" renames "Song.zelproj" to "Demo.zelproj".
  if (oldFile != newFile) path_renamefile(oldFile.c_str(), copy, newFile.c_str());
  t_dictionary *d = nullptr;
  if (dictionary_read(newFile.c_str(), copy, &d) != KERR_NONE || !d) {
    // A half-made copy is not left behind.
    path_deletefolder(destination, name->s_name);
    return nullptr;
  }
  // The name inside the file has to change too, as the file was copied from the old project.
  dictionary_appendsym(d, ps_name, name);
  t_object *sp = nullptr;
  // This entry of the copied search paths is dropped, and project_new calls searchpathAddself for
  // the new folder.
  if (dictionary_getdictionary(d, ps_searchpath, &sp) == KERR_NONE && sp)
    dictionary_deleteentry(reinterpret_cast<t_dictionary *>(sp), ps_0);
  t_zel_err written = dictionary_write(d, newFile.c_str(), copy);
  object_free(d);
  if (written != KERR_NONE) {
    path_deletefolder(destination, name->s_name);
    return nullptr;
  }
  // The clone opens none of its documents and is not entered in the list of open projects.
  return project_new(name, copy, PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NOFILEDATABASE);
}

}  // extern "C"
