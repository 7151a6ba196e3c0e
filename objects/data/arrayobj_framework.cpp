// The framework of the array family: input methods that turn any message
// into one atom list for the class's "atomproc", per-object input and
// registered output arrays, the object mutex with the arrays' own locks
// (object mutex, then inputs in inlet order, then outputs in outlet order),
// and atom caches that never block. Nothing here sends while it holds a
// lock.

#include <algorithm>
#include <cstring>

#include "objects/data/array_ops_internal.h"
#include "objects/data/data_internal.h"
#include "objects/data/value_framework_internal.h"
#include "zel/host/atomarray.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::data {

bool isTextValue(t_object *o) {
  t_atom a;
  atom_setobj(&a, o);
  // The null test comes first, so the checks after it see a real object. A text object in the box
  // namespace is a box, not a value, and is refused.
  return o && atomisstring(&a) && object_namespace(o) != ps_box;
}

// Null means the atom is not text, as for a number; a text value without a buffer gives "" so the
// two stay apart. The pointer belongs to the symbol or string and is good only while that lives.
const char *textOf(const t_atom *a) {
  if (!a) return nullptr;
  if (a->a_type == atomtype_sym) return a->a_w.w_sym ? a->a_w.w_sym->s_name : nullptr;
  t_object *o = objectOf(a);
  if (!isTextValue(o)) return nullptr;
  const char *text = string_getptr(reinterpret_cast<t_string *>(o));
  return text ? text : "";
}

}  // namespace zel::data

using namespace zel::data;

namespace {

t_class *g_inletClass = nullptr;
t_class *g_outletClass = nullptr;
t_class *g_cacheClass = nullptr;

using value::objectMutex;
using value::recordCount;
using value::records;

t_class *classOf(t_object *x) { return object_class(x); }

t_arrayobj_atomcache *cacheOf(t_object *x, t_symbol *key) {
  // A null key and ps_ both select the default cache.
  if (!key || key == ps_) key = ps_atomcache;
  t_object *c = nullptr;
  object_obex_lookup(x, key, &c);
  // The class is checked before the cast, since the lookup may find nothing or some other object
  // under the key.
  return isClass(c, ps_arrayobj_atomcache) ? reinterpret_cast<t_arrayobj_atomcache *>(c) : nullptr;
}

using AtomProc = t_atom_long (*)(t_object *, long, t_atom *, long);

// Falls back to arrayobj_atomproc_default if the class, its method object or the function pointer
// is missing, so the result can be called without a test.
AtomProc atomprocOf(t_object *x) {
  if (t_class *c = classOf(x))
    if (t_object *m = class_getmethod_object(c, ps_atomproc))
      if (method f = method_object_getmethod(m)) return reinterpret_cast<AtomProc>(f);
  return arrayobj_atomproc_default;
}

// The input path's two constants: never handed on as they are, since every
// atomproc of the family stores clones.
struct Constants {
  t_atomarray *emptyArray;
  t_string *emptyString;
};
const Constants &constants() {
  // Built once on first use, with other threads waiting for it, and shared from then on by all
  // objects that take input.
  static const Constants c = {atomarray_new(0, nullptr), string_new("")};
  return c;
}

// Whether the atom reads as the symbol: a symbol, or a nested text of it.
bool readsAs(const t_atom &a, t_symbol *s) {
  if (a.a_type == atomtype_sym) return a.a_w.w_sym == s;
  if (a.a_type != atomtype_obj || !isTextValue(objectOf(&a))) return false;
  const char *text = textOf(&a);
  return text && std::strcmp(text, s->s_name) == 0;
}

// ---- input methods

using Plain = value::PlainInputs<arrayobj_setatoms, ARRAYOBJ_KIND_INT, ARRAYOBJ_KIND_FLOAT, ARRAYOBJ_KIND_LIST,
                                 ARRAYOBJ_KIND_ANYTHING>;

// "dictionary" or "string" with one registered name: the value as one
// object atom, held while it is taken in.
void valueByName(t_object *x, t_symbol *space, long argc, t_atom *argv, long kind, bool (*fits)(t_object *)) {
  if (argc == 1 && argv->a_type == atomtype_sym) {
    auto *v = static_cast<t_object *>(object_findregistered(space, argv->a_w.w_sym));
    // The extra reference keeps the value alive while arrayobj_setatoms clones it, even if its
    // owner lets go meanwhile. If the name is unknown, of the wrong type or cannot be retained,
    // the original atoms are passed on below.
    if (fits(v) && object_retain(v) == KERR_NONE) {
      t_atom a;
      atom_setobj(&a, v);
      arrayobj_setatoms(x, nullptr, 1, &a, kind);
      object_release(v);
      return;
    }
  }
  arrayobj_setatoms(x, nullptr, argc, argv, kind);
}

void arrayobj_dictionary(t_object *x, t_symbol *, long argc, t_atom *argv) {
  valueByName(x, ps_dictionary, argc, argv, ARRAYOBJ_KIND_DICTIONARY, isDictionaryValue);
}

void arrayobj_stringobj(t_object *x, t_symbol *, long argc, t_atom *argv) {
  valueByName(x, ps_string, argc, argv, ARRAYOBJ_KIND_STRING, isTextValue);
}

// "array" with one registered name: the array's atoms, copied under its
// read lock with their objects held, so that a writer on another thread
// (or this object's own "bang", when the array is one of its outputs)
// cannot change or free them while they are taken in.
void arrayobj_arrayobj(t_object *x, t_symbol *, long argc, t_atom *argv) {
  t_object *found = argc == 1 && argv->a_type == atomtype_sym ? arrayobj_findregistered_retain(argv->a_w.w_sym)
                                                               : nullptr;
  // Not a single registered name: the atoms are themselves taken as the contents.
  if (!found) {
    arrayobj_setatoms(x, nullptr, argc, argv, ARRAYOBJ_KIND_ARRAY);
    return;
  }
  auto *array = reinterpret_cast<t_atomarray *>(found);
  atomarray_rdlock(array);
  long count = (long)array->count;
  t_atom *own = array->atoms;
  // Null here means no cache or no memory, and a block of its own is tried next. If that fails
  // too, count drops to 0 and the object receives an empty array.
  t_atom *copy = count > 0 ? arrayobj_acquireatomcache_ext(x, count, ps_atomcache_setatoms) : nullptr;
  bool fresh = count > 0 && !copy;
  if (fresh) copy = static_cast<t_atom *>(sysmem_newptr(count * (long)sizeof(t_atom)));
  if (!copy) count = 0;
  for (long i = 0; i < count; ++i) {
    copy[i] = own[i];
    if (t_object *o = objectOf(&copy[i])) object_retain(o);
  }
  // Must be released before arrayobj_setatoms: if the array is the receiver's own value, storing
  // it needs the write lock and would wait for this read lock.
  atomarray_rdunlock(array);
  // This kind is passed straight through, so arrayobj_setatoms does not ask for the cache buffer
  // that is already in use here.
  arrayobj_setatoms(x, nullptr, count, copy, ARRAYOBJ_KIND_ARRAY);
  // The references are dropped only now that the receiver has made its clones.
  for (long i = 0; i < count; ++i)
    if (t_object *o = objectOf(&copy[i])) object_release(o);
  // Each block goes back the way it came. The cache's release also handles the temporary block it
  // hands out when it is busy.
  if (fresh)
    sysmem_freeptr(copy);
  else if (copy)
    arrayobj_releaseatomcache_ext(x, copy, ps_atomcache_setatoms);
  arrayobj_release(found);
}

// A record's array: it frees its atoms' objects and locks.
t_atomarray *recordArray() {
  t_atomarray *a = atomarray_new(0, nullptr);
  if (a) atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK);
  return a;
}

t_atomarray *registeredArray(t_symbol **name) {
  t_atomarray *a = recordArray();
  // Registering may settle the name through the pointer. Null if either the array or its
  // registration fails.
  return a ? reinterpret_cast<t_atomarray *>(arrayobj_register(reinterpret_cast<t_object *>(a), name)) : nullptr;
}

// Forms with C++ linkage, for the places that take these constructors as C++ function pointers.
void *arrayobj_inlet_new_c(t_object *owner, t_atom_long index) { return arrayobj_inlet_new(owner, index); }
void *arrayobj_outlet_new_c(t_object *owner, t_atom_long index) { return arrayobj_outlet_new(owner, index); }

}  // namespace

extern "C" {

void arrayobj_support_init(void) {
  // The initializer runs once, and later calls cost just a check. Nothing inside it may call
  // arrayobj_support_init again, directly or through arrayobj_atomcache_new: entering a static's
  // own initializer a second time is undefined.
  static const bool inited = [] {
    for (const char *s : {"array", "arraywrap", "arrayobj_incount", "arrayobj_inlets", "arrayobj_outcount",
                          "arrayobj_outlets", "arrayobj_freefn", "emptyarray", "nestedarray", "emptystring",
                          "emptydict", "atomproc"})
      gensym(s);
    g_inletClass = value::recordClass("arrayobj_inlet", asMethod(arrayobj_inlet_new_c), asMethod(arrayobj_inlet_free),
                                      sizeof(t_arrayobj_inlet));
    g_outletClass = value::recordClass("arrayobj_outlet", asMethod(arrayobj_outlet_new_c),
                                       asMethod(arrayobj_outlet_free), sizeof(t_arrayobj_outlet));
    constants();
    return true;
  }();
  (void)inited;
}

void arrayobj_setupclass(t_class *c, long in, long out, long flags) {
  if (!c) return;
  arrayobj_support_init();
  // The table is local, so setupClass has to be done with it when it returns.
  const value::Input inputs[] = {
      {ARRAYOBJ_NO_INT, asMethod(Plain::int_), "int", atomtype_long},
      {ARRAYOBJ_NO_FLOAT, asMethod(Plain::float_), "float", atomtype_float},
      {ARRAYOBJ_NO_LIST, asMethod(Plain::list), "list", atomtype_gimme},
      {ARRAYOBJ_NO_ANYTHING, asMethod(Plain::anything), "anything", atomtype_gimme},
      {ARRAYOBJ_NO_DICTIONARY, asMethod(arrayobj_dictionary), "dictionary", atomtype_gimme},
      {ARRAYOBJ_NO_ARRAY, asMethod(arrayobj_arrayobj), "array", atomtype_gimme},
      {ARRAYOBJ_NO_STRING, asMethod(arrayobj_stringobj), "string", atomtype_gimme},
      {ARRAYOBJ_NO_INLETINFO, asMethod(stdinletinfo), "inletinfo", atomtype_cant},
  };
  value::setupClass(c, inputs, (long)(sizeof inputs / sizeof inputs[0]), in, out, flags, ps_arrayobj_incount,
                    ps_arrayobj_outcount, ps_arrayobj_freefn, asMethod(arrayobj_freeobject), nullptr, nullptr);
}

void arrayobj_setupobject_direct(t_object *x, long in, long out) {
  // With no inlets and no outlets asked for, the object gets no records, mutex or cache from here.
  if (!x || (in <= 0 && out <= 0)) return;
  arrayobj_support_init();
  value::storeRecords(x, ps_arrayobj_inlets, in, arrayobj_inlet_new_c);
  value::storeRecords(x, ps_arrayobj_outlets, out, arrayobj_outlet_new_c);
  t_systhread_mutex m = nullptr;
  // The mutex is not a real object, so it is stored with flags of its own and arrayobj_freeobject
  // takes it out and frees it. If it cannot be made the object works without one;
  // arrayobj_atomproc_default tests for null.
  if (systhread_mutex_new(&m, 0) == 0 && m)
    object_obex_storeflags(x, ps_lock, reinterpret_cast<t_object *>(m), 2);
  // arrayobj_setatoms needs this cache for its working buffer; without it the object's atomproc
  // would be handed null atoms.
  if (void *cache = arrayobj_atomcache_new())
    object_obex_store(x, ps_atomcache_setatoms, static_cast<t_object *>(cache));
}

void *arrayobj_inlet_new(t_object *owner, t_atom_long index) {
  arrayobj_support_init();
  return value::newInletRecord(g_inletClass, owner, index, &t_arrayobj_inlet::array, recordArray);
}

void arrayobj_inlet_free(t_arrayobj_inlet *x) { value::freeInletRecord(x, &t_arrayobj_inlet::array); }

void *arrayobj_outlet_new(t_object *owner, t_atom_long index) {
  arrayobj_support_init();
  // Unlike an inlet's, this array is registered, so it has a name to be sent by.
  return value::newOutletRecord(g_outletClass, owner, index, &t_arrayobj_outlet::array, registeredArray);
}

void arrayobj_outlet_free(t_arrayobj_outlet *x) {
  // A registered array is given up by releasing its reference, as others may still hold it under
  // its name. The null afterwards makes a second call harmless.
  if (x->array) arrayobj_release(reinterpret_cast<t_object *>(x->array));
  x->array = nullptr;
}

void *arrayobj_atomcache_new(void) {
  arrayobj_support_init();
  // The class is made on the first call and kept for later ones.
  static t_class *const c = [] {
    t_class *k = class_new("arrayobj_atomcache", asMethod(arrayobj_atomcache_new), asMethod(arrayobj_atomcache_free),
                           sizeof(t_arrayobj_atomcache), nullptr, atomtype_cant, 0);
    if (k) class_register(ps_nobox, k);
    return k;
  }();
  g_cacheClass = c;
  auto *x = static_cast<t_arrayobj_atomcache *>(object_alloc(c));
  if (!x) return nullptr;
  // Set before the mutex is made, so that the free function run on failure finds null pointers and
  // not leftovers.
  x->buffer = nullptr;
  x->capacity = 0;
  x->mutex = nullptr;
  // A cache without its mutex is not handed out, since acquiring tries the lock without testing
  // for null.
  if (systhread_mutex_new(&x->mutex, 0) != 0 || !x->mutex) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

void arrayobj_atomcache_free(t_arrayobj_atomcache *x) {
  if (x->mutex) systhread_mutex_free(x->mutex);
  // The atoms in the buffer are borrowed copies, so the block is freed but not the objects they
  // name.
  if (x->buffer) sysmem_freeptr(x->buffer);
  x->mutex = nullptr;
  x->buffer = nullptr;
  x->capacity = 0;
}

long arrayobj_lockrecord_outbase(t_object *x) {
  // Outputs start at a fixed slot unless there are more inlets than that, in which case they move
  // up so the two ranges cannot overlap.
  return std::max<long>(ARRAYOBJ_LOCK_OUTBASE, x ? recordCount(x, ps_arrayobj_inlets) : 0);
}

// The number of slots a caller's record array needs: arrayobj_unlock goes by this size, so a
// shorter array would be read past its end.
long arrayobj_lockrecord_size(t_object *x) {
  long size = arrayobj_lockrecord_outbase(x) + (x ? recordCount(x, ps_arrayobj_outlets) : 0);
  return std::max<long>(ARRAYOBJ_LOCK_SLOTS, size);
}

t_zel_err arrayobj_lock_direct(t_object *x, t_atomarray **record, long in, long out) {
  if (!x) return KERR_GENERIC;
  // Turns a record into its array, giving null for a missing record.
  auto held = [](void *r, bool inlet) {
    if (!r) return (t_atomarray *)nullptr;
    return inlet ? static_cast<t_arrayobj_inlet *>(r)->array : static_cast<t_arrayobj_outlet *>(r)->array;
  };
  // Inputs and outputs share one record array, outputs starting at the out base. The unlock works
  // out that base again from the inlet count, so the records must not change in between.
  return value::lockRecords<ArrayKind>(
      x, record, arrayobj_lockrecord_outbase(x), in, out, recordCount(x, ps_arrayobj_inlets),
      recordCount(x, ps_arrayobj_outlets),
      [&](long i) { return held(value::recordAt(x, ps_arrayobj_inlets, i), true); },
      [&](long i) { return held(value::recordAt(x, ps_arrayobj_outlets, i), false); });
}

void arrayobj_unlock(t_object *x, t_atomarray **record) {
  if (!x) return;
  value::unlockRecords<ArrayKind>(x, record, arrayobj_lockrecord_outbase(x), arrayobj_lockrecord_size(x));
}

// Gives room for n atoms, to be handed back with arrayobj_releaseatomcache_ext under the same key.
// A reused buffer still holds old atoms, so write before reading. Null means no cache, a negative
// n or no memory.
t_atom *arrayobj_acquireatomcache_ext(t_object *x, long n, t_symbol *key) {
  t_arrayobj_atomcache *c = x ? cacheOf(x, key) : nullptr;
  if (!c || n < 0) return nullptr;
  // If the buffer is in use, a temporary block is returned instead of waiting for it.
  if (systhread_mutex_trylock(c->mutex) != 0)
    return static_cast<t_atom *>(sysmem_newptrclear(std::max<long>(n, 1) * (long)sizeof(t_atom)));
  // The mutex stays locked on return; that is what marks the buffer as taken until the release.
  if (c->capacity >= n && c->buffer) return c->buffer;
  if (c->capacity == 0 || !c->buffer) {
    auto *b = static_cast<t_atom *>(sysmem_newptr(std::max<long>(n, 1) * (long)sizeof(t_atom)));
    if (!b) {
      systhread_mutex_unlock(c->mutex);
      return nullptr;
    }
    c->buffer = b;
    c->capacity = std::max<long>(n, 1);
    return b;
  }
  // Doubles until it fits: from 10, a request for 35 gives 20, then 40. The first allocation holds
  // at least one atom, so the loop cannot stick at zero.
  t_atom_long capacity = c->capacity;
  while (capacity < n) capacity *= 2;
  auto *b = static_cast<t_atom *>(sysmem_resizeptrclear(c->buffer, capacity * (long)sizeof(t_atom)));
  if (!b) {
    // The caller gets no buffer to release, so the lock must be dropped here or the cache would
    // stay taken.
    systhread_mutex_unlock(c->mutex);
    return nullptr;
  }
  // Resizing may move the block, so the new pointer must be stored; the release compares against
  // it.
  c->buffer = b;
  c->capacity = capacity;
  return b;
}

void arrayobj_releaseatomcache_ext(t_object *x, t_atom *buffer, t_symbol *key) {
  t_arrayobj_atomcache *c = x ? cacheOf(x, key) : nullptr;
  // The pointer tells the two cases apart: the cache's own buffer is kept and unlocked, while
  // another block was a temporary one and is freed.
  if (c && buffer && buffer == c->buffer) {
    systhread_mutex_unlock(c->mutex);
    return;
  }
  if (buffer) sysmem_freeptr(buffer);
}

// Builds one atom list from the message name and its arguments, puts in the empty values that
// special words stand for, and gives it to the object's atomproc. Gives -1 for a null object or
// empty input, else 0; the atomproc's own result is ignored.
t_atom_long arrayobj_setatoms(t_object *x, t_symbol *s, long count, t_atom *atoms, long kind) {
  if (!x) return -1;
  AtomProc proc = atomprocOf(x);
  const Constants &k = constants();
  if (count < 0 || !atoms) count = 0;
  // A message name counts as the first atom, so foo 1 2 has n = 3.
  long n = count + (s ? 1 : 0);
  // Empty input still reaches the atomproc, so it can clear what was stored.
  if (n == 0) {
    proc(x, 0, nullptr, kind);
    return -1;
  }
  // Contents of an existing array go through uncopied, so a symbol in them that matches a special
  // word stays a symbol.
  if (kind == ARRAYOBJ_KIND_ARRAY) {
    proc(x, count, atoms, kind);
    return 0;
  }
  t_atom *buffer = arrayobj_acquireatomcache_ext(x, n, ps_atomcache_setatoms);
  if (!buffer) {
    // The atomprocs of this family treat null atoms as none, whatever the count.
    proc(x, n, nullptr, kind);
    return 0;
  }
  long kept = 0;
  bool wrap = isClass(x, ps_arraywrap);
  // Adds at most one atom per call, so kept cannot pass the n the buffer was sized for. A wrapper
  // takes numbers, symbols and objects but not ps_bracket_undefined; other objects take the atoms
  // as they are.
  auto keep = [&](const t_atom &a) {
    if (wrap) {
      bool plain = a.a_type == atomtype_long || a.a_type == atomtype_float || a.a_type == atomtype_sym ||
                   a.a_type == atomtype_obj;
      if (!plain || (a.a_type == atomtype_sym && a.a_w.w_sym == ps_bracket_undefined)) return;
    }
    buffer[kept++] = a;
  };
  if (s) {
    t_atom first;
    atom_setsym(&first, s);
    keep(first);
  }
  for (long i = 0; i < count; ++i) keep(atoms[i]);
  n = kept;
  // Alone, emptyarray means no elements and nestedarray means one element that is an empty array.
  // Among others, as in 1 emptyarray 2, emptyarray becomes an empty array as the second of three
  // elements, and nestedarray is left unchanged.
  if (n == 1 && readsAs(buffer[0], ps_emptyarray)) {
    n = 0;
  } else if (n == 1 && readsAs(buffer[0], ps_nestedarray)) {
    atom_setobj(&buffer[0], k.emptyArray);
  } else {
    for (long i = 0; i < n; ++i) {
      if (readsAs(buffer[i], ps_emptyarray))
        atom_setobj(&buffer[i], k.emptyArray);
      else if (readsAs(buffer[i], ps_emptystring))
        atom_setobj(&buffer[i], k.emptyString);
    }
  }
  proc(x, n, n ? buffer : nullptr, kind);
  // The atoms lie in this buffer, so it is given back after the atomproc returns; an atomproc must
  // clone what it wants to keep.
  arrayobj_releaseatomcache_ext(x, buffer, ps_atomcache_setatoms);
  return 0;
}

t_atom_long arrayobj_atomproc_default(t_object *x, long count, t_atom *atoms, long) {
  t_atom_long inlet = proxy_getinlet(x);
  t_linklist *inlets = records(x, ps_arrayobj_inlets);
  // An inlet number without a record gives null: nothing is stored, and bangAfterInput is told so.
  auto *r = inlets && inlet >= 0 && inlet < (t_atom_long)linklist_getsize(inlets)
                ? static_cast<t_arrayobj_inlet *>(linklist_getindex(inlets, (long)inlet))
                : nullptr;
  t_systhread_mutex m = objectMutex(x);
  if (m) systhread_mutex_lock(m);
  if (r && r->array) {
    if (count <= 0 || !atoms)
      atomarray_dispose(r->array);
    else
      atomarray_setatoms_clone(r->array, count, atoms);
  }
  // Unlocked before the bang, which may lead to sends or to code that takes the same mutex.
  if (m) systhread_mutex_unlock(m);
  return value::bangAfterInput(x, r != nullptr, (long)inlet);
}

void arrayobj_freeobject(t_object *x) {
  // Runs first, while the mutex still exists, as the object's own destructor may need it.
  value::runOwnDestructor(x, ps_arrayobj_freefn, asMethod(arrayobj_freeobject));
  if (t_systhread_mutex m = objectMutex(x)) {
    // The entry is removed from the store before the mutex is freed, so that tearing down the
    // store later does not meet a dead pointer.
    if (t_hashtab *store = object_obex_get(x)) hashtab_chuckkey(store, ps_lock);
    systhread_mutex_free(m);
  }
}

// arrayobj_initclass calls this last, so the array box and wrapper classes have been set up before
// these classes are made.
void array_internals_init(void) {
  for (const char *s : {"emptystring", "emptyarray", "emptydict", "<empty>"}) gensym(s);
  array_join_init();
  array_select_init();
  array_sort_init();
  array_filter_init();
  array_map_init();
  array_wrap_init();
  array_push_init();
  array_stream_init();
  array_restructure_init();
  array_buffer_init();
}

}  // extern "C"
