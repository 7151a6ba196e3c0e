/* Windows: the window object "jwind" (class in "nobox") that an owner makes
   with itself as the only argument, and the services over every top-level
   window (count, order, iteration, closing, untitled names). A window
   object is a t_object; the functions accept null and answer null or 0.
   Main thread only. */
#ifndef ZEL_JWIND_H
#define ZEL_JWIND_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Registers the class "jwind" once; later calls do nothing. */
ZEL_API void jwind_initclass(void);

/* The owner and the command target (null for null). */
ZEL_API t_object *jwind_getowner(t_object *w);
ZEL_API t_object *jwind_getassoc(t_object *w);

/* The number of top-level windows; the window object of the i-th, null
   when it is no window of this system. */
ZEL_API long jwind_getcount(void);
ZEL_API t_object *jwind_getat(long index);
/* The window object of the active top-level window, or null. */
ZEL_API t_object *jwind_getactive(void);
/* Front-most and back-most window objects, or null. */
ZEL_API t_object *jwind_gettopwindow(void);
ZEL_API t_object *jwind_getbottomwindow(void);
/* The window below (next) or above (prev) w, or null. */
ZEL_API t_object *jwind_getnext(t_object *w);
ZEL_API t_object *jwind_getprev(t_object *w);

/* fn(owner, arg, window object) for each window with an owner, last index
   first; the first non-zero answer, else 0. w is not used. */
ZEL_API long jwind_iterate(t_object *w, long (*fn)(t_object *owner, void *arg, t_object *window),
                           void *arg);
/* The window object whose native window is the handle, or null. */
ZEL_API t_object *jwind_withnativehandle(t_object *w, void *handle);

/* The close protocol: 0 closed or hidden, -1 refused. */
ZEL_API long jwind_close(t_object *w);
/* Closes every window; -1 at the first refusal, else 0. */
ZEL_API long jwind_closeall(void);
/* Hides every temporary window. */
ZEL_API void jwind_close_temporaries(void);
ZEL_API void jwind_refreshscrollbarmode(void);
ZEL_API void jwind_notifyprocessactive(long active);
/* Clears the application's "activewindow" when it is w. */
ZEL_API void jwind_checkactive(t_object *w);
/* 1 while a modal component runs. */
ZEL_API long jwind_anymodalwindowsactive(void);
/* 0 when some window is already full screen, else 1. */
ZEL_API long jwind_canfullscreen(void);
/* Brings a window lying off the main display onto it; offsets may be null
   (100 each) and are advanced so that calls cascade. */
ZEL_API void jwind_movecomponenttomainscreen(void *component, long *xoffset, long *yoffset);
ZEL_API void jwind_moveallwindowstomaindisplay(void);

/* Saving through the owner: 0 saved; save-as answers -1 when cancelled. */
ZEL_API long jwind_save(t_object *w);
ZEL_API long jwind_saveas(t_object *w);

/* "Untitled1", "Untitled2", ...: one counter for every kind of document. */
ZEL_API t_symbol *jwind_nextuntitled(void);
ZEL_API void jwind_setuntitlednum_inuse(long n);
ZEL_API const char *jwind_getuntitledprefix(void);

/* The window of the command being run (null outside); forgotten when that
   window is freed. */
ZEL_API t_object *jmenu_gettargetwind(void);
ZEL_API void jmenu_settargetwind(t_object *w);
ZEL_API void jmenu_cleartargetwind(t_object *w);

ZEL_END_DECLS

#endif
