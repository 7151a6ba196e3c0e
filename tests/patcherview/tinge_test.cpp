// Highlights over the canvas: how long they show, kept ones, and fading
// them on request.
#include "patcherview/TingeComponent.h"
#include "tests/patcherview/canvas_testing.h"

namespace zel::test::canvas {
namespace {

class Tinges : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    view(patcher());
    setLong("locked", 0);
    settle();
  }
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
    EXPECT_EQ(t->getWidth(), 108);
    double x, y, w, h;
    t->getBoundsCanvasRelative(x, y, w, h);
    EXPECT_EQ(x, 36);
    EXPECT_EQ(y, 46);
    EXPECT_EQ(w, 108);
    EXPECT_EQ(h, 28);
    EXPECT_TRUE(canvas().getKeptTinges().empty());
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
  canvas().fadeTingeAndDelete(t, 100);
  EXPECT_TRUE(canvas().getKeptTinges().empty());
  EXPECT_TRUE(t->isFading());
  EXPECT_EQ(t->getPeriod(), 100);
  ui::pumpUntil([&] { return canvas().getTingeCount() == 0; }, 5000);
  EXPECT_EQ(canvas().getTingeCount(), 0u);
  ui::pump(20);
  EXPECT_TRUE(shown().empty());
}

TEST_F(Tinges, ANegativeTimeDeletesAtOnceAndAnUnknownTingeIsLeftAlone) {
  TingeComponent *t = canvas().tinge({40, 50, 100, 20}, false, false, false, true);
  ASSERT_NE(t, nullptr);
  canvas().fadeTingeAndDelete(nullptr, -1);
  EXPECT_EQ(canvas().getTingeCount(), 1u);
  canvas().fadeTingeAndDelete(t, -1);
  EXPECT_EQ(canvas().getTingeCount(), 0u);
  EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace zel::test::canvas
