// The world of the feedback tests: the gesture tests' canvas, with the
// canvas's own listeners at hand, the bubbles on the desktop and the last
// Clue text.
#pragma once

#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcherview/PatchlineComponent.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "uikit/MyBubbleMessageComponent.h"
#include "uikit/clue_testing.h"
#include "zel/preferences.h"

namespace zel::test::gesture {

struct Rect {
  double x, y, w, h;
};

inline Rect rectOf(t_object *b, const char *attr = "patching_rect") {
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(b, gensym(attr), r);
  return {r[0], r[1], r[2], r[3]};
}

#define EXPECT_RECT(b, X, Y, W, H)        \
  do {                                    \
    const Rect r_ = rectOf(b);            \
    EXPECT_DOUBLE_EQ(r_.x, X) << "x";     \
    EXPECT_DOUBLE_EQ(r_.y, Y) << "y";     \
    EXPECT_DOUBLE_EQ(r_.w, W) << "width"; \
    EXPECT_DOUBLE_EQ(r_.h, H) << "height"; \
  } while (0)

class FeedbackTest : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    preferences_setlong("assistance", 1);
    preferences_setlong("layoutbubbles", 0);
    zel::uikit::links::jclue_clear();
  }

  // The canvas's own listener of that kind.
  template <typename T>
  T &listener() {
    for (auto &l : canvas().getListeners())
      if (auto *t = dynamic_cast<T *>(l.get())) return *t;
    ADD_FAILURE() << "no such listener";
    throw std::runtime_error("no listener");
  }

  // The message bubbles on the desktop; visible ones only when asked.
  static std::vector<MyBubbleMessageComponent *> bubbles(bool visibleOnly = true) {
    std::vector<MyBubbleMessageComponent *> out;
    auto &d = juce::Desktop::getInstance();
    for (int i = 0; i < d.getNumComponents(); ++i)
      if (auto *b = dynamic_cast<MyBubbleMessageComponent *>(d.getComponent(i)))
        if (!visibleOnly || b->isVisible()) out.push_back(b);
    return out;
  }

  static std::pair<std::string, std::string> clue() { return zel::uikit::links::clueShown(); }

  void setSnapping(bool objects, bool grid) {
    object_attr_setlong(viewObject(), gensym("snaptoobjects"), objects ? 1 : 0);
    object_attr_setlong(viewObject(), gensym("gridsnap"), grid ? 1 : 0);
  }

  juce::Point<double> centreOf(t_object *b) {
    const Rect r = rectOf(b);
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  // A press in the middle of the box and a drag by (dx, dy) in steps, the
  // button still down.
  void grabAndDrag(t_object *b, double dx, double dy, int steps = 4) {
    const auto c = centreOf(b);
    press(c.x, c.y);
    dragPath(c.x, c.y, c.x + dx, c.y + dy, steps);
    grabEnd_ = {c.x + dx, c.y + dy};
  }
  void letGo() { release(grabEnd_.x, grabEnd_.y); }

  juce::Point<double> grabEnd_;
};

}  // namespace zel::test::gesture
