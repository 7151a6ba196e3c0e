// A cord view keeps what it painted: a repaint of an unchanged cord draws the
// same pixels from what it kept (long diagonals of every cord type, and a
// hovered cord's shadow, too), and a cord whose colour, points, selection or
// zoom changed is painted again in its new state, as a fresh paint draws it.
#include <algorithm>
#include <string>

#include "patcherview/PatchlineLayerComponent.h"
#include "patcherview/patcherview_testing.h"
#include "tests/patcherview/cords/cords_testing.h"

namespace zel::test::gesture {
namespace {

class CordPaintCacheTest : public CordsTest {
 protected:
  void TearDown() override {
    PatchlineViewsTesting::setPaintCacheEnabled(true);
    CordsTest::TearDown();
  }
  juce::Image paintCanvas() { return ui::snapshot(content()); }
  // The canvas as painted with nothing kept.
  juce::Image freshPaint() {
    PatchlineViewsTesting::setPaintCacheEnabled(false);
    juce::Image img = paintCanvas();
    PatchlineViewsTesting::setPaintCacheEnabled(true);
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
  EXPECT_TRUE(PatchlineViewsTesting::paintedFromCache(*v));
  EXPECT_LE(largestDifference(first, again), 2);
  EXPECT_EQ(largestDifference(again, paintCanvas()), 0);
  EXPECT_TRUE(PatchlineViewsTesting::paintedFromCache(*v));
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
  ASSERT_TRUE(PatchlineViewsTesting::paintedFromCache(*viewOfCord(cord)));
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
  EXPECT_TRUE(PatchlineViewsTesting::paintedFromCache(*v));
  EXPECT_GT(largestDifference(plain, hovered), 40) << "the shadow is drawn";
  EXPECT_LE(largestDifference(hovered, freshPaint()), 2);
  move(380, 380);
  ASSERT_FALSE(v->getMouseIsOver());
  paintCanvas();
  paintCanvas();
  const juce::Image left = paintCanvas();
  EXPECT_TRUE(PatchlineViewsTesting::paintedFromCache(*v));
  EXPECT_LE(largestDifference(plain, left), 2);
}

// Kept cords are drawn together, row by row: crossing each other, over a box
// and under a view of another kind in the cord layer, they paint what they
// paint one by one, in the whole canvas and in a part of it, and what a
// fresh paint draws.
class Cover : public juce::Component {
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::orange.withAlpha(0.6f)); }
};

class CordBatchTest : public CordPaintCacheTest {
 protected:
  void TearDown() override {
    PatchlineViewsTesting::setBatchesEnabled(true);
    CordPaintCacheTest::TearDown();
  }
  PatchlineLayerComponent &layer() { return dynamic_cast<PatchlineLayerComponent &>(*canvas().getCordLayer()); }
  juce::Image paintArea(juce::Rectangle<int> area) { return content().createComponentSnapshot(area); }
  juce::Image oneByOne(juce::Rectangle<int> area) {
    PatchlineViewsTesting::setBatchesEnabled(false);
    juce::Image img = paintArea(area);
    PatchlineViewsTesting::setBatchesEnabled(true);
    return img;
  }
  juce::Image freshArea(juce::Rectangle<int> area) {
    PatchlineViewsTesting::setPaintCacheEnabled(false);
    juce::Image img = paintArea(area);
    PatchlineViewsTesting::setPaintCacheEnabled(true);
    return img;
  }
};

TEST_F(CordBatchTest, CrossingKeptCordsPaintAsOneByOneAndAsAFreshPaint) {
  t_object *a = box(40, 20, 60, 20), *b = box(340, 20, 60, 20), *c = box(190, 20, 60, 20);
  t_object *d = box(40, 260, 60, 20), *e = box(340, 260, 60, 20), *f = box(190, 260, 60, 20);
  box(170, 130, 100, 40);  // under the crossing, in the box layer
  std::vector<t_object *> made = {connect(a, 0, e, 0), connect(b, 0, d, 0), connect(c, 0, f, 0), connect(a, 0, f, 0)};
  for (t_object *cord : made) ASSERT_NE(cord, nullptr);
  // Colours of their own, so that where they cross the order shows.
  const t_jrgba colours[] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0.7, 0, 1}, {0.2, 0.2, 0.2, 1}};
  for (size_t i = 0; i < made.size(); ++i) jpatchline_set_color(made[i], &colours[i]);
  show();
  // A view of another kind between the second and third cords: the cords
  // below it are drawn before it, those above after it.
  Cover cover;
  const auto mid = px(190, 150);
  cover.setBounds(mid.x - 60, mid.y - 40, 120, 80);
  layer().addAndMakeVisible(cover, layer().getIndexOfChildComponent(viewOfCord(made[2])));
  const auto whole = content().getLocalBounds();
  const auto part = juce::Rectangle<int>(px(120, 60), px(300, 220));
  for (const auto &area : {whole, part}) {
    SCOPED_TRACE(area.toString().toStdString());
    paintArea(area);
    paintArea(area);
    const juce::Image batched = paintArea(area);
    for (t_object *cord : made) EXPECT_TRUE(PatchlineViewsTesting::paintedFromCache(*viewOfCord(cord)));
    EXPECT_EQ(PatchlineViewsTesting::batchedInLastPass(layer()), 4);
    EXPECT_EQ(largestDifference(batched, oneByOne(area)), 0);
    EXPECT_EQ(PatchlineViewsTesting::batchedInLastPass(layer()), 0);
    // Drawn in JUCE's order: the cover over the first two cords and under
    // the others.
    EXPECT_LE(largestDifference(batched, freshArea(area)), 2);
  }
  layer().removeChildComponent(&cover);
}

// A cord whose two boxes move together keeps its paint through the drag;
// a cord from a moved box to one that stays is painted in its new shape.
TEST_F(CordBatchTest, ACordMovedWithBothItsBoxesKeepsItsPaintThroughADrag) {
  t_object *a = box(40, 20, 60, 20), *b = box(340, 240, 60, 20), *c = box(340, 20, 60, 20);
  t_object *both = connect(a, 0, b, 0), *one = connect(a, 0, c, 0);
  ASSERT_NE(both, nullptr);
  ASSERT_NE(one, nullptr);
  show();
  t_atom selected[2];
  atom_setobj(selected, a);
  atom_setobj(selected + 1, b);
  canvas().setSelectedBoxes(2, selected);
  for (int i = 0; i < 3; ++i) paintCanvas();
  PatchlineComponent *v = viewOfCord(both);
  const auto before = v->getBounds();
  const auto boxBefore = viewOf(a)->getPosition();
  press(70, 30);
  for (int step = 1; step <= 4; ++step) {
    drag(70 + 6 * step, 30 + 4 * step);
    pumpPaint();
    paintCanvas();
  }
  ASSERT_TRUE(canvas().isMovingBoxes());
  const auto shift = viewOf(a)->getPosition() - boxBefore;
  EXPECT_NE(shift, juce::Point<int>());
  EXPECT_EQ(v->getBounds(), before + shift);
  const juce::Image moved = paintCanvas();
  EXPECT_TRUE(PatchlineViewsTesting::paintedFromCache(*v));
  EXPECT_EQ(largestDifference(moved, paintCanvas()), 0);
  EXPECT_LE(largestDifference(moved, freshPaint()), 2);
  EXPECT_FALSE(near(middlePixel(moved, both), juce::Colours::white, 40)) << middlePixel(moved, both).toString();
  EXPECT_FALSE(near(middlePixel(moved, one), juce::Colours::white, 40)) << middlePixel(moved, one).toString();
  release(94, 46);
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
  ASSERT_TRUE(PatchlineViewsTesting::paintedFromCache(*viewOfCord(cord)));
  apply(GetParam(), cord, b);
  pumpPaint();
  paintCanvas();
  paintCanvas();
  const juce::Image after = paintCanvas();
  PatchlineComponent *v = viewOfCord(cord);
  ASSERT_NE(v, nullptr);
  EXPECT_GT(largestDifference(before, after), 40);
  // Painted again from what it kept, the new state stays.
  EXPECT_TRUE(PatchlineViewsTesting::paintedFromCache(*v));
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
