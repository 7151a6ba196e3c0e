/* Dictionaries: the kernel's ordered map from symbols to one atom each, an
   object of the "nobox" class "dictionary" keeping its entries in insertion
   order, with a hash table beside them only once the host asks for one.
   Storing under a present key replaces the value in place. Lists are stored
   as one atom array; texts as t_string objects, which converting reads turn
   into symbols for good. Values are freed by their entry's free flags
   (ownflag_*): objects with flags 0 belong to the dictionary, flags 1 or 2
   are references never freed, 4 frees the value word as a kernel block.
   Every call takes the dictionary's recursive mutex, unless read-only mode
   switched locking off; pointers handed out point into the dictionary and
   are used under dictionary_transaction_lock when other threads may change
   it. A null dictionary gives -1 (0 from the counts and tests, null from
   constructors). Clients attached to the dictionary's hash table are told
   "hashtab_entry_new", "hashtab_entry_free" and "hashtab_free". Values a
   dictionary lets go of (replaced, removed, cleared, freed with it) are
   freed after its lock is released, as lists and hash tables free theirs. */
#ifndef ZEL_DICTIONARY_H
#define ZEL_DICTIONARY_H

#include "zel/class.h"
#include "zel/zel_types.h"

struct binbuf;

ZEL_BEGIN_DECLS

typedef struct _dictionary t_dictionary;
typedef struct _dictionary_entry t_dictionary_entry;

/* Store flag: clone an object value first (only when the flags equal it). */
enum { dictflag_clone = 0x2000 };

/* Registers "dictionary" and "dictionary_entry"; kernel start-up. */
ZEL_API void dictionary_initclass(void);

/* ---- creation and lifetime ---- */

ZEL_API t_dictionary *dictionary_new(void);
/* size slots (59 for 0 or less, an even size raised by one); null when
   memory runs out. */
ZEL_API t_dictionary *dictionary_new_hashsize(long size);
/* Class destructor, reached through freeobject: values by their flags. */
ZEL_API void dictionary_free(t_dictionary *d);
/* Non-zero switches every lock off (one thread at a time); 0. */
ZEL_API t_zel_err dictionary_readonly(t_dictionary *d, long flag);
/* Takes and releases the mutex whatever the mode, to group calls. */
ZEL_API t_zel_err dictionary_transaction_lock(t_dictionary *d);
ZEL_API t_zel_err dictionary_transaction_unlock(t_dictionary *d);

/* ---- storing: 0, or -1 (nothing stored, the caller keeps its value) ---- */

/* flags as above; dictflag_clone stores a clone, or, for an object that
   gives none, the object itself as a reference (logged). */
ZEL_API t_zel_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *atom, long flags);
ZEL_API t_zel_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *atom);
ZEL_API t_zel_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value);
ZEL_API t_zel_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value);
ZEL_API t_zel_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value);
/* The dictionary owns the object. */
ZEL_API t_zel_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value);
ZEL_API t_zel_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, long flags);
/* A new t_string of the text. */
ZEL_API t_zel_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *text);
/* Only objects of class "atomarray" / "dictionary"; owned. */
ZEL_API t_zel_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *array);
ZEL_API t_zel_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *sub);
/* Any number of atoms as one atom array, which owns their objects unless
   the flags hold 1 or 2 (8192: owns clones of them). */
ZEL_API t_zel_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long count, const t_atom *atoms,
                                               long flags);
ZEL_API t_zel_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long count, const t_atom *atoms);
/* The atoms of a message list, separators included, as an atom array;
   -1 for an empty list. */
ZEL_API t_zel_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, struct binbuf *list);

/* ---- reading: 0 when the key is present, -1 otherwise ---- */

/* The stored atom after a converting read (a t_string becomes a symbol). */
ZEL_API t_zel_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *atom);
ZEL_API t_zel_err dictionary_getatom_ext(t_dictionary *d, t_symbol *key, long convert, t_atom *atom);
ZEL_API t_zel_err dictionary_getatom_unchanged(t_dictionary *d, t_symbol *key, t_atom *atom);
/* Numbers converted as atom_getlong / atom_getfloat convert them. */
ZEL_API t_zel_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value);
ZEL_API t_zel_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value);
/* -1 with the empty symbol for a value that is not a symbol. */
ZEL_API t_zel_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value);
/* The stored object (null first); -1 when the value is no object. */
ZEL_API t_zel_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value);
ZEL_API t_zel_err dictionary_getobject_ext(t_dictionary *d, t_symbol *key, long convert, t_object **value);
/* -1 when the value is not of that class. */
ZEL_API t_zel_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **array);
ZEL_API t_zel_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **sub);
/* A pointer into the dictionary: an atom array's own atoms, else the one
   stored atom. */
ZEL_API t_zel_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms);
ZEL_API t_zel_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *count, t_atom **atoms);
/* With a null extra, count 1 and the entry's own atom (arrays not expanded). */
ZEL_API t_zel_err dictionary_getatoms_ext2(t_dictionary *d, t_symbol *key, long convert, long *count, t_atom **atoms,
                                           void *extra);
/* Copies (objects shared): into the caller's block when *count and *atoms
   are given, else a new kernel block the caller frees (-1 when empty). */
ZEL_API t_zel_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms);
ZEL_API t_zel_err dictionary_copyatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *count,
                                           t_atom **atoms);
ZEL_API long dictionary_hasentry(t_dictionary *d, t_symbol *key);
ZEL_API t_atom_long dictionary_getentrycount(t_dictionary *d);
/* 1 when the value is of that class; the first two convert a text. */
ZEL_API long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key);
ZEL_API long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key);
ZEL_API long dictionary_entryisstring(t_dictionary *d, t_symbol *key);

/* ---- entries, as dictionary_funall hands them out ---- */

ZEL_API t_dictionary_entry *dictionary_entry_new(t_symbol *key, const t_atom *value, t_atom_long flags);
/* Class destructor: frees the value by the entry's flags. */
ZEL_API void dictionary_entry_free(t_dictionary_entry *entry);
ZEL_API t_symbol *dictionary_entry_getkey(t_dictionary_entry *entry);
/* The stored atom, unchanged. */
ZEL_API void dictionary_entry_getvalue(t_dictionary_entry *entry, t_atom *value);
/* An atom array's atoms, else the one atom; texts converted. */
ZEL_API void dictionary_entry_getvalues(t_dictionary_entry *entry, long *count, t_atom **atoms);
ZEL_API void dictionary_entry_getvalues_ext(t_dictionary_entry *entry, long convert, long *count, t_atom **atoms);

/* ---- keys and walks ---- */

/* A new block of the keys (null when there are none), freed with
   dictionary_freekeys: in hash-table order, or in insertion order. */
ZEL_API t_zel_err dictionary_getkeys(t_dictionary *d, long *count, t_symbol ***keys);
ZEL_API t_zel_err dictionary_getkeys_ordered(t_dictionary *d, long *count, t_symbol ***keys);
ZEL_API t_zel_err dictionary_freekeys(t_dictionary *d, long count, t_symbol **keys);
/* fn(entry, arg) for every entry in insertion order, under the lock; fn
   may call back into the dictionary. */
ZEL_API void dictionary_funall(t_dictionary *d, method fn, void *arg);

/* ---- removing ---- */

/* Removes the entry and frees its value by its flags. */
ZEL_API t_zel_err dictionary_deleteentry(t_dictionary *d, t_symbol *key);
/* index >= 0 on an atom array of two atoms or more removes only that atom
   (freed when the array owns it); otherwise the whole entry. */
ZEL_API t_zel_err dictionary_deleteentry_ex(t_dictionary *d, t_symbol *key, long index);
/* Removes the entry without freeing its value. */
ZEL_API t_zel_err dictionary_chuckentry(t_dictionary *d, t_symbol *key);
/* Removes every entry (values by their flags); a new 59-slot table. */
ZEL_API t_zel_err dictionary_clear(t_dictionary *d);

/* ---- copying: objects are cloned, references (flags 1, 2) stay references ---- */

/* A new dictionary with the entries in order; null when it cannot be made. */
ZEL_API t_dictionary *dictionary_clone(t_dictionary *d);
/* The target cleared first. -1 for a null or the same dictionary. */
ZEL_API t_zel_err dictionary_clone_to_existing(t_dictionary *source, t_dictionary *target);
/* Every entry, replacing equal keys in place. */
ZEL_API t_zel_err dictionary_copy_to_existing(t_dictionary *source, t_dictionary *target);
ZEL_API t_zel_err dictionary_merge_to_existing(t_dictionary *source, t_dictionary *target);
/* Only keys the target holds. */
ZEL_API t_zel_err dictionary_copy_nonunique_to_existing(t_dictionary *source, t_dictionary *target);
/* Only keys the target lacks (target first). */
ZEL_API t_zel_err dictionary_copyunique(t_dictionary *target, t_dictionary *source);
/* Only the keys of a null-terminated array. */
ZEL_API t_zel_err dictionary_copyentries(t_dictionary *source, t_dictionary *target, t_symbol **keys);

/* ---- blobs and prototypes ---- */

/* JSON text through the kernel class "jsonwriter": a handle the caller
   owns; the writer's result, -1 without a writer. */
ZEL_API t_zel_err dictionary_serializeblob(t_dictionary *d, t_handle *blob);
/* Parses JSON text through "jsonreader" (length unused) and, when it gives
   a dictionary, takes its contents; the parse result, -1 without a reader. */
ZEL_API t_zel_err dictionary_deserializeblob(t_dictionary *d, long length, const char *text);
/* The class's read-only prototype dictionary, made on first use; the
   class keeps it. Null for a null class. */
ZEL_API t_dictionary *dictionary_prototypefromclass(t_class *c);

ZEL_END_DECLS

#endif
