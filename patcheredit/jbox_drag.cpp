// Boxes as drop targets: the roles a box offers for a drag (its object's
// attributes and methods, prototypes of its class, colour attributes), the
// highlight while a drag is over it and the role handlers. A handler may
// free the box (a prototype replaces it): after the drop only the deletion
// watcher is asked before the box is touched again.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "patcheredit/jpatcher_drag.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "patcheredit/patcheredit_neighbours_internal.h"
#include "zel/host/jdrag.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/patcherview.h"
#include "zel/prototype.h"
#include "zel/host/graphics_links.h"

namespace zel::patcheredit::drag {
namespace {

// Handlers answer through a pointer-sized return value, so the long is widened to t_atom_long
// before it is cast.
void *answer(long v) { return reinterpret_cast<void *>((t_atom_long)v); }

// The reverse for an index that arrives as a pointer argument.
long indexOf(void *index) { return (long)(t_atom_long)index; }

const char *const kConnectLabel = "Connect a message box to this object";

// The view of the drop a box is in, while its "dragdrop" runs.
std::map<t_object *, t_object *> &dropViews() {
  // Built on the first call. An entry lives from just before dragdrop processes the drop until
  // just after, so outside a drop getDroprole finds none.
  static std::map<t_object *, t_object *> views;
  return views;
}

t_jbox *boxRecord(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

// The view's own lock state wins over the patcher's. A box with neither view nor patcher counts as
// unlocked.
bool viewLocked(t_object *box, t_object *view) {
  if (view) return zel::graphics::links::view_locked(view) != 0;
  t_object *patcher = jbox_get_patcher(box);
  return patcher && jpatcher_get_locked(patcher);
}

// Reads a property of an attribute, such as its "style" or "label". A missing, non-symbol or empty
// value comes back as null, which lets acceptColour fall back to the attribute's own name.
t_symbol *attrAttrSym(t_object *x, t_symbol *attr, const char *key) {
  long n = 0;
  t_atom *atoms = nullptr;
  t_symbol *s = nullptr;
  if (object_attr_attr_getvalueof(x, attr, gensym(key), &n, &atoms) == KERR_NONE && n > 0 &&
      atom_gettype(atoms) == atomtype_sym)
    s = atom_getsym(atoms);
  sysmem_freeptr(atoms);
  return s && s->s_name[0] ? s : nullptr;
}

// A property that is missing or has no value reads as off.
bool attrAttrOn(t_object *x, t_symbol *attr, const char *key) {
  long n = 0;
  t_atom *atoms = nullptr;
  bool on = false;
  if (object_attr_attr_getvalueof(x, attr, gensym(key), &n, &atoms) == KERR_NONE && n > 0)
    on = atom_getlong(atoms) != 0;
  sysmem_freeptr(atoms);
  return on;
}

// ---- "droprole"

t_zel_err getDroprole(t_object *box, t_object *, long *ac, t_atom **av) {
  if (!ac || !av) return KERR_GENERIC;
  // find rather than [], so that asking for the roles outside a drop leaves no entry behind.
  auto found = dropViews().find(box);
  const bool locked = viewLocked(box, found == dropViews().end() ? nullptr : found->second);
  t_object *held = jbox_get_object(box) ? jbox_get_object(box) : box;
  long n = 0;
  t_atom *values = nullptr;
  object_attr_getvalueof(held, gensym(locked ? "droprole_locked" : "droprole_unlocked"), &n, &values);
  std::vector<t_atom> out;
  // Unlocked, the box itself is a role and comes first: two values from the object's
  // "droprole_unlocked" give three atoms, ps_box at 0. Locked, just the object's own values are
  // answered.
  if (!locked) {
    t_atom b;
    atom_setsym(&b, ps_box);
    out.push_back(b);
  }
  for (long i = 0; i < n && values; ++i) out.push_back(values[i]);
  sysmem_freeptr(values);
  // Reached only when locked, since the unlocked list holds at least ps_box.
  if (out.empty()) {
    *ac = 0;
    return KERR_NONE;
  }
  char allocated = 0;
  if (atom_alloc_array((long)out.size(), ac, av, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  std::copy(out.begin(), out.end(), *av);
  *ac = (long)out.size();
  return KERR_NONE;
}

// The setter of "droprole": it fails whatever it is given, which makes the attribute read-only.
t_zel_err refuse(t_object *, t_object *, long, t_atom *) { return KERR_GENERIC; }

// ---- accepting

// The first name the object lacks as an attribute, or null when it has all.
t_symbol *firstMissingAttribute(t_object *x, long count, t_atom *names) {
  for (long i = 0; i < count; ++i)
    if (!object_attr_get(x, atom_getsym(names + i))) return atom_getsym(names + i);
  return nullptr;
}

// The same against the class information of a code-export class.
t_symbol *firstMissingQuoxAttribute(t_object *target, long count, t_atom *names) {
  t_object *info = neighbours::classInfoInNamespace(object_classname(target), ps_quox);
  t_object *attrs = nullptr;
  // Without class information the first name counts as missing, and acceptNames goes on to try it
  // as a message. This reads names[0], so count must be at least 1, which acceptNames checks
  // beforehand.
  if (!info || dictionary_getdictionary(reinterpret_cast<t_dictionary *>(info), ps_attributes, &attrs) != KERR_NONE ||
      !attrs)
    return atom_getsym(names);
  for (long i = 0; i < count; ++i)
    if (!dictionary_hasentry(reinterpret_cast<t_dictionary *>(attrs), atom_getsym(names + i)))
      return atom_getsym(names + i);
  return nullptr;
}

// Offers an attribute connection when one object has all the dragged names as attributes, else a
// message connection when the target has a method for the failing name. Answers 1 when something
// was offered.
long acceptNames(t_object *box, _jdrag *drag, t_object *target) {
  long count = 0;
  t_atom *names = nullptr;
  jdrag_attribute_getnames(drag, &count, &names);
  if (count <= 0 || !names) {
    sysmem_freeptr(names);
    return 0;
  }
  t_symbol *failing = object_namespace(target) == ps_quox ? firstMissingQuoxAttribute(target, count, names)
                                                          : firstMissingAttribute(target, count, names);
  // The box is asked for the whole list again, so names split between target and box do not pass.
  // With names a and b, a target having only a and a box having only b, failing goes from b to a,
  // and a is then what is looked up as a method. When the target is the box, asking again would
  // change nothing.
  if (failing && target != box) failing = firstMissingAttribute(box, count, names);
  long accepted = 0;
  if (!failing) {
    jdrag_add_iterated(drag, box, ps_drag_attr_connectmessage, str_tr(kConnectLabel), target);
    accepted = 1;
  } else if (zgetfn(target, failing)) {
    jdrag_add_iterated(drag, box, ps_drag_connectmessage, str_tr(kConnectLabel), target);
    accepted = 1;
  }
  sysmem_freeptr(names);
  return accepted;
}

// Judges by item 0 alone: it must name a prototype stored for the target's class, not for the
// class of the box around it.
long acceptPrototype(t_object *box, _jdrag *drag, t_object *target) {
  t_symbol *name = jdrag_getitemsymbol(drag, 0);
  if (!name || !name->s_name[0] || !prototype_getnamed(object_classname(target), name)) return 0;
  const std::string label = formatLabel(str_tr("Apply the %s prototype to this object"), name->s_name, kLabelBytes);
  jdrag_add(drag, box, ps_drag_applyprototype, label.c_str(), nullptr);
  return 1;
}

// Hidden attributes and aliases are left out, so a colour is not listed twice under two names.
bool isColourAttribute(t_object *box, t_symbol *attr) {
  return attrAttrSym(box, attr, "style") == ps_rgba && !attrAttrOn(box, attr, "invisible") &&
         !attrAttrSym(box, attr, "alias");
}

long acceptColour(t_object *box, _jdrag *drag) {
  t_object *swatch = jdrag_getobject(drag, 0);
  t_symbol *label = swatch ? object_attr_getsym(swatch, ps_label) : nullptr;
  long count = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(box, &count, &names) != KERR_NONE || !names) return 0;
  // Copied so that the array can be released at once and the list reordered.
  std::vector<t_symbol *> list(names, names + count);
  sysmem_freeptr(names);
  auto at = label && label->s_name[0] ? std::find(list.begin(), list.end(), label) : list.end();
  // Moves the attribute named by the swatch's label to the front and keeps the others in order: a,
  // b, c, d with label c becomes c, a, b, d. With no match there is no preferred entry, so the
  // drag is told to show its menu.
  if (at != list.end())
    std::rotate(list.begin(), at, at + 1);
  else
    drag->forcemenu = 1;
  long added = 0;
  for (t_symbol *attr : list) {
    // The attribute moved to the front is tested here as well, so a label naming something other
    // than a colour adds no entry.
    if (!isColourAttribute(box, attr)) continue;
    t_symbol *shown = attrAttrSym(box, attr, "label");
    const std::string text = formatLabel(str_tr("Set %s"), (shown ? shown : attr)->s_name, kLabelBytes);
    // The attribute travels with the entry and comes back to applycolor as its last argument.
    jdrag_add(drag, box, ps_drag_applycolor, text.c_str(), attr);
    ++added;
  }
  return added ? 1 : 0;
}

// Locked, only the target's own method decides. Unlocked, the first matching role decides for
// good: an attribute or message drag that acceptNames turns down is not passed on to the target's
// "acceptsdrag_unlocked".
void *acceptsdrag(t_object *box, _jdrag *drag, t_object *view) {
  if (!box || !drag) return answer(0);
  const bool locked = viewLocked(box, view);
  // The target is asked for with the lock state, so it may be a different object in a locked view.
  t_object *target = jbox_get_dragtarget(box, locked ? 1 : 0);
  if (!target) return answer(0);
  if (locked) {
    if (!zgetfn(target, ps_acceptsdrag_locked)) return answer(0);
    return answer(object_method(target, ps_acceptsdrag_locked, drag, view) ? 1 : 0);
  }
  if (jdrag_matchdragrole(drag, ps_attribute, 0) || jdrag_matchdragrole(drag, ps_message, 0))
    return answer(acceptNames(box, drag, target));
  if (jdrag_matchdragrole(drag, ps_prototype, 0)) return answer(acceptPrototype(box, drag, target));
  if (jdrag_matchdragrole(drag, ps_color, 0)) return answer(acceptColour(box, drag));
  if (!zgetfn(target, ps_acceptsdrag_unlocked)) return answer(0);
  return answer(object_method(target, ps_acceptsdrag_unlocked, drag, view) ? 1 : 0);
}

// ---- the drag over the box

void highlight(t_object *box, char on) {
  boxRecord(box)->dragover = on;
  jbox_redraw(box);
}

void *dragenter(t_object *box) {
  highlight(box, 1);
  return nullptr;
}

void *dragexit(t_object *box) {
  highlight(box, 0);
  return nullptr;
}

// The highlight does not depend on where in the box the pointer is, so a move changes nothing.
void *dragmove(t_object *) { return nullptr; }

void *dragdrop(t_object *box, _jdrag *drag, t_object *view, void *further, void *x, void *y) {
  if (!box || !drag) return nullptr;
  // Made before the drop is processed, because afterwards the box may no longer exist to be
  // watched.
  t_object *watcher = objectdeletionwatcher_new(box);
  // Lets getDroprole answer for the lock state of the view dropped on instead of the patcher's.
  dropViews()[box] = view;
  jdrag_process_drop(drag, box, view, ps_dropaction, further, (double)(t_atom_long)x, (double)(t_atom_long)y);
  // The box serves as a bare key here, so this works even when it has been freed. A leftover entry
  // could be matched by a later object at the same address.
  dropViews().erase(box);
  if (watcher && !objectdeletionwatcher_wasobjectdeleted(watcher)) highlight(box, 0);
  if (watcher) freeobject(watcher);
  return nullptr;
}

// ---- role handlers

// Connects the new box's outlet 0 to inlet 0 of the box, as a cord edit
// made while the controller refers to the view.
void connectToBox(t_object *controller, t_object *made, t_object *box, t_object *view) {
  // When no object was made there is nothing to connect, and the caller still ends its
  // transaction.
  if (!made) return;
  jpatchercontroller_setpatcherview(controller, view);
  jpatchercontroller_connectobjects(controller, made, 0, box, 0, nullptr);
  jpatchercontroller_setpatcherview(controller, nullptr);
}

void connectedAction(t_object *box, _jdrag *drag, long index, t_object *view, t_symbol *action) {
  t_object *patcher = jbox_get_patcher(box);
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  // Leaves before the transaction begins, so that each begin below has its end.
  if (!controller) return;
  jpatchercontroller_begintransaction_localized(controller, ps_insertobject);
  // The location has to be in the drag before dropAction makes the new object. The object and its
  // cord then share one transaction.
  jdrag_setboxlocation(drag, box);
  connectToBox(controller, dropAction(patcher, action, drag, index, view, nullptr), box, view);
  jpatchercontroller_endtransaction(controller);
}

void *attrConnectmessage(t_object *box, _jdrag *drag, void *index, t_object *view, t_object *target) {
  // The target's namespace picks the action, matching the test by which acceptNames chose its
  // attribute lookup. A null target takes the ordinary one.
  const bool quox = target && object_namespace(target) == ps_quox;
  connectedAction(box, drag, indexOf(index), view, gensym(quox ? "drag_quox_attrset" : "drag_attr_attrui"));
  return nullptr;
}

void *connectmessage(t_object *box, _jdrag *drag, void *index, t_object *view, t_object *) {
  connectedAction(box, drag, indexOf(index), view, ps_drag_message);
  return nullptr;
}

// Works like connectedAction, but the new object is a message built from the given name and atoms
// instead of the result of a drop action.
void genericConnect(t_object *box, _jdrag *drag, long index, t_object *view, t_symbol *name, long count,
                    t_atom *atoms) {
  t_object *patcher = jbox_get_patcher(box);
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (!controller || !name) return;
  jpatchercontroller_begintransaction_localized(controller, ps_insertobject);
  jdrag_setboxlocation(drag, box);
  connectToBox(controller, jdrag_createmessage(drag, view, name, count, atoms, index), box, view);
  jpatchercontroller_endtransaction(controller);
}

void *genericConnectmessage(t_object *box, _jdrag *drag, void *index, t_object *view, t_symbol *name, long count,
                            t_atom *atoms) {
  genericConnect(box, drag, indexOf(index), view, name, count, atoms);
  return nullptr;
}

void *applyprototype(t_object *box, _jdrag *drag, void *index, t_object *, void *) {
  t_symbol *name = jdrag_getitemsymbol(drag, indexOf(index));
  t_object *patcher = jbox_get_patcher(box);
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  // The controller may replace the box here, so nothing after this call uses it.
  if (controller && name && name->s_name[0]) jpatchercontroller_applyboxprototype(controller, box, name, 0);
  return nullptr;
}

// The item's text as the one symbol argument of the message.
void sendItems(t_object *to, _jdrag *drag, t_symbol *message) {
  if (!to || !message) return;
  for (long i = 0, n = jdrag_itemcount(drag); i < n; ++i) {
    t_atom a;
    // The whole text becomes one symbol, so an item "a b" arrives as one argument, not two. A drag
    // of three items sends three messages.
    atom_setsym(&a, gensym(itemText(drag, i).c_str()));
    object_method_typed(to, message, 1, &a, nullptr);
  }
}

void *jboxMessage(t_object *box, _jdrag *drag, void *, t_object *, t_symbol *message) {
  sendItems(box, drag, message);
  return nullptr;
}

// Goes to the object inside the box. A box holding none is skipped by the null check in sendItems.
void *newobjMessage(t_object *box, _jdrag *drag, void *, t_object *, t_symbol *message) {
  sendItems(jbox_get_object(box), drag, message);
  return nullptr;
}

void *jboxConnect(t_object *box, _jdrag *drag, void *, t_object *view, t_symbol *message) {
  for (long i = 0, n = jdrag_itemcount(drag); i < n; ++i) {
    t_atom a;
    atom_setsym(&a, gensym(itemText(drag, i).c_str()));
    // Each item gets its own message box, cord and transaction, so three items leave three cords
    // into inlet 0.
    genericConnect(box, drag, i, view, message, 1, &a);
  }
  return nullptr;
}

// The swatch's value: its colour, with its dynamic colour's name and state
// when it carries one.
std::vector<t_atom> swatchValue(t_object *swatch) {
  long n = 0;
  t_atom *colour = nullptr;
  std::vector<t_atom> out;
  if (object_attr_getvalueof(swatch, ps_color, &n, &colour) == KERR_NONE && colour) out.assign(colour, colour + n);
  sysmem_freeptr(colour);
  // A swatch that lacks the dynamic mode attribute, or has it off, gives the plain colour.
  if (out.empty() || !object_attr_get(swatch, ps_dynamic_mode) || !object_attr_getlong(swatch, ps_dynamic_mode))
    return out;
  // The colour takes exactly atoms 0 to 3, which puts the dynamic colour's name at 4 and its state
  // at 5, six atoms in all.
  out.resize(4);
  t_atom a;
  atom_setsym(&a, object_attr_getsym(swatch, ps_dynamic_name));
  out.push_back(a);
  atom_setlong(&a, object_attr_getlong(swatch, ps_dynamic_on));
  out.push_back(a);
  return out;
}

void *applycolor(t_object *box, _jdrag *drag, void *, t_object *, t_symbol *attr) {
  t_object *swatch = jdrag_getobject(drag, 0);
  t_object *patcher = jbox_get_patcher(box);
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (!swatch || !attr || !controller) return nullptr;
  std::vector<t_atom> value = swatchValue(swatch);
  // No readable colour leaves the box's attribute as it is.
  if (value.empty()) return nullptr;
  t_atom b;
  atom_setobj(&b, box);
  // Set through the controller, which takes its targets as an array of atoms: here one, the box.
  jpatchercontroller_setattr(controller, 1, &b, attr, 0, (long)value.size(), value.data());
  return nullptr;
}

// The handlers take raw pointers and longs rather than atoms, hence atomtype_cant.
void addMethod(t_class *c, method m, const char *name) { class_addmethod(c, m, name, atomtype_cant, 0); }

}  // namespace
}  // namespace zel::patcheredit::drag

using namespace zel::patcheredit::drag;

extern "C" {

void jbox_register_drag(t_class *c) {
  if (!c) return;
  t_object *a = attribute_new("droprole", ps_atom, 0x202 | attrflag_box, zel::asMethod(getDroprole),
                              zel::asMethod(refuse));
  // The two properties are attached by the attribute's name, so it has to be in the class first.
  // "invisible" is the same mark that isColourAttribute skips.
  if (a) {
    class_addattr(c, a);
    class_attr_addattr_parse(c, "droprole", "jboxattr", ps_long, 0, "1");
    class_attr_addattr_parse(c, "droprole", "invisible", ps_long, 0, "1");
  }
  addMethod(c, zel::asMethod(acceptsdrag), "acceptsdrag");
  addMethod(c, zel::asMethod(dragenter), "dragenter");
  addMethod(c, zel::asMethod(dragexit), "dragexit");
  addMethod(c, zel::asMethod(dragmove), "dragmove");
  addMethod(c, zel::asMethod(dragdrop), "dragdrop");
  // The role handlers. Their last parameters receive what was stored with the entry when the drag
  // was accepted, so a handler and its jdrag_add call must change together.
  addMethod(c, zel::asMethod(attrConnectmessage), "drag_attr_connectmessage");
  addMethod(c, zel::asMethod(connectmessage), "drag_connectmessage");
  addMethod(c, zel::asMethod(genericConnectmessage), "drag_generic_connectmessage");
  addMethod(c, zel::asMethod(applyprototype), "drag_applyprototype");
  addMethod(c, zel::asMethod(jboxMessage), "drag_jbox_message");
  addMethod(c, zel::asMethod(jboxConnect), "drag_jbox_connect");
  addMethod(c, zel::asMethod(applycolor), "drag_applycolor");
  // Just this class gets the handler that passes items on to the held object.
  if (c->name == ps_newobj) addMethod(c, zel::asMethod(newobjMessage), "drag_newobj_message");
}

}  // extern "C"
