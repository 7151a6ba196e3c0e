// The ten surfaces: every vertex of each against the rule of its shape,
// small grids where a spacing would divide by zero, and grids too short for
// a shape, which leave the matrix as it was.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/objects/shapes/gridshape_testing.h"

namespace {

using gridtest::GridCopy;
using gridtest::send;
using gridtest::setText;
using gridtest::Vertex;

// Builds shapes by name and compares the resulting vertex matrix with formulas worked out here in
// double precision. A table pairs a shape and a grid size with a rule, which returns the planes it
// can predict for one vertex, and with an optional check over the whole grid. The first test walks
// that table; the others build grids where a formula's divisor becomes zero, sweep small sizes for
// values that are not finite, and confirm that a grid too short for its shape leaves the old
// vertices in place. The builds go through the attributes and "multiple_draw_begin", and the grids
// are read as copies, so one build can be held against the next.
constexpr double kPi = 3.141592653589793;

// What a rule says of vertex (i, j): the planes it fixes (NaN: not fixed).
struct Expect {
  double v[kGridshapePlanes];
  Expect() {
    // The comparison loop skips a plane that is still NaN, so a rule that leaves out a setter
    // checks less instead of failing.
    for (double &d : v) d = NAN;
  }
  // The four setters start at the planes from which Vertex reads the same data: 0, 3, 5 and 12.
  // Planes 8 to 11 hold the colour, which no rule sets because the main test compares it
  // separately.
  Expect &pos(double x, double y, double z) { return set(0, {x, y, z}); }
  Expect &st(double s, double t) { return set(3, {s, t}); }
  Expect &normal(double x, double y, double z) { return set(5, {x, y, z}); }
  Expect &tangent(double x, double y, double z) { return set(12, {x, y, z}); }
  // Values go to consecutive planes with no bounds check, so `from` plus the count must stay
  // within kGridshapePlanes. A later call replaces an earlier one; the cylinder rule relies on
  // this when its side rows set s and t again.
  Expect &set(int from, std::initializer_list<double> values) {
    for (double d : values) v[from++] = d;
    return *this;
  }
};

using Rule = std::function<Expect(long i, long j, long w, long h)>;

// Runs from 0 at the first index to exactly 1 at the last: frac(19, 20) is 19 / 19. It needs n of
// at least 2, since frac(0, 1) would be NaN and Expect would read that as a plane not fixed.
double frac(long k, long n) { return (double)k / (double)(n - 1); }

struct Case {
  const char *shape;
  long columns, rows;
  // The torus rule and its bounds write this radius as a literal 0.5, so a different value here
  // needs the same change there.
  float rad_minor;
  // The tangent planes are left 0 for the geometry to compute.
  bool zeroTangents;
  // Called with the row first, then the column, then the number of columns and the number of rows.
  Rule rule;
  // Anything else the shape promises, over the whole grid.
  std::function<void(const GridCopy &)> more;
};

// Rows run from the pole at z = 1 to the pole at z = -1, and columns make a full turn, so the last
// column repeats the first. The tangent is expected to be zero because both shapes that use this
// rule are marked zeroTangents.
Expect sphereAt(long i, long j, long w, long h, bool capsule) {
  const double phi = (kPi / (double)(h - 1)) * (double)i, theta = (2 * kPi / (double)(w - 1)) * (double)j;
  const double x = std::cos(theta) * std::sin(phi), y = std::sin(theta) * std::sin(phi), z = std::cos(phi);
  // On the middle row of an odd count, phi is about pi / 2 and z is a rounding remainder whose
  // sign picks the half. Reordering the arithmetic for phi can therefore move the expected row by
  // a whole unit.
  const double pz = capsule ? (z > 0 ? z + 0.5 : z - 0.5) : z;
  return Expect().pos(x, y, pz).normal(x, y, z).st(frac(j, w), frac(i, h)).tangent(0, 0, 0);
}

// Column j around the square's border, counter-clockwise from (1, -1).
struct Border {
  double x, y, u;
};
// Splits the w columns into four runs, one for each face, and each run of two or more columns
// includes both of its ends, so a corner appears twice. With w = 20 the runs start at 0, 5, 10 and
// 15: column 4 has u = 1 and column 5 has u = 0, and both lie at (1, 1).
Border borderAt(long j, long w) {
  const long q1 = w / 4, h = w / 2, q3 = 3 * w / 4;
  // A run of one column would divide by zero; it stays at the face's starting corner instead.
  auto u = [](long k, long n) { return n > 1 ? (double)k / (double)(n - 1) : 0.0; };
  if (j < q1) return {1, 2 * u(j, q1) - 1, u(j, q1)};
  if (j < h) return {1 - 2 * u(j - q1, h - q1), 1, u(j - q1, h - q1)};
  if (j < q3) return {-1, 1 - 2 * u(j - h, q3 - h), u(j - h, q3 - h)};
  // The last run takes whatever the integer divisions left. For w = 7 the runs hold 1, 2, 2 and 2
  // columns.
  return {2 * u(j - q3, w - q3) - 1, -1, u(j - q3, w - q3)};
}

void expectCounterClockwise(const GridCopy &g, long row) {
  for (long j = 0; j + 1 < g.columns; ++j) {
    const Vertex &a = g.at(row, j), &b = g.at(row, j + 1);
    // The z part of the cross product of two neighbouring positions is positive for a
    // counter-clockwise step: from (1, -1) to (1, -0.5) it is 0.5. The two columns of a corner
    // coincide and give 0, which the bound has to admit.
    EXPECT_GE(a.p(0) * b.p(1) - a.p(1) * b.p(0), -1e-6) << "row " << row << " column " << j;
  }
}

const std::vector<Case> &cases() {
  static const std::vector<Case> c = {
      {"sphere", 20, 20, 0.5f, true, [](long i, long j, long w, long h) { return sphereAt(i, j, w, h, false); },
       [](const GridCopy &g) {
         // All columns of the first and the last row collapse onto a pole, so each has to be
         // checked for x and y near zero as well as for its z.
         for (long j = 0; j < 20; ++j) {
           EXPECT_NEAR(g.at(0, j).p(2), 1, 1e-6);
           EXPECT_NEAR(std::hypot(g.at(0, j).p(0), g.at(0, j).p(1)), 0, 1e-6);
           EXPECT_NEAR(g.at(19, j).p(2), -1, 1e-6);
           EXPECT_NEAR(std::hypot(g.at(19, j).p(0), g.at(19, j).p(1)), 0, 1e-6);
         }
         // The seam: the last column must land on the first, or the surface would show a gap.
         for (long i = 0; i < 20; ++i)
           for (int k = 0; k < 3; ++k) EXPECT_NEAR(g.at(i, 19).p(k), g.at(i, 0).p(k), 1e-6);
       }},
      {"plane", 2, 2, 0.5f, false,
       [](long i, long j, long w, long h) {
         // x falls from 1 to -1 as the column grows, and s falls with it, so s = 1 stays at x = 1.
         return Expect()
             .pos(1 - 2 * frac(j, w), 2 * frac(i, h) - 1, 0)
             .st(1 - frac(j, w), frac(i, h))
             .normal(0, 0, 1)
             .tangent(1, 0, 0);
       },
       [](const GridCopy &g) {
         // x, y, z, s and t of the four vertices in storage order, row by row: entry 1 is row 0,
         // column 1.
         const double want[4][5] = {{1, -1, 0, 1, 0}, {-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
         for (int k = 0; k < 4; ++k)
           for (int p = 0; p < 5; ++p) EXPECT_NEAR(g.cells[(size_t)k].v[p], want[k][p], 1e-6) << k << " " << p;
       }},
      {"capsule", 20, 51, 0.5f, true, [](long i, long j, long w, long h) { return sphereAt(i, j, w, h, true); },
       [](const GridCopy &g) {
         EXPECT_NEAR(g.at(25, 3).p(2), -0.5, 1e-6) << "the equator row goes to the lower half";
         EXPECT_GT(g.at(24, 3).p(2), 0.5f);
       }},
      {"torus", 24, 16, 0.5f, false,
       [](long i, long j, long w, long h) {
         // Here the rows go round the large circle and the columns round the tube.
         const double u = 2 * kPi * (double)i / (double)(h - 1), v = 2 * kPi * (double)j / (double)(w - 1);
         // The distance from the axis, from 0.5 to 1.5. The tangent expected below is the
         // derivative of the position along v divided by the tube's radius, which gives it unit
         // length.
         const double q = 1 + 0.5 * std::cos(v);
         return Expect()
             .pos(q * std::cos(u), q * std::sin(u), 0.5 * std::sin(v))
             .st(frac(j, w), frac(i, h))
             .normal(std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v))
             .tangent(-std::cos(u) * std::sin(v), -std::sin(u) * std::sin(v), std::cos(v));
       },
       [](const GridCopy &g) {
         for (const Vertex &v : g.cells) {
           const double r = std::hypot(v.p(0), v.p(1));
           EXPECT_TRUE(r >= 0.5 - 1e-6 && r <= 1.5 + 1e-6) << r;
           EXPECT_LE(std::fabs(v.p(2)), 0.5 + 1e-6);
           EXPECT_NEAR(std::sqrt(v.tan(0) * v.tan(0) + v.tan(1) * v.tan(1) + v.tan(2) * v.tan(2)), 1, 1e-6);
         }
       }},
      {"opencylinder", 12, 7, 0.5f, true,
       [](long i, long j, long w, long h) {
         const double t = 2 * kPi * (double)j / (double)(w - 1);
         return Expect()
             .pos(std::cos(t), std::sin(t), 1 - 2 * frac(i, h))
             .normal(std::cos(t), std::sin(t), 0)
             .st(frac(j, w), frac(i, h))
             .tangent(0, 0, 0);
       },
       nullptr},
      {"cylinder", 12, 9, 0.5f, true,
       [](long i, long j, long w, long h) {
         const double t = 2 * kPi * (double)j / (double)(w - 1), c = std::cos(t), s = std::sin(t);
         Expect e;
         // The cap rows keep this t = 0; the side rows replace it at the end.
         e.st(frac(j, w), 0).tangent(0, 0, 0);
         // Two rows at either end form the caps, a centre and a rim, which leaves h - 4 side rows
         // and h - 5 steps between them. With h = 9, rows 2 to 6 get k = 0, 0.25, 0.5, 0.75 and 1.
         const long m = h - 5;
         if (i == 0) return e.pos(0, 0, 1).normal(0, 0, 1);
         // The rim shares its position with the first side row but needs a row of its own, because
         // the cap's normal points along z and the side's points outwards.
         if (i == 1) return e.pos(c, s, 1).normal(0, 0, 1);
         if (i == h - 2) return e.pos(c, s, -1).normal(0, 0, -1);
         if (i == h - 1) return e.pos(0, 0, -1).normal(0, 0, -1);
         const double k = m ? (double)(i - 2) / (double)m : 0.0;
         return e.pos(c, s, 1 - 2 * k).normal(c, s, 0).st(frac(j, w), k);
       },
       nullptr},
      {"circle", 20, 6, 0.5f, false,
       [](long i, long j, long w, long h) {
         // The radius shrinks from the rim to the centre, and the angle falls from a full turn to
         // 0, so the columns run clockwise.
         const double rho = 1 - frac(i, h), t = 2 * kPi - 2 * kPi * (double)j / (double)(w - 1);
         return Expect().pos(rho * std::cos(t), rho * std::sin(t), 0).st(frac(j, w), frac(i, h)).normal(0, 0, 1);
       },
       [](const GridCopy &g) {
         for (long j = 0; j < g.columns; ++j) {
           const Vertex &v = g.at(g.rows - 1, j);
           EXPECT_NEAR(std::hypot(v.p(0), v.p(1)), 0, 1e-6) << "the last row is the centre";
           // All vertices of the centre row coincide, so there is no step to a next column to
           // normalise. The expected tangent is then 1e-5 in each component.
           for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.tan(k), 1e-5, 1e-9);
           // Elsewhere the unit step to the next column, clockwise.
           const Vertex &rim = g.at(0, j);
           EXPECT_NEAR(std::hypot(rim.tan(0), rim.tan(1)), 1, 1e-6);
           EXPECT_LE(rim.p(0) * rim.tan(1) - rim.p(1) * rim.tan(0), 1e-6);
         }
       }},
      {"opencube", 20, 7, 0.5f, false,
       [](long i, long j, long w, long h) {
         const Border b = borderAt(j, w);
         return Expect().pos(b.x, b.y, 1 - 2 * frac(i, h)).st(b.u, frac(i, h));
       },
       [](const GridCopy &g) { expectCounterClockwise(g, 3); }},
      {"cube", 20, 20, 0.5f, false,
       [](long i, long j, long w, long h) {
         const Border b = borderAt(j, w);
         if (i == 0) return Expect().pos(0, 0, 1).st(0.5, 0.5).normal(0, 0, 1).tangent(1, 0, 0);
         if (i == h - 1) return Expect().pos(0, 0, -1).st(0.5, 0.5).normal(0, 0, -1).tangent(1, 0, 0);
         if (i == 1 || i == h - 2) {
           const double z = i == 1 ? 1 : -1;
           // The caps map x and y straight onto the texture: the corner (1, -1) gets s = 1 and t =
           // 1.
           return Expect().pos(b.x, b.y, z).st((b.x + 1) / 2, (1 - b.y) / 2).normal(0, 0, z).tangent(1, 0, 0);
         }
         const double k = (double)(i - 2) / (double)(h - 5);
         return Expect().pos(b.x, b.y, 1 - 2 * k).st(b.u, k);
       },
       [](const GridCopy &g) {
         // Four faces of five columns, meeting at the corners.
         const double corners[8][2] = {{1, -1}, {1, 1}, {1, 1}, {-1, 1}, {-1, 1}, {-1, -1}, {-1, -1}, {1, -1}};
         // The first and the last column of each face, in the order of the corners above.
         const long columns[8] = {0, 4, 5, 9, 10, 14, 15, 19};
         for (long row : {1L, 18L}) {
           for (int k = 0; k < 8; ++k) {
             EXPECT_NEAR(g.at(row, columns[k]).p(0), corners[k][0], 1e-6) << row << " " << columns[k];
             EXPECT_NEAR(g.at(row, columns[k]).p(1), corners[k][1], 1e-6) << row << " " << columns[k];
           }
           expectCounterClockwise(g, row);
         }
         const double normals[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
         for (long j = 0; j < 20; ++j) {
           EXPECT_NEAR(g.at(5, j).n(0), normals[j / 5][0], 1e-6) << j;
           EXPECT_NEAR(g.at(5, j).n(1), normals[j / 5][1], 1e-6) << j;
         }
       }},
      {"cone", 20, 10, 0.5f, false,
       [](long i, long j, long w, long h) {
         const double t = 2 * kPi * (double)j / (double)(w - 1);
         // The last two rows form the base, so the side has h - 2 rows and h - 3 steps. With h =
         // 10, row 7 has rho = 1 and z = -0.5, the height of the base.
         const long m = h - 3;
         if (i == h - 2)
           return Expect().pos(std::cos(t), std::sin(t), -0.5).st(frac(j, w), 1).normal(0, 0, -1).tangent(0, 0, 0);
         if (i == h - 1) return Expect().pos(0, 0, -0.5).st(frac(j, w), 0).normal(0, 0, -1).tangent(1, 0, 0);
         const double rho = (double)i / (double)m;
         Expect e;
         e.pos(rho * std::cos(t), rho * std::sin(t), 0.5 - rho).st(frac(j, w), rho);
         // Only the apex normal is fixed here. The check over the whole grid tests the other side
         // normals by direction and length.
         if (i == 0) e.normal(0, 0, 1);
         return e;
       },
       [](const GridCopy &g) {
         // Row 0 is left out because the apex has x = y = 0, which makes the outward product zero.
         for (long i = 1; i < g.rows - 2; ++i)
           for (long j = 0; j < g.columns; ++j) {
             const Vertex &v = g.at(i, j);
             EXPECT_GT(v.n(0) * v.p(0) + v.n(1) * v.p(1), 0) << "outward at " << i << " " << j;
             EXPECT_GT(v.n(2), 0) << i << " " << j;
             EXPECT_NEAR(std::sqrt(v.n(0) * v.n(0) + v.n(1) * v.n(1) + v.n(2) * v.n(2)), 1, 1e-6);
           }
       }},
  };
  return c;
}

class Generators : public gridtest::Shapes {};

TEST_F(Generators, EveryVertexFollowsTheRuleOfItsShape) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.columns) + " x " + std::to_string(c.rows));
    // A new object for each case, so no vertices of an earlier shape can pass for this one's.
    t_rvx_gl_gridshape *x = shape();
    setText(x, "rad_minor", std::to_string(c.rad_minor).c_str());
    setText(x, "color", "0.25 0.5 0.75 1");
    const GridCopy g = built(x, c.shape, c.columns, c.rows);
    // The sizes are asserted before the loops because at() does not check its indices.
    ASSERT_EQ(g.columns, c.columns);
    ASSERT_EQ(g.rows, c.rows);
    for (long i = 0; i < c.rows; ++i)
      for (long j = 0; j < c.columns; ++j) {
        const Expect e = c.rule(i, j, c.columns, c.rows);
        const Vertex &v = g.at(i, j);
        for (int p = 0; p < kGridshapePlanes; ++p) {
          if (std::isnan(e.v[p])) continue;
          ASSERT_NEAR(v.v[p], e.v[p], 1e-6) << "vertex " << i << " " << j << " plane " << p;
        }
        // These components are exact in binary, so the comparison needs no tolerance.
        const float color[4] = {0.25f, 0.5f, 0.75f, 1};
        for (int k = 0; k < 4; ++k) ASSERT_EQ(v.c(k), color[k]);
        if (c.zeroTangents) {
          // Stricter than the rule's 1e-6: the matrix must hold exact zeros, so a tangent that is
          // not zero in the views below did not come from the grid.
          for (int k = 0; k < 3; ++k) ASSERT_EQ(v.tan(k), 0.f) << "vertex " << i << " " << j;
        }
      }
    if (c.more) c.more(g);
    // The geometry holds tangents: the grid's own, or those it computed.
    const gridtest::Views views = gridtest::viewsOf(gridtest::geometryOf(x));
    ASSERT_EQ(views.tangent.size(), (size_t)(3 * c.columns * c.rows));
    bool computed = false;
    for (float t : views.tangent) computed = computed || t != 0.f;
    EXPECT_TRUE(computed);
  }
}

TEST_F(Generators, ZeroSpacingsGiveTheTopRowAndZeroFaces) {
  t_rvx_gl_gridshape *x = shape();
  // Five rows: the cylinder's and the cube's single side row sits at the
  // top rim's height with t = 0.
  for (const char *name : {"cylinder", "cube"}) {
    SCOPED_TRACE(name);
    // With h = 5 the side has h - 5 = 0 steps, and row 2 is its only row.
    const GridCopy g = built(x, name, 12, 5);
    for (long j = 0; j < 12; ++j) {
      EXPECT_EQ(g.at(2, j).p(2), 1.f);
      EXPECT_EQ(g.at(2, j).t(), 0.f);
    }
  }
  // Seven columns: the cube's first face has one column, u = 0.
  GridCopy g = built(x, "cube", 7, 6);
  // With w = 7 the first run holds 7 / 4 = 1 column, so u = 0 and y = 2 * 0 - 1 = -1.
  EXPECT_EQ(g.at(2, 0).s(), 0.f);
  EXPECT_EQ(g.at(2, 0).p(1), -1.f);
  // Where 1 + r cos v vanishes the torus takes the next column's tangent.
  setText(x, "rad_minor", "1");
  g = built(x, "torus", 5, 5);
  // Five columns put a quarter turn between neighbours, so column 2 has v = pi and 1 + 1 * cos(pi)
  // is 0. Its tangent must equal that of column 1 exactly.
  for (long i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g.at(i, 2).tan(k), g.at(i, 1).tan(k)) << "row " << i;
  // Three rows: the cone's side is its apex alone.
  g = built(x, "cone", 6, 3);
  EXPECT_EQ(g.at(0, 2).p(2), 0.5f);
  EXPECT_EQ(g.at(0, 2).t(), 0.f);
}

TEST_F(Generators, NoPlaneIsEverNaNOrInfinite) {
  t_rvx_gl_gridshape *x = shape();
  for (const char *name :
       {"sphere", "torus", "cylinder", "opencylinder", "cube", "opencube", "plane", "circle", "cone", "capsule"})
    for (const char *r : {"0.5", "1", "2"})
      for (long w = 2; w <= 9; ++w)
        for (long h = 2; h <= 9; ++h) {
          setText(x, "rad_minor", r);
          // One object goes through all the combinations, so a grid too short for its shape is
          // checked with the vertices it kept. Radius 2 makes 1 + 2 cos v vanish at a third of a
          // turn, which four columns reach at column 1.
          const GridCopy g = built(x, name, w, h);
          ASSERT_TRUE(gridtest::allFinite(g)) << name << " " << w << " x " << h << " rad_minor " << r;
        }
}

TEST_F(Generators, AGridTooShortForItsShapeKeepsThePreviousVertices) {
  struct Short {
    const char *shape;
    long rows;
  };
  for (const Short &c : {Short{"cylinder", 4}, Short{"cube", 2}, Short{"opencube", 2}, Short{"cone", 2}}) {
    SCOPED_TRACE(c.shape);
    t_rvx_gl_gridshape *x = shape();
    // The sphere is built with the same size as the later shape, so the change of dim cannot
    // account for a difference in the matrix.
    const GridCopy before = built(x, "sphere", 9, c.rows);
    const gridtest::Views submitted = gridtest::viewsOf(gridtest::geometryOf(x));
    const GridCopy after = built(x, c.shape, 9, c.rows);
    ASSERT_EQ(after.cells.size(), before.cells.size());
    for (size_t k = 0; k < before.cells.size(); ++k)
      for (int p = 0; p < kGridshapePlanes; ++p) ASSERT_EQ(after.cells[k].v[p], before.cells[k].v[p]);
    // The geometry handed to the drawing must keep its positions too, not just the matrix.
    EXPECT_EQ(gridtest::viewsOf(gridtest::geometryOf(x)).position, submitted.position);
  }
}

}  // namespace
