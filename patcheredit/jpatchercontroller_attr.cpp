// Attribute edits: of boxes and cords ("setattr"), of the patcher, of a
// named object, of a parameter, and back to defaults. The saved values are
// "setattr" invocations merged per box and attribute, so a command undoes
// to the value before its first change and redoes to the value after its
// last.

#include <cstdio>
#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/attr_dirty.h"
#include "zel/style.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {
namespace {

// Applies attribute changes through messages laid out as flat atom lists, and turns the same
// layouts into undo and redo records. The exported setters pack their arguments into such a list
// and call the matching method, so a direct call and a sent message share one path. When
// recording, the box, patcher and parameter edits open a transaction, save the old value, set the
// new one, save again and close. The box and patcher savers need the controller's open command, so
// they must run between begin and end. Going back to defaults is built from setattr edits of one
// box at a time.
struct SetattrArgs {
  t_symbol *name;
  long inheritance;
  long valuecount;
  t_atom *values;
  long boxcount;
  t_atom *boxes;
};

// Cuts the list in place: the pointers in a refer to argv and live no longer than it. With argc 8
// and a value count of 4, the values are argv[3] to argv[6] and one box is left at argv[7].
bool splitSetattr(long argc, t_atom *argv, SetattrArgs &a) {
  if (argc <= 3 || !isSym(&argv[0]) || !isNumber(&argv[1]) || !isNumber(&argv[2])) return false;
  a.name = atom_getsym(&argv[0]);
  a.inheritance = (long)atom_getlong(&argv[1]);
  a.valuecount = (long)atom_getlong(&argv[2]);
  // At least one box must follow the values. With argc 8 a count of 5 gives 3 + 5 >= 8 and is
  // refused, which also keeps values and boxes inside argv.
  if (!a.name || a.name == ps_ || a.valuecount < 0 || 3 + a.valuecount >= argc) return false;
  a.values = argv + 3;
  a.boxcount = argc - 3 - a.valuecount;
  a.boxes = argv + 3 + a.valuecount;
  return true;
}

// "setattr" [name, inheritance, count, values..., moniker].
t_object *setattrInvocation(Controller *x, t_object *target, t_symbol *name, long count, t_atom *values) {
  // A record names its box by moniker, not by pointer, because the box may have been removed and
  // made again by the time the record runs.
  t_object *moniker = monikerFor(x, target);
  if (!moniker) return nullptr;
  long cn = 0;
  t_atom *copy = nullptr;
  if (count > 0 && cloneatoms(count, values, &cn, &copy) != 0) {
    // No invocation will carry the moniker on this path, so it is freed here.
    freeobject(moniker);
    return nullptr;
  }
  // The -1 for an attribute that is no style attribute is what methodSetattr takes as "leave the
  // inheritance alone". A style attribute records its real flag, so undo restores inheritance
  // along with the value.
  const long inherited = object_attr_isstyleattr(target, name) ? object_attr_getinherited(target, name) : -1;
  // The layout must stay the one splitSetattr reads. For a colour of four values that is 8 atoms:
  // name, inheritance, 4, the values at 3 to 6 and the moniker at 7.
  std::vector<t_atom> atoms((size_t)(4 + cn));
  atom_setsym(&atoms[0], name);
  atom_setlong(&atoms[1], inherited);
  atom_setlong(&atoms[2], cn);
  for (long i = 0; i < cn; ++i) atoms[(size_t)(3 + i)] = copy[i];
  atom_setobj(&atoms[(size_t)(3 + cn)], moniker);
  sysmem_freeptr(copy);
  return invocationOf(x, "setattr", (long)atoms.size(), atoms.data());
}

// Reads the present value of the attribute from each box and adds it to the undo or the do list,
// one invocation per box. It therefore has to run before the change for undo and after it for
// redo. Without an open command it answers -1 and saves nothing.
t_zel_err saveAttr(Controller *x, bool intodo, long count, t_atom *boxes, t_symbol *name) {
  if (!x || !x->opencommand || !boxes || !name) return -1;
  for (long i = 0; i < count; ++i) {
    t_object *target = resolve(x, &boxes[i]);
    long n = 0;
    t_atom *value = nullptr;
    // A box that is gone or lacks the attribute is passed over, so a mixed selection still saves
    // the boxes that have it.
    if (!target || object_attr_getvalueof(target, name, &n, &value) != 0) continue;
    t_object *inv = setattrInvocation(x, target, name, n, value);
    // The invocation was built from a clone of these atoms, so the block read from the attribute
    // can go whether or not one was made.
    sysmem_freeptr(value);
    if (inv)
      undoable_command_add_invocation(&x->opencommand->ob, intodo ? doList(x) : undoList(x), 1, inv,
                                      jpatchercontroller_match_setattr_invocation,
                                      jpatchercontroller_hash_setattr_invocation);
  }
  return 0;
}

// Sets one attribute on a list of boxes or cords. Boxes that no longer resolve are skipped, and
// the result is 0 once the list has parsed, even if no box was found.
long methodSetattr(Controller *x, t_symbol *, long argc, t_atom *argv) {
  SetattrArgs a{};
  if (!splitSetattr(argc, argv, a)) return -1;
  const bool rec = recording(x);
  if (rec) {
    jpatchercontroller_begintransaction(&x->ob, "setattr");
    saveAttr(x, false, a.boxcount, a.boxes, a.name);
  }
  for (long i = 0; i < a.boxcount; ++i) {
    t_object *target = resolve(x, &a.boxes[i]);
    if (!target) continue;
    // Outside both recording and restoring, the changed object is also selected in the view. Cords
    // and boxes have separate selection calls, hence the test of the class name.
    if (!rec && !restoring(x) && x->view) {
      if (object_classname(target) == ps_jpatchline)
        links::view_selectline(x->view, target);
      else
        links::view_selectbox(x->view, target);
    }
    object_attr_setvalueof(target, a.name, a.valuecount, a.values);
    // The flag goes in after the value, so the inheritance asked for has the last word over
    // whatever setting the value did to it.
    if (a.inheritance != -1) object_attr_setinherited(target, a.name, a.inheritance, 0);
  }
  if (rec) {
    // The redo value is read back from the boxes instead of being taken from argv, so it is what
    // the attribute really holds after its setter ran.
    saveAttr(x, true, a.boxcount, a.boxes, a.name);
    jpatchercontroller_endtransaction(&x->ob);
  }
  return 0;
}

// ---- the patcher's attributes ----
t_object *patcherattrInvocation(Controller *x, t_symbol *name) {
  long n = 0;
  t_atom *value = nullptr;
  if (object_attr_getvalueof(x->patcher, name, &n, &value) != 0) return nullptr;
  long cn = 0;
  t_atom *copy = nullptr;
  if (n > 0 && cloneatoms(n, value, &cn, &copy) != 0) cn = 0;
  sysmem_freeptr(value);
  std::vector<t_atom> atoms((size_t)(2 + cn));
  atom_setsym(&atoms[0], name);
  atom_setlong(&atoms[1], cn);
  for (long i = 0; i < cn; ++i) atoms[(size_t)(2 + i)] = copy[i];
  sysmem_freeptr(copy);
  return invocationOf(x, "setpatcherattr", (long)atoms.size(), atoms.data());
}

// Two records merge when they set the same patcher attribute; the values play no part. Symbols are
// unique per name, so comparing the pointers compares the names. The argument counts are tested
// first because arguments[0] is read from both.
long matchPatcherattr(t_object *a, t_object *b) {
  auto *p = reinterpret_cast<Invocation *>(a);
  auto *q = reinterpret_cast<Invocation *>(b);
  return p->message == q->message && p->message == ps_setpatcherattr && p->argcount >= 1 && q->argcount >= 1 &&
         atom_getsym(&p->arguments[0]) == atom_getsym(&q->arguments[0]);
}

// The notification follows the change, so a listener that reads the attribute on hearing its name
// finds the new value.
void setPatcherAttr(Controller *x, t_symbol *name, long count, t_atom *values) {
  object_attr_setvalueof(x->patcher, name, count, values);
  object_notify(x->patcher, ps_patcherattrchange, name);
}

long methodSetpatcherattr(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !isSym(&argv[0]) || !isNumber(&argv[1])) return -1;
  t_symbol *name = atom_getsym(&argv[0]);
  long count = (long)atom_getlong(&argv[1]);
  // A negative or too large count means "the rest of the list": with argc 5 and a count of 9 it
  // becomes 3. A smaller count is kept and the atoms past it are ignored.
  if (count < 0 || count > argc - 2) count = argc - 2;
  if (!recording(x)) {
    setPatcherAttr(x, name, count, argv + 2);
    return 0;
  }
  jpatchercontroller_begintransaction_localized(&x->ob, ps_patcherattrchange);
  // Saved once with 0 before the change and once with 1 after it. Swapping either call with the
  // change would record the same value for undo and redo.
  jpatchercontroller_savepatcherattr(&x->ob, 0, name);
  setPatcherAttr(x, name, count, argv + 2);
  jpatchercontroller_savepatcherattr(&x->ob, 1, name);
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

long methodSetglobalattr(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3 || !isSym(&argv[0]) || !isSym(&argv[1]) || !isNumber(&argv[2])) return -1;
  t_symbol *objname = atom_getsym(&argv[0]);
  t_symbol *attr = atom_getsym(&argv[1]);
  long count = (long)atom_getlong(&argv[2]);
  // The object is found through the symbol it is bound to, so a name with nothing in s_thing is
  // refused before it is used as a target. A negative count is refused here too, while one that is
  // too large is cut to the atoms given.
  if (objname == ps_ || !objname->s_thing || attr == ps_ || count < 0) return -1;
  if (count > argc - 3) count = argc - 3;
  jpatchercontroller_begintransaction(&x->ob, "setglobalattr");
  object_attr_setvalueof(objname->s_thing, attr, count, argv + 3);
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

// ---- parameters ----
t_object *parameterattrInvocation(Controller *x, t_symbol *param, t_symbol *attr, long count, t_atom *values,
                                  bool clone) {
  // With a count of 0 nothing is cloned and values is not read, so a null block is fine for an
  // attribute without a value.
  const bool cloned = clone && count > 0;
  long cn = cloned ? 0 : count;
  t_atom *copy = cloned ? nullptr : values;  // a given block would be cloned into
  if (cloned && cloneatoms(count, values, &cn, &copy) != 0) return nullptr;
  std::vector<t_atom> atoms((size_t)(3 + cn));
  atom_setsym(&atoms[0], param);
  atom_setsym(&atoms[1], attr);
  atom_setlong(&atoms[2], cn);
  for (long i = 0; i < cn; ++i) atoms[(size_t)(3 + i)] = copy[i];
  if (cloned) sysmem_freeptr(copy);
  return invocationOf(x, "setparameterattr", (long)atoms.size(), atoms.data());
}

// Sets one attribute of a parameter found by name in the patcher. Unlike the box and patcher edits
// it records its two invocations directly, because the name that finds the parameter can differ
// between undo and redo.
long methodSetparameterattr(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3 || !isSym(&argv[0]) || !isSym(&argv[1]) || !isNumber(&argv[2])) return -1;
  t_symbol *attr = atom_getsym(&argv[1]);
  t_object *param = links::parameterObject(x->patcher, atom_getsym(&argv[0]));
  if (!param) return -1;
  long count = (long)atom_getlong(&argv[2]);
  if (count < 0 || count > argc - 3) count = argc - 3;
  if (!recording(x)) {
    object_attr_setvalueof(param, attr, count, argv + 3);
    return 0;
  }
  jpatchercontroller_begintransaction_localized(&x->ob, ps_parameterattrchange);
  long on = 0;
  t_atom *old = nullptr;
  // The old value has to be fetched before the next line overwrites it; on and old then feed the
  // undo record.
  object_attr_getvalueof(param, attr, &on, &old);
  object_attr_setvalueof(param, attr, count, argv + 3);
  // Read after the change: after a rename undo finds the parameter by its new name.
  t_symbol *longname = object_attr_getsym(param, ps_parameter_longname);
  // Renaming A to B records an undo that looks for B and sets A back. A parameter without a long
  // name falls back on the name it was called by.
  record(x, false, parameterattrInvocation(x, longname ? longname : atom_getsym(&argv[0]), attr, on, old, true));
  sysmem_freeptr(old);
  // Redo runs after undo has put the old name back, so it looks the parameter up by the name given
  // in argv[0].
  record(x, true, parameterattrInvocation(x, atom_getsym(&argv[0]), attr, count, argv + 3, true));
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

// Backs the four dependency messages: they can be sent, change nothing and answer -1.
long methodDependency(Controller *, t_symbol *, long, t_atom *) { return -1; }

// ---- defaults ----
void setOne(Controller *x, t_atom *box, t_symbol *name, long inheritance, long count, t_atom *values) {
  std::vector<t_atom> atoms((size_t)(4 + count));
  atom_setsym(&atoms[0], name);
  atom_setlong(&atoms[1], inheritance);
  atom_setlong(&atoms[2], count);
  for (long i = 0; i < count; ++i) atoms[(size_t)(3 + i)] = values[i];
  atoms[(size_t)(3 + count)] = *box;
  methodSetattr(x, ps_setattr, (long)atoms.size(), atoms.data());
}

// Reads an attribute of an attribute as a number. One that is missing, unreadable or empty counts
// as 0, so a caller can use the result as a plain yes or no.
long attrAttrLong(t_object *box, t_symbol *name, const char *attrattr) {
  long n = 0;
  t_atom *v = nullptr;
  long result = 0;
  if (object_attr_attr_get(box, name, gensym(attrattr)) &&
      object_attr_attr_getvalueof(box, name, gensym(attrattr), &n, &v) == 0 && n > 0)
    result = (long)atom_getlong(v);
  sysmem_freeptr(v);
  return result;
}

// A style attribute goes back by inheriting again, another one by taking the value of its default
// attribute. The box atom is passed along beside the box because setOne needs the atom form.
void attributeToDefault(Controller *x, t_atom *boxAtom, t_object *box, t_symbol *name) {
  if (object_attr_isstyleattr(box, name)) {
    long n = 0;
    t_atom *value = nullptr;
    // The present value is written back unchanged; the 1 is what matters, as it marks the
    // attribute as inherited.
    if (object_attr_getvalueof(box, name, &n, &value) == 0) setOne(x, boxAtom, name, 1, n, value);
    sysmem_freeptr(value);
    return;
  }
  t_object *attr = object_attr_get(box, name);
  // Left alone are attributes marked jboxattr, those without a default and those that are not
  // dirty. The dirty test keeps untouched attributes from adding records to the command.
  if (!attr || attrAttrLong(box, name, "jboxattr") || !object_attr_attr_get(box, name, ps_default) ||
      !object_attr_getdirty(box, name))
    return;
  long n = 0;
  t_atom *value = nullptr;
  if (object_attr_attr_getvalueof(box, name, ps_default, &n, &value) != 0 || n <= 0) {
    sysmem_freeptr(value);
    object_bug(&x->ob, "%s: %s attr uses defaultname, no longer supported", object_classname(box)->s_name,
               name->s_name);
    return;
  }
  // The -1 leaves inheritance untouched, as this attribute is no style attribute.
  setOne(x, boxAtom, name, -1, n, value);
  sysmem_freeptr(value);
}

void boxToDefaults(Controller *x, t_atom *boxAtom, long keepstyle) {
  t_object *box = resolve(x, boxAtom);
  if (!box) return;
  long count = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(box, &count, &names) != 0) return;
  t_atom none;
  atom_setsym(&none, ps_);
  // Unless the style is kept, both style names are cleared before the loop, so the attributes set
  // to inherit there do so with the box's own style already gone.
  if (!keepstyle && object_attr_get(box, ps_style)) {
    setOne(x, boxAtom, ps_style, 0, 1, &none);
    setOne(x, boxAtom, ps_parentstyle, 0, 1, &none);
  }
  for (long i = 0; i < count; ++i) {
    // With keepstyle these two must be skipped, or the loop would reset the very names the caller
    // wants to keep.
    if (keepstyle && (names[i] == ps_style || names[i] == ps_parentstyle)) continue;
    attributeToDefault(x, boxAtom, box, names[i]);
  }
  sysmem_freeptr(names);
}

}  // namespace

// Methods registered as gimme take a symbol, a count and atoms. The two registered as cant take
// plain C arguments, so their parameter lists must agree with what the senders pass.
void addAttributeEdits(t_class *c) {
  struct Edit {
    const char *name;
    method fn;
  };
  const Edit edits[] = {
      {"setattr", asMethod(methodSetattr)},
      {"setpatcherattr", asMethod(methodSetpatcherattr)},
      {"setglobalattr", asMethod(methodSetglobalattr)},
      {"setparameterattr", asMethod(methodSetparameterattr)},
      {"adddependency", asMethod(methodDependency)},
      {"setdependency", asMethod(methodDependency)},
      {"removedependency", asMethod(methodDependency)},
      {"restoredependencies", asMethod(methodDependency)},
  };
  for (const Edit &e : edits) class_addmethod(c, e.fn, e.name, atomtype_gimme, 0);
  // The patcher library reaches these by message (it cannot link upward).
  class_addmethod(c, asMethod(+[](Controller *x, long intodo, long count, t_atom *boxes, t_symbol *attr) {
                    return jpatchercontroller_saveattr(&x->ob, intodo, count, boxes, attr);
                  }),
                  "saveattr", atomtype_cant, 0);
  class_addmethod(c, asMethod(+[](Controller *x, const char *prefix, t_dictionary *d, long inheritance, long count,
                                  t_atom *boxes) {
                    return jpatchercontroller_dictionary_setattr(&x->ob, prefix, d, inheritance, count, boxes);
                  }),
                  "dictionary_setattr", atomtype_cant, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// Packs the arguments in the order splitSetattr reads: one value for two boxes makes 6 atoms, with
// the boxes at 4 and 5. With no boxes the list is refused there and the result is -1.
long jpatchercontroller_setattr(t_object *controller, long count, t_atom *boxes, t_symbol *attr, long inheritance,
                                long valuecount, t_atom *values) {
  Controller *x = asController(controller);
  if (!x || !attr || valuecount < 0) return -1;
  std::vector<t_atom> atoms((size_t)(3 + valuecount + count));
  atom_setsym(&atoms[0], attr);
  atom_setlong(&atoms[1], inheritance);
  atom_setlong(&atoms[2], valuecount);
  for (long i = 0; i < valuecount; ++i) atoms[(size_t)(3 + i)] = values[i];
  for (long i = 0; i < count; ++i) atoms[(size_t)(3 + valuecount + i)] = boxes[i];
  return methodSetattr(x, ps_setattr, (long)atoms.size(), atoms.data());
}

long jpatchercontroller_setcolorattr(t_object *controller, long count, t_atom *boxes, t_symbol *attr,
                                     long inheritance, const t_jrgba *color) {
  if (!color) return -1;
  t_atom rgba[4];
  atom_setfloat(&rgba[0], color->red);
  atom_setfloat(&rgba[1], color->green);
  atom_setfloat(&rgba[2], color->blue);
  atom_setfloat(&rgba[3], color->alpha);
  return jpatchercontroller_setattr(controller, count, boxes, attr, inheritance, 4, rgba);
}

// Sets one attribute per dictionary key, named prefix, underscore, key: prefix "a" and key "b"
// give "a_b". Each key is a setattr edit of its own, so a caller who wants a single undo step has
// to hold a transaction around the call.
t_zel_err jpatchercontroller_dictionary_setattr(t_object *controller, const char *prefix, t_dictionary *d,
                                                long inheritance, long count, t_atom *boxes) {
  long n = 0;
  t_symbol **keys = nullptr;
  if (!d || dictionary_getkeys_ordered(d, &n, &keys) != 0) return 0;
  for (long i = 0; i < n; ++i) {
    char name[512];
    // The name is cut at 511 characters to fit the buffer, and a null prefix still leaves the
    // underscore in front.
    std::snprintf(name, sizeof name, "%s_%s", prefix ? prefix : "", keys[i]->s_name);
    long vn = 0;
    t_atom *values = nullptr;
    if (dictionary_getatoms(d, keys[i], &vn, &values) == 0)
      jpatchercontroller_setattr(controller, count, boxes, gensym(name), inheritance, vn, values);
  }
  sysmem_freeptr(keys);
  return 0;
}

t_zel_err jpatchercontroller_saveattr(t_object *controller, long intodo, long count, t_atom *boxes, t_symbol *attr) {
  return saveAttr(asController(controller), intodo != 0, count, boxes, attr);
}

long jpatchercontroller_setpatcherattr(t_object *controller, t_symbol *attr, long count, t_atom *values) {
  Controller *x = asController(controller);
  if (!x || !attr || count < 0) return -1;
  std::vector<t_atom> atoms((size_t)(2 + count));
  atom_setsym(&atoms[0], attr);
  atom_setlong(&atoms[1], count);
  for (long i = 0; i < count; ++i) atoms[(size_t)(2 + i)] = values[i];
  return methodSetpatcherattr(x, ps_setpatcherattr, (long)atoms.size(), atoms.data());
}

// Adds the patcher's present value to the open command, so it belongs between begin and end: with
// intodo 0 before the change and 1 after it.
t_zel_err jpatchercontroller_savepatcherattr(t_object *controller, long intodo, t_symbol *attr) {
  Controller *x = asController(controller);
  if (!x || !x->opencommand || !attr) return -1;
  t_object *inv = patcherattrInvocation(x, attr);
  if (inv) undoable_command_add_invocation(&x->opencommand->ob, intodo ? doList(x) : undoList(x), 1, inv,
                                           matchPatcherattr, nullptr);
  return 0;
}

long jpatchercontroller_setparameterattr(t_object *controller, t_symbol *name, t_symbol *attr, long count,
                                         t_atom *values) {
  Controller *x = asController(controller);
  if (!x || !name || !attr || count < 0) return -1;
  std::vector<t_atom> atoms((size_t)(3 + count));
  atom_setsym(&atoms[0], name);
  atom_setsym(&atoms[1], attr);
  atom_setlong(&atoms[2], count);
  for (long i = 0; i < count; ++i) atoms[(size_t)(3 + i)] = values[i];
  return methodSetparameterattr(x, ps_setparameterattr, (long)atoms.size(), atoms.data());
}

// One command surrounds the loop, so the setattr edits made for the boxes fall inside a single
// undo step.
t_zel_err jpatchercontroller_setdefaults_imp(t_object *controller, t_symbol *, long count, t_atom *boxes,
                                             long keepstyle) {
  Controller *x = asController(controller);
  if (!x) return 0;
  jpatchercontroller_begintransaction_command(controller, ps_setdefaults);
  for (long i = 0; i < count; ++i) boxToDefaults(x, &boxes[i], keepstyle);
  jpatchercontroller_endtransaction(controller);
  return 0;
}

t_zel_err jpatchercontroller_setdefaults(t_object *controller, long count, t_atom *boxes, long keepstyle) {
  jpatchercontroller_setdefaults_imp(controller, nullptr, count, boxes, keepstyle);
  return 0;
}

// Decides whether a new setattr record stands for the same edit as a saved one: same attribute and
// same boxes in the same order. Values and inheritance are ignored, since they are what differs
// between two steps of one drag.
long jpatchercontroller_match_setattr_invocation(t_object *existing, t_object *incoming) {
  auto *a = reinterpret_cast<Invocation *>(existing);
  auto *b = reinterpret_cast<Invocation *>(incoming);
  if (a->message != ps_setattr || b->message != ps_setattr || a->argcount < 3 || b->argcount < 3) return 0;
  if (atom_getsym(&a->arguments[0]) != atom_getsym(&b->arguments[0])) return 0;
  // ac and bc are where the boxes start, past each list's own values. Lists of 8 atoms with 4
  // values and 5 atoms with 1 value both leave one box and can still match.
  const long ac = 3 + (long)atom_getlong(&a->arguments[2]), bc = 3 + (long)atom_getlong(&b->arguments[2]);
  if (ac > a->argcount || bc > b->argcount || a->argcount - ac != b->argcount - bc) return 0;
  for (long i = 0; i < a->argcount - ac; ++i) {
    t_atom *p = &a->arguments[ac + i], *q = &b->arguments[bc + i];
    if (!isObj(p) || !isObj(q) ||
        !jpatcher_comparemonikers(nullptr, static_cast<t_object *>(atom_getobj(p)), static_cast<t_object *>(atom_getobj(q))))
      return 0;
  }
  return 1;
}

// The key must be equal wherever the match function says yes, so it leaves out values and
// inheritance. It adds up the name and the box pointers; moniker pointers would not do, as two
// records of one box hold different moniker objects.
void *jpatchercontroller_hash_setattr_invocation(t_object *invocation) {
  auto *x = reinterpret_cast<Invocation *>(invocation);
  if (!x || x->argcount < 3) return nullptr;
  auto key = reinterpret_cast<t_ptr_uint>(atom_getsym(&x->arguments[0]));
  const long first = 3 + (long)atom_getlong(&x->arguments[2]);
  t_object *patcher = asController(x->target) ? asController(x->target)->patcher : nullptr;
  for (long i = first; i < x->argcount; ++i) key += reinterpret_cast<t_ptr_uint>(jpatcher_boxfromatom(patcher, &x->arguments[i]));
  return reinterpret_cast<void *>(key);
}

long jpatchercontroller_adddependency(t_object *, t_symbol *, t_symbol *) { return -1; }
long jpatchercontroller_removedependencyat(t_object *, long) { return -1; }

}  // extern "C"
