// Displays under Xvfb: one 1920 x 1080 screen, no window manager, so the
// usable area is the whole screen.
#include "zel/jmonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

class Jmonitor : public ::testing::Test {
 protected:
  void SetUp() override { ui::startGui(); }
};

// Compares exactly, without a tolerance, as display edges are whole numbers that a double holds
// exactly.
void expectRect(const t_rect &r, double x, double y, double w, double h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

TEST_F(Jmonitor, OneDisplayThatIsTheScreen) {
  EXPECT_EQ(jmonitor_getnumdisplays(), 1);
  for (long usable : {0L, 1L}) {
    SCOPED_TRACE(usable);
    // Filled with -1 beforehand, so a field the call leaves unwritten fails the check.
    t_rect r{-1, -1, -1, -1};
    jmonitor_getdisplayrect(usable, 0, &r);
    expectRect(r, 0, 0, 1920, 1080);
    jmonitor_getdisplayrect_foralldisplays(usable, &r);
    expectRect(r, 0, 0, 1920, 1080);
  }
}

TEST_F(Jmonitor, IndexOutOfRangeFillsZeros) {
  // With one display the only valid index is 0; these lie just below, just above and far above it.
  // The fives show that the zeros are written and not left over.
  for (long index : {-1L, 1L, 99L}) {
    SCOPED_TRACE(index);
    t_rect r{5, 5, 5, 5};
    jmonitor_getdisplayrect(0, index, &r);
    expectRect(r, 0, 0, 0, 0);
  }
}

TEST_F(Jmonitor, PointsFindTheirOrTheNearestDisplay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Inside, just short of the far corner, off to the left, past the bottom right, not a number,
  // and beyond the range of an int. A NaN fails every ordered comparison, so a plain
  // nearest-distance search could end with no display.
  const double points[][2] = {{10, 10}, {1919.9, 1079.9}, {-5000, 20}, {99999, 99999}, {nan, 3}, {1e300, -1e300}};
  for (const auto &p : points) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
    t_rect r{};
    jmonitor_getdisplayrect_forpoint(1, &r, p[0], p[1]);
    expectRect(r, 0, 0, 1920, 1080);
    EXPECT_EQ(jmonitor_getdisplayscalefactor_forpoint(p[0], p[1]), 1.0);
  }
}

TEST_F(Jmonitor, ScaleFactorsOutOfRangeAreOne) {
  EXPECT_EQ(jmonitor_getdisplayscalefactor(-1), 1.0);
  // The count is one past the last index, so it is out of range too.
  EXPECT_EQ(jmonitor_getdisplayscalefactor(jmonitor_getnumdisplays()), 1.0);
  EXPECT_EQ(jmonitor_getdisplayscalefactor(0), 1.0);
}

TEST_F(Jmonitor, ScalingPointsWithGlobalScaleOneOnlyRounds) {
  ASSERT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
  t_pt p = jmonitor_scale_pt(10.4, 20.6);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 21);
  // Halves go up and negatives to the nearest whole number: 7.5 gives 8 and -3.6 gives -4.
  p = jmonitor_unscale_pt(-3.6, 7.5);
  EXPECT_EQ(p.x, -4);
  EXPECT_EQ(p.y, 8);
}

TEST_F(Jmonitor, ScalingPointsWithAnotherGlobalScaleTruncates) {
  juce::Desktop::getInstance().setGlobalScaleFactor(2.0f);
  const t_pt down = jmonitor_scale_pt(11.0, 20.6);
  const t_pt up = jmonitor_unscale_pt(11.0, 20.6);
  // The scale belongs to the whole process, so it is put back before the checks.
  juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
  EXPECT_EQ(down.x, 5);
  EXPECT_EQ(down.y, 10);
  EXPECT_EQ(up.x, 22);
  // The values fit rounding before scaling: 20.6 becomes 21, which doubles to 42 and halves to
  // 10.5, cut to 10. Doubling 20.6 itself would give 41.
  EXPECT_EQ(up.y, 42);
}

}  // namespace
