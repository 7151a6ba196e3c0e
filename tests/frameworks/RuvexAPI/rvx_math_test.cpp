#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "rvx/rvx.h"
#include "zel/symbol.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTol = 1e-5f;

void expectVec(const t_rvx_vec3 &v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, kTol);
  EXPECT_NEAR(v.y, y, kTol);
  EXPECT_NEAR(v.z, z, kTol);
}

// The wanted values are listed column by column, so each group of four in a literal is a column,
// not a row.
void expectMat(const t_rvx_mat4 &m, const float (&want)[16]) {
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(m.m[i], want[i], 1e-4f);
  }
}

}  // namespace

TEST(RvxMath, Mat4MultAppliesTheRightHandFactorFirst) {
  t_rvx_mat4 t, r, d;
  rvx_mat4_identity(&t);
  rvx_mat4_set_translation(&t, 10, 0, 0);
  rvx_mat4_from_axisangle(&r, kPi / 2, 0, 0, 1);
  t_rvx_vec3 p = {1, 0, 0}, out;
  // The turn takes (1, 0, 0) to (0, 1, 0) and the move then gives (10, 1, 0).
  rvx_mat4_mult(&d, &t, &r);  // rotate first, then translate
  rvx_mat4_mult_vec3_pos(&out, &d, &p);
  expectVec(out, 10, 1, 0);
  // The move gives (11, 0, 0) and the quarter turn about z takes that to (0, 11, 0).
  rvx_mat4_mult(&d, &r, &t);  // translate first, then rotate
  rvx_mat4_mult_vec3_pos(&out, &d, &p);
  expectVec(out, 0, 11, 0);
  rvx_mat4_mult(&t, &t, &r);  // the destination may be a source
  rvx_mat4_mult_vec3_pos(&out, &t, &p);
  expectVec(out, 10, 1, 0);
}

TEST(RvxMath, MultPosAndMultVec3) {
  t_rvx_mat4 t;
  rvx_mat4_identity(&t);
  rvx_mat4_set_translation(&t, 1, 2, 3);
  const struct {
    t_rvx_vec3 in;
    // "pos" includes the translation and "dir" leaves it out: (1, 1, 1) becomes (2, 3, 4) as a
    // position and stays (1, 1, 1) as a direction.
    t_rvx_vec3 pos, dir;
  } cases[] = {{{0, 0, 0}, {1, 2, 3}, {0, 0, 0}}, {{1, 1, 1}, {2, 3, 4}, {1, 1, 1}}};
  for (const auto &c : cases) {
    t_rvx_vec3 out;
    rvx_mat4_mult_vec3_pos(&out, &t, &c.in);
    expectVec(out, c.pos.x, c.pos.y, c.pos.z);
    rvx_mat4_mult_vec3(&out, &t, &c.in);
    expectVec(out, c.dir.x, c.dir.y, c.dir.z);
  }
  t_rvx_mat4 s;
  rvx_mat4_identity(&s);
  rvx_mat4_set_scale(&s, 2, 3, 4);
  t_rvx_mat3 s3;
  rvx_mat3_from_mat4(&s3, &s);
  t_rvx_vec3 one = {1, 1, 1}, out;
  rvx_mat3_mult_vec3(&out, &s3, &one);
  expectVec(out, 2, 3, 4);
}

TEST(RvxMath, PerspectiveAndOrthoMatchHandComputedValues) {
  t_rvx_mat4 p;
  // With near 1 and far 3 the depth terms are (3 + 1) / (1 - 3) = -2 and 2 * 3 * 1 / (1 - 3) = -3;
  // the -1 in element 11 makes w equal to -z.
  rvx_mat4_perspective(&p, 90, 2, 1, 3);  // tan(45) = 1: x 1/2, y 1
  const float persp[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
  expectMat(p, persp);
  t_rvx_mat4 o;
  // The box is 4 wide and 2 high, so x scales by 2/4 and y by 2/2; moving its centre (2, 1) to the
  // origin gives the two -1 offsets.
  rvx_mat4_ortho(&o, 0, 4, 0, 2, -1, 1);
  const float ortho[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  expectMat(o, ortho);
}

TEST(RvxMath, LookAtOfAKnownEyeAndTarget) {
  t_rvx_vec3 eye = {0, 0, 5}, target = {0, 0, 0}, up = {0, 1, 0};
  t_rvx_mat4 v;
  rvx_mat4_look_at(&v, &eye, &target, &up);
  // The eye already looks down -z with y up, so no turn is needed and the view is a move by -5.
  const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
  expectMat(v, want);
  t_rvx_vec3 side = {5, 0, 0}, sideTarget = {0, 0, 0}, out;
  rvx_mat4_look_at(&v, &side, &sideTarget, &up);  // looking down -x
  t_rvx_vec3 origin = {0, 0, 0};
  rvx_mat4_mult_vec3_pos(&out, &v, &origin);
  // The target lies 5 units ahead, and ahead is -z in view space.
  expectVec(out, 0, 0, -5);
}

TEST(RvxMath, QuaternionFromAxisAngleAndBack) {
  const struct {
    float angle, x, y, z;
  } cases[] = {{kPi / 2, 0, 0, 1}, {kPi / 3, 1, 0, 0}, {1.0f, 0, 1, 0}};
  for (const auto &c : cases) {
    t_rvx_quat q;
    rvx_quat_from_axisangle(&q, c.angle, c.x, c.y, c.z);
    float a, x, y, z;
    rvx_quat_to_axisangle(&q, &a, &x, &y, &z);
    EXPECT_NEAR(a, c.angle, kTol);
    EXPECT_NEAR(x, c.x, kTol);
    EXPECT_NEAR(y, c.y, kTol);
    EXPECT_NEAR(z, c.z, kTol);
  }
  t_rvx_quat q;
  // Half of 90 degrees is 45, whose sine and cosine are both sqrt(0.5); without normalising, the
  // axis length of 2 would double q.z.
  rvx_quat_from_axisangle(&q, kPi / 2, 0, 0, 2);  // the axis is normalised
  EXPECT_NEAR(q.z, std::sqrt(0.5f), kTol);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), kTol);
}

TEST(RvxMath, QuaternionProductsAndEulerOrder) {
  t_rvx_quat a, b, d;
  rvx_quat_from_axisangle(&a, kPi / 2, 0, 0, 1);
  rvx_quat_from_axisangle(&b, kPi / 2, 1, 0, 0);
  rvx_quat_mult(&d, &a, &b);  // x turn first, then z
  t_rvx_mat4 m;
  rvx_quat_to_mat4(&m, &d);
  t_rvx_vec3 y = {0, 1, 0}, out;
  rvx_mat4_mult_vec3(&out, &m, &y);
  expectVec(out, 0, 0, 1);  // x turns y to z; z leaves z alone
  t_rvx_quat e;
  rvx_quat_from_xyz(&e, kPi / 2, 0, kPi / 2);
  // A quaternion and its negative are the same rotation, so the test asks for a dot product of 1
  // in absolute value instead of comparing components.
  EXPECT_NEAR(std::fabs(e.x * d.x + e.y * d.y + e.z * d.z + e.w * d.w), 1.f, kTol);
  const float radians[3] = {kPi / 2, 0, kPi / 2};
  rvx_quat_interface_from_rotatexyz(&e, radians, gensym("xyz"));
  EXPECT_NEAR(std::fabs(e.x * d.x + e.y * d.y + e.z * d.z + e.w * d.w), 1.f, kTol);
  // The three vectors are where x, y and z end up: x goes to y and y goes to -x, the same turn as
  // a.
  t_rvx_vec3 ax = {0, 1, 0}, ay = {-1, 0, 0}, az = {0, 0, 1};  // z turn of 90 degrees
  rvx_quat_from_axes(&e, &ax, &ay, &az);
  EXPECT_NEAR(std::fabs(e.x * a.x + e.y * a.y + e.z * a.z + e.w * a.w), 1.f, kTol);
}

TEST(RvxMath, VectorOperations) {
  t_rvx_vec3 x = {1, 0, 0}, y = {0, 1, 0}, c;
  rvx_vec3_cross(&c, &x, &y);
  expectVec(c, 0, 0, 1);
  t_rvx_vec3 v = {3, 0, 4};
  rvx_vec3_normalize(&v, &v);
  expectVec(v, 0.6f, 0, 0.8f);
  // A zero vector has no direction; it must stay zero instead of turning into NaN through a
  // division by its length.
  t_rvx_vec3 zero = {0, 0, 0};
  rvx_vec3_normalize(&zero, &zero);
  expectVec(zero, 0, 0, 0);
  t_rvx_vec3 a = {2, 0, 0}, b = {1, 1, 0};
  // The first vector is normalised and the second loses its part along it: (1, 1, 0) minus (1, 0,
  // 0) leaves (0, 1, 0).
  rvx_vec3_orthonormalize(&a, &b);
  expectVec(a, 1, 0, 0);
  expectVec(b, 0, 1, 0);
  rvx_vec3_accum_add(&a, &b);
  expectVec(a, 1, 1, 0);
  // The corners run counterclockwise seen from +z, which is why the normal points that way.
  t_rvx_vec3 q0 = {0, 0, 0}, q1 = {1, 0, 0}, q2 = {1, 1, 0}, q3 = {0, 1, 0}, n;
  rvx_vec3_quad_normal(&n, &q0, &q1, &q2, &q3);
  expectVec(n, 0, 0, 1);
}

TEST(RvxMath, RayBoxHitsAndMisses) {
  t_rvx_vec3 lo = {-1, -1, -1}, hi = {1, 1, 1};
  const struct {
    t_rvx_vec3 origin, dir;
    long hit;
    // Measured in multiples of dir, not in units of length: from (-5, -5, 0) along (1, 1, 0) the
    // ray enters at (-1, -1, 0) after 4 steps. A start inside the box gives 0, and a box behind
    // the start is a miss.
    float distance;
  } cases[] = {
      {{-5, 0, 0}, {1, 0, 0}, 1, 4},  {{-5, 2, 0}, {1, 0, 0}, 0, 0}, {{5, 0, 0}, {1, 0, 0}, 0, 0},
      {{0, 0, 0}, {0, 1, 0}, 1, 0},   {{0, -3, 0}, {0, 1, 0}, 1, 2}, {{-5, -5, 0}, {1, 1, 0}, 1, 4},
  };
  for (const auto &c : cases) {
    float d = -1;
    EXPECT_EQ(rvx_ray_intersects_box(&c.origin, &c.dir, &lo, &hi, &d), c.hit);
    // On a miss the test makes no claim about the distance.
    if (c.hit) {
      EXPECT_NEAR(d, c.distance, kTol);
    }
  }
}

TEST(RvxMath, SphereTests) {
  t_rvx_vec3 center = {0, 0, 0};
  const struct {
    t_rvx_vec3 a, b;
    float radius;
    long hit;
    // Signed distance from the segment to the surface: a closest point 0.5 from the centre of a
    // unit sphere gives 0.5 - 1 = -0.5, and one 3 away gives 2. The closest point stays on the
    // segment, so the third case measures from its end at (2, 0, 0).
    float distance;
    t_rvx_vec3 closest;
  } cases[] = {
      {{-2, 0.5f, 0}, {2, 0.5f, 0}, 1, 1, -0.5f, {0, 0.5f, 0}},
      {{-2, 3, 0}, {2, 3, 0}, 1, 0, 2, {0, 3, 0}},
      {{2, 0, 0}, {4, 0, 0}, 1, 0, 1, {2, 0, 0}},  // the segment ends before the sphere
  };
  for (const auto &c : cases) {
    EXPECT_EQ(rvx_line_intersects_sphere(&c.a, &c.b, &center, c.radius), c.hit);
    t_rvx_vec3 p;
    EXPECT_NEAR(rvx_line_closest_sphere(&c.a, &c.b, &center, c.radius, &p), c.distance, kTol);
    expectVec(p, c.closest.x, c.closest.y, c.closest.z);
  }
}

TEST(RvxMath, Scalars) {
  EXPECT_NEAR(rvx_sin(kPi / 2), 1, kTol);
  EXPECT_NEAR(rvx_cos(0), 1, kTol);
  EXPECT_NEAR(rvx_sqrt(9), 3, kTol);
  EXPECT_NEAR(rvx_pow(2, 10), 1024, kTol);
  EXPECT_NEAR(rvx_atan2(1, 0), kPi / 2, kTol);
  for (int i = 0; i < 100; ++i) {
    long r = rvx_rand();
    EXPECT_GE(r, 0);
    EXPECT_LE(r, (long)RVX_RAND_MAX);
  }
}

namespace {

using Mat = std::array<double, 16>;  // column-major, as t_rvx_mat4

Mat toDouble(const t_rvx_mat4 &m) {
  Mat d;
  for (int i = 0; i < 16; ++i) d[i] = m.m[i];
  return d;
}

// Returns a times b, so b applies first, the same order as rvx_mat4_mult. The result starts at
// zero because the loop adds into it.
Mat mult(const Mat &a, const Mat &b) {
  Mat r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
  return r;
}

// Builds a right-handed turn. For axis 2 the plane is i = 0, j = 1, so element 1 gets the sine and
// element 4 its negative, which turns x towards y.
Mat axisRotation(int axis, double a) {
  Mat r{};
  r[0] = r[5] = r[10] = r[15] = 1;
  int i = (axis + 1) % 3, j = (axis + 2) % 3;  // the plane the axis turns
  r[i * 4 + i] = std::cos(a), r[j * 4 + j] = std::cos(a);
  r[i * 4 + j] = std::sin(a), r[j * 4 + i] = -std::sin(a);
  return r;
}

void expectNear(const Mat &a, const Mat &b, double tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

const Mat kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Gives four kinds of matrix for the inverse test: 0 is the identity, 1 mixes a turn, a move and
// an uneven scale, 2 is a perspective, whose bottom row is not 0 0 0 1, and the remaining value is
// an off-centre orthographic box.
t_rvx_mat4 someInvertible(int which) {
  t_rvx_mat4 m, r;
  rvx_mat4_identity(&m);
  if (which == 0) return m;
  if (which == 1) {
    rvx_mat4_set_translation(&m, 1, 2, 3);
    rvx_mat4_from_axisangle(&r, 0.7f, 1, 2, 3);
    rvx_mat4_mult(&m, &m, &r);
    rvx_mat4_set_scale(&m, 2, 0.5f, 1);
    return m;
  }
  if (which == 2) {
    rvx_mat4_perspective(&m, 45, 1.5f, 0.5f, 20);
    return m;
  }
  rvx_mat4_ortho(&m, -2, 1, -1, 3, 0.5f, 4);
  return m;
}

}  // namespace

TEST(RvxMath, FrameworkInverseTimesTheMatrixIsTheIdentity) {
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    t_rvx_mat4 a = someInvertible(which), inv;
    ASSERT_EQ(rvx_mat4_invert(&inv, &a), KERR_NONE);
    // The product is formed in double, so the tolerance measures the error of the inverse and not
    // that of a float multiplication.
    expectNear(mult(toDouble(inv), toDouble(a)), kIdentity, 1e-6);
  }
}

TEST(RvxMath, ASingularInverseAnswersAnErrorAndTheIdentity) {
  t_rvx_mat4 zero = {}, twin, nan;
  rvx_mat4_identity(&twin);
  twin.m[4] = 1, twin.m[5] = 0;  // column 1 equals column 0
  rvx_mat4_identity(&nan);
  // NaN compares unequal to everything, so a check for a determinant equal to zero would not catch
  // this one.
  nan.m[6] = NAN;
  for (const t_rvx_mat4 *a : {&zero, &twin, &nan}) {
    t_rvx_mat4 out;
    // The filler shows that a failed inversion still writes its output: an untouched matrix would
    // keep 42.
    for (float &v : out.m) v = 42;
    EXPECT_EQ(rvx_mat4_invert(&out, a), KERR_GENERIC);
    expectNear(toDouble(out), kIdentity, 0);
  }
}

TEST(RvxMath, PointTransformDividesByW) {
  t_rvx_mat4 p;
  rvx_mat4_perspective(&p, 60, 1.5f, 0.1f, 100);
  const Mat P = toDouble(p);
  const t_rvx_vec3 points[] = {{0.3f, -0.2f, -5}, {1, 1, -0.5f}, {-4, 2, -50}};
  for (const auto &pt : points) {
    SCOPED_TRACE(pt.z);
    double clip[4];
    // The reference result before the divide. For this projection clip[3] is -z, so a point at z =
    // -5 is divided by 5.
    for (int r = 0; r < 4; ++r) clip[r] = P[r] * pt.x + P[4 + r] * pt.y + P[8 + r] * pt.z + P[12 + r];
    t_rvx_vec3 out;
    rvx_mat4_mult_vec3_pos(&out, &p, &pt);
    EXPECT_NEAR(out.x, clip[0] / clip[3], 1e-6);
    EXPECT_NEAR(out.y, clip[1] / clip[3], 1e-6);
    EXPECT_NEAR(out.z, clip[2] / clip[3], 1e-6);
  }
  // A pick ray: unprojected through the inverse, both ends land on the pixel.
  t_rvx_mat4 view, pv, inv;
  t_rvx_vec3 eye = {1, 2, 5}, target = {0, 0, 0}, up = {0, 1, 0};
  rvx_mat4_look_at(&view, &eye, &target, &up);
  // The view applies first, so pv takes world points to the screen and its inverse takes screen
  // points back.
  rvx_mat4_mult(&pv, &p, &view);
  ASSERT_EQ(rvx_mat4_invert(&inv, &pv), KERR_NONE);
  // Depth -1 is the near plane and 0 lies further along the same ray.
  for (float depth : {-1.f, 0.f}) {
    t_rvx_vec3 ndc = {0.25f, -0.5f, depth}, world, back;
    rvx_mat4_mult_vec3_pos(&world, &inv, &ndc);
    rvx_mat4_mult_vec3_pos(&back, &pv, &world);
    EXPECT_NEAR(back.x, 0.25, 1e-4);
    EXPECT_NEAR(back.y, -0.5, 1e-4);
    EXPECT_NEAR(back.z, depth, 1e-3);
  }
}

TEST(RvxMath, EachEulerOrderIsTheProductOfItsAxisTurnsInThatOrder) {
  const float angles[3] = {0.3f, -0.7f, 1.1f};
  for (const char *order : {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"}) {
    SCOPED_TRACE(order);
    Mat want = kIdentity;
    for (int i = 0; i < 3; ++i) {
      // Angles are looked up by axis, not by place in the order: "zyx" starts with axis 2 and so
      // with 1.1, not 0.3.
      int axis = order[i] - 'x';
      want = mult(axisRotation(axis, angles[axis]), want);  // each later turn applies after
    }
    t_rvx_quat q;
    rvx_quat_interface_from_rotatexyz(&q, angles, gensym(order));
    t_rvx_mat4 got;
    rvx_quat_to_mat4(&got, &q);
    // Comparing matrices avoids the sign question, since q and -q give the same matrix.
    expectNear(toDouble(got), want, 1e-6);
  }
  t_rvx_quat a, b;  // "auto" is the framework's xyz conversion
  rvx_quat_interface_from_rotatexyz(&a, angles, gensym("auto"));
  rvx_quat_from_xyz(&b, angles[0], angles[1], angles[2]);
  EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0, 1e-6);
}

TEST(RvxMath, SetScaleAndSetTranslationKeepTheRest) {
  t_rvx_mat4 m;
  rvx_mat4_from_axisangle(&m, 0.5f, 0, 0, 1);
  rvx_mat4_set_translation(&m, 4, 5, 6);
  rvx_mat4_set_scale(&m, 3, 3, 3);  // turned and moved: the turn and move stay
  const double c = std::cos(0.5), s = std::sin(0.5);
  const Mat want = {3 * c, 3 * s, 0, 0, -3 * s, 3 * c, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1};
  expectNear(toDouble(m), want, 1e-6);
  // A scale is set, not multiplied in: the columns were 3 long and must now be 1 long, where a
  // multiplication would leave them at 3.
  rvx_mat4_set_scale(&m, 1, 1, 1);
  t_rvx_vec3 col = {m.m[0], m.m[1], m.m[2]};
  EXPECT_NEAR(std::sqrt(col.x * col.x + col.y * col.y + col.z * col.z), 1.0, 1e-6);
  // The whole-matrix makers start from nothing.
  rvx_mat4_scale(&m, 2, 3, 4);
  expectNear(toDouble(m), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, 0);
  rvx_mat4_translation(&m, 7, 8, 9);
  expectNear(toDouble(m), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}, 0);
}

TEST(RvxMath, RandIsSeededAndSafeAcrossThreads) {
  rvx_rand_seed(1234);
  std::vector<long> first;
  for (int i = 0; i < 400; ++i) first.push_back(rvx_rand());
  rvx_rand_seed(1234);
  std::vector<long> again(400);
  for (long &v : again) v = rvx_rand();
  EXPECT_EQ(first, again);
  // Four threads draw the same 400 values between them, none lost or twice.
  rvx_rand_seed(1234);
  // Each thread writes to its own vector, so the generator is the one thing they share.
  std::vector<long> drawn[4];
  std::vector<std::thread> threads;
  for (auto &d : drawn)
    threads.emplace_back([&d] {
      for (int i = 0; i < 100; ++i) d.push_back(rvx_rand());
    });
  // The vectors may be read once the threads have ended.
  for (auto &t : threads) t.join();
  // Which thread gets which value depends on scheduling, so order is ignored; a multiset still
  // counts values that occur more than once.
  std::multiset<long> all, want(first.begin(), first.end());
  for (auto &d : drawn) all.insert(d.begin(), d.end());
  EXPECT_EQ(all, want);
}
