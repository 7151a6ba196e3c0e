/* The kernel's map from interned symbols to pointer-sized values: an object
   of the "nobox" class "hashtab". A key's address is its hash: slot = the
   address modulo the (odd) slot count; each slot is a linklist of entries,
   made on first use, so the table shares the list's locking and walk rules.
   Attached clients are told "hashtab_entry_new", "hashtab_entry_free" and
   "hashtab_free" unless the table or entry is silent (ownflag_silent).
   Stores of one key from several threads must be serialised by the caller.
   Replaced and removed values are freed after the slot's lock is released.
   Every function except hashtab_setslotcount accepts a null table. */
#ifndef ZEL_HASHTAB_H
#define ZEL_HASHTAB_H

#include "zel/linklist.h"

ZEL_BEGIN_DECLS

typedef struct _hashtab t_hashtab;

/* One entry, as walks and hashtab_lookupentry hand it out. */
typedef struct _hashtab_entry {
  t_object ob;
  t_symbol *key;
  t_object *value;
  t_atom_long flags;
  t_hashtab *owner;
} t_hashtab_entry;

/* Store flags of hashtab_storeflags, never kept in the entry. */
enum {
  storeflag_append = 0x20000000, /* add an entry even when the key is present */
  storeflag_unique = 0x40000000  /* refuse a present key: -1 and a log line */
};

/* 59 slots for 0 or less, an even count raised by one; null when memory
   runs out. */
ZEL_API t_hashtab *hashtab_new(long slotcount);
/* Stores with flags 0: the table frees a replaced or removed value. */
ZEL_API t_zel_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *value);
/* Stores plain data (flags ownflag_data), never freed. */
ZEL_API t_zel_err hashtab_storelong(t_hashtab *x, t_symbol *key, t_atom_long value);
ZEL_API t_zel_err hashtab_storesym(t_hashtab *x, t_symbol *key, t_symbol *value);
/* 0, or -1 for a null table or a refused storeflag_unique store. A replaced
   value is freed unless the table or old entry flags hold 1 or 2. */
ZEL_API t_zel_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *value, long flags);
/* Replaces without freeing the old value or touching the entry's flags. */
ZEL_API t_zel_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *value);
/* 0 and the value of the key's first entry, or -1 and null. */
ZEL_API t_zel_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **value);
ZEL_API t_zel_err hashtab_lookuplong(t_hashtab *x, t_symbol *key, t_atom_long *value);
ZEL_API t_zel_err hashtab_lookupsym(t_hashtab *x, t_symbol *key, t_symbol **value);
ZEL_API t_zel_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **value, long *flags);
ZEL_API t_zel_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **entry);
ZEL_API t_zel_err hashtab_keyflags(t_hashtab *x, t_symbol *key, long flags);
ZEL_API long hashtab_getkeyflags(t_hashtab *x, t_symbol *key);
/* Removes the key's first entry, freeing its value by the flags; -1 when absent. */
ZEL_API t_zel_err hashtab_delete(t_hashtab *x, t_symbol *key);
/* Removes it without freeing the value. */
ZEL_API t_zel_err hashtab_chuckkey(t_hashtab *x, t_symbol *key);
/* Frees every entry (values by the flags); answers -1 in every case. */
ZEL_API t_zel_err hashtab_clear(t_hashtab *x);
/* Frees the table without freeing any value; answers -1 in every case. */
ZEL_API t_zel_err hashtab_chuck(t_hashtab *x);
/* Class destructor, reached through freeobject. */
ZEL_API void hashtab_free(t_hashtab *x);
ZEL_API t_atom_long hashtab_getsize(t_hashtab *x);
/* With *count 0 or keys null, a new block of every key that the caller frees
   with sysmem_freeptr; otherwise fills the caller's array up to *count. */
ZEL_API t_zel_err hashtab_getkeys(t_hashtab *x, long *count, t_symbol ***keys);
/* fn(entry, arg) for every entry, slot by slot; callbacks may change the table. */
ZEL_API t_zel_err hashtab_funall(t_hashtab *x, method fn, void *arg);
ZEL_API t_zel_err hashtab_funall_sorted(t_hashtab *x, method fn, void *arg, t_cmpfn cmp);
ZEL_API t_zel_err hashtab_findfirst(t_hashtab *x, void **value, t_cmpfn test, void *arg);
/* The selector to every value that is an object, unless flags hold 2 or 4. */
ZEL_API t_zel_err hashtab_methodall(t_hashtab *x, t_symbol *s, ...);
ZEL_API t_zel_err hashtab_methodall_imp(t_hashtab *x, t_symbol *s, void *a1, void *a2, void *a3,
                                        void *a4, void *a5, void *a6, void *a7);
/* fn(value, arg) for every value that is an object. */
ZEL_API t_zel_err hashtab_objfunall(t_hashtab *x, method fn, void *arg);
/* Appends every value (or entry) to the list, making one when none is given. */
ZEL_API t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *list);
ZEL_API t_linklist *hashtab_entriestolinklist(t_hashtab *x, t_linklist *list);
/* Moves every entry to a new slot count; no notification. */
ZEL_API t_zel_err hashtab_setslotcount(t_hashtab *x, long slotcount);
ZEL_API void hashtab_readonly(t_hashtab *x, long readonly);
ZEL_API void hashtab_flags(t_hashtab *x, long flags);
ZEL_API t_atom_long hashtab_getflags(t_hashtab *x);
/* Posts the slot statistics to the console. */
ZEL_API void hashtab_print(t_hashtab *x);
/* An entry with flags 0 and no owner. */
ZEL_API t_hashtab_entry *hashtab_entry_new(t_symbol *key, t_object *value);
ZEL_API void hashtab_entry_free(t_hashtab_entry *x);

ZEL_END_DECLS

#endif
