// "param_hub_window": the controller of a hub's Parameters window, a hidden
// patcher window whose one box is the table ("param_hub_windata"). The hub
// keeps at most one; it lives from the first "show_window" until the user
// closes the window, and the hub forgets it through its "free". The window
// patcher's attributes are dictionary entries, never parsed text, so a
// patcher name holding "@" words stays the title.
#include "tools/parameters/param_hub_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "zel/host/owner_methods.h"
#include "zel/host/param_banks.h"
#include "zel/host/param_hub.h"
#include "tools/parameters/param_banks_window.h"
#include "tools/parameters/param_hub_windata.h"
#include "tools/parameters/param_windows_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/parameter.h"
#include "zel/patcherview.h"
#include "zel/typedmess.h"
#include "zel/zelcore_interface.h"

namespace zel::tools::parameters {
namespace {

using zel::parameters::t_param_hub;
using zel::parameters::t_param_object;

// Where a window opens until one of the run was moved or closed.
constexpr t_rect kDefaultRect{50, 100, 1050, 300};

// Shared by the windows of every hub in the run: it sizes a new patcher, line and table, and takes
// the view's rectangle when a window's patcher is freed.
t_rect g_saved = kDefaultRect;

// The controller frees `patcher` in windowFree, while the other pointers are borrowed. `patcher`,
// `view`, `table` and `line` go null together once the patcher is gone, so methods that can run
// between then and the controller's own free test them first. `hub` is set once and never cleared
// here; `hubpatcher` may be null from the start or become null when that patcher is freed.
struct t_hubwindow {
  t_object ob;
  t_object *patcher;
  t_object *view;
  t_object *table;
  t_object *line;  // the separator above the table, owned by the patcher
  t_object *hub;
  t_object *hubpatcher;
};

// Null until param_hub_window_initclass has registered the class; windowNew allocates from it, so
// that call must come before the first window.
t_class *g_class = nullptr;

// "Parameter Objects in <name>", the name of the hub's patcher.
t_symbol *titleFor(t_object *hubpatcher) {
  // Without a patcher or a name the "%s" becomes empty text, giving "Parameter Objects in " with
  // nothing after it.
  t_symbol *name = hubpatcher ? jpatcher_get_name(hubpatcher) : nullptr;
  std::string format = gensym_tr("Parameter Objects in %s")->s_name;
  const size_t at = format.find("%s");
  // Replaced by hand instead of printed, so a translation that lacks "%s" is used as it stands and
  // a "%" in the patcher's name stays plain text. A patcher named "synth" gives "Parameter Objects
  // in synth".
  if (at != std::string::npos) format.replace(at, 2, name ? name->s_name : "");
  return gensym(format.c_str());
}

t_object *newWindowPatcher(t_object *hubpatcher) {
  // Reads g_saved, so the saved rectangle must already be loaded; windowNew calls
  // param_hub_window_readrect first.
  t_dictionary *d = param_windows_attributes(g_saved, titleFor(hubpatcher), t_jrgba{1, 1, 1, 1}, ps_parameterwindow);
  t_object *p = param_windows_newpatcher(d);
  // The dictionary is still this function's to release after the patcher was made from it, whether
  // or not that worked.
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  if (p) jcolor_linkcolor(p, ps_inspector_background, ps_locked_bgcolor);
  return p;
}

t_object *newTable(t_object *p) {
  // The top pixel row is left for the separator: a saved size of 1050 by 300 gives the table the
  // rectangle 0, 1, 1050, 299.
  t_object *table = newobject_sprintf(p, "@zelclass param_hub_windata @patching_rect 0. 1. %.2f %.2f @fontsize 12",
                                      g_saved.width, g_saved.height - 1);
  if (!table) return nullptr;
  object_attr_setsym(table, ps_fontname, gensym(systemfontname()));
  object_attr_setfloat(table, ps_rowheight, 18);
  jcolor_linkcolor(table, ps_inspector_background, ps_frgba);
  jcolor_linkcolor(table, ps_refbar_stripe2, ps_brgba);
  return table;
}

// Adds the rows of the records; the table is disabled when the hub's
// patcher may not be saved.
void addSomeRows(t_hubwindow *x, long count, t_object **records) {
  if (!x->table) return;
  // Three cases allow saving: no hub patcher, a patcher without the attribute, or an attribute
  // that is not zero. Only an attribute present and zero disables the table.
  const bool cansave = !x->hubpatcher || !object_attr_get(x->hubpatcher, ps_cansave) ||
                       object_attr_getlong(x->hubpatcher, ps_cansave) != 0;
  // Set before the rows are added, because param_hub_windata_addrows looks at the table's disabled
  // state to decide whether each new row is enabled.
  object_attr_setlong(x->table, ps_disabled, cansave ? 0 : 1);
  param_hub_windata_addrows(x->table, count, records);
}

// Collects the records afresh at each call, so a search starts from the hub's current set and not
// from the rows on show. The vector holds borrowed pointers, meant for immediate use.
std::vector<t_object *> currentRecords(t_object *hub) {
  t_param_hub *h = zel::parameters::param_hub_cast(hub);
  zel::parameters::ParamSet *s = h ? zel::parameters::param_hub_current(h) : nullptr;
  return zel::parameters::param_hub_items<t_object>(s ? s->list : nullptr);
}

// Builds the window from one argument, an atom holding the hub; anything else gives null. The rows
// are not added here: showWindow does that once the hub has recorded the window.
void *windowNew(t_symbol *, long argc, t_atom *argv) {
  t_object *hub = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  if (!zel::parameters::param_hub_cast(hub)) return nullptr;
  auto *x = static_cast<t_hubwindow *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->hub = hub;
  x->hubpatcher = static_cast<t_object *>(object_method(hub, ps_getowner));
  // Must come before the patcher, line and table are made, since all three take their size from
  // g_saved.
  param_hub_window_readrect();
  x->patcher = newWindowPatcher(x->hubpatcher);
  if (!x->patcher) {
    freeobject(&x->ob);
    return nullptr;
  }
  // From here the patcher's notifications reach windowNotify, which is how the controller learns
  // that the user closed the window.
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  // A program without the line's box class shows the table alone.
  x->line = newobject_sprintf(x->patcher, "@zelclass trelo.line @patching_rect 0. 0. %.2f 1.", g_saved.width);
  if (x->line) jcolor_linkcolor(x->line, ps_toolbar_disabled_active, ps_linecolor);
  x->table = newTable(x->patcher);
  object_method(x->patcher, ps_vis);
  // Asked for only after the patcher was told to show itself. A null view is tolerated: the window
  // then has no view to follow for resizing.
  x->view = jpatcher_get_firstview(x->patcher);
  if (x->view) {
    object_attr_setobj(x->view, ps_owner, &x->ob);
    object_attach_byptr_register(x, x->view, ps_nobox);
  }
  // Done before x registers on the table below, so a "visibilitychanged" sent while the columns
  // are restored does not reach windowNotify and write the state file again.
  if (x->table) param_hub_window_restorecolumns(x->table);
  if (x->hubpatcher) object_attach_byptr_register(x, x->hubpatcher, ps_nobox);
  if (x->table) {
    object_attach_byptr_register(x->table, hub, ps_nobox);
    object_attach_byptr_register(x, x->table, ps_nobox);
    // The hub keeps the precision setting between windows; floatPrecisionCommand writes it back
    // there after each toggle.
    object_attr_setchar(x->table, ps_floatprecision, object_attr_getchar(hub, ps_floatprecision));
  }
  return x;
}

// Undoes the registrations tied to the window patcher and clears its pointers without freeing
// anything. Needs `table`, `view` and `patcher` still set, so whatever has to be read from them
// must be read before this call.
void forgetPatcher(t_hubwindow *x) {
  if (x->table && x->hub) object_detach_byptr(x->table, x->hub);
  if (x->view) object_detach_byptr(x, x->view);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  x->patcher = x->view = x->table = x->line = nullptr;
}

void windowFree(t_hubwindow *x) {
  if (x->hubpatcher) object_detach_byptr(x, x->hubpatcher);
  x->hubpatcher = nullptr;
  // Kept in a local because forgetPatcher clears the field. Detaching before the free also keeps
  // the patcher's own free notification from coming back to windowNotify, which would queue a
  // second free of x. After the user closed the window the field is already null and nothing is
  // freed here.
  t_object *p = x->patcher;
  forgetPatcher(x);
  if (p) freeobject(p);
}

void freeLater(t_hubwindow *x, t_symbol *, short, t_atom *) { freeobject(&x->ob); }

// The table under the line, both as wide as the view.
void sizeTableToView(t_hubwindow *x) {
  t_rect r{};
  if (!x->view || patcherview_get_rect(x->view, &r) != KERR_NONE) return;
  const t_rect box{0, 1, r.width, r.height - 1};
  const t_rect line{0, 0, r.width, 1};
  if (x->table) jbox_set_rect_for_view(x->table, x->view, &box);
  if (x->line) jbox_set_rect_for_view(x->line, x->view, &line);
}

// Follows the window patcher, its view, the table and the hub's patcher. A free clears the
// matching pointer, and the patcher's free also ends the controller; a change of columns saves the
// layout; attribute changes resize the table, refresh the toolbar or enable and disable the rows.
void *windowNotify(t_hubwindow *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  // A null sender would compare equal to a field that has already been cleared and take the wrong
  // branch.
  if (!sender) return nullptr;
  if (msg == ps_free || msg == ps_willfree) {
    if (sender == x->patcher) {
      t_rect r{};
      // An unreadable or zero-width rectangle leaves the previous one in place, so the next window
      // does not open with no width.
      if (x->view && patcherview_get_rect(x->view, &r) == KERR_NONE && r.width > 0) g_saved = r;
      // After g_saved is updated, since the state file receives that rectangle too, and before
      // forgetPatcher clears the table pointer.
      if (x->table) param_hub_window_savestate(x->table);
      forgetPatcher(x);
      // Freed after the patcher's notification has gone round.
      defer_low(x, asMethod(freeLater), nullptr, 0, nullptr);
    } else if (sender == x->view) {
      object_detach_byptr(x, x->view);
      x->view = nullptr;
    } else if (sender == x->hubpatcher) {
      object_detach_byptr(x, x->hubpatcher);
      x->hubpatcher = nullptr;
    } else if (sender == x->table) {
      object_detach_byptr(x, x->table);
      x->table = nullptr;
    }
  } else if (msg == ps_visibilitychanged && sender == x->table) {
    param_hub_window_savestate(x->table);
  } else if (msg == ps_attr_modified) {
    // The data of this message is the attribute object, which is asked for its name; without data
    // the name is null and matches none of the cases below.
    t_symbol *attr = data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr;
    if (sender == x->view && attr == ps_rect) {
      sizeTableToView(x);
    } else if (sender == x->hubpatcher && attr == ps_autosavesnapshot) {
      // The snapshot toolbar item follows this.
      object_notify(x, ps_updateautosavesnapshotstate, nullptr);
    } else if (sender == x->hubpatcher && attr == ps_cansave && x->table) {
      object_attr_setlong(x->table, ps_disabled, object_attr_getlong(x->hubpatcher, ps_cansave) ? 0 : 1);
      // The cells do not follow the table's attribute by themselves here, so they are refreshed
      // after it has been set.
      param_hub_windata_enable_rows(x->table);
    }
  }
  return nullptr;
}

void *getViewer(t_hubwindow *x, t_object **out) {
  if (out) *out = x->table;
  return x->table;
}

void *getPatcherView(t_hubwindow *x) { return x->view; }

// Keeps the records whose long or short name holds the text (case
// sensitive); no text keeps all.
void performSearch(t_hubwindow *x, t_symbol *text) {
  t_object *dv = x->table ? param_hub_windata_dataview(x->table) : nullptr;
  if (!dv) return;
  std::vector<t_object *> kept;
  for (t_object *o : currentRecords(x->hub)) {
    auto *r = reinterpret_cast<t_param_object *>(o);
    // Tested first in the condition below, so `holds` never reads a null text. With "cut", a
    // record named "cutoff" stays and one named "Cut" goes.
    const bool all = !text || !text->s_name[0];
    const auto holds = [&](t_symbol *s) { return s && std::strstr(s->s_name, text->s_name); };
    if (all || holds(r->longname) || holds(r->shortname)) kept.push_back(o);
  }
  // The old rows are cleared only after the matches are collected; without a match the table ends
  // up empty.
  jdataview_clear(dv);
  addSomeRows(x, (long)kept.size(), kept.data());
}

// ---- menu commands ----

bool ownHolder(t_hubwindow *x) { return x->hubpatcher && jpatcher_get_hubholder(x->hubpatcher) == x->hubpatcher; }

// The patcher's snapshot messages take atoms: sent typed with none, so
// they never read arguments that were not given.
t_zel_err sendPatcher(t_hubwindow *x, const char *message) {
  // Does nothing, and still reports success, when the hub's patcher is not its own hub holder; the
  // enablers below grey the commands out by the same test.
  if (ownHolder(x)) typedmess(x->hubpatcher, gensym(message), 0, nullptr);
  return KERR_NONE;
}

t_zel_err snapshotCommand(t_hubwindow *x, t_symbol *, long, t_atom *, t_atom *) { return sendPatcher(x, "snapshot"); }
t_zel_err restoreCommand(t_hubwindow *x, t_symbol *, long, t_atom *, t_atom *) { return sendPatcher(x, "restore"); }
t_zel_err defaultCommand(t_hubwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  return sendPatcher(x, "backtodefault");
}

t_zel_err floatPrecisionCommand(t_hubwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!x->table) return KERR_NONE;
  // Toggles: 0 becomes 1, anything else becomes 0. The table changes first so that the two value
  // columns redraw with the new setting, then the hub so that the next window starts with it.
  const char on = object_attr_getchar(x->table, ps_floatprecision) ? 0 : 1;
  object_attr_setchar(x->table, ps_floatprecision, on);
  if (t_object *dv = param_hub_windata_dataview(x->table)) {
    jdataview_redrawcolumn(dv, ps_parameter_treloval);
    jdataview_redrawcolumn(dv, ps_parameter_zelval);
  }
  object_attr_setchar(x->hub, ps_floatprecision, on);
  return KERR_NONE;
}

t_zel_err nothingCommand(t_hubwindow *, t_symbol *, long, t_atom *, t_atom *) { return KERR_NONE; }

long holderEnabled(t_hubwindow *x, t_symbol *) { return ownHolder(x) ? 1 : 0; }
long restoreEnabled(t_hubwindow *x, t_symbol *) {
  // The patcher is asked only once ownHolder has passed, which also rules out a null pointer.
  return ownHolder(x) && object_method(x->hubpatcher, ps_restoreenabled) ? 1 : 0;
}
long floatPrecisionEnabled(t_hubwindow *x, t_symbol *) {
  // The menu asks the enabler for the command's state, so the check mark is set here as a side
  // effect. The command stays enabled without a table, where choosing it does nothing.
  jmenu_command_setstate(ps_floatprecision, x->table && object_attr_getchar(x->table, ps_floatprecision) ? 1 : 0);
  return 1;
}
long alwaysEnabled(t_hubwindow *, t_symbol *) { return 1; }

void *updateCommand(t_hubwindow *x, t_symbol *command, t_atom_long *flag) {
  if (flag) *flag = 1;
  // The answer is a number carried in a pointer-sized return value, not an address to follow;
  // getAutosaveState returns its value the same way.
  return (void *)(t_ptr_int)object_commandenabled(x, command);
}

void *getAutosaveState(t_hubwindow *x) {
  return (void *)(t_ptr_int)(ownHolder(x) ? object_attr_getlong(x->hubpatcher, ps_autosavesnapshot) : 0);
}

void setAutosaveState(t_hubwindow *x, long value) {
  // The change comes back through windowNotify as an attribute change of the hub's patcher, and
  // that is what tells the toolbar item to update.
  if (ownHolder(x)) object_attr_setlong(x->hubpatcher, ps_autosavesnapshot, value);
}

void addCommands(t_class *c) {
  struct Command {
    const char *name;
    method command;
    method enabler;
  };
  // One row per command: its name, what it runs and what decides whether it is enabled. The last
  // two rows run nothing and only report themselves enabled.
  const Command commands[] = {
      {"snapshotpatcher", asMethod(snapshotCommand), asMethod(holderEnabled)},
      {"restorepatchersnapshot", asMethod(restoreCommand), asMethod(restoreEnabled)},
      {"backtodefault", asMethod(defaultCommand), asMethod(holderEnabled)},
      {"floatprecision", asMethod(floatPrecisionCommand), asMethod(floatPrecisionEnabled)},
      {"sidebarsearchbarenabler", asMethod(nothingCommand), asMethod(alwaysEnabled)},
      {"autosavesnapshotenabler", asMethod(nothingCommand), asMethod(alwaysEnabled)},
  };
  for (const Command &k : commands) class_addcommand(c, k.command, k.enabler, nullptr, k.name);
}

// ---- the hub's editor method ----

void showAgain(t_object *view, t_symbol *, short, t_atom *) { object_method(view, ps_vis); }

// Shows a window the hub already has (brought forward on the next turn when
// it is visible): false when there is none.
bool raiseIfOpen(t_object *window) {
  if (!window) return false;
  auto *view = static_cast<t_object *>(object_method(window, ps_getpatcherview));
  if (view && patcherview_get_visible(view))
    defer(view, asMethod(showAgain), nullptr, 0, nullptr);
  else if (view)
    patcherview_set_visible(view, 1);
  // Also true for a controller that has no view, so callers do not make a second window while the
  // hub still holds the first.
  return true;
}

void showWindow(t_object *hub) {
  t_param_hub *h = zel::parameters::param_hub_cast(hub);
  if (!h) return;
  if (raiseIfOpen(h->window)) return;
  t_atom a;
  atom_setobj(&a, hub);
  // Runs windowNew with the hub as its single argument; null means the hub did not qualify or the
  // window patcher could not be made, and the hub then records nothing.
  auto *w = static_cast<t_hubwindow *>(object_new_typed(ps_nobox, ps_param_hub_window, 1, &a));
  if (!w) return;
  h->window = &w->ob;
  // Lets the hub hear the controller's free, so it must follow every window stored in `h->window`;
  // otherwise the hub would keep a pointer to a freed object.
  object_attach_byptr_register(hub, &w->ob, ps_nobox);
  std::vector<t_object *> records = currentRecords(hub);
  addSomeRows(w, (long)records.size(), records.data());
}

// Opens or raises the banks window, when the hub has banks.
void showBanksWindow(t_object *hub) {
  t_param_hub *h = zel::parameters::param_hub_cast(hub);
  t_linklist *banks = h ? zel::parameters::param_banks_getbanks(hub) : nullptr;
  // Only a missing list stops here; a list that exists but is empty still opens the window.
  if (!banks) return;
  if (raiseIfOpen(h->bankswindow)) return;
  t_atom a;
  atom_setobj(&a, hub);
  auto *w = static_cast<t_object *>(object_new_typed(ps_nobox, ps_param_banks_window, 1, &a));
  if (!w) return;
  h->bankswindow = w;
  object_attach_byptr_register(hub, w, ps_nobox);
  // This window takes its rows by message, with the whole list of banks, where the Parameters
  // window gets an array of records.
  object_method(w, ps_addsomerows, banks);
}

// ---- the patcher view's "parameterswindow" command (the Window menu) ----

// The hub of the view's patcher tree, never made here: a tree without
// parameters has nothing to list, and its command stays disabled.
t_object *hubOfView(t_object *view) {
  t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
  t_object *holder = patcher ? jpatcher_get_hubholder(patcher) : nullptr;
  return holder ? parameter_get_hub_for_patcher(holder, 0) : nullptr;
}

t_zel_err viewParametersWindow(t_object *view, t_symbol *, long, t_atom *, t_atom *result) {
  t_object *hub = hubOfView(view);
  if (hub) showWindow(hub);
  // The result atom is optional and repeats the outcome: 1 with a hub, 0 without, alongside the
  // error code.
  if (result) atom_setlong(result, hub ? 1 : 0);
  return hub ? KERR_NONE : KERR_GENERIC;
}

long viewParametersWindowEnabler(t_object *view, t_symbol *) { return hubOfView(view) ? 1 : 0; }

}  // namespace

t_rect param_hub_window_saved_rect() { return g_saved; }
void param_hub_window_set_saved_rect(const t_rect &r) { g_saved = r; }

}  // namespace zel::tools::parameters

using namespace zel::tools::parameters;

extern "C" {

void param_hub_register_window(t_class *c) {
  class_addmethod(c, zel::asMethod(showWindow), "show_window", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(showBanksWindow), "showbankswindow", atomtype_cant, 0);
}

void param_hub_summon(t_object *x) {
  t_object *patcher = nullptr;
  // Looks up the patcher that contains the object; `patcher` stays null when there is none, and
  // the steps below pass that on until the missing hub is reported.
  if (x) object_obex_lookup(x, ps_pound_P, &patcher);
  t_object *holder = patcher ? jpatcher_get_hubholder(patcher) : nullptr;
  t_object *hub = holder ? parameter_get_hub_for_patcher(holder, 0) : nullptr;
  if (!hub) {
    zelcore_object_error_obtrusive(nullptr, "parameter: missing parameter hub.");
    return;
  }
  showWindow(hub);
}

void param_hub_window_register_view(t_class *c) {
  class_addcommand(c, zel::asMethod(viewParametersWindow), zel::asMethod(viewParametersWindowEnabler), nullptr,
                   "parameterswindow");
}

void param_tester_register_editor(t_class *c) {
  class_addmethod(c, zel::asMethod(param_hub_summon), "dblclick", atomtype_cant, 0);
}

void param_hub_window_initclass(void) {
  // Both calls run every time, ahead of the guard, which covers only this class.
  param_hub_windata_initclass();
  param_banks_window_initclass();
  if (g_class) return;
  // The constructor takes its arguments as a count and a list of atoms, matching windowNew and the
  // single hub atom that showWindow sends.
  t_class *c = class_new("param_hub_window", zel::asMethod(windowNew), zel::asMethod(windowFree),
                         sizeof(t_hubwindow), nullptr, atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(windowNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getViewer), "getviewer", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getPatcherView), "getpatcherview", atomtype_cant, 0);
  zel::class_addperformsearch(c, performSearch, atomtype_defsym);
  zel::class_addupdatecommand(c, updateCommand);
  class_addmethod(c, zel::asMethod(getAutosaveState), "getautosavesnapshotstate", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(setAutosaveState), "setautosavesnapshotstate", atomtype_long, 0);
  addCommands(c);
  class_register(ps_nobox, c);
  // Set last, so the guard above and windowNew see the class only when its methods and commands
  // are complete and it is registered.
  g_class = c;
}

}  // extern "C"
