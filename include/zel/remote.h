/* Remote objects: create, find and drive objects inside a peer process of
   the same user on this machine, through the peer's remote-object server.
   Every call opens its own connection, sends one request and waits for the
   answer; a call on the main thread keeps serving the requests that reach
   this process's own server meanwhile. Results are 0, -1 for a failure of
   the remote layer (no connection, bad answer, unknown id), or the peer's
   own error code. */
#ifndef ZEL_REMOTE_H
#define ZEL_REMOTE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The payload of the request being executed now on the main thread: 0 with
   its length and bytes (owned by the request, valid until the method
   returns); -1, 0 and null outside a request or for a null out pointer. */
ZEL_API t_zel_err zelserver_getcontent(t_atom_long *length, char **bytes);
/* The peer's server address of this process's server (starting the server
   from the command line first when none runs), or null. */
ZEL_API t_symbol *zelserver_getremoteurl(void);

/* A new proxy ("remoteobject") of an object made in the peer, or null. */
ZEL_API t_object *remote_object_new_typed_flags(const char *address, t_symbol *space, t_symbol *classname,
                                                long argc, t_atom *argv, t_atom_long flags,
                                                t_atom_long length, const char *payload);
ZEL_API t_object *remote_object_new_typed(const char *address, t_symbol *space, t_symbol *classname, long argc,
                                          t_atom *argv, t_atom_long length, const char *payload);
/* A new proxy of the object bound to name in the peer, or null. */
ZEL_API t_object *remote_object_get_flags(const char *address, t_symbol *name, t_atom_long flags,
                                          t_atom_long length, const char *payload);
ZEL_API t_object *remote_object_get(const char *address, t_symbol *name, t_atom_long length, const char *payload);
/* Calls a method of the remote object; rv (may be null) gets its return
   atom. A returned dictionary, atom array or string arrives as a new
   object in rv that the caller frees. */
ZEL_API t_zel_err remote_object_method_typed_flags(t_object *proxy, t_symbol *selector, long argc, t_atom *argv,
                                                   t_atom *rv, t_atom_long flags, t_atom_long length,
                                                   const char *payload);
ZEL_API t_zel_err remote_object_method_typed(t_object *proxy, t_symbol *selector, long argc, t_atom *argv,
                                             t_atom *rv, t_atom_long length, const char *payload);
ZEL_API t_zel_err remote_object_attr_setvalueof_flags(t_object *proxy, t_symbol *name, long argc, t_atom *argv,
                                                      t_atom_long flags, t_atom_long length, const char *payload);
ZEL_API t_zel_err remote_object_attr_setvalueof(t_object *proxy, t_symbol *name, long argc, t_atom *argv,
                                                t_atom_long length, const char *payload);
/* The values come in a new block the caller frees with sysmem_freeptr;
   count 0 and no block on failure. */
ZEL_API t_zel_err remote_object_attr_getvalueof_flags(t_object *proxy, t_symbol *name, long *argc, t_atom **argv,
                                                      t_atom_long flags, t_atom_long length, const char *payload);
ZEL_API t_zel_err remote_object_attr_getvalueof(t_object *proxy, t_symbol *name, long *argc, t_atom **argv,
                                                t_atom_long length, const char *payload);

ZEL_END_DECLS

#endif
