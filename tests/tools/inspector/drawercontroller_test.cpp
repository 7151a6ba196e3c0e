// The patcher window's sidebar: the drawer controller a document window's
// view makes, its tabs and the views behind them as the drawer shows them,
// the drawer's width, the sidebar-tab commands, and the lifetimes of the
// views it made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcherframe/DrawerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/snapshots.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/ui_support.h"
#include "tests/tools/inspector/drawercontroller_testing.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jmenu.h"
#include "zel/parameter.h"
#include "zel/preferences.h"

namespace zel::test::inspector {
namespace {

using Drawer = SidebarTest;

// The active view is checked three ways: by tab name, by identity with the inspector's own
// patcherview, and by what the drawer component holds. A right name with the wrong view behind it
// would still fail.
TEST_F(Drawer, TheWindowsViewMakesItsControllerAndOpensTheDefaultTab) {
  t_object *ctl = controllerOf(document());
  ASSERT_NE(ctl, nullptr);
  EXPECT_EQ(object_classname(ctl), sym("drawercontroller"));
  // The view of a window with a frame enables "dialog": the inspector.
  openDefault(doc);
  EXPECT_EQ(activeName(doc), "Inspector");
  t_inspectorcontroller *side = sidebarOf(doc);
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(active(doc), side->patcherview);
  EXPECT_TRUE(drawerShows(doc, side->patcherview));
}

TEST_F(Drawer, AViewThatRefusesTheInspectorOpensOnTheConsole) {
  // The owner has to refuse "dialog" before openDefault runs, because the default tab is chosen
  // during that call.
  vetoDialog(document());
  openDefault(doc);
  EXPECT_EQ(activeName(doc), "Zel");
  t_object *console = active(doc);
  ASSERT_NE(console, nullptr);
  // The console is recognised by the title of the patcher its view shows, since the view itself is
  // a plain patcherview.
  EXPECT_EQ(object_attr_getsym(patcherOfView(console), sym("title")), sym("zel console"));
  EXPECT_TRUE(drawerShows(doc, console));
}

TEST_F(Drawer, AHelpPatcherOpensOnTheReference) {
  // The attribute is set on the patcher before document() is called, so the window already has a
  // help patcher when its default tab is chosen.
  object_attr_setlong(patcher, sym("ishelpfile"), 1);
  openDefault(document());
  EXPECT_EQ(activeName(doc), "Reference");
  t_object *sidebar = referenceSidebar(doc);
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(object_classname(sidebar), sym("refbarwindow"));
  EXPECT_TRUE(drawerShows(doc, active(doc)));
}

TEST_F(Drawer, TabsAreTheTranslatedTitlesOrTheAssociatedObjectsOwn) {
  EXPECT_EQ(tabs(document()),
            (std::vector<std::string>{"Inspector", "Reference", "Zel", "Lessons", "Snapshots", "Mappings", "Search"}));
  // The same controller is asked again after the association, so the tab list has to follow the
  // associated object and can't be fixed when the window is made.
  Claimer *c = claimer();
  t_atom own[2];
  atom_setsym(own, sym("Steps"));
  atom_setsym(own + 1, sym("Zel"));
  object_attr_setvalueof(&c->ob, sym("drawertabs"), 2, own);
  associate(patcher, &c->ob);
  EXPECT_EQ(tabs(doc), (std::vector<std::string>{"Steps", "Zel"}));
}

TEST_F(Drawer, AnAssociatedObjectThatClaimsTheClickKeepsTheTabFromOpening) {
  Claimer *c = claimer();
  associate(patcher, &c->ob);
  struct Case {
    bool claims;
    bool opens;
  } cases[] = {{true, false}, {false, true}};
  // The claiming case must come first. Once a click opens the console, active(doc) stays non-null,
  // so a claimed click afterwards could no longer be told apart from one that opened a view.
  for (const Case &k : cases) {
    c->claims = k.claims;
    c->heard.clear();
    click(document(), "Zel");
    EXPECT_EQ(c->heard, (std::vector<std::string>{"Zel"})) << k.claims;
    // The active name follows the click in both cases. Only the view behind it depends on the
    // claim, so a claimed click leaves the name "Zel" with no view.
    EXPECT_EQ(activeName(doc), "Zel");
    EXPECT_EQ(active(doc) != nullptr, k.opens) << k.claims;
  }
}

TEST_F(Drawer, TheConsoleAndSnapshotViewsAreMadeOnceAndShownAgain) {
  click(document(), "Zel");
  t_object *console = active(doc);
  ASSERT_NE(console, nullptr);
  click(doc, "Inspector");
  EXPECT_EQ(activeName(doc), "Inspector");
  // The switch away has to be real; otherwise finding the same console pointer after the next
  // click would prove nothing.
  EXPECT_NE(active(doc), console);
  click(doc, "Zel");
  EXPECT_EQ(active(doc), console);
  EXPECT_TRUE(drawerShows(doc, console));

  click(doc, "Snapshots");
  EXPECT_EQ(activeName(doc), "Snapshots");
  t_object *snapshots = active(doc);
  ASSERT_NE(snapshots, nullptr);
  // The watch has to be set while the view is alive, as it reports on the free that closeView
  // brings about further down.
  FreeWatch snapshotsWatch(snapshots);
  EXPECT_EQ(object_attr_getsym(patcherOfView(snapshots), sym("toolbarid")), sym("snapshots"));
  click(doc, "Zel");
  click(doc, "Snapshots");
  EXPECT_EQ(active(doc), snapshots);
  EXPECT_TRUE(drawerShows(doc, snapshots));
  // The window's close takes the snapshot sidebar with it.
  closeView(doc);
  // TearDown closes doc whenever it is non-null, so a test that closes the window itself must
  // clear the pointer to prevent a second close.
  doc = nullptr;
  drainMain();
  EXPECT_TRUE(snapshotsWatch.freed());
}

// No lessons hook is bound by this test, so the click has no view to show. The console opened
// before must stay both active and visible rather than leave an empty drawer.
TEST_F(Drawer, TheLessonsTabOpensNothingHere) {
  click(document(), "Zel");
  t_object *console = active(doc);
  click(doc, "Lessons");
  EXPECT_EQ(active(doc), console);
  EXPECT_TRUE(drawerShows(doc, console));
}

// With the lessons sidebar in the program, the Lessons tab asks it to show
// itself in this window's drawer.
TEST_F(Drawer, TheLessonsTabAsksTheLessonsSidebarToShowInTheWindow) {
  // The list is static because the lambda below must convert to a plain function pointer and so
  // can't capture. It is cleared first because a static outlives one run of the test.
  static std::vector<t_object *> asked;
  asked.clear();
  t_symbol *hook = sym("##lessonbrowser_showsidebar##");
  t_object *before = hook->s_thing;
  hook->s_thing = reinterpret_cast<t_object *>(+[](t_object *view) { asked.push_back(view); });
  click(document(), "Lessons");
  // The old binding goes back before the first assertion, since a failing ASSERT returns at once
  // and would leave the test's function bound for later tests.
  hook->s_thing = before;
  EXPECT_EQ(activeName(doc), "Lessons");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], doc);
}

TEST_F(Drawer, TheReferenceOfASavedPatcherIsNamedByItsFileWithoutSuffix) {
  // The name is set before the Reference tab is clicked, because the click derives the object name
  // from it: "mypatch.zelpat" becomes "mypatch".
  setFilename(patcher, "mypatch.zelpat");
  click(document(), "Reference");
  EXPECT_EQ(activeName(doc), "Reference");
  t_object *sidebar = referenceSidebar(doc);
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(symText(object_attr_getsym(sidebar, sym("objectname"))), "mypatch");
}

TEST_F(Drawer, AnUnsavedPatcherReusesItsReferenceView) {
  click(document(), "Reference");
  t_object *first = active(doc);
  ASSERT_NE(first, nullptr);
  click(doc, "Zel");
  click(doc, "Reference");
  EXPECT_EQ(active(doc), first);
  EXPECT_TRUE(drawerShows(doc, first));
}

TEST_F(Drawer, ASelectedBoxNamesTheReferenceByHelpFileOrClassName) {
  // The hook stays bound for the whole test, so the second case shows that a help file name is on
  // offer and still not used outside the "box" namespace.
  HelpFileHook hook("insptest_help");
  t_object *b = newBox("insptest");
  struct Case {
    const char *space;
    // In namespace "box" the box is named by its help file, "insptest_help". In "testops" the
    // class name "insptest" is used instead.
    const char *name;
  } cases[] = {{"box", "insptest_help"}, {"testops", "insptest"}};
  document();
  for (const Case &k : cases) {
    object_attr_setsym(patcher, sym("classnamespace"), sym(k.space));
    // Namespace and selection are both set before the click, because the reference is worked out
    // from them when the tab is clicked.
    select(doc, {b});
    click(doc, "Reference");
    t_object *sidebar = referenceSidebar(doc);
    ASSERT_NE(sidebar, nullptr) << k.space;
    EXPECT_EQ(symText(object_attr_getsym(sidebar, sym("objectname"))), k.name) << k.space;
  }
}

TEST_F(Drawer, AReferenceThatMakesNoViewDeactivatesTheDrawer) {
  // This must precede the first click, as click() registers the refbar class itself while
  // withRefbar is set.
  hideRefbarClass();
  click(document(), "Inspector");
  t_object *inspector = active(doc);
  ASSERT_NE(inspector, nullptr);
  // Visibility is asserted beforehand so that the false result below shows a change made by the
  // Reference click.
  ASSERT_TRUE(zel::patcherview::asView(inspector)->visible);
  click(doc, "Reference");
  // The name moves to "Reference" although no view was made. The drawer doesn't fall back to the
  // inspector; that view is hidden.
  EXPECT_EQ(activeName(doc), "Reference");
  EXPECT_FALSE(zel::patcherview::asView(inspector)->visible);
}

TEST_F(Drawer, TheDrawerWidthIsTheViewsOwnOrThePreference) {
  t_object *ctl = controllerOf(document());
  ASSERT_NE(ctl, nullptr);
  // The preference's default.
  EXPECT_EQ(object_attr_getlong(ctl, sym("drawerwidth")), 400);
  // A write with the view's own width 0 goes to the preference.
  EXPECT_EQ(object_attr_setlong(ctl, sym("drawerwidth"), 333), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(ctl, sym("drawerwidth")), 333);
  // A write without a value fails.
  EXPECT_EQ(object_attr_setvalueof(ctl, sym("drawerwidth"), 0, nullptr), -1);
  // The view's own width wins, and a write then keeps the preference.
  object_attr_setlong(doc, sym("drawerwidth"), 260);
  // From here two widths exist side by side: 333 in the preference and 260 in the view. The read
  // returns the view's.
  EXPECT_EQ(object_attr_getlong(ctl, sym("drawerwidth")), 260);
  object_attr_setlong(ctl, sym("drawerwidth"), 500);
  // Setting the view's own width back to 0 uncovers the preference again. It still reads 333,
  // which shows that the 500 written just before didn't reach it.
  object_attr_setlong(doc, sym("drawerwidth"), 0);
  EXPECT_EQ(object_attr_getlong(ctl, sym("drawerwidth")), 333);
}

TEST_F(Drawer, TheDrawerOpensAtThePreferencesWidth) {
  // The window gets a fixed size and settles before the drawer opens, so the width measured below
  // and the pixels probed later don't depend on a layout still in progress.
  object_attr_set_xywh(document(), sym("rect"), 40, 40, 500, 400);
  settle();
  click(doc, "Zel");
  DrawerComponent *d = frameOf(doc)->getDrawer();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getWidth(), 400);
  // What the drawer shows is painted there: the console's dark rows.
  const juce::Image shot = snapshot(doc);
  const juce::Rectangle<int> area = d->getBoundsInParent();
  ui::saveSnapshotIfAsked(*frameOf(doc), "sidebar_console");
  ASSERT_GT(area.getWidth(), 0);
  // The first probe lies 200 pixels into the 400 wide drawer, at its middle. The second lies at x
  // 100, at height 150 in the picture. Different colours mean the drawer painted something of its
  // own.
  EXPECT_NE(shot.getPixelAt(area.getX() + 200, area.getY() + 150), shot.getPixelAt(100, 150));
}

TEST_F(Drawer, FreeingTheWindowClosesTheViewsItMade) {
  click(document(), "Zel");
  t_object *console = active(doc);
  ASSERT_NE(console, nullptr);
  click(doc, "Reference");
  t_object *reference = active(doc);
  ASSERT_NE(reference, nullptr);
  // Both views were made by this window, but only the reference is active when it closes. The
  // console covers the case of a view that is no longer showing.
  FreeWatch consoleWatch(console), referenceWatch(reference);
  closeView(doc);
  doc = nullptr;
  drainMain();
  // The console may be freed or merely hidden. The freed() test must come first, because || then
  // skips asView on a pointer that is no longer valid.
  EXPECT_TRUE(consoleWatch.freed() || !zel::patcherview::asView(console)->visible);
  EXPECT_TRUE(referenceWatch.freed());
}

TEST_F(Drawer, AViewClosedByItsOwnerIsForgottenBeforeTheWindowCloses) {
  click(document(), "Zel");
  t_object *console = active(doc);
  ASSERT_NE(console, nullptr);
  // Moving to another tab makes the console an inactive view, so its close below concerns one that
  // the controller only remembers.
  click(doc, "Reference");
  // The console's view closes on its own; the window's close must not
  // reach it afterwards.
  FreeWatch consoleWatch(console);
  object_method(console, sym("close"));
  drainMain();
  ASSERT_TRUE(consoleWatch.freed());
  closeView(doc);
  doc = nullptr;
  // Nothing is asserted after this. The test passes if closing the window and running the queued
  // work finishes without touching the freed console.
  drainMain();
}

TEST_F(Drawer, FreeingTheActiveViewClearsIt) {
  click(document(), "Reference");
  t_object *reference = active(doc);
  ASSERT_NE(reference, nullptr);
  // The view is freed directly, without a close or a tab change, so the controller has to learn of
  // it from the free itself.
  freeobject(reference);
  drainMain();
  EXPECT_EQ(active(doc), nullptr);
  // The Reference tab makes a new one.
  click(doc, "Reference");
  // Only non-null is checked. Comparing with the old pointer would prove nothing, because the
  // allocator may hand out the same address again.
  EXPECT_NE(active(doc), nullptr);
}

// ---- the sidebar-tab commands

TEST_F(Drawer, TheSearchCommandOpensItsTabAndClosesTheSidebarOnIt) {
  // The hook has to be bound before the command runs, since opening the Search tab calls it to
  // make the view.
  SearchHook search(this);
  document();
  // The command stays enabled throughout, while its check mark follows the drawer: 0 while closed,
  // 1 while open on Search, and 0 again after the second call closes it.
  EXPECT_EQ(runCommand(doc, "showsidebarsearch"), 1);
  EXPECT_EQ(checked("showsidebarsearch"), 0);
  doCommand(doc, "showsidebarsearch");
  EXPECT_EQ(activeName(doc), "Search");
  ASSERT_NE(search.made, nullptr);
  EXPECT_TRUE(drawerShows(doc, search.made));
  EXPECT_EQ(runCommand(doc, "showsidebarsearch"), 1);
  EXPECT_EQ(checked("showsidebarsearch"), 1);
  doCommand(doc, "showsidebarsearch");
  EXPECT_FALSE(frameOf(doc)->isDrawerOpen());
  EXPECT_EQ(runCommand(doc, "showsidebarsearch"), 1);
  EXPECT_EQ(checked("showsidebarsearch"), 0);
  // Again: open, on the view it made before.
  t_object *first = search.made;
  doCommand(doc, "showsidebarsearch");
  EXPECT_TRUE(drawerShows(doc, first));
  // Two openings with one call to the hook: closing the sidebar keeps the view, and the next
  // opening shows it again.
  EXPECT_EQ(search.calls, 1);
}

TEST_F(Drawer, WithoutABoundSearchTheSearchTabOpensNothing) {
  // No SearchHook exists in this test, so no view can be made. The tab name still changes, but the
  // drawer stays shut instead of opening empty.
  doCommand(document(), "showsidebarsearch");
  EXPECT_EQ(activeName(doc), "Search");
  EXPECT_EQ(active(doc), nullptr);
  EXPECT_FALSE(frameOf(doc)->isDrawerOpen());
}

TEST_F(Drawer, TheMappingsCommandNeedsAParameterHub) {
  document();
  EXPECT_EQ(runCommand(doc, "showmappings"), 0);
}

TEST_F(Drawer, TheMappingsCommandOpensTheMappingsViewOnceAndClosesItsTab) {
  // The mapping classes must be registered before the window is asked for the view; the test stops
  // here if the view's class can't be found.
  ASSERT_TRUE(withMappings());
  // A hub for this patcher is what makes the command available: updatecommand answers 1 below, and
  // 0 in the test above.
  ASSERT_NE(parameter_get_hub_for_patcher(patcher, 1), nullptr);
  document();
  EXPECT_EQ(runCommand(doc, "showmappings"), 1);
  EXPECT_EQ(checked("showmappings"), 0);
  doCommand(doc, "showmappings");
  EXPECT_EQ(activeName(doc), "Mappings");
  t_object *mappings = active(doc);
  ASSERT_NE(mappings, nullptr);
  EXPECT_EQ(object_attr_getsym(patcherOfView(mappings), sym("toolbarid")), sym("mappings"));
  EXPECT_TRUE(drawerShows(doc, mappings));
  EXPECT_EQ(runCommand(doc, "showmappings"), 1);
  EXPECT_EQ(checked("showmappings"), 1);
  doCommand(doc, "showmappings");
  EXPECT_FALSE(frameOf(doc)->isDrawerOpen());
  doCommand(doc, "showmappings");
  // The pointer is the one from the first opening, so closing the sidebar neither frees the
  // mappings view nor makes the controller forget it.
  EXPECT_EQ(active(doc), mappings);
  EXPECT_TRUE(drawerShows(doc, mappings));
}

}  // namespace
}  // namespace zel::test::inspector
