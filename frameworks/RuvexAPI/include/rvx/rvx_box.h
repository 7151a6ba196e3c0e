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

/* Matrix-operator groups zel_rvx_class_mop_wrap adds unless their bit is
   set (ZEL_RVX_MOP_NO_ALL leaves all out): "bang" and "outputmatrix" send
   "rvx_matrix" with the engine object's name from the left outlet;
   "rvx_matrix" name passes the named matrix on (the engine object's own
   "rvx_matrix", else a copy into an engine object that is a matrix, by the
   box's "adapt" mode, then the output); "clear" clears the engine object;
   "adapt" is the box's own mode attribute (1: the engine matrix takes the
   size, type and planes of what it copies; 0: the common region only). */
enum {
  ZEL_RVX_MOP_NO_BANG = 0x1,
  ZEL_RVX_MOP_NO_OUTPUTMATRIX = 0x2,
  ZEL_RVX_MOP_NO_MATRIX = 0x4,
  ZEL_RVX_MOP_NO_CLEAR = 0x8,
  ZEL_RVX_MOP_NO_ADAPT = 0x10,
  ZEL_RVX_MOP_NO_ALL = 0xfffffff
};
RVX_API t_zel_err zel_rvx_class_mop_wrap(void *box_class, long flags);
/* The matrix copies the "rvx_matrix" group makes: adapt gives dst the
   size, type and planes of src first; trunc copies the common region;
   trunc_zero clears dst first. rvx_mop_ioproc_tosym names one of them
   ("adapt", "trunc", "trunc_zero"; the empty symbol for anything else). */
typedef t_zel_err (*t_rvx_mop_ioproc)(void *dst, void *src);
RVX_API t_zel_err rvx_mop_ioproc_copy_adapt(void *dst, void *src);
RVX_API t_zel_err rvx_mop_ioproc_copy_trunc(void *dst, void *src);
RVX_API t_zel_err rvx_mop_ioproc_copy_trunc_zero(void *dst, void *src);
RVX_API t_symbol *rvx_mop_ioproc_tosym(void *ioproc);
/* An "inletinfo" for a 3D box: every inlet but the leftmost is cold
   except inlet n (1 and up) whose bit 1 << (n - 1) is set in hot. */
RVX_API t_zel_err zel_rvx_class_wrap_ob3d_inletinfo(void *box_class, long hot);

/* What the box wrappers keep of a box class: the engine class wrapped
   (null until wrap_standard), the mop groups and hot inlets asked for. */
typedef struct {
  void *engine_class;
  long mop_flags;
  long inletinfo_hot;
} t_zel_rvx_classex;
/* The box class's record, or null for a class no wrapper has seen. */
RVX_API t_zel_rvx_classex *zel_rvx_classex_get(void *box_class);

/* For documentation and drawing code: whether the selector of a box (or of
   an engine object) is an attribute's ("name" or "get<name>"), a message
   to leave out of references (code-only, "undocumented" or "obsolete"),
   or one filed under its group ("groupreference"). */
RVX_API long zel_rvx_method_is_attr(void *x, t_symbol *s);
RVX_API long zel_rvx_method_is_undocumented(void *x, t_symbol *s);
RVX_API long zel_rvx_method_is_groupreference(void *x, t_symbol *s);
/* The attribute names of a box's engine object (of x itself when it has
   none), a block the caller frees with sysmem_freeptr. */
RVX_API t_zel_err zel_rvx_obex_attrlist_get(void *x, long *count, t_symbol ***names);
/* Sends x the message now on the main thread, else queues it there. */
RVX_API void zel_defer_method(void *x, t_symbol *s, long count, t_atom *atoms);
/* Queues the message for the main thread at low priority; a later call of
   the same selector for x while one is queued replaces its atoms, so only
   the newest runs. */
RVX_API void zel_rvx_usurp_method(void *x, t_symbol *s, long count, t_atom *atoms);

#ifdef __cplusplus
}
#endif

#endif
