// Subpatchers shown as tabs of their parent's window: the tabbed component
// taking the canvas's place in the frame, tab names and views surviving a
// rebuild, switching tabs, the "?" tab's menu, the tab bar's context menu
// and bringing a tab forward.
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherFrameComponentFocusContainer.h"
#include "patcherframe/PatcherTabbedComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/patcherview/view/view_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/ui_menus.h"
#include "uikit/jpopupmenu_internal.h"

namespace zel::test::view {
namespace {

using zel::test::newObjectFromJson;

// The application object's "activewindow", for the tab switch to set.
struct AppStandIn {
  // The header comes first, so a pointer to the struct and a pointer to its ob hold the same
  // address. SetUp casts the allocated object to AppStandIn, and TearDown frees it through ob.
  t_object ob;
  t_object *activewindow;
};

// Builds the class on the first call and keeps it in a static. The fixture's SetUp runs for each
// test, so without the static the same name would be registered again and again.
t_class *appClass() {
  static t_class *c = [] {
    t_class *k = class_new("tabs_zel", nullptr, nullptr, sizeof(AppStandIn), nullptr, 0);
    // Both accessors are null, so the attribute reads and writes the field at this offset
    // directly. That is how a test can look at app->activewindow after something has set the
    // attribute from outside.
    class_addattr(k, attr_offset_new("activewindow", gensym("object"), 0, nullptr, nullptr,
                                     offsetof(AppStandIn, activewindow)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

using ui::whenMenuOpens;

// Fixture that binds an application object to the symbol "zel" for the length of one test, on top
// of the patchers, views and clients that ViewTest keeps.
class TabsView : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    app = static_cast<AppStandIn *>(object_alloc(appClass()));
    // Code that looks up the application object through this symbol now finds the test's own. It
    // has to be bound before a tab is switched, or there would be no object whose "activewindow"
    // could be set.
    gensym("zel")->s_thing = &app->ob;
  }
  // The order matters: the base class tears down first, while the symbol still names a live
  // object. Then the symbol is cleared, and last the object is freed, so the symbol at no time
  // points to freed memory.
  void TearDown() override {
    ViewTest::TearDown();
    gensym("zel")->s_thing = nullptr;
    freeobject(&app->ob);
  }
  // A box holding an empty subpatcher at x.
  t_object *subAt(t_object *p, double x, const std::string &attrs = "") {
    // The x position gives the subpatcher its name as well as its place: x = 100 makes the text "p
    // s100", and the tab is then called "s100". Two subpatchers in one test therefore need
    // different x values. attrs is pasted in before "boxes", so a non-empty one must end with a
    // comma.
    t_object *b = newObjectFromJson(p, R"({"box":{"zelclass":"newobj","text":"p s)" + std::to_string((int)x) +
                                           R"(","patching_rect":[)" + std::to_string(x) +
                                           R"(,10,60,22],"patcher":{)" + attrs + R"("boxes":[]}}})");
    // Gives the patcher inside the box, not the box itself. Null means the box could not be made,
    // which callers check before use.
    return b ? jbox_get_object(b) : nullptr;
  }
  // Changes the entry and then lets pending work run, so the caller sees the tabs as they stand
  // after the rebuild. Mode 1 adds a tab for sub and 0 takes it away.
  static void onTab(t_object *sub, long mode) {
    object_attr_setlong(sub, gensym("showontab"), mode);
    settle();
  }
  // Null when the view has no frame, and also while the frame shows its canvas without tabs. Tests
  // use the second case to tell that the tabs are gone.
  PatcherTabbedComponent *tabsOf(t_patcherview *v) { return v->frame ? v->frame->getTabbedComponent() : nullptr; }
  static std::vector<std::string> names(PatcherTabbedComponent &t) {
    std::vector<std::string> out;
    for (const juce::String &n : t.getTabNames()) out.push_back(n.toStdString());
    return out;
  }
  AppStandIn *app = nullptr;
};

TEST_F(TabsView, TheFirstEntryTakesTheCanvasPlaceAndTheLastGoneGivesItBack) {
  t_object *p = patcher();
  t_object *sub = subAt(p, 100);
  ASSERT_TRUE(sub);
  t_patcherview *v = shown(p);
  auto *focus = v->frame->getFocusContainer();
  // The child index is the canvas's place among its siblings. It is noted before there are tabs,
  // because the tabbed component must take this same index and the canvas must return to it.
  const int place = focus->getIndexOfChildComponent(v->canvas);
  ASSERT_GE(place, 0);
  onTab(sub, 1);
  PatcherTabbedComponent *tabs = tabsOf(v);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(focus->getIndexOfChildComponent(tabs), place);
  EXPECT_EQ(v->canvas->getParentComponent(), tabs) << "the root tab shows the frame's own canvas";
  EXPECT_EQ(names(*tabs), (std::vector<std::string>{"unnamed (root)", "s100"}));
  EXPECT_EQ(tabs->getTabbedButtonBar().getHeight(), PatcherTabbedComponent::tabBarDepth);
  EXPECT_EQ(tabs->getPatcherViewOfTab(0), &v->ob);
  t_object *subView = tabs->getPatcherViewOfTab(1);
  ASSERT_NE(subView, nullptr);
  EXPECT_EQ(patcherview_get_patcher(subView), sub);
  ui::saveSnapshotIfAsked(*v->frame, "tabs_frame");
  // Switching off the sole entry removes the tabbed component. The pointer in tabs is not used
  // from here on; tabsOf is asked again.
  onTab(sub, 0);
  EXPECT_EQ(tabsOf(v), nullptr);
  EXPECT_EQ(focus->getIndexOfChildComponent(v->canvas), place);
  EXPECT_TRUE(v->canvas->isVisible());
}

TEST_F(TabsView, RenamingKeepsTheTabsViewAndTheCurrentTabSurvivesARebuild) {
  t_object *p = patcher();
  t_object *a = subAt(p, 100), *b = subAt(p, 300);
  t_patcherview *v = shown(p);
  onTab(a, 1);
  PatcherTabbedComponent *tabs = tabsOf(v);
  ASSERT_NE(tabs, nullptr);
  // Kept as an identity: later comparisons with this pointer show that the rebuild reused the view
  // and did not make an equal one.
  t_object *viewOfA = tabs->getPatcherViewOfTab(1);
  tabs->setCurrentTabIndex(1);
  jpatcher_set_title(a, gensym("Renamed"));
  settle();
  EXPECT_EQ(names(*tabs), (std::vector<std::string>{"unnamed (root)", "Renamed"}));
  EXPECT_EQ(tabs->getPatcherViewOfTab(1), viewOfA) << "no new view for a rename";
  // Another tab before it: the current tab moves along with its view.
  onTab(b, 1);
  // Tabs follow the position of their boxes. Moving b from x = 300 to x = 10 puts it left of a at
  // 100, so a's tab goes from index 1 to 2. b is still called "s300", since its name comes from
  // the text.
  const double r[4] = {10, 10, 60, 22};
  object_attr_setdouble_array(jpatcher_get_box(b), gensym("patching_rect"), 4, r);
  settle();
  EXPECT_EQ(names(*tabs), (std::vector<std::string>{"unnamed (root)", "s300", "Renamed"}));
  EXPECT_EQ(tabs->getCurrentTabIndex(), 2);
  EXPECT_EQ(tabs->getPatcherViewOfTab(2), viewOfA);
  // The current tab's entry gone: tab 0.
  onTab(a, 0);
  // The root and "s300" remain, two tabs in all, so the old current index 2 no longer exists and
  // the selection falls back to the root.
  EXPECT_EQ(tabs->getCurrentTabIndex(), 0);
  EXPECT_EQ(tabs->getNumTabData(), 2);
}

// A tab is known by its entry and the entry's patcher both: an entry that
// stands for another patcher now (as one made anew where a freed one was)
// gets a view of that patcher, not the old one.
TEST_F(TabsView, AnEntryStandingForAnotherPatcherGetsAViewOfIt) {
  t_object *p = patcher();
  t_object *a = subAt(p, 100), *b = subAt(p, 300);
  t_patcherview *v = shown(p);
  onTab(a, 1);
  PatcherTabbedComponent *tabs = tabsOf(v);
  ASSERT_NE(tabs, nullptr);
  // Index 0 of the list is the root's entry, so the one for a is at 1, matching the tab indices.
  auto *entry = static_cast<t_object *>(linklist_getindex(jpatcher_get_tablist(p), 1));
  ASSERT_EQ(patcherview_get_patcher(tabs->getPatcherViewOfTab(1)), a);
  object_attr_setobj(entry, gensym("tabpatcher"), b);
  // Setting "tabpatcher" on the entry does not go through "showontab", so the test sends the
  // notice that makes the tabs compare themselves with the list.
  jpatcher_patchernotify(p, gensym("tabschanged"));
  settle();
  EXPECT_EQ(patcherview_get_patcher(tabs->getPatcherViewOfTab(1)), b);
  EXPECT_EQ(tabs->getNumTabData(), 2) << "the view of the old patcher is gone";
  // The way back is checked too, and the entry names its real patcher again before teardown.
  object_attr_setobj(entry, gensym("tabpatcher"), a);
  jpatcher_patchernotify(p, gensym("tabschanged"));
  settle();
  EXPECT_EQ(patcherview_get_patcher(tabs->getPatcherViewOfTab(1)), a);
}

TEST_F(TabsView, TurningTheRootOnAddsATabShowingTheFramesCanvas) {
  t_object *p = patcher();
  // Set before any tab exists, so the subpatcher's tab starts out alone at index 0.
  object_attr_setlong(p, gensym("showrootpatcherontab"), 0);
  t_object *sub = subAt(p, 100);
  t_patcherview *v = shown(p);
  onTab(sub, 1);
  PatcherTabbedComponent *tabs = tabsOf(v);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(names(*tabs), (std::vector<std::string>{"s100"}));
  object_attr_setlong(p, gensym("showrootpatcherontab"), 1);
  settle();
  // The same component goes from one tab to two. The root's tab is inserted in front, and its
  // content must be the frame's canvas, not a second view of the patcher.
  ASSERT_EQ(tabs->getNumTabs(), 2);
  EXPECT_EQ(tabs->getTabContentComponent(0), v->canvas);
}

TEST_F(TabsView, SwitchingTabsActivatesTheViewAndGivesFocusBack) {
  t_object *p = patcher();
  t_object *sub = subAt(p, 100);
  t_patcherview *v = shown(p);
  client(v);
  onTab(sub, 1);
  PatcherTabbedComponent *tabs = tabsOf(v);
  ASSERT_NE(tabs, nullptr);
  // Building the tabs may already have sent notices. Clearing here makes the count below cover
  // just the one switch.
  heard_.clear();
  tabs->setCurrentTabIndex(1);
  settle();
  t_patcherview *subView = zel::patcherview::asView(tabs->getPatcherViewOfTab(1));
  ASSERT_NE(subView, nullptr);
  EXPECT_EQ(object_attr_getlong(&subView->ob, gensym("active")), 1);
  // A view in a tab has no window of its own on the desktop, so the active window is the one that
  // holds the root's frame.
  EXPECT_EQ(app->activewindow, v->window);
  EXPECT_EQ(heardCount("activetabviewchanged"), 1);
  EXPECT_EQ(v->frame->getCurrentTabPatcherView(), &subView->ob);
  // The focus inside the tab comes back with it.
  juce::Component *inside = subView->canvas->getFramedContentComponent();
  ASSERT_NE(inside, nullptr);
  inside->setWantsKeyboardFocus(true);
  inside->grabKeyboardFocus();
  settle();
  tabs->setCurrentTabIndex(0);
  settle();
  // Focus is moved to the root's canvas on purpose. Finding it on the inner component afterwards
  // then proves that it was given back, not that it had stayed there.
  v->canvas->grabKeyboardFocus();
  tabs->setCurrentTabIndex(1);
  settle();
  EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), inside);
}

TEST_F(TabsView, TheQuestionMarkTabOpensTheTabMenuInsteadOfBecomingCurrent) {
  t_object *p = patcher();
  t_object *sub = subAt(p, 100, R"("title":"?",)");
  t_patcherview *v = shown(p);
  short path = 0;
  char file[MAX_FILENAME_CHARS] = "";
  // Needs ZEL_TEST_FIXTURES in the environment to name the fixture directory.
  const std::string fixture = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/patcherview/tabmenu.json";
  ASSERT_EQ(path_frompathname(fixture.c_str(), &path, file), 0);
  ASSERT_EQ(jmenu_interface_fromfile(file, path), 0);
  onTab(sub, 1);
  PatcherTabbedComponent *tabs = tabsOf(v);
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(names(*tabs).back(), "?");
  auto *button = tabs->getTabbedButtonBar().getTabButton(1);
  ASSERT_NE(button, nullptr);
  bool opened = false;
  // Armed before the press, since the menu opens in answer to it. The hook closes the menu itself,
  // so the test can go on.
  whenMenuOpens([&](juce::Component &window) {
    opened = true;
    ui::saveSnapshotIfAsked(window, "tabs_seealso");
    jpopupmenu_closeall();
  });
  ui::mouseDown(*button, button->getLocalBounds().getCentre());
  ui::mouseUp(*button, button->getLocalBounds().getCentre());
  settle();
  EXPECT_TRUE(opened);
  EXPECT_EQ(tabs->getCurrentTabIndex(), 0);
}

TEST_F(TabsView, TheEmptyTabBarOffersTheRootSettingAsOneUndoableEdit) {
  t_object *p = patcher();
  t_object *sub = subAt(p, 100);
  t_patcherview *v = shown(p);
  onTab(sub, 1);
  PatcherTabbedComponent *tabs = tabsOf(v);
  ASSERT_NE(tabs, nullptr);
  auto &bar = tabs->getTabbedButtonBar();
  // On a tab button a context click shows nothing.
  bool openedOnButton = false;
  whenMenuOpens([&](juce::Component &) {
    openedOnButton = true;
    jpopupmenu_closeall();
  }, 10);
  auto *button = bar.getTabButton(0);
  ui::click(*button, button->getLocalBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
  settle();
  // A further wait, so that a menu opening late would still be caught before the check.
  ui::pump(300);
  EXPECT_FALSE(openedOnButton);
  // On the bar beyond the buttons it offers the item, ticked while on.
  const juce::Point<int> empty(bar.getWidth() - 10, bar.getHeight() / 2);
  ASSERT_EQ(bar.getComponentAt(empty), &bar);
  // The menus' hover hook tells the highlighted item's text and tick.
  static std::string hovered;
  hovered.clear();
  JPopupMenuCallback::instance().set(
      [](void *, const char *text, int id, bool, bool ticked, bool, juce::Component *) {
        hovered = std::to_string(id) + " " + text + (ticked ? " *" : "");
      },
      nullptr);
  // Down highlights the first item, which fires the hover hook, and Return chooses it. The item
  // was ticked, so choosing it turns the setting from 1 to 0.
  whenMenuOpens([](juce::Component &window) {
    ui::keyPress(window, juce::KeyPress(juce::KeyPress::downKey));
    ui::keyPress(window, juce::KeyPress(juce::KeyPress::returnKey));
  });
  ui::click(bar, empty, juce::ModifierKeys::rightButtonModifier);
  settle();
  // The hook is shared by all menus of the process, so it is taken out before the checks.
  JPopupMenuCallback::instance().set(nullptr, nullptr);
  EXPECT_EQ(hovered, "1 Show Root Patcher on Tab *");
  EXPECT_EQ(object_attr_getlong(p, gensym("showrootpatcherontab")), 0);
  EXPECT_EQ(names(*tabsOf(v)), (std::vector<std::string>{"s100"}));
  // A single undo must bring the setting back to 1, which shows that the menu made one edit of it.
  object_method(jpatcher_get_controller(p), gensym("undo"));
  settle();
  EXPECT_EQ(object_attr_getlong(p, gensym("showrootpatcherontab")), 1);
}

TEST_F(TabsView, ShowtabSelectsTheViewsTabAndAViewInNoTabAnswersMinusOne) {
  t_object *p = patcher();
  t_object *sub = subAt(p, 100);
  t_patcherview *v = shown(p);
  onTab(sub, 1);
  PatcherTabbedComponent *tabs = tabsOf(v);
  ASSERT_NE(tabs, nullptr);
  t_object *subView = tabs->getPatcherViewOfTab(1);
  // The answer comes back as a pointer-sized value and is cast to a number: 0 when the tab was
  // found and selected.
  EXPECT_EQ((long)(t_ptr_int)object_method(subView, gensym("showtab")), 0);
  EXPECT_EQ(tabs->getCurrentTabIndex(), 1);
  // This view has a window and a frame but sits in no tab, so there is nothing to select and the
  // answer is -1.
  t_patcherview *alone = shown(patcher());
  EXPECT_EQ(patcherview_showtab(&alone->ob), -1);
}

}  // namespace
}  // namespace zel::test::view
