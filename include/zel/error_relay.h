/* The console relay: every error line that reaches the console is offered,
   on the posting thread, to a process-wide list of error listeners, each of
   which gets the typed message "error" with the line as atoms (the source's
   console name and a colon first, when the line has a source). Post lines
   go the same way to a second list, whose listeners get the typed message
   "postname". A post line posted while its thread relays a post line (a
   listener's own answer) is not relayed again. */
#ifndef ZEL_ERROR_RELAY_H
#define ZEL_ERROR_RELAY_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Adds a listener (it must answer "error" with any atoms); listeners hear
   lines in the order they joined. Any thread. */
ZEL_API void error_subscribe(t_object *x);
/* Removes a listener; during a relay the removal waits for the walk's end. */
ZEL_API void error_unsubscribe(t_object *x);
/* Relays one error line posted on behalf of x (null for none) under its
   console name. Does nothing while nobody has ever listened. */
ZEL_API void error_dispatch(t_object *x, t_symbol *name, const char *text);
/* The same for post lines: a listener must answer "postname" with any atoms
   (a typed method, so that it is never taken for the console's untyped
   "postname" question). */
ZEL_API void post_subscribe(t_object *x);
ZEL_API void post_unsubscribe(t_object *x);
ZEL_API void post_dispatch(t_object *x, t_symbol *name, const char *text);

ZEL_END_DECLS

#endif
