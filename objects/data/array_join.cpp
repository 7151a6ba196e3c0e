// Operators that join, split and iterate arrays: array.concat, .rotate,
// .reverse, .length, .split, .iter (and .foreach), .tolist, .thin and
// .indexof. Each computes under its locks and sends after them, rightmost
// outlet first. Last, array.join, which renders an array's elements into one
// text: a member of the "string." family's framework, whose output it is.

#include <cstring>
#include <vector>

#include "objects/data/array_ops_internal.h"
#include "objects/data/stringobj_ops.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// ---- array.concat, array.reverse: no fields

struct t_plain {
  t_object ob;
};

// Set by array_join_init; the constructors below pass them to object_alloc.
t_class *g_concat, *g_rotate, *g_reverse, *g_length, *g_split, *g_iter, *g_tolist, *g_thin, *g_indexof;

void *concatNew() {
  auto *x = static_cast<t_plain *>(object_alloc(g_concat));
  if (x) arrayobj_setupobject_direct(&x->ob, 2, 1);
  return x;
}

// Both inputs are appended in inlet order under one lock, so [1 2] and [3] give [1 2 3]. An input
// that is missing is skipped, and two empty ones leave the output empty.
void *concatBang(t_plain *x) {
  LockedArrays l(&x->ob);
  t_atomarray *out = l.out(0);
  if (out) {
    // The output still holds the previous result and appendHeld only adds, so it is emptied first.
    atomarray_dispose_nolock(out);
    for (long i = 0; i < 2; ++i)
      if (t_atomarray *in = l.in(i)) appendHeld(out, (long)in->count, in->atoms);
  }
  // Sending runs the receivers inside the outlet call, and they may read this very output array,
  // so the locks go first.
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void concatAssist(t_plain *, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "%s", index == 0 ? "left array in will be concatenated with the right array" : "set right array");
  else
    assistf(s, "array out");
}

void *reverseNew() {
  auto *x = static_cast<t_plain *>(object_alloc(g_reverse));
  if (x) {
    arrayobj_setupobject_direct(&x->ob, 1, 1);
    // reverseBang builds its result in the scratch block this cache supplies.
    addScratchCache(&x->ob);
  }
  return x;
}

// Writes the elements back to front into scratch, then copies them out in one call: for n = 3,
// b[0] takes atoms[2], b[1] atoms[1] and b[2] atoms[0]. The scratch atoms hold no references of
// their own; fillHeld adds those for the output.
void *reverseBang(t_plain *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (in && out) {
    long n = (long)in->count;
    Scratch s(&x->ob, n);
    if (t_atom *b = s.get()) {
      for (long i = 0; i < n; ++i) b[i] = in->atoms[n - 1 - i];
      fillHeld(out, n, b);
    } else {
      // There is no scratch for an empty input or a failed acquire. Either way the output is
      // emptied, so a stale result is not sent.
      atomarray_dispose_nolock(out);
    }
  }
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void reverseAssist(t_plain *, void *, long io, long, char *s) {
  assistf(s, "%s", io == 1 ? "array in" : "reversed array out");
}

// ---- array.rotate, array.split: one number set by "in1"

struct t_positioned {
  t_object ob;
  // The rotation distance of array.rotate, or the split point of array.split. It may be negative
  // or larger than the array; the bang methods bring it into range.
  t_atom_long value;
};

void *rotateNew(t_atom_long r) {
  auto *x = static_cast<t_positioned *>(object_alloc(g_rotate));
  if (!x) return nullptr;
  x->value = r;
  // Makes the right inlet, whose integers arrive as "in1" and so reach positionIn1.
  intin(x, 1);
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  return x;
}

// Rotates by appending two runs of the input: from head to the end, then from the start up to
// head. No scratch is needed, since both runs are contiguous in the input.
void *rotateBang(t_positioned *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (in && out) {
    atomarray_dispose_nolock(out);
    long n = (long)in->count;
    // Guards the remainder below, which must not divide by zero.
    if (n > 0) {
      // In C++ the remainder takes the sign of the value, so i lies between -(n - 1) and n - 1.
      // With n = 4, a value of 5 gives 1 and -5 gives -1.
      long i = (long)(x->value % n);
      // For [a b c d], i = 1 gives head 3 and the output [d a b c]; i = -1 gives head 1 and [b c d
      // a]. With i = 0 head is 0 and the second append adds nothing.
      long head = i > 0 ? n - i : -i;  // where the output begins
      appendHeld(out, n - head, in->atoms + head);
      appendHeld(out, head, in->atoms);
    }
  }
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

// Shared by array.rotate and array.split. It only stores the number; the next output uses it.
void positionIn1(t_positioned *x, t_atom_long v) { x->value = v; }

void rotateAssist(t_positioned *, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "%s", index == 0 ? "array to rotate" : "positions to rotate (negative to rotate left)");
  else
    assistf(s, "array out");
}

void *splitNew(t_atom_long p) {
  auto *x = static_cast<t_positioned *>(object_alloc(g_split));
  if (!x) return nullptr;
  x->value = p;
  intin(x, 1);
  // One array inlet and two array outlets: output 0 takes the part before the split point, output
  // 1 the rest.
  arrayobj_setupobject_direct(&x->ob, 1, 2);
  return x;
}

// Copies the first c elements to output 0 and the others to output 1. The two parts together are
// the whole input, in order.
void *splitBang(t_positioned *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *before = l.out(0), *after = l.out(1);
  if (in && before && after) {
    long n = (long)in->count;
    // Clamps to 0..n so that both counts stay non-negative and in->atoms + c stays within the
    // array. For five elements, 2 splits them 2 and 3, -1 gives 0 and 5, and 9 gives 5 and 0. The
    // comparison comes before the cast to long, so a huge value is not truncated first.
    long c = x->value < 0 ? 0 : x->value > n ? n : (long)x->value;
    fillHeld(before, c, in->atoms);
    fillHeld(after, n - c, in->atoms + c);
  }
  l.release();
  sendOutput(&x->ob, 1);
  sendOutput(&x->ob, 0);
  return nullptr;
}

void splitAssist(t_positioned *, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "position in array to split");
  else
    assistf(s, "%s", index == 0 ? "array < of split point" : "array >= of split point");
}

// ---- array.length

struct t_length {
  t_object ob;
  void *outlet;
};

void *lengthNew() {
  auto *x = static_cast<t_length *>(object_alloc(g_length));
  if (!x) return nullptr;
  // No array outlets: the result is a plain integer, sent through the outlet made next.
  arrayobj_setupobject_direct(&x->ob, 1, 0);
  x->outlet = intout(x);
  return x;
}

void *lengthBang(t_length *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0);
  // The count is copied while the lock is held, because the array may change once it is released.
  // A missing input counts as 0.
  t_atom_long n = in ? in->count : 0;
  l.release();
  zel::outlet::sendInt(x->outlet, n);
  return nullptr;
}

// Empties the stored input under the object mutex; nothing is sent.
void clearInput(t_object *x) {
  // With no record and zero counts this asks for no array locks, which is why the next line uses
  // the plain dispose and not the _nolock form.
  arrayobj_lock_direct(x, nullptr, 0, 0);
  if (t_arrayobj_inlet *r = inletRecord(x, 0)) atomarray_dispose(r->array);
  arrayobj_unlock(x, nullptr);
}

void lengthClear(t_length *x) { clearInput(&x->ob); }

void lengthAssist(t_length *, void *, long io, long, char *s) {
  assistf(s, "%s", io == 1 ? "array in" : "length out");
}

// ---- array.iter, array.foreach

struct t_iter {
  t_object ob;
  // Set once, in the constructor: nonzero when the object was created as array.foreach, which adds
  // the index and bang outlets.
  char foreach;
  void *indexOutlet;
  void *valueOutlet;
  void *bangOutlet;
};

void *iterNew(t_symbol *s, long, t_atom *) {
  auto *x = static_cast<t_iter *>(object_alloc(g_iter));
  if (!x) return nullptr;
  // Both names create this one class, and the name used is passed in s. Symbols are interned, so
  // comparing pointers is enough.
  x->foreach = s == ps_array_foreach;
  arrayobj_setupobject_direct(&x->ob, 1, 0);
  addScratchCache(&x->ob);
  // Outlets are created right to left, so the index outlet comes out rightmost and the bang outlet
  // leftmost. iterAssist numbers them from the left: 0 bang, 1 value, 2 index. The index and bang
  // outlets stay null for array.iter, and iterBang tests the flag before it uses them.
  x->indexOutlet = x->foreach ? intout(x) : nullptr;
  x->valueOutlet = outlet_new(x, nullptr);
  x->bangOutlet = x->foreach ? bangout(x) : nullptr;
  return x;
}

// Works in two passes: the first takes a snapshot of the elements under the lock, the second sends
// it with the lock released. Receivers can therefore change the input without disturbing the
// iteration.
void *iterBang(t_iter *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0);
  long n = in ? (long)in->count : 0;
  // The block has two halves: b[0..n-1] are the atoms to send, and b[n..2n-1] the object retained
  // for each, or the integer 0 where there is none. With n = 3, element 1 has its object in b[4].
  Scratch s(&x->ob, 2 * n);
  t_atom *b = s.get();
  // Nothing is sent for an empty input, not even the closing bang of array.foreach. The lock is
  // released when l goes out of scope.
  if (n == 0 || !b) return nullptr;
  for (long j = 0; j < n; ++j) {
    t_object *kept = nullptr;
    arrayobj_prep_atom_for_output(&in->atoms[j], &b[j], &kept, 0);
    if (kept)
      atom_setobj(&b[n + j], kept);
    else
      atom_setlong(&b[n + j], 0);
  }
  // From here on only the scratch block is read; in->atoms may change or be freed.
  l.release();
  for (long j = 0; j < n; ++j) {
    // The index goes out before its value, so a receiver knows the position when the element
    // arrives.
    if (x->foreach) zel::outlet::sendInt(x->indexOutlet, j);
    sendElement(x->valueOutlet, b[j]);
    // Released only after the send, since the atom sent may be just the name of this object.
    if (t_object *o = objectOf(&b[n + j])) object_release(o);
  }
  if (x->foreach) zel::outlet::sendBang(x->bangOutlet);
  return nullptr;
}

void iterAssist(t_iter *x, void *, long io, long index, char *s) {
  if (io == 1) {
    assistf(s, "array in");
  } else if (!x->foreach) {
    assistf(s, "iterated array elements");
  } else {
    static const char *const texts[] = {"bang when finished", "element value", "element index"};
    if (index >= 0 && index < 3) assistf(s, "%s", texts[index]);
  }
}

// The class is shared, so the help name is chosen by the flag and each name opens its own help.
void iterHelpname(t_iter *x, char *s) { std::snprintf(s, kAssistSize, "%s", x->foreach ? "array.foreach" : "array.iter"); }

// ---- array.tolist

struct t_tolist {
  t_object ob;
  void *outlet;
  // When nonzero, nested arrays are replaced by their elements, so [1 [2 3] 4] is sent as 1 2 3 4.
  char flatten;
  // Passed on to arrayobj_prep_atom_for_output for each element.
  char prefersym;
};

void *tolistNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_tolist *>(object_alloc(g_tolist));
  if (!x) return nullptr;
  arrayobj_setupobject_direct(&x->ob, 1, 0);
  x->outlet = outlet_new(x, nullptr);
  x->flatten = 0;
  x->prefersym = 1;
  // Runs after the defaults are set, so attributes typed in the object box override them.
  attr_args_process(x, argc, argv);
  return x;
}

// State of one tolistBang call, passed down the recursion. The objects in retained must outlive
// the sending of atoms, which may hold only their names; tolistBang releases them at the end.
struct ListWalk {
  std::vector<t_atom> atoms;
  std::vector<t_object *> retained;
  bool flatten, prefersym;
  int depth = 0;  // nested arrays walked into, counting from the input
};

void walkAtoms(ListWalk &w, const t_object *self, t_atom_long count, t_atom *atoms);

// Takes the nested array's own read lock for the walk, because the object's lock covers only its
// direct inputs. The depth is restored on the way out, so it measures nesting and not the number
// of arrays visited.
void walkInto(ListWalk &w, t_atomarray *a) {
  ++w.depth;
  atomarray_rdlock(a);
  walkAtoms(w, &a->ob, a->count, a->atoms);
  atomarray_rdunlock(a);
  --w.depth;
}

// Appends each element's output form, or walks a nested array in its place.
void walkAtoms(ListWalk &w, const t_object *self, t_atom_long count, t_atom *atoms) {
  for (t_atom_long i = 0; i < count; ++i) {
    t_atom out;
    t_object *kept = nullptr;
    arrayobj_prep_atom_for_output(&atoms[i], &out, &kept, w.prefersym);
    // Kept even when the element is then expanded: the reference keeps a nested array alive while
    // walkInto reads it.
    if (kept) w.retained.push_back(kept);
    // The self test stops an array that directly contains itself. Longer cycles, such as A in B in
    // A, end at the depth limit, where the array is added as an ordinary element.
    if (w.flatten && kept && isArrayValue(kept) && w.depth < kMaxNestingExpanded && kept != self)
      walkInto(w, reinterpret_cast<t_atomarray *>(kept));
    else
      w.atoms.push_back(out);
  }
}

// Collects the whole list under the lock, then picks the message form by the first atom: a lone
// atom goes to sendElement, a leading number makes a list, and a leading symbol becomes the
// selector. An empty result sends nothing.
void *tolistBang(t_tolist *x) {
  ListWalk w;
  w.flatten = x->flatten != 0;
  w.prefersym = x->prefersym != 0;
  {
    // This scope ends before any outlet call, which releases the locks.
    LockedArrays l(&x->ob);
    // The input's read lock is held already; its atoms are walked directly.
    if (t_atomarray *in = l.in(0)) {
      // Only a starting size; flattening can add more atoms than the input counts.
      w.atoms.reserve((size_t)in->count);
      walkAtoms(w, &in->ob, in->count, in->atoms);
    }
  }
  long n = (long)w.atoms.size();
  t_atom *a = w.atoms.data();
  if (n == 1)
    sendElement(x->outlet, a[0]);
  else if (n > 1 && (a[0].a_type == atomtype_long || a[0].a_type == atomtype_float))
    outlet_list(x->outlet, nullptr, messageCount(n), a);
  else if (n > 1 && a[0].a_type == atomtype_sym)
    outlet_anything(x->outlet, a[0].a_w.w_sym, messageCount(n - 1), a + 1);
  else if (n > 1)
    outlet_anything(x->outlet, ps_bracket_unknown, messageCount(n), a);
  for (t_object *o : w.retained) object_release(o);
  return nullptr;
}

void tolistAssist(t_tolist *, void *, long io, long, char *s) { assistf(s, "%s", io == 1 ? "array in" : "list out"); }

// ---- array.thin

struct t_thin {
  t_object ob;
  // References to the nested values that the current output names. thinBang replaces the set with
  // each new result, and thinFree drops the last one.
  HeldNames *names;
};

void *thinNew() {
  auto *x = static_cast<t_thin *>(object_alloc(g_thin));
  if (!x) return nullptr;
  x->names = new HeldNames;
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  addScratchCache(&x->ob);
  return x;
}

// Deleting the set releases what it still holds, through the HeldNames destructor.
void thinFree(t_thin *x) { delete x->names; }

// The types must match, so the integer 1 and the float 1.0 count as different. Equal bytes settle
// the common case; floats that differ in their bytes still match when fuzzy_floatcmp accepts them
// within 1e-6.
bool sameAtom(const t_atom &a, const t_atom &b) {
  if (a.a_type != b.a_type) return false;
  if (std::memcmp(&a.a_w, &b.a_w, sizeof a.a_w) == 0) return true;
  return a.a_type == atomtype_float && fuzzy_floatcmp(a.a_w.w_float, b.a_w.w_float, 1e-6);
}

// Keeps the first occurrence of each value, in input order: [3 1 3 2 1] becomes [3 1 2]. Each
// element is compared with those kept so far, so the time grows with the square of the length when
// few repeat.
void *thinBang(t_thin *x) {
  // Declared before the lock so that it is destroyed after it: the old references are dropped at
  // return, once the locks are released and the new output has been sent.
  HeldNames previous;
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (in && out) {
    long n = (long)in->count, kept = 0;
    Scratch s(&x->ob, n);
    // Moves the old references out and leaves x->names empty for the new result. They cannot be
    // released yet, because the output still names those values until it is refilled.
    previous.swap(*x->names);
    if (t_atom *b = s.get()) {
      for (long i = 0; i < n; ++i) {
        t_atom e;
        t_object *held = nullptr;
        arrayobj_prep_atom_for_output(&in->atoms[i], &e, &held, 0);
        // The output names the value; it stays named until the next result.
        x->names->add(held);
        bool dup = false;
        for (long k = 0; k < kept && !dup; ++k) dup = sameAtom(b[k], e);
        // kept never exceeds i, so this write stays inside the n atoms of scratch.
        if (!dup) b[kept++] = e;
      }
      fillHeld(out, kept, b);
    } else {
      // Reached for an empty input or when no scratch could be had; the output becomes empty.
      atomarray_dispose_nolock(out);
    }
  }
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void thinAssist(t_thin *, void *, long io, long, char *s) { assistf(s, "%s", io == 1 ? "array in" : "thinned array out"); }

// ---- array.indexof

struct t_indexof {
  t_object ob;
  void *outlet;
  t_atom_long found;
};

void *indexofNew() {
  auto *x = static_cast<t_indexof *>(object_alloc(g_indexof));
  if (!x) return nullptr;
  arrayobj_setupobject_direct(&x->ob, 2, 0);
  x->outlet = intout(x);
  x->found = -1;
  return x;
}

// True when the atom is a symbol naming a registered array whose atoms equal the needle's. The
// prefix test spares a registry lookup for ordinary symbols; 10 is the length of "obj:array:".
bool namesArrayLike(const t_atom &a, long n, const t_atom *needle, t_atomarray *a0, t_atomarray *a1) {
  if (a.a_type != atomtype_sym || std::strncmp(a.a_w.w_sym->s_name, "obj:array:", 10) != 0) return false;
  // Returns a retained object, so the path below must reach arrayobj_release; only the null case
  // may leave early.
  t_object *o = arrayobj_findregistered_retain(a.a_w.w_sym);
  if (!o) return false;
  auto *named = reinterpret_cast<t_atomarray *>(o);
  // The inputs are read-locked already.
  bool ours = named == a0 || named == a1;
  if (!ours) atomarray_rdlock(named);
  bool same = dictionary_atoms_compare(n, needle, (long)named->count, named->atoms, 0) == 0;
  if (!ours) atomarray_rdunlock(named);
  arrayobj_release(o);
  return same;
}

// Finds the first position in the right input that matches the left one, or -1. A needle of one
// element is compared by value, so [5] in [3 5 5] gives 1. Any other length, including an empty
// needle, is matched as a whole against nested arrays, not against a run of elements.
void *indexofBang(t_indexof *x) {
  LockedArrays l(&x->ob);
  t_atomarray *needle = l.in(0), *hay = l.in(1);
  t_atom_long result = -1;
  if (needle && hay) {
    long n = (long)needle->count;
    for (t_atom_long i = 0; i < hay->count && result < 0; ++i) {
      bool hit = n == 1 ? arrayobj_compare_atoms_complex(&hay->atoms[i], &needle->atoms[0]) == 0
                        : namesArrayLike(hay->atoms[i], n, needle->atoms, needle, hay);
      if (hit) result = i;
    }
  }
  x->found = result;
  l.release();
  zel::outlet::sendInt(x->outlet, result);
  return nullptr;
}

void indexofAssist(t_indexof *, void *, long io, long, char *s) { assistf(s, "%s", io == 1 ? "array in" : "index out"); }

}  // namespace

namespace zel::data {

// A class that could not be made is null, so methods and attributes are added only after a test;
// registerOperator accepts null. Methods are added before the class is registered.
void array_join_init() {
  g_concat = bangOperatorClass("array.concat", asMethod(concatNew), nullptr, sizeof(t_plain), 0, 2, 1,
                               asMethod(concatBang), asMethod(concatAssist));
  registerOperator(g_concat);
  g_rotate = bangOperatorClass("array.rotate", asMethod(rotateNew), nullptr, sizeof(t_positioned), atomtype_deflong, 1,
                               1, asMethod(rotateBang), asMethod(rotateAssist));
  if (g_rotate) class_addmethod(g_rotate, asMethod(positionIn1), "in1", atomtype_long, 0);
  registerOperator(g_rotate);
  g_reverse = bangOperatorClass("array.reverse", asMethod(reverseNew), nullptr, sizeof(t_plain), 0, 1, 1,
                                asMethod(reverseBang), asMethod(reverseAssist));
  registerOperator(g_reverse);
  g_length = bangOperatorClass("array.length", asMethod(lengthNew), nullptr, sizeof(t_length), 0, 1, 0,
                               asMethod(lengthBang), asMethod(lengthAssist));
  if (g_length) class_addmethod(g_length, asMethod(lengthClear), "clear", 0);
  registerOperator(g_length);
  g_split = bangOperatorClass("array.split", asMethod(splitNew), nullptr, sizeof(t_positioned), atomtype_deflong, 1, 2,
                              asMethod(splitBang), asMethod(splitAssist));
  if (g_split) class_addmethod(g_split, asMethod(positionIn1), "in1", atomtype_long, 0);
  registerOperator(g_split);
  g_iter = bangOperatorClass("array.iter", asMethod(iterNew), nullptr, sizeof(t_iter), atomtype_gimme, 1, 0,
                             asMethod(iterBang), asMethod(iterAssist));
  if (g_iter) class_addmethod(g_iter, asMethod(iterHelpname), "helpname", atomtype_cant, 0);
  // The alias creates objects through iterNew too, which tells the two names apart by its symbol
  // argument.
  registerOperator(g_iter, {"array.foreach"});
  g_tolist = bangOperatorClass("array.tolist", asMethod(tolistNew), nullptr, sizeof(t_tolist), atomtype_gimme, 1, 0,
                               asMethod(tolistBang), asMethod(tolistAssist));
  if (g_tolist) {
    // The attribute writes a char at this offset, so the field must stay a char in t_tolist.
    class_addattr(g_tolist,
                  attr_offset_new("flatten", ps_char, 0, nullptr, nullptr, offsetof(t_tolist, flatten)));
    attrText(g_tolist, "flatten", "style", "onoff");
    attrLabel(g_tolist, "flatten", "Flatten subarrays");
    class_addattr(g_tolist,
                  attr_offset_new("prefersym", ps_char, 0, nullptr, nullptr, offsetof(t_tolist, prefersym)));
    attrText(g_tolist, "prefersym", "style", "onoff");
    attrLabel(g_tolist, "prefersym", "Output strings as symbols if possible");
  }
  registerOperator(g_tolist);
  g_thin = bangOperatorClass("array.thin", asMethod(thinNew), asMethod(thinFree), sizeof(t_thin), 0, 1, 1,
                             asMethod(thinBang), asMethod(thinAssist));
  registerOperator(g_thin);
  g_indexof = bangOperatorClass("array.indexof", asMethod(indexofNew), nullptr, sizeof(t_indexof), 0, 2, 0,
                                asMethod(indexofBang), asMethod(indexofAssist));
  registerOperator(g_indexof);
}

}  // namespace zel::data

// ---- array.join

namespace {

using namespace zel::data::text;

// ---- array.join

void *joinNew() {
  t_strop *x = opAlloc(ps_array_join);
  if (!x) return nullptr;
  x->elements = atomarray_new(0, nullptr);
  // Makes the array free nested objects along with its atoms. It therefore must own what it
  // stores, which is why joinTake stores clones.
  if (x->elements) atomarray_flags(x->elements, ATOMARRAY_FLAG_FREECHILDREN);
  systhread_mutex_new(&x->elementsLock, 0);
  stringobj_setupobject_direct(&x->ob, 2, 1);
  return x;
}

// Tests each member, since joinNew can leave either one null when its creation fails.
void joinFree(t_strop *x) {
  if (x->elements) freeobject(reinterpret_cast<t_object *>(x->elements));
  x->elements = nullptr;
  if (x->elementsLock) systhread_mutex_free(x->elementsLock);
  x->elementsLock = nullptr;
}

// Renders each stored element on its own and puts the separator between neighbours: a, b, c with
// "-" give a-b-c. No elements give an empty text. The output is sent after the inner scope has
// released the locks.
void joinBang(t_strop *x) {
  {
    Locked l(&x->ob);
    const char *sep = l.text(1);
    t_string *o = l.out(0);
    if (sep && o && x->elements && x->elementsLock) {
      string_clear_nolock(o);
      // Taken inside the object's lock. Code that needs both must keep this order, or two threads
      // can deadlock.
      systhread_mutex_lock(x->elementsLock);
      long count = 0;
      t_atom *atoms = nullptr;
      atomarray_getatoms(x->elements, &count, &atoms);
      for (long i = 0; i < count; ++i) {
        string_append_nolock(o, render(1, atoms + i).c_str());
        if (i + 1 < count) string_append_nolock(o, sep);
      }
      systhread_mutex_unlock(x->elementsLock);
    }
  }
  zel::data::text::sendOutput(&x->ob, 0);
}

// Replaces the stored elements and sends the new text at once. It must give up elementsLock before
// joinBang, which takes the object's lock first and then this one.
void joinTake(t_strop *x, long count, t_atom *atoms) {
  if (!x->elements || !x->elementsLock) return;
  systhread_mutex_lock(x->elementsLock);
  // A null pointer is stored as an empty list, whatever count says.
  atomarray_setatoms_clone(x->elements, atoms ? count : 0, atoms);
  systhread_mutex_unlock(x->elementsLock);
  joinBang(x);
}

t_atom_long joinAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_strop *>(ob);
  // The right inlet holds the separator, which the framework's default handling stores; only the
  // left inlet sets the elements.
  if (proxy_getinlet(&x->ob) == 1) return stringobj_atomproc_default(&x->ob, count, atoms, kind);
  joinTake(x, count, atoms);
  return 0;
}

void joinArrayproc(t_strop *x, t_object *array) {
  if (proxy_getinlet(&x->ob) == 1 || !isArrayValue(array)) return;
  auto *a = reinterpret_cast<t_atomarray *>(array);
  long count = 0;
  t_atom *copy = nullptr;
  // A clone of the atoms (and their nested values) under the array's lock.
  atomarray_rdlock(a);
  t_atomarray *clone = reinterpret_cast<t_atomarray *>(object_clone(array));
  atomarray_rdunlock(a);
  if (!clone) return;
  atomarray_getatoms(clone, &count, &copy);
  joinTake(x, count, copy);
  // Can be freed now, as joinTake has stored its own copy.
  freeobject(reinterpret_cast<t_object *>(clone));
}

void joinClear(t_strop *x) { clearInput(x, 1); }

void joinAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "array in" : "separator string in");
  else
    assistf(dst, "string out");
}

}  // namespace

namespace zel::data::text {

void registerArrayJoin() {
  const short C = atomtype_cant;
  // The two procs and "assist" are marked cant: the framework calls them directly and a patch
  // cannot send them as messages. "bang" and "clear" are ordinary messages.
  finish(opClass({"array.join", asMethod(joinNew), asMethod(joinFree), 0, 2, 1, STRINGOBJ_REFUSE_DICTIONARY, {}}),
         {{asMethod(joinBang), "bang", kNone},
          {asMethod(joinAtomproc), "atomproc", C},
          {asMethod(joinArrayproc), "arrayproc", C},
          {asMethod(joinAssist), "assist", C},
          {asMethod(joinClear), "clear", kNone}},
         {});
}

}  // namespace zel::data::text
