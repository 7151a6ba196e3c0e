/* Colour arithmetic on t_jrgba, the accessors of colour attributes, and
   point and rectangle tests (half-open rectangles). */
#ifndef ZEL_JGRAPHICS_COLOR_H
#define ZEL_JGRAPHICS_COLOR_H

#include "zel/jgraphics.h"

ZEL_BEGIN_DECLS

ZEL_API t_jrgba jgraphics_jrgba_brighter(const t_jrgba *c, double amount);
ZEL_API t_jrgba jgraphics_jrgba_darker(const t_jrgba *c, double amount);
ZEL_API t_jrgba jgraphics_jrgba_contrasting(const t_jrgba *c, double amount);
ZEL_API t_jrgba jgraphics_jrgba_contrastwith(const t_jrgba *c1, const t_jrgba *c2);
/* An over colour of alpha 0 gives base unchanged. */
ZEL_API t_jrgba jgraphics_jrgba_overlay(const t_jrgba *base, const t_jrgba *over);
ZEL_API t_jrgba jgraphics_jrgba_interpolate(const t_jrgba *c1, const t_jrgba *c2, double proportion);
ZEL_API void jgraphics_jrgba_gethsb(const t_jrgba *c, double *hue, double *saturation, double *brightness);
ZEL_API t_jrgba jgraphics_jrgba_fromhsb(double hue, double saturation, double brightness, double alpha);
ZEL_API void jgraphics_jrgba_set_brightness(t_jrgba *c, double amount);

ZEL_API t_zel_err object_attr_getjrgba(void *o, t_symbol *name, t_jrgba *out);
ZEL_API t_zel_err object_attr_setjrgba(void *o, t_symbol *name, const t_jrgba *c);
ZEL_API t_zel_err jgraphics_attr_setrgba(void *o, t_object *attr, long argc, t_atom *argv);
ZEL_API t_zel_err jgraphics_attr_getrgba(void *o, t_object *attr, long *argc, t_atom **argv);
ZEL_API t_zel_err jgraphics_attr_setrgb_alias(void *o, t_object *attr, long argc, t_atom *argv);

ZEL_API long jgraphics_ptinrect(t_pt p, t_rect r);
ZEL_API long jgraphics_ptinroundedrect(t_pt p, double ovalwidth, double ovalheight, t_rect r);
/* -1 when they overlap, else 0. */
ZEL_API long jgraphics_rectintersectsrect(const t_rect *a, const t_rect *b);
ZEL_API long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner);
/* 1 when the segment crosses an edge; ix, iy are required. */
ZEL_API long jgraphics_line_intersects_rect(t_pt p1, t_pt p2, t_rect r, double *ix, double *iy);

ZEL_API long jgraphics_round(double d);
ZEL_API double jgraphics_getfontscale(void);

ZEL_END_DECLS

#endif
