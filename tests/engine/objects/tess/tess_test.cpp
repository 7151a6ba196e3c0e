// The polygon tessellator: outlines in, triangles covering the region of
// the winding rule out, with the points added where outlines cross.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/tess/tess_internal.h"

namespace {

using Outline = std::vector<std::array<float, 2>>;

// Holds copies of the output, so it stays valid after the tessellator is deleted.
struct Result {
  bool ok = false;
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<int, 3>> triangles;
};

// Runs one tessellation from start to end. The arrays the tessellator hands out belong to it, so
// they are copied before it is deleted. A failed run is read the same way, which lets tests check
// that it left nothing behind.
Result tessellate(const std::vector<Outline> &outlines, int rule, const float *normal = nullptr, int polySize = 3) {
  t_tess *t = tessNewTess(nullptr);
  EXPECT_NE(t, nullptr);
  Result r;
  // EXPECT_NE records a failure but does not stop the function, so a null tessellator has to be
  // caught here.
  if (!t) return r;
  for (const Outline &o : outlines) tessAddContour(t, 2, o.data(), (int)sizeof(o[0]), (int)o.size());
  r.ok = tessTesselate(t, rule, kTessPolygons, polySize, 3, normal) == 1;
  const float *v = tessVertices(t);
  for (int i = 0; i < tessVertexCount(t); ++i) r.vertices.push_back({v[3 * i], v[3 * i + 1], v[3 * i + 2]});
  const int *e = tessElements(t);
  // Reads three indices per element, which fits a polygon size of 3. The test that passes 4
  // expects no elements, so nothing is read there.
  for (int i = 0; i < tessElementCount(t); ++i) r.triangles.push_back({e[3 * i], e[3 * i + 1], e[3 * i + 2]});
  tessDeleteTess(t);
  return r;
}

// The shoelace sum, positive for counter-clockwise outlines. The modulo joins the last point to
// the first. For the unit square the four terms are 0, 1, 1 and 0, and half their sum is 1.
double signedArea(const Outline &o) {
  double a = 0;
  for (size_t i = 0; i < o.size(); ++i) {
    const auto &p = o[i], &q = o[(i + 1) % o.size()];
    a += (double)p[0] * q[1] - (double)q[0] * p[1];
  }
  return a / 2;
}

// Areas of the triangles (all of one orientation), and whether every index
// is inside the vertex array.
double coveredArea(const Result &r, bool *indicesOk) {
  double total = 0;
  *indicesOk = true;
  for (const auto &tri : r.triangles) {
    for (int i : tri)
      if (i < 0 || i >= (int)r.vertices.size()) *indicesOk = false;
    // Stops before a bad index is used to read a vertex. Callers check the flag as well, since 0
    // could also be a real area.
    if (!*indicesOk) return 0;
    const auto &a = r.vertices[(size_t)tri[0]], &b = r.vertices[(size_t)tri[1]], &c = r.vertices[(size_t)tri[2]];
    // Half the cross product of two sides. Taking the absolute value means that overlapping
    // triangles add up and cannot cancel each other, so an overlap shows as too large an area.
    total += std::fabs(((double)b[0] - a[0]) * (c[1] - a[1]) - ((double)c[0] - a[0]) * (b[1] - a[1])) / 2;
  }
  return total;
}

// Counts the edges crossed by a ray towards larger x; an odd count means inside. Comparing with >
// on both ends counts a corner at the height of the ray once, and leaves out level edges, for
// which the division would be by zero.
bool inside(const Outline &o, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
    const double xi = o[i][0], yi = o[i][1], xj = o[j][0], yj = o[j][1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Ten points 36 degrees apart, counter-clockwise, with radius 1 and 0.4 in turn. The inner points
// are the ones that make the outline concave.
Outline star() {
  Outline o;
  for (int k = 0; k < 10; ++k) {
    const double angle = k * 3.14159265358979323846 / 5, r = k % 2 ? 0.4 : 1.0;
    o.push_back({(float)(r * std::cos(angle)), (float)(r * std::sin(angle))});
  }
  return o;
}

Outline square(float x0, float y0, float size, bool clockwise = false) {
  Outline o = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
  // Swapping the second and fourth corners turns the direction round and keeps the first corner in
  // place.
  if (clockwise) std::swap(o[1], o[3]);
  return o;
}

TEST(Tess, ASquareGivesItsFourPointsAndTwoTriangles) {
  const Result r = tessellate({square(0, 0, 1)}, kTessWindingPositive);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.vertices.size(), 4u);
  EXPECT_EQ(r.triangles.size(), 2u);
  bool ok = false;
  EXPECT_NEAR(coveredArea(r, &ok), 1.0, 1e-6);
  EXPECT_TRUE(ok);
  for (const auto &v : r.vertices) EXPECT_EQ(v[2], 0.f) << "two coordinates give z 0";
}

TEST(Tess, AConcaveStarIsCoveredExactly) {
  const Outline s = star();
  const Result r = tessellate({s}, kTessWindingPositive);
  ASSERT_TRUE(r.ok);
  // A simple outline of n points splits into n - 2 triangles, here 10 - 2.
  EXPECT_EQ(r.triangles.size(), 8u);
  bool ok = false;
  EXPECT_NEAR(coveredArea(r, &ok), signedArea(s), 1e-5);
  ASSERT_TRUE(ok);
  // Every triangle lies in the star: with the areas equal, none overlap.
  for (const auto &tri : r.triangles) {
    double cx = 0, cy = 0;
    // The mean of the three corners always lies within its triangle, so it serves as the test
    // point.
    for (int i : tri) cx += r.vertices[(size_t)i][0] / 3.0, cy += r.vertices[(size_t)i][1] / 3.0;
    EXPECT_TRUE(inside(s, cx, cy)) << cx << " " << cy;
  }
}

TEST(Tess, FewerThanThreePointsGiveNoTriangle) {
  // No points, one point and two points. Only the lack of triangles is checked, not whether the
  // call reports success.
  for (const Outline &o : {Outline{}, Outline{{0, 0}}, Outline{{0, 0}, {1, 1}}}) {
    SCOPED_TRACE(o.size());
    const Result r = tessellate({o}, kTessWindingPositive);
    EXPECT_TRUE(r.triangles.empty());
  }
}

TEST(Tess, WindingRulesChooseTheRegions) {
  struct Case {
    const char *what;
    std::vector<Outline> outlines;
    int rule;
    double area;
  };
  // The big square has area 16 and the small one 4. In the hole opposite windings add up to 0, so
  // both rules leave it out and 12 remains. Equal windings add up to 2, which is even but not
  // zero, so odd gives 12 while nonzero and positive give 16. The lone clockwise square is still
  // filled, since no normal fixes the direction.
  const Case cases[] = {
      {"ring of opposite windings, nonzero", {square(0, 0, 4), square(1, 1, 2, true)}, kTessWindingNonzero, 12},
      {"ring of opposite windings, odd", {square(0, 0, 4), square(1, 1, 2, true)}, kTessWindingOdd, 12},
      {"nested, same winding, odd", {square(0, 0, 4), square(1, 1, 2)}, kTessWindingOdd, 12},
      {"nested, same winding, nonzero", {square(0, 0, 4), square(1, 1, 2)}, kTessWindingNonzero, 16},
      {"nested, same winding, positive", {square(0, 0, 4), square(1, 1, 2)}, kTessWindingPositive, 16},
      {"clockwise alone, positive", {square(0, 0, 1, true)}, kTessWindingPositive, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = tessellate(c.outlines, c.rule);
    ASSERT_TRUE(r.ok);
    bool ok = false;
    EXPECT_NEAR(coveredArea(r, &ok), c.area, 1e-5);
    EXPECT_TRUE(ok);
  }
}

TEST(Tess, TheNormalHintDecidesWhichWayIsPositive) {
  // The square is counter-clockwise seen from +z. With the normal turned to -z its winding becomes
  // negative, and the positive rule keeps nothing.
  const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  bool ok = false;
  EXPECT_NEAR(coveredArea(tessellate({square(0, 0, 1)}, kTessWindingPositive, up), &ok), 1.0, 1e-6);
  EXPECT_TRUE(tessellate({square(0, 0, 1)}, kTessWindingPositive, down).triangles.empty());
}

TEST(Tess, CrossingOutlinesGetTheirCrossingPointAdded) {
  // The edges (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1), which comes out as vertex 4, after
  // the four given points. The two halves wind in opposite directions, so nonzero keeps both, each
  // with area 1.
  const Outline bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  const Result r = tessellate({bowtie}, kTessWindingNonzero);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.vertices.size(), 5u);
  EXPECT_NEAR(r.vertices[4][0], 1.f, 1e-6);
  EXPECT_NEAR(r.vertices[4][1], 1.f, 1e-6);
  EXPECT_EQ(r.triangles.size(), 2u);
  bool ok = false;
  EXPECT_NEAR(coveredArea(r, &ok), 2.0, 1e-5);
  EXPECT_TRUE(ok);
}

TEST(Tess, RefusedInputLeavesNothing) {
  // Four refusals follow: a coordinate that is not a number, a polygon size of 4, an unknown
  // winding rule and an allocator of the caller's own.
  const float nan = std::nanf("");
  const Outline broken = {{0, 0}, {1, 0}, {nan, 1}};
  const Result a = tessellate({broken}, kTessWindingPositive);
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.vertices.empty());
  EXPECT_TRUE(a.triangles.empty());
  const Result b = tessellate({square(0, 0, 1)}, kTessWindingPositive, nullptr, 4);
  EXPECT_FALSE(b.ok);
  EXPECT_TRUE(b.triangles.empty());
  const Result c = tessellate({square(0, 0, 1)}, 7);
  EXPECT_FALSE(c.ok);
  // The pointer is only a value that is not null. It points to nothing, so the call must refuse it
  // without reading through it.
  EXPECT_EQ(tessNewTess(reinterpret_cast<void *>(1)), nullptr) << "only the default allocator";
}

TEST(Tess, ThreeCoordinatesKeepTheirPlane) {
  // A square in the plane x = 2, facing +x.
  const float pts[4][3] = {{2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}};
  // No normal is given, so the tessellator has to find the plane from the points. A projection
  // along z would flatten this square to a line and give no triangles.
  t_tess *t = tessNewTess(nullptr);
  tessAddContour(t, 3, pts, (int)sizeof pts[0], 4);
  ASSERT_EQ(tessTesselate(t, kTessWindingPositive, kTessPolygons, 3, 3, nullptr), 1);
  EXPECT_EQ(tessVertexCount(t), 4);
  EXPECT_EQ(tessElementCount(t), 2);
  for (int i = 0; i < tessVertexCount(t); ++i) EXPECT_EQ(tessVertices(t)[3 * i], 2.f);
  tessDeleteTess(t);
}

}  // namespace
