/* The view object of a patcher ("patcherview", "nobox"): the functions that
   box and cord painters and other parts of the program call on a view.
   Main thread only. */
#ifndef ZEL_PATCHERVIEW_H
#define ZEL_PATCHERVIEW_H

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The drawing context of the paint in progress; null outside a paint and
   for a null view. */
ZEL_API t_jgraphics *patcherview_get_jgraphics(t_object *view);
/* Stores the context (null clears it): 0, or -1 for a null view. */
ZEL_API t_zel_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g);
/* The view whose canvas lies at the screen point, or null. */
ZEL_API t_object *patcherview_findpatcherview(int x, int y);
/* Hides the view (its window gets "invis"). */
ZEL_API void patcherview_invis(t_object *view);
/* Starts the user interface's JUCE side (look and feel, event contexts,
   tooltips) and stops it again; once each. */
ZEL_API void patcherview_initjuce(void);
ZEL_API void patcherview_uninitjuce(void);

/* Behind the application's "setmaxdeferredpaintrects": posts the limit and
   sets the desktop-wide limit of deferred paint rectangles. */
ZEL_API void zel_set_maxdeferredpaintrects(long n);
/* Behind "enablefontfallback": the program-wide font-fallback switch (0 or
   1; on at start). */
ZEL_API void zel_set_enablefontfallback(long flag);
ZEL_API long zel_get_enablefontfallback(void);

ZEL_END_DECLS

#endif
