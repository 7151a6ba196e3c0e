/* SVG images: loaded from a file, a text or a named resource, drawn into a
   context, cached by name, and recoloured by a colour map so that icons
   follow the theme. An SVG never changes after it is made. Main thread
   only. */
#ifndef ZEL_JSVG_H
#define ZEL_JSVG_H

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_api.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jsvg t_jsvg;
typedef struct _jsvg_remap t_jsvg_remap;

/* Placement of jgraphics_draw_jsvg: place and clip by the view box. */
enum { JGRAPHICS_SVG_PLACE_VIEWBOX = 2 };

/* Null when the file cannot be read or holds no SVG document. A document
   that declares entities is refused. */
ZEL_API t_jsvg *jsvg_create_from_file(const char *filename, short path);
ZEL_API t_jsvg *jsvg_create_from_xmlstring(const char *text);
/* The resource of type "svg" of that name in the module. */
ZEL_API t_jsvg *jsvg_create_from_resource(const void *module, const char *name);
/* 0 by 0 for a null SVG or one whose content drew nothing. */
ZEL_API void jsvg_get_size(t_jsvg *svg, double *width, double *height);
ZEL_API void jsvg_destroy(t_jsvg *svg);
/* Through the context's transforms. */
ZEL_API void jsvg_render(t_jsvg *svg, t_jgraphics *g);
/* Centred into rect, keeping its aspect; rect is in the context's base
   coordinates (the user transform does not apply). */
ZEL_API void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *rect, int flags, double opacity);

/* The SVG file found under name, loaded once and kept until shut-down; out
   is left as it was when there is none. The cache owns the SVG. */
ZEL_API void jsvg_load_cached(t_symbol *name, t_jsvg **out);

/* A recolouring of the SVG; the remap keeps its own copy of the picture. */
ZEL_API t_jsvg_remap *jsvg_remap_create(t_jsvg *svg);
/* Null is ignored. */
ZEL_API void jsvg_remap_destroy(t_jsvg_remap *remap);
/* Solid fills and strokes of exactly from (in 8 bits) become to. */
ZEL_API void jsvg_remap_addcolor(t_jsvg_remap *remap, const t_jrgba *from, const t_jrgba *to);
/* Every solid fill and stroke that is not transparent becomes color. */
ZEL_API void jsvg_remap_addsinglecolor(t_jsvg_remap *remap, const t_jrgba *color);
/* A new SVG the caller destroys; null for a null remap. */
ZEL_API void jsvg_remap_perform(t_jsvg_remap *remap, t_jsvg **out);

ZEL_END_DECLS

#endif
