/* Registration, attachment and notification: an object registered under a
   name in a name space can be found by name, and clients attached to it
   receive everything it sends with object_notify through their "notify"
   method, called as notify(client, sender name, message, sender, data).
   Registrations are counted: a second object of the same class registered
   under a taken name gets the holder instead. One recursive lock guards the
   registry; object_notify takes none and may run on any thread while others
   attach and detach. */
#ifndef ZEL_OBJECT_REGISTER_H
#define ZEL_OBJECT_REGISTER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _hashtab;

/* The registered object, which may be another one of the same class already
   holding the name (the one given is then freed), or null (another class
   holds the name: the one given is freed). A null space is "nobox"; a null
   name a fresh unique one; the empty symbol unregisters. */
ZEL_API void *object_register(t_symbol *space, t_symbol *name, void *x);
/* Registers under the name or, when it is taken, under "<base>[1]",
   "<base>[2]"... (the base ends before the name's first "["); the name used,
   or null for a null argument or a name that does not fit 256 bytes. */
ZEL_API t_symbol *object_register_unique(t_symbol *space, t_symbol *name, void *x);
/* 0 when the registration is gone (or there was none), -1 while shared.
   The clients hear "free" when it goes; a unique name returns to the pool. */
ZEL_API t_zel_err object_unregister(void *x);
/* The object registered there, or null; the name may be "obj:<space>:<name>". */
ZEL_API void *object_findregistered(t_symbol *space, t_symbol *name);
/* The space and name recorded for a registered object; -1 when none. The
   space may be skipped (null); the name may not. */
ZEL_API t_zel_err object_findregisteredbyptr(t_symbol **space, t_symbol **name, void *x);
/* The names of a space in a new block the caller frees with sysmem_freeptr;
   -1 when the space has no table. */
ZEL_API t_zel_err object_register_getnames(t_symbol *space, long *count, t_symbol ***names);
/* The space's name table, or null; never makes one. */
ZEL_API struct _hashtab *reg_object_namespace_lookup(t_symbol *space);

/* "obj:<space>:<name>" when an object is registered there, else null. */
ZEL_API t_symbol *reg_object_singlesym(t_symbol *space, t_symbol *name);
ZEL_API t_symbol *reg_object_singlesymbyptr(void *x);
/* Splits and resolves "obj:<space>:<name>": 0 with the outputs set; -1 for a
   null symbol or name output, and -1 with the outputs cleared when the text
   is no such name or nothing is registered there. The object may be null. */
ZEL_API t_zel_err reg_object_singlesym_split_resolve(t_symbol *s, t_symbol **space, t_symbol **name,
                                                     t_object **x);

/* The object registered there, or null. */
ZEL_API void *object_attach(t_symbol *space, t_symbol *name, void *client);
/* 0 (also when the client was not attached); -1 when nothing is there. */
ZEL_API t_zel_err object_detach(t_symbol *space, t_symbol *name, void *client);
/* -1 with an error line when the object is not registered. */
ZEL_API t_zel_err object_attach_byptr(void *client, void *registered);
ZEL_API t_zel_err object_detach_byptr(void *client, void *registered);
/* Registers the object under a fresh name first when it is not registered. */
ZEL_API t_zel_err object_attach_byptr_register(void *client, void *registered, t_symbol *space);
/* Waits for an object of the class (null or empty: any) to register under the
   name and attaches the client then; the object when one is there already
   (the client hears "subscribe_attach"), else null. */
ZEL_API void *object_subscribe(t_symbol *space, t_symbol *name, t_symbol *classname, void *client);
/* Ends the subscription and detaches; -1 when the client is not subscribed. */
ZEL_API t_zel_err object_unsubscribe(t_symbol *space, t_symbol *name, t_symbol *classname, void *client);

/* Sends message and data to every attached client (and to the sender itself
   when notify-self is on); -1 for an invalid sender. No lock. */
ZEL_API t_zel_err object_notify(void *x, t_symbol *message, void *data);
/* Notify-self on (flag non-zero) or off; -1 when no store can be had. */
ZEL_API t_zel_err object_obex_autostimulate_set(void *x, long flag);

ZEL_END_DECLS

#endif
