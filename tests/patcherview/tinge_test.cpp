// Highlights over the canvas: how long they show, kept ones, and fading
// them on request; the object palette's pulsing target.
#include "patcherview/PaletteTargetComponent.h"
#include "patcherview/TingeComponent.h"
#include "tests/patcherview/canvas_testing.h"

namespace zel::test::canvas {
namespace {

// Each test starts with an empty, unlocked patcher in a settled window. Highlights are looked up
// among the children of the canvas's tools layer, since the canvas hands back no pointer for one
// that isn't kept.
class Tinges : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    view(patcher());
    setLong("locked", 0);
    settle();
  }
  // The cast filters out other kinds of component in the same layer. The pointers are borrowed and
  // go stale once a tinge is deleted, so call this again after any removal.
  std::vector<TingeComponent *> shown() {
    std::vector<TingeComponent *> out;
    for (auto *c : canvas().getToolsLayer()->getChildren())
      if (auto *t = dynamic_cast<TingeComponent *>(c)) out.push_back(t);
    return out;
  }
};

TEST_F(Tinges, AnUnkeptTingeShowsForItsPeriodOverTheGrownRectangle) {
  struct Row {
    bool hilite;
    int period;
  };
  for (const Row &r : {Row{true, 2500}, Row{false, 1000}}) {
    SCOPED_TRACE(r.hilite);
    EXPECT_EQ(canvas().tinge({40, 50, 100, 20}, r.hilite, false, false, false), nullptr);
    ASSERT_EQ(shown().size(), 1u);
    TingeComponent *t = shown()[0];
    EXPECT_EQ(t->getPeriod(), r.period);
    EXPECT_EQ(t->getAlpha(), 0.5);
    EXPECT_FALSE(t->isFading());
    EXPECT_EQ(t->getBounds(), t->getComponentBounds()) << "placed over its rectangle";
    // The rectangle grows by 4 on every side: 100 + 2 * 4 = 108 wide, 20 + 2 * 4 = 28 high, with
    // its corner moved from (40, 50) to (36, 46).
    EXPECT_EQ(t->getWidth(), 108);
    double x, y, w, h;
    t->getBoundsCanvasRelative(x, y, w, h);
    EXPECT_EQ(x, 36);
    EXPECT_EQ(y, 46);
    EXPECT_EQ(w, 108);
    EXPECT_EQ(h, 28);
    EXPECT_TRUE(canvas().getKeptTinges().empty());
    // The first row's tinge has to be gone before the second row runs, which expects exactly one
    // in the layer.
    canvas().deleteTinge(t);
    ui::pump(20);
    EXPECT_TRUE(shown().empty());
  }
}

TEST_F(Tinges, AKeptTingeStaysUntilItIsFaded) {
  TingeComponent *t = canvas().tinge({40, 50, 100, 20}, true, false, false, true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getPeriod(), 0) << "no timer";
  ASSERT_EQ(canvas().getKeptTinges().size(), 1u);
  // Fading takes the tinge off the kept list at once, but the component lives on until the fade is
  // over. So t may still be read just below, though not after the pumping that follows.
  canvas().fadeTingeAndDelete(t, 100);
  EXPECT_TRUE(canvas().getKeptTinges().empty());
  EXPECT_TRUE(t->isFading());
  EXPECT_EQ(t->getPeriod(), 100);
  ui::pumpUntil([&] { return canvas().getTingeCount() == 0; }, 5000);
  EXPECT_EQ(canvas().getTingeCount(), 0u);
  ui::pump(20);
  EXPECT_TRUE(shown().empty());
}

TEST_F(Tinges, ATingeIsARoundedRectangleWhoseCornersLetTheCanvasShow) {
  TingeComponent *t = canvas().tinge({40, 50, 100, 20}, true, false, false, true);
  ASSERT_NE(t, nullptr);
  t->setColour(juce::Colour(255, 0, 0));
  // The image starts out fully transparent, so zero alpha at a corner means that nothing was
  // painted there.
  juce::Image shot(juce::Image::ARGB, t->getWidth(), t->getHeight(), true);
  {
    juce::Graphics g(shot);
    // Passing false applies the component's own alpha, which is why the middle need only exceed
    // 100. Its red can still be above 200, because getPixelAt undoes the premultiplied alpha.
    t->paintEntireComponent(g, false);
  }
  EXPECT_EQ(shot.getPixelAt(0, 0).getAlpha(), 0) << "the corner is cut by the 9-unit radius";
  const juce::Colour middle = shot.getPixelAt(t->getWidth() / 2, t->getHeight() / 2);
  EXPECT_GT(middle.getAlpha(), 100);
  EXPECT_GT(middle.getRed(), 200);
  canvas().fadeTingeAndDelete(t, -1);
}

TEST_F(Tinges, ANegativeTimeDeletesAtOnceAndAnUnknownTingeIsLeftAlone) {
  TingeComponent *t = canvas().tinge({40, 50, 100, 20}, false, false, false, true);
  ASSERT_NE(t, nullptr);
  canvas().fadeTingeAndDelete(nullptr, -1);
  EXPECT_EQ(canvas().getTingeCount(), 1u);
  canvas().fadeTingeAndDelete(t, -1);
  // No messages are pumped first: a negative time deletes within the call, and t dangles from here
  // on.
  EXPECT_EQ(canvas().getTingeCount(), 0u);
  EXPECT_TRUE(shown().empty());
}

// ---- the palette target

class PaletteTarget : public Tinges {
 protected:
  std::vector<PaletteTargetComponent *> targets() {
    std::vector<PaletteTargetComponent *> out;
    for (auto *c : canvas().getToolsLayer()->getChildren())
      if (auto *t = dynamic_cast<PaletteTargetComponent *>(c)) out.push_back(t);
    return out;
  }
  // Arguments travel through object_method as pointer-sized values, hence the widening casts. A
  // flag of 0 removes the target.
  void showtarget(long flag, long x, long y) {
    object_method(&view_->ob, gensym("showtarget"), (void *)(t_ptr_int)flag, (void *)(t_ptr_int)x,
                  (void *)(t_ptr_int)y);
  }
};

TEST_F(PaletteTarget, ShowingItAgainMovesTheOneTargetAndZeroTakesItAway) {
  showtarget(1, 40, 60);
  ASSERT_EQ(targets().size(), 1u);
  PaletteTargetComponent *t = targets()[0];
  EXPECT_EQ(t->getBounds(), t->getComponentBounds());
  EXPECT_EQ(t->getBounds().getWidth(), 20);
  double x, y, w, h;
  t->getBoundsCanvasRelative(x, y, w, h);
  // The given point is the target's top left corner, not its centre.
  EXPECT_EQ(std::vector<double>({x, y, w, h}), std::vector<double>({40, 60, 20, 20}));
  bool self = true, children = true;
  t->getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(self) << "it takes no clicks";

  showtarget(1, 100, 30);
  ASSERT_EQ(targets().size(), 1u) << "the earlier target goes";
  // The list is fetched afresh because t pointed at the earlier target.
  targets()[0]->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(std::vector<double>({x, y}), std::vector<double>({100, 30}));
  EXPECT_EQ(canvas().getPaletteTarget(), targets()[0]);

  showtarget(0, 0, 0);
  EXPECT_TRUE(targets().empty());
  EXPECT_EQ(canvas().getPaletteTarget(), nullptr);
  showtarget(0, 0, 0);  // nothing left to take away
  EXPECT_TRUE(targets().empty());
}

TEST_F(PaletteTarget, ItsAlphaTurnsOnlyAfterPassingEachBoundAndItIsPaintedRed) {
  showtarget(1, 40, 60);
  ASSERT_EQ(targets().size(), 1u);
  PaletteTargetComponent *t = targets()[0];
  // Steps of 0.1 climb from 0.2 to 0.8 at index 6, then fall back to 0.2 at index 12 and rise
  // again. Repeated addition gathers rounding error, hence the tolerance.
  const double want[] = {0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.3, 0.4};
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    // Checking before stepping makes the first entry the alpha a new target starts with.
    EXPECT_NEAR(t->getAlpha(), want[i], 1e-9);
    t->step();
  }
  // Its outline at full red, over the canvas's background.
  const juce::Image shot = ui::snapshot(*t);
  // The target is translucent, so red is compared with another channel by a margin instead of
  // being matched exactly.
  const juce::Colour edge = shot.getPixelAt(3, 10), middle = shot.getPixelAt(10, 10);
  EXPECT_GT(edge.getRed(), edge.getGreen() + 60) << "the outline is red";
  EXPECT_GT(middle.getRed(), middle.getBlue() + 60) << "the centre square is red";
}

}  // namespace
}  // namespace zel::test::canvas
