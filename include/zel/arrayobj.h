/* Array values: the framework that the "array" box and the "array."
   operator classes are built on (input methods, per-object input and
   registered output arrays, the lock record, atom caches), nested values in
   atom lists (comparison, output form, JSON text) and the "array" box and
   its wrapper class "arraywrap". The registries themselves are in
   zel/value_registry.h. */
#ifndef ZEL_ARRAYOBJ_H
#define ZEL_ARRAYOBJ_H

#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/systhread.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Input kinds handed down the input path to "atomproc". */
enum {
  ARRAYOBJ_KIND_INT = 1,
  ARRAYOBJ_KIND_FLOAT = 2,
  ARRAYOBJ_KIND_LIST = 3,
  ARRAYOBJ_KIND_ANYTHING = 4,
  ARRAYOBJ_KIND_DICTIONARY = 5,
  ARRAYOBJ_KIND_ARRAY = 6,
  ARRAYOBJ_KIND_STRING = 7
};

/* Bits of arrayobj_setupclass's flags that leave an input method out. */
enum {
  ARRAYOBJ_NO_INT = 1,
  ARRAYOBJ_NO_FLOAT = 2,
  ARRAYOBJ_NO_LIST = 4,
  ARRAYOBJ_NO_ANYTHING = 8,
  ARRAYOBJ_NO_DICTIONARY = 16,
  ARRAYOBJ_NO_ARRAY = 32,
  ARRAYOBJ_NO_STRING = 64,
  ARRAYOBJ_NO_INLETINFO = 128
};

/* Slots of a lock record: inputs from 0, outputs from
   ARRAYOBJ_LOCK_OUTBASE (or from the object's input count when it has more
   inputs); arrayobj_lockrecord_size gives what an object needs. */
enum { ARRAYOBJ_LOCK_OUTBASE = 8, ARRAYOBJ_LOCK_SLOTS = 16 };

/* Inlet record: its input array (flags 3) and, from index 1, a proxy. */
typedef struct _arrayobj_inlet {
  t_object ob;
  t_object *owner;
  t_atom_long index;
  t_atomarray *array;
  void *proxy;
} t_arrayobj_inlet;

/* Outlet record: its output array (flags 3) registered under name. */
typedef struct _arrayobj_outlet {
  t_object ob;
  t_object *owner;
  t_atom_long index;
  t_atomarray *array;
  t_symbol *name;
  void *outlet;
} t_arrayobj_outlet;

/* A reusable scratch block of atoms guarded by a plain mutex. */
typedef struct _arrayobj_atomcache {
  t_object ob;
  t_systhread_mutex mutex;
  t_atom *buffer;
  t_atom_long capacity;
} t_arrayobj_atomcache;

/* ---- framework ---- */
ZEL_API void arrayobj_support_init(void);
/* Input methods, the counts, class flag 0x10000000 and the destructor hook. */
ZEL_API void arrayobj_setupclass(t_class *c, long in, long out, long flags);
/* Inlet records in-1..0, outlet records out-1..0, the object mutex and the
   input path's atom cache; nothing when both counts are 0 or less. */
ZEL_API void arrayobj_setupobject_direct(t_object *x, long in, long out);
ZEL_API void *arrayobj_inlet_new(t_object *owner, t_atom_long index);
ZEL_API void arrayobj_inlet_free(t_arrayobj_inlet *x);
ZEL_API void *arrayobj_outlet_new(t_object *owner, t_atom_long index);
ZEL_API void arrayobj_outlet_free(t_arrayobj_outlet *x);
ZEL_API void *arrayobj_atomcache_new(void);
ZEL_API void arrayobj_atomcache_free(t_arrayobj_atomcache *x);
/* The record's length for this object (at least ARRAYOBJ_LOCK_SLOTS) and
   where its outputs begin. */
ZEL_API long arrayobj_lockrecord_size(t_object *x);
ZEL_API long arrayobj_lockrecord_outbase(t_object *x);
/* Object mutex, then input read locks in inlet order, then output write
   locks in outlet order, into a zeroed record (null: the mutex only). */
ZEL_API t_zel_err arrayobj_lock_direct(t_object *x, t_atomarray **record, long in, long out);
/* Releases what the lock took and clears the record's slots. */
ZEL_API void arrayobj_unlock(t_object *x, t_atomarray **record);
/* At least n atoms from the cache under key (null or empty: "atomcache");
   a separate zeroed block while the cache is in use; null without a cache.
   Each buffer is given back once. */
ZEL_API t_atom *arrayobj_acquireatomcache_ext(t_object *x, long n, t_symbol *key);
ZEL_API void arrayobj_releaseatomcache_ext(t_object *x, t_atom *buffer, t_symbol *key);
/* The input path: -1 when there was nothing to set, else 0. */
ZEL_API t_atom_long arrayobj_setatoms(t_object *x, t_symbol *s, long count, t_atom *atoms, long kind);
/* Stores into the inlet's array; on inlet 0 calls "bang"; 1 for another inlet. */
ZEL_API t_atom_long arrayobj_atomproc_default(t_object *x, long count, t_atom *atoms, long kind);
ZEL_API void arrayobj_freeobject(t_object *x);
ZEL_API void array_internals_init(void);

/* ---- nested values ---- */
/* 0 when equal, 1 when not. */
ZEL_API long arrayobj_compare_atoms(const t_atom *a, const t_atom *b);
ZEL_API long arrayobj_compare_atoms_complex(const t_atom *a, const t_atom *b);
ZEL_API long arrayobj_compare_objects(t_object *a, t_object *b);
/* The element as it may leave an object: a nested value becomes its "obj:"
   name (registered when it was not), retained and handed out through
   *retained when given (the caller releases it after sending). 0. */
ZEL_API t_zel_err arrayobj_prep_atom_for_output(const t_atom *element, t_atom *result, t_object **retained,
                                                long prefersymbols);
/* Sets the object's array from JSON text (or, failing that, message text:
   result -1). 0 when the text was JSON. */
ZEL_API t_zel_err arrayobj_parse_impl(t_object *x, const t_atom *text, long notify);
ZEL_API t_zel_err arraywrap_stringify(t_object *x, t_atom *result);
ZEL_API t_zel_err arraywrap_parse(t_object *x, const t_atom *text);

/* ---- the array box ---- */
ZEL_API void arrayobj_initclass(void);
ZEL_API void *arrayobj_new(t_symbol *classname, long count, t_atom *atoms);
ZEL_API void arrayobj_free(t_object *x);
ZEL_API t_zel_err arrayobj_setattr_name(t_object *x, void *attr, long count, t_atom *atoms);
ZEL_API t_zel_err arrayobj_getattr_size(t_object *x, void *attr, long *count, t_atom **atoms);

ZEL_END_DECLS

#endif
