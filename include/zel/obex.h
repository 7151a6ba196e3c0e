/* The object extension store: a small table of values under symbols that
   the kernel attaches to any object (its patcher "#P", box "#B", scheduler
   "#S", per-object tables) with a status block holding the retain count and
   registration state. The store lives at the class's offset or, for classes
   without one, in the store word of the object's first inlet. */
#ifndef ZEL_OBEX_H
#define ZEL_OBEX_H

#include "zel/class.h"

ZEL_BEGIN_DECLS

struct _hashtab;

/* A new store with its status block; null when memory runs out. */
ZEL_API struct _hashtab *obex_new(void);
/* The object's store, or null. */
ZEL_API struct _hashtab *object_obex_get(void *x);
/* 0, or KERR_GENERIC for a null object or a short-header class without an
   offset. */
ZEL_API t_zel_err object_obex_set(void *x, struct _hashtab *store);
/* Keeps the store in the first inlet, making a container when there is none;
   KERR_GENERIC when a store is already there. */
ZEL_API t_zel_err object_obex_set_sneaky(void *x, struct _hashtab *store);
ZEL_API t_object *obex_container_new(t_object *owner);

/* 0 and the value, or KERR_GENERIC (value null) when absent. */
ZEL_API t_zel_err object_obex_lookup(void *x, t_symbol *key, t_object **value);
ZEL_API t_zel_err object_obex_lookuplong(void *x, t_symbol *key, t_atom_long *value);
ZEL_API t_zel_err object_obex_lookupsym(void *x, t_symbol *key, t_symbol **value);
/* Makes the store when missing. Flags as for hash tables: 0 the store frees
   the value with the object, 2 it never does, 4 it frees it as memory. */
ZEL_API t_zel_err object_obex_store(void *x, t_symbol *key, t_object *value);
ZEL_API t_zel_err object_obex_storeflags(void *x, t_symbol *key, t_object *value, long flags);
ZEL_API t_zel_err object_obex_storelong(void *x, t_symbol *key, t_atom_long value);
ZEL_API t_zel_err object_obex_storesym(void *x, t_symbol *key, t_symbol *value);
/* The object's store, made when the class can keep one; null for an invalid
   object, a class that keeps none, or when memory runs out. */
ZEL_API void *object_obex_enforce(void *x);
/* Retired; does nothing. */
ZEL_API void object_obex_free(void);
/* The object's "notify" function, cached in its status block, or null. */
ZEL_API method object_obex_notify_get(void *x);

ZEL_END_DECLS

#endif
