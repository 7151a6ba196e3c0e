// Popup menus made from toolkit menus: what the converted menu shows, the
// real popup at the mouse (dismissed, highlighting with its hint, the
// event-context depth while it shows) and toolkit popups taking the same
// path once the application's hook is in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/platform_hooks.h"
#include "platform/cocoa_utils.h"
#include "platform/popupmenu_internal.h"
#include "platform/popupmenu_testing.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/popupshower.h"
#include "uikit/jmenu_internal.h"
#include "uikit/clue_testing.h"
#include "zel/host/symbols.h"
#include "zel/jmenu.h"

namespace {

namespace ui = zel::test::ui;
namespace popup = zel::platform::popup;

// A plain copy of an item's visible properties, so checks can run after the menu itself has been
// freed.
struct Shown {
  std::string text;
  int id;
  bool enabled, ticked, separator, header, submenu;
};

// Lists the top level only. A submenu shows up as one entry with its flag set, and its own items
// need a second call on that submenu.
std::vector<Shown> shownItems(const juce::PopupMenu &m) {
  std::vector<Shown> out;
  for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
    const auto &i = it.getItem();
    out.push_back({i.text.toStdString(), i.itemID, i.isEnabled, i.isTicked, i.isSeparator, i.isSectionHeader,
                   i.subMenu != nullptr});
  }
  return out;
}

// The conversion returns a new menu that the caller must free, hence the unique_ptr.
std::unique_ptr<juce::PopupMenu> converted(const juce::PopupMenu &m) {
  return std::unique_ptr<juce::PopupMenu>(cocoa_utils_convert_juce_to_nsmenu(m));
}

// Everything from the marker onward goes, but text before it is untouched: "Save <End>" keeps its
// trailing space. A title that starts with the marker still gives an item, with an empty text, and
// "<en>" is not a marker.
TEST(PlatformPopupTitles, TextIsCutAtTheEndMarkerOfAnyCase) {
  struct Case {
    const char *text, *title;
  } cases[] = {{"Open<end>extra", "Open"}, {"Open<END>x", "Open"}, {"Save <End>", "Save "},
               {"<end>all gone", ""},       {"Plain", "Plain"},       {"a<en>b", "a<en>b"}};
  for (const auto &c : cases) {
    juce::PopupMenu m;
    m.addItem(1, juce::String::fromUTF8(c.text));
    auto items = shownItems(*converted(m));
    // Fatal, because the next line reads the first item.
    ASSERT_EQ(items.size(), 1u) << c.text;
    EXPECT_EQ(items[0].text, c.title) << c.text;
  }
}

TEST(PlatformPopupConversion, FlagsHeadersSeparatorsAndSubMenusAreKept) {
  juce::PopupMenu sub;
  sub.addItem(21, "Inner<end>hidden", true, true);
  sub.addItem(22, "Inner off", false, false);
  juce::PopupMenu m;
  m.addSectionHeader("Section");
  m.addItem(1, "Ticked", true, true);
  m.addItem(2, "Disabled", false, false);
  m.addSeparator();
  m.addSubMenu("More<end>", sub, true, nullptr, false, 30);
  const auto items = shownItems(*converted(m));
  ASSERT_EQ(items.size(), 5u);
  // The header arrives as an ordinary disabled item with id 0: its text survives, its
  // section-header flag does not.
  EXPECT_EQ(items[0].text, "Section");
  EXPECT_FALSE(items[0].enabled) << "a header is a disabled item";
  EXPECT_FALSE(items[0].header);
  EXPECT_EQ(items[0].id, 0);
  EXPECT_TRUE(items[1].ticked);
  EXPECT_TRUE(items[1].enabled);
  EXPECT_EQ(items[1].id, 1);
  EXPECT_FALSE(items[2].enabled) << "nothing is enabled on its own";
  EXPECT_FALSE(items[2].ticked);
  EXPECT_TRUE(items[3].separator);
  EXPECT_TRUE(items[4].submenu);
  EXPECT_EQ(items[4].text, "More");
  EXPECT_EQ(items[4].id, 30);
  const juce::PopupMenu::Item *subItem = nullptr;
  // Converted again and held in a local, since the menu converted above was freed at the end of
  // its statement. The item pointer found below points into this one and needs it alive.
  auto whole = converted(m);
  for (juce::PopupMenu::MenuItemIterator i(*whole); i.next();)
    if (i.getItem().subMenu) subItem = &i.getItem();
  ASSERT_NE(subItem, nullptr);
  const auto inner = shownItems(*subItem->subMenu);
  ASSERT_EQ(inner.size(), 2u);
  // The submenu's items go through the same conversion, so the marker is cut there as well.
  EXPECT_EQ(inner[0].text, "Inner");
  EXPECT_TRUE(inner[0].ticked);
  EXPECT_EQ(inner[0].id, 21);
  EXPECT_FALSE(inner[1].enabled);
}

class PlatformPopup : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    // The popup opens at the mouse, so the pointer is parked at a known spot outside the anchor
    // window.
    juce::Desktop::setMousePosition({300, 300});
    ui::showOnDesktop(anchor, {0, 900, 200, 100});
    anchor.getPeer()->grabFocus();
    // Focus arrives through the window system some time after the request, so the loop has to run
    // until it does.
    ASSERT_TRUE(ui::pumpUntil([&] { return anchor.getPeer()->isFocused(); }));
  }
  void TearDown() override {
    // Handlers capture a test's locals by reference, so one left in place would refer to dead
    // variables in the next test.
    popup::setHandler(nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    // Gives the dismissed menu windows time to close before the anchor is destroyed.
    ui::pump(50);
  }
  juce::Component anchor;
};

// Runs the steps on the message loop while the modal popup shows.
void whileShown(std::function<void(juce::Component &)> steps) {
  // Queue this before calling cocoa_utils_popup, which blocks until the menu closes; the steps
  // then run inside the menu's own loop. They must end by dismissing the menu, or the popup call
  // does not return.
  juce::MessageManager::callAsync([steps] {
    if (!ui::pumpUntil([] { return !ui::shownMenuWindows().empty(); })) {
      // The failure is recorded without leaving the menu open, so the blocked popup call can still
      // come back.
      ADD_FAILURE() << "no menu window";
      juce::PopupMenu::dismissAllActiveMenus();
      return;
    }
    steps(*ui::shownMenuWindows().front());
  });
}

TEST_F(PlatformPopup, ADismissedPopupAnswersZeroAndTheDepthIsZeroOnlyWhileItShows) {
  juce::PopupMenu m;
  m.addItem(1, "One");
  m.addItem(2, "Two");
  auto menu = converted(m);
  int depthInside = -1;
  whileShown([&](juce::Component &window) {
    depthInside = juce::MessageManager::getInstance()->getEventContextDepth();
    ui::saveSnapshotIfAsked(window, "platform_popup");
    juce::PopupMenu::dismissAllActiveMenus();
  });
  // Starts at -1 so that the 0 checked below must have been written by the call.
  t_atom_long result = -1;
  long chosen = 0;
  int depthBefore = 0, depthAfter = 0;
  {
    // Shown from inside an event, as a click on a box would.
    const juce::MessageManager::ScopedEventContext outer(juce::EventContextListener::mouseContext, nullptr);
    depthBefore = juce::MessageManager::getInstance()->getEventContextDepth();
    chosen = cocoa_utils_popup(menu.get(), nullptr, 0, 0, &result, 0);
    depthAfter = juce::MessageManager::getInstance()->getEventContextDepth();
  }
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(result, 0);
  // The outer context gives at least 1. Without a reset the async step would add its own level and
  // see 2 or more, so at most 1 inside shows that the depth was dropped, and the equal values
  // around the call show that it was put back.
  EXPECT_GE(depthBefore, 1);
  // The async step itself runs as one event inside the menu's loop.
  EXPECT_LE(depthInside, 1);
  EXPECT_EQ(depthAfter, depthBefore);
}

TEST_F(PlatformPopup, HighlightingAnItemShowsItsCommandsHint) {
  zel::uikit::menus::jmenu_init();
  zel::uikit::menus::jcommand_new(gensym("platformhint"), gensym("Hinted"), nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                  nullptr);
  // The id ties the menu item to the command: the item added below carries this number, and the
  // hint is found through it.
  jmenu_command_setid(gensym("platformhint"), 2901);
  _jcommand *c = jcommand_lookup(gensym("platformhint"));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->id, 0);
  zel::uikit::links::setClueMessage(ps_commands, gensym("platformhint"), gensym("Hint Title"),
                                         gensym("What the command does"));
  // Clears any earlier hint, so text that appears later comes from the highlighting.
  zel::uikit::links::jclue_clear();
  juce::PopupMenu m;
  m.addItem(1, "Other");
  m.addItem((int)c->id, "Hinted<end>");
  auto menu = converted(m);
  std::pair<std::string, std::string> seen;
  whileShown([&](juce::Component &window) {
    auto items = ui::menuItemsOf(window);
    if (items.size() < 2) {
      // A non-fatal failure, so the steps still reach the dismissal at the end.
      ADD_FAILURE() << "items " << items.size();
    } else {
      // The pointer rests on the item without a command first, then moves to the hinted one, so
      // the highlight really changes.
      ui::mouseMove(window, items[0]->getBounds().getCentre());
      ui::pump(120);
      ui::mouseMove(window, items[1]->getBounds().getCentre());
      ui::pumpUntil([] { return !zel::uikit::links::clueShown().second.empty(); }, 2000);
      // Copied while the menu is still up, before the dismissal can change what is shown.
      seen = zel::uikit::links::clueShown();
    }
    juce::PopupMenu::dismissAllActiveMenus();
  });
  // Highlighting is not choosing, so the answer is still 0. The result pointer may be null.
  EXPECT_EQ(cocoa_utils_popup(menu.get(), nullptr, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(seen.first, "Hint Title");
  EXPECT_EQ(seen.second, "What the command does");
}

TEST_F(PlatformPopup, TheTestHandlerAnswersInsideTheDepthReset) {
  juce::PopupMenu m;
  m.addItem(7, "Seven");
  auto menu = converted(m);
  int depthInside = -1;
  // The handler stands in for the real popup: no window opens, and the id it returns becomes the
  // answer.
  popup::setHandler([&](const juce::PopupMenu &shown) {
    depthInside = juce::MessageManager::getInstance()->getEventContextDepth();
    return shownItems(shown).at(0).id;
  });
  const juce::MessageManager::ScopedEventContext outer(juce::EventContextListener::mouseContext, nullptr);
  t_atom_long result = 0;
  EXPECT_EQ(cocoa_utils_popup(menu.get(), nullptr, 0, 0, &result, 0), 7);
  EXPECT_EQ(result, 7);
  // Exactly 0 here, where the real popup allowed 1, because the handler is called directly and not
  // from an event in a menu loop. The outer level of 1 is back afterwards.
  EXPECT_EQ(depthInside, 0);
  EXPECT_EQ(juce::MessageManager::getInstance()->getEventContextDepth(), 1);
  EXPECT_EQ(cocoa_utils_popup(nullptr, nullptr, 0, 0, &result, 0), 0) << "no menu, nothing chosen";
}

TEST_F(PlatformPopup, AToolkitPopupGoesThroughThePlatformPopupOnceTheHookIsIn) {
  zel::uikit::menus::jmenu_init();
  t_jm *menu = jm_new(nullptr, "");
  jm_appenditem(menu, "First<end>tail");
  jm_appenditem(menu, "Second");
  std::vector<Shown> seen;
  // Picks the second item by the id it was given, as the toolkit assigns the ids, and answers 0 if
  // there is no second item.
  popup::setHandler([&](const juce::PopupMenu &shown) {
    seen = shownItems(shown);
    return seen.size() > 1 ? seen[1].id : 0;
  });
  // Cleared before the hook goes in, so a handler left on the toolkit side cannot answer in place
  // of the platform popup.
  jm_setpopuphandler(nullptr);
  zel::app::installPlatformHooks();
  const long chosen = jm_popup(menu, nullptr, 0, 0, 0);
  // Taken out before the fatal check below, so a failure there does not leave the shower installed
  // for other tests.
  jm_setpopupshower(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "First");
  // The chosen id comes back through the toolkit unchanged; the nonzero check rules out a match on
  // "nothing chosen".
  EXPECT_EQ(chosen, seen[1].id);
  EXPECT_NE(chosen, 0);
  jm_delete(menu);
}

}  // namespace
