// Real X input through XTest: the Linux peer fills the key press's native
// code with the X keycode and marks automatic repeats.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui_support.h"
#include "uikit/keycodes.h"

namespace {

namespace ui = zel::test::ui;

struct KeyWindow : juce::Component {
  KeyWindow() { setWantsKeyboardFocus(true); }
  bool keyPressed(const juce::KeyPress &k) override {
    keys.push_back(k);
    return true;
  }
  std::vector<juce::KeyPress> keys;
};

TEST(XInput, HeldKeyArrivesFirstPlainThenAsRepeatsWithTheXKeycode) {
  ui::startGui();
  KeyWindow w;
  ui::showOnDesktop(w, {200, 200, 300, 200});
  w.toFront(true);
  w.grabKeyboardFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return w.hasKeyboardFocus(false); }));
  ui::xtestMoveTo(300, 300);

  const unsigned code = ui::xKeycode("a");
  ASSERT_NE(code, 0u);
  ui::xtestKey(code, true);
  // The server's auto-repeat starts after its delay (660 ms by default).
  const bool repeated = ui::pumpUntil([&] { return w.keys.size() >= 3; }, 4000);
  ui::xtestKey(code, false);
  ui::pump(50);

  ASSERT_FALSE(w.keys.empty());
  EXPECT_FALSE(w.keys[0].isRepeat());
  EXPECT_EQ(w.keys[0].getNativeKeyCode(), (int)code);
  EXPECT_EQ(w.keys[0].getTextCharacter(), 'a');
  ASSERT_TRUE(repeated) << "no auto-repeat from the X server";
  for (size_t i = 1; i < w.keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(w.keys[i].isRepeat());
    EXPECT_EQ(w.keys[i].getNativeKeyCode(), (int)code);
    EXPECT_EQ(zel::uikit::zel_modifiers_from_keypress(w.keys[i]) & 512, 512);
  }

  // Pressed again after the release: a fresh press, not a repeat.
  w.keys.clear();
  ui::xtestKey(code, true);
  ui::xtestKey(code, false);
  ASSERT_TRUE(ui::pumpUntil([&] { return !w.keys.empty(); }));
  EXPECT_FALSE(w.keys[0].isRepeat());
}

}  // namespace
