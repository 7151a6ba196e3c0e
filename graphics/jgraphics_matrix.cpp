// Matrix utilities: every computation goes through JUCE's single-precision
// AffineTransform, as the context's own transforms do.

#include "graphics/jgraphics_internal.h"

namespace zel::graphics {

// JUCE takes the matrix row by row, while the record lists it by columns: x becomes xx * x + xy *
// y + x0. Here and in toMatrix, swapping xy and yx would reverse rotations.
juce::AffineTransform toTransform(const t_jgraphics_matrix &m) {
  return juce::AffineTransform((float)m.xx, (float)m.xy, (float)m.x0, (float)m.yx, (float)m.yy, (float)m.y0);
}

t_jgraphics_matrix toMatrix(const juce::AffineTransform &t) {
  return {t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12};
}

}  // namespace zel::graphics

using zel::graphics::toMatrix;
using zel::graphics::toTransform;

void jgraphics_matrix_init(t_jgraphics_matrix *m, double xx, double yx, double xy, double yy, double x0, double y0) {
  if (m) *m = {xx, yx, xy, yy, x0, y0};
}

void jgraphics_matrix_init_identity(t_jgraphics_matrix *m) { jgraphics_matrix_init(m, 1, 0, 0, 1, 0, 0); }

void jgraphics_matrix_init_translate(t_jgraphics_matrix *m, double tx, double ty) {
  jgraphics_matrix_init(m, 1, 0, 0, 1, tx, ty);
}

void jgraphics_matrix_init_scale(t_jgraphics_matrix *m, double sx, double sy) {
  jgraphics_matrix_init(m, sx, 0, 0, sy, 0, 0);
}

void jgraphics_matrix_init_rotate(t_jgraphics_matrix *m, double radians) {
  if (m) *m = toMatrix(juce::AffineTransform::rotation((float)radians));
}

// The move comes after the existing matrix, the opposite of jgraphics_translate: with a scale of
// 2, moving by 10 sends x = 1 to 12, not 22.
void jgraphics_matrix_translate(t_jgraphics_matrix *m, double tx, double ty) {
  if (m) *m = toMatrix(toTransform(*m).translated((float)tx, (float)ty));
}

// Scaling comes last too, so it also multiplies the offsets: an x0 of 10 scaled by 2 becomes 20.
void jgraphics_matrix_scale(t_jgraphics_matrix *m, double sx, double sy) {
  if (m) *m = toMatrix(toTransform(*m).scaled((float)sx, (float)sy));
}

void jgraphics_matrix_rotate(t_jgraphics_matrix *m, double radians) {
  if (m) *m = toMatrix(toTransform(*m).rotated((float)radians));
}

// JUCE returns a singular matrix unchanged, so the result is then no inverse, and nothing reports
// it.
void jgraphics_matrix_invert(t_jgraphics_matrix *m) {
  if (m) *m = toMatrix(toTransform(*m).inverted());
}

// Applies a first, then b. The product is complete before it is stored, so result may be the same
// record as a or b.
void jgraphics_matrix_multiply(t_jgraphics_matrix *result, const t_jgraphics_matrix *a, const t_jgraphics_matrix *b) {
  if (result && a && b) *result = toMatrix(toTransform(*a).followedBy(toTransform(*b)));
}

void jgraphics_matrix_transform_point(const t_jgraphics_matrix *m, double *x, double *y) {
  if (!m || !x || !y) return;
  float fx = (float)*x, fy = (float)*y;
  toTransform(*m).transformPoint(fx, fy);
  *x = fx;
  *y = fy;
}
