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
/* Retired; posts a warning and does nothing. */
ZEL_API void object_obex_quickref(void *x, long *count, t_symbol **names);

/* Per-object methods: the object answers the selector before its class
   does. Types follow as int arguments ended by 0 (at most 7 kept).
   0; KERR_BADPTR for a null object; KERR_GENERIC when no store can be had. */
ZEL_API t_zel_err object_addmethod(void *x, method m, const char *name, ...);
/* Keeps name -> value (freed with the store) in the object's table `kind`
   ("sticky_attr", "sticky_method"). KERR_BADPTR when any argument is null. */
ZEL_API t_zel_err object_sticky(void *x, t_symbol *kind, t_symbol *name, t_object *value);
/* Deletes one name, or the whole table for a null name or "all";
   KERR_GENERIC when there is no such table. */
ZEL_API t_zel_err object_sticky_clear(void *x, t_symbol *kind, t_symbol *name);

/* Sends the message out of the outlet stored under "dumpout"; the look-up's
   KERR_GENERIC when the object has none. The count is taken as 16-bit. */
ZEL_API t_zel_err object_obex_dumpout(void *x, t_symbol *s, long count, t_atom *atoms);
/* Gives the class a "get<name>" method for every attribute users may read;
   KERR_GENERIC when the class has no attributes. Build time only. */
ZEL_API t_zel_err class_dumpout_wrap(t_class *c);
ZEL_API t_zel_err class_dumpout_wrap_fn(t_object *attr, t_class *c);
/* The "get<name>" method: sends the attribute's value to the object's
   "dumpout" method; KERR_GENERIC when the value cannot be read. */
ZEL_API t_zel_err object_attr_dumpout(void *x, t_symbol *s, long count, t_atom *atoms);

/* The walk step that freezes stores and tables held in a table entry once
   the object model has started; does nothing for entries with flags. */
ZEL_API void *obex_recursive_readonly_cb(void *entry);
/* 1 once the matrix framework's eleven entry points are bound through the
   object it binds to "ruvex", else 0. Main thread. */
ZEL_API long obex_rvx_init(void);

ZEL_END_DECLS

#endif
