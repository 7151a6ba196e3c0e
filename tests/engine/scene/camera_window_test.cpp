// Two cameras splitting a real engine window (a patcher window with the GL
// child window), read back from the child window's pixels on the X server
// as a person sees them.
#include <cstdlib>
#include <string>

#include "tests/engine/core/gl_window_testing.h"
#include "tests/engine/scene/scenegraph_testing.h"

namespace {

using scenetest::setText;

class CameraWindow : public vek::test::WindowTest {};

TEST_F(CameraWindow, TwoCamerasSplitTheWindowAndEachShowsTheDrawable) {
  const char *name = "camerawindow_split";
  t_object *window = newWindow(name);
  ASSERT_NE(window, nullptr);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
  ASSERT_NE(render, nullptr);
  setText(render, "erase_color", "0 0 0 1");
  auto camera = [&](const char *viewport, const char *color) {
    auto *c = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym(name)));
    setText(c, "viewport", viewport);
    setText(c, "erase_color", color);
    setText(c, "position", "0 0 4");
    return c;
  };
  t_object *left = camera("0 0 0.5 1", "1 0 0 1");
  t_object *right = camera("0.5 0 0.5 1", "0 0 1 1");
  scenetest::Rect *r = scenetest::newRect(name, "square");
  ASSERT_NE(r, nullptr);
  setText(r, "color", "0 1 0 1");
  setText(r, "scale", "0.3 0.3 1");
  setText(r, "depth_enable", "0");
  for (int frame = 0; frame < 2; ++frame) {
    vek::test::call(render, "erase");
    vek::test::call(render, "draw");
    vek::test::call(render, "swap");
  }
  unsigned long child = 0;
  object_method(vek::test::glWindowOf(window), gensym("getnative_drawable"), &child);
  ASSERT_NE(child, 0u);
  zel::test::ui::pump(20);
  t_atom_long vp[4] = {0, 0, 0, 0};
  object_attr_getlong_array(right, gensym("viewport_pix"), 4, vp);
  const int w = (int)(vp[0] + vp[2]), h = (int)vp[3];
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  // GL counts rows from the bottom, X from the top: the halves are the same.
  EXPECT_EQ(vek::test::xPixel(child, 5, 5), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(vek::test::xPixel(child, w / 2 - 5, h - 5), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(vek::test::xPixel(child, w / 2 + 5, 5), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(vek::test::xPixel(child, w - 5, h - 5), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(vek::test::xPixel(child, w / 4, h / 2), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(vek::test::xPixel(child, w * 3 / 4, h / 2), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(r->draws, 4) << "twice a frame, once through each camera";
  // For a person to look at: keep the window up when asked.
  if (const char *hold = std::getenv("ZEL_GLWINDOW_HOLD_MS")) zel::test::ui::pump(std::atoi(hold));
  object_free(&r->ob);
  object_free(right);
  object_free(left);
  object_free(render);
}

}  // namespace
