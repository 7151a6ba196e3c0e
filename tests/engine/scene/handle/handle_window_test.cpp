// The handle in a real engine window, dragged as a user drags it: the
// pointer's events go through the window's peer, the context view builds
// the mouse records, and the handle's outlet says what the drag did.
#include <string>
#include <vector>

#include "tests/engine/core/gl_window_testing.h"
#include "tests/engine/scene/handle/handle_testing.h"
#include "tests/support/ui_x11.h"

namespace {

namespace ui = zel::test::ui;
using scenetest::setText;

class HandleWindow : public vek::test::WindowTest {
 protected:
  void TearDown() override {
    if (handle_) object_free(handle_);
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    box_.release();
    vek::test::WindowTest::TearDown();
  }
  // A 64 x 48 engine window with a render, a camera 4 units away and a
  // handle of radius 1 at the origin.
  juce::Component *open(const char *name) {
    t_object *window = newWindow(name);
    if (!window) return nullptr;
    vek::test::setLongs(vek::test::glWindowOf(window), "size", {64, 48});
    ui::pump(30);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
    owned_.push_back(render_);
    auto *camera = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym(name)));
    owned_.push_back(camera);
    setText(camera, "position", "0 0 4");
    handle_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_handle"), gensym(name)));
    if (!handle_) return nullptr;
    box_.attach(handle_);
    auto *canvas = vek::test::canvasOf(vek::test::viewOfWindow(window));
    if (!canvas || !ui::pumpUntil([&] { return canvas->isShowing(); })) return nullptr;
    frames(2);
    return canvas;
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      for (const char *step : {"erase", "draw", "swap"}) vek::test::call(render_, step);
  }
  // Holds the keys, presses at the first point, drags through the others
  // and lets go, with the real X pointer and keyboard; a frame after each
  // step.
  void drag(juce::Component &canvas, std::vector<juce::Point<int>> path, std::vector<const char *> keys) {
    const juce::Point<int> origin = canvas.getScreenPosition();
    auto moveTo = [&](juce::Point<int> p) {
      ui::xtestMoveTo(origin.x + p.x, origin.y + p.y);
      ui::pump(20);
    };
    moveTo(path[0]);
    for (const char *k : keys) ui::xtestKey(ui::xKeycode(k), true);
    ui::pump(20);
    ui::xtestButton(1, true);
    ui::pump(20);
    frames();
    for (size_t i = 1; i < path.size(); ++i) {
      moveTo(path[i]);
      frames();
    }
    ui::xtestButton(1, false);
    ui::pump(20);
    for (const char *k : keys) ui::xtestKey(ui::xKeycode(k), false);
    ui::pump(20);
    frames();
  }
  t_object *render_ = nullptr;
  t_object *handle_ = nullptr;
  handletest::Box box_;
  std::vector<t_object *> owned_;
};

TEST_F(HandleWindow, ADragTurnsTheHandleAboutTheAxisAcrossTheDrag) {
  juce::Component *canvas = open("handlewindow_turn");
  ASSERT_NE(canvas, nullptr);
  box_.lines.clear();
  drag(*canvas, {{32, 24}, {36, 24}, {40, 24}}, {});
  std::vector<double> r = box_.last("rotate");
  ASSERT_EQ(r.size(), 4u) << "the drag turned it";
  EXPECT_GT(r[0], 1);
  EXPECT_NEAR(r[2], 1, 1e-3) << "to the right: about +y";
  EXPECT_EQ(box_.count("position"), 0);
}

TEST_F(HandleWindow, CommandShiftAndOptionDragsMoveIt) {
  juce::Component *canvas = open("handlewindow_move");
  ASSERT_NE(canvas, nullptr);
  const struct {
    const char *what;
    std::vector<const char *> keys;
    std::vector<juce::Point<int>> path;
    int axis;     // the coordinate that moves
    double sign;  // and its direction
  } rows[] = {
      {"command: in the plane", {"Control_L"}, {{32, 24}, {36, 27}, {40, 28}}, 0, 1},
      {"command and shift: the first direction only", {"Control_L", "Shift_L"}, {{32, 24}, {33, 28}, {40, 30}}, 1, -1},
      {"option: in depth", {"Alt_L"}, {{32, 24}, {32, 28}, {32, 32}}, 2, 1},
  };
  for (const auto &row : rows) {
    object_method(handle_, gensym("reset"));
    frames();
    box_.lines.clear();
    drag(*canvas, row.path, row.keys);
    std::vector<double> p = box_.last("position");
    ASSERT_EQ(p.size(), 3u) << row.what;
    for (int i = 0; i < 3; ++i) {
      if (i == row.axis)
        EXPECT_GT(p[i] * row.sign, 0.05) << row.what;
      else if (row.axis != 0 || i == 2)
        EXPECT_NEAR(p[i], 0, 1e-3) << row.what << " coordinate " << i;
    }
    EXPECT_EQ(box_.count("rotate"), 0) << row.what;
  }
}

}  // namespace
