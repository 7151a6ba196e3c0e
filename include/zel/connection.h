/* Named connections: one server and any number of clients joined under a
   name, without patch cords. The clients keep the chain themselves: the
   connection knows the first client and the clients' next function. Main
   thread only: nothing is locked and nothing is retained, so an object
   calls connection_delete before it is freed. */
#ifndef ZEL_CONNECTION_H
#define ZEL_CONNECTION_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Given a client, answers the client after it (null at the end) and stores
   in *slot the address of the place where the given client keeps its
   successor. A new client's own successor place must be empty. */
typedef void *(*t_connection_nextfn)(void *client, void ***slot);

/* What connection_client answers when the server's class name differs. */
#define CONNECTION_REFUSED ((void *)-1)

/* Registers the client at the end of the chain of the name and answers the
   server (null while there is none), or CONNECTION_REFUSED, registering
   nothing, when the server's class name is not serverclass. */
ZEL_API void *connection_client(void *client, t_symbol *name, t_symbol *serverclass,
                                t_connection_nextfn next);
/* Makes the object the server of the name; clients hear "freeserver" with
   the old server and "newserver" with the new one. */
ZEL_API void connection_server(void *server, t_symbol *name);
/* Calls the selector's method (client, server, argument) on every client,
   in chain order, when the object is the name's server. */
ZEL_API void connection_send(void *server, t_symbol *name, t_symbol *selector, void *argument);
/* Removes a server or a client from the name. */
ZEL_API void connection_delete(void *object, t_symbol *name);

ZEL_END_DECLS

#endif
