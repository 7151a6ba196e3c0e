/* Subclasses: a class derived at run time from another, built through its
   superclass's constructor, and calls of the superclass's (or the current
   class's) methods on an instance. While a super call runs, the object's
   current class for the calling thread is the class that call reached, so
   a further super call climbs one more step. */
#ifndef ZEL_CLASS_SUPER_H
#define ZEL_CLASS_SUPER_H

#include "zel/class.h"

ZEL_BEGIN_DECLS

struct _dictionary;

/* Copies the superclass's methods, attributes, header marks, flags and
   store offset into the subclass and links the two; call it after class_new
   of the subclass and before the subclass's own methods. 0. */
ZEL_API t_zel_err class_subclass(t_class *superclass, t_class *subclass);
/* Runs the superclass's constructor (up to eight pointer-sized arguments)
   so that its object_alloc hands out an instance of the class; the
   constructor's result, or null when there is no superclass or constructor. */
ZEL_API void *class_super_construct(t_class *c, ...);
ZEL_API void *class_super_construct_imp(t_class *c, void *a1, void *a2, void *a3, void *a4, void *a5,
                                        void *a6, void *a7, void *a8);
/* Sets the object's current class for this thread; KERR_GENERIC for a null
   object. */
ZEL_API t_zel_err object_class_stack_set(t_object *x, t_class *c);
/* Calls the method of the current class's superclass; 0 and an error line
   when there is none. */
ZEL_API void *object_super_method(t_object *x, t_symbol *s, ...);
ZEL_API void *object_super_method_imp(t_object *x, t_symbol *s, void *a1, void *a2, void *a3, void *a4,
                                      void *a5, void *a6, void *a7, void *a8);
/* Calls the current class's own method; null and an error line when none. */
ZEL_API void *object_this_method(t_object *x, t_symbol *s, ...);
ZEL_API void *object_this_method_imp(t_object *x, t_symbol *s, void *a1, void *a2, void *a3, void *a4,
                                     void *a5, void *a6, void *a7, void *a8);
/* The superclass's function for the selector, or method_false. */
ZEL_API method object_super_getmethod(t_object *x, t_symbol *s);

/* Adds a transform: the method name (typed arguments; fn, or
   object_transform_parse when null) whose method object carries the
   symbols "transform" (the dictionary text, quoted when it holds a space),
   "transformlabel" (quoted the same way) and "transformenabler" (the
   enabler message's name). Absent texts add nothing. */
ZEL_API t_zel_err class_addtransform(t_class *c, method fn, const char *name, const char *enabler,
                                     const char *label, const char *transform);
/* The dictionary made from the selector's "transform" text (*d null when
   the method has none). */
ZEL_API void object_transform_parse(t_object *x, t_symbol *selector, struct _dictionary **d);

ZEL_END_DECLS

#endif
