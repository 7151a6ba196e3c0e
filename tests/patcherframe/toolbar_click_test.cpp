// Clicks on toolbar items through the window's peer: commands, items
// without one, menus on press, press-and-hold menus, dragging items out.
#include "tests/patcherframe/toolbar_testing.h"
#include "tests/support/test_console.h"

#include <algorithm>

#include "zel/jdrag.h"
#include "zel/jmenu.h"

namespace zel::test::frame {
namespace {

// The lists that received and recorded hold come from different routes: the tests find a command
// for the window's command target in received, and the others in recorded. A check of only one
// list says nothing about the other.
class ToolbarClicks : public ToolbarTest {
 protected:
  juce::Point<int> centre(juce::Component &c) { return c.getLocalBounds().getCentre(); }
  // Looks in both lists, so a false result means that the command ran by neither route. The
  // elements are strings, so the name is compared by its text and not by its address.
  bool got(const char *name) const {
    return std::find(received.begin(), received.end(), name) != received.end() ||
           std::find(recorded.begin(), recorded.end(), name) != recorded.end();
  }
  // Returns the id of the first entry that can be chosen, stepping over ids of 0 or below. For ids
  // -1, 3, 4 it returns 3; with nothing to choose it returns 0, which JUCE menus use for a
  // dismissal.
  static int firstItem(const std::vector<SeenItem> &items) {
    for (const SeenItem &i : items)
      if (i.id > 0) return i.id;
    return 0;
  }
};

TEST_F(ToolbarClicks, ACommandItemRunsItsCommandWithTheWindowAsTarget) {
  openWindow("patchereditor");
  auto *owner = itemFor(frame->getBottomToolbar(), "tb_owner");
  auto *run = itemFor(frame->getBottomToolbar(), "tb_run");
  ASSERT_NE(owner, nullptr);
  ui::click(*owner, centre(*owner));
  EXPECT_EQ(received, (std::vector<std::string>{"tb_owner"})) << "target owner: the window's command target";
  ui::click(*run, centre(*run));
  EXPECT_EQ(recorded, (std::vector<std::string>{"tb_run"}));
}

// The click that brings a window forward is meant for the item under it:
// the item runs when its command allows it, though it showed disabled.
TEST_F(ToolbarClicks, AClickOnAnInactiveWindowsItemRunsWhatItsCommandAllows) {
  disabled.insert(gensym("tb_keep"));
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  // Giving up the input focus makes the window inactive only once the system's events have been
  // handled, hence the wait that follows.
  ui::setInputFocus(0);
  ASSERT_TRUE(ui::pumpUntil([this] { return !window().isActiveWindow(); }, 5000));
  // Both items are looked up afresh on every poll, because a rebuild of the toolbar deletes its
  // items and would leave kept pointers dangling.
  ASSERT_TRUE(ui::pumpUntil(
      [&] { return !itemFor(bottom, "tb_run")->isEnabled() && !itemFor(bottom, "tb_keep")->isEnabled(); }, 3000));
  auto *keep = itemFor(bottom, "tb_keep");
  ui::click(*keep, centre(*keep));
  EXPECT_TRUE(recorded.empty()) << "a command the owner disables stays off";
  auto *run = itemFor(bottom, "tb_run");
  // Without this check the last click could pass for an ordinary click on an enabled item, if the
  // window had become active in the meantime.
  ASSERT_FALSE(run->isEnabled()) << "the window still shows inactive";
  ui::click(*run, centre(*run));
  EXPECT_EQ(recorded, (std::vector<std::string>{"tb_run"}));
}

TEST_F(ToolbarClicks, AnItemWithoutCommandOrMenuPostsAndRunsNothing) {
  openWindow("tbpaint");
  auto *control = itemFor(frame->getBottomToolbar(), "tb_control");
  ASSERT_NE(control, nullptr);
  // The console has to exist before the click, so that the message posted during the click is
  // among its lines.
  TestConsole console;
  ui::click(*control, centre(*control));
  bool posted = false;
  for (const ConsoleLine &line : console.lines())
    if (line.text.find("click, but no command object!") != std::string::npos) posted = true;
  EXPECT_TRUE(posted);
  EXPECT_TRUE(recorded.empty());
}

TEST_F(ToolbarClicks, AMenuItemPopsItsMenuOnPressWithTheDefaultCommandChecked) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  auto *menu = itemFor(bottom, "tb_menu");
  ASSERT_NE(menu, nullptr);
  // Starts at -1, which is no check state, so that a callback that never ran can't be mistaken for
  // an unchecked command.
  long stateWhileOpen = -1;
  bool itemOnWhileOpen = false, showingWhileOpen = false;
  // Runs while the press is still being handled and stands for the user's choice in the open menu.
  // The open state can be seen only from in here: by the time mouseDown returns, the menu has
  // already been answered.
  choose = [&](const std::vector<SeenItem> &items) {
    jmenu_command_getstate(gensym("tb_run"), &stateWhileOpen);
    itemOnWhileOpen = menu->getToggleState();
    showingWhileOpen = menu->isMenuShowing();
    return firstItem(items);
  };
  ui::mouseMove(*menu, centre(*menu));
  ui::mouseDown(*menu, centre(*menu));
  // Checked before the release is sent, so a menu that waits for mouse up fails here.
  ASSERT_EQ(popups.size(), 1u) << "on mouse down";
  ASSERT_FALSE(popups[0].empty());
  EXPECT_EQ(popups[0][0].text, "Menu entry");
  EXPECT_EQ(stateWhileOpen, 1);
  EXPECT_TRUE(itemOnWhileOpen);
  EXPECT_TRUE(showingWhileOpen);
  ui::mouseUp(*menu, centre(*menu));
  long after = -1;
  jmenu_command_getstate(gensym("tb_run"), &after);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(menu->getToggleState());
  EXPECT_FALSE(menu->isMenuShowing());
  EXPECT_EQ(recorded, (std::vector<std::string>{"tb_menuitem"})) << "the chosen entry runs, the default does not";
}

TEST_F(ToolbarClicks, AQuickReleaseOfAHoldMenuRunsTheDefaultCommand) {
  openWindow("patchereditor");
  auto *hold = itemFor(frame->getBottomToolbar(), "tb_holdmenu");
  ASSERT_NE(hold, nullptr);
  ui::mouseMove(*hold, centre(*hold));
  // Taken before the press, so the time measured from it is never shorter than the real hold.
  const double start = juce::Time::getMillisecondCounterHiRes();
  ui::mouseDown(*hold, centre(*hold));
  EXPECT_TRUE(hold->isHolding());
  ui::pump(100);
  // Skips only if a menu did pop and the clock has passed the hold time. A menu that pops at 150
  // ms doesn't meet the second condition, so it goes on to the check below and fails there.
  if (!popups.empty() && juce::Time::getMillisecondCounterHiRes() - start >= 600)
    GTEST_SKIP() << "the loop was held up past the hold time; a quick release cannot be made";
  EXPECT_TRUE(popups.empty());
  ui::mouseUp(*hold, centre(*hold));
  EXPECT_EQ(received, (std::vector<std::string>{"tb_hold"}));
  ui::pump(400);
  EXPECT_TRUE(popups.empty()) << "released before 600 ms: no menu";
}

TEST_F(ToolbarClicks, HoldingAHoldMenuPopsItAndTheReleaseRunsNothing) {
  openWindow("patchereditor");
  auto *hold = itemFor(frame->getBottomToolbar(), "tb_holdmenu");
  ASSERT_NE(hold, nullptr);
  ui::mouseMove(*hold, centre(*hold));
  const double start = juce::Time::getMillisecondCounterHiRes();
  ui::mouseDown(*hold, centre(*hold));
  // Stops shortly after 540 ms, leaving up to 60 ms in which to see that no menu has come yet. The
  // result isn't checked, since the clock is read again below.
  ui::pumpUntil([&] { return juce::Time::getMillisecondCounterHiRes() - start > 540; }, 2000);
  {
    // Read the state first: a loop held up past the mark proves nothing.
    const bool popped = !popups.empty();
    if (juce::Time::getMillisecondCounterHiRes() - start < 600) EXPECT_FALSE(popped) << "not before 600 ms";
  }
  ASSERT_TRUE(ui::pumpUntil([&] { return !popups.empty(); }, 2000));
  EXPECT_EQ(popups.size(), 1u) << "the menu pops once";
  // The pop-up has been answered by now, so the item must have dropped its open state although the
  // button is still down.
  EXPECT_FALSE(hold->isMenuShowing());
  ui::mouseUp(*hold, centre(*hold));
  EXPECT_TRUE(received.empty()) << "the release after the menu runs nothing";
  EXPECT_TRUE(recorded.empty());
}

TEST_F(ToolbarClicks, ACommandThatRebuildsTheToolbarLeavesNoItemBehind) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  // A SafePointer turns null when its component is deleted, so the test can ask about the item
  // after the rebuild, where a raw pointer would dangle.
  juce::Component::SafePointer<juce::Component> run(itemFor(bottom, "tb_run"));
  // Runs inside the command, and so inside the item's own click handling. Any code in the item
  // that follows the command must allow for the item being gone.
  duringCommand = [bottom] { bottom->toolbarChanged(); };
  ui::click(*run, centre(*run));
  EXPECT_EQ(recorded, (std::vector<std::string>{"tb_run"}));
  EXPECT_EQ(run, nullptr) << "the clicked item was deleted while its click ran";
  ASSERT_NE(itemFor(bottom, "tb_run"), nullptr);
  // A menu's choice that rebuilds the toolbar while the menu item waits.
  juce::Component::SafePointer<juce::Component> menu(itemFor(bottom, "tb_menu"));
  // The rebuild comes before the return, so the chosen id reaches code whose menu item no longer
  // exists.
  choose = [bottom](const std::vector<SeenItem> &items) {
    bottom->toolbarChanged();
    return firstItem(items);
  };
  // Cleared so that the chosen entry's command doesn't rebuild too. The deletion checked below
  // then comes from the choice alone.
  duringCommand = nullptr;
  ui::mouseMove(*menu, centre(*menu));
  ui::mouseDown(*menu, centre(*menu));
  EXPECT_EQ(menu, nullptr);
  // The list still holds tb_run from the first click, so only its last entry is compared.
  EXPECT_EQ(recorded.back(), "tb_menuitem") << "the choice still runs";
  long state = -1;
  jmenu_command_getstate(gensym("tb_run"), &state);
  EXPECT_EQ(state, 0) << "the default command is unchecked again";
  // The pressed item is gone, so the release goes to the patcher component. It ends the press,
  // which would otherwise stay open.
  ui::mouseUp(*frame->getPatcherComponent(), {50, 50});
  ui::pump(50);
}

TEST_F(ToolbarClicks, DraggingAnItemOutStartsADragWithItsImage) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  auto *drag = itemFor(bottom, "tb_drag");
  ASSERT_NE(drag, nullptr);
  auto &desktop = juce::Desktop::getInstance();
  // The desktop's windows before the drag. The drag image is found later as the window that isn't
  // in this set.
  std::set<juce::Component *> before;
  for (int i = 0; i < desktop.getNumComponents(); ++i) before.insert(desktop.getComponent(i));
  const juce::Point<int> c = centre(*drag);
  ui::mouseMove(*drag, c);
  ui::mouseDown(*drag, c);
  // With the button already down, an event at a new position reaches JUCE as a drag. The pointer
  // goes 8 and then 14 pixels up from the press, which must be enough to start the drag.
  ui::mouseDown(*drag, c + juce::Point<int>(0, -8));
  ui::mouseDown(*drag, c + juce::Point<int>(0, -14));
  ASSERT_TRUE(bottom->isDragAndDropActive());
  // The description is the shared drag's token; the drag carries the item's
  // definition, which names itself.
  _jdrag *shared = jdrag_fromstring(bottom->getCurrentDragDescription().toString().toRawUTF8());
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(jdrag_itemcount(shared), 1);
  EXPECT_STREQ(jdrag_getitemstring(shared, 0, 0, 0), "tb_drag");
  juce::Component *image = nullptr;
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (!before.count(desktop.getComponent(i))) image = desktop.getComponent(i);
  ASSERT_NE(image, nullptr) << "the drag image is a window of its own";
  EXPECT_EQ(image->getWidth(), 24);
  EXPECT_EQ(image->getHeight(), 24);
  // JUCE shows a drag image that may leave the window over white: the
  // corner is (83, 88, 95) at alpha 0.9 on white.
  const juce::Colour corner = image->createComponentSnapshot(image->getLocalBounds()).getPixelAt(0, 0);
  // White adds 0.1 * 255 = 25.5 to each channel, so red is 74.7 + 25.5 = 100.2, green 104.7 and
  // blue 111. The tolerance of 1.5 takes up the rounding of the blend.
  EXPECT_NEAR(corner.getRed(), 0.9 * 83 + 25.5, 1.5);
  EXPECT_NEAR(corner.getGreen(), 0.9 * 88 + 25.5, 1.5);
  EXPECT_NEAR(corner.getBlue(), 0.9 * 95 + 25.5, 1.5);
  // Released on the item, outside its 16-pixel icon square.
  ui::mouseUp(*drag, {1, 1});
  ui::pump(50);
  EXPECT_FALSE(got("tb_drag"));
}

}  // namespace
}  // namespace zel::test::frame
