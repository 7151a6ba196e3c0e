// The colour panel window: nothing before init, the user's changes heard as
// "colorchanged" with four values, no echo of a colour set while one is
// delivered, "panelclosing" on close, and a cleared receiver hears nothing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cocoa_utils.h"
#include "platform/colorpanel_testing.h"
#include "tests/support/ui_support.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;
namespace cp = zel::platform::colorpanel;

struct Receiver {
  // Must stay the first member: the object system's pointer and the Receiver pointer are cast into
  // each other.
  t_object ob;
  // Borrowed from the fixture, which must outlive the receiver. It is a pointer because
  // object_alloc hands out plain memory and runs no C++ constructor for a vector.
  std::vector<t_jrgba> *colours;
  long closings;
  bool setInside;  // sets another colour from inside "colorchanged"
};
t_class *s_receiver = nullptr;

void receiverColour(Receiver *x, t_jrgba *c) {
  // The colour is copied before the nested call, so the record holds what was delivered, whatever
  // the panel does with its own value afterwards.
  x->colours->push_back(*c);
  if (x->setInside) {
    const t_jrgba other = {0, 0, 0, 1};
    cocoa_utils_colorpanel_setcolor(&other);
  }
}
void receiverClosing(Receiver *x) { ++x->closings; }
void *receiverNew() { return object_alloc(s_receiver); }

Receiver *newReceiver(std::vector<t_jrgba> &colours) {
  // The class is registered once per process and reused by each later test. The fields are filled
  // in after object_new, since receiverNew only allocates.
  if (!s_receiver) {
    s_receiver = class_new("platformcolourreceiver", reinterpret_cast<method>(receiverNew), nullptr, sizeof(Receiver),
                           nullptr, 0);
    // atomtype_cant keeps the method out of reach of typed messages, which is needed because its
    // argument is a raw pointer to a t_jrgba and not atoms.
    class_addmethod(s_receiver, reinterpret_cast<method>(receiverColour), "colorchanged", atomtype_cant, 0);
    class_addmethod(s_receiver, reinterpret_cast<method>(receiverClosing), "panelclosing", atomtype_cant, 0);
    class_register(ps_nobox, s_receiver);
  }
  auto *x = static_cast<Receiver *>(object_new(ps_nobox, gensym("platformcolourreceiver")));
  x->colours = &colours;
  x->closings = 0;
  x->setInside = false;
  return x;
}

// The selector's colour area: its largest child.
juce::Component *colourSpace(juce::ColourSelector &s) {
  // Compares areas among the visible children. The comparison is strict, so of two equal ones the
  // earlier wins, and with no visible child the result is null.
  juce::Component *best = nullptr;
  for (auto *c : s.getChildren())
    if (c->isVisible() && (!best || c->getWidth() * c->getHeight() > best->getWidth() * best->getHeight())) best = c;
  return best;
}

class ColourPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    receiver = newReceiver(colours);
  }
  void TearDown() override {
    // The receiver is cleared first, so closing the panel cannot send "panelclosing" to it and
    // nothing holds it when it is freed two lines on.
    cocoa_utils_colorpanel_init(nullptr);
    cp::closeForTests();
    object_free(receiver);
    ui::pump(30);
  }
  // A click in the colour area, as the user picks a colour.
  void pick(juce::Point<float> at) {
    // The point is given as fractions of the area, so the tests do not depend on the panel's size:
    // {0.8, 0.2} in an area of 200 by 100 clicks at (160, 20).
    juce::Component *space = colourSpace(*cp::selector());
    ASSERT_NE(space, nullptr);
    const juce::Point<int> p((int)(space->getWidth() * at.x), (int)(space->getHeight() * at.y));
    ui::click(*space, p);
    ui::pump(100);
  }
  std::vector<t_jrgba> colours;
  Receiver *receiver = nullptr;
};

TEST_F(ColourPanel, NothingHappensBeforeInit) {
  const t_jrgba red = {1, 0, 0, 1};
  cocoa_utils_colorpanel_show(&red, 1);
  cocoa_utils_colorpanel_setcolor(&red);
  EXPECT_EQ(cp::window(), nullptr);
}

TEST_F(ColourPanel, AUserChangeSendsTheFourValues) {
  cocoa_utils_colorpanel_init(&receiver->ob);
  const t_jrgba start = {0.2, 0.4, 0.6, 1};
  cocoa_utils_colorpanel_show(&start, 1);
  ASSERT_TRUE(ui::pumpUntil([] { return cp::window()->isShowing(); }));
  // Gives a late notification time to arrive; without the wait the check for silence could pass
  // too early.
  ui::pump(100);
  EXPECT_TRUE(colours.empty()) << "the program's own colour is not echoed";
  EXPECT_EQ(cp::selector()->getCurrentColour(), juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.6f, 1.0f));
  ui::saveSnapshotIfAsked(*cp::window(), "platform_colorpanel");
  pick({0.8f, 0.2f});
  ASSERT_TRUE(ui::pumpUntil([&] { return !colours.empty(); }));
  const juce::Colour now = cp::selector()->getCurrentColour();
  const t_jrgba &heard = colours.back();
  // The message carries doubles while the selector answers floats, hence a tolerance and not
  // equality.
  EXPECT_NEAR(heard.red, now.getFloatRed(), 1e-6);
  EXPECT_NEAR(heard.green, now.getFloatGreen(), 1e-6);
  EXPECT_NEAR(heard.blue, now.getFloatBlue(), 1e-6);
  EXPECT_NEAR(heard.alpha, 1.0, 1e-6);
  EXPECT_FALSE(heard.red == 0.2 && heard.green == 0.4 && heard.blue == 0.6) << "the pick changed the colour";
}

TEST_F(ColourPanel, SetColourInsideColourChangedChangesNothing) {
  cocoa_utils_colorpanel_init(&receiver->ob);
  const t_jrgba start = {0.5, 0.5, 0.5, 1};
  cocoa_utils_colorpanel_show(&start, 0);
  ASSERT_TRUE(ui::pumpUntil([] { return cp::window()->isShowing(); }));
  // Switched on only after the panel shows, so the nested call can come from nothing but the pick
  // below.
  receiver->setInside = true;
  pick({0.3f, 0.3f});
  ASSERT_TRUE(ui::pumpUntil([&] { return !colours.empty(); }));
  ui::pump(100);
  const juce::Colour now = cp::selector()->getCurrentColour();
  // Black is the colour receiverColour sets from inside the delivery, so finding it here would
  // mean the nested call had taken effect.
  EXPECT_NE(now, juce::Colours::black) << "the echo was refused";
  EXPECT_NEAR(colours.back().red, now.getFloatRed(), 1e-6);
  // Outside a delivery the program may set it.
  const t_jrgba blue = {0, 0, 1, 1};
  cocoa_utils_colorpanel_setcolor(&blue);
  EXPECT_EQ(cp::selector()->getCurrentColour(), juce::Colours::blue);
  ui::pump(100);
  // The one entry is the pick's; neither the nested black nor the blue added another.
  EXPECT_EQ(colours.size(), 1u) << "a colour set by the program is not sent back";
}

TEST_F(ColourPanel, ClosingSendsPanelClosingAndAClearedReceiverHearsNothing) {
  cocoa_utils_colorpanel_init(&receiver->ob);
  const t_jrgba start = {0.1, 0.1, 0.1, 1};
  cocoa_utils_colorpanel_show(&start, 1);
  ASSERT_TRUE(ui::pumpUntil([] { return cp::window()->isShowing(); }));
  cp::window()->userTriedToCloseWindow();
  EXPECT_EQ(receiver->closings, 1);
  EXPECT_FALSE(cp::window()->isVisible());

  // The closed window is shown again with no receiver. The panel still opens and takes a pick, and
  // both the empty list and the unchanged count of closings show that the old receiver was let go.
  cocoa_utils_colorpanel_init(nullptr);
  cocoa_utils_colorpanel_show(&start, 1);
  ASSERT_TRUE(ui::pumpUntil([] { return cp::window()->isShowing(); }));
  pick({0.7f, 0.7f});
  ui::pump(150);
  EXPECT_TRUE(colours.empty());
  cp::window()->userTriedToCloseWindow();
  EXPECT_EQ(receiver->closings, 1);
}

}  // namespace
