/* The current path of a context, its shapes and queries, and path objects.
   Points are mapped through the user transform as they are added. Angles:
   0 along +x, growing toward +y. */
#ifndef ZEL_JGRAPHICS_PATH_H
#define ZEL_JGRAPHICS_PATH_H

#include "zel/jgraphics.h"

ZEL_BEGIN_DECLS

ZEL_API void jgraphics_new_path(t_jgraphics *g);
ZEL_API void jgraphics_move_to(t_jgraphics *g, double x, double y);
ZEL_API void jgraphics_line_to(t_jgraphics *g, double x, double y);
ZEL_API void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
ZEL_API void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy);
ZEL_API void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy);
ZEL_API void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2, double dx3,
                                    double dy3);
ZEL_API void jgraphics_close_path(t_jgraphics *g);
ZEL_API void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y);
/* A copy of the current path (in path space); the caller frees it. */
ZEL_API t_jpath *jgraphics_copy_path(t_jgraphics *g);
ZEL_API void jgraphics_append_path(t_jgraphics *g, t_jpath *p);
ZEL_API void jgraphics_path_roundcorners(t_jgraphics *g, double radius);

ZEL_API void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height);
ZEL_API void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                         double ovalwidth, double ovalheight);
ZEL_API void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height);
/* Ignores the user transform. */
ZEL_API void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height);
ZEL_API void jgraphics_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
ZEL_API void jgraphics_bubble(t_jgraphics *g, double x, double y, double width, double height, double cornersize,
                              double tipx, double tipy, t_jgraphics_bubble_side side, double proportion,
                              double arrowwidth);
ZEL_API void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2);
ZEL_API void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1,
                                    double angle2);
ZEL_API void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy, double angle1,
                               double angle2);
ZEL_API void jgraphics_piesegment(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2,
                                  double innercircleproportionalsize);

ZEL_API long jgraphics_in_fill(t_jgraphics *g, double x, double y);
ZEL_API long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2);
/* The flattened path's box, both corners mapped back to user space. */
ZEL_API void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2);

/* Path objects: null is ignored; queries on null answer 0. */
ZEL_API void jgraphics_path_destroy(t_jpath *p);
ZEL_API long jgraphics_path_intersectsline(t_jpath *p, double x1, double y1, double x2, double y2);
ZEL_API double jgraphics_path_getlength(t_jpath *p);
ZEL_API void jgraphics_path_getpointalongpath(t_jpath *p, double distance, double *x, double *y);
/* The distance; each output may be null. */
ZEL_API double jgraphics_path_getnearestpoint(t_jpath *p, double x, double y, double *nearx, double *neary);
/* The count; *elems is a kernel block the caller frees with sysmem_freeptr. */
ZEL_API long jgraphics_path_getpathelems(t_jpath *p, t_jgraphics_path_elem **elems);

ZEL_END_DECLS

#endif
