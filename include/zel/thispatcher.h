/* "thispatcher": the box that passes its messages to its own patcher. The
   patcher's replies go out of the thispatcher whose message is being
   handled on the calling thread. */
#ifndef ZEL_THISPATCHER_H
#define ZEL_THISPATCHER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Registers the box class "thispatcher" (the patcher library's start-up). */
ZEL_API void thispatcher_initclass(void);
/* The left (window information) or right (path) outlet of the thispatcher
   whose message this thread is handling; null when there is none. */
ZEL_API void *thispatcher_getoutlet1(void);
ZEL_API void *thispatcher_getoutlet2(void);

ZEL_END_DECLS

#endif
