/* Global symbol bindings: an object publishes itself under a name for the
   whole system, keyed by the name and its class name; clients reference the
   pair before or after the binding exists and hear, through their "notify"
   method, "globalsymbol_binding" and "globalsymbol_unbinding" (data: the
   object) and whatever the bound object broadcasts. Names whose key
   ("<name>_<class>") does not fit 1024 bytes are refused. Any thread. */
#ifndef ZEL_GLOBALSYMBOL_H
#define ZEL_GLOBALSYMBOL_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The object bound to (name, class name), or null while none is; counts a
   reference and attaches the client (which may be null). */
ZEL_API void *globalsymbol_reference(t_object *client, const char *name, const char *classname);
/* Gives a reference back and detaches the client; the binding goes with its
   last reference when nothing is bound. */
ZEL_API void globalsymbol_dereference(t_object *client, const char *name, const char *classname);
/* Binds the object under the name and its class name, replacing an object
   bound before; 0, or -1 for an empty name or a key another class holds. */
ZEL_API t_zel_err globalsymbol_bind(t_object *x, const char *name);
/* Removes the object's binding; an object must unbind before it is freed. */
ZEL_API void globalsymbol_unbind(t_object *x, const char *name);
/* Sends the message to every client of the binding of (name, the object's
   class name). No lock. */
ZEL_API void globalsymbol_notify(t_object *x, const char *name, t_symbol *message, void *data);

ZEL_END_DECLS

#endif
