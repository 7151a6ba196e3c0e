// The inspector's edits and notices: a value typed or chosen in a cell as
// one undoable change, renaming an instance attribute, editing a named
// attribute, and what the inspected objects tell the inspector.
#include <algorithm>
#include <cstring>
#include <memory>

#include "dataview/jdataview.h"
#include "tools/font/fontpanel.h"
#include "tools/inspector/inspector_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "zel/atom.h"
#include "zel/defer.h"
#include "zel/eventcontext.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::inspector {
namespace {

// The patcher whose controller holds the open transaction of a change.
struct OpenChange {
  t_inspector *inspector;
  // Set to null by objectFreed when the patcher goes away in the middle of a change, so that
  // endChange doesn't touch it.
  t_object *patcher;
};
// One list for all inspectors, so that several can have a change open at once. beginChange adds an
// entry only when it really opened a transaction.
std::vector<OpenChange> &openChanges() {
  static std::vector<OpenChange> open;
  return open;
}

// Null means that the change has no transaction. With boxtarget a box leads to the patcher that
// holds it; without it, only a patcher being inspected itself counts.
t_object *changePatcher(t_inspector *x) {
  t_object *first = objectlist_getfirst(x->inspectees);
  if (!first) return nullptr;
  if (x->boxtarget) return isPatcher(first) ? first : jbox_get_patcher(first);
  return isPatcher(first) ? first : nullptr;
}

// Falls back to the patcher of the first object where changePatcher finds none, then climbs to the
// top level.
t_object *topPatcher(t_inspector *x) {
  t_object *p = changePatcher(x);
  if (!p) {
    t_object *first = objectlist_getfirst(x->inspectees);
    p = first ? jbox_get_patcher(first) : nullptr;
  }
  return p ? jpatcher_get_toppatcher(p) : nullptr;
}

// Objects sent as values belong to the receiver, which releases them once the value has been set.
// The test of argv covers a null list with a nonzero count.
void freeObjectAtoms(long argc, t_atom *argv) {
  for (long i = 0; argv && i < argc; ++i)
    if (atom_gettype(argv + i) == atomtype_obj && atom_getobj(argv + i))
      freeobject(static_cast<t_object *>(atom_getobj(argv + i)));
}

// Compares addresses without reading through row, so a pointer to a row that has since been
// dropped gives null and does no harm.
t_attreditor *rowOf(t_inspector *x, void *row) {
  for (t_attreditor *r : x->peer->rows)
    if (r == row) return r;
  return nullptr;
}

void valueBeginChange(t_inspector *x, t_symbol *, void *row) {
  if (t_attreditor *r = rowOf(x, row)) beginChange(x, r);
}

// Ignores the row, so the change is closed even if its row disappeared after the beginning.
void valueEndChange(t_inspector *x, t_symbol *, void *) { endChange(x); }

void valueSetValue(t_inspector *x, t_symbol *, void *row, long argc, t_atom *argv) {
  t_attreditor *r = rowOf(x, row);
  if (r) setRowValue(x, r, argc, argv);
  // Runs even when the row is unknown, since the atoms would otherwise leak. It doesn't use x,
  // which may be gone after setRowValue.
  freeObjectAtoms(argc, argv);
}

void nameSetValue(t_inspector *x, t_symbol *, void *row, long argc, t_atom *argv) {
  t_attreditor *r = rowOf(x, row);
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  if (r && name) renameRow(x, r, name);
  freeObjectAtoms(argc, argv);
}

void editAttr(t_inspector *x, t_symbol *name, t_atom_long) {
  if (t_attreditor *r = jinspector_getrow(x, name); r && r->shown && x->dv) jdataview_editcell(x->dv, ps_value, r);
}

// Skips a name that already has a row, so a repeated notice doesn't create a second one.
void attrAdded(t_inspector *x, t_symbol *name) {
  if (!name || jinspector_getrow(x, name) || !objectlist_getfirst(x->inspectees)) return;
  if (t_attreditor *r = attreditor_new(x, x->inspectees, name, false)) {
    // The lookup creates the category if it is new; this is done before the row is shown.
    x->peer->categories[rowCategory(r)];
    showRow(x, r);
  }
}

// The row is hidden and taken out of both indexes, but kept in retired instead of being freed, so
// a pointer still held elsewhere stays valid.
void attrDeleted(t_inspector *x, t_symbol *name) {
  t_attreditor *r = jinspector_getrow(x, name);
  if (!r) return;
  hideRow(x, r);
  InspectorPeer &p = *x->peer;
  p.byName.erase(name);
  p.rows.erase(std::remove(p.rows.begin(), p.rows.end(), r), p.rows.end());
  p.retired.push_back(r);
}

void callRebuild(t_object *controller) {
  if (controller && zgetfn(controller, ps_forcecheckselection)) object_method(controller, ps_forcecheckselection);
}

// Queued rather than called, so that the notice from the object finishes before the controller
// checks its selection and the rows may be replaced.
void deferRebuild(t_inspector *x) {
  if (x->controller) defer_low(x->controller, asMethod(callRebuild), nullptr, 0, nullptr);
}

t_symbol *attrName(void *attr) {
  return attr ? static_cast<t_symbol *>(object_method(static_cast<t_object *>(attr), ps_getname)) : nullptr;
}

bool listed(t_objectlist *list, t_object *o) { return list && objectlist_contains(list, o); }

// Acts only if a font panel already exists and the controller has a font view; it doesn't open a
// panel.
void updateFontTarget(t_inspector *x) {
  auto *view = static_cast<t_object *>(askController(x, "getfontview"));
  if (!view || !x->inspectees || x->inspectees->count <= 0) return;
  if (auto *panel = zel::font::fontpanel_getinstance())
    object_method(panel, ps_set, (void *)(t_ptr_int)x->inspectees->count, x->inspectees->members, view);
}

// The view is cleared before anything else, as its rows may still point at the dying object.
// Marking the rows as not shown then keeps later notices from redrawing cells the view no longer
// has.
void objectFreed(t_inspector *x, t_object *o) {
  if (x->dv) jdataview_clear(x->dv);
  for (t_attreditor *r : x->peer->rows) r->shown = 0;
  for (auto &c : x->peer->categories) c.second.section = nullptr;
  for (OpenChange &c : openChanges())
    if (c.inspector == x && c.patcher == o) c.patcher = nullptr;
  object_detach_byptr(x, o);
  if (listed(x->inspectees, o)) objectlist_remove(x->inspectees, o);
  if (listed(x->held, o)) objectlist_remove(x->held, o);
}

void attrVisibility(t_inspector *x, t_object *sender, t_symbol *name) {
  t_attreditor *r = jinspector_getrow(x, name);
  const bool inspectable = object_attr_inspectable(sender, name) != 0;
  if (inspectable && !r) {
    // The new row must be built on the list its sender belongs to. An object in both lists counts
    // as inspected, not held.
    const bool held = listed(x->held, sender) && !listed(x->inspectees, sender);
    if (t_attreditor *made = attreditor_new(x, held ? x->held : x->inspectees, name, held)) {
      x->peer->categories[rowCategory(made)];
      showRow(x, made);
    }
  } else if (!inspectable && r) {
    attrDeleted(x, name);
  }
}

void attrModified(t_inspector *x, t_object *sender, t_symbol *name) {
  t_attreditor *r = jinspector_getrow(x, name);
  if (r && r->shown && x->dv) jdataview_redrawcell(x->dv, ps_value, r);
  if (name == ps_fontsize || name == ps_fontname) updateFontTarget(x);
  // Switching this attribute can change which rows are needed, so the whole set is rebuilt rather
  // than one cell redrawn.
  if (name == ps_parameter_enable) deferRebuild(x);
  if (x->controller && object_attr_inspectable(sender, name))
    jinspector_addrecent(sender, name, object_attr_jboxattr(sender, name));
}

}  // namespace

void beginChange(t_inspector *x, t_attreditor *r) {
  x->inchange = 1;
  // The old value is kept for a single object and only if none is stored yet, so after several
  // edits revert still holds the value from before the first. The row takes over the atoms.
  if (x->inspectees && x->inspectees->count == 1 && r && !r->revert) {
    long n = 0;
    t_atom *a = nullptr;
    if (object_attr_getvalueof_ext(firstObject(r), r->name, &n, &a) == KERR_NONE && a) {
      r->revert = a;
      r->revertcount = n;
    }
  }
  t_object *patcher = changePatcher(x);
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  // Without a controller nothing is recorded, and endChange then finds no transaction to close.
  if (!controller) return;
  jpatchercontroller_begintransaction_localized(controller, gensym(x->boxtarget ? "attrchange" : "patcherattrchange"));
  openChanges().push_back({x, patcher});
}

void endChange(t_inspector *x) {
  x->inchange = 0;
  auto &open = openChanges();
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->inspector != x) continue;
    t_object *patcher = it->patcher;
    // The entry is removed before the transaction ends, so a nested call can't close it twice. It
    // also makes the iterator invalid, which is why the loop returns and doesn't go on.
    open.erase(it);
    if (t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr) {
      jpatchercontroller_endtransaction(controller);
      if (x->boxtarget && x->inspectees) objectlist_redraw(x->inspectees);
    }
    return;
  }
}

// Returns false if the inspector was freed while the value was being set; the caller must then not
// touch x or r again.
bool setRowValue(t_inspector *x, t_attreditor *r, long argc, t_atom *argv) {
  // Setting a value can run code that frees the inspector. The shared flag outlives it, and name
  // is copied out of the row for the same reason.
  std::shared_ptr<bool> alive = x->peer->alive;
  t_symbol *name = r->name;
  if (x->boxtarget) {
    t_object *patcher = changePatcher(x);
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    eventcontext_begin(0, 0, 0, topPatcher(x));
    // With a controller the change goes through it and so belongs to the open transaction; without
    // one the objects are set directly.
    if (controller) objectlist_setattr(r->list, name, controller, argc, argv);
    else objectlist_attr_setvalueof(r->list, name, argc, argv);
    eventcontext_end();
    return *alive;
  }
  objectlist_attr_setvalueof(r->list, name, argc, argv);
  if (!*alive) return false;
  if (x->owner) object_method(x->owner, ps_inspectorchange, name);
  return *alive;
}

// An attribute is renamed by adding one with the new name, giving it the old value and deleting
// the old one. All checks come first, so a refused name changes nothing.
void renameRow(t_inspector *x, t_attreditor *r, t_symbol *newname) {
  t_symbol *old = r->name;
  if (newname == old) return;
  // An empty name or one the objects already have would lose or clash.
  if (!newname || !newname->s_name[0] || jinspector_getrow(x, newname)) return;
  for (t_atom_long i = 0; i < r->list->count; ++i)
    if (r->list->members[i] && object_attr_get(r->list->members[i], newname)) return;
  for (t_atom_long i = 0; i < r->list->count; ++i)
    if (t_object *o = r->list->members[i]; o && zgetfn(o, ps_attr_renamed))
      object_method(o, ps_attr_renamed, old, newname);
  // The value is read from the first object and given to all, so differing values become equal. If
  // it can't be read, the new attribute is added with no value.
  long n = 0;
  t_atom *value = nullptr;
  object_attr_getvalueof(firstObject(r), old, &n, &value);
  std::shared_ptr<bool> alive = x->peer->alive;
  objectlist_addattr(x->inspectees, newname, ps_atom, 0, value ? n : 0, value);
  if (value) sysmem_freeptr(value);
  if (!*alive) return;
  // The row moves before the old attribute goes, so that its notice finds nothing.
  InspectorPeer &p = *x->peer;
  // Adding the attribute may have produced a fresh row through attrAdded. It is retired so that r,
  // which the view already shows, can take over the name.
  if (t_attreditor *added = jinspector_getrow(x, newname); added && added != r) attrDeleted(x, newname);
  p.byName.erase(old);
  p.byName[newname] = r;
  r->name = newname;
  objectlist_deleteattr(r->list, old);
  if (!*alive) return;
  // The old attribute object is gone by now, so the row must fetch the new one before its keys are
  // refreshed.
  r->attr = object_attr_get(firstObject(r), newname);
  refreshKeys(r);
  if (x->dv) jdataview_redrawrow(x->dv, r);
}

t_zel_err inspectorNotify(t_inspector *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  auto *from = static_cast<t_object *>(sender);
  // Notices from the inspector's own box are handled apart and end here: a change of its font goes
  // to the view and is not taken for an edit of an inspected object.
  if (from == &x->box.ob) {
    if (x->boxtarget) jbox_notify(&x->box.ob, s, msg, sender, data);
    if (msg == ps_attr_modified && x->dv) {
      t_symbol *name = attrName(data);
      if (name == ps_fontname) jdataview_setfontname(x->dv, x->box.fontname);
      if (name == ps_fontsize) jdataview_setfontsize(x->dv, x->box.fontsize);
    }
    return KERR_NONE;
  }
  if (!listed(x->inspectees, from) && !listed(x->held, from)) return KERR_NONE;
  if (msg == ps_free) {
    objectFreed(x, from);
  } else if (msg == ps_attr_modified) {
    if (t_symbol *name = attrName(data)) attrModified(x, from, name);
  } else if (msg == ps_attr_setdisabled) {
    t_symbol *name = attrName(data);
    t_attreditor *r = name ? jinspector_getrow(x, name) : nullptr;
    if (r && r->shown && x->dv) jdataview_enablerow(x->dv, r, object_attr_getdisabled(from, name) ? 0 : 1);
  } else if (msg == ps_attr_setinvisible) {
    if (t_symbol *name = attrName(data)) attrVisibility(x, from, name);
  } else if (msg == ps_attr_added || msg == ps_attr_deleted) {
    t_symbol *name = attrName(data);
    // A deleted attribute can no longer be asked whether it is inspectable, so that test applies
    // to added ones only. Objects of class newobj don't trigger a rebuild.
    if (name && object_classname(from) != ps_newobj && (msg == ps_attr_deleted || object_attr_inspectable(from, name)))
      deferRebuild(x);
  }
  return KERR_NONE;
}

void addEditMethods(t_class *c) {
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(valueBeginChange, "value_beginchange");
  cant(valueEndChange, "value_endchange");
  cant(valueSetValue, "value_setvalue");
  cant(nameSetValue, "name_setvalue");
  cant(attrAdded, "attr_added");
  cant(attrDeleted, "attr_deleted");
  // Registered with argument types, unlike the others, so it can be sent as an ordinary message
  // with a symbol and a number.
  class_addmethod(c, asMethod(editAttr), "editattr", atomtype_sym, atomtype_long, 0);
}

}  // namespace zel::inspector
