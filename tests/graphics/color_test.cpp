// Colour maths and geometry tests, one table each.

#include <functional>

#include "tests/graphics/graphics_testing.h"

namespace {

// Holds a table of colour and geometry checks and runs it as one parameterised test. A row pairs a
// name with a function that does its own expectations; the single test body calls that function,
// and the name, made fit for the test framework, becomes part of the test's name. The rows share
// only constant data, so they can run in any order or alone, and a new check needs only a new row
// with a name of its own.
struct Case {
  const char *name;
  std::function<void()> check;
};

const t_jrgba kRed = {1, 0, 0, 1};

const Case kCases[] = {
    {"hex text of red with and without alpha",
     [] {
       // Alpha comes first in the long form, before red, green and blue.
       EXPECT_STREQ(jgraphics_jrgba_tohexstring(&kRed, 1), "FFFF0000");
       EXPECT_STREQ(jgraphics_jrgba_tohexstring(&kRed, 0), "FF0000");
     }},
    {"overlay with a transparent colour returns the base bit for bit",
     [] {
       // These channels have no exact 8-bit form: 0.123456789 would come back from a byte as 31 /
       // 255, about 0.1216. Comparing the memory shows that no such trip took place.
       const t_jrgba base = {0.123456789, 0.3333333333, 0.987654321, 0.5};
       const t_jrgba clear = {1, 1, 1, 0};
       const t_jrgba out = jgraphics_jrgba_overlay(&base, &clear);
       EXPECT_EQ(std::memcmp(&out, &base, sizeof base), 0);
       const t_jrgba half = {0, 0, 1, 0.5};
       const t_jrgba mixed = jgraphics_jrgba_overlay(&kRed, &half);
       // The tolerance leaves room for 8-bit steps, where a half is stored as 128 / 255, about
       // 0.502.
       EXPECT_NEAR(mixed.red, 0.5, 0.01);
       EXPECT_NEAR(mixed.blue, 0.5, 0.01);
     }},
    {"brighter, darker and brightness in place",
     [] {
       const t_jrgba grey = {0.5, 0.5, 0.5, 1};
       EXPECT_GT(jgraphics_jrgba_brighter(&grey, 0.5).red, 0.5);
       EXPECT_LT(jgraphics_jrgba_darker(&grey, 0.5).red, 0.5);
       t_jrgba c = grey;
       jgraphics_jrgba_set_brightness(&c, -0.5);
       // A negative amount darkens, and gives exactly what the copying call gives for the positive
       // one.
       EXPECT_EQ(c.red, jgraphics_jrgba_darker(&grey, 0.5).red);
     }},
    {"hue, saturation and brightness round trip",
     [] {
       // Starting at -1, outside the range of the results, exposes an output that was not written.
       double h = -1, s = -1, b = -1;
       jgraphics_jrgba_gethsb(&kRed, &h, &s, &b);
       EXPECT_NEAR(h, 0, 1e-6);
       EXPECT_NEAR(s, 1, 1e-6);
       EXPECT_NEAR(b, 1, 1e-6);
       // Hue is a fraction of the full turn, with red at 0 and green at a third.
       const t_jrgba green = jgraphics_jrgba_fromhsb(1.0 / 3, 1, 1, 1);
       EXPECT_EQ(green.green, 1);
       EXPECT_EQ(green.red, 0);
     }},
    {"interpolation halfway",
     [] {
       const t_jrgba black = {0, 0, 0, 1};
       EXPECT_NEAR(jgraphics_jrgba_interpolate(&black, &kRed, 0.5).red, 0.5, 0.01);
     }},
    {"contrasting colours differ from their inputs",
     [] {
       const t_jrgba white = {1, 1, 1, 1};
       EXPECT_LT(jgraphics_jrgba_contrasting(&white, 1).red, 0.5);
       const t_jrgba black = {0, 0, 0, 1};
       const t_jrgba c = jgraphics_jrgba_contrastwith(&white, &black);
       EXPECT_GT(c.red + c.green + c.blue, 0.0);
     }},
    {"clip rgba clamps in place",
     [] {
       // Red is over, green is under, blue is in range and alpha is over, so each way of clamping
       // is met in one call.
       t_jrgba c = {2, -1, 0.5, 1.5};
       jgraphics_clip_rgba(&c);
       EXPECT_EQ(c.red, 1);
       EXPECT_EQ(c.green, 0);
       EXPECT_EQ(c.blue, 0.5);
       EXPECT_EQ(c.alpha, 1);
     }},
    {"rounding adds the nudge",
     [] {
       // The nudge is a half upwards: 2.5 becomes 3, but -2.5 becomes -2 and not -3.
       EXPECT_EQ(jgraphics_round(2.5), 3);
       EXPECT_EQ(jgraphics_round(-2.5), -2);
       EXPECT_EQ(jgraphics_round(1.4), 1);
       EXPECT_EQ(jgraphics_getfontscale(), 1.0);
     }},
    {"points in rectangles are half-open",
     [] {
       const t_rect r = {0, 0, 10, 10};
       // The left and top edges belong to the rectangle, the right and bottom ones do not, so
       // neighbours that share an edge never both claim a point.
       EXPECT_EQ(jgraphics_ptinrect({10, 10}, r), 0);
       EXPECT_EQ(jgraphics_ptinrect({0, 0}, r), 1);
       EXPECT_EQ(jgraphics_ptinrect({9.99, 5}, r), 1);
       EXPECT_EQ(jgraphics_ptinrect({5, 10}, r), 0);
     }},
    {"rectangles that only touch do not intersect",
     [] {
       const t_rect a = {0, 0, 10, 10}, touching = {10, 0, 5, 5}, overlapping = {9, 9, 5, 5},
                    flat = {2, 2, 0, 5};
       EXPECT_EQ(jgraphics_rectintersectsrect(&a, &touching), 0);
       // A hit between rectangles is reported as -1, where the point tests report 1, so callers
       // should compare with 0.
       EXPECT_EQ(jgraphics_rectintersectsrect(&a, &overlapping), -1);
       EXPECT_EQ(jgraphics_rectintersectsrect(&flat, &a), 0) << "the first has no width";
       // The inner rectangle reaches 1 + 9 = 10 and shares two edges with the outer one, which
       // still counts as contained.
       const t_rect inner = {1, 1, 9, 9};
       EXPECT_EQ(jgraphics_rectcontainsrect(&a, &inner), -1);
       EXPECT_EQ(jgraphics_rectcontainsrect(&inner, &a), 0);
     }},
    {"rounded rectangle rejects the corner and accepts the side band",
     [] {
       const t_rect r = {0, 0, 100, 100};
       // The point (0.3, 3) is inside the plain rectangle but is cut away by the rounding. The
       // next two lie near a side but far from the corners, and the last is on the right edge,
       // which is outside.
       EXPECT_EQ(jgraphics_ptinroundedrect({0.3, 3}, 2, 10, r), 0);
       EXPECT_EQ(jgraphics_ptinroundedrect({1, 50}, 2, 10, r), 1);
       EXPECT_EQ(jgraphics_ptinroundedrect({50, 0.5}, 2, 10, r), 1);
       EXPECT_EQ(jgraphics_ptinroundedrect({100, 50}, 2, 10, r), 0);
     }},
    {"a point on the line is never on the same side",
     [] {
       const t_pt l1 = {0, 0}, l2 = {10, 0};
       // The line is y = 0, so the sign of y tells the side, and (5, 0) has none.
       EXPECT_EQ(jgraphics_points_on_same_side_of_line({5, 0}, {5, 3}, l1, l2), 0);
       EXPECT_EQ(jgraphics_points_on_same_side_of_line({1, 3}, {5, 3}, l1, l2), 1);
       EXPECT_EQ(jgraphics_points_on_same_side_of_line({1, 3}, {5, -3}, l1, l2), 0);
     }},
    {"segment against rectangle finds the first edge crossed",
     [] {
       double x = 0, y = 0;
       // The segment runs down x = 5 and enters through the edge y = 0, so the crossing is (5, 0).
       EXPECT_EQ(jgraphics_line_intersects_rect({5, -5}, {5, 5}, {0, 0, 10, 10}, &x, &y), 1);
       EXPECT_DOUBLE_EQ(x, 5);
       EXPECT_DOUBLE_EQ(y, 0);
       // Extended, this line would run along the rectangle's diagonal; only the segment itself
       // counts.
       EXPECT_EQ(jgraphics_line_intersects_rect({20, 20}, {30, 30}, {0, 0, 10, 10}, &x, &y), 0);
     }},
};

class ColourAndGeometry : public ::testing::TestWithParam<Case> {};

TEST_P(ColourAndGeometry, Holds) { GetParam().check(); }

// Test names may hold only letters, digits and underscores, so the row names are rewritten. Two
// names differing only in other characters would collide.
INSTANTIATE_TEST_SUITE_P(Table, ColourAndGeometry, ::testing::ValuesIn(kCases), [](const auto &info) {
  std::string n = info.param.name;
  // The cast below matters because isalnum is undefined for a negative char.
  for (char &c : n)
    if (!isalnum((unsigned char)c)) c = '_';
  return n;
});

}  // namespace
