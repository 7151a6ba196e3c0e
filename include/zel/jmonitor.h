/* The displays: their number, areas and scale factors. A display's area is
   its whole area, or with usable non-zero the area left to windows. Rectangles
   are x, y, width, height. Main thread only. */
#ifndef ZEL_JMONITOR_H
#define ZEL_JMONITOR_H

#include "zel/geometry.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The number of displays with a non-empty area. */
ZEL_API long jmonitor_getnumdisplays(void);
/* The area of a display (counting those with a non-empty area); all zeros
   when the index is out of range. */
ZEL_API void jmonitor_getdisplayrect(long usable, long index, t_rect *rect);
/* The bounding rectangle of every display's area. */
ZEL_API void jmonitor_getdisplayrect_foralldisplays(long usable, t_rect *rect);
/* The area of the display holding the point, else the nearest display's. */
ZEL_API void jmonitor_getdisplayrect_forpoint(long usable, t_rect *rect, double x, double y);
/* Device pixels per logical pixel of a display (counting every display); 1
   out of range. */
ZEL_API double jmonitor_getdisplayscalefactor(long index);
/* The scale factor of the display holding the point. */
ZEL_API double jmonitor_getdisplayscalefactor_forpoint(double x, double y);
/* The point rounded and divided by (scale) or multiplied with (unscale) the
   global desktop scale, truncated to integers. */
ZEL_API t_pt jmonitor_scale_pt(double x, double y);
ZEL_API t_pt jmonitor_unscale_pt(double x, double y);

ZEL_END_DECLS

#endif
