// The inspector controller: follows one patcher view and shows the
// attributes of its selected boxes (or of its patcher) in an inspector
// window built by inspector_window.cpp. One global controller keeps the
// stand-alone window; each patcher window gets its own sidebar controller.
// Rebuilds asked for from inside the inspector's or the tab box's own
// callbacks are deferred, so a box is never freed under its own method.
#include <cstring>
#include <unordered_map>
#include <vector>

#include "dataview/jdataview.h"
#include "tools/inspector/inspectorcontroller_internal.h"
#include "zel/host/owner_methods.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/interface.h"
#include "zel/jpatcher_document.h"
#include "zel/host/symbols.h"
#include "zel/jclue.h"
#include "zel/jcolor.h"
#include "zel/jdataview.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/host/patcherview.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::inspector::controller {
namespace {

// A change of selection, window or tab arrives in controllerNotify, which leads to
// inspectorcontroller_checkselection; that compares the view's selected boxes with the list last
// shown and calls rebuild when they differ or when forced. rebuild saves the old object's state,
// frees the old boxes, makes new ones in the controller's patcher and then picks the tab, title
// and saved state. The view, tab and inspector can be freed elsewhere, so the controller registers
// with them and clears its pointers on their free notice. Settings are shared between controllers,
// and table() finds a sidebar's controller by its holder. initclass has to run first, as it makes
// the class and the global controller.
constexpr double kTabHeight = 30;
constexpr size_t kTitleBytes = 512;

t_class *g_class = nullptr;
t_inspectorcontroller *g_global = nullptr;

// The map is built on first use and holds plain pointers without owning them. fileUnder adds an
// entry and unfile removes it, so a controller must be unfiled before it is freed.
std::unordered_map<t_object *, t_inspectorcontroller *> &table() {
  static std::unordered_map<t_object *, t_inspectorcontroller *> t;
  return t;
}

using zel::asMethod;

// Null is accepted, so callers can pass a field that may be empty. Boxes are registered in ps_box,
// other objects in ps_nobox.
void attach(t_inspectorcontroller *x, t_object *o, t_symbol *space = ps_nobox) {
  if (o) object_attach_byptr_register(x, o, space);
}
// Detaching works by pointer, so it needs no namespace and undoes an attach made in either one.
void detach(t_inspectorcontroller *x, t_object *o) {
  if (o) object_detach_byptr(x, o);
}

// An answer given through a pointer argument or as the result.
t_object *askObject(t_object *o, const char *message) {
  // An object without the method answers null; it is not called blindly.
  if (!o || !zgetfn(o, gensym(message))) return nullptr;
  // A value written through the pointer wins, and the result counts only when the pointer was left
  // null.
  t_object *out = nullptr;
  void *r = object_method(o, gensym(message), &out);
  return out ? out : static_cast<t_object *>(r);
}

t_object *holderOf(t_object *view) { return view ? askObject(view, "getholder") : nullptr; }

t_object *application() {
  t_object *app = ps_zel->s_thing;
  return app && !object_isnogood(app) ? app : nullptr;
}

// Called again on each set-up, so a controller made before the application object existed, or
// after it was replaced, still hears about changes of the active window.
void followApp(t_inspectorcontroller *x) {
  t_object *app = application();
  if (app == x->app) return;
  detach(x, x->app);
  x->app = app;
  attach(x, app);
}

bool isPatcherView(t_object *o) { return o && object_classname(o) == ps_patcherview; }

void initController(t_inspectorcontroller *x, long sidebar) {
  // A negative lasttab means that no tab has been remembered, and the first view is used.
  x->viewindex = settings().lasttab >= 0 ? settings().lasttab : 0;
  x->tabheight = kTabHeight;
  x->sidebar = sidebar;
  x->showpatcher = settings().showpatcher;
  followApp(x);
}

void fileUnder(t_inspectorcontroller *x, t_object *holder) {
  // Filing twice under the same holder would register with it twice, so the second call does
  // nothing.
  if (!holder || x->keyedholder == holder) return;
  table()[holder] = x;
  x->keyedholder = holder;
  // The holder is watched so that its free notice takes the entry out of the table before the key
  // goes stale.
  attach(x, holder);
}

void unfile(t_inspectorcontroller *x) {
  if (!x->keyedholder) return;
  auto it = table().find(x->keyedholder);
  // The entry is erased only if it still names this controller; another one filed under the same
  // holder since then keeps its place.
  if (it != table().end() && it->second == x) table().erase(it);
  detach(x, x->keyedholder);
  x->keyedholder = nullptr;
}

// The box is passed by reference and cleared before it is deleted. Together with the detach, this
// keeps a free notice raised by the deletion from matching the old field.
void freeBox(t_inspectorcontroller *x, t_object *&box) {
  t_object *b = box;
  box = nullptr;
  if (!b) return;
  detach(x, b);
  if (x->patcher) jpatcher_deleteobj(x->patcher, b);
}

void freeBoxes(t_inspectorcontroller *x) {
  // The flag stays up while the boxes are being deleted, so code called from the deletions can
  // tell a rebuild from an ordinary free.
  x->rebuilding = 1;
  t_object *insp = x->inspector ? &x->inspector->box.ob : nullptr;
  x->inspector = nullptr;
  freeBox(x, insp);
  freeBox(x, x->line);
  freeBox(x, x->tab);
  x->rebuilding = 0;
}

void replaceInspectees(t_inspectorcontroller *x, long count, t_object **objects) {
  // The old list goes before the new one is made, so objects must not point into
  // x->inspectees->members.
  if (x->inspectees) freeobject(&x->inspectees->ob);
  x->inspectees = objectlist_new(count, objects);
}

void setFollowed(t_inspectorcontroller *x, t_object *view) {
  if (view == x->view) return;
  detach(x, x->view);
  x->view = view;
  attach(x, view);
  // The drag and transaction flags belong to the old view, whose closing messages won't be heard
  // any more. A dragging flag left at 1 would make the new view's selection changes go unnoticed.
  x->dragging = x->intransaction = x->checkpending = 0;
}

std::vector<t_object *> objectsOf(long count, t_atom *atoms) {
  std::vector<t_object *> out;
  for (long i = 0; atoms && i < count; ++i)
    if (atom_gettype(atoms + i) == atomtype_obj && atom_getobj(atoms + i))
      out.push_back(static_cast<t_object *>(atom_getobj(atoms + i)));
  return out;
}

void refreshLater(t_inspectorcontroller *x, t_symbol *, short, t_atom *) { inspectorcontroller_refreshtoolbars(x); }

// The text travels as the deferred message's symbol, so no atoms are needed.
void searchTextLater(t_inspectorcontroller *x, t_symbol *s, short, t_atom *) {
  inspectorcontroller_setsearchbartext(x, s);
}

// Tries the most specific memory first: the tab kept for the single inspected object, then the one
// kept for its class, and last the tab used most recently.
void chooseFirstTab(t_inspectorcontroller *x) {
  if (!x->tab || !x->inspector || !x->inspector->savelasttab) return;
  t_objectlist *l = x->inspectees;
  t_symbol *name = nullptr;
  if (l && l->count == 1) name = jinspector_objecttab_lookup(l->members[0]);
  // The class's tab makes sense only when the inspected objects share one class.
  if ((!name || !*name->s_name) && l && l->count > 0 && objectlist_sameclass(l))
    name = jinspector_classtab_lookup(object_classname(l->members[0]));
  if (name && *name->s_name) {
    // The inspector remembers its views by their own names.
    t_symbol *const views[] = {gensym("Basic"), gensym_tr("Layout"), gensym("Recent"), gensym("All")};
    // Built-in names are sent as an index because the tab's labels are translated or decorated.
    // "Recent", for example, becomes 2 whatever the label says.
    for (t_ptr_int i = 0; i < 4; ++i)
      if (name == views[i]) return (void)object_method(x->tab, ps_int, (void *)i);
    // Other names are sent as a symbol. If the active tab is the same afterwards, the name is
    // taken as not found and the general default below applies.
    const t_atom_long before = object_attr_getlong(x->tab, ps_activetab);
    object_method(x->tab, ps_symbol, name);
    if (object_attr_getlong(x->tab, ps_activetab) != before) return;
  }
  // With lasttab at -1, an inspector whose held flag is set starts on view 1 and others on view 0.
  const t_atom_long index = settings().lasttab != -1 ? settings().lasttab : (x->inspector->held ? 1 : 0);
  object_method(x->tab, ps_int, (void *)(t_ptr_int)index);
}

// Puts back the widths that patcherviewInvis saved. They are matched by column name, so a column
// that the new data view lacks is skipped.
void applyColumnWidths(t_inspectorcontroller *x) {
  t_object *dv = x->inspector ? jinspector_getdataview(x->inspector) : nullptr;
  if (!dv || !x->columnwidths) return;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(x->columnwidths, &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_atom_long w = 0;
    t_jcolumn *c = jdataview_getnamedcolumn(dv, keys[i]);
    if (c && dictionary_getlong(x->columnwidths, keys[i], &w) == KERR_NONE && w > 0) jcolumn_setwidth(c, w);
  }
  if (keys) dictionary_freekeys(x->columnwidths, n, keys);
}

// Steps 3 to 10 of a set-up, on the chosen controller.
void rebuild(t_inspectorcontroller *x, t_object *view, long count, t_atom *atoms) {
  // The atoms are turned into a list of real objects first. The tests below use that filtered
  // number n, not count.
  std::vector<t_object *> objects = objectsOf(count, atoms);
  const long n = (long)objects.size();
  // The same objects are already on show, so nothing is rebuilt and the user's scrolling and open
  // sections stay as they are.
  if (n > 0 && x->inspectees && objectlist_matchlist(x->inspectees, n, objects.data()) &&
      x->inspectees->count == n && x->inspector)
    return;
  // An empty request leaves the patcher on show if it is what is inspected now. A sidebar does
  // this only while showpatcher is set.
  if (n == 0 && x->fallback && x->inspectees && objectlist_getfirst(x->inspectees) == x->fallback &&
      (x == g_global || x->showpatcher))
    return;
  // The old inspector's state is kept on the object itself, which works only for a single object.
  // It has to be read before freeBoxes destroys the inspector, and
  // inspectorcontroller_restorestate reads it back later.
  if (x->inspector && x->inspectees && x->inspectees->count == 1) {
    if (t_dictionary *state = jinspector_getcachestate(x->inspector)) {
      dictionary_appendlong(state, ps_tabview, x->viewindex);
      object_obex_store(x->inspectees->members[0], ps_inspectorstate, reinterpret_cast<t_object *>(state));
    }
  }
  freeBoxes(x);
  setFollowed(x, view);
  x->holder = holderOf(view);
  // The patcher is made once and reused; later rebuilds replace just the boxes in it.
  if (!x->patcher) {
    double r[4] = {settings().rect[0], settings().rect[1], settings().rect[2], settings().rect[3]};
    // A width of zero or less means that no place was stored, and the window opens at 200, 200
    // with a size of 500 by 400.
    if (r[2] <= 0) r[0] = 200, r[1] = 200, r[2] = 500, r[3] = 400;
    x->patcher = inspector_makepatcher(&x->ob, r, gensym(x->sidebar ? "inspector" : "inspectorwindow_standalone"));
  }
  if (n > 0) {
    replaceInspectees(x, n, objects.data());
    t_jrgba fg{0, 0, 0, 1}, bg{1, 1, 1, 1};
    jcolor_getcolor(ps_inspector_background, &fg, nullptr);
    jcolor_getcolor(ps_refbar_stripe2, &bg, nullptr);
    if (x->patcher)
      x->inspector = inspector_makeinspector(&x->ob, x->patcher, count, atoms, &fg, &bg, x->tabheight,
                                             x->fallback ? 0 : 1, settings().showattrs);
    // The inspector can fail to be made. The tab and title are then still set up, and the steps
    // that need an inspector check for it themselves.
    if (t_inspector *insp = x->inspector) {
      jcolor_linkcolor(&insp->box.ob, ps_inspector_background, ps_frgba);
      jcolor_linkcolor(&insp->box.ob, ps_refbar_stripe2, ps_brgba);
      object_attr_setchar(insp, ps_objtype, 1);
      object_attr_setchar(insp, ps_showsaveable, 1);
      // chooseFirstTab returns at once without this flag, and controllerNotify stores the chosen
      // tab in the settings only while it is set, so it must come before the tab is chosen.
      object_attr_setchar(insp, ps_savelasttab, 1);
      object_attr_setlong(insp, ps_top_inset, 0);
      object_attr_setlong(insp, ps_bottom_inset, 0);
      // The box is made before it knows its controller.
      if (t_object *dv = jinspector_getdataview(insp))
        jdataview_setcolumnheaderheight(dv, settings().showheader ? 24 : 0);
    }
    if (x->patcher) {
      // The tab is made after the inspector because it keeps the inspector as its drag callback's
      // data.
      x->tab = inspector_maketab(&x->ob, x->patcher, x->inspector, &x->line, nullptr, x->tabheight);
      // Attached before chooseFirstTab, so that the choice made there comes back as a notification
      // and switches the inspector's view.
      attach(x, x->tab, ps_box);
    }
    chooseFirstTab(x);
    inspectorcontroller_settitle(x);
    // The widths need the new inspector's data view, so they come after it has been made.
    applyColumnWidths(x);
  } else {
    // With nothing to inspect there are no boxes: the title goes back to the plain one, the hint
    // is cleared and the list becomes empty.
    if (x->patcher) object_attr_setsym(x->patcher, ps_title, gensym_tr("inspector"));
    jclue_clear();
    replaceInspectees(x, 0, nullptr);
  }
  // The toolbars are refreshed once the current callback has returned, as rebuild may be running
  // inside one of them.
  defer_low(x, zel::asMethod(refreshLater), nullptr, 0, nullptr);
  // This comes last, so a tab saved with the object overrides the one that chooseFirstTab picked.
  // Without an inspector it does nothing.
  inspectorcontroller_restorestate(x);
}

// Notes the open sections inside the inspector and hands the scroll position to the caller, or 0
// when there is no data view to ask.
void rememberPlace(t_inspectorcontroller *x, double *scroll) {
  t_object *dv = x->inspector ? jinspector_getdataview(x->inspector) : nullptr;
  jinspector_updatedisclosurestates(x->inspector);
  double v[4] = {0, 0, 0, 0};
  *scroll = dv && jdataview_getvertscrollvalues(dv, v, v + 1, v + 2, v + 3) == 0 ? v[2] : 0;
}

void restorePlace(t_inspectorcontroller *x, double scroll) {
  if (!x->inspector) return;
  // Sections are reopened before scrolling, because the rows they show decide how far the list can
  // scroll.
  jinspector_restoredisclosurestates(x->inspector);
  t_object *dv = jinspector_getdataview(x->inspector);
  double v[4] = {0, 0, 0, 0};
  // The current values are read first so that the fourth can be passed back unchanged; only the
  // position is replaced.
  if (dv && jdataview_getvertscrollvalues(dv, v, v + 1, v + 2, v + 3) == 0) jdataview_setvertscrollvalues(dv, scroll, v[3]);
}

// Saved column widths and the view's place, before the view hides.
void patcherviewInvis(t_inspectorcontroller *x) {
  t_object *dv = x->inspector ? jinspector_getdataview(x->inspector) : nullptr;
  if (!dv) return;
  if (x->columnwidths) freeobject(reinterpret_cast<t_object *>(x->columnwidths));
  // A fresh dictionary replaces the last one, so columns that have gone since don't linger.
  // applyColumnWidths reads it at the next rebuild.
  x->columnwidths = dictionary_new();
  for (t_atom_long i = 0, n = jdataview_getnumcolumns(dv); i < n; ++i)
    if (t_jcolumn *c = jdataview_getnthcolumn(dv, i)) dictionary_appendlong(x->columnwidths, jcolumn_getname(c), jcolumn_getwidth(c));
  jdataview_obscuring(dv, nullptr);
}

void saveWindowRect(t_inspectorcontroller *x) {
  // Only the stand-alone window's place is remembered; a sidebar has none of its own.
  if (x != g_global || !x->patcherview || object_isnogood(x->patcherview)) return;
  t_rect r{0, 0, 0, 0};
  // An empty rectangle is not stored, as rebuild would take its width for a missing place.
  if (patcherview_get_rect(x->patcherview, &r) != KERR_NONE || r.width <= 0) return;
  settings().rect[0] = r.x, settings().rect[1] = r.y, settings().rect[2] = r.width, settings().rect[3] = r.height;
}

void freeLater(t_inspectorcontroller *x, t_symbol *, short, t_atom *) { freeobject(&x->ob); }

void patcherFreed(t_inspectorcontroller *x) {
  // This must come first, while x->patcherview is still set, or the window's last place would be
  // lost.
  saveWindowRect(x);
  detach(x, x->patcher);
  x->patcher = nullptr;
  x->line = nullptr;
  x->fallback = nullptr;
  detach(x, x->tab);
  x->tab = nullptr;
  // The boxes went with their patcher, so their pointers are cleared without deleting anything.
  x->inspector = nullptr;
  detach(x, x->patcherview);
  x->patcherview = nullptr;
  if (x->view) {
    detach(x, x->view);
    x->view = nullptr;
    // Unfiling makes the holder free for a new controller, even though this one lives on until its
    // deferred free.
    if (x->sidebar) unfile(x);
  }
  if (x->inspectees) freeobject(&x->inspectees->ob);
  // Cleared after the free, since controllerFree looks at the same field later and would otherwise
  // free the list twice.
  x->inspectees = nullptr;
  // Out of the table, a sidebar's controller is reached by nothing more.
  if (x->sidebar) defer_low(x, zel::asMethod(freeLater), nullptr, 0, nullptr);
}

t_symbol *attrName(void *data) {
  return data ? static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname)) : nullptr;
}

// First come free notices, told apart by which field the sender matches, then attribute changes,
// then the view's drag and transaction messages, and last the inspector's own. A notice from an
// object no longer held matches no field and does nothing.
t_zel_err controllerNotify(t_inspectorcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  auto *from = static_cast<t_object *>(sender);
  if (!from) return KERR_NONE;
  t_object *insp = x->inspector ? &x->inspector->box.ob : nullptr;
  if (msg == ps_free) {
    if (from == insp) {
      // The pointer is dropped at once, so no later step can use the freed box.
      x->inspector = nullptr;
    } else if (from == x->tab) {
      x->tab = nullptr;
    } else if (from == x->line) {
      x->line = nullptr;
    } else if (from == x->patcher) {
      patcherFreed(x);
    } else if (from == x->patcherview) {
      detach(x, x->patcherview);
      x->patcherview = nullptr;
    } else if (from == x->view) {
      detach(x, x->view);
      x->view = nullptr;
      x->holder = nullptr;
      if (x->sidebar) {
        unfile(x);
        // This code runs inside a method of x, so the controller is freed later and not under its
        // own feet.
        defer_low(x, zel::asMethod(freeLater), nullptr, 0, nullptr);
      } else {
        rebuild(x, nullptr, 0, nullptr);
      }
    } else if (from == x->keyedholder) {
      unfile(x);
    } else if (from == x->app) {
      detach(x, x->app);
      x->app = nullptr;
    }
    return KERR_NONE;
  }
  if (msg == ps_attr_modified) {
    // The data is the changed attribute itself, and its name decides which change this is.
    t_symbol *name = attrName(data);
    if (from == x->app && name == ps_activewindow) {
      inspectorcontroller_activewindow(x, static_cast<t_object *>(object_attr_getobj(x->app, ps_activewindow)));
    } else if (from == x->view && name == ps_selectedboxes) {
      // Selection changes during a drag are passed over; the enddrag message checks once.
      if (x->dragging) return KERR_NONE;
      // Inside a transaction a change is only noted. Three selection changes between begin and end
      // lead to one check at the end, and none if nothing changed.
      if (x->intransaction)
        x->checkpending = 1;
      else
        inspectorcontroller_checkselection(x, 0);
    } else if (from == x->tab && name == ps_activetab) {
      const t_atom_long index = object_attr_getlong(x->tab, ps_activetab);
      inspectorcontroller_change_view(x, index);
      // Stored after the view has switched, and only for inspectors that ask for it, so that later
      // inspectors start on this tab.
      if (x->inspector && x->inspector->savelasttab) settings().lasttab = index;
    } else if (from == x->patcherview && name == ps_visible) {
      if (patcherview_get_visible(x->patcherview)) {
        // A hidden sidebar skips its selection checks, so it catches up here when it becomes
        // visible.
        inspectorcontroller_checkselection(x, 0);
        inspectorcontroller_resized(x);
      }
    } else if (from == x->patcherview && name == ps_rect) {
      inspectorcontroller_resized(x);
      // Moving or resizing the window updates the stored place, not just closing it.
      saveWindowRect(x);
    }
    return KERR_NONE;
  }
  if (from == x->view) {
    if (msg == ps_startdrag) {
      x->dragging = 1;
    } else if (msg == ps_enddrag) {
      x->dragging = 0;
      inspectorcontroller_checkselection(x, 0);
    } else if (msg == ps_begintransaction) {
      x->intransaction = 1;
      // A mark left over from earlier must not cause a check at the end of this transaction.
      x->checkpending = 0;
    } else if (msg == ps_endtransaction) {
      x->intransaction = 0;
      if (x->checkpending) {
        x->checkpending = 0;
        inspectorcontroller_checkselection(x, 0);
      }
    }
    return KERR_NONE;
  }
  if (from == insp && msg == ps_redraw) {
    // A redraw selects the current view again, so the rows are built for the tab on show.
    object_method(insp, ps_selectview, (void *)(t_ptr_int)x->viewindex);
  } else if ((from == insp && msg == ps_selectedrow) || msg == ps_unselected) {
    // Menu and toolbar commands can depend on the selected row, so they are asked to update when
    // it changes.
    if (x->patcherview) object_method(x->patcherview, ps_commandupdate);
  }
  return KERR_NONE;
}

void *controllerNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_inspectorcontroller *>(object_alloc(g_class));
  // Objects made through the class are stand-alone controllers. Sidebar ones are allocated and set
  // up in inspectorcontroller_setup.
  if (x) initController(x, 0);
  return x;
}

void controllerFree(t_inspectorcontroller *x) {
  // Cleared first, so that inspectorcontroller_global answers null and not a controller that is
  // being taken apart.
  if (g_global == x) g_global = nullptr;
  unfile(x);
  detach(x, x->view);
  x->view = nullptr;
  detach(x, x->patcherview);
  x->patcherview = nullptr;
  detach(x, x->app);
  x->app = nullptr;
  detach(x, x->tab);
  // The boxes are only detached here, as they are freed with the patcher below.
  if (t_inspector *insp = x->inspector) detach(x, &insp->box.ob);
  x->tab = x->line = nullptr;
  x->inspector = nullptr;
  if (t_object *p = x->patcher) {
    // The field is emptied and the controller detached before the patcher is freed, so its free
    // notice doesn't start patcherFreed on a controller that is already going.
    x->patcher = nullptr;
    detach(x, p);
    freeobject(p);
  }
  if (x->inspectees) freeobject(&x->inspectees->ob);
  x->inspectees = nullptr;
  if (x->columnwidths) freeobject(reinterpret_cast<t_object *>(x->columnwidths));
  x->columnwidths = nullptr;
}

// ---- methods called by name

t_atom_long updatecommand(t_inspectorcontroller *x, t_symbol *command, t_atom_long *handled) {
  // Reported as handled whatever the command; the result says whether it is enabled.
  if (handled) *handled = 1;
  return object_commandenabled(&x->ob, command);
}

void performsearch(t_inspectorcontroller *x, t_symbol *text) {
  t_inspector *insp = x->inspector;
  if (!insp) return;
  // The open sections are noted before the filter rebuilds the rows and put back after the view
  // has been selected. In another order they would be read from the new rows.
  jinspector_updatedisclosurestates(insp);
  // Null text becomes the empty symbol, which removes the filter.
  jinspector_settextfilter(insp, text ? text : ps_);
  jinspector_selectview(insp, x->viewindex);
  jinspector_restoredisclosurestates(insp);
}

void checkselectionMessage(t_inspectorcontroller *x) { inspectorcontroller_checkselection(x, 0); }

// Answered both through the out pointer and as the result.
t_symbol *getcommontabname(t_inspectorcontroller *, t_symbol **out) {
  if (out) *out = gensym_tr("Layout");
  return gensym_tr("Layout");
}

method getcommontabfiltermethod(t_inspectorcontroller *) { return asMethod(jinspector_common_filter); }

t_atom_long matchinspectees(t_inspectorcontroller *x, long count, t_object **objects) {
  return objectlist_matchlist(x->inspectees, count, objects);
}

t_object *getfontview(t_inspectorcontroller *x) { return x->view; }

void updatelookandfeel(t_inspectorcontroller *x) {
  if (!x->tab) return;
  t_symbol *font = interface_preferences_getsystemfontname();
  // The font falls back to the system one, the same choice inspector_makeinspector makes for the
  // inspector box.
  object_attr_setsym(x->tab, ps_fontname, font ? font : systemfontsym());
}

t_atom_long toolbarcommandvisible(t_inspectorcontroller *x, t_symbol *command, t_atom_long) {
  if (command != ps_sidebarpatcherinspector) return 1;
  t_object *first = objectlist_getfirst(x->inspectees);
  // The patcher command is hidden while something other than a patcher is inspected. It shows for
  // a patcher and when nothing is inspected.
  return first && object_classname(first) != ps_jpatcher ? 0 : 1;
}

t_symbol *viewnameforindex(t_inspectorcontroller *x, t_ptr_int index) {
  if (!x->tab) return ps_;
  long n = 0;
  t_atom *names = nullptr;
  // The names come in a buffer that the caller frees, so it is released on the failure path as
  // well.
  if (object_attr_getvalueof(x->tab, ps_tabs, &n, &names) != KERR_NONE || n <= 0 || !names) {
    if (names) sysmem_freeptr(names);
    return ps_;
  }
  // An index outside the tabs, such as 4 with four names, answers the translated "Layout". Symbols
  // are shared, so the one picked stays valid after the buffer is freed.
  t_symbol *out = index >= 0 && index < n ? atom_getsym(names + index) : gensym_tr("Layout");
  sysmem_freeptr(names);
  return out ? out : ps_;
}

void forcecheckselection(t_inspectorcontroller *x) { inspectorcontroller_checkselection(x, 1); }

}  // namespace

Settings &settings() {
  static Settings s;
  return s;
}

t_inspectorcontroller *global() { return g_global; }
t_class *controllerClass() { return g_class; }
// The class must exist and the object be intact before its class is read, so null and stale
// pointers answer false.
bool isController(t_object *o) { return o && g_class && !object_isnogood(o) && object_class(o) == g_class; }

std::string fillFormat(const char *format, const char *text) {
  // Only the first %s is replaced, and the text is put in as it is: "%s inspector" with "dial"
  // gives "dial inspector". Percent signs in the text have no effect, which printf could not
  // promise for a translated format.
  std::string f = format ? format : "";
  const size_t at = f.find("%s");
  std::string out = at == std::string::npos ? f : f.substr(0, at) + (text ? text : "") + f.substr(at + 2);
  if (out.size() >= kTitleBytes) {
    // The cut moves back past UTF-8 continuation bytes so that no character is split. If a
    // three-byte character starts at byte 510, n goes from 511 to 510 and the whole character is
    // dropped.
    size_t n = kTitleBytes - 1;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
  }
  return out;
}

t_attreditor *selectedRow(t_inspectorcontroller *x) {
  if (!x->inspector) return nullptr;
  const auto r = (t_ptr_int)object_method(x->inspector, ps_getselected);
  // Both -1 and 0 mean that no row is selected.
  return r == -1 || r == 0 ? nullptr : reinterpret_cast<t_attreditor *>(r);
}

// Besides what setFollowed does for a null view, this clears the holder. The boxes stay as they
// are until the next rebuild.
void forgetFollowed(t_inspectorcontroller *x) {
  detach(x, x->view);
  x->view = nullptr;
  x->holder = nullptr;
  x->dragging = x->intransaction = x->checkpending = 0;
}

void initclass() {
  // A second call does nothing, so the class and the global controller are made once.
  if (g_class) return;
  t_class *c = class_new("inspectorcontroller", asMethod(controllerNew), asMethod(controllerFree),
                         sizeof(t_inspectorcontroller), nullptr, 0);
  if (!c) return;
  // These methods take C pointers and not atoms, so they are registered as atomtype_cant, which
  // keeps them from being called by a typed message.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(controllerNotify, "notify");
  zel::class_addupdatecommand(c, updatecommand);
  cant(patcherviewInvis, "patcherview_invis");
  zel::class_addperformsearch(c, performsearch);
  cant(getcommontabname, "getcommontabname");
  cant(getcommontabfiltermethod, "getcommontabfiltermethod");
  cant(matchinspectees, "matchinspectees");
  cant(getfontview, "getfontview");
  cant(updatelookandfeel, "updatelookandfeel");
  cant(toolbarcommandvisible, "toolbarcommandvisible");
  cant(viewnameforindex, "viewnameforindex");
  cant(forcecheckselection, "forcecheckselection");
  class_addmethod(c, asMethod(checkselectionMessage), "checkselection", 0);
  addCommands(c);
  class_register(ps_nobox, c);
  // g_class must be set before the object_new below, because controllerNew allocates from it.
  g_class = c;
  g_global = static_cast<t_inspectorcontroller *>(object_new(ps_nobox, ps_inspectorcontroller));
  definePreferences();
  addPatcherViewMethods();
}

}  // namespace zel::inspector::controller

using namespace zel::inspector;
using namespace zel::inspector::controller;

extern "C" {

t_inspectorcontroller *inspectorcontroller_global(void) { return g_global; }

// Null, and a holder without a sidebar controller, both answer null.
t_inspectorcontroller *inspectorcontroller_forholder(t_object *holder) {
  auto it = holder ? table().find(holder) : table().end();
  return it == table().end() ? nullptr : it->second;
}

long inspectorcontroller_showsheader(t_object *controller) {
  // A caller that isn't one of these controllers gets the default, a visible header.
  if (!isController(controller)) return 1;
  return settings().showheader ? 1 : 0;
}

t_inspectorcontroller *inspectorcontroller_setup(t_object *view, long count, t_atom *objects, long sidebar) {
  jinspector_initclass();
  t_object *holder = holderOf(view);
  t_inspectorcontroller *x = g_global;
  // A sidebar needs a holder to be filed under. Without one, the request goes to the global
  // controller.
  if (sidebar && holder) {
    x = inspectorcontroller_forholder(holder);
    if (!x) {
      x = static_cast<t_inspectorcontroller *>(object_alloc(g_class));
      if (!x) return nullptr;
      initController(x, 1);
      // Filed before rebuild, so a lookup made while the boxes are being built already finds this
      // controller.
      fileUnder(x, holder);
    }
  }
  if (!x) return nullptr;
  // An existing controller may still follow an older application object, so this is checked on
  // each set-up.
  followApp(x);
  rebuild(x, view, count, objects);
  return x;
}

void inspectorcontroller_checkselection(t_inspectorcontroller *x, long force) {
  if (!x) return;
  // A sidebar that can't be seen does no work. Its visible notice brings it back here.
  if (x->sidebar && (!x->patcherview || !patcherview_get_visible(x->patcherview))) return;
  long n = 0;
  t_atom *boxes = nullptr;
  // An unreadable attribute counts as an empty selection; a null view leaves n at 0.
  if (x->view && (object_attr_getvalueof(x->view, ps_selectedboxes, &n, &boxes) != KERR_NONE || !boxes)) n = 0;
  if (n > 0) {
    // Cleared before rebuild, which reads it for the box target and the title: selected boxes are
    // then treated as boxes and not as the patcher.
    x->fallback = nullptr;
    std::vector<t_object *> objects = objectsOf(n, boxes);
    // An unchanged selection that already has its inspector is left alone unless the check is
    // forced.
    if (!force && x->inspectees && x->inspectees->count == (t_atom_long)objects.size() &&
        objectlist_matchlist(x->inspectees, (long)objects.size(), objects.data()) && x->inspector) {
      sysmem_freeptr(boxes);
      return;
    }
    double scroll = 0;
    // The place is worth keeping only when a forced check rebuilds a list that was on show.
    const bool keep = force && x->inspectees && x->inspectees->count > 0;
    // The open sections go over to the new box.
    t_dictionary *sections = nullptr;
    if (keep) {
      rememberPlace(x, &scroll);
      // A copy is taken because the original is tied to the inspector that the rebuild frees.
      if (x->inspector && x->inspector->disclosure) sections = dictionary_clone(x->inspector->disclosure);
    }
    // The first call, without objects, frees the boxes and empties the list. The second then can't
    // stop at its test for an unchanged list, which a forced check would otherwise run into.
    rebuild(x, x->view, 0, nullptr);
    rebuild(x, x->view, n, boxes);
    inspectorcontroller_resized(x);
    if (keep && sections && x->inspector) {
      if (x->inspector->disclosure) freeobject(reinterpret_cast<t_object *>(x->inspector->disclosure));
      // The new inspector takes over the copy, and the local pointer is cleared so that the free
      // below skips it.
      x->inspector->disclosure = sections;
      sections = nullptr;
    }
    if (sections) freeobject(reinterpret_cast<t_object *>(sections));
    // The scroll position is put back after the sections are in place, as restorePlace reopens
    // them from the inspector first.
    if (keep) restorePlace(x, scroll);
    sysmem_freeptr(boxes);
    return;
  }
  if (boxes) sysmem_freeptr(boxes);
  t_object *patcher = x->view ? patcherview_get_patcher(x->view) : nullptr;
  // This sidebar has been told not to show the patcher, so an empty selection empties it.
  if (x->sidebar && !x->showpatcher) {
    x->fallback = nullptr;
    rebuild(x, x->view, 0, nullptr);
    inspectorcontroller_resized(x);
    return;
  }
  if (x->fallback && x->inspectees && objectlist_getfirst(x->inspectees) == x->fallback && x->fallback == patcher)
    return;
  if (patcher) {
    // Set before rebuild, so the inspector is made with box target 0 and the title names the
    // patcher itself.
    x->fallback = patcher;
    t_atom a;
    atom_setobj(&a, patcher);
    rebuild(x, x->view, 1, &a);
  } else {
    x->fallback = nullptr;
    rebuild(x, x->view, 0, nullptr);
  }
  inspectorcontroller_resized(x);
}

void inspectorcontroller_forcecheckselection(t_inspectorcontroller *x) { inspectorcontroller_checkselection(x, 1); }

void inspectorcontroller_setactiveview(t_inspectorcontroller *x, void *, long hasview, t_atom *view) {
  if (!x) return;
  // An atom that holds no object counts as no view.
  t_object *v = hasview && view && atom_gettype(view) == atomtype_obj ? static_cast<t_object *>(atom_getobj(view)) : nullptr;
  if (v != x->view) {
    detach(x, x->view);
    x->view = v;
    attach(x, v);
    // The holder follows the view here because checkselection may return before it reaches
    // rebuild, which would set it.
    x->holder = holderOf(v);
    x->dragging = x->intransaction = x->checkpending = 0;
  }
  inspectorcontroller_checkselection(x, 0);
}

void inspectorcontroller_activewindow(t_inspectorcontroller *x, t_object *window) {
  if (!x || !window) return;
  t_object *candidate = askObject(window, "getassoc");
  // A sidebar belongs to one holder and ignores windows of another.
  if (x->sidebar && holderOf(candidate) != x->holder) return;
  t_inspector *insp = x->inspector;
  // An edit is under way, so it is ended and the followed view stays the same for this activation.
  if (insp && insp->inchange) {
    object_method(insp, ps_value_endchange, nullptr);
    return;
  }
  // Clicking into the inspector's own window must not make the inspector inspect itself, and a
  // view already followed needs no work.
  if (!x->patcher || candidate == jpatcher_get_firstview(x->patcher) || candidate == x->view) return;
  const bool modal = insp && insp->modal;
  if (!isPatcherView(candidate)) {
    if (modal) return;
    // Another kind of window came to the front. The old view is let go first, so the check and the
    // set-up that follow find no selection.
    forgetFollowed(x);
    inspectorcontroller_checkselection(x, 0);
    inspectorcontroller_setup(nullptr, 0, nullptr, 0);
    return;
  }
  t_object *owner = object_attr_getobj(candidate, ps_owner) ? static_cast<t_object *>(object_attr_getobj(candidate, ps_owner)) : nullptr;
  // A locked view whose owner is not a ps_treloowner does not take over the inspector.
  if (patcherview_get_locked(candidate) && owner && object_classname(owner) != ps_treloowner) return;
  if (modal) return;
  t_object *patcher = patcherview_get_patcher(candidate);
  t_object *panel = nullptr;
  // A patcher with a colorpanel entry is left out as well, so the inspector keeps its objects
  // while that window is in front.
  if (patcher && object_obex_lookup(patcher, ps_colorpanel, &panel) == KERR_NONE) return;
  t_atom a;
  atom_setobj(&a, candidate);
  inspectorcontroller_setactiveview(x, nullptr, 1, &a);
}

void inspectorcontroller_change_view(t_inspectorcontroller *x, t_atom_long index) {
  if (!x) return;
  t_inspector *insp = x->inspector;
  if (insp) jinspector_updatedisclosurestates(insp);
  // Stored even without an inspector, so a later redraw or search uses it. The open sections are
  // noted before the switch, as they belong to the old rows.
  x->viewindex = index;
  if (insp) {
    object_method(insp, ps_selectview, (void *)(t_ptr_int)index);
    jinspector_restoredisclosurestates(insp);
  }
}

void inspectorcontroller_resized(t_inspectorcontroller *x) {
  if (x && x->patcher) inspector_resized(x->patcher, x->inspector, x->tab, x->line, x->tabheight);
}

void inspectorcontroller_settitle(t_inspectorcontroller *x) {
  if (!x || !x->patcher) return;
  t_objectlist *l = x->inspectees;
  t_object *first = objectlist_getfirst(l);
  // While the patcher stands in for an empty selection, its own name is asked for and not that of
  // something it holds.
  const long useheld = x->fallback ? 0 : 1;
  t_symbol *name = first ? jinspector_objectname(first, useheld) : ps_;
  for (t_atom_long i = 1; l && i < l->count; ++i) {
    // Symbols with the same text are one pointer, so comparing pointers is enough. Two dials give
    // "dial inspector"; a dial and a toggle give "multiple objects inspector", or the plain title
    // in a sidebar.
    if (jinspector_objectname(l->members[i], useheld) != name) {
      name = x->sidebar ? ps_ : gensym_tr("multiple objects");
      break;
    }
  }
  t_symbol *title = !name || !*name->s_name ? gensym_tr("inspector")
                                             : gensym(fillFormat(str_tr("%s inspector"), name->s_name).c_str());
  object_attr_setsym(x->patcher, ps_title, title);
}

void inspectorcontroller_restorestate(t_inspectorcontroller *x) {
  // State is kept per object, so it applies only when exactly one is inspected.
  if (!x || !x->inspector || !x->inspectees || x->inspectees->count != 1) return;
  t_object *kept = nullptr;
  if (object_obex_lookup(x->inspectees->members[0], ps_inspectorstate, &kept) != KERR_NONE || !kept ||
      object_classname(kept) != ps_dictionary)
    return;
  auto *d = reinterpret_cast<t_dictionary *>(kept);
  t_atom_long tabview = 0;
  const bool hasTab = dictionary_getlong(d, ps_tabview, &tabview) == KERR_NONE;
  // Only 0 to 3 are valid tabs. Choosing one changes activetab, which comes back through
  // controllerNotify, so a tab that is already active is not set again.
  if (hasTab && x->tab && tabview >= 0 && tabview <= 3 && object_attr_getlong(x->tab, ps_activetab) != tabview)
    object_method(x->tab, ps_int, (void *)(t_ptr_int)tabview);
  // Set here as well, for the case where there is no tab box or it was already on that tab.
  if (hasTab) x->viewindex = tabview;
  t_symbol *filter = nullptr;
  if (dictionary_getsym(d, ps_filtertext, &filter) == KERR_NONE && filter && *filter->s_name) {
    // The filter works on the rows at once, while the search bar's text is put in later, when the
    // current callback has ended.
    jinspector_settextfilter(x->inspector, filter);
    jinspector_selectview(x->inspector, x->viewindex);
    defer_low(x, zel::asMethod(searchTextLater), filter, 0, nullptr);
  } else if (hasTab) {
    inspectorcontroller_change_view(x, tabview);
  }
  // Comes after the view has been selected, so the remaining state is applied to the rows now on
  // show.
  jinspector_restorecachestate(x->inspector, d);
}

void inspectorcontroller_refreshtoolbars(t_inspectorcontroller *x) {
  // The method is looked up first, since the view may not have it.
  if (x && x->patcherview && zgetfn(x->patcherview, ps_refreshtoolbars))
    object_method(x->patcherview, ps_refreshtoolbars);
}

void inspectorcontroller_setsearchbartext(t_inspectorcontroller *x, t_symbol *text) {
  if (x && x->patcherview) patcherview_setsearchbartext(x->patcherview, text ? text->s_name : "");
}

t_object *inspectorcontroller_vis(t_inspectorcontroller *x, long editname) {
  if (!x || !x->patcher) return nullptr;
  if (!x->sidebar) {
    object_method(x->patcher, ps_ownervis, &x->ob);
    // Asked for after ownervis, which shows the patcher, and compared with the old one so that the
    // controller is registered once with the current view.
    t_object *v = jpatcher_get_firstview(x->patcher);
    if (v != x->patcherview) {
      detach(x, x->patcherview);
      x->patcherview = v;
      attach(x, v);
    }
    t_atom a[5];
    atom_setsym(a, ps_constraincontent);
    atom_setlong(a + 1, 310);
    atom_setlong(a + 2, 280);
    atom_setlong(a + 3, 3000);
    atom_setlong(a + 4, 3000);
    typedmess(x->patcher, ps_window, 5, a);
    atom_setsym(a, ps_exec);
    typedmess(x->patcher, ps_window, 1, a);
  } else {
    // The sidebar's view is made once and kept, so opening it again reuses it.
    if (!x->patcherview) {
      t_atom a[2];
      atom_setobj(a, x->patcher);
      atom_setsym(a + 1, ps_);
      x->patcherview = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 2, a));
      if (x->patcherview) {
        // The view names the controller as its owner, so commands sent to the view can reach it.
        object_attr_setobj(x->patcherview, ps_owner, &x->ob);
        attach(x, x->patcherview);
      }
    }
    t_object *root = x->view ? askObject(x->view, "rootpatcherview") : nullptr;
    if (root && x->patcherview) object_method(root, ps_opendrawerwithpatcherview, x->patcherview);
  }
  // Needed here because inspector_resized does nothing until the patcher has a view.
  inspectorcontroller_resized(x);
  t_inspector *insp = x->inspector;
  if (editname && insp && !insp->modal) {
    // The varname row is looked for in the All view, index 3, which is chosen first so that the
    // row is there to edit.
    if (x->tab) object_method(x->tab, ps_int, (void *)(t_ptr_int)3);
    if (t_attreditor *r = jinspector_getrow(insp, ps_varname))
      if (t_object *dv = jinspector_getdataview(insp)) jdataview_editcell(dv, ps_value, r);
  }
  return x->patcherview;
}

t_object *inspectorcontroller_open(t_object *view, long editname, long sidebar) {
  long n = 0;
  t_atom *boxes = nullptr;
  if (view && (object_attr_getvalueof(view, ps_selectedboxes, &n, &boxes) != KERR_NONE || !boxes)) n = 0;
  t_inspectorcontroller *x = inspectorcontroller_setup(view, n, boxes, sidebar);
  // The buffer is released after the set-up, which is the last to read it.
  if (boxes) sysmem_freeptr(boxes);
  if (!x) return nullptr;
  t_object *shown = inspectorcontroller_vis(x, editname);
  // With nothing selected, the check puts the patcher itself on show. It comes after
  // inspectorcontroller_vis because a sidebar that isn't visible would skip it.
  if (n == 0) object_method(x, ps_checkselection);
  return shown;
}

long attreditor_changed(t_attreditor *row) {
  // Without saved values there is nothing to go back to, so the row counts as unchanged; so does
  // one whose attribute can't be read.
  if (!row || !row->revert) return 0;
  t_object *first = objectlist_getfirst(row->list);
  long n = 0;
  t_atom *a = nullptr;
  if (!first || object_attr_getvalueof_ext(first, row->name, &n, &a) != KERR_NONE || !a) return 0;
  // A different number of atoms is a change in itself, for example three saved and two now. It
  // also keeps the loop from reading past the saved values.
  long changed = n != row->revertcount ? 1 : 0;
  for (long i = 0; !changed && i < n; ++i)
    if (!atom_equal(a + i, row->revert + i)) changed = 1;
  sysmem_freeptr(a);
  return changed;
}

}  // extern "C"
