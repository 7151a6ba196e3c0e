// Vector, quaternion and matrix maths on floats; matrices column-major,
// element (row r, column c) at m[c * n + r].
#include <cmath>
#include <cstring>
#include <random>
#include <mutex>

#include "rvx_internal.h"
#include "zel/symbol.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Lengths below this count as zero. rvx_line_closest_sphere applies it to a squared length
// instead.
constexpr float kEpsilon = 1e-12f;
constexpr unsigned long kRandSeed = 0x5eed;

// Takes row first and column second, while memory runs column by column: at(m, 0, 3) is m[12], the
// x translation.
float &at(t_rvx_mat4 *m, int row, int col) { return m->m[col * 4 + row]; }
float at(const t_rvx_mat4 *m, int row, int col) { return m->m[col * 4 + row]; }

float dot(const t_rvx_vec3 &a, const t_rvx_vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t_rvx_vec3 sub(const t_rvx_vec3 &a, const t_rvx_vec3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
t_rvx_vec3 add(const t_rvx_vec3 &a, const t_rvx_vec3 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
t_rvx_vec3 mul(const t_rvx_vec3 &a, float s) { return {a.x * s, a.y * s, a.z * s}; }

}  // namespace

extern "C" {

float rvx_sin(float a) { return std::sin(a); }
float rvx_cos(float a) { return std::cos(a); }
float rvx_sqrt(float a) { return std::sqrt(a); }
float rvx_pow(float a, float b) { return std::pow(a, b); }
float rvx_atan2(float y, float x) { return std::atan2(y, x); }

// One generator for the process behind a lock: row workers may draw from
// it at once, and a seed gives every caller the same sequence again.
std::mutex &randLock() {
  // A static inside a function is made on first use, safely across threads, so a draw during
  // another file's static set-up works as well.
  static std::mutex lock;
  return lock;
}

// Callers must hold randLock for as long as they use the reference. Until rvx_rand_seed is called,
// the fixed seed gives each run of the process the same sequence.
std::mt19937 &randEngine() {
  static std::mt19937 engine(kRandSeed);
  return engine;
}

long rvx_rand(void) {
  std::lock_guard<std::mutex> hold(randLock());
  // The generator yields 32 bits; dropping one leaves 0 to 2147483647, which is never negative
  // even where long has 32 bits.
  return (long)(randEngine()() >> 1);
}

void rvx_rand_seed(unsigned long seed) {
  std::lock_guard<std::mutex> hold(randLock());
  randEngine().seed((std::mt19937::result_type)seed);
}

void rvx_vec3_cross(t_rvx_vec3 *d, const t_rvx_vec3 *a, const t_rvx_vec3 *b) {
  // Built in a temporary because d may be a or b; writing x straight away would spoil the y and z
  // terms. The other products in this file do the same.
  t_rvx_vec3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *d = r;
}

void rvx_vec3_normalize(t_rvx_vec3 *d, const t_rvx_vec3 *a) {
  float len = std::sqrt(dot(*a, *a));
  // A vector too short to have a direction becomes zero instead of being divided by almost
  // nothing. Callers can test for that, as rvx_quat_from_axisangle does.
  if (len < kEpsilon) {
    *d = {0.f, 0.f, 0.f};
    return;
  }
  *d = mul(*a, 1.f / len);
}

// The vector a keeps its direction and b gives way. For a = (2,0,0) and b = (1,1,0), a becomes
// (1,0,0); taking b's share along a away leaves (0,1,0). Normalizing a first matters, as the
// projection is only right for unit length. If the two are parallel, b ends as zero.
void rvx_vec3_orthonormalize(t_rvx_vec3 *a, t_rvx_vec3 *b) {
  rvx_vec3_normalize(a, a);
  t_rvx_vec3 r = sub(*b, mul(*a, dot(*a, *b)));
  rvx_vec3_normalize(b, &r);
}

void rvx_vec3_accum_add(t_rvx_vec3 *d, const t_rvx_vec3 *a) { *d = add(*d, *a); }

void rvx_vec3_quad_normal(t_rvx_vec3 *n, const t_rvx_vec3 *a, const t_rvx_vec3 *b, const t_rvx_vec3 *c,
                          const t_rvx_vec3 *d) {
  // The cross product of the diagonals: right for non-planar quads too.
  t_rvx_vec3 p = sub(*c, *a), q = sub(*d, *b), r;
  // Corners running counter-clockwise give a normal towards the viewer: for (0,0), (1,0), (1,1),
  // (0,1) in the xy plane, p = (1,1,0) and q = (-1,1,0), so r = (0,0,2) and n = (0,0,1).
  rvx_vec3_cross(&r, &p, &q);
  rvx_vec3_normalize(n, &r);
}

void rvx_quat_identity(t_rvx_quat *q) { *q = {0.f, 0.f, 0.f, 1.f}; }

// The angle is in radians and the axis may have any length. A quarter turn about z gives roughly
// (0, 0, 0.7071, 0.7071).
void rvx_quat_from_axisangle(t_rvx_quat *q, float angle, float x, float y, float z) {
  t_rvx_vec3 axis = {x, y, z};
  rvx_vec3_normalize(&axis, &axis);
  // After normalizing, the squared length is either about 1 or exactly 0, so 0.5 separates the two
  // clearly. Without an axis there is no rotation.
  if (dot(axis, axis) < 0.5f) {
    rvx_quat_identity(q);
    return;
  }
  float s = std::sin(angle * 0.5f);
  *q = {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

void rvx_quat_to_axisangle(const t_rvx_quat *q, float *angle, float *x, float *y, float *z) {
  // Rounding can push w slightly past 1, and acos would then answer NaN.
  float w = std::fmax(-1.f, std::fmin(1.f, q->w));
  float s = std::sqrt(std::fmax(0.f, 1.f - w * w));
  float a = 2.f * std::acos(w);
  // Here s is the sine of half the angle. Near zero the axis cannot be recovered by division, so
  // no turn about x is reported; this also covers w near -1, a full turn.
  if (s < 1e-6f) {
    *angle = 0.f;
    *x = 1.f, *y = 0.f, *z = 0.f;
    return;
  }
  *angle = a;
  *x = q->x / s, *y = q->y / s, *z = q->z / s;
}

// The product a times b turns by b first and then by a. Swapping the arguments changes the result
// unless both share an axis.
void rvx_quat_mult(t_rvx_quat *d, const t_rvx_quat *a, const t_rvx_quat *b) {
  t_rvx_quat r = {a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y,
                  a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x,
                  a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w,
                  a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z};
  *d = r;
}

// Angles in radians, applied about x, then y, then z: the factor applied first stands furthest
// right in qz * qy * qx.
void rvx_quat_from_xyz(t_rvx_quat *q, float x, float y, float z) {
  t_rvx_quat qx, qy, qz, t;
  rvx_quat_from_axisangle(&qx, x, 1, 0, 0);
  rvx_quat_from_axisangle(&qy, y, 0, 1, 0);
  rvx_quat_from_axisangle(&qz, z, 0, 0, 1);
  rvx_quat_mult(&t, &qy, &qx);
  rvx_quat_mult(q, &qz, &t);
}

void rvx_quat_interface_from_rotatexyz(t_rvx_quat *q, const float *xyz, t_symbol *order) {
  // A null order, or one that is not three letters long, falls back to "xyz".
  const char *o = order && std::strlen(order->s_name) == 3 ? order->s_name : "xyz";
  bool valid = true;
  // Each letter must be x, y or z and must not occur again further on. "zyx" passes; "xxy" fails
  // at its first letter, because strchr finds the second x.
  for (int i = 0; i < 3; ++i) valid = valid && o[i] >= 'x' && o[i] <= 'z' && std::strchr(o + i + 1, o[i]) == nullptr;
  if (!valid) {
    rvx_quat_from_xyz(q, xyz[0], xyz[1], xyz[2]);
    return;
  }
  rvx_quat_identity(q);
  for (int i = 0; i < 3; ++i) {
    int axis = o[i] - 'x';
    t_rvx_quat step;
    rvx_quat_from_axisangle(&step, xyz[axis], axis == 0, axis == 1, axis == 2);
    // Each new step is multiplied on the left, so the letters are read in the order the turns are
    // applied: "zyx" turns about z first. Passing q as both input and output works because
    // rvx_quat_mult fills a temporary.
    rvx_quat_mult(q, &step, q);
  }
}

// Expects a unit quaternion, since nothing is normalized here; another length would add scale and
// shear to the rotation. The last row and column stay those of the identity.
void rvx_quat_to_mat4(t_rvx_mat4 *d, const t_rvx_quat *q) {
  float x = q->x, y = q->y, z = q->z, w = q->w;
  rvx_mat4_identity(d);
  at(d, 0, 0) = 1 - 2 * (y * y + z * z);
  at(d, 0, 1) = 2 * (x * y - z * w);
  at(d, 0, 2) = 2 * (x * z + y * w);
  at(d, 1, 0) = 2 * (x * y + z * w);
  at(d, 1, 1) = 1 - 2 * (x * x + z * z);
  at(d, 1, 2) = 2 * (y * z - x * w);
  at(d, 2, 0) = 2 * (x * z - y * w);
  at(d, 2, 1) = 2 * (y * z + x * w);
  at(d, 2, 2) = 1 - 2 * (x * x + y * y);
}

void rvx_quat_from_axes(t_rvx_quat *q, const t_rvx_vec3 *x, const t_rvx_vec3 *y, const t_rvx_vec3 *z) {
  // Columns x, y, z of a rotation matrix; Shepperd's method picks the
  // largest term to stay accurate.
  float m00 = x->x, m10 = x->y, m20 = x->z, m01 = y->x, m11 = y->y, m21 = y->z, m02 = z->x, m12 = z->y, m22 = z->z;
  float trace = m00 + m11 + m22;
  // Here w is large enough to divide by. The identity has trace 3, so s = 0.5 / 2 = 0.25 and w =
  // 0.25 / 0.25 = 1.
  if (trace > 0) {
    float s = 0.5f / std::sqrt(trace + 1.f);
    *q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
  } else if (m00 > m11 && m00 > m22) {
    // In this and the next two branches s is four times the largest component. A half turn about x
    // has diagonal 1, -1, -1 and trace -1, so s = 2 * sqrt(4) = 4 and x = 0.25 * 4 = 1.
    float s = 2.f * std::sqrt(1.f + m00 - m11 - m22);
    *q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = 2.f * std::sqrt(1.f + m11 - m00 - m22);
    *q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = 2.f * std::sqrt(1.f + m22 - m00 - m11);
    *q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
}

void rvx_mat3_identity(t_rvx_mat3 *d) {
  std::memset(d->m, 0, sizeof d->m);
  d->m[0] = d->m[4] = d->m[8] = 1.f;
}

void rvx_mat3_mult(t_rvx_mat3 *d, const t_rvx_mat3 *a, const t_rvx_mat3 *b) {
  t_rvx_mat3 r;
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row)
      r.m[c * 3 + row] = a->m[row] * b->m[c * 3] + a->m[3 + row] * b->m[c * 3 + 1] + a->m[6 + row] * b->m[c * 3 + 2];
  *d = r;
}

// Keeps the upper left 3x3 part, rotation and scale, and drops translation and the bottom row. The
// column stride changes from 4 to 3, so a plain memory copy would mix up the elements.
void rvx_mat3_from_mat4(t_rvx_mat3 *d, const t_rvx_mat4 *a) {
  t_rvx_mat3 r;
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) r.m[c * 3 + row] = a->m[c * 4 + row];
  *d = r;
}

void rvx_mat3_mult_vec3(t_rvx_vec3 *d, const t_rvx_mat3 *m, const t_rvx_vec3 *v) {
  t_rvx_vec3 r = {m->m[0] * v->x + m->m[3] * v->y + m->m[6] * v->z, m->m[1] * v->x + m->m[4] * v->y + m->m[7] * v->z,
                  m->m[2] * v->x + m->m[5] * v->y + m->m[8] * v->z};
  *d = r;
}

void rvx_mat4_identity(t_rvx_mat4 *d) {
  std::memset(d->m, 0, sizeof d->m);
  d->m[0] = d->m[5] = d->m[10] = d->m[15] = 1.f;
}

// The result applies b first and then a to a column vector. Either input may also be the output.
void rvx_mat4_mult(t_rvx_mat4 *d, const t_rvx_mat4 *a, const t_rvx_mat4 *b) {
  t_rvx_mat4 r;
  for (int c = 0; c < 4; ++c) {
    const float *bc = b->m + c * 4;
    for (int row = 0; row < 4; ++row)
      r.m[c * 4 + row] = a->m[row] * bc[0] + a->m[4 + row] * bc[1] + a->m[8 + row] * bc[2] + a->m[12 + row] * bc[3];
  }
  *d = r;
}

// For directions: the translation column is left out. Points go through rvx_mat4_mult_vec3_pos
// instead.
void rvx_mat4_mult_vec3(t_rvx_vec3 *d, const t_rvx_mat4 *m, const t_rvx_vec3 *v) {
  t_rvx_vec3 r = {at(m, 0, 0) * v->x + at(m, 0, 1) * v->y + at(m, 0, 2) * v->z,
                  at(m, 1, 0) * v->x + at(m, 1, 1) * v->y + at(m, 1, 2) * v->z,
                  at(m, 2, 0) * v->x + at(m, 2, 1) * v->y + at(m, 2, 2) * v->z};
  *d = r;
}

void rvx_mat4_mult_vec3_pos(t_rvx_vec3 *d, const t_rvx_mat4 *m, const t_rvx_vec3 *v) {
  float w = at(m, 3, 0) * v->x + at(m, 3, 1) * v->y + at(m, 3, 2) * v->z + at(m, 3, 3);
  t_rvx_vec3 r = {at(m, 0, 0) * v->x + at(m, 0, 1) * v->y + at(m, 0, 2) * v->z + at(m, 0, 3),
                  at(m, 1, 0) * v->x + at(m, 1, 1) * v->y + at(m, 1, 2) * v->z + at(m, 1, 3),
                  at(m, 2, 0) * v->x + at(m, 2, 1) * v->y + at(m, 2, 2) * v->z + at(m, 2, 3)};
  // Only projections make w differ from 1. A w of 0 has no finite point to answer, so the
  // undivided coordinates are returned.
  if (w != 0.f && w != 1.f) r = mul(r, 1.f / w);
  *d = r;
}

void rvx_mat4_from_axisangle(t_rvx_mat4 *d, float angle, float x, float y, float z) {
  t_rvx_quat q;
  rvx_quat_from_axisangle(&q, angle, x, y, z);
  rvx_quat_to_mat4(d, &q);
}

// Each basis column keeps its direction and takes the length given; a
// column of length 0 takes its axis.
void rvx_mat4_set_scale(t_rvx_mat4 *d, float x, float y, float z) {
  const float s[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    float *col = d->m + c * 4;
    // Dividing by the present length makes the scale absolute, not cumulative. A column (0,3,4)
    // has length 5; with a wanted length of 10 the factor is 2 and it becomes (0,6,8).
    float len = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
    if (len < kEpsilon) {
      col[0] = col[1] = col[2] = 0.f;
      col[c] = s[c];
    } else {
      for (int r = 0; r < 3; ++r) col[r] *= s[c] / len;
    }
  }
}

void rvx_mat4_set_translation(t_rvx_mat4 *d, float x, float y, float z) { d->m[12] = x, d->m[13] = y, d->m[14] = z; }

void rvx_mat4_axisangle(t_rvx_mat4 *d, float angle, float x, float y, float z) {
  rvx_mat4_from_axisangle(d, angle, x, y, z);
}

void rvx_mat4_scale(t_rvx_mat4 *d, float x, float y, float z) {
  // The identity comes first because rvx_mat4_set_scale reads the lengths of the columns already
  // there.
  rvx_mat4_identity(d);
  rvx_mat4_set_scale(d, x, y, z);
}

void rvx_mat4_translation(t_rvx_mat4 *d, float x, float y, float z) {
  rvx_mat4_identity(d);
  rvx_mat4_set_translation(d, x, y, z);
}

void rvx_mat4_ortho(t_rvx_mat4 *d, float l, float r, float b, float t, float n, float f) {
  rvx_mat4_identity(d);
  // A box without width, height or depth would divide by zero, so the matrix stays the identity.
  if (r == l || t == b || f == n) return;
  // Maps the box onto -1 to 1 on each axis. With l = 0 and r = 800 the factor is 0.0025 and the
  // offset -1, so x = 800 lands on 1. The minus sign for z is there because the view looks along
  // -z.
  at(d, 0, 0) = 2.f / (r - l);
  at(d, 1, 1) = 2.f / (t - b);
  at(d, 2, 2) = -2.f / (f - n);
  at(d, 0, 3) = -(r + l) / (r - l);
  at(d, 1, 3) = -(t + b) / (t - b);
  at(d, 2, 3) = -(f + n) / (f - n);
}

void rvx_mat4_frustum(t_rvx_mat4 *d, float l, float r, float b, float t, float n, float f) {
  rvx_mat4_identity(d);
  if (r == l || t == b || f == n) return;
  // The bottom right element has to be 0 here, so the identity set for the early return is wiped
  // before filling.
  std::memset(d->m, 0, sizeof d->m);
  at(d, 0, 0) = 2.f * n / (r - l);
  at(d, 1, 1) = 2.f * n / (t - b);
  at(d, 0, 2) = (r + l) / (r - l);
  at(d, 1, 2) = (t + b) / (t - b);
  at(d, 2, 2) = -(f + n) / (f - n);
  // Makes w equal to -z, so the later division by w shrinks things with distance.
  at(d, 3, 2) = -1.f;
  at(d, 2, 3) = -2.f * f * n / (f - n);
}

void rvx_mat4_perspective(t_rvx_mat4 *d, float fovy, float aspect, float n, float f) {
  // The full vertical angle is in degrees; dividing by 360 instead of 180 also halves it. For 90
  // degrees, n = 1 and aspect 2, top is tan(45 degrees) = 1 and right is 2.
  float top = n * std::tan(fovy * kPi / 360.f);
  float right = top * aspect;
  rvx_mat4_frustum(d, -right, right, -top, top, n, f);
}

// The rows are the camera's right, up and backward directions. The direction up need not be at
// right angles to the view, as u is worked out afresh, but it must not be parallel to it, or the
// side vector has no direction.
void rvx_mat4_look_at(t_rvx_mat4 *d, const t_rvx_vec3 *eye, const t_rvx_vec3 *target, const t_rvx_vec3 *up) {
  t_rvx_vec3 fwd = sub(*target, *eye), side, u;
  rvx_vec3_normalize(&fwd, &fwd);
  rvx_vec3_cross(&side, &fwd, up);
  rvx_vec3_normalize(&side, &side);
  rvx_vec3_cross(&u, &side, &fwd);
  rvx_mat4_identity(d);
  at(d, 0, 0) = side.x, at(d, 0, 1) = side.y, at(d, 0, 2) = side.z;
  at(d, 1, 0) = u.x, at(d, 1, 1) = u.y, at(d, 1, 2) = u.z;
  at(d, 2, 0) = -fwd.x, at(d, 2, 1) = -fwd.y, at(d, 2, 2) = -fwd.z;
  // Moves the eye to the origin, expressed in the camera's axes: with eye (0,0,5) looking at the
  // origin, fwd is (0,0,-1) and the z translation is -5.
  at(d, 0, 3) = -dot(side, *eye);
  at(d, 1, 3) = -dot(u, *eye);
  at(d, 2, 3) = dot(fwd, *eye);
}

t_zel_err rvx_mat4_invert(t_rvx_mat4 *d, const t_rvx_mat4 *a) {
  // Gauss-Jordan with partial pivoting on a copy, in double precision.
  double m[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      m[r][c] = at(a, r, c);
      // The right half starts as the identity. The row steps that turn the left half into the
      // identity turn this half into the inverse.
      m[r][c + 4] = r == c;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    // Dividing by the largest candidate in the column keeps rounding errors small and avoids a
    // zero on the diagonal when another row can serve.
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    // Also stops NaN input: no comparison with it holds.
    if (!(std::fabs(m[pivot][c]) >= 1e-12) || !std::isfinite(m[pivot][c])) {
      // A singular matrix gives an error and leaves the identity in d, so d is usable even when
      // the result is not checked.
      rvx_mat4_identity(d);
      return KERR_GENERIC;
    }
    for (int k = 0; k < 8; ++k) std::swap(m[c][k], m[pivot][k]);
    double inv = 1.0 / m[c][c];
    for (int k = 0; k < 8; ++k) m[c][k] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Saved first, because the loop overwrites m[r][c] at k = c while later columns still need
      // the factor.
      double f = m[r][c];
      for (int k = 0; k < 8; ++k) m[r][k] -= f * m[c][k];
    }
  }
  t_rvx_mat4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float v = (float)m[r][c + 4];
      // A value that is finite as a double can still overflow when narrowed to float. Writing to
      // out first means d never holds half a result.
      if (!std::isfinite(v)) {
        rvx_mat4_identity(d);
        return KERR_GENERIC;
      }
      at(&out, r, c) = v;
    }
  *d = out;
  return KERR_NONE;
}

long rvx_ray_intersects_box(const t_rvx_vec3 *origin, const t_rvx_vec3 *dir, const t_rvx_vec3 *boxmin,
                            const t_rvx_vec3 *boxmax, float *distance) {
  const float o[3] = {origin->x, origin->y, origin->z}, v[3] = {dir->x, dir->y, dir->z};
  const float lo[3] = {boxmin->x, boxmin->y, boxmin->z}, hi[3] = {boxmax->x, boxmax->y, boxmax->z};
  // Starting at 0 drops boxes behind the origin and gives distance 0 when the origin lies inside
  // the box.
  float tmin = 0.f, tmax = INFINITY;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: the ray is either between them all the way or never, and
    // dividing by v would be useless.
    if (std::fabs(v[i]) < kEpsilon) {
      if (o[i] < lo[i] || o[i] > hi[i]) return 0;
      continue;
    }
    float t1 = (lo[i] - o[i]) / v[i], t2 = (hi[i] - o[i]) / v[i];
    // A ray running towards lower values meets the hi face first, so the pair is put in order.
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::fmax(tmin, t1);
    tmax = std::fmin(tmax, t2);
    // The ray must be inside all three ranges at once. From (-5,0,0) along (1,0,0), a box from -1
    // to 1 gives 4 to 6 on x, so the hit is at 4.
    if (tmin > tmax) return 0;
  }
  // Measured in lengths of dir, so it is a true distance only for a unit direction: with (2,0,0)
  // the same hit reads 2.
  if (distance) *distance = tmin;
  return 1;
}

float rvx_line_closest_sphere(const t_rvx_vec3 *a, const t_rvx_vec3 *b, const t_rvx_vec3 *center, float radius,
                              t_rvx_vec3 *closest) {
  t_rvx_vec3 ab = sub(*b, *a);
  float len2 = dot(ab, ab);
  // Two equal ends leave nothing to project on, so the point a is used.
  float t = len2 > kEpsilon ? dot(sub(*center, *a), ab) / len2 : 0.f;
  // Limits the point to the stretch between a and b; without this the line would go on past both
  // ends.
  t = std::fmax(0.f, std::fmin(1.f, t));
  t_rvx_vec3 p = add(*a, mul(ab, t));
  if (closest) *closest = p;
  t_rvx_vec3 cp = sub(p, *center);
  // Negative inside the sphere. For a = (0,0,0), b = (10,0,0), centre (3,4,0) and radius 5, t is
  // 0.3, the closest point (3,0,0) and the answer 4 - 5 = -1.
  return std::sqrt(dot(cp, cp)) - radius;
}

long rvx_line_intersects_sphere(const t_rvx_vec3 *a, const t_rvx_vec3 *b, const t_rvx_vec3 *center, float radius) {
  // Touching counts as a hit, and so does a segment lying wholly inside the sphere.
  return rvx_line_closest_sphere(a, b, center, radius, nullptr) <= 0.f ? 1 : 0;
}

}  // extern "C"
