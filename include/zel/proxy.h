/* Proxies: inlets that call their owner's ordinary methods and record, per
   thread, which inlet the message came in, so that the owner can ask with
   proxy_getinlet. Proxies of one object may be called on several threads
   at once; the optional location is one place shared by all. */
#ifndef ZEL_PROXY_H
#define ZEL_PROXY_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Makes the class "proxy"; runs once (later calls do nothing). */
ZEL_API void proxy_initclass(void);
/* A proxy attached to no inlet; null when memory runs out. */
ZEL_API void *proxy_construct(void *owner, t_atom_long number, t_atom_long *location);
/* A proxy behind a new untyped inlet: first, last, or after another proxy's. */
ZEL_API void *proxy_new(void *owner, t_atom_long number, t_atom_long *location);
ZEL_API void *proxy_append(void *owner, t_atom_long number, t_atom_long *location);
ZEL_API void *proxy_insert(void *owner, t_atom_long number, t_atom_long *location, void *after);
ZEL_API void *proxy_new_forinlet(void *owner, t_atom_long number, t_atom_long *location, void *inlet);
ZEL_API void proxy_setinletptr(void *x, void *inlet);
ZEL_API void *proxy_getinletptr(void *x);
/* Removes its inlet, then frees the proxy. */
ZEL_API void proxy_delete(void *x);
ZEL_API void proxy_free(void *x);
ZEL_API void proxy_anythingmap(void *x, t_symbol *s);
/* The number of the proxy the current message came through on this thread;
   0 when none, and while the owner itself sends. */
ZEL_API t_atom_long proxy_getinlet(t_object *object);
ZEL_API void *proxy_enteroutlet_formaster(t_object *owner);
ZEL_API void proxy_exitoutlet_formaster(t_object *owner, void *value);

/* The proxy class's methods. */
ZEL_API void proxy_bang(void *x);
ZEL_API void proxy_int(void *x, t_atom_long value);
ZEL_API void proxy_float(void *x, double value);
ZEL_API void proxy_list(void *x, t_symbol *s, short count, t_atom *atoms);
ZEL_API void proxy_anything(void *x, t_symbol *s, short count, t_atom *atoms);
ZEL_API long proxy_checkin(void *x, t_symbol *s);

ZEL_END_DECLS

#endif
