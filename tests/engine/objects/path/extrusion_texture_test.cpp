// Texture coordinates the twelve modes give an extrusion's vertices, the
// path length along the segments, the wrap across the seam, and the modes
// put aside and brought back.
#include "tests/engine/objects/path/extrusion_testing.h"

namespace texturetest {

// A tube of radius 1 along +z: p0 = p1, one segment of length 2. Its frame
// has local x along world -x, so contour point 0, (1, 0), is local (1, 0).
const double kAlongZ[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 3}};

struct UV {
  double u, v;
};

UV uvAt(const gridtest::Views &v, long k) { return {v.texcoord[2 * k], v.texcoord[2 * k + 1]}; }

}  // namespace texturetest

using extrusiontesting::Extrusion;
using texturetest::uvAt;

TEST_F(Extrusion, EachTextureModeGivesItsCoordinates) {
  // Contour point 0 at the front (local (1, 0, 0)) and at the back
  // (1, 0, -2); its normal (1, 0).
  const double backLatitude = std::acos(2 / std::sqrt(5.0)) / M_PI;
  struct Case {
    long mode;
    double uFront, vFront, uBack, vBack;
  };
  const Case cases[] = {
      {1, 1, 0, 1, 2},          {2, 1, 0, 1, 2},          {3, 0.75, 0, 0.75, 2},
      {4, 0.75, 0, 0.75, 2},    {5, 0.75, 0.5, 0.75, backLatitude},
      {6, 0.75, 0.5, 0.75, 0.5}, {7, 1, 0, 1, 2},         {8, 1, 0, 1, 2},
      {9, 0.75, 0, 0.75, 2},    {10, 0.75, 0, 0.75, 2},   {11, 0.75, 0.5, 0.75, backLatitude},
      {12, 0.75, 0.5, 0.75, 0.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_NORM_EDGE);
    gleTextureMode(c.mode | 0x10000);
    gen_polycone(4, texturetest::kAlongZ, nullptr, nullptr, 1);
    gleTextureMode(0);
    const gridtest::Views v = take();
    ASSERT_EQ(v.vertices(), 42);
    ASSERT_EQ(v.texcoord.size(), 2u * 42);
    EXPECT_NEAR(uvAt(v, 0).u, c.uFront, 1e-6);
    EXPECT_NEAR(uvAt(v, 0).v, c.vFront, 1e-6);
    EXPECT_NEAR(uvAt(v, 1).u, c.uBack, 1e-6);
    EXPECT_NEAR(uvAt(v, 1).v, c.vBack, 1e-6);
    for (float t : v.texcoord) EXPECT_TRUE(std::isfinite(t));
  }
}

TEST_F(Extrusion, ThePathLengthRunsOnAcrossSegments) {
  const double points[5][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 5}, {0, 0, 6}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_NORM_EDGE);
  gleTextureMode(1 | 0x10000);
  gen_polycone(5, points, nullptr, nullptr, 1);
  gleTextureMode(0);
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 2 * 42);
  for (long k = 0; k < 84; ++k) {
    const bool second = k >= 42, back = k % 2 == 1;
    const double want = second ? (back ? 5 : 2) : (back ? 2 : 0);
    EXPECT_NEAR(uvAt(v, k).v, want, 1e-6) << k;
  }
}

// Along each strip u starts at 0.75 (+x), falls through 0.5 (+y), 0.25 and
// 0, and goes on below 0 rather than jumping back to 1; a circle starting
// on the seam itself goes on as smoothly.
TEST_F(Extrusion, CylinderCoordinatesContinuePastTheSeam) {
  double circle[20][2], normals[20][2];
  for (double start : {0.0, -M_PI / 2}) {
    SCOPED_TRACE(start);
    for (int k = 0; k < 20; ++k) {
      const double a = start + 2 * M_PI * k / 20;
      normals[k][0] = circle[k][0] = std::cos(a);
      normals[k][1] = circle[k][1] = std::sin(a);
    }
    gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_NORM_EDGE | TUBE_CONTOUR_CLOSED);
    gleTextureMode(3 | 0x10000);
    gleSuperExtrusion(20, circle, normals, nullptr, 4, texturetest::kAlongZ, nullptr, nullptr);
    gleTextureMode(0);
    const gridtest::Views v = take();
    ASSERT_EQ(v.vertices(), 42);
    if (start == 0) {
      EXPECT_NEAR(uvAt(v, 0).u, 0.75, 1e-6);
      EXPECT_NEAR(uvAt(v, 2 * 5).u, 0.5, 1e-6);
      EXPECT_NEAR(uvAt(v, 2 * 10).u, 0.25, 1e-6);
      EXPECT_NEAR(uvAt(v, 2 * 15).u, 0, 1e-6);
      EXPECT_NEAR(uvAt(v, 2 * 16).u, -0.05, 1e-6);
      EXPECT_NEAR(uvAt(v, 2 * 20).u, -0.25, 1e-6);
    }
    for (long k = 2; k < 42; k += 2) {
      EXPECT_NEAR(uvAt(v, k).u - uvAt(v, k - 2).u, -0.05, 1e-6) << k;
      EXPECT_EQ(uvAt(v, k).u, uvAt(v, k + 1).u) << "front and back of a point share u";
    }
  }
}

// The sphere modes give every vertex its coordinate, fillet points too;
// the model modes give fillet points none, and the contour-normal modes
// nothing without contour normals.
TEST_F(Extrusion, ModesThatGiveNoCoordinateLeaveTheCurrentOne) {
  double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1};
  struct Fillet {
    long mode;
    bool given;
  };
  for (const Fillet &f : {Fillet{5, true}, Fillet{6, true}, Fillet{7, false}, Fillet{11, false}, Fillet{1, false}}) {
    SCOPED_TRACE(f.mode);
    gleSetJoinStyle(TUBE_JN_CUT | TUBE_NORM_EDGE);
    rvx_gl_indexed_tristrip_begin();
    gleTextureMode(f.mode | 0x10000);
    draw_fillet_triangle_plain(a, b, c, 1, nullptr);
    gleTextureMode(0);
    EXPECT_EQ(take().texcoord.empty(), !f.given);
  }
  for (long mode : {8L, 10L, 12L}) {
    SCOPED_TRACE(mode);
    const double contour[2][2] = {{0, 1}, {0, -1}};
    gleSetJoinStyle(TUBE_JN_ANGLE);
    gleTextureMode(mode | 0x10000);
    gleSuperExtrusion(2, contour, nullptr, nullptr, 4, texturetest::kAlongZ, nullptr, nullptr);
    gleTextureMode(0);
    const gridtest::Views v = take();
    EXPECT_EQ(v.vertices(), 4);
    EXPECT_TRUE(v.texcoord.empty());
  }
}

TEST_F(Extrusion, ATextureModeOffIsKeptForLater) {
  gleTextureMode(3);  // chosen and put aside at once
  EXPECT_EQ(_gle_gc->vertex, nullptr);
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_NORM_EDGE);
  gen_polycone(4, texturetest::kAlongZ, nullptr, nullptr, 1);
  EXPECT_TRUE(take().texcoord.empty());
  gleTextureMode(0x10000);  // no mode of its own: the kept one comes back
  EXPECT_NE(_gle_gc->vertex, nullptr);
  rvx_gl_indexed_tristrip_begin();
  gen_polycone(4, texturetest::kAlongZ, nullptr, nullptr, 1);
  gleTextureMode(0);
  const gridtest::Views v = take();
  ASSERT_EQ(v.texcoord.size(), 2u * 42);
  EXPECT_NEAR(uvAt(v, 0).u, 0.75, 1e-6);
}
