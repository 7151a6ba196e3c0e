/* User gestures: per thread, the span of one user action (a press on a box,
   from button down to the end of the mouse-up message). Code that changes
   values during it may ask to be called once when it ends. All state is the
   calling thread's own; no locks. */
#ifndef ZEL_USERGESTURE_H
#define ZEL_USERGESTURE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Opens the calling thread's gesture with the token (the box views use 1)
   and returns its record. A gesture still open on the thread is ended
   first, its subscribers called. */
ZEL_API void *usergesture_begin(t_atom_long token);
/* Ends the calling thread's gesture: every subscriber is called with its
   data, in the order of subscription. Without a gesture it does nothing. */
ZEL_API void usergesture_end(void);
/* 1 when the calling thread's gesture is open with this token. */
ZEL_API long usergesture_isopen(t_atom_long token);
/* Calls fn(data) once when the calling thread's gesture ends: 1 when added;
   0 without an open gesture or when the same fn and data are already in. */
ZEL_API long usergesture_add_trelo_undo_subscriber(void (*fn)(void *data), void *data);

ZEL_END_DECLS

#endif
