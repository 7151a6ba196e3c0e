// The console controller's menu commands with their enablers, and its
// methods for the window and the view: "updatecommand", saving the console
// text, the file types, "refreshcommands" and "performsearch".

#include <cstring>

#include "tools/console/consoleview.h"
#include "zel/host/owner_methods.h"
#include "zel/host/files.h"
#include "tools/console/zelviewerbox.h"
#include "tools/console/zelwindowcontroller_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/console.h"
#include "zel/host/method.h"
#include "zel/host/patcherview.h"
#include "zel/host/symbols.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/obex.h"
#include "zel/typedmess.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace zel::console::controller {

namespace {

using Controller = t_zelwindowcontroller;

// Runs the console window's menu commands and answers its file, font and search methods. One table
// ties each command to an enabler, which tells the menu whether the item is available and may set
// its check mark. The option commands flip a flag on the controller first, then carry it to the
// viewer's model and redraw. For the stand-alone controller the only-errors, timestamp and font
// choices are also copied to the process-wide settings. Deleting and clearing rows go to the
// global console model, not to the viewer.
constexpr t_fourcc kTextType = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';

using zel::asMethod;

void setResult(t_atom *result) {
  if (result) atom_setlong(result, 1);
}

// Null when the viewer or its list is absent, so commands use it as their test for having
// something to work on.
EventViewerComponent *listOf(Controller *x) { return x->viewer ? x->viewer->list : nullptr; }

int selectedCount(Controller *x) {
  EventViewerComponent *list = listOf(x);
  return list ? list->getListBox().getNumSelectedRows() : 0;
}

// Without a viewer the result is empty, which deleteRows takes as nothing to do.
std::vector<Postrow *> selectedRows(Controller *x) {
  std::vector<Postrow *> rows;
  if (x->viewer) zelviewerbox_makeselectedarray(x->viewer, rows);
  return rows;
}

void deleteRows(const std::vector<Postrow *> &rows) {
  std::vector<Postrow *> present;
  // Null entries are dropped first, so the count passed on matches the real pointers; if none are
  // left, the model is not called at all.
  for (Postrow *r : rows)
    if (r) present.push_back(r);
  t_object *model = zelwindow_global();
  if (model && !present.empty())
    zelwindow_delete(reinterpret_cast<t_zelwindow *>(model), present.data(), (long)present.size());
}

// ---- commands: (x, name, count, atoms, result) ----

t_zel_err copyCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *result) {
  if (!listOf(x)) return KERR_NONE;
  zelviewerbox_copyfromrows(x->viewer, selectedRows(x));
  setResult(result);
  return KERR_NONE;
}

t_zel_err cutCommand(Controller *x, t_symbol *s, long argc, t_atom *argv, t_atom *result) {
  if (!listOf(x)) return KERR_NONE;
  // The rows are collected before the copy, so what is deleted is the selection as it stood when
  // the command began.
  const std::vector<Postrow *> rows = selectedRows(x);
  // Copying comes before deleting because it works from the rows themselves.
  copyCommand(x, s, argc, argv, result);
  deleteRows(rows);
  return KERR_NONE;
}

t_zel_err clrCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (listOf(x)) deleteRows(selectedRows(x));
  return KERR_NONE;
}

t_zel_err selectallCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (EventViewerComponent *list = listOf(x)) {
    const int n = list->getNumRows();
    // The range includes both ends: five rows give 0 to 4. An empty list would give 0 to -1, hence
    // the test. The last argument keeps the list from scrolling.
    if (n > 0) list->getListBox().selectRangeOfRows(0, n - 1, true);
  }
  return KERR_NONE;
}

t_object *window(Controller *x) { return x->patcherview ? view::window(x->patcherview) : nullptr; }

t_zel_err windsaveasCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *result) {
  if (t_object *w = window(x)) object_method(w, ps_saveas);
  setResult(result);
  return KERR_NONE;
}

t_zel_err windsaveCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *result) {
  if (t_object *w = window(x)) object_method(w, ps_save);
  setResult(result);
  return KERR_NONE;
}

t_zel_err showonlyerrorsCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  x->onlyerrors = !x->onlyerrors;
  // Only the stand-alone controller writes the setting; any other controller keeps its choice to
  // itself.
  if (x == g_standalone) g_settings.onlyerrors = x->onlyerrors;
  t_zelviewerbox *v = x->viewer;
  // The model's filter is 1 while the option is on and -1 while it is off. Comparing first avoids
  // a rebuild when the model already has that value.
  const int32_t kind = x->onlyerrors ? 1 : -1;
  if (v && v->list && v->model && v->model->kindFilter != kind) {
    v->model->kindFilter = kind;
    zelviewerbox_rebuild(v);
  }
  return KERR_NONE;
}

t_zel_err revealCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  // Needs a list and an object that still exists for the first selected row; otherwise the command
  // ends quietly.
  if (listOf(x) && selectedObject(x)) zelviewerbox_reveal(x->viewer);
  return KERR_NONE;
}

// The active window's command target and its root view.
t_object *commandTarget() {
  t_object *app = application();
  auto *w = app ? static_cast<t_object *>(object_attr_getobj(app, ps_activewindow)) : nullptr;
  // The attribute is looked up before it is read, so a window without a command target gives null.
  return w && object_attr_get(w, ps_commandtarget) ? static_cast<t_object *>(object_attr_getobj(w, ps_commandtarget))
                                                       : nullptr;
}

t_object *rootViewOf(t_object *target) {
  // The target is asked whether it has the method first; one that lacks it counts as having no
  // root view.
  return target && zgetfn(target, ps_rootpatcherview)
             ? static_cast<t_object *>(object_method(target, ps_rootpatcherview))
             : nullptr;
}

// With a row selected, its object is inspected directly if the command target is its own root
// view; otherwise the root view gets "inspector" with the object's box. With no row selected,
// another root view gets "inspector" without arguments.
t_zel_err dialogCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *result) {
  t_object *target = commandTarget();
  t_object *root = rootViewOf(target);
  // The test for a target matters: with no target both pointers are null and would compare equal.
  const bool ownWindow = target && root == target;
  if (selectedRow(x)) {
    t_object *object = selectedObject(x);
    // A row can be selected while its object is null; that is not treated as an error.
    if (!object) return KERR_NONE;
    if (ownWindow) {
      object_inspect(1, &object);
      return KERR_NONE;
    }
    if (!root) return KERR_NONE;
    // Starts as null because the lookup fills it only when the object has a box.
    t_object *box = nullptr;
    object_obex_lookup(object, ps_pound_B, &box);
    t_atom a;
    atom_setobj(&a, box);
    return object_method_typed(root, ps_inspector, 1, &a, result);
  }
  // Nothing is selected here, so a target that is its own root view leaves nothing to inspect.
  if (ownWindow || !root) return KERR_GENERIC;
  return object_method_typed(root, ps_inspector, 0, nullptr, result);
}

t_zel_err clearallCommand(Controller *, t_symbol *, long, t_atom *, t_atom *) {
  if (t_object *model = zelwindow_global()) zelwindow_clear(reinterpret_cast<t_zelwindow *>(model));
  return KERR_NONE;
}

// Find puts the cursor into the console's Search field.
t_zel_err findCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  return x->patcherview && zel::patcherview::patcherview_focussearchbar(x->patcherview) ? KERR_NONE : KERR_GENERIC;
}

t_zel_err closesidebarCommand(Controller *, t_symbol *, long, t_atom *, t_atom *) {
  if (t_object *root = rootViewOf(commandTarget())) object_method(root, ps_closesidebar);
  return KERR_NONE;
}

t_zel_err sidebarpatcherCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  // The flag flips before the checks below, so the check mark follows it even when there is no
  // viewer or tab to filter.
  x->sidebarpatcher = !x->sidebarpatcher;
  t_zelviewerbox *v = x->viewer;
  if (!x->rootpatcherview || !v || !v->list || !v->model) return KERR_NONE;
  t_object *tab = nullptr;
  if (zgetfn(x->rootpatcherview, ps_currenttabpatcherview))
    object_method(x->rootpatcherview, ps_currenttabpatcherview, &tab);
  if (!tab) return KERR_NONE;
  // A null patcher switches the filter off. When on, the patcher is that of the tab current at the
  // moment of the toggle.
  v->model->sidebarPatcher = x->sidebarpatcher ? view::patcher(tab) : nullptr;
  zelviewerbox_rebuild(v);
  return KERR_NONE;
}

t_zel_err nothingCommand(Controller *, t_symbol *, long, t_atom *, t_atom *) { return KERR_NONE; }

t_zel_err nowCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  x->now = !x->now;
  // Switching on jumps to the end at once; switching off leaves the scroll position alone.
  if (x->now && x->viewer) object_method(x->viewer, ps_scrolltoend);
  return KERR_NONE;
}

t_zel_err showtimestampsCommand(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  x->showtimestamps = !x->showtimestamps;
  // The cast narrows the flag to the char field whose address definePreferences registers as an
  // option.
  if (x == g_standalone) g_settings.showtime = (char)x->showtimestamps;
  t_zelviewerbox *v = x->viewer;
  const bool on = x->showtimestamps != 0;
  // Unlike the filter options, this one refreshes and repaints instead of rebuilding, and does
  // nothing when the model already agrees.
  if (v && v->list && v->model && v->model->showTimes != on) {
    v->model->showTimes = on;
    v->model->setFont(v->model->font);
    zelviewerbox_refresh(v);
    v->list->repaint();
  }
  return KERR_NONE;
}

// ---- enablers: (x, name) ----

long always(Controller *, t_symbol *) { return 1; }
long anySelected(Controller *x, t_symbol *) { return selectedCount(x) > 0; }
// Exactly one row must be selected and its object must exist; three selected rows give 0.
long oneExisting(Controller *x, t_symbol *) { return selectedCount(x) == 1 && selectedObject(x) != nullptr; }

// Returns 1 for either state: the option stays available and only its check mark changes.
long checked(t_symbol *name, bool on) {
  jmenu_command_setstate(name, on ? 1 : 0);
  return 1;
}
long onlyerrorsEnabler(Controller *x, t_symbol *s) { return checked(s, x->onlyerrors); }
long sidebarpatcherEnabler(Controller *x, t_symbol *s) { return checked(s, x->sidebarpatcher); }
long nowEnabler(Controller *x, t_symbol *s) { return checked(s, x->now); }
long showtimestampsEnabler(Controller *x, t_symbol *s) { return checked(s, x->showtimestamps); }
long titleEnabler(Controller *x, t_symbol *s) {
  return checked(s, x->patcherview && view::hasfocus(x->patcherview));
}

long dialogEnabler(Controller *x, t_symbol *s) {
  t_object *target = commandTarget();
  if (!target) return 0;
  // When the target is its own root view, dialogCommand can only inspect a selected object, so one
  // is required. Otherwise the item stays available without a selection.
  if (rootViewOf(target) == target) return oneExisting(x, s);
  return 1;
}

// The typed pointers let the compiler check each handler's signature here, before asMethod erases
// it at registration.
struct Command {
  const char *name;
  t_zel_err (*command)(Controller *, t_symbol *, long, t_atom *, t_atom *);
  long (*enabler)(Controller *, t_symbol *);
};

// Rows with nothingCommand do nothing when chosen; they are there for their enablers.
const Command kCommands[] = {
    {"cut", cutCommand, anySelected},
    {"copy", copyCommand, anySelected},
    {"clr", clrCommand, anySelected},
    {"selectall", selectallCommand, always},
    {"windsaveas", windsaveasCommand, always},
    {"windsave", windsaveCommand, always},
    {"showonlyerrors", showonlyerrorsCommand, onlyerrorsEnabler},
    {"reveal", revealCommand, oneExisting},
    {"dialog", dialogCommand, dialogEnabler},
    {"zelclearall", clearallCommand, always},
    {"closesidebar", closesidebarCommand, always},
    {"find", findCommand, always},
    {"sidebarpatcherzelwindow", sidebarpatcherCommand, sidebarpatcherEnabler},
    {"sidebarsearchbarenabler", nothingCommand, always},
    {"titleenabler", nothingCommand, titleEnabler},
    {"now", nowCommand, nowEnabler},
    {"showtimestamps", showtimestampsCommand, showtimestampsEnabler},
};

// ---- methods ----

long updatecommand(Controller *x, t_symbol *command, t_atom_long *out) {
  // The out value is 1 whether or not the command is enabled; the return value carries that
  // answer.
  if (out) *out = 1;
  return object_commandenabled(x, command);
}

// The path arrives as a full-width method argument and is narrowed to the short that the saving
// function takes.
long saveto(Controller *x, const char *name, t_atom_long path) { return zelwindowcontroller_saveto(x, name, (short)path); }

long caninspect(Controller *) { return 1; }

// On success the caller receives a newly allocated block holding one type. The count is written
// only after the allocation succeeds.
long gettypelist(Controller *, short *count, t_fourcc **types) {
  if (!count || !types) return -1;
  *types = static_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
  if (!*types) return -1;
  **types = kTextType;
  *count = 1;
  return 0;
}

long getdefext(Controller *, char *ext) {
  if (!ext) return -1;
  // Copies five bytes with the terminator, so the caller's buffer must hold at least that many.
  std::strcpy(ext, ".txt");
  return 0;
}

long getdeftype(Controller *, t_fourcc *type) {
  if (!type) return -1;
  *type = kTextType;
  return 0;
}

void refreshcommands(Controller *x) {
  t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
  if (view && zgetfn(view, ps_commandupdate)) object_method(view, ps_commandupdate);
}

void performsearch(Controller *x, t_symbol *text) {
  if (!x->viewer || !x->viewer->model) return;
  // A null symbol is treated as empty text. The filter only takes effect in the list through the
  // rebuild that follows.
  x->viewer->model->setTextFilter(juce::String::fromUTF8(text ? text->s_name : ""));
  zelviewerbox_rebuild(x->viewer);
}

void fontinfochanged(Controller *x) {
  // Null and 0 stand for values the font panel did not supply; the settings below then keep their
  // old ones.
  t_symbol *name = nullptr;
  t_atom_long face = 0;
  double size = 0;
  links::fontpanel_clientwindow_getfontinfo(&x->font, &name, &face, &size);
  if (x == g_standalone) {
    if (name) g_settings.fontname = name;
    if (size > 0) g_settings.fontsize = size;
  }
  if (x->viewer) zelviewerbox_setfont(x->viewer, name, size);
}

}  // namespace

void addControllerCommands(t_class *c) {
  for (const Command &k : kCommands) class_addcommand(c, asMethod(k.command), asMethod(k.enabler), nullptr, k.name);
}

// atomtype_cant marks methods that are called from code with raw arguments and cannot be sent as
// ordinary messages. The search method is registered separately, with a symbol argument.
void addControllerMethods(t_class *c) {
  zel::class_addupdatecommand(c, updatecommand);
  class_addmethod(c, asMethod(saveto), "saveto", atomtype_cant, 0);
  class_addmethod(c, asMethod(caninspect), "caninspect", atomtype_cant, 0);
  class_addmethod(c, asMethod(gettypelist), "gettypelist", atomtype_cant, 0);
  class_addmethod(c, asMethod(getdefext), "getdefext", atomtype_cant, 0);
  class_addmethod(c, asMethod(getdeftype), "getdeftype", atomtype_cant, 0);
  class_addmethod(c, asMethod(refreshcommands), "refreshcommands", atomtype_cant, 0);
  zel::class_addperformsearch(c, performsearch, atomtype_sym);
  class_addmethod(c, asMethod(fontinfochanged), "fontinfochanged", atomtype_cant, 0);
}

}  // namespace zel::console::controller

namespace zel::console {

long zelwindowcontroller_saveto(t_zelwindowcontroller *x, const char *name, short path) {
  std::vector<Postrow *> rows;
  if (x->viewer && x->viewer->model) rows = x->viewer->model->rows;
  const juce::String text = zelviewerbox_text(rows);
  // Empty text counts as success and is tested before the file is opened, so no file is created
  // for it.
  if (text.isEmpty()) return 0;
  if (!name) return -1;
  zel::files::Replacement file;
  if (const short err = file.open(name, path)) {
    object_error(&x->ob, "error %d creating %s", err, name);
    return err;
  }
  // Counts UTF-8 bytes, not characters: "é" is one character but two bytes.
  const auto bytes = (t_ptr_size)text.getNumBytesAsUTF8();
  t_ptr_size count = bytes;
  // The count goes in as the bytes wanted and comes back as the bytes written, so a short write is
  // caught even when the call reports no error.
  if (sysfile_write(file.file(), &count, text.toRawUTF8()) != KERR_NONE || count != bytes) {
    object_error(&x->ob, "error writing %s", name);
    return -1;
  }
  // Commit comes last, after a complete write; the error paths above return without reaching it.
  if (const short err = file.commit()) {
    object_error(&x->ob, "error %d writing %s", err, name);
    return err;
  }
  return 0;
}

}  // namespace zel::console
