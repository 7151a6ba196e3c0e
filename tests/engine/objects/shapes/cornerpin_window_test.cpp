// A corner pin in a real engine window: a user presses on a corner handle,
// drags it and lets go, and the corner follows the mouse.
#include <cstdio>
#include <string>

#include "engine/objects/shapes/cornerpin_internal.h"
#include "tests/engine/core/gl_window_testing.h"
#include "tests/engine/scene/scenegraph_testing.h"

namespace {

namespace ui = zel::test::ui;
using scenetest::setText;

class CornerPinWindow : public vek::test::WindowTest {
 protected:
  // Objects are freed in reverse order of creation, the pin before the render object it draws
  // with, and both before the base class tears down the window.
  void TearDown() override {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    vek::test::WindowTest::TearDown();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      for (const char *step : {"erase", "draw", "swap"}) vek::test::call(render_, step);
  }
  // Starts from -1 -1, so a read that fills in nothing shows up in the comparison instead of
  // passing for a corner at 0 0.
  std::string read(t_object *x, const char *name) {
    float v[2] = {-1, -1};
    object_attr_getfloat_array(x, gensym(name), 2, v);
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", v[0], v[1]);
    return text;
  }
  t_object *render_ = nullptr;
  std::vector<t_object *> owned_;
};

TEST_F(CornerPinWindow, DraggingAHandleMovesItsCorner) {
  const char *name = "cornerpinwindow_drag";
  t_object *window = newWindow(name);
  ASSERT_NE(window, nullptr);
  vek::test::setLongs(vek::test::glWindowOf(window), "size", {64, 48});
  ui::pump(30);
  render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
  owned_.push_back(render_);
  auto *pin = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_cornerpin"), gensym(name)));
  ASSERT_NE(pin, nullptr);
  owned_.push_back(pin);
  auto *canvas = vek::test::canvasOf(vek::test::viewOfWindow(window));
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return canvas->isShowing(); }));
  // Drawn before the switch to absolute mode so that the pin knows its size; the assertion below
  // depends on it.
  frames(2);
  setText(pin, "corner_radius", "10");
  setText(pin, "cornermode", "absolute");
  ASSERT_EQ(read(pin, "lower_right"), "64 48");
  const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
  // The press is about 5.7 pixels from the corner at 64 48, inside the radius of 10. Its offset of
  // 4 4 is kept, so letting go at 40 30 leaves the corner at 44 34.
  ui::mouseMove(*canvas, {60, 44});
  ui::mouseDown(*canvas, {60, 44});
  // The moves carry the left button; without it they would be plain moves and not a drag.
  ui::mouseMove(*canvas, {50, 38}, left);
  ui::mouseMove(*canvas, {40, 30}, left);
  ui::mouseUp(*canvas, {40, 30});
  ui::pump(20);
  // The grab kept the offset from the corner to the press.
  EXPECT_EQ(read(pin, "lower_right"), "44 34");
  EXPECT_EQ(read(pin, "upper_left"), "0 0") << "the other corners stay";
  frames(1);
  auto *x = reinterpret_cast<t_rvx_gl_cornerpin *>(pin);
  EXPECT_EQ(x->dragging, 0);
  EXPECT_EQ(x->corners[2].grabbed, 0);
}

}  // namespace
