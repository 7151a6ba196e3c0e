// The zoom menu and the code-export target menu in real toolbars.
#include <algorithm>
#include <string>

#include "patcherframe/ToolbarQUOXTargetMenuComponent.h"
#include "patcherframe/ToolbarViewZoomMenuComponent.h"
#include "tests/patcherframe/control_testing.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"

namespace zel::test::frame {
namespace {

class ToolbarZoomMenu : public ControlTest {
 protected:
  // Looks the control up on each call instead of keeping a pointer: toolbarChanged() builds new
  // controls and frees the old ones. Callers check the result for null.
  ToolbarViewZoomMenuComponent *zoomMenu() {
    return controlOf<ToolbarViewZoomMenuComponent>(frame->getBottomToolbar(), "ctl_zoom");
  }
};

TEST_F(ToolbarZoomMenu, AFactorSelectsItsStepOrShowsItsRoundedPercentage) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  struct Row {
    double factor;
    int64_t selected;
    const char *shown;
  };
  // A selected index of -1 means that no step of the menu matches, and the text then shows the
  // factor rounded to a whole percentage: 0.333 gives "33%". Matching factors give the zero-based
  // step, from 0 for 25% up to 8 for 400%.
  for (const Row r : {Row{1.1, -1, "110%"}, Row{0.333, -1, "33%"}, Row{2.0, 6, "200%"}, Row{0.25, 0, "25%"},
                      Row{4.0, 8, "400%"}, Row{1.0, 3, "100%"}}) {
    SCOPED_TRACE(r.factor);
    zoom->setZoomFactor(r.factor);
    EXPECT_EQ(zoom->getSelectedIndex(), r.selected);
    EXPECT_EQ(zoom->getShownText(), r.shown);
  }
}

TEST_F(ToolbarZoomMenu, ItShowsTheViewsZoomAndFollowsItsChanges) {
  openWindow("ctlgroup");
  // The field is written directly here and the menu is rebuilt to read it. Further down the
  // attribute setter is used instead, and the existing menu has to follow without being rebuilt.
  view->zoomfactor = 1.5;
  frame->getBottomToolbar()->toolbarChanged();  // a new menu reads the view's zoom
  // Fetched only after the rebuild, because a pointer taken earlier would refer to a freed
  // control.
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->getShownText(), "150%");
  ASSERT_EQ(object_attr_setfloat(&view->ob, gensym("zoomfactor"), 0.75), KERR_NONE);
  EXPECT_EQ(zoom->getShownText(), "75%") << "a change made elsewhere";
}

TEST_F(ToolbarZoomMenu, ChoosingAStepSetsTheZoomOfTheViewTheWindowShows) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  // The answer must be in place before the click, which opens the popup and takes the choice from
  // it.
  chooseText("300%");
  ui::click(*zoom, zoom->getLocalBounds().getCentre());
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(view->zoomfactor, 3.0);
  EXPECT_EQ(zoom->getShownText(), "300%");
  // With no chooser set, the popup closes without a choice.
  choose = nullptr;
  ui::click(*zoom, zoom->getLocalBounds().getCentre());
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(view->zoomfactor, 3.0) << "a dismissed menu changes nothing";
  // The popup lies below the menu's text, 10 pixels in.
  EXPECT_EQ(popupTargets[0].getX(), zoom->getScreenX() + 10);
  // The target is as much narrower as it is shifted, so the right edges stay in line: a menu at x
  // 100 and 80 wide gives a target from 110 to 180.
  EXPECT_EQ(popupTargets[0].getWidth(), zoom->getWidth() - 10);
}

// Another window's activation leaves each menu with the view of its own
// frame.
TEST_F(ToolbarZoomMenu, AnotherWindowsActivationKeepsEachMenuOnItsOwnView) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  // The cast relies on this control's object being a t_viewzoommenu; it opens the internal view
  // pointer to the test.
  auto *state = reinterpret_cast<t_viewzoommenu *>(zoom->getControlObject());
  EXPECT_EQ(state->view, &view->ob);
  juce::DocumentWindow other("other", juce::Colours::grey, 0);
  other.setBounds(900, 100, 200, 200);
  other.setVisible(true);
  other.toFront(true);
  // The application object hangs on the symbol "zel". Setting its activewindow attribute drives
  // the menu's handling of a window change directly, without waiting for the window system.
  t_object *app = gensym("zel")->s_thing;
  object_attr_setobj(app, gensym("activewindow"), wind);
  EXPECT_EQ(state->view, &view->ob);
  view->zoomfactor = 1.25;
  object_attr_setfloat(&view->ob, gensym("zoomfactor"), 1.25);
  EXPECT_EQ(zoom->getShownText(), "125%");
}

// A view freed while the menu holds it is forgotten on its "free"
// notification: the next window change finds the current view again
// without reading the freed one.
TEST_F(ToolbarZoomMenu, AFreedViewIsForgottenBeforeTheNextWindowChange) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  auto *state = reinterpret_cast<t_viewzoommenu *>(zoom->getControlObject());
  // A second view, registered as a tab's would be; the menu follows it.
  auto *second = static_cast<TestView *>(object_alloc(class_findbyname(gensym("nobox"), gensym("frametestview"))));
  second->zoomfactor = 2.0;
  object_register(gensym("nobox"), symbol_unique(), second);
  // The order matters: the view is registered under a unique name so that it can be attached to,
  // and attached so that its free notification reaches the menu. Only then does the menu's pointer
  // move to it.
  object_attach_byptr(&state->base.ob, second);
  state->view = &second->ob;
  object_free(second);
  EXPECT_EQ(state->view, nullptr) << "forgotten on its free notification";
  object_attr_setobj(gensym("zel")->s_thing, gensym("activewindow"), wind);
  EXPECT_EQ(state->view, &view->ob) << "the current view again";
  // The freed view had a zoom of 2.0, so "200%" here would mean that the menu still showed its
  // value.
  EXPECT_EQ(zoom->getShownText(), "100%");
}

//==============================================================================
class ToolbarTargetMenu : public ControlTest {
 protected:
  // A frame whose view comes to be owned by a code-export patcher synced
  // to that remote.
  TestQuox *openWithQuox(t_atom_long synced = -1) {
    // The frame is made first, because the view must exist before it can be given an owner.
    makeFrame("ctlgroup", true);
    TestQuox *q = newQuox();
    q->synced = synced;
    object_attr_setobj(&view->ob, gensym("owner"), &q->ob);
    openWindow("ctlgroup");
    return q;
  }
  // Takes the patcher out of the view before the base class cleans up, so the view holds no
  // pointer to it while the objects go. The view may be null if a test stopped early.
  void TearDown() override {
    if (view) view->owner = nullptr;
    ControlTest::TearDown();
  }
  // The items are filled in by the first paint, so a menu fresh from the lookup would still be
  // empty; the snapshot forces that paint.
  ToolbarQUOXTargetMenuComponent *targetMenu() {
    auto *m = controlOf<ToolbarQUOXTargetMenuComponent>(frame->getBottomToolbar(), "ctl_target");
    if (m) m->createComponentSnapshot(m->getLocalBounds());  // the first paint fills it
    return m;
  }
  // Separators become "-", so a comparison checks their places as well as the texts.
  static std::vector<std::string> texts(const ToolbarQUOXTargetMenuComponent &m) {
    std::vector<std::string> out;
    for (const MenuItem &i : m.getItems()) out.push_back(i.separator ? "-" : i.text.toStdString());
    return out;
  }
};

TEST_F(ToolbarTargetMenu, NoRemotesGiveOneItemThatSendsNothing) {
  openWithQuox();
  auto *m = targetMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(texts(*m), (std::vector<std::string>{"No Remotes to Sync"}));
  EXPECT_EQ(m->getSelectedIndex(), 0);
  chooseText("No Remotes to Sync");
  ui::click(*m, m->getLocalBounds().getCentre());
  // Proves that the click opened the menu; otherwise the empty sync log below would say nothing.
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_TRUE(syncs.empty());
}

TEST_F(ToolbarTargetMenu, ChoosingARemoteSyncsWithItsListPositionAndId) {
  // Pairs of id and label. They are set before the window opens, since the menu asks for them when
  // it is first painted.
  remotes = {{"r1", "Alpha"}, {"r2", "Beta"}, {"r3", "Gamma"}};
  openWithQuox();
  auto *m = targetMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(texts(*m), (std::vector<std::string>{"Sync to Remote", "Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(m->getSelectedIndex(), 0);
  EXPECT_EQ(m->getShownText(), "Sync to Remote");
  chooseText("Beta");
  ui::click(*m, m->getLocalBounds().getCentre());
  // The position counts remotes, not menu items: "Beta" is item 2 of the menu, behind the leading
  // "Sync to Remote", but remote 1 of the list.
  EXPECT_EQ(syncs, (std::vector<std::pair<long, std::string>>{{1, "r2"}}));
  chooseText("Sync to Remote");
  ui::click(*m, m->getLocalBounds().getCentre());
  EXPECT_EQ(syncs.size(), 1u) << "the leading item syncs nothing";
}

// Entries without a label are left out and separators take a place of
// their own: each choice still names the remote it shows.
TEST_F(ToolbarTargetMenu, LeftOutEntriesAndSeparatorsKeepEachChoiceOnItsRemote) {
  // Of these five entries r2 lacks a label and the fourth lacks an id, so both are left out, while
  // the separator keeps a place in the menu.
  remotes = {{"r1", "Alpha"}, {"r2", std::nullopt}, {"###separator###", std::nullopt}, {std::nullopt, "Nobody"},
             {"r5", "Epsilon"}};
  // Position 4 counts the entries that are left out, so it names r5.
  openWithQuox(4);
  auto *m = targetMenu();
  ASSERT_NE(m, nullptr);
  // With a remote synced there is no leading "Sync to Remote" item. "Epsilon" is therefore item 2
  // of the menu but position 4 of the list, and the sync must carry 4.
  EXPECT_EQ(texts(*m), (std::vector<std::string>{"Alpha", "-", "Epsilon"}));
  EXPECT_EQ(m->getShownText(), "Epsilon") << "the synced remote is selected";
  chooseText("Epsilon");
  ui::click(*m, m->getLocalBounds().getCentre());
  chooseText("Alpha");
  ui::click(*m, m->getLocalBounds().getCentre());
  EXPECT_EQ(syncs, (std::vector<std::pair<long, std::string>>{{4, "r5"}, {0, "r1"}}));
}

TEST_F(ToolbarTargetMenu, ARemoteListNotificationRebuildsTheMenuAndATargetChangeSelects) {
  remotes = {{"r1", "Alpha"}};
  TestQuox *q = openWithQuox();
  auto *m = targetMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(reinterpret_cast<t_quoxtargetmenu *>(m->getControlObject())->quoxpatcher, &q->ob)
      << "the view's new owner is kept";
  EXPECT_EQ(texts(*m), (std::vector<std::string>{"Sync to Remote", "Alpha"}));
  // A baseline, so the check below counts only the request caused by the notification and not
  // those made while opening.
  const long asked = menuAsks;
  remotes = {{"r1", "Alpha"}, {"r2", "Beta"}};
  object_notify(&q->ob, gensym("remotelist"), nullptr);
  EXPECT_EQ(menuAsks, asked + 1) << "a fresh answer";
  // Read without another paint: the notification itself has to rebuild the items.
  EXPECT_EQ(texts(*m), (std::vector<std::string>{"Sync to Remote", "Alpha", "Beta"}));
  // The new position is in place before the attribute changes, so the menu finds it when it reacts
  // to remotetarget.
  q->synced = 1;
  object_attr_setsym(&q->ob, gensym("remotetarget"), gensym("r2"));
  EXPECT_EQ(m->getShownText(), "Beta");
}

TEST_F(ToolbarTargetMenu, AViewWithoutACodeExportOwnerShowsNothing) {
  openWindow("ctlgroup");
  auto *m = targetMenu();
  ASSERT_NE(m, nullptr);
  auto *state = reinterpret_cast<t_quoxtargetmenu *>(m->getControlObject());
  EXPECT_EQ(state->quoxpatcher, nullptr);
  // targetMenu() has painted the menu by now, so it is empty for want of a patcher and not because
  // it was never filled.
  EXPECT_TRUE(m->getItems().empty());
  EXPECT_EQ(m->getShownText(), "");
}

}  // namespace
}  // namespace zel::test::frame

namespace zel::test::frame {
namespace {

// Rebuilding the toolbars frees every control with its item: each detaches
// from what it watched (run under the sanitizer build, a control left
// attached or a list not freed shows up there).
// The target menu forgets a freed view and its code-export patcher as the
// zoom menu does.
TEST_F(ToolbarTargetMenu, AFreedViewAndPatcherAreForgottenBeforeTheNextWindowChange) {
  TestQuox *q = openWithQuox();
  auto *m = targetMenu();
  ASSERT_NE(m, nullptr);
  auto *state = reinterpret_cast<t_quoxtargetmenu *>(m->getControlObject());
  ASSERT_EQ(state->quoxpatcher, &q->ob);
  auto *second = static_cast<TestView *>(object_alloc(class_findbyname(gensym("nobox"), gensym("frametestview"))));
  object_register(gensym("nobox"), symbol_unique(), second);
  object_attach_byptr(&state->base.ob, second);
  state->view = &second->ob;
  object_free(second);
  EXPECT_EQ(state->view, nullptr);
  // q leaves the fixture's list and the view's owner field before it is freed here, so that
  // nothing handles the dead pointer later on.
  made.erase(std::remove(made.begin(), made.end(), &q->ob), made.end());
  view->owner = nullptr;
  object_free(q);
  EXPECT_EQ(state->quoxpatcher, nullptr) << "forgotten on its free notification";
  // The window change finds the view again, but its owner is now null, so there is no patcher to
  // take from it.
  object_attr_setobj(gensym("zel")->s_thing, gensym("activewindow"), wind);
  EXPECT_EQ(state->view, &view->ob);
  EXPECT_EQ(state->quoxpatcher, nullptr) << "the view's owner is gone";
}

TEST_F(ToolbarTargetMenu, ToolbarsRebuiltManyTimesLeaveOnlyTheirLastControlsWatching) {
  remotes = {{"r1", "Alpha"}, {"r2", "Beta"}};
  TestQuox *q = openWithQuox(1);
  for (int i = 0; i < 40; ++i) {
    for (auto *t : {frame->getBottomToolbar(), frame->getTopToolbar()}) t->toolbarChanged();
    // targetMenu() has already painted the new menu, so this second paint must not ask for the
    // list again.
    if (auto *m = targetMenu()) m->createComponentSnapshot(m->getLocalBounds());
  }
  // The next four calls touch what the controls watch: the view, the code-export patcher, the
  // application and the patcher. A control from an earlier round that was still attached would be
  // called here after its end.
  object_attr_setfloat(&view->ob, gensym("zoomfactor"), 2.0);
  object_notify(&q->ob, gensym("remotelist"), nullptr);
  object_attr_setobj(gensym("zel")->s_thing, gensym("activewindow"), wind);
  object_attr_setsym(&patcher().ob, gensym("title"), gensym("Renamed"));
  auto *zoom = controlOf<ToolbarViewZoomMenuComponent>(frame->getBottomToolbar(), "ctl_zoom");
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->getShownText(), "200%");
  auto *m = targetMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getShownText(), "Beta");
  // The menu from opening and the 40 rebuilt ones ask once each, and the notification adds one
  // more, which makes 42. Freed menus still listening to the patcher would push the count higher.
  EXPECT_EQ(menuAsks, 40 + 2) << "one list for each menu made, and one after the notification";
}

}  // namespace
}  // namespace zel::test::frame
