// The inspector's rows ("attreditor"): one attribute of a list of objects
// edited together, its label, category and order, and what a row answers
// when it is dragged out (a message box setting the attribute).
#include <algorithm>
#include <cstring>
#include <string>

#include "zel/host/jpatcher.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "tools/inspector/inspector_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/localize.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::inspector {
namespace {

// Builds, orders and frees the inspector's rows and answers their drag messages. attreditor_new()
// reads a row's facts from the first object of the list, files the row with the peer and caches
// its sort keys, which rowBefore() later compares. A drop goes through dropAction(), which makes a
// message box in the patcher and may connect it to the target. A row owns its revert atoms and
// answered object but not its list. attreditor_initclass() must run before rows are made.
t_class *g_rowClass = nullptr;

bool allBoxAttr(t_objectlist *list, t_symbol *name) {
  // An empty list answers false, not true, and so does a list with a null member or one object
  // that disagrees. allBasic() follows the same rule.
  if (!list || list->count <= 0) return false;
  for (t_atom_long i = 0; i < list->count; ++i)
    if (!list->members[i] || !object_attr_jboxattr(list->members[i], name)) return false;
  return true;
}

bool allBasic(t_objectlist *list, t_symbol *name) {
  if (!list || list->count <= 0) return false;
  for (t_atom_long i = 0; i < list->count; ++i)
    if (!list->members[i] || !attrAttrLong(list->members[i], name, "basic")) return false;
  return true;
}

void takeRevert(t_attreditor *r, t_object *o) {
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_getvalueof_ext(o, r->name, &n, &a) == KERR_NONE && a) {
    // The fetched array is kept without a copy, so the row owns it until rowFree().
    r->revert = a;
    r->revertcount = n;
  }
}

void rowFree(t_attreditor *r) {
  if (r->revert) sysmem_freeptr(r->revert);
  r->revert = nullptr;
  if (r->answered) freeobject(r->answered);
  r->answered = nullptr;
}

// ---- row messages

t_symbol *getName(t_attreditor *r) { return r->name; }

t_symbol *getMsgName(t_attreditor *r) {
  // The attribute may name a different message for setting it. If it names none, the attribute's
  // own name is used.
  t_symbol *m = attrAttrSym(firstObject(r), r->name, "msgattrname");
  return m && m != ps_ ? m : r->name;
}

long selectDropped(t_attreditor *, char *flag) {
  if (flag) *flag = 0;
  return 0;
}

void *getFormat(t_attreditor *r, void *a, void *b) {
  return r->attr ? object_method(r->attr, ps_getformat, firstObject(r), a, b) : nullptr;
}

void getCurrentValue(t_attreditor *r, long *count, t_atom **atoms) {
  if (t_object *o = firstObject(r)) object_attr_getvalueof(o, r->name, count, atoms);
}

long canDrag(t_attreditor *r) { return attrAttrLong(firstObject(r), r->name, "dragdisabled") ? 0 : 1; }

t_object *getFirstObject(t_attreditor *r) { return firstObject(r); }

void getRevertValues(t_attreditor *r, long *count, t_atom **atoms) {
  // Hands out the row's own array, which rowFree() releases, so the receiver must not free it or
  // keep it longer than the row.
  if (count) *count = r->revertcount;
  if (atoms) *atoms = r->revert;
}

long sendBoxAttr(t_attreditor *r) {
  t_object *box = firstObject(r);
  // Answers 1 when the attribute belongs to the box and not to the object inside it. If both have
  // it and it is not marked as a box attribute, the inner object wins and the answer is 0. A box
  // that holds itself counts as having no inner object.
  if (!box || object_classname(box) != ps_newobj) return 0;
  if (object_attr_jboxattr(box, r->name)) return 1;
  t_object *held = jbox_get_object(box);
  return object_attr_get(box, r->name) && !(held && held != box && object_attr_get(held, r->name)) ? 1 : 0;
}

// The message box's dictionary; a name with blanks is quoted so that it
// stays one word of the text.
t_dictionary *messageBox(t_symbol *name) {
  // For the name fontsize the text becomes "fontsize $1", so a value sent into the box sets that
  // attribute.
  const std::string text = std::string(mayquote(name->s_name)) + " $1";
  t_dictionary *box = dictionary_new();
  if (!box) return nullptr;
  dictionary_appendsym(box, ps_zelclass, ps_message);
  dictionary_appendstring(box, ps_text, text.c_str());
  dictionary_appendlong(box, ps_fixwidth, 1);
  return box;
}

// Makes the box through the controller, keeping its new-object log open so
// that the box is found; null when the patcher has no controller.
t_object *newMessageBox(t_object *patcher, t_symbol *name) {
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  t_dictionary *box = messageBox(name);
  if (!controller || !box) {
    // The dictionary was made before the controller was checked, so it must be released on this
    // path.
    if (box) freeobject(reinterpret_cast<t_object *>(box));
    return nullptr;
  }
  t_dictionary *entry = dictionary_new();
  // From here the box dictionary is reached through entry, and only entry is freed at the end.
  dictionary_appenddictionary(entry, ps_box, reinterpret_cast<t_object *>(box));
  t_atom a;
  atom_setobj(&a, entry);
  jpatchercontroller_setkeepnewobjects(controller, 1);
  jpatchercontroller_newobjects(controller, 1, 1, &a);
  long count = 0;
  t_atom *made = nullptr;
  t_object *result = nullptr;
  // Success is 0 here. One entry was passed in, so the first logged object is taken as the new
  // box.
  if (jpatcher_getnewobjects(patcher, &count, &made) == 0 && count > 0 && made)
    result = static_cast<t_object *>(atom_getobj(made));
  // Frees only the list of atoms, not the box they point to.
  if (made) sysmem_freeptr(made);
  jpatchercontroller_setkeepnewobjects(controller, 0);
  jpatcher_endlognewobjects(patcher);
  freeobject(reinterpret_cast<t_object *>(entry));
  return result;
}

t_symbol *dropRole(t_object *target) {
  // The target's own droprole attribute comes first, then its being a patcher, then its lying in
  // one. Anything else answers the empty symbol, for which dropAction() does nothing.
  t_symbol *role = object_attr_get(target, ps_droprole) ? object_attr_getsym(target, ps_droprole) : nullptr;
  if (role && role != ps_) return role;
  if (isPatcher(target)) return ps_patcher;
  return jbox_get_patcher(target) ? ps_box : ps_;
}

void dropAction(t_attreditor *r, t_object *target, t_object *) {
  if (!target) return;
  t_symbol *role = dropRole(target);
  if (role == ps_patcher) {
    newMessageBox(target, r->name);
  } else if (role == ps_box) {
    t_object *patcher = jbox_get_patcher(target);
    t_object *made = newMessageBox(patcher, r->name);
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    // Joins outlet 0 of the new box to inlet 0 of the target. A drop on a patcher has nothing to
    // connect and stops after making the box.
    if (made && controller) jpatchercontroller_connectobjects(controller, made, 0, target, 0, ps_connect);
  }
}

}  // namespace

t_class *attreditorClass() { return g_rowClass; }

void attreditor_initclass() {
  if (g_rowClass) return;
  // There is no constructor: rows come from attreditor_new(), which allocates them directly.
  t_class *c = class_new("attreditor", nullptr, asMethod(rowFree), sizeof(t_attreditor), nullptr, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(dropAction, "dropaction");
  cant(getName, "getname");
  cant(getMsgName, "getmsgname");
  cant(selectDropped, "selectdropped");
  cant(getFormat, "getformat");
  cant(getCurrentValue, "getcurrentvalue");
  cant(sendBoxAttr, "sendboxattr");
  cant(canDrag, "candrag");
  cant(getFirstObject, "getfirstobject");
  cant(getRevertValues, "getrevertvalues");
  class_addattr(c, attr_offset_new("dragrole", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_attreditor, dragrole)));
  class_register(ps_nobox, c);
  g_rowClass = c;
}

t_object *firstObject(t_attreditor *r) { return r ? objectlist_getfirst(r->list) : nullptr; }

t_attreditor *attreditor_new(t_inspector *x, t_objectlist *list, t_symbol *name, bool held) {
  t_object *first = objectlist_getfirst(list);
  auto *r = static_cast<t_attreditor *>(object_alloc(g_rowClass));
  // An empty list gives no row, since the attribute, class and prototype are all read from the
  // first object.
  if (!r || !first) {
    if (r) freeobject(&r->ob);
    return nullptr;
  }
  r->attr = object_attr_get(first, name);
  r->inspector = x;
  r->list = list;
  r->name = name;
  r->dragrole = ps_attribute;
  r->held = held ? 1 : 0;
  // Only a single object has one value to revert to. With several, revert and hasprototype are not
  // set here.
  if (list->count == 1) {
    takeRevert(r, first);
    t_dictionary *proto = dictionary_prototypefromclass(object_class(first));
    r->hasprototype = proto && dictionary_hasentry(proto, name) ? 1 : 0;
  }
  // The varname row counts as basic even where its attribute is not marked so.
  r->basic = allBasic(list, name) || name == ps_varname ? 1 : 0;
  r->boxattr = allBoxAttr(list, name) ? 1 : 0;
  InspectorPeer &p = *x->peer;
  // A name has one current row. A replaced one moves from rows to retired, so each row sits in
  // just one of the two lists and freeRows() frees it once.
  auto old = p.byName.find(name);
  if (old != p.byName.end()) {
    // The view may still show the old row: it waits for the next rebuild.
    p.rows.erase(std::remove(p.rows.begin(), p.rows.end(), old->second), p.rows.end());
    p.retired.push_back(old->second);
  }
  p.byName[name] = r;
  p.rows.push_back(r);
  // Comes after list and name are set, because the keys are worked out from them.
  refreshKeys(r);
  return r;
}

void freeRows(t_inspector *x) {
  if (!x->peer) return;
  for (t_attreditor *r : x->peer->rows) freeobject(&r->ob);
  for (t_attreditor *r : x->peer->retired) freeobject(&r->ob);
  x->peer->rows.clear();
  x->peer->retired.clear();
  // byName points to rows freed above, so it is only emptied.
  x->peer->byName.clear();
}

t_symbol *rowLabel(t_attreditor *r) {
  t_symbol *label = attrAttrSym(firstObject(r), r->name, "label");
  return label && label != ps_ ? label : r->name;
}

t_symbol *rowCategory(t_attreditor *r) {
  t_object *o = firstObject(r);
  t_symbol *cat = attrAttrSym(o, r->name, "category");
  if (cat && cat != ps_) return cat;
  // With no category of its own, the attribute goes under the class name if the objects share a
  // class. A mixed list has no such name and falls to the translated general heading.
  if (r->list->count == 1 || objectlist_sameclass(r->list)) return object_classname(o);
  return gensym_tr("Uncategorized");
}

t_symbol *rowEditorType(t_attreditor *r) { return object_attr_geteditortype(firstObject(r), r->name); }

long rowOrder(t_attreditor *r) { return (long)attrAttrLong(firstObject(r), r->name, "order"); }

bool rowFrozen(t_attreditor *r) {
  // One frozen object is enough to mark the whole row, and null members are skipped.
  for (t_atom_long i = 0; r->list && i < r->list->count; ++i)
    if (r->list->members[i] && object_attr_frozen(r->list->members[i], r->name)) return true;
  return false;
}

void refreshKeys(t_attreditor *r) {
  // These are cached copies: rowBefore() does not ask the objects again, so call this after an
  // attribute's order or label changes, before sorting.
  r->order = rowOrder(r);
  r->label = rowLabel(r);
  r->category = rowCategory(r);
}

bool rowBefore(t_attreditor *a, t_attreditor *b, bool byName) {
  const long oa = a->order, ob = b->order;
  // Positive orders ascending, then the unordered, then -1, -2, ...
  auto rank = [](long o) { return o > 0 ? 0 : o == 0 ? 1 : 2; };
  if (rank(oa) != rank(ob)) return rank(oa) < rank(ob);
  // Orders 3, -2, 0, 1, -1 come out as 1, 3, 0, -1, -2.
  if (oa != ob) return oa > 0 ? oa < ob : oa > ob;
  // Rows of equal order are compared by label, or by name when asked or when a row has no label.
  // The comparison is by bytes, so capitals come before small letters.
  const char *na = byName || !a->label ? a->name->s_name : a->label->s_name;
  const char *nb = byName || !b->label ? b->name->s_name : b->label->s_name;
  return std::strcmp(na, nb) < 0;
}

bool categoryBefore(t_symbol *a, t_symbol *b) {
  const bool ha = a->s_name[0] == '#', hb = b->s_name[0] == '#';
  // Categories marked with '#' sort after the others. The mark is left out when two names are
  // compared.
  if (ha != hb) return hb;
  return std::strcmp(a->s_name + (ha ? 1 : 0), b->s_name + (hb ? 1 : 0)) < 0;
}

std::string categoryTitle(t_symbol *name) {
  // Drops the sorting mark and the image suffix: "#lock.svg" is shown as "lock".
  std::string t = name->s_name[0] == '#' ? name->s_name + 1 : name->s_name;
  if (std::strstr(name->s_name, ".svg") && t.size() >= 4) t.resize(t.size() - 4);
  return t;
}

bool isPatcher(t_object *o) { return o && object_classname(o) == ps_jpatcher; }

}  // namespace zel::inspector

extern "C" t_symbol *attreditor_getname(t_attreditor *row) { return row ? row->name : nullptr; }
