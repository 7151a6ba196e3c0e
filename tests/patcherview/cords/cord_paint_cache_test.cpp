// A cord view keeps what it painted: a repaint of an unchanged cord draws the
// same pixels from what it kept (long diagonals of every cord type, and a
// hovered cord's shadow, too), and a cord whose colour, points, selection or
// zoom changed is painted again in its new state, as a fresh paint draws it.
#include <algorithm>
#include <string>

#include "tests/patcherview/cords/cords_testing.h"

namespace zel::test::gesture {
namespace {

class CordPaintCacheTest : public CordsTest {
 protected:
  void TearDown() override {
    PatchlineComponent::setPaintCacheEnabledForTesting(true);
    CordsTest::TearDown();
  }
  juce::Image paintCanvas() { return ui::snapshot(content()); }
  // The canvas as painted with nothing kept.
  juce::Image freshPaint() {
    PatchlineComponent::setPaintCacheEnabledForTesting(false);
    juce::Image img = paintCanvas();
    PatchlineComponent::setPaintCacheEnabledForTesting(true);
    return img;
  }
  static int largestDifference(const juce::Image &a, const juce::Image &b) {
    if (a.getBounds() != b.getBounds()) return 256;
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
      for (int x = 0; x < a.getWidth(); ++x) {
        const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
        most = std::max({most, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                         std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
      }
    return most;
  }
  // A cord between two boxes, shown; its view in view.
  t_object *showOneCord(PatchlineComponent *&view) {
    t_object *cord = connect(box(100, 20, 60, 20), 0, box(160, 220, 60, 20), 0);
    show();
    view = viewOfCord(cord);
    return cord;
  }
  // The pixel on the cord's middle, in the content's pixels.
  juce::Colour middlePixel(const juce::Image &img, t_object *cord) {
    const juce::Point<double> m = middleOf(cord);
    const juce::Point<int> p = px(m.x, m.y);
    return img.getPixelAt(p.x, p.y);
  }
};

TEST_F(CordPaintCacheTest, AnUnchangedCordRepaintedGivesTheSamePixels) {
  t_object *a = box(100, 20, 60, 20), *b = box(160, 220, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  show();
  PatchlineComponent *v = viewOfCord(cord);
  ASSERT_NE(v, nullptr);
  // Kept once it has painted the same twice.
  const juce::Image first = paintCanvas();
  paintCanvas();
  const juce::Image again = paintCanvas();
  EXPECT_TRUE(v->paintedFromCacheForTesting());
  EXPECT_LE(largestDifference(first, again), 2);
  EXPECT_EQ(largestDifference(again, paintCanvas()), 0);
  EXPECT_TRUE(v->paintedFromCacheForTesting());
  // What was kept is what the cord paints: at most a rounding step apart
  // from a paint straight onto the canvas, and the cord is there.
  ui::saveSnapshotIfAsked(content(), "cord_paint_cache");
  const juce::Image fresh = freshPaint();
  EXPECT_LE(largestDifference(again, fresh), 2);
  EXPECT_FALSE(near(middlePixel(again, cord), juce::Colours::white, 40)) << middlePixel(again, cord).toString();
}

// A long diagonal of each built-in kind of cord: the body, the dashes and
// the outline are each kept. The kept pixels are the layers composed first
// and blended once, which rounds apart from blending each layer by at most
// a step per layer above the second.
struct Diagonal {
  const char *name;
  const char *outletType;   // null: a plain cord
  const char *paintMethod;  // null: the base paint
  int rounding;             // the largest difference from a fresh paint
};

class LongDiagonalTest : public CordPaintCacheTest, public ::testing::WithParamInterface<Diagonal> {};

TEST_P(LongDiagonalTest, AKeptLongDiagonalRepaintsAsAFreshPaint) {
  outletType = GetParam().outletType;
  t_object *a = box(40, 20, 60, 20);
  outletType = nullptr;
  // A signal cord needs the second inlet.
  t_object *cord = connect(a, 0, box(340, 240, 60, 20, 2, 1), 1);
  ASSERT_NE(cord, nullptr);
  if (GetParam().paintMethod) object_attr_setsym(cord, gensym("defpaintmethod"), gensym(GetParam().paintMethod));
  show();
  const juce::Image first = paintCanvas();
  paintCanvas();
  const juce::Image kept = paintCanvas();
  ASSERT_TRUE(viewOfCord(cord)->paintedFromCacheForTesting());
  EXPECT_LE(largestDifference(first, kept), GetParam().rounding);
  EXPECT_EQ(largestDifference(kept, paintCanvas()), 0);
  EXPECT_LE(largestDifference(kept, freshPaint()), GetParam().rounding);
  EXPECT_FALSE(near(middlePixel(kept, cord), juce::Colours::white, 40)) << middlePixel(kept, cord).toString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongDiagonalTest,
                         ::testing::Values(Diagonal{"plain", nullptr, nullptr, 2}, Diagonal{"signal", "signal", "signal", 2},
                                           Diagonal{"multichannel", "multichannelsignal", "multichannelsignal", 3}),
                         [](const ::testing::TestParamInfo<Diagonal> &i) { return std::string(i.param.name); });

TEST_F(CordPaintCacheTest, AHoveredCordKeepsItsShadowUntilThePointerLeaves) {
  PatchlineComponent *v = nullptr;
  t_object *cord = showOneCord(v);
  ASSERT_NE(v, nullptr);
  const juce::Image plain = paintCanvas();
  const juce::Point<double> m = middleOf(cord);
  move(m.x, m.y);
  ASSERT_TRUE(v->getMouseIsOver());
  paintCanvas();
  paintCanvas();
  const juce::Image hovered = paintCanvas();
  EXPECT_TRUE(v->paintedFromCacheForTesting());
  EXPECT_GT(largestDifference(plain, hovered), 40) << "the shadow is drawn";
  EXPECT_LE(largestDifference(hovered, freshPaint()), 2);
  move(380, 380);
  ASSERT_FALSE(v->getMouseIsOver());
  paintCanvas();
  paintCanvas();
  const juce::Image left = paintCanvas();
  EXPECT_TRUE(v->paintedFromCacheForTesting());
  EXPECT_LE(largestDifference(plain, left), 2);
}

// The changes a cord's paint must follow, one per run.
enum class Change { colour, points, midPoint, selection, zoom };

class CordChangeTest : public CordPaintCacheTest, public ::testing::WithParamInterface<Change> {
 protected:
  void apply(Change c, t_object *cord, t_object *end) {
    switch (c) {
      case Change::colour: {
        const t_jrgba red{1, 0, 0, 1};
        jpatchline_set_color(cord, &red);
        break;
      }
      case Change::points:
        moveBox(end, 300, 200);
        break;
      case Change::midPoint:
        jpatchline_insertsegment(cord, -1, 40, 120);
        break;
      case Change::selection: {
        t_atom one;
        atom_setobj(&one, cord);
        canvas().setSelectedLines(1, &one);
        break;
      }
      case Change::zoom:
        object_attr_setfloat(viewObject(), gensym("zoomfactor"), 2.0);
        break;
    }
  }
};

TEST_P(CordChangeTest, AChangedCordIsPaintedInItsNewState) {
  t_object *a = box(100, 20, 60, 20), *b = box(160, 220, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  show();
  const juce::Image before = paintCanvas();
  paintCanvas();
  paintCanvas();
  ASSERT_TRUE(viewOfCord(cord)->paintedFromCacheForTesting());
  apply(GetParam(), cord, b);
  pumpPaint();
  paintCanvas();
  paintCanvas();
  const juce::Image after = paintCanvas();
  PatchlineComponent *v = viewOfCord(cord);
  ASSERT_NE(v, nullptr);
  EXPECT_GT(largestDifference(before, after), 40);
  // Painted again from what it kept, the new state stays.
  EXPECT_TRUE(v->paintedFromCacheForTesting());
  EXPECT_EQ(largestDifference(after, paintCanvas()), 0);
  // And it is what a paint with nothing kept draws.
  EXPECT_LE(largestDifference(after, freshPaint()), 2);
  if (GetParam() == Change::colour)
    EXPECT_TRUE(near(middlePixel(after, cord), juce::Colours::red, 40)) << middlePixel(after, cord).toString();
}

INSTANTIATE_TEST_SUITE_P(Changes, CordChangeTest,
                         ::testing::Values(Change::colour, Change::points, Change::midPoint, Change::selection,
                                           Change::zoom));

}  // namespace
}  // namespace zel::test::gesture
