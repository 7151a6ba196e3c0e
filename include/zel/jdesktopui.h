/* Desktop overlay windows: borderless, transparent windows on the desktop
   that their owner object draws ("paint" with the window) and that report
   the mouse to it ("mousedown" and the others with the window, the
   modifiers and the position as doubles; "hittest" with the window and the
   point as integers decides which points belong to the window). They fade
   in and out over the times set. Main thread only; every function accepts
   a null window and then does nothing or answers null or zeros. */
#ifndef ZEL_JDESKTOPUI_H
#define ZEL_JDESKTOPUI_H

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jdesktopui t_jdesktopui;

/* A hidden window at the rectangle (screen coordinates, whole pixels); a
   rectangle that is missing, not finite or huge leaves it empty. The owner
   destroys the window before it goes away. */
ZEL_API t_jdesktopui *jdesktopui_new(t_object *owner, long flags, const t_rect *rect);
ZEL_API void jdesktopui_destroy(t_jdesktopui *x);
/* Shows or hides the window, fading over the times set. */
ZEL_API void jdesktopui_setvisible(t_jdesktopui *x, long visible);
ZEL_API void jdesktopui_setalwaysontop(t_jdesktopui *x, long ontop);
/* Bounds and position in whole pixels; a rectangle or point that is not
   finite or huge leaves the window as it was. */
ZEL_API void jdesktopui_setrect(t_jdesktopui *x, const t_rect *rect);
ZEL_API void jdesktopui_getrect(t_jdesktopui *x, t_rect *rect);
ZEL_API void jdesktopui_setposition(t_jdesktopui *x, t_pt position);
/* Fade times in milliseconds, 0 for none. */
ZEL_API void jdesktopui_setfadetimes(t_jdesktopui *x, long fadein, long fadeout);
/* The drawing context while the owner paints, else null. */
ZEL_API t_jgraphics *jdesktopui_get_jgraphics(t_jdesktopui *x);
ZEL_API void jdesktopui_redraw(t_jdesktopui *x);
/* Repaints the rectangle, in window coordinates. */
ZEL_API void jdesktopui_redrawrect(t_jdesktopui *x, const t_rect *rect);

ZEL_END_DECLS

#endif
