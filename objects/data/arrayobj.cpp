// The "array" box and its wrapper class "arraywrap": one array value shared
// by every box of the same name through the "array" registry, edited in
// place, sent by name and as plain atoms. The box has no mutex of its own:
// its only lock is the value's read-write lock, and nothing is sent while
// it is held. Invariant: value is the array registered under name, and the
// box holds one reference to it.

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "objects/data/data_internal.h"
#include "objects/data/value_framework_internal.h"
#include "zel/host/atomarray.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/host/values.h"

using namespace zel::data;

namespace {

// Clones registered only to name the nested values of the last "atoms"
// output; given back at the next output or when the box goes.
struct Kept {
  // Held just for the swap in arrayAtoms; the clones themselves are freed after it is let go.
  std::mutex lock;
  std::vector<t_object *> clones;
};

struct t_arrayobj {
  // Must stay first: asBox casts a t_object pointer straight to this struct, so both have to share
  // one address.
  t_object ob;
  t_atomarray *value;
  t_symbol *name;
  void *atomsOutlet;
  void *arrayOutlet;
  void *proxy;
  t_atom_long inletnum;
  // Null when memory ran out in arrayobj_new; arrayAtoms then frees its clones as soon as the
  // output is sent.
  Kept *kept;
};

// Null until the init functions have run; arrayobj_new picks between the two by the class name it
// is given.
t_class *g_arrayClass = nullptr;
t_class *g_wrapClass = nullptr;

// parsePath stops after this many positions and ignores the rest of the text, which keeps it
// inside atIndex's fixed path buffer.
constexpr long kMaxPath = 64;
// With these the array frees the objects in its atoms and uses its lock. A newly made value gets
// both, and arraySetvalueof sets them again after a clone.
constexpr t_atom_long kFlagsOwnLocked = ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK;

t_arrayobj *asBox(t_object *x) { return reinterpret_cast<t_arrayobj *>(x); }

bool isFamily(t_object *x) { return isClass(x, ps_array) || isClass(x, ps_arraywrap); }

// ---- element operations, called with the value's lock held

struct OpData {
  t_atom value;         // insert, replace: the atom given
  t_atom out;           // get, delete: the element; replace: the old one
  t_object *retained;   // get: the nested value held for the send
};

using Op = long (*)(t_atomarray *, long, OpData *);

// Runs under the read lock. An object put in d->retained is a reference the caller must release
// once it has sent the element.
long opGet(t_atomarray *a, long pos, OpData *d) {
  if (pos < 0 || pos >= a->count) return -1;
  arrayobj_prep_atom_for_output(&a->atoms[pos], &d->out, &d->retained, 0);
  return 0;
}

// Copies the atom out before removing it, so a nested object passes to arrayDelete, which frees it
// after the lock is gone.
long opDelete(t_atomarray *a, long pos, OpData *d) {
  if (pos < 0 || pos >= a->count) return -1;
  d->out = a->atoms[pos];
  atomarray_deleteindex_nolock(a, pos, 0);
  return 0;
}

long opInsert(t_atomarray *a, long pos, OpData *d) {
  if (pos < 0) return -1;
  // A position past the end appends: inserting at 9 into 3 elements uses position 3. A negative
  // one is refused above.
  if (pos > a->count) pos = (long)a->count;
  // The growth of the count is the test of success; without it the caller could not tell whether
  // the array took the atom, and so who must free its object.
  t_atom_long before = a->count;
  atomarray_insertatom_atindex_nolock(a, pos, &d->value);
  return a->count > before ? 0 : -1;
}

// The old element goes to d->out and is the caller's to free, but just when the result is 0; after
// a failure it may still be in the array.
long opReplace(t_atomarray *a, long pos, OpData *d) {
  if (pos < 0 || pos >= a->count) return -1;
  d->out = a->atoms[pos];
  return atomarray_setindex_nolock(a, pos, &d->value) == KERR_NONE ? 0 : -1;
}

// The positions a text index names: numbers written plainly or in square
// brackets, read from one "[" to the next. The count read (0: none).
long parsePath(const char *text, long *path) {
  long n = 0;
  // For "3[1]" the first pass reads 3 from the start, then strchr finds "[1]" and the second pass
  // reads 1, giving {3, 1}. A piece without a number, as in "[a][1]", adds no position.
  for (const char *p = text; p && *p && n < kMaxPath; p = std::strchr(p + 1, '[')) {
    long v = 0;
    if (std::sscanf(p, "%ld", &v) == 1 || std::sscanf(p, "[%ld]", &v) == 1) path[n++] = v;
  }
  return n;
}

// Finds the array that holds the indexed element, stepping through nested arrays, and runs op on
// it under one lock. Gives 0 when op succeeded and -1 otherwise; d is filled by op. Pass read as
// true only for an op that changes nothing, since it selects the read lock.
long atIndex(t_arrayobj *x, const t_atom *index, Op op, bool read, OpData *d) {
  if (!x->value || !index) return -1;
  long path[kMaxPath];
  long n = 0;
  bool numeric = index->a_type == atomtype_long || index->a_type == atomtype_float;
  if (numeric) {
    // A float index is cut toward zero, so 2.9 means position 2.
    path[n++] = index->a_type == atomtype_long ? (long)index->a_w.w_long : (long)index->a_w.w_float;
  } else {
    const char *text = textOf(index);
    n = text ? parsePath(text, path) : 0;
    if (n == 0) return -1;
  }
  // current moves down into nested arrays while the lock stays on x->value, which is why the
  // unlock below names x->value and not current.
  t_atomarray *current = x->value;
  if (read)
    atomarray_rdlock(current);
  else
    atomarray_wrlock(current);
  long result = 0;
  // This needs the count, so it has to wait for the lock. With 5 elements, -1 becomes 4; -7
  // becomes -2, which op then refuses.
  if (numeric && path[0] < 0) path[0] += (long)current->count;
  // Walks over all positions but the last. For {2, 0} element 2 must be an array, and op then gets
  // position 0 inside it; with a single position the loop does not run. A step that is out of
  // range or is no array ends the walk with -1.
  for (long i = 0; i + 1 < n && result == 0; ++i) {
    long pos = path[i];
    if (pos < 0) pos += (long)current->count;
    t_object *o = pos >= 0 && pos < current->count ? objectOf(&current->atoms[pos]) : nullptr;
    if (isArrayValue(o))
      current = reinterpret_cast<t_atomarray *>(o);
    else
      result = -1;
  }
  if (result == 0) result = op(current, path[n - 1], d);
  if (read)
    atomarray_rdunlock(x->value);
  else
    atomarray_wrunlock(x->value);
  return result == 0 ? 0 : -1;
}

// Atoms copied with names of registered values resolved into clones; the
// block is the caller's. The number of atoms.
long resolvedCopy(long argc, t_atom *argv, t_atom **out) {
  *out = static_cast<t_atom *>(sysmem_newptr(argc * (long)sizeof(t_atom)));
  if (!*out) return 0;
  return dictobj_convertatoms_impl(argc, argv, *out, 1);
}

// Frees the copies a conversion made that were not taken.
void dropCopies(long count, t_atom *atoms, long argc, t_atom *argv) {
  // An object that also appears in argv came from the sender and is left alone; the comparison is
  // by pointer. Atoms without an object are skipped, which is how insertOrReplace shields the one
  // the array took.
  for (long i = 0; i < count; ++i) {
    t_object *o = objectOf(&atoms[i]);
    if (!o) continue;
    bool given = false;
    for (long k = 0; k < argc && !given; ++k) given = objectOf(&argv[k]) == o;
    if (!given) freeobject(o);
  }
}

// For elements already taken out of the array. Numbers and symbols hold no object and are ignored.
void freeNested(const t_atom &a) {
  if (t_object *o = objectOf(&a)) freeobject(o);
}

// ---- output

void checkBang(t_arrayobj *x) {
  // Called after new contents are stored. The wrapper has no outlet, and input from an inlet other
  // than the first is stored silently.
  if (!isClass(&x->ob, ps_array) || !x->arrayOutlet) return;
  if (proxy_getinlet(&x->ob) != 0) return;
  outlet_array(x->arrayOutlet, x->name);
}

// Sends the name, not the contents. The test covers a call before arrayobj_new has added the
// outlets.
void arrayBang(t_arrayobj *x) {
  if (x->arrayOutlet) outlet_array(x->arrayOutlet, x->name);
}

void releaseClones(std::vector<t_object *> &clones) {
  for (t_object *o : clones) freeobject(o);
  // Emptied so that a second call on the same vector cannot free the clones twice.
  clones.clear();
}

// Sends the contents from a copy, so the value's lock is not needed during the send. The clones in
// made must outlive that send, because receivers look them up by the names in the output; they
// replace the previous set afterwards.
void arrayAtoms(t_arrayobj *x) {
  if (!x->value || !x->atomsOutlet) return;
  long count = 0;
  t_atom *atoms = nullptr;
  std::vector<t_object *> made;
  if (zel::values::cloneAtomsReducing(x->value, &count, &atoms, &made) == KERR_NONE && count > 0 && atoms) {
    // A leading symbol becomes the message name: foo 1 2 goes out as foo with two arguments. A
    // lone number goes out as an int or float, not as a list of one.
    if (atoms[0].a_type == atomtype_sym)
      outlet_anything(x->atomsOutlet, atoms[0].a_w.w_sym, (short)(count - 1), atoms + 1);
    else if (count > 1)
      outlet_list(x->atomsOutlet, nullptr, (short)count, atoms);
    else if (atoms[0].a_type == atomtype_long)
      zel::outlet::sendInt(x->atomsOutlet, atoms[0].a_w.w_long);
    else if (atoms[0].a_type == atomtype_float)
      zel::outlet::sendFloat(x->atomsOutlet, atoms[0].a_w.w_float);
  }
  if (atoms) sysmem_freeptr(atoms);
  std::vector<t_object *> old;
  // After the two swaps old has the previous clones, kept has the new ones and made is empty. When
  // kept is null, made still holds the new clones and the last line frees them.
  if (x->kept) {
    std::lock_guard<std::mutex> hold(x->kept->lock);
    old.swap(x->kept->clones);
    x->kept->clones.swap(made);
  }
  releaseClones(old);
  releaseClones(made);
}

// ---- editing

void arrayClear(t_arrayobj *x) {
  // The array object stays in place and is just emptied, so the box keeps its reference and name.
  if (!x->value) return;
  atomarray_dispose(x->value);
  valueChanged(&x->ob);
}

void arrayShrink(t_arrayobj *x) {
  if (x->value) atomarray_shrink(x->value);
}

void arrayReserve(t_arrayobj *x, t_atom_long n) {
  // A request below the present count is raised to it: with 40 elements, asking for 10 reserves
  // 40. Zero and negative requests do nothing.
  if (x->value && n > 0) atomarray_reserve(x->value, n > x->value->count ? n : x->value->count);
}

// Only the block is freed at the end, not the objects its atoms name: those have gone to the array
// with the atoms.
void addAtoms(t_arrayobj *x, long argc, t_atom *argv, bool front) {
  if (!x->value || argc <= 0) return;
  t_atom *copy = nullptr;
  long n = resolvedCopy(argc, argv, &copy);
  if (!copy) return;
  if (front)
    atomarray_prependatoms(x->value, n, copy);
  else
    atomarray_appendatoms(x->value, n, copy);
  sysmem_freeptr(copy);
  valueChanged(&x->ob);
}

void arrayPrepend(t_arrayobj *x, t_symbol *, long argc, t_atom *argv) { addAtoms(x, argc, argv, true); }
void arrayAppend(t_arrayobj *x, t_symbol *, long argc, t_atom *argv) { addAtoms(x, argc, argv, false); }

void arrayDelete(t_arrayobj *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  OpData d{};
  // An index that names no element leaves the value alone and announces no change. On success the
  // lock is already released here, so the element can be freed without holding up other users of
  // the array.
  if (atIndex(x, argv, opDelete, false, &d) != 0) return;
  valueChanged(&x->ob);
  freeNested(d.out);
}

// Expects the index first and the value second; further atoms are converted but not stored. After
// the edit each converted object must have one owner: the array if it was taken, else dropCopies.
void insertOrReplace(t_arrayobj *x, long argc, t_atom *argv, Op op) {
  if (argc < 2 || !x->value) return;
  t_atom *copy = nullptr;
  long n = resolvedCopy(argc, argv, &copy);
  if (!copy) return;
  if (n > 1) {
    OpData d{};
    d.value = copy[1];
    bool taken = atIndex(x, &copy[0], op, false, &d) == 0;
    if (taken) {
      // The array now owns this object. Overwriting the slot with a number hides it from
      // dropCopies, which would otherwise free it while the array still points to it.
      atom_setlong(&copy[1], 0);
      if (op == opReplace) freeNested(d.out);
    }
  }
  dropCopies(n, copy, argc, argv);
  sysmem_freeptr(copy);
  valueChanged(&x->ob);
}

void arrayInsert(t_arrayobj *x, t_symbol *, long argc, t_atom *argv) { insertOrReplace(x, argc, argv, opInsert); }
void arrayReplace(t_arrayobj *x, t_symbol *, long argc, t_atom *argv) { insertOrReplace(x, argc, argv, opReplace); }

void arrayGet(t_arrayobj *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  OpData d{};
  // A type set beforehand, so that an atom opGet left unfilled is recognised and not sent.
  d.out.a_type = atomtype_nothing;
  if (atIndex(x, argv, opGet, true, &d) == 0 && d.out.a_type != atomtype_nothing) {
    t_atom reply[2] = {argv[0], d.out};
    // Replies with the index as it was given, then the element. The lock is gone by now; the
    // reference in d.retained keeps a nested value alive if another box deletes it during the
    // send.
    object_obex_dumpout(&x->ob, ps_get, 2, reply);
  }
  if (d.retained) object_release(d.retained);
}

// ---- saving and restoring

t_zel_err arrayGetvalueof(t_arrayobj *x, long *count, t_atom **atoms) { return value::getValueOf(x, count, atoms); }

t_zel_err arraySetvalueof(t_arrayobj *x, long count, t_atom *atoms) {
  if (!x->value || count <= 0 || !atoms) return KERR_NONE;
  t_object *first = objectOf(atoms);
  if (isArrayValue(first)) {
    // Restoring the value from itself is skipped, since source and destination would be one array.
    if (reinterpret_cast<t_atomarray *>(first) != x->value) {
      atomarray_clone_to_existing(reinterpret_cast<t_atomarray *>(first), x->value);
      // Set again in case the clone brought over the source's flags; the value must go on freeing
      // its children and locking.
      atomarray_flags(x->value, kFlagsOwnLocked);
    }
    arrayBang(x);
    return KERR_NONE;
  }
  long size = 0;
  char *text = nullptr;
  // Plain atoms are first joined into one text and tried as a serialized array. If the parse
  // fails, or no string could be made, the original atoms are stored as a list.
  if (atom_gettext(count, atoms, &size, &text, 386) == KERR_NONE && text && *text) {
    t_string *s = string_new(text);
    t_atom a;
    atom_setobj(&a, s);
    bool json = s && arrayobj_parse_impl(&x->ob, &a, 0) == KERR_NONE;
    if (s) freeobject(reinterpret_cast<t_object *>(s));
    if (!json) arrayobj_setatoms(&x->ob, nullptr, count, atoms, ARRAYOBJ_KIND_LIST);
  }
  if (text) sysmem_freeptr(text);
  return KERR_NONE;
}

t_atom_long arrayAtomproc(t_object *ob, long count, t_atom *atoms, long) {
  auto *x = reinterpret_cast<t_arrayobj *>(ob);
  if (!x->value) return 0;
  // Stores clones because the atoms usually lie in a cache buffer that is reused after this
  // returns. A null pointer counts as no atoms whatever count says, so it empties the array.
  atomarray_setatoms_clone(x->value, atoms ? count : 0, atoms);
  // The change is announced before the send, with the new contents already in place.
  valueChanged(&x->ob);
  checkBang(x);
  return 0;
}

void arrayAssist(t_arrayobj *, void *, long msg, long arg, char *dst) {
  value::boxAssist(msg, arg, dst, "set array value, messages in", "arrayobj out");
}

// ---- the wrapper's methods (result atom last)

void *wrapClear(t_arrayobj *x, t_symbol *, long, t_atom *, t_atom *) {
  arrayClear(x);
  return nullptr;
}
void *wrapGet(t_arrayobj *, t_symbol *, long, t_atom *, t_atom *rv) {
  if (rv) atom_setlong(rv, 0);
  return nullptr;
}
void *wrapSet(t_arrayobj *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  arrayobj_setatoms(&x->ob, nullptr, argc, argv, ARRAYOBJ_KIND_LIST);
  if (rv) atom_setlong(rv, 0);
  return nullptr;
}
// A box message as a wrapper method: the result atom stays as it is.
using BoxMessage = void (*)(t_arrayobj *, t_symbol *, long, t_atom *);
// One instance per box message, each with its own address, so that it can stand in the method
// table of arraywrap_initclass.
template <BoxMessage M>
void *wrapped(t_arrayobj *x, t_symbol *s, long argc, t_atom *argv, t_atom *) {
  M(x, s, argc, argv);
  return nullptr;
}

void *wrapStringify(t_arrayobj *x, t_symbol *, long, t_atom *, t_atom *rv) {
  // The error code travels in the pointer-sized return value; the text itself goes to rv.
  return (void *)(intptr_t)arraywrap_stringify(&x->ob, rv);
}
void *wrapParse(t_arrayobj *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  // Stands in when there is no argument, so the parser gets a valid atom instead of a null
  // pointer.
  t_atom none;
  atom_setlong(&none, 0);
  return (void *)(intptr_t)arraywrap_parse(&x->ob, argc > 0 ? argv : &none);
}

void addNameAndSize(t_class *c, bool wrapper) {
  // The setter is what swaps value along with name; writing the field directly would leave the box
  // holding the array of its old name.
  class_addattr(
      c, attr_offset_new("name", ps_symbol, 0, nullptr, asMethod(arrayobj_setattr_name), offsetof(t_arrayobj, name)));
  class_attr_addattr_format(c, "name", "label", ps_symbol, 0, "s", gensym_tr("Array Name"));
  class_addattr(c, attribute_new("size", ps_long, 514, asMethod(arrayobj_getattr_size), nullptr));
  if (!wrapper) return;
  // Reads through the same getter as "size", so the two cannot differ.
  t_object *length = attribute_new("length", ps_long, 514, asMethod(arrayobj_getattr_size), nullptr);
  class_addattr(c, length);
  class_attr_addattr_format(c, "length", "alias", ps_symbol, 0, "s", ps_size);
}

}  // namespace

namespace zel::data {

// Borrowed pointer: no reference is added, so it is good only as long as the box keeps this value.
t_atomarray *arrayOfObject(t_object *x) { return isFamily(x) ? asBox(x)->value : nullptr; }

void arraywrap_initclass() {
  const value::WrapperMethod methods[] = {{asMethod(wrapClear), "clear", false},
                                          {asMethod(wrapGet), "get", true},
                                          {asMethod(wrapSet), "set", true},
                                          {asMethod(wrapped<arrayPrepend>), "prepend", true},
                                          {asMethod(wrapped<arrayAppend>), "append", true},
                                          {asMethod(wrapped<arrayDelete>), "delete", false},
                                          {asMethod(wrapped<arrayInsert>), "insert", true},
                                          {asMethod(wrapped<arrayReplace>), "replace", true},
                                          {asMethod(wrapStringify), "stringify", false},
                                          {asMethod(wrapParse), "parse", true}};
  t_class *c = value::wrapperClass("arraywrap", asMethod(arrayobj_new), asMethod(arrayobj_free), sizeof(t_arrayobj),
                                   methods, (long)(sizeof methods / sizeof methods[0]));
  if (!c) return;
  // atomprocOf looks this up by name. Without it, input to a wrapper would go to
  // arrayobj_atomproc_default, which fills inlet records and not value.
  class_addmethod(c, asMethod(arrayAtomproc), "atomproc", atomtype_cant, 0);
  class_addmethod(c, asMethod(arrayGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(arraySetvalueof), "setvalueof", atomtype_cant, 0);
  addNameAndSize(c, true);
  value::registerWrapper(c);
  g_wrapClass = c;
}

}  // namespace zel::data

extern "C" {

void *arrayobj_new(t_symbol *classname, long argc, t_atom *argv) {
  if (argc < 0 || !argv) argc = 0;
  t_symbol *unique = symbol_unique();
  long leading = attr_args_offset(argc, argv);
  bool wrapper = classname == ps_arraywrap;
  t_class *c = wrapper ? g_wrapClass : g_arrayClass;
  // The value has to exist before the contents are set below, because arrayAtomproc drops its
  // input when value is null.
  auto *x = value::newBox<t_arrayobj>(c, argc, argv, unique, arrayobj_setattr_name);
  if (!x) return nullptr;
  x->kept = new (std::nothrow) Kept;
  // Must come before arrayobj_setatoms, which draws its buffer from this key; with no cache stored
  // it would pass null atoms on and the initial contents would be lost.
  if (void *cache = arrayobj_atomcache_new())
    object_obex_store(x, ps_atomcache_setatoms, static_cast<t_object *>(cache));
  if (leading > 0) arrayobj_setatoms(&x->ob, nullptr, leading, argv, ARRAYOBJ_KIND_ANYTHING);
  if (wrapper) return x;
  // Added last, so that storing the initial contents above sends nothing while the box is still
  // being made.
  value::addBoxOutlets(x, &t_arrayobj::arrayOutlet);
  return x;
}

void arrayobj_free(t_object *ob) {
  t_arrayobj *x = asBox(ob);
  value::freeBoxValue(x, arrayobj_release);
  if (x->kept) {
    releaseClones(x->kept->clones);
    delete x->kept;
    x->kept = nullptr;
  }
}

// Moves the box to the array registered under the new name, making one if there is none. Until the
// new array is held nothing in the box is changed, so an error leaves it on its old name and
// value.
t_zel_err arrayobj_setattr_name(t_object *ob, void *, long argc, t_atom *argv) {
  t_arrayobj *x = asBox(ob);
  t_symbol *name = argc > 0 && argv && argv->a_type == atomtype_sym ? argv->a_w.w_sym : nullptr;
  // Without a usable symbol the box gets a unique name, and so an array it shares with no one yet.
  if (!name || name == ps_) name = symbol_unique();
  // Returning here also keeps the reference count right: nothing is retained or released.
  if (name == x->name) return KERR_NONE;
  t_atomarray *old = x->value;
  t_object *found = arrayobj_findregistered_retain(name);
  if (!found) {
    t_atomarray *fresh = atomarray_new(0, nullptr);
    if (!fresh) return KERR_OUTOFMEM;
    atomarray_flags(fresh, kFlagsOwnLocked);
    // Takes the address of name, so x->name is set from it afterwards, and the object it returns
    // is used, not fresh.
    found = arrayobj_register(reinterpret_cast<t_object *>(fresh), &name);
    if (!found) return KERR_GENERIC;
  }
  x->value = reinterpret_cast<t_atomarray *>(found);
  x->name = name;
  // Released after the new value is in place, so x->value does not point to an array that may just
  // have been freed.
  if (old) arrayobj_release(reinterpret_cast<t_object *>(old));
  valueChanged(ob);
  return KERR_NONE;
}

t_zel_err arrayobj_getattr_size(t_object *ob, void *, long *count, t_atom **atoms) {
  if (t_zel_err err = value::oneAtom(count, atoms)) return err;
  t_arrayobj *x = asBox(ob);
  atom_setlong(*atoms, x->value ? atomarray_getsize(x->value) : 0);
  return KERR_NONE;
}

void arrayobj_initclass(void) {
  static bool done = false;
  if (done) return;
  done = true;
  t_class *c = class_new("array", asMethod(arrayobj_new), asMethod(arrayobj_free), sizeof(t_arrayobj), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // Asks for no input or output records; the contents live in value, and the atomproc added below
  // brings the input there.
  arrayobj_setupclass(c, 0, 0, 0);
  class_addmethod(c, asMethod(arrayBang), "bang", 0);
  class_addmethod(c, asMethod(arrayAtoms), "atoms", 0);
  class_addmethod(c, asMethod(arrayClear), "clear", 0);
  class_addmethod(c, asMethod(arrayShrink), "shrink", 0);
  class_addmethod(c, asMethod(arrayReserve), "reserve", atomtype_long, 0);
  class_addmethod(c, asMethod(arrayPrepend), "prepend", atomtype_gimme, 0);
  class_addmethod(c, asMethod(arrayAppend), "append", atomtype_gimme, 0);
  class_addmethod(c, asMethod(arrayDelete), "delete", atomtype_gimme, 0);
  class_addmethod(c, asMethod(arrayInsert), "insert", atomtype_gimme, 0);
  class_addmethod(c, asMethod(arrayReplace), "replace", atomtype_gimme, 0);
  class_addmethod(c, asMethod(arrayGet), "get", atomtype_gimme, 0);
  class_addmethod(c, asMethod(arrayGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(arraySetvalueof), "setvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(arrayAtomproc), "atomproc", atomtype_cant, 0);
  class_addmethod(c, asMethod(object_obex_dumpout), "dumpout", atomtype_cant, 0);
  class_addmethod(c, asMethod(arrayAssist), "assist", atomtype_cant, 0);
  addNameAndSize(c, false);
  class_register(ps_box, c);
  g_arrayClass = c;
  arraywrap_initclass();
  for (const char *s : {"arraywrap", "array", "atomcache_setatoms", "atomcache", "arrayobj_atomcache"}) gensym(s);
  // Made for its side effect: the first call creates and registers the cache class. The object
  // itself is not needed.
  if (void *probe = arrayobj_atomcache_new()) freeobject(static_cast<t_object *>(probe));
  array_internals_init();
}

}  // extern "C"
