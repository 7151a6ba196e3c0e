// Grid shapes in a real engine window (a patcher window with the GL child
// window): a lit sphere and a torus beside it, read back from the child
// window's pixels on the X server as a person would see them.
#include <cstdlib>
#include <string>

#include "engine/objects/shapes/gridshape_internal.h"
#include "tests/engine/core/gl_window_testing.h"
#include "tests/engine/scene/scenegraph_testing.h"

namespace {

using scenetest::setText;

class GridshapeWindow : public vek::test::WindowTest {};

TEST_F(GridshapeWindow, ASphereAndATorusShowInTheWindow) {
  ASSERT_EQ(rvx_gl_gridshape_init(), KERR_NONE);
  const char *name = "gridwindow_shapes";
  t_object *window = newWindow(name);
  ASSERT_NE(window, nullptr);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
  ASSERT_NE(render, nullptr);
  setText(render, "erase_color", "0.1 0.1 0.2 1");
  auto make = [&](const char *shape, const char *position, const char *color) {
    auto *x = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(name)));
    setText(x, "shape", shape);
    setText(x, "dim", "40 40");
    setText(x, "position", position);
    setText(x, "scale", "0.35 0.35 0.35");
    setText(x, "color", color);
    setText(x, "lighting_enable", "1");
    return x;
  };
  t_object *sphere = make("sphere", "-0.55 0 0", "1 0.6 0.1 1");
  t_object *torus = make("torus", "0.55 0 0", "0.2 0.8 1 1");
  ASSERT_NE(sphere, nullptr);
  ASSERT_NE(torus, nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    vek::test::call(render, "erase");
    vek::test::call(render, "draw");
    vek::test::call(render, "swap");
  }
  unsigned long child = 0;
  object_method(vek::test::glWindowOf(window), gensym("getnative_drawable"), &child);
  ASSERT_NE(child, 0u);
  zel::test::ui::pump(20);
  const std::array<int, 3> erased = vek::test::xPixel(child, 5, 5);
  EXPECT_EQ(erased, (std::array<int, 3>{26, 26, 51}));
  // The sphere's middle faces the light: orange, red above green above blue.
  const std::array<int, 3> s = vek::test::xPixel(child, 80, 120);
  EXPECT_GT(s[0], s[1]);
  EXPECT_GT(s[1], s[2]);
  // Through the torus's hole the erase colour shows; its ring is blue-cyan.
  EXPECT_EQ(vek::test::xPixel(child, 240, 120), erased);
  const std::array<int, 3> ring = vek::test::xPixel(child, 189, 120);
  EXPECT_GT(ring[2], ring[0]);
  EXPECT_GT(ring[1], ring[0]);
  // For a person to look at: keep the window up when asked.
  if (const char *hold = std::getenv("ZEL_GLWINDOW_HOLD_MS")) zel::test::ui::pump(std::atoi(hold));
  object_free(torus);
  object_free(sphere);
  object_free(render);
}

}  // namespace
