/* The sidebar search of a patcher window's drawer: a hidden patcher with
   the search page and the handler of its requests, and one local search
   server for the whole program. Main thread. */
#ifndef ZEL_SIDEBARSEARCH_H
#define ZEL_SIDEBARSEARCH_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A new sidebar ("sidebarsearch" in "nobox"); it lives until its patcher is
   freed. Starts the shared server when it is not running. */
ZEL_API t_object *sidebarsearch_new(void);
/* The view of a new sidebar, for the drawer to show; null when none could
   be made. Also bound to "##sidebarsearch_create_and_make_view##" for
   callers that may not include this header. */
ZEL_API t_object *sidebarsearch_create_and_make_view(void);

/* How a file the page names is opened (the program hands in the recent
   list's opener at start-up); without one such requests open nothing. */
ZEL_API void sidebarsearch_setfileopener(void (*open)(const char *name, short path, t_fourcc type));

ZEL_END_DECLS

#endif
