/* Direct method calls: by selector with up to eight pointer-sized
   arguments, or by fetching a method's function once. No locks; class
   tables are read as they stand. */
#ifndef ZEL_OBJECT_METHOD_H
#define ZEL_OBJECT_METHOD_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The method's result, or 0 when there is none (silently). Floating-point
   values cannot be passed this way. */
ZEL_API void *object_method(void *x, t_symbol *s, ...);
ZEL_API void *object_method_imp(void *x, void *s, void *a1, void *a2, void *a3, void *a4, void *a5,
                                void *a6, void *a7, void *a8);
/* The function for the selector; method_false when there is none. */
ZEL_API method object_getmethod(void *x, t_symbol *s);
/* Do-nothing methods answering 1 and 0. */
ZEL_API void *method_true(void *x);
ZEL_API void *method_false(void *x);

ZEL_END_DECLS

#endif
