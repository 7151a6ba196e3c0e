/* Atom arrays: the kernel's list value, an object of the "nobox" class
   "atomarray" holding a growable block of atoms. Flag 1 makes the array own
   the objects its atoms hold (freed when they leave it); flag 2 gives it a
   read-write lock that every public operation takes (read or write), which
   the _nolock forms expect the caller to hold. Without flag 2 an array
   belongs to one thread at a time. Results: 0, -1 (KERR_GENERIC) or -4
   (KERR_OUTOFMEM); every function accepts a null array. */
#ifndef ZEL_ATOMARRAY_H
#define ZEL_ATOMARRAY_H

#include "zel/systhread.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _atomarray t_atomarray;
struct _dictionary;

enum {
  ATOMARRAY_FLAG_FREECHILDREN = 1, /* owns the objects of its atoms */
  ATOMARRAY_FLAG_USELOCK = 2       /* thread-safe: carries a lock */
};

/* Registers the class; kernel start-up. Arrays may be made before. */
ZEL_API void atomarray_init(void);

/* Copies of count atoms, or count integer 0 atoms when atoms is null;
   capacity exactly count, flags 0. Empty when its block cannot be had;
   null only when the object cannot be made. */
ZEL_API t_atomarray *atomarray_new(long count, t_atom *atoms);
/* Class destructor, reached through freeobject: owned objects, storage, lock. */
ZEL_API void atomarray_free(t_atomarray *x);

/* Capacity at least count, keeping the atoms; a smaller count cuts the
   count (the atoms beyond are not freed). 0 or KERR_OUTOFMEM. */
ZEL_API t_zel_err atomarray_reserve(t_atomarray *x, t_atom_long count);
/* Capacity equal to the count (the old block kept when no new one can be had). */
ZEL_API t_zel_err atomarray_shrink(t_atomarray *x);

/* Replaces every atom with copies; an owned object that is not among the
   new atoms is freed. 0, or -1 (count 0) when memory runs out. */
ZEL_API t_zel_err atomarray_setatoms(t_atomarray *x, long count, t_atom *atoms);
ZEL_API t_zel_err atomarray_setatoms64(t_atomarray *x, t_atom_long count, t_atom *atoms);
ZEL_API t_zel_err atomarray_setatoms_nolock(t_atomarray *x, t_atom_long count, t_atom *atoms);
/* As atomarray_setatoms with every object atom cloned ("object_clone");
   one that cannot be cloned is logged and becomes a null object atom. */
ZEL_API t_zel_err atomarray_setatoms_clone(t_atomarray *x, long count, t_atom *atoms);

/* The count and the array's own storage (not a copy; hold the read lock
   while using it when other threads may write). -1 for null arguments. */
ZEL_API t_zel_err atomarray_getatoms(t_atomarray *x, long *count, t_atom **atoms);
ZEL_API t_zel_err atomarray_getatoms64(t_atomarray *x, t_atom_long *count, t_atom **atoms);
/* Copies: into the caller's block when *count is non-zero and *atoms
   non-null (at most *count, the number copied stored), else a new kernel
   block the caller frees (-1, null and 0 when empty or out of memory). */
ZEL_API t_zel_err atomarray_copyatoms(t_atomarray *x, long *count, t_atom **atoms);
/* As atomarray_copyatoms, with object atoms cloned. */
ZEL_API t_zel_err atomarray_cloneatoms(t_atomarray *x, long *count, t_atom **atoms);
/* One atom; -1 for an index outside 0..count-1 or null arguments. */
ZEL_API t_zel_err atomarray_getindex(t_atomarray *x, long index, t_atom *atom);
/* Overwrites one atom (the old one is not freed); -1 as getindex. */
ZEL_API t_zel_err atomarray_setindex(t_atomarray *x, long index, t_atom *atom);
ZEL_API t_zel_err atomarray_setindex_nolock(t_atomarray *x, long index, t_atom *atom);
ZEL_API t_atom_long atomarray_getsize(t_atomarray *x);

/* A new array (flags 0) with copies of the atoms, sharing their objects. */
ZEL_API t_atomarray *atomarray_duplicate(t_atomarray *x);
/* A new array by atomarray_clone_to_existing; null when it cannot be made. */
ZEL_API t_atomarray *atomarray_clone(t_atomarray *x);
/* The destination gets the source's atoms with objects cloned, and the
   source's flags (plus its own lock flag). -1 for null or equal arrays or
   when memory runs out. */
ZEL_API t_zel_err atomarray_clone_to_existing(t_atomarray *source, t_atomarray *destination);

/* Adding copies; when memory runs out nothing changes. */
ZEL_API void atomarray_appendatom(t_atomarray *x, t_atom *atom);
ZEL_API void atomarray_appendatoms(t_atomarray *x, long count, t_atom *atoms);
ZEL_API void atomarray_appendatoms_nolock(t_atomarray *x, t_atom_long count, t_atom *atoms);
ZEL_API void atomarray_prependatom(t_atomarray *x, t_atom *atom);
ZEL_API void atomarray_prependatoms(t_atomarray *x, long count, t_atom *atoms);
ZEL_API void atomarray_prependatoms_nolock(t_atomarray *x, t_atom_long count, t_atom *atoms);
/* Before the atom at index (0..count; only 0 on an empty array). */
ZEL_API void atomarray_insertatom_atindex(t_atomarray *x, long index, t_atom *atom);
ZEL_API void atomarray_insertatom_atindex_nolock(t_atomarray *x, long index, t_atom *atom);

/* Removing one atom (index 0..count-1): chuck never frees its object,
   deleteindex frees it when freeobj is non-zero. */
ZEL_API void atomarray_chuckindex(t_atomarray *x, long index);
ZEL_API void atomarray_deleteindex_nolock(t_atomarray *x, long index, long freeobj);
/* Moves atoms one place without changing the count: direction < 0 pulls
   the atoms after index down over it, > 0 pushes index.. up (the last is
   lost). 0. */
ZEL_API t_zel_err atomarray_shift(t_atomarray *x, long index, long direction);
/* Count 0, storage kept, objects not freed. */
ZEL_API void atomarray_clear(t_atomarray *x);
/* Count 0, storage kept, owned objects freed. */
ZEL_API void atomarray_dispose(t_atomarray *x);
ZEL_API void atomarray_dispose_nolock(t_atomarray *x);
/* As dispose, then frees the storage. */
ZEL_API void atomarray_dispose_nolock_free(t_atomarray *x);

/* fn(&atom, arg) for each atom in order; a thread-safe array is unlocked
   around each call and the count read again after it. */
ZEL_API void atomarray_funall(t_atomarray *x, method fn, void *arg);

/* Sets the flags, making or freeing the lock as flag 2 says. */
ZEL_API void atomarray_flags(t_atomarray *x, t_atom_long flags);
ZEL_API t_atom_long atomarray_getflags(t_atomarray *x);
/* The lock taken or released, or null for an array without one. */
ZEL_API t_systhread_rwlock atomarray_rdlock(t_atomarray *x);
ZEL_API t_systhread_rwlock atomarray_rdunlock(t_atomarray *x);
ZEL_API t_systhread_rwlock atomarray_wrlock(t_atomarray *x);
ZEL_API t_systhread_rwlock atomarray_wrunlock(t_atomarray *x);

/* JSON text, through the kernel classes "jsonwriter" and "jsonreader".
   serializeblob hands the caller the writer's text handle (-1 without a
   writer); deserializeblob replaces the atoms from the text (the second
   argument is not read; -1 without a reader); getvaluetext gives a new
   kernel block of the text and its length ("[ ]" without a writer). */
ZEL_API t_zel_err atomarray_serializeblob(t_atomarray *x, t_handle *text);
ZEL_API t_zel_err atomarray_deserializeblob(t_atomarray *x, long ignored, const char *text);
ZEL_API t_zel_err atomarray_getvaluetext(t_atomarray *x, long *length, char **text);

/* Copying and cloning plain atom lists, as atomarray_copyatoms gives them. */
ZEL_API t_zel_err copyatoms(long count, t_atom *atoms, long *outcount, t_atom **outatoms);
ZEL_API t_zel_err cloneatoms(long count, t_atom *atoms, long *outcount, t_atom **outatoms);

/* Binary data in a dictionary: the atoms {length, type, text object} with
   the bytes in 6-bit characters of ".A-Za-z0-9+", lowest bits first. 0, or
   -1 when the text cannot be made or stored. */
ZEL_API t_zel_err binarydata_appendtodictionary(const char *bytes, t_atom_long length, t_symbol *key,
                                                t_symbol *type, struct _dictionary *d);
/* The bytes back in a new kernel block the caller frees, their length and
   type; -1 (outputs cleared) for a missing piece or a character outside the
   alphabet. The array is any object answering "getatoms". */
ZEL_API t_zel_err atomarray_decodebinarydata(t_object *array, char **bytes, t_atom_long *length,
                                             t_symbol **type);

ZEL_END_DECLS

#endif
