/* The mouse: its position, moving it, the object under it, and cursors.
   Main thread only. Cursor calls with neither view nor box, and position
   calls with a null view, do nothing. */
#ifndef ZEL_JMOUSE_H
#define ZEL_JMOUSE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jsurface t_jsurface;

/* Standard cursors. Any other number gives the normal cursor. */
typedef enum _jmouse_cursortype {
  JMOUSE_CURSOR_NONE = 0,
  JMOUSE_CURSOR_ARROW = 1,
  JMOUSE_CURSOR_WAIT = 2,
  JMOUSE_CURSOR_IBEAM = 3,
  JMOUSE_CURSOR_CROSSHAIR = 4,
  JMOUSE_CURSOR_COPYING = 5,
  JMOUSE_CURSOR_POINTINGHAND = 6,
  JMOUSE_CURSOR_DRAGGINGHAND = 7,
  JMOUSE_CURSOR_RESIZE_LEFTRIGHT = 8,
  JMOUSE_CURSOR_RESIZE_UPDOWN = 9,
  JMOUSE_CURSOR_RESIZE_FOURWAY = 10,
  JMOUSE_CURSOR_RESIZE_TOPEDGE = 11,
  JMOUSE_CURSOR_RESIZE_BOTTOMEDGE = 12,
  JMOUSE_CURSOR_RESIZE_LEFTEDGE = 13,
  JMOUSE_CURSOR_RESIZE_RIGHTEDGE = 14,
  JMOUSE_CURSOR_RESIZE_TOPLEFTCORNER = 15,
  JMOUSE_CURSOR_RESIZE_TOPRIGHTCORNER = 16,
  JMOUSE_CURSOR_RESIZE_BOTTOMLEFTCORNER = 17,
  JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER = 18
} t_jmouse_cursortype;

/* The mouse position in global screen coordinates; either pointer may be null. */
ZEL_API void jmouse_getposition_global(int *x, int *y);
/* Moves the pointer to a global screen position. */
ZEL_API void jmouse_setposition_global(int x, int y);
/* Moves the pointer to a canvas point of a patcher view. */
ZEL_API void jmouse_setposition_view(t_object *patcherview, double cx, double cy);
/* Moves the pointer to a point relative to a box's top-left in a view. */
ZEL_API void jmouse_setposition_box(t_object *patcherview, t_object *box, double bx, double by);
/* The object of the box under the mouse, else the patcher whose canvas is
   under it, else null. */
ZEL_API t_object *jmouse_getobject(void);
/* Sets a standard cursor on a box's view in a patcher view (box and view),
   on every view of the box (box only), or on the view's canvas (view only). */
ZEL_API void jmouse_setcursor(t_object *patcherview, t_object *box, t_jmouse_cursortype type);
/* As jmouse_setcursor with a cursor made from an image and its hot spot. */
ZEL_API void jmouse_setcursor_surface(t_object *patcherview, t_object *box, t_jsurface *surface, int hotx,
                                      int hoty);

ZEL_END_DECLS

#endif
