/* What the patcher view adds to patch cords: their outline paths (straight,
   segmented or curved), the paint methods chosen by cord type, the cord
   queries of the canvas and retraction. Paths are in patching coordinates
   and cached in the cord until its points change. Main thread only. */
#ifndef ZEL_JPATCHLINE_DRAW_H
#define ZEL_JPATCHLINE_DRAW_H

#include "zel/class.h"
#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Draws the cord body into the view's current graphics context. */
typedef void (*t_jpatchline_paintmethod)(t_object *cord, t_object *view, long highlight, long shadow);

/* Adds the drawing and editing side to the cord class; run by the
   class-registration hook of "jpatchline". */
ZEL_API void jpatchline_register_gui(t_class *c);

/* Builds the cached path, its curve amount, mode and bounds. */
ZEL_API void jpatchline_updatepath(t_object *cord);
/* The cached path (or stroked path), built on demand; owned by the cord,
   null when it cannot be made. */
ZEL_API t_jpath *jpatchline_getpath(t_object *cord);
ZEL_API t_jpath *jpatchline_getstrokedpath(t_object *cord);
/* Appends one cord curve from (x0, y0) to (x1, y1) to the current path. */
ZEL_API void jpatchline_curveto(t_jgraphics *g, double amount, double progress, double offset, double x0, double y0,
                                double x1, double y1);
/* Registers the paint method of a cord type, replacing an earlier one; the
   two values are kept with it. */
ZEL_API void jpatchline_addpaintmethod(t_symbol *type, t_jpatchline_paintmethod fn, double value1, double value2);

/* The outlet's type, else the inlet's, else null. */
ZEL_API t_symbol *jpatchline_gettype(t_object *cord);
/* 1 when the outlet presents the type (or, without an outlet, the inlet has
   it). */
ZEL_API long jpatchline_istype(t_object *cord, t_symbol *type);
ZEL_API long jpatchline_issignaltype(t_object *cord);
ZEL_API long jpatchline_ismultichannelsignal(t_object *cord);
/* Lets a discarded cord retract over duration ms and then frees it (at
   once when the patcher has no animator or the record cannot be made). */
ZEL_API void jpatchline_free_animated(t_object *cord, long duration);
/* 1 when segment pq crosses an edge of the rectangle. */
ZEL_API long jpatchline_lineintersectsrect(t_pt p, t_pt q, t_rect r);

ZEL_END_DECLS

#endif
