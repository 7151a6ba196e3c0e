/* Objects: allocation with the common header, creation by class name,
   retain and release, freeing in its fixed order, cloning, and the small
   kernel classes "method_object", "mutex_object", "object_reference" and
   "objectdeletionwatcher". Every message path checks the magic word first;
   a freed object has it cleared. */
#ifndef ZEL_OBJECT_H
#define ZEL_OBJECT_H

#include "zel/class.h"

ZEL_BEGIN_DECLS

/* A new instance with the header filled in and the rest cleared (unless the
   class fills every field itself); null for an instance size of 0 or when
   memory runs out. */
ZEL_API void *object_alloc(t_class *c);
/* Finds the class by name (loading it when needed) and calls its
   constructor with up to eight pointer-sized arguments; null when none. */
ZEL_API void *object_new(t_symbol *space, t_symbol *name, ...);
ZEL_API void *object_new_imp(t_symbol *space, t_symbol *name, void *a1, void *a2, void *a3,
                             void *a4, void *a5, void *a6, void *a7, void *a8);
/* The constructor called with atoms converted to its argument types. */
ZEL_API void *object_new_typed(t_symbol *space, t_symbol *name, long count, t_atom *atoms);
ZEL_API void *object_new_typed_flags(t_symbol *space, t_symbol *name, long count, t_atom *atoms,
                                     long flags);
/* The dictionary held by the first atom, or null. */
ZEL_API t_object *object_dictionaryarg(long count, t_atom *atoms);
/* The dictionary a dictionary-constructor class's constructor receives: the
   first argument's, else a clone of the (patcher's overridden) prototype,
   filled from the arguments; *made is 1 when it was built here and belongs
   to the caller. Null when there is none. */
ZEL_API struct _dictionary *object_dictionary_fromnewargs(t_object *patcher, t_class *c, long count, t_atom *atoms,
                                                        long flags, char *made);

/* Ends an object unless retains or registrations still hold it. A null or
   freed object is reported ("freeobject: %lx: bad object") and left alone. */
ZEL_API void freeobject(t_object *x);
/* freeobject; KERR_BADPTR for a null object or one whose first word is null. */
ZEL_API t_zel_err object_free(void *x);
/* freeobject; null. */
ZEL_API void *object_release(t_object *x);
/* One more holder; each retain is matched by one release. KERR_GENERIC for
   an invalid object or one that can keep no extension store. */
ZEL_API t_zel_err object_retain(t_object *x);

/* Cloning. */
ZEL_API t_object *object_clone(t_object *x);
ZEL_API t_object *object_clone_generic(t_object *x);
ZEL_API long class_clonable(t_class *c);
ZEL_API long object_clonable(t_object *x);

/* Values through the "getvalueof" and "setvalueof" methods. */
ZEL_API t_zel_err object_getvalueof(t_object *x, long *count, t_atom **atoms);
ZEL_API t_zel_err object_setvalueof(t_object *x, long count, t_atom *atoms);
ZEL_API t_zel_err object_getvalueof_ext(t_object *x, long *count, t_atom **atoms, long flags);
ZEL_API t_zel_err object_setvalueof_ext(t_object *x, long count, t_atom *atoms, long flags);
/* One symbol atom "object (<class name>)"; allocates it when none is given. */
ZEL_API t_zel_err object_getvalueof_default(t_object *x, long *count, t_atom **atoms);

/* Predicates and accessors. */
ZEL_API t_class *object_class(void *x);
/* The class name, or the empty symbol for null. */
ZEL_API t_symbol *object_classname(void *x);
ZEL_API long object_classname_compare(void *x, t_symbol *name);
/* 1 for null or a wrong magic word. */
ZEL_API long object_isnogood(void *x);
ZEL_API long isnewex(t_object *x);
/* Number of freeobject calls in progress on every thread. */
ZEL_API long within_freeobject(void);
ZEL_API void object_zero(void);
/* The sub-patcher at *index through the object's "subpatcher" method. */
ZEL_API void *object_subpatcher(t_object *x, long *index, void *arg);

/* "method_object": one method record in an object. */
ZEL_API t_object *method_object_new(method m, const char *name, ...);
ZEL_API t_object *method_object_new_messlist(t_messlist *record);
ZEL_API void method_object_free(t_object *x);
ZEL_API t_symbol *method_object_getname(t_object *x);
ZEL_API void method_object_setname(t_object *x, t_symbol *name);
ZEL_API t_messlist *method_object_getmesslist(t_object *x);
ZEL_API void method_object_setmesslist(t_object *x, t_messlist *record);
ZEL_API method method_object_getmethod(t_object *x);
ZEL_API void method_object_setmethod(t_object *x, method m);

/* "mutex_object": flags 2 recursive, 1 error-checking, else normal. */
ZEL_API t_object *mutex_object_new(long flags);
ZEL_API void mutex_object_free(t_object *x);
/* One recursive mutex per object, made on first use; the lock call's result. */
ZEL_API t_zel_err object_attr_lock(t_object *x);
/* KERR_GENERIC when the object has no lock yet. */
ZEL_API t_zel_err object_attr_unlock(t_object *x);

/* "object_reference": forwards the calls it does not know to its object. */
ZEL_API t_object *object_reference_new(t_object *x);
ZEL_API void object_reference_free(t_object *x);
ZEL_API t_object *object_reference_decorator(t_object *x, t_symbol *selector);

/* "objectdeletionwatcher": tells whether its object was freed. */
ZEL_API t_object *objectdeletionwatcher_new(t_object *x);
ZEL_API void objectdeletionwatcher_free(t_object *watcher);
ZEL_API t_zel_err objectdeletionwatcher_notify(t_object *watcher, t_symbol *name,
                                               t_symbol *message, void *sender, void *data);
ZEL_API long objectdeletionwatcher_wasobjectdeleted(t_object *watcher);

ZEL_END_DECLS

#endif
