// The sketch's shapes: circles and ellipses, spheres, cylinders, tori,
// cubes, planes and rounded planes, emitted as strips into the builder
// slots, placed at the pen with the shape orientation.
#include <cmath>

#include "engine/core/gl_symbols.h"
#include "engine/objects/sketch/sketch_internal.h"

namespace {

// Turns a shape command's arguments and the current slice counts into strips of vertices. Each
// shape calls begin, which closes what was open, copies the slices and the strip primitive into a
// Shape and applies the placement; it then emits its vertices between strip and endStrip and
// flushes them with finish. Once begin has returned true, finish has to follow even when nothing
// is drawn, while after false the command just returns. Surfaces are built as bands, and
// neighbouring bands repeat the vertices of their common edge, so the vertex count is known before
// anything is emitted.
constexpr double kPi = 3.141592653589793;

// Copied once in begin so that steps, divisions and texture coordinates work from the same
// numbers. In the banded shapes s counts the steps along a strip and t the strips; the cube uses
// neither and halves the first slice count instead.
struct Shape {
  t_rvx_gl_cmd_state *c;
  int32_t s, t;
  long prim;  // GL number of the strips
};

// The common frame before the vertices: end an open primitive, flush and
// place. False (with an error, nothing emitted) when the shape is empty or
// its vertices would pass the 32-bit index range.
bool begin(t_rvx_gl_cmd_state *c, t_symbol *name, Shape *sh, double vertices) {
  // What came before is ended and flushed first, so this shape starts with its own strips.
  rvx_gl_cmd_end_open(c);
  rvx_gl_cmd_state_finalize(c);
  sh->c = c;
  sh->s = (int32_t)c->slices[0];
  sh->t = (int32_t)c->slices[1];
  sh->prim = c->shape_prim;
  // The count is a double because 32-bit arithmetic would overflow: 100000 by 100000 slices need 2
  // * 100000 * 100001, about 2.0e10 vertices, against a limit of 4294967294. The refusal comes
  // before the placement, so the shape matrix is not moved for a shape that is not drawn.
  if (vertices > (double)kSketchMaxVertices) {
    rvx_object_error(c->owner, "rvx.gl.sketch: %s of %ld x %ld slices is too large to draw", name->s_name,
                     (long)c->slices[0], (long)c->slices[1]);
    return false;
  }
  rvx_gl_cmd_shape_placement(c);
  return true;
}

void finish(t_rvx_gl_cmd_state *c) { rvx_gl_cmd_state_finalize(c); }

void strip(Shape &sh, long prim) { rvx_gl_cmd_state_begin(sh.c, prim); }
void endStrip(Shape &sh) { rvx_gl_cmd_state_end(sh.c); }

// Normal and texture coordinate go before the position, as in immediate-mode GL, where a vertex
// takes the attributes current when it is issued. A null n keeps the normal that is already set.
void vertex(Shape &sh, const float *n, float s, float t, float x, float y, float z) {
  if (n) rvx_gl_cmd_normal3fv(sh.c, n);
  rvx_gl_cmd_texcoord2f(sh.c, s, t);
  rvx_gl_cmd_vertexf(sh.c, x, y, z);
}

float arg(long i, long argc, const t_atom *argv, float def) { return rvx_gl_cmd_argf(i, argc, argv, def); }

// Zero slices would put a zero under the angle steps and texture coordinates. Negative counts pass
// this test and are dealt with by the callers' own checks on s and t.
bool emptySubdivision(const Shape &sh) { return sh.s == 0 || sh.t == 0; }

// Each of the t strips has s + 1 pairs, the extra pair closing the last slice: 4 by 3 slices give
// 2 * 3 * 5 = 30. A negative s or a t below 1 counts as nothing, as the band loops then emit no
// vertices.
double stripCount(int32_t s, int32_t t) { return t < 1 || s < 0 ? 0.0 : 2.0 * (double)t * ((double)s + 1); }

// Angles are in degrees. The points go straight to the vertex call, without a normal or texture
// coordinate of their own.
void ring(t_rvx_gl_cmd_state *c, t_symbol *name, bool frame, float rx, float ry, double start, double end) {
  Shape sh;
  const int32_t s = (int32_t)c->slices[0];
  // Room for s + 1 points on the rim and the centre of the filled form; the outline needs one
  // less.
  if (!begin(c, name, &sh, (double)s + 2)) return;
  if (sh.s == 0) return finish(c);
  // With 4 slices from 0 to 360 the step is a quarter turn, giving points at 0, 90, 180, 270 and
  // 360 degrees. The fifth repeats the first and closes the curve.
  const double step = (end - start) / sh.s * 2 * kPi / 360;
  double a = start * 2 * kPi / 360;
  // GL primitive 3 is a line strip for the outline, 6 a triangle fan, which needs the centre as
  // its first vertex.
  strip(sh, frame ? 3 : 6);
  if (!frame) rvx_gl_cmd_vertexf(c, 0, 0, 0);
  if (sh.s >= 0)
    for (int32_t j = 0; j <= sh.s; ++j, a += step)
      rvx_gl_cmd_vertexf(c, (float)(rx * std::cos(a)), (float)(ry * std::sin(a)), 0);
  endStrip(sh);
  finish(c);
}

}  // namespace

extern "C" {

void *rvx_gl_cmd_circle(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv) {
  const float r = arg(0, argc, argv, 1);
  // One handler serves the filled and the outline command; the name it was called by decides.
  // Without angles the circle is whole.
  ring(c, s, s == vs_framecircle, r, r, arg(1, argc, argv, 0), arg(2, argc, argv, 360));
  return nullptr;
}

void *rvx_gl_cmd_ellipse(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv) {
  const float rx = arg(0, argc, argv, 1), ry = arg(1, argc, argv, rx);
  ring(c, s, s == vs_frameellipse, rx, ry, arg(2, argc, argv, 0), arg(3, argc, argv, 360));
  return nullptr;
}

// Arguments are the radius, the start and end angle around the z axis, then the start and end
// angle down from +z. The defaults 0 to 360 and 0 to 180 give the full sphere.
void *rvx_gl_cmd_sphere(t_rvx_gl_cmd_state *c, t_symbol *name, long argc, t_atom *argv) {
  Shape sh;
  if (!begin(c, name, &sh, stripCount((int32_t)c->slices[0], (int32_t)c->slices[1]))) return nullptr;
  if (sh.t < 1 || emptySubdivision(sh)) return finish(c), nullptr;
  const float r = arg(0, argc, argv, 1);
  const double t0 = arg(1, argc, argv, 0), t1 = arg(2, argc, argv, 360);
  const double p0 = arg(3, argc, argv, 0), p1 = arg(4, argc, argv, 180);
  const double pstep = (p1 - p0) / sh.t * kPi / 180, tstep = (t1 - t0) / sh.s * 2 * kPi / 360;
  double phi0 = p0 * kPi / 180;
  for (int32_t i = 0; i < sh.t; ++i, phi0 += pstep) {
    strip(sh, sh.prim);
    if (sh.s >= 0) {
      // The lower edge is the same sum that becomes phi0 of the next band, so both bands compute
      // the same points and no crack opens between them.
      const double phi1 = phi0 + pstep;
      double theta = t0 * 2 * kPi / 360;
      for (int32_t j = 0; j <= sh.s; ++j, theta += tstep) {
        // On a sphere the unit direction from the centre is the normal, and the position is that
        // direction times r.
        const float n0[3] = {(float)(std::sin(phi0) * std::cos(theta)), (float)(std::sin(phi0) * std::sin(theta)),
                             (float)std::cos(phi0)};
        const float n1[3] = {(float)(std::sin(phi1) * std::cos(theta)), (float)(std::sin(phi1) * std::sin(theta)),
                             (float)std::cos(phi1)};
        vertex(sh, n0, (float)j / sh.s, (float)i / sh.t, r * n0[0], r * n0[1], r * n0[2]);
        vertex(sh, n1, (float)j / sh.s, (float)(i + 1) / sh.t, r * n1[0], r * n1[1], r * n1[2]);
      }
    }
    endStrip(sh);
  }
  finish(c);
  return nullptr;
}

void *rvx_gl_cmd_cylinder(t_rvx_gl_cmd_state *c, t_symbol *name, long argc, t_atom *argv) {
  Shape sh;
  if (!begin(c, name, &sh, stripCount((int32_t)c->slices[0], (int32_t)c->slices[1]))) return nullptr;
  if (sh.t < 1 || emptySubdivision(sh)) return finish(c), nullptr;
  const float r1 = arg(0, argc, argv, 1), r2 = arg(1, argc, argv, r1);
  // The height argument is half the height: the side runs from z = h down to z = -h. The sign is
  // dropped so that r1 stays at the upper end. No end caps are emitted.
  const float h = std::fabs(arg(2, argc, argv, 1));
  const double a0 = arg(3, argc, argv, 0), a1 = arg(4, argc, argv, 360);
  // The z part of the side's normal comes from the ratio of the radii: 1 and 0.5 give 0.5, tilting
  // it up, 0.5 and 1 give -0.5, and equal radii give 0. Comparing first keeps the larger radius as
  // the divisor for positive radii.
  const float f = r1 > r2 ? 1 - r2 / r1 : r1 < r2 ? r1 / r2 - 1 : 0;
  const double step = (a1 - a0) / sh.s * 2 * kPi / 360;
  const float dz = -2 * h / sh.t;
  float z0 = h;
  for (int32_t i = 0; i < sh.t; ++i, z0 += dz) {
    strip(sh, sh.prim);
    if (sh.s >= 0) {
      const float u0 = (float)i / sh.t, u1 = (float)(i + 1) / sh.t;
      // The radius is interpolated between the ends: for radii 1 and 0.5 over two bands, the first
      // goes from 1 to 0.75 and the second from 0.75 to 0.5.
      const float q0 = (1 - u0) * r1 + u0 * r2, q1 = (1 - u1) * r1 + u1 * r2, z1 = z0 + dz;
      double theta = a0 * 2 * kPi / 360;
      for (int32_t j = 0; j <= sh.s; ++j, theta += step) {
        const float ct = (float)std::cos(theta), st = (float)std::sin(theta);
        const float n[3] = {ct, st, f};
        vertex(sh, n, (float)j / sh.s, u0, q0 * ct, q0 * st, z0);
        vertex(sh, n, (float)j / sh.s, u1, q1 * ct, q1 * st, z1);
      }
    }
    endStrip(sh);
  }
  finish(c);
  return nullptr;
}

void *rvx_gl_cmd_torus(t_rvx_gl_cmd_state *c, t_symbol *name, long argc, t_atom *argv) {
  Shape sh;
  if (!begin(c, name, &sh, stripCount((int32_t)c->slices[0], (int32_t)c->slices[1]))) return nullptr;
  if (sh.t < 1 || emptySubdivision(sh)) return finish(c), nullptr;
  const float R = arg(0, argc, argv, 1), r = arg(1, argc, argv, 0.25f);
  const double tube0 = arg(2, argc, argv, 0), tube1 = arg(3, argc, argv, 360);
  const double ring0 = arg(4, argc, argv, 0), ring1 = arg(5, argc, argv, 360);
  // The second slice count divides the ring and the first the tube, so each strip runs once around
  // the tube between two ring angles.
  const double pstep = (ring1 - ring0) / sh.t * 2 * kPi / 360, tstep = (tube1 - tube0) / sh.s * 2 * kPi / 360;
  double phi0 = ring0 * 2 * kPi / 360;
  for (int32_t i = 0; i < sh.t; ++i, phi0 += pstep) {
    strip(sh, sh.prim);
    if (sh.s >= 0) {
      const double phi1 = phi0 + pstep;
      double theta = tube0 * 2 * kPi / 360;
      for (int32_t j = 0; j <= sh.s; ++j, theta += tstep) {
        // Distance from the z axis: with R = 1 and r = 0.25 it is 1.25 on the outside of the tube
        // and 0.75 on the inside.
        const double rho = r * std::cos(theta) + R;
        for (int k = 0; k < 2; ++k) {
          const double phi = k ? phi1 : phi0;
          const float n[3] = {(float)(std::cos(phi) * std::cos(theta)), (float)(std::sin(phi) * std::cos(theta)),
                              (float)std::sin(theta)};
          vertex(sh, n, (float)j / sh.s, (float)(i + k) / sh.t, (float)(std::cos(phi) * rho),
                 (float)(std::sin(phi) * rho), (float)(r * std::sin(theta)));
        }
      }
    }
    endStrip(sh);
  }
  finish(c);
  return nullptr;
}

void *rvx_gl_cmd_cube(t_rvx_gl_cmd_state *c, t_symbol *name, long argc, t_atom *argv) {
  Shape sh;
  // A face gets half the slices in both directions, rounded down, so 20 slices make 10 by 10 cells
  // and fewer than 2 draw nothing. Six faces of H strips with H + 1 pairs give 12 * H * (H + 1)
  // vertices, 1320 for H = 10.
  const int32_t H = (int32_t)c->slices[0] / 2;
  if (!begin(c, name, &sh, H < 1 ? 0.0 : 12.0 * H * ((double)H + 1))) return nullptr;
  if (H < 1) return finish(c), nullptr;
  const float X = arg(0, argc, argv, 1), Y = arg(1, argc, argv, X), Z = arg(2, argc, argv, X);
  const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  // Maps u from 0 to 1 and w from -1 to 1 onto a face; X, Y and Z are half sizes. The cases follow
  // the order of normals. Opposite faces run u in opposite directions, so with positive sizes a
  // triangle strip winds counterclockwise seen from outside on all six.
  auto at = [&](int face, float u, float w, float *p) {
    switch (face) {
      case 0: p[0] = X * (1 - 2 * u), p[1] = Y * w, p[2] = Z; break;
      case 1: p[0] = X * (2 * u - 1), p[1] = Y * w, p[2] = -Z; break;
      case 2: p[0] = X * (1 - 2 * u), p[1] = -Y, p[2] = Z * w; break;
      case 3: p[0] = X * (2 * u - 1), p[1] = Y, p[2] = Z * w; break;
      case 4: p[0] = -X, p[1] = Y * (2 * u - 1), p[2] = Z * w; break;
      default: p[0] = X, p[1] = Y * (1 - 2 * u), p[2] = Z * w; break;
    }
  };
  for (int face = 0; face < 6; ++face)
    for (int32_t i = 0; i < H; ++i) {
      strip(sh, sh.prim);
      const float w0 = 2.0f * i / H - 1, w1 = 2.0f * (i + 1) / H - 1;
      for (int32_t j = 0; j <= H; ++j) {
        const float u = (float)j / H;
        float p[3];
        at(face, u, w0, p);
        vertex(sh, normals[face], u, (float)i / H, p[0], p[1], p[2]);
        at(face, u, w1, p);
        vertex(sh, normals[face], u, (float)(i + 1) / H, p[0], p[1], p[2]);
      }
      endStrip(sh);
    }
  finish(c);
  return nullptr;
}

void *rvx_gl_cmd_plane(t_rvx_gl_cmd_state *c, t_symbol *name, long argc, t_atom *argv) {
  Shape sh;
  if (!begin(c, name, &sh, stripCount((int32_t)c->slices[0], (int32_t)c->slices[1]))) return nullptr;
  if (sh.t < 1 || emptySubdivision(sh)) return finish(c), nullptr;
  // Half sizes of the four sides: top width, left height, bottom width, right height. A single
  // argument gives a square, two a rectangle, and unequal pairs a skewed quad.
  const float a = arg(0, argc, argv, 1), b = arg(1, argc, argv, a), cc = arg(2, argc, argv, a),
              d = arg(3, argc, argv, b);
  const float n[3] = {0, 0, 1};
  // Bilinear mix of the corners (-a, b), (a, d), (-cc, -b) and (cc, -d), with u going right and g
  // going down.
  auto blend = [&](float u, float g, float *x, float *y) {
    *x = (1 - g) * (1 - u) * -a + (1 - g) * u * a + g * (1 - u) * -cc + g * u * cc;
    *y = (1 - g) * (1 - u) * b + (1 - g) * u * d + g * (1 - u) * -b + g * u * -d;
  };
  for (int32_t i = 0; i < sh.t; ++i) {
    strip(sh, sh.prim);
    if (sh.s >= 0) {
      const float g0 = (float)i / sh.t, g1 = (float)(i + 1) / sh.t;
      for (int32_t j = 0; j <= sh.s; ++j) {
        const float u = (float)j / sh.s;
        float x, y;
        blend(u, g0, &x, &y);
        vertex(sh, n, u, 1 - g0, x, y, 0);
        blend(u, g1, &x, &y);
        vertex(sh, n, u, 1 - g1, x, y, 0);
      }
    }
    endStrip(sh);
  }
  finish(c);
  return nullptr;
}

void *rvx_gl_cmd_roundedplane(t_rvx_gl_cmd_state *c, t_symbol *name, long argc, t_atom *argv) {
  Shape sh;
  const int32_t s = (int32_t)c->slices[0], t = (int32_t)c->slices[1];
  const double n = t < 1 ? 0 : 2.0 * t;
  // Four corner fans of a centre and 2t + 1 rim points, two edge strips along s, two along t, and
  // the centre grid. For 20 by 20 slices that is 168 + 84 + 84 + 840 = 1176.
  const double count = 4 * (n + 2) + 4.0 * ((double)(s < 0 ? 0 : s) + 1) + 4.0 * ((double)(t < 0 ? 0 : t) + 1) +
                       stripCount(s, t);
  if (!begin(c, name, &sh, count)) return nullptr;
  if (emptySubdivision(sh)) return finish(c), nullptr;
  float r = arg(0, argc, argv, 0.1f);
  const float w = arg(1, argc, argv, 1), h = arg(2, argc, argv, w);
  if (r < 0) r = 0;
  // The radius cannot exceed either half size: 2 with w = 1 and h = 0.5 becomes 1, then 0.5. The
  // corners then meet and the centre grid has no height.
  if ((w >= 0 && r > w) || (w < 0 && r < w)) r = w;
  if ((h >= 0 && h < r) || (h < 0 && h > r)) r = h;
  // Texture space is one unit for the centre plus r on both sides, scaled back to 0 to 1. With r =
  // 0.1 the centre spans about 0.083 to 0.917. Here t is 0 at the top edge.
  const float k = 1 / (2 * r + 1);
  const float nz[3] = {0, 0, 1};
  const int32_t arcs = t < 1 ? 0 : 2 * t;
  auto fan = [&](float cx, float cy, float cs, float ct, double a0, double per, float ox, float oy, float ts,
                 float tt) {
    strip(sh, 6);
    vertex(sh, nz, cs, ct, cx, cy, 0);
    if (sh.t >= 0)
      for (int32_t m = 0; m <= arcs; ++m) {
        // Goes clockwise from a0, in half turns, and reaches a quarter turn at m = 2t: with t = 2
        // there are four steps of 22.5 degrees.
        const double a = kPi * (a0 - 0.25 * m / sh.t * per);
        const float ca = (float)std::cos(a), sa = (float)std::sin(a);
        vertex(sh, nz, (r * ca + ts) * k, (tt - r * sa) * k, r * ca + ox, r * sa + oy, 0);
      }
    endStrip(sh);
  };
  // Passes pair a fraction from 0 to 1; the callbacks emit the inner vertex, then the outer. A
  // zero count has already returned above, so the division holds.
  auto edge = [&](int32_t count, auto &&pair) {
    if (count < 0) return;
    strip(sh, sh.prim);
    for (int32_t m = 0; m <= count; ++m) pair((float)m / count);
    endStrip(sh);
  };
  // Top-left, top edge, top-right, right edge, bottom-right, bottom edge,
  // bottom-left, left edge, clockwise; then the centre grid.
  fan(r - w, h - r, r * k, r * k, 1.0, 1.0, r - w, h - r, r, r);
  edge(s, [&](float q) {
    const float x = (r - w) + q * 2 * (w - r);
    vertex(sh, nz, (q + r) * k, r * k, x, h - r, 0);
    vertex(sh, nz, (q + r) * k, 0, x, h, 0);
  });
  fan(w - r, h - r, (r + 1) * k, r * k, 0.5, 1.0, w - r, h - r, 1 + r, r);
  edge(t, [&](float q) {
    const float y = (h - r) + q * 2 * (r - h);
    vertex(sh, nz, (r + 1) * k, (r + q) * k, w - r, y, 0);
    vertex(sh, nz, (2 * r + 1) * k, (q + r) * k, w, y, 0);
  });
  fan(w - r, r - h, (r + 1) * k, (r + 1) * k, 0.0, 1.0, w - r, r - h, 1 + r, 1 + r);
  // This edge runs from right to left, so the texture coordinate uses 1 - q to match the top edge.
  edge(s, [&](float q) {
    const float x = (w - r) + q * 2 * (r - w);
    vertex(sh, nz, (1 - q + r) * k, (r + 1) * k, x, r - h, 0);
    vertex(sh, nz, (1 - q + r) * k, (2 * r + 1) * k, x, -h, 0);
  });
  fan(r - w, r - h, r * k, (r + 1) * k, -0.5, 1.0, r - w, r - h, r, 1 + r);
  edge(t, [&](float q) {
    const float y = (r - h) + q * 2 * (h - r);
    vertex(sh, nz, r * k, (r + 1 - q) * k, r - w, y, 0);
    vertex(sh, nz, 0, (1 - q + r) * k, -w, y, 0);
  });
  if (sh.t > 0)
    for (int32_t i = 0; i < sh.t; ++i) {
      strip(sh, sh.prim);
      const float g0 = (float)i / sh.t, g1 = (float)(i + 1) / sh.t;
      for (int32_t m = 0; m <= sh.s; ++m) {
        const float u = (float)m / sh.s;
        vertex(sh, nz, (u + r) * k, (r + g0) * k, (2 * u - 1) * (w - r), (1 - 2 * g0) * (h - r), 0);
        vertex(sh, nz, (u + r) * k, (r + g1) * k, (2 * u - 1) * (w - r), (1 - 2 * g1) * (h - r), 0);
      }
      endStrip(sh);
    }
  finish(c);
  return nullptr;
}

}  // extern "C"
