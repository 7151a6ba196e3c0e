/* The workspace store: one global "zelworkspace" object that keeps data of
   open patchers by client name for the run of the program, counts nested
   restores and hears the quit sequence. Main thread. */
#ifndef ZEL_ZELWORKSPACE_H
#define ZEL_ZELWORKSPACE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct t_zelworkspace t_zelworkspace;
struct _dictionary;

/* The store, made with its class on first use and kept in the extension
   store of "zel" under "workspace"; a quit task frees it. */
ZEL_API t_zelworkspace *zelworkspace_getglobal(void);
ZEL_API char zelworkspace_inside_restore(t_zelworkspace *x, char *mark);
/* Never below 0: an unpaired end leaves the count at 0. */
ZEL_API void zelworkspace_set_inside_restore(t_zelworkspace *x, long flag);
ZEL_API t_zel_err zelworkspace_addclient(t_zelworkspace *x, t_object *client);
ZEL_API void zelworkspace_notifychange(t_zelworkspace *x, t_object *client);
ZEL_API void zelworkspace_removeclient(t_zelworkspace *x, t_object *client);
ZEL_API void zelworkspace_removeclient_sync(t_zelworkspace *x, t_object *client);
ZEL_API long zelworkspace_hasclient(t_zelworkspace *x, t_object *object);
/* The store takes the dictionary; an earlier one of that name is freed. */
ZEL_API t_zel_err zelworkspace_adddata(t_zelworkspace *x, t_symbol *name, struct _dictionary *d);
/* The stored dictionary itself, not a copy. */
ZEL_API t_zel_err zelworkspace_getdata(t_zelworkspace *x, t_symbol *name, struct _dictionary **d);
ZEL_API void zelworkspace_removedata(t_zelworkspace *x, t_symbol *name);
ZEL_API void zelworkspace_notifymightquit(t_zelworkspace *x);
ZEL_API void zelworkspace_notifywillquit(t_zelworkspace *x);
ZEL_API void zelworkspace_notifyquitcancelled(t_zelworkspace *x);

ZEL_END_DECLS

#endif
