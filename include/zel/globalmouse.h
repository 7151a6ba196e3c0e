/* Following the mouse anywhere on the screen. A listening object's method
   for "mousemove" (or "mousedrag" while a button is down) is called directly
   with a null patcher view, the global point as two doubles and the modifier
   bits: once when it is added, then whenever the pointer moves or a modifier
   changes (polled every 20 ms). The most recently added listener is told
   first. Main thread only. */
#ifndef ZEL_GLOBALMOUSE_H
#define ZEL_GLOBALMOUSE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Adds a listener (once; adding again does nothing) and tells it at once. */
ZEL_API void globalmouse_addlistener(t_object *x);
/* Removes a listener; polling stops when none is left. */
ZEL_API void globalmouse_removelistener(t_object *x);

ZEL_END_DECLS

#endif
