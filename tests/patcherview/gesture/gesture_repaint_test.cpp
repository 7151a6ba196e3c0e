// A marquee drawn through the window's peer repaints only what a step
// changes: once the band has grown and shrunk over boxes and cords, the
// window shows what a fresh paint of it shows, with no trace of the bands
// drawn before. So does a drag of several selected boxes, whose steps
// repaint their places and their cords' as a few merged rectangles.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/support/ui_x11.h"

namespace zel::test::gesture {
namespace {


// The largest channel difference between what X shows of the window and
// the image, inside the area (the window's pixels).
int largestDifference(const ui::Pixels &shown, const juce::Image &fresh, juce::Rectangle<int> area) {
  int most = 0;
  for (int y = area.getY(); y < area.getBottom(); ++y)
    for (int x = area.getX(); x < area.getRight(); ++x) {
      const uint32_t s = shown.at(x, y);
      const juce::Colour f = fresh.getPixelAt(x, y);
      most = std::max({most, std::abs((int)((s >> 16) & 0xff) - f.getRed()),
                       std::abs((int)((s >> 8) & 0xff) - f.getGreen()), std::abs((int)(s & 0xff) - f.getBlue())});
    }
  return most;
}

class WindowRepaint : public GestureTest {
 protected:
  juce::Component &window() { return *content().getTopLevelComponent(); }
  // The largest channel difference between what X shows of the window and
  // a fresh paint of it, inside the canvas from (0, 0) to (w, h); 256 when
  // their sizes differ.
  int differenceFromFresh(const ui::Pixels &shown, double w, double h) {
    const juce::Image fresh = ui::snapshot(window());
    if (shown.width != fresh.getWidth() || shown.height != fresh.getHeight()) return 256;
    return largestDifference(shown, fresh, window().getLocalArea(&content(), juce::Rectangle<int>(px(0, 0), px(w, h))));
  }
};
class MarqueeRepaint : public WindowRepaint {};
class DragRepaint : public WindowRepaint {};

TEST_F(MarqueeRepaint, AfterTheBandGrewAndShrankTheWindowShowsAFreshPaint) {
  t_object *a = box(60, 40, 60, 20), *b = box(200, 40, 60, 20);
  t_object *c = box(60, 160, 60, 20), *d = box(200, 160, 60, 20);
  connect(a, 0, c, 0);
  connect(a, 0, d, 0);
  connect(b, 0, c, 0);
  show();
  ui::pump(60);
  press(20, 20);
  // Out past every box, back over half of them, then out a little again.
  dragPath(20, 20, 300, 220, 6);
  dragPath(300, 220, 150, 120, 5);
  dragPath(150, 120, 180, 130, 3);
  juce::Rectangle<int> band;
  ASSERT_TRUE(canvas().getMarquee(band));
  ui::pump(60);
  const ui::Pixels shown = ui::windowPixels(ui::xWindowOf(window()));
  ASSERT_LE(differenceFromFresh(shown, 320, 240), 2);
  // The band is there, and the boxes it touches are selected.
  const auto inside = window().getLocalPoint(&content(), band.getCentre());
  const auto outside = window().getLocalPoint(&content(), px(300, 220));
  EXPECT_NE(shown.at(inside.x, inside.y), shown.at(outside.x, outside.y));
  EXPECT_EQ(selectedBoxes().size(), 1u);
  release(180, 130);
}

// A row of selected boxes, joined to boxes that stay above and below and to
// each other, dragged out and back part of the way: no trace is left of
// the places the boxes and the reshaped cords were at.
TEST_F(DragRepaint, AfterAGroupDragTheWindowShowsAFreshPaint) {
  std::vector<t_object *> moved, kept;
  for (int i = 0; i < 4; ++i) {
    moved.push_back(box(40 + 70 * i, 120, 50, 20));
    kept.push_back(box(40 + 70 * i, 30, 50, 20));
    kept.push_back(box(40 + 70 * i, 220, 50, 20));
  }
  for (int i = 0; i < 4; ++i) {
    connect(kept[(size_t)(2 * i)], 0, moved[(size_t)i], 0);
    connect(moved[(size_t)i], 0, kept[(size_t)(2 * i + 1)], 0);
    if (i > 0) connect(moved[(size_t)(i - 1)], 0, moved[(size_t)i], 0);
  }
  show();
  std::vector<t_atom> selected(moved.size());
  for (size_t i = 0; i < moved.size(); ++i) atom_setobj(&selected[i], moved[i]);
  canvas().setSelectedBoxes((long)selected.size(), selected.data());
  ui::pump(60);
  press(60, 130);
  dragPath(60, 130, 95, 158, 7);
  dragPath(95, 158, 72, 141, 4);
  ASSERT_TRUE(canvas().isMovingBoxes());
  ui::pump(60);
  EXPECT_LE(differenceFromFresh(ui::windowPixels(ui::xWindowOf(window())), 340, 260), 2);
  // The boxes went with the pointer.
  t_rect r{};
  jbox_get_patching_rect(moved.front(), &r);
  EXPECT_GT(r.y, 120.0);
  release(72, 141);
}

}  // namespace
}  // namespace zel::test::gesture
