/* The kernel's doubly linked list of pointer-sized values. A list is an
   object of the "nobox" class "linklist" and carries its own lock, chosen
   when it is made: 0 a plain mutex, 1 a read-write lock, anything else none.
   Walks call their callbacks with the lock released; a removal asked for
   during a walk happens at once for the element under visit and is deferred
   for any other element until the last running walk ends. Values the list
   frees (removed, cleared, freed with it) are freed after its lock is
   released, so a value's destructor may use the list.
   Every function accepts a null list and then returns -1, 0 or null. */
#ifndef ZEL_LINKLIST_H
#define ZEL_LINKLIST_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Free flags, shared by lists, elements, hash tables and their entries.
   A held value is freed only when no flag that applies holds 1 or 2: as a
   kernel memory block when 4 applies, otherwise with freeobject. */
enum {
  ownflag_object = 0,
  ownflag_reference = 1,
  ownflag_data = 2,
  ownflag_memory = 4,
  ownflag_silent = 0x100
};

typedef struct _linklist t_linklist;
typedef struct _llelem t_llelem;

/* A test or order function of two values: non-zero means "matches" or
   "belongs before". Called with the list's lock held. */
typedef long (*t_cmpfn)(void *a, void *b);

/* Making and destroying. Null when memory runs out. */
ZEL_API t_linklist *linklist_new(void);
ZEL_API t_linklist *linklist_new_locktype(long locktype);
/* A mutex list; the mutex is made only when readonly is 0. */
ZEL_API t_linklist *linklist_new_readonly(long readonly);
/* Class destructor, reached through freeobject: clears, then drops the lock. */
ZEL_API void linklist_free(t_linklist *x);
/* Frees the list without freeing any value. */
ZEL_API void linklist_chuck(t_linklist *x);
/* Removes every element, freeing values by the flags; the list stays usable. */
ZEL_API void linklist_clear(t_linklist *x);

/* Settings and queries. */
ZEL_API void linklist_flags(t_linklist *x, long flags);
ZEL_API t_atom_long linklist_getflags(t_linklist *x);
/* Sets the flags of the element holding the value; 0. */
ZEL_API long linklist_objptrflags(t_linklist *x, void *value, long flags);
/* The flags of the element holding the value, 0 when none holds it. */
ZEL_API long linklist_getobjptrflags(t_linklist *x, void *value);
/* Read-only mutex lists take no lock; switching on waits for operations
   under way. Switching off a list made without a lock makes its lock. */
ZEL_API void linklist_readonly(t_linklist *x, long readonly);
/* Non-zero while a walk runs; read without locking. */
ZEL_API long linklist_isiterating(t_linklist *x);
/* Number of elements, emptied ones waiting for removal included; no lock. */
ZEL_API t_atom_long linklist_getsize(t_linklist *x);

/* Adding. -1 or null for a null list or when no element can be allocated. */
ZEL_API t_atom_long linklist_append(t_linklist *x, void *value);
ZEL_API void linklist_append_unique(t_linklist *x, void *value);
/* Index 0 or below inserts first (0); an index inside inserts before that
   position (the index); past the end appends and answers count - 1. */
ZEL_API t_atom_long linklist_insertindex(t_linklist *x, void *value, long index);
/* Before the first value v with cmp(value, v) non-zero, else last; the index. */
ZEL_API t_atom_long linklist_insert_sorted(t_linklist *x, void *value, t_cmpfn cmp);
/* Next to the element holding anchor; null when none holds it. */
ZEL_API t_llelem *linklist_insertafterobjptr(t_linklist *x, void *value, void *anchor);
ZEL_API t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *value, void *anchor);

/* Finding and reading. */
ZEL_API void *linklist_getindex(t_linklist *x, long index);
ZEL_API t_atom_long linklist_objptr2index(t_linklist *x, void *value);
ZEL_API t_llelem *linklist_objptr2nodeptr(t_linklist *x, void *value);
/* The first value v with test(v, arg) non-zero goes to *out; its index or -1. */
ZEL_API t_atom_long linklist_findfirst(t_linklist *x, void **out, t_cmpfn test, void *arg);
/* A new list of every matching value in *out; *out stays null when none. */
ZEL_API void linklist_findall(t_linklist *x, t_linklist **out, t_cmpfn test, void *arg);
ZEL_API long linklist_match(void *a, void *b);
/* In a hash table's slot list: the first entry whose key is the key. */
ZEL_API t_atom_long linklist_findfirst_hashkey(t_linklist *x, void **out, t_symbol *key);
/* The neighbour of the element holding value (null at the ends); 0. */
ZEL_API long linklist_prev(t_linklist *x, void *value, void **out);
ZEL_API long linklist_next(t_linklist *x, void *value, void **out);
ZEL_API long linklist_last(t_linklist *x, void **out);
/* Up to limit values into the caller's array; the number copied, -1 for a
   null array or an empty list. */
ZEL_API t_atom_long linklist_makearray(t_linklist *x, void **array, long limit);
ZEL_API t_atom_long linklist_makeatomarray(t_linklist *x, long limit, t_atom *atoms);

/* Removing. Removals deferred by a running walk answer -1. */
ZEL_API t_atom_long linklist_chuckindex(t_linklist *x, long index);
ZEL_API long linklist_chuckobject(t_linklist *x, void *value);
ZEL_API t_atom_long linklist_chuckptr(t_linklist *x, t_llelem *element);
/* Unlinks an element without freeing anything (the caller owns it then). */
ZEL_API t_atom_long linklist_removenode(t_linklist *x, t_llelem *element);
ZEL_API t_atom_long linklist_deleteindex(t_linklist *x, long index);
ZEL_API long linklist_deleteobject(t_linklist *x, void *value);
/* Removes every value v with test(v, arg) non-zero; flags 1: free nothing. */
ZEL_API void linklist_prune(t_linklist *x, t_cmpfn test, void *arg, long flags);

/* Rearranging. */
ZEL_API long linklist_substitute(t_linklist *x, void *value, void *newvalue);
ZEL_API t_llelem *linklist_moveafterobjptr(t_linklist *x, void *value, void *anchor);
ZEL_API t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *value, void *anchor);
ZEL_API void linklist_swap(t_linklist *x, long a, long b);
ZEL_API void linklist_reverse(t_linklist *x);
/* n > 0: the last becomes first n times; n < 0: the first becomes last. */
ZEL_API void linklist_rotate(t_linklist *x, long n);
ZEL_API void linklist_shuffle(t_linklist *x);
/* Merge sort of the links; allocates nothing; the list is locked throughout. */
ZEL_API void linklist_sort(t_linklist *x, t_cmpfn cmp);
ZEL_API long linklist_issorted(t_linklist *x, t_cmpfn cmp);

/* Walking. Callbacks run with the lock released and may change the list. */
ZEL_API t_zel_err linklist_funall(t_linklist *x, method fn, void *arg);
/* Stops at the first non-zero result of fn; 1 when stopped. */
ZEL_API long linklist_funall_break(t_linklist *x, method fn, void *arg);
ZEL_API long linklist_funall_imp(t_linklist *x, method fn, void *arg, long stop);
ZEL_API void *linklist_funindex(t_linklist *x, long index, method fn, void *arg);
/* Sends the selector with up to eight pointer-sized arguments to every value;
   nothing is sent when the list flags hold 2 or 4. */
ZEL_API void linklist_methodall(t_linklist *x, t_symbol *s, ...);
ZEL_API void linklist_methodall_imp(t_linklist *x, t_symbol *s, void *a1, void *a2, void *a3,
                                    void *a4, void *a5, void *a6, void *a7, void *a8);
ZEL_API void *linklist_methodindex(t_linklist *x, t_atom_long index, t_symbol *s, ...);
ZEL_API void *linklist_methodindex_imp(t_linklist *x, t_atom_long index, t_symbol *s, void *a1,
                                       void *a2, void *a3, void *a4, void *a5, void *a6, void *a7);

ZEL_END_DECLS

#endif
