/* Drawing contexts: creation, state, transforms, line settings, the current
   path, painting and sources. Every function ignores a null context (queries
   answer 0). Contexts, surfaces and patterns are reference counted; paths
   and memory blocks handed out belong to the caller. Main thread only. */
#ifndef ZEL_JGRAPHICS_H
#define ZEL_JGRAPHICS_H

#include "zel/geometry.h"
#include "zel/zel_api.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jgraphics t_jgraphics;
typedef struct _jsurface t_jsurface;
typedef struct _jpattern t_jpattern;
typedef struct _jpath t_jpath;

/* x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0 */
typedef struct _jgraphics_matrix {
  double xx, yx, xy, yy, x0, y0;
} t_jgraphics_matrix;

/* One element of a flattened path: 28 bytes. Types: 0 move, 1 line,
   2 quadratic, 3 cubic, 4 close; unused points are zero. */
typedef struct _jgraphics_path_elem {
  float x0, y0, x1, y1, x2, y2;
  int32_t type;
} t_jgraphics_path_elem;

typedef enum _jgraphics_bubble_side {
  JGRAPHICS_BUBBLE_SIDE_TOP = 0,
  JGRAPHICS_BUBBLE_SIDE_LEFT = 1,
  JGRAPHICS_BUBBLE_SIDE_BOTTOM = 2,
  JGRAPHICS_BUBBLE_SIDE_RIGHT = 3
} t_jgraphics_bubble_side;

/* Image formats and file formats. */
enum { JGRAPHICS_FORMAT_ARGB32 = 0, JGRAPHICS_FORMAT_RGB24 = 1, JGRAPHICS_FORMAT_A8 = 2 };
enum { JGRAPHICS_FILEFORMAT_PNG = 0, JGRAPHICS_FILEFORMAT_JPEG = 1 };
enum { JGRAPHICS_FILL_RULE_WINDING = 0, JGRAPHICS_FILL_RULE_EVEN_ODD = 1 };
enum { JGRAPHICS_LINE_CAP_BUTT = 0, JGRAPHICS_LINE_CAP_ROUND = 1, JGRAPHICS_LINE_CAP_SQUARE = 2 };
enum { JGRAPHICS_LINE_JOIN_MITER = 0, JGRAPHICS_LINE_JOIN_ROUND = 1, JGRAPHICS_LINE_JOIN_BEVEL = 2 };

/* Lifetime. A null target makes a cleared 1 x 1 ARGB surface. Null when
   the context cannot be made. */
ZEL_API t_jgraphics *jgraphics_create(t_jsurface *target);
ZEL_API t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom);
ZEL_API t_jgraphics *jgraphics_reference(t_jgraphics *g);
ZEL_API void jgraphics_destroy(t_jgraphics *g);
/* The context's own target, not a pushed group's; no reference added. */
ZEL_API t_jsurface *jgraphics_get_target(t_jgraphics *g);

/* State. A restore with nothing saved does nothing. */
ZEL_API void jgraphics_save(t_jgraphics *g);
ZEL_API void jgraphics_restore(t_jgraphics *g);

/* User transform: each new operation acts in the current user space. */
ZEL_API void jgraphics_translate(t_jgraphics *g, double tx, double ty);
ZEL_API void jgraphics_scale(t_jgraphics *g, double sx, double sy);
ZEL_API void jgraphics_rotate(t_jgraphics *g, double angle);
ZEL_API void jgraphics_transform(t_jgraphics *g, const t_jgraphics_matrix *m);
ZEL_API void jgraphics_set_matrix(t_jgraphics *g, const t_jgraphics_matrix *m);
ZEL_API void jgraphics_get_matrix(t_jgraphics *g, t_jgraphics_matrix *out);
ZEL_API void jgraphics_identity_matrix(t_jgraphics *g);
/* Through the user transform only (single precision); the zoom of a view
   context is not included. */
ZEL_API void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y);
ZEL_API void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y);

/* Line settings, stored as given. */
ZEL_API void jgraphics_set_line_width(t_jgraphics *g, double width);
ZEL_API double jgraphics_get_line_width(t_jgraphics *g);
ZEL_API void jgraphics_set_line_cap(t_jgraphics *g, int cap);
ZEL_API int jgraphics_get_line_cap(t_jgraphics *g);
ZEL_API void jgraphics_set_line_join(t_jgraphics *g, int join);
ZEL_API int jgraphics_get_line_join(t_jgraphics *g);
ZEL_API void jgraphics_set_fill_rule(t_jgraphics *g, int rule);
ZEL_API int jgraphics_get_fill_rule(t_jgraphics *g);
/* A count of 0 makes strokes solid again; so does an array with a length that
   is not finite or with no length above 0. */
ZEL_API void jgraphics_set_dash(t_jgraphics *g, const double *dashes, int count, double offset);

/* Painting. "_preserve" keeps the current path; the alpha of a
   "_with_alpha" call applies to that call only. */
ZEL_API void jgraphics_fill(t_jgraphics *g);
ZEL_API void jgraphics_fill_preserve(t_jgraphics *g);
ZEL_API void jgraphics_fill_with_alpha(t_jgraphics *g, double alpha);
ZEL_API void jgraphics_fill_preserve_with_alpha(t_jgraphics *g, double alpha);
ZEL_API void jgraphics_paint(t_jgraphics *g);
ZEL_API void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha);
ZEL_API void jgraphics_stroke(t_jgraphics *g);
ZEL_API void jgraphics_stroke_preserve(t_jgraphics *g);
ZEL_API void jgraphics_stroke_with_alpha(t_jgraphics *g, double alpha);
ZEL_API void jgraphics_stroke_preserve_with_alpha(t_jgraphics *g, double alpha);
/* Reduces the clip to the transformed rectangle until the matching restore. */
ZEL_API void jgraphics_clip(t_jgraphics *g, double x, double y, double width, double height);

/* Groups: pop answers a pattern the caller owns; pop_group_surface a
   surface the caller releases with jgraphics_surface_destroy. */
ZEL_API t_jpattern *jgraphics_pop_group(t_jgraphics *g);
ZEL_API t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g);
/* The group image while a group is pushed, else the target; no reference. */
ZEL_API t_jsurface *jgraphics_get_group_target(t_jgraphics *g);

/* Fast drawing in the last jgraphics_set_source_rgba colour, without the
   current path or the source pattern. */
ZEL_API void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height);
ZEL_API void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                           double linewidth);
ZEL_API void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth);
ZEL_API void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dest);
ZEL_API void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s);
/* 45-degree hatching of the box, lines as wide as the spacing. */
ZEL_API void jgraphics_diagonal_line_fill(t_jgraphics *g, double spacing, double x, double y, double width,
                                          double height);

ZEL_END_DECLS

#endif
