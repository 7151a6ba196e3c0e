// Cord drawing: curves, paths and bounds, painting per cord type, paint
// methods and the paint colour.
#include <gtest/gtest.h>

#include <cmath>

#include "patcherview/patcherview_neighbours_internal.h"
#include "tests/patcherview/patchline_testing.h"

namespace zel::test::canvas {
namespace {

namespace cords = zel::patcherview::cords;

// One row: how far the curve has developed, the two ends, and the path element that should follow
// the initial move. An Elem lists its type and then up to three points; 3 is a curve and 1 a line,
// which uses the first point only.
struct CurveCase {
  const char *name;
  double progress, x0, y0, x1, y1;
  Elem expected;
};

// In the short row the control points lie 18 units from the ends, 0.3 of the 60 between them. With
// the half-pixel shift they come to 0 + 18 + 0.5 = 18.5 and 0 - 18 + 0.5 = -17.5. Equal x values
// give a line to the exact end, without that shift, at full progress; at an eighth they still give
// a curve.
TEST(CordCurve, ControlPointsTable) {
  const CurveCase cases[] = {
      {"down and right", 1, 100, 100, 300, 200, {3, 100.5, 138.5, 300.5, 161.5, 300.5, 200.5}},
      {"upward, pulled together", 1, 100, 200, 200, 140, {3, 130.5, 231.5, 170.5, 108.5, 200.5, 140.5}},
      {"short cord scales the amount", 1, 0, 0, 60, 0, {3, 0.5, 18.5, 60.5, -17.5, 60.5, 0.5}},
      {"wiggle at an eighth", 0.125, 0, 0, 0, 200, {3, -19.5, 54.5, 20.5, 146.5, 0.5, 200.5}},
      {"equal x is an exact line", 1, 50.7, 10, 50.7, 90.2, {1, 50.7, 90.2, 0, 0, 0, 0}},
  };
  // This is a plain TEST without a fixture, so it has to start the GUI itself.
  ui::startGui();
  for (const CurveCase &c : cases) {
    SCOPED_TRACE(c.name);
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_move_to(g, c.x0, c.y0);
    jpatchline_curveto(g, 0.3, c.progress, 0.5, c.x0, c.y0, c.x1, c.y1);
    // The copy belongs to the test and is destroyed apart from the graphics context.
    t_jpath *p = jgraphics_copy_path(g);
    const auto e = elemsOf(p);
    ASSERT_EQ(e.size(), 2u) << elemsText(e);
    const Elem &m = e[1];
    EXPECT_EQ(m.type, c.expected.type);
    EXPECT_NEAR(m.x0, c.expected.x0, 1e-4);
    EXPECT_NEAR(m.y0, c.expected.y0, 1e-4);
    // A line leaves the other two points unused, so they are compared for curves only.
    if (c.expected.type == 3) {
      EXPECT_NEAR(m.x1, c.expected.x1, 1e-4);
      EXPECT_NEAR(m.y1, c.expected.y1, 1e-4);
      EXPECT_NEAR(m.x2, c.expected.x2, 1e-4);
      EXPECT_NEAR(m.y2, c.expected.y2, 1e-4);
    }
    jgraphics_path_destroy(p);
    jgraphics_destroy(g);
  }
}

TEST_F(CordTest, NearlyHorizontalCordCurvesLessAndKeepsItsCache) {
  t_object *c = twoBoxes(20, 20, 200, 40);
  placeEnd(c, 300, 10);
  ASSERT_NE(jpatchline_getpath(c), nullptr);
  // A flat cord loses part of the usual 0.3: (20 - 10) / 40 is a quarter, so 0.3 - 0.075 = 0.225
  // remains.
  EXPECT_DOUBLE_EQ(drawing(c).curveused, 0.3 - (20.0 - 10) / 40 * 0.3);
  EXPECT_EQ(drawing(c).curvedused, 1);
  // A paint keeps the path it finds: its amount is the one this cord gets.
  void *before = drawing(c).paths[0];
  paintCord(c);
  EXPECT_EQ(drawing(c).paths[0], before);
}

TEST_F(CordTest, VerticalCordIsAStraightLineInCurvedMode) {
  t_object *c = twoBoxes(50, 20, 50, 120);
  const auto e = elemsOf(jpatchline_getpath(c));
  ASSERT_EQ(e.size(), 2u) << elemsText(e);
  double ex, ey;
  jpatchline_getendpoint(c, &ex, &ey);
  EXPECT_EQ(e[0].type, 0);
  EXPECT_EQ(e[1].type, 1);
  // Path elements hold single precision, so the end point is narrowed to float before the
  // comparison.
  EXPECT_FLOAT_EQ(e[1].x0, (float)ex);
  EXPECT_FLOAT_EQ(e[1].y0, (float)ey);
}

TEST_F(CordTest, MidPointsMakeLinesAndTheFirstSegmentBendsOnlyWhenDrawnLoose) {
  t_object *c = twoBoxes(20, 20, 200, 200);
  jpatchline_insertsegment(c, -1, 100.2, 80.7);
  auto e = elemsOf(jpatchline_getpath(c));
  for (const Elem &m : e) EXPECT_NE(m.type, 3) << elemsText(e);
  // A pending cord from an outlet with "straightthresh" 0 bends into its
  // first mid point.
  t_object *d = pending(p_, a_);
  // The threshold is set before the segments are added and the path is first asked for, so the
  // path is built with it.
  jpatchline_set_straightthresh(d, 0);
  jpatchline_insertsegment(d, -1, 150, 150);
  jpatchline_insertsegment(d, -1, 150, 250);
  e = elemsOf(jpatchline_getpath(d));
  ASSERT_GE(e.size(), 2u);
  bool curved = false;
  // One curve anywhere in the path is enough, so the test does not depend on how many elements the
  // cord is made of.
  for (const Elem &m : e) curved |= m.type == 3;
  EXPECT_TRUE(curved) << elemsText(e);
  // A pending cord is not left to the patcher here; the test that made it frees it.
  freeobject(d);
}

// Sets the curved-cords setting as start-up does: without animation.
void setCurvedAtStartup(long v) {
  // The begin and end calls must stay paired, so that the start-up context covers this one change
  // and nothing after it.
  eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, 0, 0, nullptr);
  cords::setCurvedSetting(v, false);
  eventcontext_end();
}

TEST_F(CordTest, StraightModeRoundsCornersByThree) {
  t_object *c = twoBoxes(20, 20, 200, 200);
  jpatchline_insertsegment(c, -1, 26, 100);
  jpatchline_insertsegment(c, -1, 206, 100);
  setCurvedAtStartup(0);
  EXPECT_FALSE(cords::curvedAnimator().running);
  // The cord may still hold a path built in curved mode. Dropping it makes getpath build a new one
  // under the straight setting.
  jpatchline_freepath(c);
  const auto e = elemsOf(jpatchline_getpath(c));
  // The setting is shared by the program, so it goes back to curved before the checks. The path is
  // not rebuilt by that: the cord's record still says it was last built straight.
  setCurvedAtStartup(1);
  EXPECT_EQ(drawing(c).curvedused, 0);
  int curves = 0;
  for (const Elem &m : e) curves += m.type == 2 || m.type == 3;
  EXPECT_EQ(curves, 2) << elemsText(e);  // one rounded corner at each mid point
  EXPECT_TRUE(cords::curvedSetting());
}

TEST_F(CordTest, BoundsAreExtentsGrownByTheMargin) {
  t_object *c = twoBoxes(50, 20, 50, 120);
  t_rect r{};
  object_method(c, gensym("getbounds"), &r);
  double sx, sy, ex, ey;
  jpatchline_getstartpoint(c, &sx, &sy);
  jpatchline_getendpoint(c, &ex, &ey);
  // The start is moved to the centre of its pixel while the end is used as it is, and then 2 is
  // added all round. A start y of 40.3 would become 40.5, with the top of the bounds at 38.5.
  EXPECT_NEAR(r.y, std::trunc(sy) + 0.5 - 2, 1e-6);
  EXPECT_NEAR(r.y + r.height, ey + 2, 1e-6);
  EXPECT_NEAR(r.width, std::fabs(ex - (std::trunc(sx) + 0.5)) + 4, 1e-4);
}

TEST_F(CordTest, CordWhoseEndsCannotBePlacedHasAnEmptyPath) {
  p_ = patcher();
  t_object *plain = box(p_, 10, 10, 40, 20);  // a box with no outlets
  t_object *c = pending(p_, plain);
  ASSERT_NE(c, nullptr);
  // The rectangle starts filled with ones, so the size of 6 by 6 must come from the call. An empty
  // path thus still has bounds that are not empty.
  t_rect r{1, 1, 1, 1};
  object_method(c, gensym("getbounds"), &r);
  EXPECT_TRUE(elemsOf(jpatchline_getpath(c)).empty());
  EXPECT_DOUBLE_EQ(r.width, 6);
  EXPECT_DOUBLE_EQ(r.height, 6);
  freeobject(c);
}

// ---- painting
bool near(const t_jrgba &a, const t_jrgba &b, double tol = 0.02) {
  // Alpha is not compared. The default tolerance of 0.02 is about 5 steps of 255.
  return std::fabs(a.red - b.red) < tol && std::fabs(a.green - b.green) < tol && std::fabs(a.blue - b.blue) < tol;
}

TEST_F(CordTest, MessageCordIsFilledInItsColour) {
  t_object *c = twoBoxes(100, 20, 100, 220);
  const t_jrgba red{0.9, 0.1, 0.1, 1};
  jpatchline_set_color(c, &red);
  paintCord(c);
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  // Both boxes share one x, so the cord is vertical and its centre line stays at sx. Six pixels to
  // the side the white background has to show, which limits the width of the cord.
  EXPECT_TRUE(near(pixel((int)sx, 120), red)) << pixel((int)sx, 120).red;
  EXPECT_TRUE(near(pixel((int)sx + 6, 120), t_jrgba{1, 1, 1, 1}));
}

TEST_F(CordTest, SignalCordDashesItsBodyInTheContrastingColour) {
  t_object *c = twoBoxes(100, 20, 100, 220);
  // Setting the default paint method is what makes this cord count as a signal cord.
  object_attr_setsym(c, gensym("defpaintmethod"), gensym("signal"));
  ASSERT_EQ(jpatchline_issignaltype(c), 1);
  ASSERT_EQ(jpatchline_ismultichannelsignal(c), 0);
  paintCord(c);
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  const t_jrgba body = defaultCordColour(p_, zel::patcher::CordKind::signal);
  const t_jrgba dash = cords::contrasting(body, 0.75f);
  int bodies = 0, dashes = 0;
  // The 120 rows scanned stay clear of both ends. Dashes alternate with the body along the centre
  // line, so each colour is counted over the whole stretch and not looked for in one fixed row.
  for (int y = 60; y < 180; ++y) {
    const t_jrgba px = pixel((int)sx, y);
    bodies += near(px, body, 0.05);
    dashes += near(px, dash, 0.05);
  }
  EXPECT_GT(bodies, 20);
  EXPECT_GT(dashes, 20);
}

// The non-white run across a horizontal scan line, and whether the body
// colour shows on the cord's centre line.
struct Scan {
  int width;
  bool body;
};

TEST_F(CordTest, TypedCordsPaintTheirBodyColourAndWidth) {
  t_object *c = twoBoxes(100, 20, 100, 220);
  using zel::patcher::CordKind;
  auto byDefault = [this](CordKind kind) { return defaultCordColour(p_, kind); };
  struct Case {
    const char *type;
    t_jrgba body;
  };
  // The first three colours are the patcher's defaults for their kinds; the last two are fixed
  // values that do not come from there.
  const Case cases[] = {
      {"signal", byDefault(CordKind::signal)},
      {"multichannelsignal", byDefault(CordKind::multichannel)},
      {"rvx_matrix", byDefault(CordKind::matrix)},
      {"rvx_gl_texture", {142 / 255.0, 198 / 255.0, 243 / 255.0, 1}},
      {"rvx_geometry", {240 / 255.0, 74 / 255.0, 90 / 255.0, 1}},
  };
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  int signalWidth = 0, multiWidth = 0;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.type);
    object_attr_setsym(c, gensym("defpaintmethod"), gensym(k.type));
    paintCord(c);
    Scan scan{0, false};
    // The width is the number of pixels that are not white among the 21 around the centre line.
    for (int x = (int)sx - 10; x <= (int)sx + 10; ++x) scan.width += !near(pixel(x, 123), t_jrgba{1, 1, 1, 1}, 0.01);
    // The search runs down the centre line until the body colour turns up, since a dash may cover
    // it in any given row.
    for (int y = 60; y < 180 && !scan.body; ++y) scan.body = near(pixel((int)sx, y), k.body, 0.03);
    EXPECT_TRUE(scan.body);
    if (std::string(k.type) == "signal") signalWidth = scan.width;
    if (std::string(k.type) == "multichannelsignal") multiWidth = scan.width;
  }
  EXPECT_GT(multiWidth, signalWidth);
}

TEST(CordProbeStripes, DashArrayTable) {
  struct Case {
    long counter;
    double first, last;
  };
  // The rows fit half the counter modulo 8: 31 gives 15.5 and so 7.5, while 16 would give 0 and
  // gets 0.08 instead. In each row the first and last entries add up to 8.
  const Case cases[] = {{16, 0.08, 7.92}, {4, 2, 6}, {31, 7.5, 0.5}, {1, 0.5, 7.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.counter);
    double d[32];
    cords::probeDashes(c.counter, d);
    EXPECT_NEAR(d[0], c.first, 1e-9);
    EXPECT_NEAR(d[31], c.last, 1e-9);
    for (int i = 1; i < 31; ++i) EXPECT_EQ(d[i], 4);
  }
}

TEST_F(CordTest, PendingCordEndsInAGreyDot) {
  twoBoxes(100, 100, 300, 250);
  t_object *c = pending(p_, a_);
  paintCord(c);
  double ex, ey;
  jpatchline_getendpoint(c, &ex, &ey);
  // The dot is sampled one pixel below the cord's end. Five pixels to the right it is white again,
  // so the dot is small.
  EXPECT_TRUE(near(pixel((int)ex, (int)ey + 1), t_jrgba{0.7, 0.7, 0.7, 1}, 0.03));
  EXPECT_TRUE(near(pixel((int)ex + 5, (int)ey + 1), t_jrgba{1, 1, 1, 1}));
  freeobject(c);
}

TEST_F(CordTest, HighlightOnlyWhileNotEditActive) {
  t_object *c = twoBoxes(100, 20, 100, 220);
  const t_jrgba white{1, 1, 1, 1};
  // On a white cord the highlight shows as darkening, which is measured by the fall in red.
  jpatchline_set_color(c, &white);
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  paintCord(c, 0);
  const t_jrgba plain = pixel((int)sx + 2, 120);
  paintCord(c, 1);
  const t_jrgba lit = pixel((int)sx + 2, 120);
  EXPECT_LT(lit.red, plain.red - 0.1);
  object_attr_setchar(c, gensym("editactive"), 1);
  // The highlight is asked for again, but an edit-active cord must look as it did without it.
  paintCord(c, 1);
  EXPECT_TRUE(near(pixel((int)sx + 2, 120), plain, 0.01));
}

// A plug-in's method records which cords it painted.
std::vector<std::string> &painted() {
  // The log is shared by the whole program, which is why the test clears it before use.
  static std::vector<std::string> log;
  return log;
}
void paintOne(t_object *, t_object *, long, long) { painted().push_back("one"); }
void paintTwo(t_object *, t_object *, long, long) { painted().push_back("two"); }

TEST_F(CordTest, PluginPaintMethodsReplaceAndFallBack) {
  t_object *c = twoBoxes(100, 20, 100, 220);
  painted().clear();
  jpatchline_addpaintmethod(gensym("cordtest_type"), paintOne, 3, 3);
  object_attr_setsym(c, gensym("defpaintmethod"), gensym("cordtest_type"));
  paintCord(c);
  // Registering the same name again replaces the first method, so the log reads one, two and not
  // one, one.
  jpatchline_addpaintmethod(gensym("cordtest_type"), paintTwo, 3, 3);
  paintCord(c);
  EXPECT_EQ(painted(), (std::vector<std::string>{"one", "two"}));
  // A name nobody registered yields no paint function. The cord is then drawn in the ordinary way
  // in its own colour, and the log does not grow.
  object_attr_setsym(c, gensym("defpaintmethod"), gensym("cordtest_unregistered"));
  EXPECT_EQ(zel::patcher::cordPaintFnOf(c), nullptr);
  const t_jrgba red{0.9, 0.1, 0.1, 1};
  jpatchline_set_color(c, &red);
  paintCord(c);
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  EXPECT_TRUE(near(pixel((int)sx, 120), red));
  EXPECT_EQ(painted().size(), 2u);
}

TEST_F(CordTest, PaintColourTable) {
  t_object *c = twoBoxes(100, 20, 100, 220);
  using zel::patcher::CordKind;
  auto byDefault = [this](CordKind kind) { return defaultCordColour(p_, kind); };
  struct Case {
    const char *type;
    bool own;
    t_jrgba expected;
  };
  const t_jrgba mine{0.2, 0.4, 0.6, 1};
  t_jrgba plain{};
  // The plain colour is read before the cord is given a colour of its own.
  jpatchline_getcolor(c, &plain);
  const Case cases[] = {
      {"signal", false, byDefault(CordKind::signal)},
      {"multichannelsignal", false, byDefault(CordKind::multichannel)},
      {"rvx_matrix", false, plain},
      {"signal", true, mine},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.type) + (k.own ? " own" : ""));
    // The cord's own colour is never taken back, so the row that sets it has to be the last one.
    // It then wins over the default of the signal kind.
    if (k.own) jpatchline_set_color(c, &mine);
    object_attr_setsym(c, gensym("defpaintmethod"), gensym(k.type));
    // The values start at -1, which no colour component can be, so an entry that was not written
    // would show.
    double v[4] = {-1, -1, -1, -1};
    ASSERT_EQ(object_attr_getdouble_array(c, gensym("paintcolor"), 4, v), 4);
    EXPECT_NEAR(v[0], k.expected.red, 1e-9);
    EXPECT_NEAR(v[1], k.expected.green, 1e-9);
    EXPECT_NEAR(v[2], k.expected.blue, 1e-9);
  }
}

}  // namespace
}  // namespace zel::test::canvas
