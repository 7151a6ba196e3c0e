// The framework of the array family: input methods that turn any message
// into one atom list for the class's "atomproc", per-object input and
// registered output arrays, the object mutex with the arrays' own locks
// (object mutex, then inputs in inlet order, then outputs in outlet order),
// and atom caches that never block. Nothing here sends while it holds a
// lock.

#include <algorithm>
#include <cstring>

#include "kernel/core/atomarray_internal.h"
#include "objects/data/array_ops_internal.h"
#include "objects/data/data_internal.h"

namespace zel::data {

const Symbols &syms() {
  static const Symbols s = {
      gensym(""),           gensym("array"),        gensym("arraywrap"),     gensym("dictionary"),
      gensym("string"),     gensym("atomarray"),    gensym("nobox"),         gensym("box"),
      gensym("atomproc"),   gensym("bang"),         gensym("atomcache"),     gensym("atomcache_setatoms"),
      gensym("arrayobj_atomcache"), gensym("arrayobj_inlets"), gensym("arrayobj_outlets"),
      gensym("arrayobj_incount"), gensym("arrayobj_outcount"), gensym("arrayobj_freefn"), gensym("lock"),
      gensym("emptyarray"), gensym("nestedarray"),  gensym("emptystring"),   gensym("emptydict"),
      gensym("<empty>"),    gensym("<undefined>"),  gensym("<other-object>"), gensym("<unknown>"),
      gensym("size"),       gensym("name"),         gensym("modified"),      gensym("dumpout"),
      gensym("get"),        gensym("long"),
      gensym("symbol"),     gensym("float"),        gensym("int"),           gensym("null"),
      gensym("*")};
  return s;
}

bool isTextValue(t_object *o) {
  t_atom a;
  atom_setobj(&a, o);
  return o && atomisstring(&a) && object_namespace(o) != syms().box;
}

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

t_class *classOf(t_object *x) { return object_class(x); }

long classCount(t_object *x, t_symbol *key) {
  t_class *c = classOf(x);
  return c ? (long)(t_atom_long)(intptr_t)class_extra_lookup(c, key) : 0;
}

t_linklist *records(t_object *x, t_symbol *key) {
  t_object *list = nullptr;
  object_obex_lookup(x, key, &list);
  return reinterpret_cast<t_linklist *>(list);
}

long recordCount(t_object *x, t_symbol *key) {
  t_linklist *l = records(x, key);
  return l ? (long)linklist_getsize(l) : 0;
}

t_systhread_mutex objectMutex(t_object *x) {
  t_object *m = nullptr;
  object_obex_lookup(x, syms().lock, &m);
  return reinterpret_cast<t_systhread_mutex>(m);
}

t_arrayobj_atomcache *cacheOf(t_object *x, t_symbol *key) {
  if (!key || key == syms().empty) key = syms().atomcache;
  t_object *c = nullptr;
  object_obex_lookup(x, key, &c);
  return isClass(c, syms().arrayobjAtomcache) ? reinterpret_cast<t_arrayobj_atomcache *>(c) : nullptr;
}

using AtomProc = t_atom_long (*)(t_object *, long, t_atom *, long);

AtomProc atomprocOf(t_object *x) {
  if (t_class *c = classOf(x))
    if (t_object *m = class_getmethod_object(c, syms().atomproc))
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

void arrayobj_int(t_object *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  arrayobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_INT);
}

void arrayobj_float(t_object *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  arrayobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_FLOAT);
}

void arrayobj_list(t_object *x, t_symbol *, long argc, t_atom *argv) {
  arrayobj_setatoms(x, nullptr, argc, argv, ARRAYOBJ_KIND_LIST);
}

void arrayobj_anything(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  arrayobj_setatoms(x, s, argc, argv, s ? ARRAYOBJ_KIND_ANYTHING : ARRAYOBJ_KIND_LIST);
}

// "dictionary" or "string" with one registered name: the value as one
// object atom, held while it is taken in.
void valueByName(t_object *x, t_symbol *space, long argc, t_atom *argv, long kind, bool (*fits)(t_object *)) {
  if (argc == 1 && argv->a_type == atomtype_sym) {
    auto *v = static_cast<t_object *>(object_findregistered(space, argv->a_w.w_sym));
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
  valueByName(x, syms().dictionary, argc, argv, ARRAYOBJ_KIND_DICTIONARY, isDictionaryValue);
}

void arrayobj_stringobj(t_object *x, t_symbol *, long argc, t_atom *argv) {
  valueByName(x, syms().string, argc, argv, ARRAYOBJ_KIND_STRING, isTextValue);
}

// "array" with one registered name: the array's atoms, copied under its
// read lock with their objects held, so that a writer on another thread
// (or this object's own "bang", when the array is one of its outputs)
// cannot change or free them while they are taken in.
void arrayobj_arrayobj(t_object *x, t_symbol *, long argc, t_atom *argv) {
  t_object *found = argc == 1 && argv->a_type == atomtype_sym ? arrayobj_findregistered_retain(argv->a_w.w_sym)
                                                               : nullptr;
  if (!found) {
    arrayobj_setatoms(x, nullptr, argc, argv, ARRAYOBJ_KIND_ARRAY);
    return;
  }
  auto *array = reinterpret_cast<t_atomarray *>(found);
  atomarray_rdlock(array);
  long count = (long)array->count;
  t_atom *own = array->atoms;
  t_atom *copy = count > 0 ? arrayobj_acquireatomcache_ext(x, count, syms().atomcacheSetatoms) : nullptr;
  bool fresh = count > 0 && !copy;
  if (fresh) copy = static_cast<t_atom *>(sysmem_newptr(count * (long)sizeof(t_atom)));
  if (!copy) count = 0;
  for (long i = 0; i < count; ++i) {
    copy[i] = own[i];
    if (t_object *o = objectOf(&copy[i])) object_retain(o);
  }
  atomarray_rdunlock(array);
  arrayobj_setatoms(x, nullptr, count, copy, ARRAYOBJ_KIND_ARRAY);
  for (long i = 0; i < count; ++i)
    if (t_object *o = objectOf(&copy[i])) object_release(o);
  if (fresh)
    sysmem_freeptr(copy);
  else if (copy)
    arrayobj_releaseatomcache_ext(x, copy, syms().atomcacheSetatoms);
  arrayobj_release(found);
}

void *arrayobj_inlet_new_c(t_object *owner, t_atom_long index) { return arrayobj_inlet_new(owner, index); }
void *arrayobj_outlet_new_c(t_object *owner, t_atom_long index) { return arrayobj_outlet_new(owner, index); }

}  // namespace

extern "C" {

void arrayobj_support_init(void) {
  static const bool inited = [] {
    for (const char *s : {"array", "arraywrap", "arrayobj_incount", "arrayobj_inlets", "arrayobj_outcount",
                          "arrayobj_outlets", "arrayobj_freefn", "emptyarray", "nestedarray", "emptystring",
                          "emptydict", "atomproc"})
      gensym(s);
    g_inletClass = class_new("arrayobj_inlet", fn(arrayobj_inlet_new_c), fn(arrayobj_inlet_free),
                             sizeof(t_arrayobj_inlet), nullptr, atomtype_cant, 0);
    if (g_inletClass) class_register(syms().nobox, g_inletClass);
    g_outletClass = class_new("arrayobj_outlet", fn(arrayobj_outlet_new_c), fn(arrayobj_outlet_free),
                              sizeof(t_arrayobj_outlet), nullptr, atomtype_cant, 0);
    if (g_outletClass) class_register(syms().nobox, g_outletClass);
    constants();
    return true;
  }();
  (void)inited;
}

void arrayobj_setupclass(t_class *c, long in, long out, long flags) {
  if (!c) return;
  arrayobj_support_init();
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  struct Input {
    long bit;
    method m;
    const char *name;
    short type;
  } inputs[] = {
      {ARRAYOBJ_NO_INT, fn(arrayobj_int), "int", atomtype_long},
      {ARRAYOBJ_NO_FLOAT, fn(arrayobj_float), "float", atomtype_float},
      {ARRAYOBJ_NO_LIST, fn(arrayobj_list), "list", atomtype_gimme},
      {ARRAYOBJ_NO_ANYTHING, fn(arrayobj_anything), "anything", atomtype_gimme},
      {ARRAYOBJ_NO_DICTIONARY, fn(arrayobj_dictionary), "dictionary", atomtype_gimme},
      {ARRAYOBJ_NO_ARRAY, fn(arrayobj_arrayobj), "array", atomtype_gimme},
      {ARRAYOBJ_NO_STRING, fn(arrayobj_stringobj), "string", atomtype_gimme},
      {ARRAYOBJ_NO_INLETINFO, fn(stdinletinfo), "inletinfo", atomtype_cant},
  };
  for (const Input &i : inputs)
    if (!(flags & i.bit)) class_addmethod(c, i.m, i.name, i.type, 0);
  if (in > 0) class_extra_storeflags(c, syms().incount, reinterpret_cast<t_object *>((intptr_t)in), 2);
  if (out > 0) class_extra_storeflags(c, syms().outcount, reinterpret_cast<t_object *>((intptr_t)out), 2);
  if (c->destructor != fn(arrayobj_freeobject)) {
    class_extra_storeflags(c, syms().freefn, reinterpret_cast<t_object *>(c->destructor), 2);
    c->destructor = fn(arrayobj_freeobject);
  }
}

void arrayobj_setupobject_direct(t_object *x, long in, long out) {
  if (!x || (in <= 0 && out <= 0)) return;
  arrayobj_support_init();
  for (int which = 0; which < 2; ++which) {
    long n = which == 0 ? in : out;
    if (n <= 0) continue;
    t_linklist *list = linklist_new();
    if (!list) continue;
    for (long i = n - 1; i >= 0; --i) {
      void *rec = which == 0 ? arrayobj_inlet_new(x, i) : arrayobj_outlet_new(x, i);
      if (rec) linklist_insertindex(list, rec, 0);
    }
    object_obex_store(x, which == 0 ? syms().inlets : syms().outlets, reinterpret_cast<t_object *>(list));
  }
  t_systhread_mutex m = nullptr;
  if (systhread_mutex_new(&m, 0) == 0 && m)
    object_obex_storeflags(x, syms().lock, reinterpret_cast<t_object *>(m), 2);
  if (void *cache = arrayobj_atomcache_new())
    object_obex_store(x, syms().atomcacheSetatoms, static_cast<t_object *>(cache));
}

void *arrayobj_inlet_new(t_object *owner, t_atom_long index) {
  arrayobj_support_init();
  auto *r = static_cast<t_arrayobj_inlet *>(object_alloc(g_inletClass));
  if (!r) return nullptr;
  r->owner = owner;
  r->index = index < 0 ? 0 : index;
  r->array = atomarray_new(0, nullptr);
  if (r->array) atomarray_flags(r->array, ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK);
  r->proxy = r->index > 0 ? proxy_new(owner, r->index, nullptr) : nullptr;
  if (!r->array || (r->index > 0 && !r->proxy)) {
    freeobject(&r->ob);
    return nullptr;
  }
  return r;
}

void arrayobj_inlet_free(t_arrayobj_inlet *x) {
  if (x->array) freeobject(reinterpret_cast<t_object *>(x->array));
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->array = nullptr;
  x->proxy = nullptr;
}

void *arrayobj_outlet_new(t_object *owner, t_atom_long index) {
  arrayobj_support_init();
  auto *r = static_cast<t_arrayobj_outlet *>(object_alloc(g_outletClass));
  if (!r) return nullptr;
  r->owner = owner;
  r->index = index < 0 ? 0 : index;
  r->name = nullptr;
  t_atomarray *a = atomarray_new(0, nullptr);
  if (a) {
    atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK);
    r->array = reinterpret_cast<t_atomarray *>(arrayobj_register(reinterpret_cast<t_object *>(a), &r->name));
  }
  r->outlet = outlet_new(owner, nullptr);
  if (!r->array || !r->outlet) {
    freeobject(&r->ob);
    return nullptr;
  }
  return r;
}

void arrayobj_outlet_free(t_arrayobj_outlet *x) {
  if (x->array) arrayobj_release(reinterpret_cast<t_object *>(x->array));
  x->array = nullptr;
}

void *arrayobj_atomcache_new(void) {
  arrayobj_support_init();
  static t_class *const c = [] {
    t_class *k = class_new("arrayobj_atomcache", fn(arrayobj_atomcache_new), fn(arrayobj_atomcache_free),
                           sizeof(t_arrayobj_atomcache), nullptr, atomtype_cant, 0);
    if (k) class_register(gensym("nobox"), k);
    return k;
  }();
  g_cacheClass = c;
  auto *x = static_cast<t_arrayobj_atomcache *>(object_alloc(c));
  if (!x) return nullptr;
  x->buffer = nullptr;
  x->capacity = 0;
  x->mutex = nullptr;
  if (systhread_mutex_new(&x->mutex, 0) != 0 || !x->mutex) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

void arrayobj_atomcache_free(t_arrayobj_atomcache *x) {
  if (x->mutex) systhread_mutex_free(x->mutex);
  if (x->buffer) sysmem_freeptr(x->buffer);
  x->mutex = nullptr;
  x->buffer = nullptr;
  x->capacity = 0;
}

long arrayobj_lockrecord_outbase(t_object *x) {
  return std::max<long>(ARRAYOBJ_LOCK_OUTBASE, x ? recordCount(x, syms().inlets) : 0);
}

long arrayobj_lockrecord_size(t_object *x) {
  long size = arrayobj_lockrecord_outbase(x) + (x ? recordCount(x, syms().outlets) : 0);
  return std::max<long>(ARRAYOBJ_LOCK_SLOTS, size);
}

t_zel_err arrayobj_lock_direct(t_object *x, t_atomarray **record, long in, long out) {
  if (!x) return KERR_GENERIC;
  if (t_systhread_mutex m = objectMutex(x)) systhread_mutex_lock(m);
  if (!record) return KERR_NONE;
  t_linklist *inlets = records(x, syms().inlets);
  t_linklist *outlets = records(x, syms().outlets);
  long base = arrayobj_lockrecord_outbase(x);
  in = std::min<long>(in, inlets ? (long)linklist_getsize(inlets) : 0);
  out = std::min<long>(out, outlets ? (long)linklist_getsize(outlets) : 0);
  for (long i = 0; i < in; ++i) {
    auto *r = static_cast<t_arrayobj_inlet *>(linklist_getindex(inlets, i));
    if (!r || !r->array) continue;
    atomarray_rdlock(r->array);
    record[i] = r->array;
  }
  for (long i = 0; i < out; ++i) {
    auto *r = static_cast<t_arrayobj_outlet *>(linklist_getindex(outlets, i));
    if (!r || !r->array) continue;
    atomarray_wrlock(r->array);
    record[base + i] = r->array;
  }
  return KERR_NONE;
}

void arrayobj_unlock(t_object *x, t_atomarray **record) {
  if (!x) return;
  long base = arrayobj_lockrecord_outbase(x);
  long size = arrayobj_lockrecord_size(x);
  if (t_systhread_mutex m = objectMutex(x)) systhread_mutex_unlock(m);
  if (!record) return;
  // Only what the lock filled is non-null: the record came in zeroed.
  for (long i = 0; i < size; ++i) {
    if (!record[i]) continue;
    if (i < base)
      atomarray_rdunlock(record[i]);
    else
      atomarray_wrunlock(record[i]);
    record[i] = nullptr;
  }
}

t_atom *arrayobj_acquireatomcache_ext(t_object *x, long n, t_symbol *key) {
  t_arrayobj_atomcache *c = x ? cacheOf(x, key) : nullptr;
  if (!c || n < 0) return nullptr;
  if (systhread_mutex_trylock(c->mutex) != 0)
    return static_cast<t_atom *>(sysmem_newptrclear(std::max<long>(n, 1) * (long)sizeof(t_atom)));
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
  t_atom_long capacity = c->capacity;
  while (capacity < n) capacity *= 2;
  auto *b = static_cast<t_atom *>(sysmem_resizeptrclear(c->buffer, capacity * (long)sizeof(t_atom)));
  if (!b) {
    systhread_mutex_unlock(c->mutex);
    return nullptr;
  }
  c->buffer = b;
  c->capacity = capacity;
  return b;
}

void arrayobj_releaseatomcache_ext(t_object *x, t_atom *buffer, t_symbol *key) {
  t_arrayobj_atomcache *c = x ? cacheOf(x, key) : nullptr;
  if (c && buffer && buffer == c->buffer) {
    systhread_mutex_unlock(c->mutex);
    return;
  }
  if (buffer) sysmem_freeptr(buffer);
}

t_atom_long arrayobj_setatoms(t_object *x, t_symbol *s, long count, t_atom *atoms, long kind) {
  if (!x) return -1;
  AtomProc proc = atomprocOf(x);
  const Constants &k = constants();
  if (count < 0 || !atoms) count = 0;
  long n = count + (s ? 1 : 0);
  if (n == 0) {
    proc(x, 0, nullptr, kind);
    return -1;
  }
  if (kind == ARRAYOBJ_KIND_ARRAY) {
    proc(x, count, atoms, kind);
    return 0;
  }
  t_atom *buffer = arrayobj_acquireatomcache_ext(x, n, syms().atomcacheSetatoms);
  if (!buffer) {
    proc(x, n, nullptr, kind);
    return 0;
  }
  long kept = 0;
  bool wrap = isClass(x, syms().arraywrap);
  auto keep = [&](const t_atom &a) {
    if (wrap) {
      bool plain = a.a_type == atomtype_long || a.a_type == atomtype_float || a.a_type == atomtype_sym ||
                   a.a_type == atomtype_obj;
      if (!plain || (a.a_type == atomtype_sym && a.a_w.w_sym == syms().undefined)) return;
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
  if (n == 1 && readsAs(buffer[0], syms().emptyarray)) {
    n = 0;
  } else if (n == 1 && readsAs(buffer[0], syms().nestedarray)) {
    atom_setobj(&buffer[0], k.emptyArray);
  } else {
    for (long i = 0; i < n; ++i) {
      if (readsAs(buffer[i], syms().emptyarray))
        atom_setobj(&buffer[i], k.emptyArray);
      else if (readsAs(buffer[i], syms().emptystring))
        atom_setobj(&buffer[i], k.emptyString);
    }
  }
  proc(x, n, n ? buffer : nullptr, kind);
  arrayobj_releaseatomcache_ext(x, buffer, syms().atomcacheSetatoms);
  return 0;
}

t_atom_long arrayobj_atomproc_default(t_object *x, long count, t_atom *atoms, long) {
  t_atom_long inlet = proxy_getinlet(x);
  t_linklist *inlets = records(x, syms().inlets);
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
  if (m) systhread_mutex_unlock(m);
  if (!r) return 0;
  if (inlet != 0) return 1;
  method bang = object_getmethod(x, syms().bang);
  if (!bang || bang == fn(method_false)) return 0;
  return (t_atom_long)(intptr_t)bang(x);
}

void arrayobj_freeobject(t_object *x) {
  if (t_class *c = classOf(x)) {
    auto own = reinterpret_cast<method>(class_extra_lookup(c, syms().freefn));
    if (own && own != fn(arrayobj_freeobject)) own(x);
  }
  if (t_systhread_mutex m = objectMutex(x)) {
    if (t_hashtab *store = object_obex_get(x)) hashtab_chuckkey(store, syms().lock);
    systhread_mutex_free(m);
  }
}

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
}

}  // extern "C"
