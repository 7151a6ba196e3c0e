/* Direct method calls: by selector with up to eight pointer-sized
   arguments, by selector with atoms and an optional result atom, or by
   fetching a method's function once. No locks; class tables are read as
   they stand. */
#ifndef ZEL_OBJECT_METHOD_H
#define ZEL_OBJECT_METHOD_H

#include "zel/class.h"

ZEL_BEGIN_DECLS

/* The method's result, or 0 when there is none (silently). A selector that
   names an attribute calls its accessor (a setter then notifies
   "attr_modified"). Floating-point values cannot be passed this way. */
ZEL_API void *object_method(void *x, t_symbol *s, ...);
ZEL_API void *object_method_imp(void *x, void *s, void *a1, void *a2, void *a3, void *a4, void *a5,
                                void *a6, void *a7, void *a8);
/* Calls the method with atoms: 0 after a call, -1 when nothing was called,
   the method's own result for a method answering through the result atom
   (cleared first; may be null). A null selector is taken from the atoms. */
ZEL_API t_zel_err object_method_typed(void *x, t_symbol *s, long count, t_atom *atoms, t_atom *result);
/* The same with a record already looked up; -1 for a null record. */
ZEL_API t_zel_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, long count,
                                         t_atom *atoms, t_atom *result);
/* The function for the selector; method_false when there is none (null for
   an old-style object that lacks it). */
ZEL_API method object_getmethod(void *x, t_symbol *s);
/* For repeated calls: the function (nullfn when none) and the object to
   call it on (the object, or the one its "decorator" forwards to). */
ZEL_API method object_method_direct_getmethod(void *x, t_symbol *s);
ZEL_API void *object_method_direct_getobject(void *x, t_symbol *s);
/* Do-nothing methods answering 1 and 0. */
ZEL_API void *method_true(void *x);
ZEL_API void *method_false(void *x);

ZEL_END_DECLS

#endif
