// The real alert window under Xvfb: what a person sees (title, text, the
// buttons and which are enabled) and what clicking answers. A click is a
// mouse down and up injected through the window's peer, so JUCE's own
// dispatch runs. The window's picture is written to the temporary folder
// (zel_alert_window.png) for a person to look at.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "platform/cocoa_utils.h"

namespace {

juce::AlertWindow *shownAlert() {
  for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
    if (auto *w = dynamic_cast<juce::AlertWindow *>(juce::ModalComponentManager::getInstance()->getModalComponent(i)))
      return w;
  return nullptr;
}

juce::TextButton *buttonOf(juce::AlertWindow &w, const juce::String &text) {
  for (juce::Component *c : w.getChildren())
    if (auto *b = dynamic_cast<juce::TextButton *>(c); b && b->getButtonText() == text) return b;
  return nullptr;
}

void click(juce::AlertWindow &w, juce::Component &target) {
  juce::ComponentPeer *peer = w.getPeer();
  ASSERT_NE(peer, nullptr);
  auto at = peer->globalToLocal(target.getScreenBounds().getCentre().toFloat());
  auto now = juce::Time::currentTimeMillis();
  peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                         juce::MouseInputSource::defaultPressure, 0.0f, now);
  peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::noModifiers,
                         juce::MouseInputSource::defaultPressure, 0.0f, now + 50);
}

class AlertWindowTest : public ::testing::Test {
 protected:
  // Runs the check once the alert shows, from inside its modal loop.
  void whenShown(std::function<void(juce::AlertWindow &)> check) {
    juce::Timer::callAfterDelay(300, [check] {
      juce::AlertWindow *w = shownAlert();
      ASSERT_NE(w, nullptr);
      check(*w);
    });
  }
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(AlertWindowTest, ShowsTheTextsAndAnswersTheClickedButton) {
  bool checked = false;
  whenShown([&checked](juce::AlertWindow &w) {
    EXPECT_EQ(w.getName(), "Save changes to \"a.zelpat\"?");
    ASSERT_NE(buttonOf(w, "Save"), nullptr);
    ASSERT_NE(buttonOf(w, "Don't Save"), nullptr);
    EXPECT_FALSE(buttonOf(w, "Save")->isEnabled());
    EXPECT_TRUE(buttonOf(w, "Cancel")->isEnabled());
    EXPECT_TRUE(w.isShowing());
    juce::Image shot = w.createComponentSnapshot(w.getLocalBounds());
    juce::File png = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zel_alert_window.png");
    if (auto out = png.createOutputStream()) {
      out->setPosition(0);
      out->truncate();
      juce::PNGImageFormat().writeImageToStream(shot, *out);
    }
    // A click on the disabled button does nothing; then "Don't Save".
    click(w, *buttonOf(w, "Save"));
    click(w, *buttonOf(w, "Don't Save"));
    checked = true;
  });
  short code = wind_advise_impl(nullptr, "Save changes to \"a.zelpat\"?", "Your changes will be lost.", "Save",
                                "Cancel", "Don't Save", 0, 1, 1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(code, 2);
}

TEST_F(AlertWindowTest, TheSecondOfTwoButtonsAnswersThree) {
  whenShown([](juce::AlertWindow &w) { click(w, *buttonOf(w, "No")); });
  EXPECT_EQ(wind_advise_impl(nullptr, "Go on?", nullptr, "Yes", "No", nullptr, 1, 1, 1), 3);
}

TEST_F(AlertWindowTest, ReturnChoosesTheFirstButton) {
  whenShown([](juce::AlertWindow &w) {
    juce::ComponentPeer *peer = w.getPeer();
    ASSERT_NE(peer, nullptr);
    w.grabKeyboardFocus();
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
  });
  EXPECT_EQ(wind_advise_impl(nullptr, "Done", nullptr, "OK", nullptr, nullptr, 1, 0, 0), 1);
}

// Escape and closing the alert's window mean Cancel; only the Don't Save
// button discards.
TEST_F(AlertWindowTest, EscapeAndClosingTheWindowMeanCancel) {
  struct Row {
    const char *gesture;
    std::function<void(juce::AlertWindow &)> act;
    short expected;
  };
  const Row rows[] = {
      {"Escape",
       [](juce::AlertWindow &w) {
         w.grabKeyboardFocus();
         w.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
       },
       3},
      {"closing the window", [](juce::AlertWindow &w) { w.getPeer()->handleUserClosingWindow(); }, 3},
      {"Don't Save", [](juce::AlertWindow &w) { click(w, *buttonOf(w, "Don't Save")); }, 2},
      {"Cancel", [](juce::AlertWindow &w) { click(w, *buttonOf(w, "Cancel")); }, 3},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.gesture);
    whenShown([&row](juce::AlertWindow &w) {
      ASSERT_NE(w.getPeer(), nullptr);
      row.act(w);
    });
    EXPECT_EQ(wind_advise_impl(nullptr, "Save changes to \"a.zelpat\" before closing?", nullptr, "Save", "Cancel",
                               "Don't Save", 1, 1, 1),
              row.expected);
  }
}

// In Yes, No, Cancel the Cancel button is the third: Escape answers its
// code, 2.
TEST_F(AlertWindowTest, EscapeInAYesNoCancelAlertAnswersCancel) {
  whenShown([](juce::AlertWindow &w) {
    w.grabKeyboardFocus();
    w.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
  });
  EXPECT_EQ(wind_advise_impl(nullptr, "Go on?", nullptr, "Yes", "No", "Cancel", 1, 1, 1), 2);
}

TEST(AlertWindowNull, ANullMessageShowsNothing) {
  EXPECT_EQ(wind_advise_impl(nullptr, nullptr, "x", "OK", nullptr, nullptr, 1, 1, 1), 0);
}

}  // namespace
