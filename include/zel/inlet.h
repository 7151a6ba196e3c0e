/* Inlets: every inlet of an object but the leftmost (which is the object
   itself). A typed inlet maps one incoming selector to a method of its
   target; an untyped inlet passes every message on to its target. Inlets
   take no lock. */
#ifndef ZEL_INLET_H
#define ZEL_INLET_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Creation; each gives the inlet or null. c_inlet_new and the forms built
   on it put the inlet first in the owner's list (inlet 1). */
ZEL_API void *c_inlet_new(void *owner, void *target, t_symbol *incoming, t_symbol *mapped);
ZEL_API void *inlet4(void *owner, void *target, const char *incoming, const char *mapped);
/* Target the owner; a null text gives an untyped inlet. */
ZEL_API void *inlet_new(void *owner, const char *text);
/* "int" to "in1".."in9", "float" to "ft1".."ft9"; null (reported) outside 1..9. */
ZEL_API void *intin(void *owner, short n);
ZEL_API void *floatin(void *owner, short n);
ZEL_API void *inlet_append(void *owner, void *target, t_symbol *incoming, t_symbol *mapped);
ZEL_API void *inlet_insert_after(void *owner, void *target, t_symbol *incoming, t_symbol *mapped,
                                 void *after);

ZEL_API void inlet_to(void *x, void *target);
/* The target, an outlet, records this inlet as its chained inlet. */
ZEL_API void inlet_chain(void *x);
/* Inlets including the object itself (unless its class has no first inlet). */
ZEL_API t_atom_long inlet_count(void *object);
/* The object for 0, the nth inlet object after; null past the end. */
ZEL_API void *inlet_nth(void *object, t_atom_long n);
/* Records (link given) or forgets (null) the outlet among the sources. */
ZEL_API void inlet_notify(void *x, void *outlet, void *link);
ZEL_API void inlet_free(void *x);
/* Removes the inlet from a live object, with its patch cords. */
ZEL_API void inlet_delete(void *x);
/* An "inletinfo" method: every inlet but the leftmost is cold. */
ZEL_API void stdinletinfo(t_object *object, void *box, long index, char *cold);

/* The inlet class's methods. inlet_checkin: 0 accepts the outlet type. */
ZEL_API void inlet_bang(void *x);
ZEL_API void inlet_int(void *x, t_atom_long value);
ZEL_API void inlet_float(void *x, double value);
ZEL_API void inlet_fixfix(void *x, t_atom_long a, t_atom_long b);
ZEL_API void inlet_list(void *x, t_symbol *s, short count, t_atom *atoms);
ZEL_API void inlet_anything(void *x, t_symbol *s, short count, t_atom *atoms);
ZEL_API long inlet_checkin(void *x, t_symbol *s);

ZEL_END_DECLS

#endif
