/* Affine matrices of the drawing interface, computed in single precision.
   jgraphics_matrix_translate/scale/rotate apply the new operation after m. */
#ifndef ZEL_JGRAPHICS_MATRIX_H
#define ZEL_JGRAPHICS_MATRIX_H

#include "zel/jgraphics.h"

ZEL_BEGIN_DECLS

ZEL_API void jgraphics_matrix_init(t_jgraphics_matrix *m, double xx, double yx, double xy, double yy, double x0,
                                   double y0);
ZEL_API void jgraphics_matrix_init_identity(t_jgraphics_matrix *m);
ZEL_API void jgraphics_matrix_init_translate(t_jgraphics_matrix *m, double tx, double ty);
ZEL_API void jgraphics_matrix_init_scale(t_jgraphics_matrix *m, double sx, double sy);
ZEL_API void jgraphics_matrix_init_rotate(t_jgraphics_matrix *m, double radians);
ZEL_API void jgraphics_matrix_translate(t_jgraphics_matrix *m, double tx, double ty);
ZEL_API void jgraphics_matrix_scale(t_jgraphics_matrix *m, double sx, double sy);
ZEL_API void jgraphics_matrix_rotate(t_jgraphics_matrix *m, double radians);
ZEL_API void jgraphics_matrix_invert(t_jgraphics_matrix *m);
/* result = a followed by b; result may be a or b. */
ZEL_API void jgraphics_matrix_multiply(t_jgraphics_matrix *result, const t_jgraphics_matrix *a,
                                       const t_jgraphics_matrix *b);
ZEL_API void jgraphics_matrix_transform_point(const t_jgraphics_matrix *m, double *x, double *y);

ZEL_END_DECLS

#endif
