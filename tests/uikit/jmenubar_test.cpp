// The application menu bar on a real window: what a person sees in the bar
// and its menus, and the commands a click or a shortcut runs.
#include <gtest/gtest.h>

#include "tests/support/test_console.h"
#include "tests/uikit/jmenu_testing.h"
#include "tests/uikit/jwind_testing.h"

namespace zel::test::jw {
namespace {

using zel::test::menus::Receiver;

// Fixture that puts a menu set on top of the real windows of its base class. Tests look at the bar
// or send it input, then read the log of the receiver bound to "tgt" to see which command ran.
class MenuBar : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    zel::uikit::menus::jmenu_init();
    target = zel::test::menus::newReceiver("tgt");
    zel::test::menus::newEnumerator({"song"});
    ASSERT_EQ(zel::test::menus::readFixture("menus.json"), 0);
    jmenu_startup();
  }
  // The order matters: the windows go first because their bars show the menus, and the receivers
  // go last because menu commands are sent to them by name.
  void TearDown() override {
    Windows::TearDown();
    jm_shutdown();
    zel::test::menus::freeMenuTestObjects();
  }
  juce::MenuBarComponent *barOf(TestOwner *o) {
    // A window without a bar and one with some other kind of menu component both give null, which
    // lets the tests poll this until the bar comes or goes.
    return dynamic_cast<juce::MenuBarComponent *>(tlw(o).getMenuBarComponent());
  }
  // The open popup menu window: the desktop's newest component that is
  // not the window.
  juce::Component *openMenu(TestOwner *o) {
    auto &desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
      if (auto *c = desktop.getComponent(i); c != &tlw(o) && c->isShowing()) return c;
    return nullptr;
  }
  // Clicks the bar's i-th menu title.
  void clickTitle(TestOwner *o, int index) {
    juce::MenuBarComponent *bar = barOf(o);
    const juce::StringArray names = bar->getModel()->getMenuBarNames();
    int x = 0;
    const juce::Font font = juce::LookAndFeel::getDefaultLookAndFeel().getMenuBarFont(*bar, index, names[index]);
    // The titles lie side by side, so the widths of those before it give the left edge of the
    // wanted one. For index 1 the click lands 6 pixels past the width of title 0, at half the
    // bar's height.
    for (int i = 0; i < index; ++i)
      x += juce::LookAndFeel::getDefaultLookAndFeel().getMenuBarItemWidth(*bar, i, names[i]);
    ui::click(*bar, {x + 6, bar->getHeight() / 2});
    (void)font;
  }
  Receiver *target = nullptr;
};

TEST_F(MenuBar, EachWindowCarriesTheBarWithTheApplicationMenuFirst) {
  TestOwner *o = make();
  tlw(o).makeVisible();
  // The bar need not be there as soon as makeVisible returns, so the message loop runs until it is
  // and the window shows.
  ASSERT_TRUE(ui::pumpUntil([&] { return barOf(o) != nullptr && tlw(o).isShowing(); }));
  juce::MenuBarComponent *bar = barOf(o);
  EXPECT_GT(bar->getHeight(), 0);
  EXPECT_EQ(tlw(o).menuHeight(), bar->getHeight());
  EXPECT_EQ(bar->getModel()->getMenuBarNames(), juce::StringArray({"Zel", "File", "Edit", "Run"}));
  // The content sits below the bar.
  EXPECT_GE(tlw(o).getContentComponent() ? tlw(o).getContentComponent()->getY() : bar->getBottom(), bar->getBottom());
  ui::saveSnapshotIfAsked(tlw(o), "menubar");
}

TEST_F(MenuBar, TheContentKeepsItsPlaceOnScreenWhenTheBarComesOrGoes) {
  TestOwner *o = make();
  tlw(o).makeVisible();
  ASSERT_TRUE(ui::pumpUntil([&] { return barOf(o) != nullptr && tlw(o).isShowing(); }));
  auto *content = new juce::Component;
  content->setSize(300, 200);
  // The window takes ownership of the component, and the true makes it resize itself to fit the
  // content, so 300 x 200 is the content's size and not the window's.
  tlw(o).setContentOwned(content, true);
  ui::pump(50);
  const juce::Rectangle<int> before = content->getScreenBounds();
  // Starting with the bar present, 0 takes it away and 1 brings it back, so both directions are
  // held against the same rectangle.
  for (char wants : {0, 1}) {
    SCOPED_TRACE(int(wants));
    // The wish must be set before the desktop window is rebuilt, and the wait below then ends when
    // the bar's presence agrees with it.
    jw(o)->userwantsmenu = wants;
    tlw(o).recreateDesktopWindow();
    ASSERT_TRUE(ui::pumpUntil([&] { return (barOf(o) != nullptr) == (wants != 0) && tlw(o).isShowing(); }));
    ui::pump(100);
    // The window grows or shrinks around the content; a saved rectangle
    // read back from it is the one it was given.
    EXPECT_EQ(content->getScreenBounds(), before);
  }
}

TEST_F(MenuBar, OpeningAMenuAsksTheReceiversAndShowsTheirAnswers) {
  TestOwner *o = make();
  tlw(o).makeVisible();
  ASSERT_TRUE(ui::pumpUntil([&] { return barOf(o) != nullptr && tlw(o).isShowing(); }));
  (*target->answers)["copy"] = 0;
  auto *model = dynamic_cast<ZelMenuModel *>(barOf(o)->getModel());
  ASSERT_NE(model, nullptr);
  // The model counts titles from 0, so 2 is "Edit" in {"Zel", "File", "Edit", "Run"}.
  const juce::PopupMenu edit = model->getMenuForIndex(2, "Edit");
  EXPECT_EQ(zel::test::menus::shown(edit),
            (std::vector<std::string>{"Copy (off)", "-", "Dark (ticked)", "Quiet", "Play"}));
  (*target->answers)["copy"] = 1;
  // A menu built anew asks the receiver again, so the changed answer shows without another step.
  EXPECT_EQ(zel::test::menus::shown(model->getMenuForIndex(2, "Edit"))[0], "Copy");
}

TEST_F(MenuBar, AClickOnATitleThenAnItemRunsItsCommand) {
  TestOwner *o = make();
  tlw(o).makeVisible();
  ASSERT_TRUE(ui::pumpUntil([&] { return barOf(o) != nullptr && tlw(o).isShowing(); }));
  clickTitle(o, 1);  // "File"
  juce::Component *popup = nullptr;
  ASSERT_TRUE(ui::pumpUntil([&] { return (popup = openMenu(o)) != nullptr; }));
  ui::saveSnapshotIfAsked(*popup, "filemenu");
  // The first down key highlights the menu's first entry that can be chosen, and return picks it.
  ui::keyPress(*popup, juce::KeyPress(juce::KeyPress::downKey));
  ui::keyPress(*popup, juce::KeyPress(juce::KeyPress::returnKey));
  // The command arrives through the message loop after the key press, so the log is polled and not
  // read at once.
  ASSERT_TRUE(ui::pumpUntil([&] { return !target->heard->empty(); }));
  const zel::test::menus::Heard &h = target->heard->front();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test: "open " with whatever argument follows passes.
  EXPECT_EQ(h.message.rfind("open ", 0), 0u);
  EXPECT_EQ(h.contextCode, 256);
  EXPECT_EQ(jmenu_inhibitupdates_get(), 0);  // the pending choice has run
}

TEST_F(MenuBar, AShortcutRunsItsCommandUnlessTheItemIsDisabled) {
  TestOwner *o = make();
  tlw(o).makeVisible();
  ASSERT_TRUE(ui::pumpUntil([&] { return barOf(o) != nullptr && tlw(o).isShowing(); }));
  const juce::KeyPress ctrlO('o', juce::ModifierKeys::commandModifier, 'o');
  ui::keyPress(tlw(o), ctrlO);
  ASSERT_TRUE(ui::pumpUntil([&] { return !target->heard->empty(); }));
  EXPECT_EQ(target->heard->front().message.rfind("open ", 0), 0u);
  // Emptied so that the last check sees only what the second shortcut sends.
  target->heard->clear();
  (*target->answers)["copy"] = 0;
  ui::keyPress(tlw(o), juce::KeyPress('c', juce::ModifierKeys::commandModifier, 'c'));
  // A message that must not come cannot be waited for, so the loop runs for a fixed 100 ms before
  // the log is checked.
  ui::pump(100);
  EXPECT_TRUE(target->heard->empty());
}

TEST_F(MenuBar, AWindowWithoutABarStillRunsTheShortcuts) {
  TestOwner *o = make();
  tlw(o).makeVisible();
  ASSERT_TRUE(ui::pumpUntil([&] { return barOf(o) != nullptr && tlw(o).isShowing(); }));
  jw(o)->userwantsmenu = 0;
  tlw(o).recreateDesktopWindow();
  ASSERT_TRUE(ui::pumpUntil([&] { return barOf(o) == nullptr && tlw(o).isShowing(); })) << "a tool window shows no bar";
  // Lets the rebuilt window settle before the key goes to it.
  ui::pump(50);
  ui::keyPress(tlw(o), juce::KeyPress('o', juce::ModifierKeys::commandModifier, 'o'));
  ASSERT_TRUE(ui::pumpUntil([&] { return !target->heard->empty(); }));
  EXPECT_EQ(target->heard->front().message.rfind("open ", 0), 0u);
}

}  // namespace
}  // namespace zel::test::jw
