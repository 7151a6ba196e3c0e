/* Pen-style drawing for older plug-ins: a pen position and size, a
   foreground and a background colour, 16-bit colours, rectangles by their
   edges, and polygons and regions recorded from pen moves, all drawn into
   a context the pen object does not own. Main thread only. */
#ifndef ZEL_QD_H
#define ZEL_QD_H

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_api.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _qd t_qd;

/* Top, left, bottom, right. */
typedef struct _qd_rect {
  int16_t top, left, bottom, right;
} t_qd_rect;

typedef struct _qd_rgbcolor {
  uint16_t red, green, blue;
} t_qd_rgbcolor;

/* Freed with object_free. */
ZEL_API t_qd *qd_new(t_jgraphics *g);
ZEL_API void qd_initialize(t_qd *x, t_jgraphics *g);
/* Everything but the context. */
ZEL_API void qd_copystate(t_qd *dst, t_qd *src);

ZEL_API void qd_PenNormal(t_qd *x);
ZEL_API void qd_PenSize(t_qd *x, double width, double height);
ZEL_API void qd_GetPenLoc(t_qd *x, double *h, double *v);
ZEL_API void qd_SetForeJColor(t_qd *x, const t_jrgba *c);
ZEL_API void qd_SetBackJColor(t_qd *x, const t_jrgba *c);
ZEL_API void qd_GetForeJColor(t_qd *x, t_jrgba *c);
ZEL_API void qd_GetBackJColor(t_qd *x, t_jrgba *c);
ZEL_API void qd_RGBForeColor(t_qd *x, const t_qd_rgbcolor *c);
ZEL_API void qd_RGBBackColor(t_qd *x, const t_qd_rgbcolor *c);
ZEL_API void qd_GetForeColor(t_qd *x, t_qd_rgbcolor *c);
ZEL_API void qd_GetBackColor(t_qd *x, t_qd_rgbcolor *c);
ZEL_API void qd_BoxcolorIndexForeColor(t_qd *x, long index);
ZEL_API void qd_Black(t_qd *x);
ZEL_API void qd_White(t_qd *x);
ZEL_API void qd_RGBColorToJRGBA(const t_qd_rgbcolor *c, t_jrgba *out);
/* Alpha is ignored; channels outside 0..1 wrap. */
ZEL_API void qd_JRGBAToRGBColor(const t_jrgba *c, t_qd_rgbcolor *out);
ZEL_API void qd_SetCPixel(t_jsurface *s, long x, long y, const t_qd_rgbcolor *c);
ZEL_API void qd_GetCPixel(t_jsurface *s, double x, double y, t_qd_rgbcolor *c);

/* Outside a recording lines are drawn along the centre of the pixels the
   pen covers; during one they build the context's current path. */
ZEL_API void qd_MoveTo(t_qd *x, double h, double v);
ZEL_API void qd_Move(t_qd *x, double dh, double dv);
ZEL_API void qd_LineTo(t_qd *x, double h, double v);
ZEL_API void qd_Line(t_qd *x, double dh, double dv);
ZEL_API void qd_LineSegment(t_qd *x, double x1, double y1, double x2, double y2);

ZEL_API void qd_SetRect(t_qd_rect *r, long left, long top, long right, long bottom);
ZEL_API void qd_InsetRect(t_qd_rect *r, long dh, long dv);
ZEL_API void qd_OffsetRect(t_qd_rect *r, long dh, long dv);
ZEL_API void qd_InsetTRect(t_rect *r, double dx, double dy);
ZEL_API void qd_OffsetTRect(t_rect *r, double dx, double dy);
ZEL_API long qd_EqualTRect(const t_rect *a, const t_rect *b);
/* Both edges included. */
ZEL_API long qd_TPtInTRect(const t_rect *r, double x, double y);
/* Each edge truncated towards zero. */
ZEL_API void qd_TRectToRect(const t_rect *trect, t_qd_rect *rect);
ZEL_API void qd_RectToTRect(const t_qd_rect *rect, t_rect *trect);
ZEL_API void qd_TRectToRectZero(const t_rect *trect, t_qd_rect *rect);

ZEL_API void qd_PaintTRect(t_qd *x, const t_rect *r);
ZEL_API void qd_PaintRect(t_qd *x, const t_qd_rect *r);
ZEL_API void qd_FrameRect(t_qd *x, const t_qd_rect *r);
/* Fills with the background; the source is the foreground afterwards. */
ZEL_API void qd_EraseRect(t_qd *x, const t_qd_rect *r);
ZEL_API void qd_PaintOval(t_qd *x, const t_qd_rect *r);
ZEL_API void qd_FrameOval(t_qd *x, const t_qd_rect *r);
/* Degrees, 0 at the top, clockwise. */
ZEL_API void qd_PaintArc(t_qd *x, const t_qd_rect *r, double start, double extent);
ZEL_API void qd_FrameArc(t_qd *x, const t_qd_rect *r, double start, double extent);
ZEL_API void qd_PaintRoundRect(t_qd *x, const t_qd_rect *r, double ovalwidth, double ovalheight);
ZEL_API void qd_FrameRoundRect(t_qd *x, const t_qd_rect *r, double ovalwidth, double ovalheight);

/* Close answers the recorded path, which the caller owns, or null when no
   recording of that kind is open. */
ZEL_API void qd_OpenPoly(t_qd *x);
ZEL_API t_jpath *qd_ClosePoly(t_qd *x);
ZEL_API void qd_PaintPoly(t_qd *x, t_jpath *poly);
ZEL_API void qd_FramePoly(t_qd *x, t_jpath *poly);
ZEL_API void qd_KillPoly(t_qd *x, t_jpath *poly);
ZEL_API void qd_OpenRgn(t_qd *x);
ZEL_API t_jpath *qd_CloseRgn(t_qd *x);
ZEL_API void qd_PaintRgn(t_qd *x, t_jpath *rgn);
ZEL_API void qd_FrameRgn(t_qd *x, t_jpath *rgn);
ZEL_API void qd_DisposeRgn(t_qd *x, t_jpath *rgn);

/* Registers the class "qd" in "nobox" (once). */
ZEL_API void qd_initclass(void);

ZEL_END_DECLS

#endif
