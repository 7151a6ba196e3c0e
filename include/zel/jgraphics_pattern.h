/* Sources of a context and the pattern objects behind them: solid colours,
   gradients and images, the colour transform, and fills from the fill
   attributes of objects. Patterns are reference counted. */
#ifndef ZEL_JGRAPHICS_PATTERN_H
#define ZEL_JGRAPHICS_PATTERN_H

#include "zel/dictionary.h"
#include "zel/jgraphics.h"

ZEL_BEGIN_DECLS

enum { JGRAPHICS_PATTERN_TYPE_SOLID = 0, JGRAPHICS_PATTERN_TYPE_SURFACE = 1, JGRAPHICS_PATTERN_TYPE_LINEAR = 2,
       JGRAPHICS_PATTERN_TYPE_RADIAL = 3 };

/* Constructors answer a pattern with one reference, or null. */
ZEL_API t_jpattern *jgraphics_pattern_create_rgba(double red, double green, double blue, double alpha);
ZEL_API t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s);
ZEL_API t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1);
ZEL_API t_jpattern *jgraphics_pattern_create_radial(double cx0, double cy0, double r0, double cx1, double cy1,
                                                    double r1);
/* Gradients only; other kinds ignore it. */
ZEL_API void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double red, double green,
                                                   double blue, double alpha);
/* -1 for a null pattern. */
ZEL_API int jgraphics_pattern_get_type(t_jpattern *p);
ZEL_API void jgraphics_pattern_set_extend(t_jpattern *p, int extend);
ZEL_API int jgraphics_pattern_get_extend(t_jpattern *p);
ZEL_API void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jgraphics_matrix *m);
ZEL_API void jgraphics_pattern_get_matrix(t_jpattern *p, t_jgraphics_matrix *out);
ZEL_API void jgraphics_pattern_translate(t_jpattern *p, double tx, double ty);
ZEL_API void jgraphics_pattern_scale(t_jpattern *p, double sx, double sy);
ZEL_API void jgraphics_pattern_rotate(t_jpattern *p, double angle);
/* No reference added; null for other kinds. */
ZEL_API t_jsurface *jgraphics_pattern_get_surface(t_jpattern *p);
ZEL_API t_jpattern *jgraphics_pattern_reference(t_jpattern *p);
ZEL_API void jgraphics_pattern_destroy(t_jpattern *p);

/* The source is captured in the user space in force when it is set. */
ZEL_API void jgraphics_set_source(t_jgraphics *g, t_jpattern *p);
ZEL_API void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha);
ZEL_API void jgraphics_set_source_rgb(t_jgraphics *g, double red, double green, double blue);
ZEL_API void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *c);
ZEL_API void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s, double x, double y);
/* The shared 8 x 8 checkerboard. */
ZEL_API void jgraphics_set_source_shared(t_jgraphics *g);
/* The colour transform, applied to colours set afterwards. */
ZEL_API void jgraphics_scale_source_rgba(t_jgraphics *g, double redscale, double greenscale, double bluescale,
                                         double alphascale);
ZEL_API void jgraphics_translate_source_rgba(t_jgraphics *g, double redoffset, double greenoffset,
                                             double blueoffset, double alphaoffset);
ZEL_API void jgraphics_clip_rgba(t_jrgba *c);

/* Fills from an object's fill attribute. The pattern answered (null for a
   solid fill) is the source and still owned by the caller. */
ZEL_API t_jpattern *jgraphics_attr_setfill(t_object *o, t_jgraphics *g, t_symbol *attr, const t_rect *rect);
ZEL_API void jgraphics_attr_fillrect(t_object *o, t_jgraphics *g, t_symbol *attr, const t_rect *rect);
/* Keys applied in the order darker, brighter, contrasting, contrastwith,
   interpolated (with proportion), overlay, withalpha. */
ZEL_API t_jpattern *jgraphics_attr_setfill_transformed(t_object *o, t_jgraphics *g, t_symbol *attr,
                                                       const t_rect *rect, t_dictionary *transforms);

ZEL_END_DECLS

#endif
