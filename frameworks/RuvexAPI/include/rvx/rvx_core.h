/* RuvexAPI core: memory, classes, objects and registration of the matrix
   framework, a thin layer over the kernel. Framework classes are kernel
   classes in the name space "ruvex"; registered framework objects are in
   "nobox", where host code finds a context or matrix by name.

   Method type codes given to rvx_class_addmethod (its list ends in 0):
     0   no arguments
     1-7 the kernel's typed arguments (7: an optional symbol)
     8   an atom list (the kernel's atomtype_gimme)
     9   called only from code (atomtype_cant)
     14  a typed wrapper that answers atoms (atomtype_gimmeback)
     67  a public atom list, delivered at once
     68  the same, queued for the main thread at low priority, from
         patchers and code alike */
#ifndef RVX_CORE_H
#define RVX_CORE_H

#include "zel/zel_types.h"

#define RVX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

enum {
  RVX_METHOD_NONE = 0,
  RVX_METHOD_GIMME = 8,
  RVX_METHOD_CANT = 9,
  RVX_METHOD_GIMMEBACK = 14,
  RVX_METHOD_PUBLIC = 67,
  RVX_METHOD_DEFER_LOW = 68
};

/* The engine's four-letter failure code "EROR", which matrix messages
   answer for refused sizes and planes. */
enum { RVX_ERR_EROR = 0x45524F52 };

/* Memory, over the kernel's blocks. rvx_freebytes takes the size given to
   rvx_getbytes. rvx_copy_bytes copies count bytes from src to dst. */
RVX_API void *rvx_getbytes(t_ptr_size size);
RVX_API void rvx_freebytes(void *ptr, t_ptr_size size);
RVX_API void *rvx_newptr(t_ptr_size size);
RVX_API void rvx_disposeptr(void *ptr);
RVX_API void rvx_copy_bytes(const void *src, void *dst, t_ptr_size count);

/* Classes. rvx_class_new's constructor argument types end in 0. Null when
   the kernel refuses the class. */
RVX_API void *rvx_class_new(t_symbol *name, method constructor, method destructor, long size, long type, ...);
RVX_API t_zel_err rvx_class_addmethod(void *c, method m, const char *name, ...);
RVX_API t_zel_err rvx_class_addattr(void *c, t_object *attr);
/* Messages the class lacks go to the object held at the byte offset. The
   interface class is looked up in "ruvex" now: an unregistered name is an
   error (posted) and nothing is stored. */
RVX_API t_zel_err rvx_class_addinterface(void *c, t_symbol *interfacename, long offset, long flags);
RVX_API t_zel_err rvx_class_addtypedwrapper(void *c, method m, const char *name, ...);
/* Marks a message as one a box may run from its creation arguments. */
RVX_API t_zel_err rvx_class_method_addargsafe(void *c, const char *name);
RVX_API long rvx_class_method_isargsafe(void *c, t_symbol *name);
RVX_API t_zel_err rvx_class_register(void *c);
RVX_API void *rvx_class_findbyname(t_symbol *name);
RVX_API t_object *rvx_class_attr_get(void *c, t_symbol *name);

/* Objects. rvx_object_new and rvx_object_new_imp answer the constructor's
   result, or null for an unknown class. */
RVX_API void *rvx_object_alloc(void *c);
RVX_API void *rvx_object_new(t_symbol *classname, ...);
RVX_API void *rvx_object_new_imp(t_symbol *classname, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6,
                                 void *a7, void *a8);
/* Clients attached to the object hear "free" before it goes. */
RVX_API t_zel_err rvx_object_free(void *x);
/* A message the object's class lacks reaches its interface objects; one
   that none has answers null (typed: KERR_GENERIC) and does nothing. */
RVX_API void *rvx_object_method(void *x, t_symbol *s, ...);
RVX_API void *rvx_object_method_imp(void *x, t_symbol *s, void *a1, void *a2, void *a3, void *a4, void *a5,
                                    void *a6, void *a7, void *a8);
RVX_API t_zel_err rvx_object_method_typed(void *x, t_symbol *s, long count, t_atom *atoms, t_atom *result);
/* The object's own method (not its interfaces'); rvx_method_false, the
   framework's one no-method function, when it has none, so callers test a
   selector by comparing with it. rvx_method_false does nothing, answers null. */
RVX_API method rvx_object_getmethod(void *x, t_symbol *s);
RVX_API void *rvx_method_false(void *x);
RVX_API t_symbol *rvx_object_classname(void *x);
RVX_API t_object *rvx_object_attr_get(void *x, t_symbol *name);

/* The list class "rvx_linklist": rvx_object_new answers a kernel list
   (zel/linklist.h calls work on it) owning its elements as objects. Code
   messages: "append" (element), "getindex" (index; null past the end),
   "insertindex" (element, index; past the end appends, a negative index is
   refused and the element stays the caller's), "deleteindex" (index; frees
   the element; past the end nothing), "chuckindex" (index; unlinks
   without freeing), "getsize", "clear", "chuck" (frees the list, not its
   elements), "funall" (function, argument). Index results are -1 when
   refused. Freeing the list frees its elements. */

/* Registration in "nobox". rvx_object_register answers the registered
   object (an object already holding the name wins). */
RVX_API void *rvx_object_register(void *x, t_symbol *name);
RVX_API t_zel_err rvx_object_unregister(void *x);
RVX_API void *rvx_object_findregistered(t_symbol *name);
/* The registered name, or null. */
RVX_API t_symbol *rvx_object_findregisteredbyptr(void *x);
RVX_API void *rvx_object_attach(t_symbol *name, void *client);
RVX_API t_zel_err rvx_object_detach(t_symbol *name, void *client);
RVX_API t_zel_err rvx_object_notify(void *x, t_symbol *message, void *data);
RVX_API void rvx_object_error(void *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
RVX_API void rvx_object_post(void *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
RVX_API t_symbol *rvx_symbol_unique(void);

#ifdef __cplusplus
}
#endif

#endif
