// The ten surfaces of the grid shape, each one pass over the grid written
// straight into the vertex matrix: rows are the outer loop, columns the
// inner; angles and coordinates in double precision, stored as floats.
// Where a surface wraps, its last column repeats its first, so seams are
// closed by duplicated vertices. Every spacing that would divide by zero on
// a small grid has a finite value chosen here, so no plane is ever NaN.
#include <cmath>

#include "engine/objects/shapes/gridshape_internal.h"

namespace vek::gridshape {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

struct Vec {
  double x, y, z;
};

float *cell(const Grid &g, long i, long j) {
  return reinterpret_cast<float *>(g.data + i * g.rowstride) + j * kGridshapePlanes;
}

void put(const Grid &g, long i, long j, Vec p, double s, double t, Vec n, Vec tangent) {
  float *c = cell(g, i, j);
  c[0] = (float)p.x, c[1] = (float)p.y, c[2] = (float)p.z;
  c[3] = (float)s, c[4] = (float)t;
  c[5] = (float)n.x, c[6] = (float)n.y, c[7] = (float)n.z;
  for (int k = 0; k < 4; ++k) c[8 + k] = g.color[k];
  c[12] = (float)tangent.x, c[13] = (float)tangent.y, c[14] = (float)tangent.z;
}

constexpr Vec kZero{0, 0, 0};
constexpr Vec kUp{0, 0, 1};
constexpr Vec kDown{0, 0, -1};
constexpr Vec kX{1, 0, 0};

// The fraction k / m of a spacing, 0 when there is a single step (m = 0).
double fraction(long k, long m) { return m > 0 ? (double)k / (double)m : 0.0; }

// Sphere and capsule share everything but the capsule's split in z.
Result sphereLike(const Grid &g, bool capsule) {
  if (!g.data) return Result::nothing;
  const double rowStep = kPi / (double)(g.rows - 1), columnStep = kTwoPi / (double)(g.columns - 1);
  for (long i = 0; i < g.rows; ++i) {
    const double phi = rowStep * (double)i;
    const double sp = std::sin(phi), cp = std::cos(phi);
    const double z = capsule ? (cp > 0 ? cp + 0.5 : cp - 0.5) : cp;
    for (long j = 0; j < g.columns; ++j) {
      const double theta = columnStep * (double)j;
      const Vec n{std::cos(theta) * sp, std::sin(theta) * sp, cp};
      put(g, i, j, {n.x, n.y, z}, fraction(j, g.columns - 1), fraction(i, g.rows - 1), n, kZero);
    }
  }
  return Result::geometryTangents;
}

// ---- cube faces

struct FacePoint {
  double x, y, u;
  Vec n, tangent;
};

// Column j of the four faces around the square's border, counter-clockwise
// seen from +z. A face of fewer than two columns has no spacing: u = 0.
FacePoint facePoint(long j, long columns) {
  const long q1 = columns / 4, h = columns / 2, q3 = 3 * columns / 4;
  auto along = [](long k, long span) { return span > 1 ? (float)k / (float)(span - 1) : 0.f; };
  if (j < q1) {
    const double u = along(j, q1);
    return {1, 2 * u - 1, u, {1, 0, 0}, {0, 1, 0}};
  }
  if (j < h) {
    const double u = along(j - q1, h - q1);
    return {1 - 2 * u, 1, u, {0, 1, 0}, {-1, 0, 0}};
  }
  if (j < q3) {
    const double u = along(j - h, q3 - h);
    return {-1, 1 - 2 * u, u, {-1, 0, 0}, {0, -1, 0}};
  }
  const double u = along(j - q3, columns - q3);
  return {2 * u - 1, -1, u, {0, -1, 0}, {1, 0, 0}};
}

void sideRow(const Grid &g, long i, double z, double t) {
  for (long j = 0; j < g.columns; ++j) {
    const FacePoint f = facePoint(j, g.columns);
    put(g, i, j, {f.x, f.y, z}, f.u, t, f.n, f.tangent);
  }
}

// A cap rim: the border at z with the cap's planar mapping.
void rimRow(const Grid &g, long i, double z, Vec n) {
  for (long j = 0; j < g.columns; ++j) {
    const FacePoint f = facePoint(j, g.columns);
    put(g, i, j, {f.x, f.y, z}, (f.x + 1) / 2, (1 - f.y) / 2, n, kX);
  }
}

void centreRow(const Grid &g, long i, double z, double s, double t, Vec n, Vec tangent) {
  for (long j = 0; j < g.columns; ++j) put(g, i, j, {0, 0, z}, s, t, n, tangent);
}

// ---- cone

double coneRadius(long i, long m) { return m > 0 ? (2.0 / (double)m) * (double)i * 0.5 : 0.0; }

Vec unit(float x, float y, float z, Vec fallback) {
  const float len = std::sqrt(x * x + y * y + z * z);
  if (!(len > 1e-12f) || !std::isfinite(len)) return fallback;
  return {x / len, y / len, z / len};
}

void coneSideRow(const Grid &g, long i, long m, double step) {
  const double rho = coneRadius(i, m), next = coneRadius(i + 1, m);
  const double z = 0.5 - rho, nextZ = 0.5 - next;
  for (long j = 0; j < g.columns; ++j) {
    const double theta = step * (double)j, after = step * (double)(j + 1);
    const double c = std::cos(theta), s = std::sin(theta);
    const float px = (float)(rho * c), py = (float)(rho * s);
    const float dc[3] = {(float)(rho * std::cos(after)) - px, (float)(rho * std::sin(after)) - py, 0.f};
    Vec n = kUp;
    if (i > 0) {
      const float dr[3] = {(float)(next * c) - px, (float)(next * s) - py, (float)(nextZ - z)};
      // Outward and up at 45 degrees where the two steps give no plane.
      const Vec slope{c * M_SQRT1_2, s * M_SQRT1_2, M_SQRT1_2};
      n = unit(dr[1] * dc[2] - dr[2] * dc[1], dr[2] * dc[0] - dr[0] * dc[2], dr[0] * dc[1] - dr[1] * dc[0], slope);
    }
    put(g, i, j, {px, py, z}, fraction(j, g.columns - 1), fraction(i, m), n, {dc[0], dc[1], dc[2]});
  }
}

// ---- torus

// The tube's direction of growing v, turned where 1 + r cos v is negative;
// null where that factor is 0 and the vector has no length.
bool torusTangent(double r, double u, double v, Vec *out) {
  const double q = 1 + r * std::cos(v);
  const Vec t{-q * std::cos(u) * std::sin(v), -q * std::sin(u) * std::sin(v), q * std::cos(v)};
  const double len = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
  if (!(len > 0) || !std::isfinite(len)) return false;
  *out = {t.x / len, t.y / len, t.z / len};
  return true;
}

}  // namespace

Result calc_plane(const Grid &g) {
  if (!g.data) return Result::nothing;
  for (long i = 0; i < g.rows; ++i)
    for (long j = 0; j < g.columns; ++j) {
      const double a = fraction(j, g.columns - 1), b = fraction(i, g.rows - 1);
      put(g, i, j, {1 - 2 * a, 2 * b - 1, 0}, 1 - a, b, kUp, kX);
    }
  return Result::ownTangents;
}

Result calc_sphere(const Grid &g) { return sphereLike(g, false); }

Result calc_capsule(const Grid &g) { return sphereLike(g, true); }

Result calc_torus(const Grid &g) {
  if (!g.data) return Result::nothing;
  const double r = g.rad_minor;
  auto angle = [](long k, long n) { return kTwoPi * (double)k / (double)(n - 1); };
  for (long i = 0; i < g.rows; ++i) {
    const double u = angle(i, g.rows), cu = std::cos(u), su = std::sin(u);
    for (long j = 0; j < g.columns; ++j) {
      const double v = angle(j, g.columns), cv = std::cos(v), sv = std::sin(v);
      const double q = 1 + r * cv;
      Vec t{-cu * sv, -su * sv, cv};
      // Where the tube's radius cancels the ring's, the neighbouring column
      // gives the direction.
      if (!torusTangent(r, u, v, &t)) torusTangent(r, u, angle(j > 0 ? j - 1 : j + 1, g.columns), &t);
      put(g, i, j, {q * cu, q * su, r * sv}, fraction(j, g.columns - 1), fraction(i, g.rows - 1),
          {cu * cv, su * cv, sv}, t);
    }
  }
  return Result::ownTangents;
}

Result calc_opencylinder(const Grid &g) {
  if (!g.data) return Result::nothing;
  for (long i = 0; i < g.rows; ++i)
    for (long j = 0; j < g.columns; ++j) {
      const double theta = kTwoPi * (double)j / (double)(g.columns - 1);
      const Vec n{std::cos(theta), std::sin(theta), 0};
      const double t = fraction(i, g.rows - 1);
      put(g, i, j, {n.x, n.y, 1 - 2 * t}, fraction(j, g.columns - 1), t, n, kZero);
    }
  return Result::geometryTangents;
}

// Centre, rim, wall, rim, centre; with exactly five rows the one wall row
// sits at the top rim's height with t = 0.
Result calc_cylinder(const Grid &g) {
  if (!g.data || g.rows < 5) return Result::nothing;
  const long m = g.rows - 5;
  for (long j = 0; j < g.columns; ++j) {
    const double theta = kTwoPi * (double)j / (double)(g.columns - 1);
    const double c = std::cos(theta), s = std::sin(theta), sc = fraction(j, g.columns - 1);
    put(g, 0, j, {0, 0, 1}, sc, 0, kUp, kZero);
    put(g, 1, j, {c, s, 1}, sc, 0, kUp, kZero);
    for (long k = 0; k <= m; ++k)
      put(g, k + 2, j, {c, s, 1 - 2 * fraction(k, m)}, sc, fraction(k, m), {c, s, 0}, kZero);
    put(g, g.rows - 2, j, {c, s, -1}, sc, 0, kDown, kZero);
    put(g, g.rows - 1, j, {0, 0, -1}, sc, 0, kDown, kZero);
  }
  return Result::geometryTangents;
}

// Apex to rim, then the base's rim and centre. With exactly three rows the
// side is the apex row alone.
Result calc_cone(const Grid &g) {
  if (!g.data || g.rows < 3) return Result::nothing;
  const long m = g.rows - 3;
  const double step = kTwoPi / (double)(g.columns - 1);
  for (long i = 0; i <= m; ++i) coneSideRow(g, i, m, step);
  for (long j = 0; j < g.columns; ++j) {
    const double theta = step * (double)j, sc = fraction(j, g.columns - 1);
    put(g, g.rows - 2, j, {std::cos(theta), std::sin(theta), -0.5}, sc, 1, kDown, kZero);
    put(g, g.rows - 1, j, {0, 0, -0.5}, sc, 0, kDown, kX);
  }
  return Result::geometryTangents;
}

Result calc_circle(const Grid &g) {
  if (!g.data) return Result::nothing;
  auto angle = [&](long k) { return kTwoPi - kTwoPi * (double)k / (double)(g.columns - 1); };
  for (long i = 0; i < g.rows; ++i) {
    const double rho = 1 - fraction(i, g.rows - 1);
    for (long j = 0; j < g.columns; ++j) {
      const double theta = angle(j), after = angle(j + 1);
      const double px = rho * std::cos(theta), py = rho * std::sin(theta);
      const float dx = (float)(rho * std::cos(after) - px), dy = (float)(rho * std::sin(after) - py);
      const float len2 = dx * dx + dy * dy;
      Vec t{1e-5, 1e-5, 1e-5};
      if (len2 > 1e-5f) {
        const float len = std::sqrt(len2);
        t = {dx / len, dy / len, 0};
      }
      put(g, i, j, {px, py, 0}, fraction(j, g.columns - 1), fraction(i, g.rows - 1), kUp, t);
    }
  }
  return Result::ownTangents;
}

Result calc_opencube(const Grid &g) {
  if (!g.data || g.rows < 3) return Result::nothing;
  for (long i = 0; i < g.rows; ++i) {
    const double t = fraction(i, g.rows - 1);
    sideRow(g, i, 1 - 2 * t, t);
  }
  return Result::ownTangents;
}

// Rows in their written order: with three rows the bottom rim overwrites
// the top rim, and with exactly five the one side row sits at the top.
Result calc_cube(const Grid &g) {
  if (!g.data || g.rows < 3) return Result::nothing;
  centreRow(g, 0, 1, 0.5, 0.5, kUp, kX);
  rimRow(g, 1, 1, kUp);
  const long m = g.rows - 5;
  for (long k = 0; k <= m; ++k) sideRow(g, k + 2, 1 - 2 * fraction(k, m), fraction(k, m));
  rimRow(g, g.rows - 2, -1, kDown);
  centreRow(g, g.rows - 1, -1, 0.5, 0.5, kDown, kX);
  return Result::ownTangents;
}

}  // namespace vek::gridshape
