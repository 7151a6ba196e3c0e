// Cord views on a canvas in a window: their bounds follow the cord's
// bounds, and what they paint is the cord.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/patcherview/patchline_testing.h"

namespace zel::test::canvas {
namespace {

TEST_F(CordTest, CordViewsShowTheirCordsInAWindow) {
  twoBoxes(60, 30, 60, 250);
  t_object *red = jpatcher_get_firstline(p_);
  const t_jrgba redColour{0.9, 0.1, 0.1, 1};
  jpatchline_set_color(red, &redColour);
  t_object *c = placeholder(p_, 200, 40), *d = placeholder(p_, 330, 260);
  t_object *signal = connect(p_, c, d);
  object_attr_setsym(signal, gensym("defpaintmethod"), gensym("signal"));
  t_object *e = placeholder(p_, 200, 150), *f = placeholder(p_, 420, 120);
  t_object *matrix = connect(p_, e, f);
  object_attr_setsym(matrix, gensym("defpaintmethod"), gensym("rvx_matrix"));
  view(p_, 520, 340);
  PatchlineComponent *v = viewOfCord(red);
  ASSERT_NE(v, nullptr);
  t_rect r{};
  object_method(red, gensym("getbounds"), &r);
  const auto shown = v->getBoundsInParent();
  EXPECT_NEAR(shown.getX(), r.x, 1);
  EXPECT_NEAR(shown.getY(), r.y, 1);
  EXPECT_NEAR(shown.getHeight(), r.height, 1.5);
  const juce::Image shot = canvas().createComponentSnapshot(canvas().getLocalBounds());
  double sx, sy;
  jpatchline_getstartpoint(red, &sx, &sy);
  const juce::Colour mid = shot.getPixelAt((int)sx, 140);
  EXPECT_GT(mid.getRed(), 200);
  EXPECT_LT(mid.getGreen(), 60);
  // The signal cord shows its own colour somewhere along its middle.
  double ax, ay, bx, by;
  jpatchline_getstartpoint(signal, &ax, &ay);
  jpatchline_getendpoint(signal, &bx, &by);
  const t_jrgba body = defaultCordColour(p_, zel::patcher::CordKind::signal);
  const juce::Colour want = juce::Colour::fromFloatRGBA((float)body.red, (float)body.green, (float)body.blue, 1);
  bool found = false;
  for (int y = (int)ay + 10; y < (int)by - 10 && !found; ++y)
    for (int x = (int)ax; x <= (int)bx && !found; ++x) {
      const juce::Colour px = shot.getPixelAt(x, y);
      found = std::abs(px.getRed() - want.getRed()) < 6 && std::abs(px.getGreen() - want.getGreen()) < 6 &&
              std::abs(px.getBlue() - want.getBlue()) < 6;
    }
  EXPECT_TRUE(found);
  // For a look at the window: ZEL_SHOW_CORDS_MS keeps it on screen.
  if (const char *ms = std::getenv("ZEL_SHOW_CORDS_MS")) ui::pump(std::atoi(ms));
}

}  // namespace
}  // namespace zel::test::canvas
