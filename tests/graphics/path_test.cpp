// Paths: shapes, arcs under transforms, flattening and extents, checked on
// the elements and measures of the built path.

#include <functional>
#include <vector>

#include "tests/graphics/graphics_testing.h"

namespace {

using zel::test::Graphics;

constexpr double kPi = 3.14159265358979323846;

// Only the first point of a record is kept, so further control points of a curve are not compared.
// Equality is exact on floats, which works because the expected lists hold small whole numbers. In
// those lists type 0 is a move, 1 a line and 4 a close.
struct Elem {
  int type;
  float x, y;
  bool operator==(const Elem &o) const { return type == o.type && x == o.x && y == o.y; }
};

// GoogleTest finds this through the argument's namespace and prints mismatching elements as, for
// example, 1@10,5 instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Elem &e) { return out << e.type << "@" << e.x << "," << e.y; }

std::vector<Elem> elems(t_jgraphics *g) {
  // Working on a copy leaves the context's path as it was, so a check can measure the same path
  // several times. The caller owns both the copy and the block of records, and each has its own
  // way of being freed.
  t_jpath *p = jgraphics_copy_path(g);
  t_jgraphics_path_elem *block = nullptr;
  const long n = jgraphics_path_getpathelems(p, &block);
  std::vector<Elem> out;
  for (long i = 0; i < n; ++i) out.push_back({block[i].type, block[i].x0, block[i].y0});
  sysmem_freeptr(block);
  jgraphics_path_destroy(p);
  return out;
}

// The path holds points already mapped by the transform, so these bounds are in device space,
// unlike the fill extents.
juce::Rectangle<float> bounds(t_jgraphics *g) { return g->path.getBounds(); }

double length(t_jgraphics *g) {
  t_jpath *p = jgraphics_copy_path(g);
  const double l = jgraphics_path_getlength(p);
  jgraphics_path_destroy(p);
  return l;
}

juce::Point<double> along(t_jgraphics *g, double distance) {
  t_jpath *p = jgraphics_copy_path(g);
  // If the call wrote nothing, the result would be the origin.
  double x = 0, y = 0;
  jgraphics_path_getpointalongpath(p, distance, &x, &y);
  jgraphics_path_destroy(p);
  return {x, y};
}

// build makes the path and check measures it on the same context, so a transform set while
// building is still in force during the check.
struct PathCase {
  const char *name;
  std::function<void(t_jgraphics *)> build;
  std::function<void(t_jgraphics *)> check;
};

class Paths : public Graphics, public ::testing::WithParamInterface<PathCase> {};

TEST_P(Paths, Builds) {
  // Shapes may exceed the 10 by 10 surface, as these cases measure the path and paint nothing.
  t_jgraphics *g = context(surface(10, 10));
  GetParam().build(g);
  GetParam().check(g);
}

const PathCase kCases[] = {
    {"negative rectangle has the same elements",
     [](t_jgraphics *g) { jgraphics_rectangle(g, 10, 10, -5, -5); },
     [](t_jgraphics *g) {
       // A context made without a surface is enough to build paths. Sizes of -5 from 10, 10 span 5
       // to 10, and the elements must match in start corner and direction, not just in area.
       t_jgraphics *h = jgraphics_create(nullptr);
       jgraphics_rectangle(h, 5, 5, 5, 5);
       EXPECT_EQ(elems(g), elems(h));
       EXPECT_EQ(elems(h), (std::vector<Elem>{{0, 5, 5}, {1, 10, 5}, {1, 10, 10}, {1, 5, 10}, {4, 0, 0}}));
       jgraphics_destroy(h);
     }},
    {"rounded rectangle without ovals is a plain outline from its top-left",
     [](t_jgraphics *g) { jgraphics_rectangle_rounded(g, 2, 3, 10, 20, 0, 0); },
     [](t_jgraphics *g) {
       EXPECT_EQ(elems(g), (std::vector<Elem>{{0, 2, 3}, {1, 12, 3}, {1, 12, 23}, {1, 2, 23}, {4, 0, 0}}));
     }},
    {"rounded rectangle with ovals keeps inside its box",
     [](t_jgraphics *g) { jgraphics_rectangle_rounded(g, 0, 0, 40, 20, 10, 10); },
     [](t_jgraphics *g) {
       EXPECT_NEAR(bounds(g).getWidth(), 40, 0.01);
       EXPECT_NEAR(bounds(g).getHeight(), 20, 0.01);
       EXPECT_EQ(jgraphics_in_fill(g, 0.5, 0.5), 0) << "the corner is cut";
       EXPECT_EQ(jgraphics_in_fill(g, 20, 10), 1);
     }},
    {"arc from 0 to -pi/2 runs three quarters clockwise",
     [](t_jgraphics *g) { jgraphics_arc(g, 0, 0, 10, 0, -kPi / 2); },
     [](t_jgraphics *g) {
       // An end angle below the start is raised by a full turn: -pi/2 becomes 3 pi/2, so the arc
       // is three quarters of 62.8, about 47.1 long. A quarter turn along, at 15.7, it has to be
       // at 0, 10.
       EXPECT_NEAR(length(g), 0.75 * 2 * kPi * 10, 0.5);
       const auto quarter = along(g, 0.25 * 2 * kPi * 10);
       EXPECT_NEAR(quarter.x, 0, 0.5);
       EXPECT_NEAR(quarter.y, 10, 0.5) << "clockwise on screen passes +y first";
     }},
    {"negative arc from 0 to pi/2 runs three quarters counter-clockwise",
     [](t_jgraphics *g) { jgraphics_arc_negative(g, 0, 0, 10, 0, kPi / 2); },
     [](t_jgraphics *g) {
       // The mirror case: the end drops from pi/2 to -3 pi/2, so the length is the same but the
       // first quarter turn passes 0, -10.
       EXPECT_NEAR(length(g), 0.75 * 2 * kPi * 10, 0.5);
       const auto quarter = along(g, 0.25 * 2 * kPi * 10);
       EXPECT_NEAR(quarter.x, 0, 0.5);
       EXPECT_NEAR(quarter.y, -10, 0.5);
     }},
    {"arc under scale(2, 1) is 40 wide and earlier points stay",
     [](t_jgraphics *g) {
       jgraphics_scale(g, 2, 1);
       // This point is stored as 10, 5 straight away. Scaling the whole path when the arc is added
       // would move it to 20, 5.
       jgraphics_move_to(g, 5, 5);
       jgraphics_arc(g, 0, 0, 10, 0, kPi);
     },
     [](t_jgraphics *g) {
       const auto e = elems(g);
       ASSERT_FALSE(e.empty());
       EXPECT_NEAR(e[0].x, 10, 1e-4);
       EXPECT_NEAR(e[0].y, 5, 1e-4);
       g->path.startNewSubPath(0, 0);  // measure the arc alone
       t_jgraphics *h = jgraphics_create(nullptr);
       jgraphics_scale(h, 2, 1);
       jgraphics_arc(h, 0, 0, 10, 0, kPi);
       // The half circle of radius 10 is 20 wide and 10 high before the scale, which doubles the
       // width alone. A second context is used so that the earlier point at 10, 5 has no part in
       // the bounds.
       EXPECT_NEAR(bounds(h).getWidth(), 40, 0.01);
       EXPECT_NEAR(bounds(h).getHeight(), 10, 0.01);
       jgraphics_destroy(h);
     }},
    {"oval ignores the user transform",
     [](t_jgraphics *g) {
       jgraphics_scale(g, 0.5, 0.5);
       // Under the 0.5 scale a mapped oval would be 50 wide, as the ellipse in the next case is;
       // here 100 must come through unchanged.
       jgraphics_oval(g, 0, 0, 100, 100);
     },
     [](t_jgraphics *g) { EXPECT_NEAR(bounds(g).getWidth(), 100, 0.05); }},
    {"ellipse follows the user transform",
     [](t_jgraphics *g) {
       jgraphics_scale(g, 0.5, 0.5);
       jgraphics_ellipse(g, 0, 0, 100, 100);
     },
     [](t_jgraphics *g) { EXPECT_NEAR(bounds(g).getWidth(), 50, 0.01); }},
    {"pie from 0 to 4 pi keeps a span of 5 pi / 2",
     [](t_jgraphics *g) { jgraphics_piesegment(g, 0, 0, 10, 0, 4 * kPi, 0); },
     // More than a turn: the arc closes straight back to its start, a quarter
     // turn away (a span of 4 pi would end where it began).
     [](t_jgraphics *g) { EXPECT_NEAR(length(g), 2.5 * kPi * 10 + 10 * std::sqrt(2.0), 0.5); }},
    {"bubble of width 1 adds nothing",
     [](t_jgraphics *g) { jgraphics_bubble(g, 0, 0, 1, 50, 4, 0, 60, JGRAPHICS_BUBBLE_SIDE_BOTTOM, 0.5, 10); },
     [](t_jgraphics *g) { EXPECT_TRUE(g->path.isEmpty()); }},
    {"bubble reaches its tip",
     [](t_jgraphics *g) { jgraphics_bubble(g, 0, 0, 100, 50, 4, 30, 70, JGRAPHICS_BUBBLE_SIDE_BOTTOM, 0.5, 10); },
     [](t_jgraphics *g) {
       // The tip lies 20 below the box, whose own bottom edge is at 50, so the bounds reach 70
       // only if the arrow was drawn.
       EXPECT_NEAR(bounds(g).getBottom(), 70, 0.01);
       EXPECT_EQ(jgraphics_in_fill(g, 50, 25), 1);
     }},
    {"a move, two lines and a close flatten to 4 records",
     [](t_jgraphics *g) {
       jgraphics_move_to(g, 1, 2);
       jgraphics_line_to(g, 3, 4);
       jgraphics_line_to(g, 5, 6);
       jgraphics_close_path(g);
     },
     [](t_jgraphics *g) {
       static_assert(sizeof(t_jgraphics_path_elem) == 28, "28-byte records");
       t_jpath *p = jgraphics_copy_path(g);
       t_jgraphics_path_elem *block = nullptr;
       // Asserted, because the loop below indexes four records and a shorter block would be read
       // past its end.
       ASSERT_EQ(jgraphics_path_getpathelems(p, &block), 4);
       EXPECT_EQ(sysmem_ptrsize(block), 4 * 28);
       const int types[] = {0, 1, 1, 4};
       for (int i = 0; i < 4; ++i) EXPECT_EQ(block[i].type, types[i]);
       EXPECT_EQ(block[1].x0, 3);
       EXPECT_EQ(block[3].x0, 0) << "a close carries no point";
       sysmem_freeptr(block);
       jgraphics_path_destroy(p);
     }},
    {"extents of an empty path are the mapped sentinels",
     [](t_jgraphics *g) { jgraphics_scale(g, 2, 2); },
     [](t_jgraphics *g) {
       double x1, y1, x2, y2;
       jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
       // Dividing by the scale of 2 turns device sentinels of 1e9 and -1e9 into these values. The
       // minimum exceeds the maximum, which is how a caller can tell that there is no box.
       EXPECT_DOUBLE_EQ(x1, 5e8);
       EXPECT_DOUBLE_EQ(y1, 5e8);
       EXPECT_DOUBLE_EQ(x2, -5e8);
       EXPECT_DOUBLE_EQ(y2, -5e8);
     }},
    {"extents come back in user space",
     [](t_jgraphics *g) {
       jgraphics_translate(g, 100, 0);
       jgraphics_rectangle(g, 1, 2, 3, 4);
     },
     [](t_jgraphics *g) {
       double x1, y1, x2, y2;
       jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
       // The rectangle is stored from x 101 to 104, and the extents take the translation off
       // again: 1 to 1 + 3 across and 2 to 2 + 4 down.
       EXPECT_DOUBLE_EQ(x1, 1);
       EXPECT_DOUBLE_EQ(y1, 2);
       EXPECT_DOUBLE_EQ(x2, 4);
       EXPECT_DOUBLE_EQ(y2, 6);
     }},
    {"relative moves are offsets in user space",
     [](t_jgraphics *g) {
       jgraphics_scale(g, 2, 2);
       jgraphics_move_to(g, 1, 1);
       jgraphics_rel_line_to(g, 3, 0);
     },
     [](t_jgraphics *g) {
       // The offset is added in user space, giving 4, 1, and then mapped to 8, 2. Adding 3 to the
       // stored device point would give 5, 2.
       EXPECT_EQ(elems(g), (std::vector<Elem>{{0, 2, 2}, {1, 8, 2}}));
       double x, y;
       jgraphics_get_current_point(g, &x, &y);
       EXPECT_DOUBLE_EQ(x, 4);
     }},
};

INSTANTIATE_TEST_SUITE_P(Shapes, Paths, ::testing::ValuesIn(kCases), [](const auto &info) {
  std::string n = info.param.name;
  // Test names may hold only letters, digits and underscores, so "-pi/2" becomes "_pi_2". Names
  // must stay unique after this, so two cases may not differ in punctuation alone. The cast
  // matters because isalnum is undefined for negative char values.
  for (char &c : n)
    if (!isalnum((unsigned char)c)) c = '_';
  return n;
});

TEST(JgraphicsPathObject, StrokedOutlineMeasuresAndNearestPoint) {
  t_jgraphics *g = jgraphics_create(nullptr);
  jgraphics_move_to(g, 0, 0);
  jgraphics_line_to(g, 100, 0);
  t_jpath *p = jgraphics_copy_path(g);
  EXPECT_NEAR(jgraphics_path_getlength(p), 100, 1e-3);
  double nx = 0, ny = 0;
  // The return value is the position along the path, 30, and not the 7 units between the point and
  // the line.
  EXPECT_NEAR(jgraphics_path_getnearestpoint(p, 30, 7, &nx, &ny), 30, 1e-3) << "JUCE's distance along the path";
  EXPECT_NEAR(nx, 30, 1e-3);
  EXPECT_NEAR(ny, 0, 1e-3);
  EXPECT_EQ(jgraphics_path_intersectsline(p, 50, -5, 50, 5), 1);
  // The path ends at x 100, so a vertical at 150 must miss it; the line is not extended beyond its
  // ends.
  EXPECT_EQ(jgraphics_path_intersectsline(p, 150, -5, 150, 5), 0);
  // A width of 4 reaches 2 to each side of the line, hence a height of 4. The width staying at 100
  // shows that the ends are flat; ends extended by half the width would make it 104.
  t_jpath *stroked = jgraphics_path_createstroked(p, 4, 0, 0);
  const auto b = jgraphics_juce_path_from_path(stroked).getBounds();
  EXPECT_NEAR(b.getHeight(), 4, 1e-3);
  EXPECT_NEAR(b.getWidth(), 100, 1e-3);
  jgraphics_path_destroy(stroked);
  jgraphics_path_destroy(p);
  jgraphics_destroy(g);
}

}  // namespace
