/* Registration, attachment and notification: an object registered under a
   name in a name space can be found by name, and clients attached to it
   receive everything it sends with object_notify through their "notify"
   method, called as notify(client, sender name, message, sender, data).
   One recursive lock guards the registry; object_notify takes none. */
#ifndef ZEL_OBJECT_REGISTER_H
#define ZEL_OBJECT_REGISTER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The registered object, which may be another one of the same class already
   holding the name (the one given is then freed), or null. A null space is
   "nobox"; a null name a fresh unique one; the empty symbol unregisters. */
ZEL_API void *object_register(t_symbol *space, t_symbol *name, void *x);
/* 0 when the registration is gone (or there was none), -1 while shared. */
ZEL_API t_zel_err object_unregister(void *x);
ZEL_API void *object_findregistered(t_symbol *space, t_symbol *name);
/* The space and name recorded for a registered object; -1 when none. */
ZEL_API t_zel_err object_findregisteredbyptr(t_symbol **space, t_symbol **name, void *x);
/* The object registered there, or null. */
ZEL_API void *object_attach(t_symbol *space, t_symbol *name, void *client);
ZEL_API t_zel_err object_detach(t_symbol *space, t_symbol *name, void *client);
/* -1 with an error line when the object is not registered. */
ZEL_API t_zel_err object_attach_byptr(void *client, void *registered);
ZEL_API t_zel_err object_detach_byptr(void *client, void *registered);
/* Registers the object under a fresh name first when it is not registered. */
ZEL_API t_zel_err object_attach_byptr_register(void *client, void *registered, t_symbol *space);
/* Sends message and data to every attached client; -1 for an invalid sender. */
ZEL_API t_zel_err object_notify(void *x, t_symbol *message, void *data);
/* Notify-self on (flag non-zero) or off; -1 when no store can be had. */
ZEL_API t_zel_err object_obex_autostimulate_set(void *x, long flag);

ZEL_END_DECLS

#endif
