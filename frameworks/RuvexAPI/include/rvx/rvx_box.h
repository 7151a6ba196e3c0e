/* The box side of engine objects: a patcher box keeps its engine object and
   its dump outlet in its extension store, and may take messages that run
   later on the main thread at low priority. */
#ifndef RVX_BOX_H
#define RVX_BOX_H

#include "rvx/rvx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the box class its extension store at offset (a t_object pointer in
   the instance). */
RVX_API void zel_rvx_class_obex_setup(void *box_class, long offset);
/* The box's engine object (kept by zel_rvx_obex_rvxob_set), or null. */
RVX_API void *zel_rvx_obex_rvxob_get(void *box);
/* Keeps the outlet answers leave by; zel_rvx_obex_dumpout sends through it
   (KERR_GENERIC when the box has none). */
RVX_API t_zel_err zel_rvx_obex_dumpout_set(void *box, void *outlet);
RVX_API t_zel_err zel_rvx_obex_dumpout(void *box, t_symbol *s, long count, t_atom *atoms);
/* An inlet of number n (1 and up) for the box, a proxy kept in the box's
   store (null when the box has none); zel_rvx_object_free frees it. */
RVX_API void *zel_rvx_obex_proxy_new(void *box, long n);
/* A new box of the class for an object of the engine class; null when no
   engine class of that name is registered. */
RVX_API void *zel_rvx_object_alloc(void *box_class, const char *engine_class);
/* The box's wrapper state, called from its destructor once the engine
   object is freed: frees the inlets zel_rvx_obex_proxy_new made and lets go
   of the engine object and the dump outlet. */
RVX_API void zel_rvx_object_free(void *box);
/* The inlet the message being handled arrived at: for a call deferred by
   zel_rvx_class_addmethod_defer_low, the one it arrived at when it was
   queued. */
RVX_API long zel_rvx_obex_inletnumber_get(void *box);
/* A box method taking atoms whose function (box, selector, count, atoms)
   runs later, on the main thread at low priority; a box freed before then
   never hears it. */
RVX_API t_zel_err zel_rvx_class_addmethod_defer_low(void *box_class, method fn, const char *selector);

/* Groups zel_rvx_class_wrap_standard leaves out when their bit is set. */
enum {
  ZEL_RVX_WRAP_NO_MESSAGES = 0x1,
  ZEL_RVX_WRAP_NO_TYPED = 0x2,
  ZEL_RVX_WRAP_NO_ATTRIBUTES = 0x4
};
/* Gives the box class the engine class's public messages (forwarded to the
   box's engine object with their atoms), its typed answers (sent out of the
   dump outlet under their selector) and its attributes (accessors that
   forward, with the engine attribute's flags and presentation, and
   "get<name>" answering through the dump outlet). With the attributes comes
   a "notify" (when the box class has none): the box then listens to the
   engine object zel_rvx_obex_rvxob_set gives it, tells its own clients of
   the engine's "attr_modified", and loses the object when it is freed.
   Selectors and attributes the box class has already are kept. Call before
   registering the box class. */
RVX_API t_zel_err zel_rvx_class_wrap_standard(void *box_class, void *engine_class, long flags);
/* Calls the engine object's typed method of the selector and sends its
   answer out of the dump outlet under the selector (an atom array's atoms,
   or the one atom); KERR_GENERIC without engine object or typed method. */
RVX_API t_zel_err zel_rvx_obex_gimmeback_dumpout(void *box, t_symbol *s, long count, t_atom *atoms);
/* For boxes carrying a 3D object: the box's "patchlineupdate" (unless it has
   one) reaches the engine object with the same arguments. */
RVX_API t_zel_err zel_rvx_class_ob3d_wrap(void *box_class);
/* Gives the box's engine object (a 3D object) its box and the outlet its
   output leaves by (null: the box's left outlet); KERR_GENERIC without an
   engine object or when it is not a 3D object. */
RVX_API t_zel_err zel_rvx_ob3d_attach(void *box, void *outlet);
/* The index of a box's first "@name" argument (count when none). */
RVX_API long zel_rvx_attr_args_offset(long count, t_atom *atoms);
/* Sets the box's attributes from its "@name values..." arguments; a name
   without an attribute a patcher may set posts an error and is skipped. */
RVX_API void zel_rvx_attr_args(void *box, long count, t_atom *atoms);

#ifdef __cplusplus
}
#endif

#endif
