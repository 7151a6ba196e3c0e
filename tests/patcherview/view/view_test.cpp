// The patcher view object: its creation forms, attributes, showing, its
// window on the desktop, event contexts, mouse listeners and small services.
#include <algorithm>

#include "app/ZelLookAndFeel.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherViewParts.h"
#include "patcher/jpatcher_internal.h"
#include "tests/patcherview/view/view_testing.h"
#include "uikit/ZelTopLevelWindow.h"
#include "zel/eventcontext.h"

namespace zel::test::view {
namespace {

namespace ui = zel::test::ui;

// Bounds are relative to a component's parent, so the conversion starts from the parent. Starting
// from c itself would add its offset twice.
juce::Rectangle<int> canvasBoundsIn(juce::Component &c, juce::Component &in) {
  return in.getLocalArea(c.getParentComponent(), c.getBounds());
}

// ---- creation

TEST_F(ViewTest, APatcherAloneGetsAWindowAndAFrame) {
  t_object *p = patcher();
  // With no window argument the view makes a "jwind" of its own and puts a frame in it. The checks
  // below tie view, window, frame and canvas together.
  t_patcherview *v = make(p);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->window, nullptr);
  EXPECT_EQ(object_classname(v->window), gensym("jwind"));
  EXPECT_NE(v->frame, nullptr);
  EXPECT_EQ(v->canvas->findParentComponentOfClass<PatcherFrameComponent>(), v->frame);
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("viewownswindow")), 1);
  EXPECT_EQ(object_method(&v->ob, gensym("getholder")), v->window);
  EXPECT_EQ(object_attr_getobj(&v->ob, gensym("patcher")), p);
}

TEST_F(ViewTest, AGivenWindowIsUsedAndOutlivesTheView) {
  TestWindow *w = testWindow();
  // The window is handed in as an object after its class name. The view then uses it without
  // owning it and makes no frame.
  t_patcherview *v = make(patcher(), {sym("jwind"), obj(w)});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->window, &w->ob);
  EXPECT_EQ(v->frame, nullptr);
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("viewownswindow")), 0);
  // The test frees the view itself, so the fixture must drop it first or teardown would free it a
  // second time.
  forget(v);
  freeobject(&v->ob);
  // Freeing a view must leave a window it was given alone; the window is still a valid object
  // here.
  EXPECT_FALSE(object_isnogood(&w->ob));
}

TEST_F(ViewTest, TheEmptySymbolGivesACanvasWithoutWindow) {
  // Several later tests make their view in this windowless form, which has a canvas and working
  // attributes but needs nothing on the desktop.
  t_patcherview *v = make(patcher(), {sym("")});
  ASSERT_NE(v, nullptr);
  EXPECT_NE(v->canvas, nullptr);
  EXPECT_EQ(v->window, nullptr);
  EXPECT_EQ(v->frame, nullptr);
  EXPECT_EQ(object_method(&v->ob, gensym("getholder")), nullptr);
}

TEST_F(ViewTest, CreationRefusesAMissingPatcher) {
  // A window class where the patcher belongs, and then no arguments at all: both must give null
  // and not a half-made view.
  t_atom a = sym("jwind");
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a), nullptr);
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("patcherview"), 0, nullptr), nullptr);
}

TEST_F(ViewTest, OnlyAPatcherWithAParentRetainsItsWindow) {
  t_object *top = patcher();
  t_object *child = patcher(top);
  ASSERT_EQ(jpatcher_get_parentpatcher(child), top);
  // "pvwind" is a window class whose objects are TestWindow records, so the casts below can read
  // the counters that the window keeps about calls made to it.
  t_patcherview *a = make(top, {sym("pvwind")});
  t_patcherview *b = make(child, {sym("pvwind")});
  ASSERT_NE(a->window, nullptr);
  ASSERT_NE(b->window, nullptr);
  // The top patcher's window is not retained; the child's is retained exactly once.
  EXPECT_EQ(reinterpret_cast<TestWindow *>(a->window)->retains, 0);
  EXPECT_EQ(reinterpret_cast<TestWindow *>(b->window)->retains, 1);
  // The window of another class is the view's but not a "jwind".
  EXPECT_EQ(object_attr_getlong(&b->ob, gensym("viewownswindow")), 0);
}

// One row for HelpRect: the help flag and the top left corner expected of the new canvas.
struct HelpCase {
  long ishelpfile;
  juce::Point<int> expected;
};

class HelpRect : public ViewTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpRect, HelpPatchersStartNearTheCorner) {
  t_object *p = patcher();
  // The patcher's own rectangle is at 300, 250 with size 200 by 150. As a help file it starts at
  // 100, 100 and keeps that size; otherwise the corner stays where the patcher put it.
  const double r[4] = {300, 250, 200, 150};
  jpatcher_set_rect(p, r);
  // The rectangle and the flag are both set before the view is made, because the canvas is checked
  // for the bounds it has right after creation.
  object_attr_setlong(p, gensym("ishelpfile"), GetParam().ishelpfile);
  t_patcherview *v = make(p, {sym("")});
  EXPECT_EQ(v->canvas->getBounds(), juce::Rectangle<int>(GetParam().expected.x, GetParam().expected.y, 200, 150));
}

INSTANTIATE_TEST_SUITE_P(Views, HelpRect,
                         ::testing::Values(HelpCase{1, {100, 100}}, HelpCase{0, {300, 250}}));

// ---- attributes

TEST_F(ViewTest, RefusedSettersChangeNothing) {
  t_patcherview *v = make(patcher());
  double before[4] = {0, 0, 0, 0};
  // The rectangle is read first, so that a refused setter can be shown to have left all four
  // values as they were and not just to have returned an error.
  ASSERT_EQ(object_attr_getdouble_array(&v->ob, gensym("rect"), 4, before), 4);
  double three[3] = {1, 2, 3};
  // Three numbers for a rectangle of four are refused as a whole; the first three are not taken
  // over.
  EXPECT_NE(object_attr_setdouble_array(&v->ob, gensym("rect"), 3, three), KERR_NONE);
  double after[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(&v->ob, gensym("rect"), 4, after);
  EXPECT_TRUE(std::equal(before, before + 4, after));

  double colour[4] = {1, 0, 0, 1};
  EXPECT_NE(object_attr_setdouble_array(&v->ob, gensym("bgcolor"), 4, colour), KERR_NONE);
  // A valid object, but neither a drawer controller nor a frame. Refusal must also leave the
  // fields in the record unchanged, so these are compared directly.
  t_object *stranger = patcher();
  PatcherFrameComponent *frame = v->frame;
  EXPECT_NE(object_attr_setobj(&v->ob, gensym("drawercontroller"), stranger), KERR_NONE);
  EXPECT_NE(object_attr_setobj(&v->ob, gensym("patcherframe"), stranger), KERR_NONE);
  EXPECT_EQ(v->drawercontroller, nullptr);
  EXPECT_EQ(v->frame, frame);
  EXPECT_EQ(object_attr_getobj(&v->ob, gensym("patcherframe")), frame);
}

TEST_F(ViewTest, LockedSetterLocksInTheEditorEdition) {
  t_object *p = patcher();
  // The outcome depends on this bit of the target flags being clear, so the test checks it first
  // and does not rely on the state other tests left.
  ASSERT_EQ(zel_target_flags_get() & 0x10, 0u);
  t_patcherview *v = make(p, {sym("")});
  ASSERT_EQ(object_attr_setlong(&v->ob, gensym("locked"), 0), KERR_NONE);
  ASSERT_EQ(object_attr_getlong(&v->ob, gensym("locked")), 0);
  EXPECT_FALSE(v->canvas->getLocked());
  // Attached after the view has been unlocked, so the client hears just the change to locked and
  // the count is one.
  client(v);
  EXPECT_EQ(object_attr_setlong(&v->ob, gensym("locked"), 1), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("locked")), 1);
  EXPECT_TRUE(v->canvas->getLocked());
  EXPECT_EQ(heardCount("attr_modified locked"), 1);
}

TEST_F(ViewTest, ScrollFlagsTakeOnlyOneInteger) {
  t_patcherview *v = make(patcher(), {sym("")});
  const long before = object_attr_getlong(&v->ob, gensym("enablehscroll"));
  t_atom f;
  // A float is refused even though 1.0 would convert without loss, and the old value stays.
  atom_setfloat(&f, 1.0);
  EXPECT_NE(object_attr_setvalueof(&v->ob, gensym("enablehscroll"), 1, &f), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("enablehscroll")), before);
  // Both names reach the same state: 5 written to "hashorizscroll" is stored as 1 and read back
  // through "enablehscroll". The viewport's scroll bar follows it.
  EXPECT_EQ(object_attr_setlong(&v->ob, gensym("hashorizscroll"), 5), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("enablehscroll")), 1);
  EXPECT_TRUE(v->canvas->getViewport()->isHorizontalScrollBarShown());
  EXPECT_EQ(object_attr_setlong(&v->ob, gensym("enablehscroll"), 0), KERR_NONE);
  EXPECT_FALSE(v->canvas->getViewport()->isHorizontalScrollBarShown());
}

TEST_F(ViewTest, AKioskWindowKeepsItsToolbars) {
  t_patcherview *v = shown(patcher());
  const long before = object_attr_getlong(&v->ob, gensym("toolbarvisible"));
  juce::Component *top = v->canvas->getTopLevelComponent();
  juce::Desktop::getInstance().setKioskModeComponent(top, false);
  // While the window is in kiosk mode the setter reports no error but changes nothing, so the
  // value has to be read back to see the difference.
  EXPECT_EQ(object_attr_setlong(&v->ob, gensym("toolbarvisible"), before ? 0 : 1), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("toolbarvisible")), before);
  // Kiosk mode belongs to the whole desktop, so it must be ended here. The same call then takes
  // effect, which shows that the mode was what held it back.
  juce::Desktop::getInstance().setKioskModeComponent(nullptr, false);
  EXPECT_EQ(object_attr_setlong(&v->ob, gensym("toolbarvisible"), before ? 0 : 1), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("toolbarvisible")), before ? 0 : 1);
}

TEST_F(ViewTest, DrawerWidthOfAFixedSizeWindowReachesTheDisplayEdge) {
  TestWindow *w = testWindow();
  t_patcherview *v = make(patcher(), {sym("jwind"), obj(w)});
  // The window gets its view by hand, since this one was made by the test and passed in.
  w->view = &v->ob;
  object_attr_setlong(&v->ob, gensym("drawerwidth"), 222);
  const double r[4] = {100, 50, 300, 200};
  // The setter takes a pointer to non-const doubles although the values are only passed in, hence
  // the cast.
  object_attr_setdouble_array(&v->ob, gensym("rect"), 4, const_cast<double *>(r));
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("drawerwidth")), 222);
  // From here the window cannot grow, and the stored 222 is no longer the answer: the width is
  // worked out from the display.
  w->hasgrow = 0;
  t_rect display{0, 0, 0, 0};
  // The display is looked up at the window's top right corner: x is 100 + 300 = 400 and y is 50.
  jmonitor_getdisplayrect_forpoint(1, &display, 400, 50);
  ASSERT_GT(display.width, 440);
  // The drawer starts 40 beyond the window's right edge, at 440, and runs to the end of the
  // display. On a display at x = 0 that is 1920 wide, the answer would be 1480.
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("drawerwidth")), (long)(display.x + display.width - 440));
}

TEST_F(ViewTest, UnclippedCanvasRectFollowsTheVisibleOne) {
  t_object *p = patcher();
  // A box far out makes the content larger than the window, which leaves room to scroll. Without
  // it the view could not move to 40, 30.
  box(p, 900, 900, 50, 20);
  t_patcherview *v = shown(p);
  const t_pt to{40, 30};
  v->canvas->scrollViewportTo(&to, false);
  double visible[4], unclipped[4];
  ASSERT_EQ(object_attr_getdouble_array(&v->ob, gensym("visiblecanvasrect"), 4, visible), 4);
  ASSERT_EQ(object_attr_getdouble_array(&v->ob, gensym("unclippedcanvasrect"), 4, unclipped), 4);
  EXPECT_TRUE(std::equal(visible, visible + 4, unclipped));
  EXPECT_DOUBLE_EQ(visible[0], 40);
  EXPECT_DOUBLE_EQ(visible[1], 30);
}

// ---- titles

struct TitleCase {
  const char *name;
  bool inBox;
  bool locked;
  const char *expected;  // null: "[" + the translated "sub patch" + "]"
};

class Titles : public ViewTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(Titles, ComeFromThePatcher) {
  t_object *p = patcher();
  // The box lives in another patcher and is written straight into the record of p. That makes p
  // look like a subpatcher without building a real one.
  t_object *holder = patcher();
  t_object *b = box(holder, 10, 10, 40, 20);
  auto *record = zel::patcher::asPatcher(p);
  record->name = gensym(GetParam().name);
  if (GetParam().inBox) record->box = b;
  t_patcherview *v = make(p, {sym("")});
  object_attr_setlong(&v->ob, gensym("locked"), GetParam().locked);
  t_symbol *title = object_attr_getsym(&v->ob, gensym("title"));
  // The borrowed box is taken out before the first check after it, because a failed ASSERT returns
  // at once and teardown would then find p still tied to a box of another patcher.
  record->box = nullptr;
  ASSERT_NE(title, nullptr);
  // The fallback text is translated by the same function the title uses, so the expectation holds
  // in whatever language is set.
  const std::string expected =
      GetParam().expected ? GetParam().expected : std::string("[") + str_tr("sub patch") + "]";
  EXPECT_EQ(std::string(title->s_name), expected);
}

// In a box the title is bracketed, as in "[synth]"; without a box the name stands as it is, even
// when empty. The locked column goes with the boxless rows.
INSTANTIATE_TEST_SUITE_P(Views, Titles,
                         ::testing::Values(TitleCase{"synth", true, false, "[synth]"},
                                           TitleCase{"", true, false, nullptr},
                                           TitleCase{"synth", false, true, "synth"},
                                           TitleCase{"", false, true, ""}));

TEST_F(ViewTest, ALongSubpatcherTitleIsNeverCut) {
  t_object *p = patcher();
  t_object *b = box(patcher(), 10, 10, 40, 20);
  // With its two brackets the title is 702 characters long, so a cut anywhere on the way would
  // show up in the comparison.
  const std::string name(700, 'x');
  auto *record = zel::patcher::asPatcher(p);
  record->name = gensym(name.c_str());
  record->box = b;
  t_patcherview *v = make(p, {sym("")});
  t_symbol *title = object_attr_getsym(&v->ob, gensym("title"));
  record->box = nullptr;
  EXPECT_EQ(std::string(title->s_name), "[" + name + "]");
}

// ---- selection answers

TEST_F(ViewTest, FontTargetIsTheSelectionElseThePatcher) {
  t_object *p = patcher();
  t_object *a = box(p, 10, 10, 40, 20);
  t_object *b = box(p, 100, 10, 40, 20);
  t_patcherview *v = make(p, {sym("")});
  // A count of zero and a null pointer ask the getter to allocate the atoms. The caller then owns
  // them and frees them with sysmem_freeptr.
  long n = 0;
  t_atom *out = nullptr;
  ASSERT_EQ(object_attr_getvalueof(&v->ob, gensym("fonttarget"), &n, &out), KERR_NONE);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getobj(out), p);
  sysmem_freeptr(out);

  // The boxes are given as b, a. The check below compares with what "selectedboxes" answers and
  // not with this order, so it asks just that both attributes agree.
  t_atom sel[2] = {obj(b), obj(a)};
  object_attr_setvalueof(&v->ob, gensym("selectedboxes"), 2, sel);
  // Both are reset before each reuse. Otherwise the getter would be handed the memory that was
  // freed a moment ago.
  n = 0, out = nullptr;
  ASSERT_EQ(object_attr_getvalueof(&v->ob, gensym("fonttarget"), &n, &out), KERR_NONE);
  ASSERT_EQ(n, 2);
  long m = 0;
  t_atom *selected = nullptr;
  object_attr_getvalueof(&v->ob, gensym("selectedboxes"), &m, &selected);
  ASSERT_EQ(m, 2);
  EXPECT_EQ(atom_getobj(out), atom_getobj(selected));
  EXPECT_EQ(atom_getobj(out + 1), atom_getobj(selected + 1));
  sysmem_freeptr(out);
  sysmem_freeptr(selected);

  // In a mapping mode there is no selection to speak of.
  v->ismappingenabled = 1;
  n = 0, out = nullptr;
  object_attr_getvalueof(&v->ob, gensym("selectedboxes"), &n, &out);
  EXPECT_EQ(n, 0);
  sysmem_freeptr(out);
  n = 0, out = nullptr;
  object_attr_getvalueof(&v->ob, gensym("fonttarget"), &n, &out);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getobj(out), p);
  sysmem_freeptr(out);
  v->ismappingenabled = 0;
}

// ---- a real window

TEST_F(ViewTest, AFileOpensInAWindowWithItsBoxesAndCords) {
  t_object *p = load("three_boxes.zelpat");
  ASSERT_NE(p, nullptr);
  t_patcherview *v = make(p);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->canvas->getBoxViews().size(), 3u);
  EXPECT_EQ(v->canvas->getCordViews().size(), 2u);

  object_method(&v->ob, gensym("vis"));
  settle();
  ZelTopLevelWindow *window = nullptr;
  // The view does not hand out its native window, so the desktop's components are searched for the
  // one whose owner is this view.
  for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    if (auto *w = dynamic_cast<ZelTopLevelWindow *>(juce::Desktop::getInstance().getComponent(i)))
      if (w->getOwner() == &v->ob) window = w;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(window->getName(), "three boxes");
  ASSERT_EQ(window->getContentComponent(), v->frame);
  EXPECT_EQ(v->canvas->findParentComponentOfClass<PatcherFrameComponent>(), v->frame);
  EXPECT_EQ(v->canvas->getViewport()->getViewedComponent(), v->canvas->getContentComponent());
  // The canvas fills the frame completely, with nothing beside it taking up room.
  EXPECT_EQ(v->canvas->getBounds(), v->frame->getLocalBounds());
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("visible")), 1);
  for (const auto &view : v->canvas->getBoxViews()) {
    double r[4];
    ASSERT_EQ(object_attr_getdouble_array(view->getObject(), gensym("patching_rect"), 4, r), 4);
    // A box's component reaches 7 canvas units beyond the box on each side. A box 50 wide at x =
    // 100 thus runs from 93 to 157 and is 64 wide. Both corners go through the zoom controller, as
    // the content has its own origin.
    const auto &zoom = v->canvas->getZoomController();
    const auto expected = juce::Rectangle<int>::leftTopRightBottom(
        zoom.canvasToContent(r[0] - 7, r[1] - 7).x, zoom.canvasToContent(r[0] - 7, r[1] - 7).y,
        zoom.canvasToContent(r[0] + r[2] + 7, r[1] + r[3] + 7).x, zoom.canvasToContent(r[0] + r[2] + 7, r[1] + r[3] + 7).y);
    // Sizes in pixels and in canvas units are equal only at zoom 1, so this line also checks that
    // the window opens unzoomed.
    EXPECT_EQ(expected.getWidth(), (int)r[2] + 14);
    EXPECT_EQ(canvasBoundsIn(*view, *v->canvas->getContentComponent()), expected);
  }
}

// ---- showing

TEST_F(ViewTest, ShowingTwiceCountsOneVisibleView) {
  t_object *p = patcher();
  t_patcherview *v = make(p, {sym("pvwind")});
  object_method(&v->ob, gensym("vis"));
  // The second showing still reaches the window, which counts two, but the patcher counts this
  // view once. If it were counted twice, the single "invis" below would leave the count at 1.
  object_method(&v->ob, gensym("vis"));
  EXPECT_EQ(zel::patcher::asPatcher(p)->visibleviews, 1);
  EXPECT_EQ(reinterpret_cast<TestWindow *>(v->window)->vises, 2);
  object_method(&v->ob, gensym("invis"));
  EXPECT_EQ(zel::patcher::asPatcher(p)->visibleviews, 0);
}

TEST_F(ViewTest, AWindowThatRefusesFocusEndsTheShowing) {
  juce::Component other;
  // Focus has to be somewhere else beforehand, or the test could not tell that the view did not
  // take it.
  ui::showOnDesktop(other, {600, 600, 100, 100});
  other.setWantsKeyboardFocus(true);
  other.grabKeyboardFocus();
  ui::pumpUntil([&] { return other.hasKeyboardFocus(false); });
  TestWindow *w = testWindow();
  // This window does not gain focus when it is shown.
  w->focusonvis = 0;
  t_patcherview *v = make(patcher(), {sym("jwind"), obj(w)});
  // The canvas is placed inside a component that is on the desktop, so it is not kept from focus
  // merely by being off screen.
  other.addAndMakeVisible(v->canvas);
  client(v);
  object_method(&v->ob, gensym("vis"));
  settle();
  // The showing ends early, before the view reports itself visible, and focus stays where it was.
  EXPECT_EQ(heardCount("attr_modified visible"), 0);
  EXPECT_TRUE(other.hasKeyboardFocus(false));
  // other is a local and goes away at the end of the test, while the canvas belongs to the view,
  // so the two are parted first.
  other.removeChildComponent(v->canvas);
}

TEST_F(ViewTest, ADefaultFocusBoxThatIsNotThereLeavesFocusOnTheCanvas) {
  t_object *p = patcher();
  box(p, 10, 10, 40, 20);
  // No box has this name, so the lookup at showing finds nothing and the canvas must take the
  // focus itself.
  object_attr_setsym(p, gensym("defaultfocusbox"), gensym("nobody"));
  t_patcherview *v = shown(p);
  // Focus arrives through the event loop, so the test pumps until it is there. Passing true counts
  // focus on a child of the canvas as well.
  ui::pumpUntil([&] { return v->canvas->hasKeyboardFocus(true); });
  EXPECT_TRUE(v->canvas->hasKeyboardFocus(true));
  EXPECT_EQ(object_method(&v->ob, gensym("hasfocus")), (void *)1);
}

TEST_F(ViewTest, PresentationIsPerView) {
  t_object *p = patcher();
  // Two views of one patcher: a change to the first must not reach the second through the patcher
  // they share.
  t_patcherview *a = make(p, {sym("")});
  t_patcherview *b = make(p, {sym("")});
  client(a);
  object_attr_setlong(&a->ob, gensym("presentation"), 1);
  EXPECT_EQ(object_attr_getlong(&a->ob, gensym("presentation")), 1);
  EXPECT_EQ(object_attr_getlong(&b->ob, gensym("presentation")), 0);
  EXPECT_TRUE(a->canvas->getPresentation());
  EXPECT_FALSE(b->canvas->getPresentation());
  object_attr_setlong(&a->ob, gensym("presentation"), 0);
  // Switching presentation on and off again changes the title each time, which gives two notices.
  EXPECT_EQ(heardCount("attr_modified title"), 2);
}

// ---- event contexts

struct Seen {
  t_atom_long cls = -1, code = -1;
  void take() {
    t_eventcontext *c = eventcontext_get();
    cls = c ? c->ec_class : -2;
    code = c ? c->ec_code : -2;
  }
};

TEST_F(ViewTest, AsynchronousMessagesAndTimersRunInAContextWithCodeZero) {
  Seen async, timer;
  // The callbacks write to locals of this test, so it must not return before both have run; the
  // pumping below waits for that.
  juce::MessageManager::callAsync([&] { async.take(); });
  struct T : juce::Timer {
    Seen *seen;
    void timerCallback() override {
      seen->take();
      // One tick is enough. It also keeps the timer from overwriting what was noted.
      stopTimer();
    }
  } t;
  t.seen = &timer;
  t.startTimer(5);
  ui::pumpUntil([&] { return async.cls != -1 && timer.cls != -1; });
  EXPECT_EQ(async.cls, EVENTCONTEXT_CLASS_UI);
  EXPECT_EQ(async.code, 0);
  EXPECT_EQ(timer.cls, EVENTCONTEXT_CLASS_UI);
  EXPECT_EQ(timer.code, 0);
}

TEST_F(ViewTest, ClicksAndCommandsRunInTheirContexts) {
  struct Pad : juce::Component {
    Seen seen;
    void mouseDown(const juce::MouseEvent &) override { seen.take(); }
  } pad;
  ui::showOnDesktop(pad, {100, 100, 80, 80});
  // The click is delivered through the event loop, hence the pumping before the result is read. A
  // click's context carries the code 512.
  ui::click(pad, {20, 20});
  ui::pump(20);
  EXPECT_EQ(pad.seen.cls, EVENTCONTEXT_CLASS_UI);
  EXPECT_EQ(pad.seen.code, 512);

  struct Target : juce::ApplicationCommandTarget {
    Seen seen;
    // No further target, so the search for one that handles the command ends here.
    ApplicationCommandTarget *getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID> &c) override { c.add(1); }
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo &info) override { info.shortName = "one";
      // JUCE marks a command as disabled before it asks for this information. Setting the flags to
      // 0 clears that mark, and without it perform would not be called.
      info.flags = 0;
    }
    bool perform(const InvocationInfo &) override {
      seen.take();
      return true;
    }
  } target;
  juce::ApplicationCommandTarget::InvocationInfo info(1);
  // Passing false invokes the command at once and not through a message, so nothing has to be
  // pumped before reading the code.
  EXPECT_TRUE(target.invoke(info, false));
  EXPECT_EQ(target.seen.code, 256);
}

TEST_F(ViewTest, AClickInAViewWindowCarriesItsWindowObject) {
  t_patcherview *v = shown(patcher());
  struct Pad : juce::Component {
    t_object *object = nullptr;
    t_atom_long code = -1;
    void mouseDown(const juce::MouseEvent &) override {
      // The context is valid just while the event is handled, so its fields are copied here and
      // compared after the click.
      if (t_eventcontext *c = eventcontext_get()) object = c->ec_object, code = c->ec_code;
    }
  } pad;
  pad.setBounds(5, 5, 40, 40);
  // The component is passed as a raw pointer. The view adds it to its canvas and makes it visible,
  // which the two checks below confirm.
  object_method(&v->ob, gensym("setchildcomponent"), &pad);
  EXPECT_EQ(pad.getParentComponent(), v->canvas);
  EXPECT_TRUE(pad.isVisible());
  ui::click(pad, {10, 10});
  ui::pump(20);
  EXPECT_EQ(pad.code, 512);
  // The context names the window object, not the view, although the click landed in a child of the
  // canvas.
  EXPECT_EQ(pad.object, v->window);
  // pad is a local, so it leaves the canvas before its scope ends.
  v->canvas->removeChildComponent(&pad);
}

TEST_F(ViewTest, ShutDownTakesTheJuceSideAway) {
  ASSERT_NE(dynamic_cast<ZelLookAndFeel *>(&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
  // Taken before the shut-down as a reference: it shows that messages do run in a UI context as
  // long as the JUCE side is up.
  Seen before;
  juce::MessageManager::callAsync([&] { before.take(); });
  ui::pumpUntil([&] { return before.cls != -1; });
  EXPECT_EQ(before.cls, EVENTCONTEXT_CLASS_UI);
  patcherview_uninitjuce();
  EXPECT_EQ(dynamic_cast<ZelLookAndFeel *>(&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
  Seen after;
  juce::MessageManager::callAsync([&] { after.take(); });
  ui::pumpUntil([&] { return after.cls != -1; });
  // After the shut-down just the absence of the UI context is asked for. Seen gives -2 when there
  // is no context at all, which passes as well.
  EXPECT_NE(after.cls, EVENTCONTEXT_CLASS_UI);
  // A second shut-down finds nothing left to delete.
  patcherview_uninitjuce();
  // The look and feel and the contexts serve the whole process, so they are set up again for the
  // tests that follow.
  patcherview_initjuce();
}

TEST_F(ViewTest, DeferredPaintRectanglesPostTheirLimit) {
  // Empties the console, so that the second take returns nothing but the line posted by the call
  // in between.
  console_.take();
  zel_set_maxdeferredpaintrects(8);
  const auto lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Max of 8 paint rectangles will be deferred");
  EXPECT_EQ(zel::patcherview::maxDeferredPaintRects(), 8);
}

// ---- mouse listeners

TEST_F(ViewTest, MouseListenersHearClicksInCanvasCoordinates) {
  t_object *p = patcher();
  t_patcherview *v = shown(p);
  std::vector<std::string> first, second;
  // Each client writes to its own list. With the fixture's shared one it would not be clear which
  // of the two had heard the click.
  Client *a = client(v);
  a->heard = &first;
  Client *b = client(v);
  b->heard = &second;
  EXPECT_EQ(object_method(&v->ob, gensym("addmouselistener"), a), nullptr);
  EXPECT_EQ(object_method(&v->ob, gensym("addmouselistener"), b), nullptr);
  auto *content = v->canvas->getContentComponent();
  // The click is made in content pixels and must be heard in canvas units, so the point 10, 10 is
  // converted one way here and by the view the other way.
  const auto origin = v->canvas->getZoomController().canvasToContent(10, 10);
  ui::click(*content, origin);
  ui::pump(20);
  // Other mouse messages may be in the list too, so the matching entries are counted and the whole
  // list is not compared.
  EXPECT_EQ(std::count(first.begin(), first.end(), "mousedown 10 10"), 1);
  EXPECT_EQ(std::count(second.begin(), second.end(), "mousedown 10 10"), 1);

  // Removal answers 0 when a listener was found and -1 when there was none. The latter holds for
  // an object that was not added and for one already removed.
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("removemouselistener"), a), 0);
  first.clear(), second.clear();
  ui::click(*content, origin);
  ui::pump(20);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(std::count(second.begin(), second.end(), "mousedown 10 10"), 1);
  t_object *stranger = patcher();
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("removemouselistener"), stranger), -1);
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("removemouselistener"), a), -1);
}

TEST_F(ViewTest, AtZoomTwoPixelsAreHalfCanvasUnits) {
  t_patcherview *v = shown(patcher());
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 2.0);
  const t_pt corner{0, 0};
  // Scrolled to the canvas origin, so that the points clicked below lie in the visible part.
  v->canvas->scrollViewportTo(&corner, false);
  settle();
  std::vector<std::string> seen;
  Client *c = client(v);
  c->heard = &seen;
  object_method(&v->ob, gensym("addmouselistener"), c);
  auto *content = v->canvas->getContentComponent();
  // The canvas origin need not be pixel 0, 0 of the content, so it is asked for.
  const auto zero = v->canvas->getZoomController().canvasToContent(0, 0);
  ui::click(*content, zero);
  // One pixel further at zoom 2 is 1 / 2 = 0.5 canvas units. Coordinates rounded to whole units
  // would report 0 or 1 here.
  ui::click(*content, zero + juce::Point<int>(1, 1));
  ui::pump(20);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "mousedown 0 0"), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "mousedown 0.5 0.5"), 1);
}

TEST_F(ViewTest, FreeingAViewDeletesItsMouseListeners) {
  t_patcherview *v = shown(patcher());
  Client *c = client(v);
  // The count covers the whole process, so the test compares with the value found here and not
  // with zero.
  const int before = zel::patcherview::liveMouseListeners();
  object_method(&v->ob, gensym("addmouselistener"), c);
  // Adding the same client again is not ignored: it makes a second listener, and freeing the view
  // has to delete both.
  object_method(&v->ob, gensym("addmouselistener"), c);
  EXPECT_EQ(zel::patcherview::liveMouseListeners(), before + 2);
  // The test frees the client itself, so it is struck from the fixture's list, or teardown would
  // free it again.
  clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [&](auto &pair) { return pair.first == c; }),
                 clients_.end());
  // The client stops listening to the view while both still exist; then the view is freed, and the
  // client last.
  object_detach_byptr(c, v);
  forget(v);
  freeobject(&v->ob);
  EXPECT_EQ(zel::patcherview::liveMouseListeners(), before);
  c->heard = nullptr;
  freeobject(&c->ob);
}

// ---- small services

struct DropOwner {
  t_object ob;
};

// Registers a new class on each call, unlike a cached one, so each call needs a name of its own.
// withInterest decides whether the class can answer the question about interest itself.
t_class *ownerClass(const char *name, bool withInterest) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(DropOwner), nullptr, 0);
  // The plus turns the lambda into a plain function pointer, which asMethod can take. The fixed
  // answer 5 is recognised again in the test.
  class_addmethod(c, zel::asMethod(+[](t_object *, t_object *, t_pt, long, t_atom *) -> long { return 5; }),
                  "dropfiles", atomtype_cant, 0);
  if (withInterest)
    class_addmethod(c, zel::asMethod(+[](t_object *, t_object *, t_pt, long, t_atom *) -> long { return 9; }),
                    "isinterestedinfiledrag", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// The view's methods declare their own type: called through invoke.
long drag(t_patcherview *v, const char *message) {
  method f = zgetfn(&v->ob, gensym(message));
  // A missing method gives -100, a value that no check expects, so it cannot pass for an answer of
  // 0.
  return f ? zel::invoke<long>(f, &v->ob, t_pt{1, 2}, 0L, static_cast<t_atom *>(nullptr)) : -100;
}

TEST_F(ViewTest, FileDragsGoToTheOwner) {
  t_patcherview *v = make(patcher(), {sym("")});
  // Without an owner both questions are answered 0.
  EXPECT_EQ(drag(v, "isinterestedinfiledrag"), 0);
  EXPECT_EQ(drag(v, "dropfiles"), 0);
  auto *plain = static_cast<t_object *>(object_alloc(ownerClass("pvdropowner", false)));
  object_attr_setobj(&v->ob, gensym("owner"), plain);
  // An owner with "dropfiles" but no method to ask about interest counts as interested, so the
  // view answers 1 on its behalf. The drop itself returns the owner's 5.
  EXPECT_EQ(drag(v, "isinterestedinfiledrag"), 1);
  EXPECT_EQ(drag(v, "dropfiles"), 5);
  EXPECT_EQ(drag(v, "dragenter"), 0);
  auto *asking = static_cast<t_object *>(object_alloc(ownerClass("pvdropowner2", true)));
  object_attr_setobj(&v->ob, gensym("owner"), asking);
  // Once the owner has a method for it, its own answer 9 comes through unchanged.
  EXPECT_EQ(drag(v, "isinterestedinfiledrag"), 9);
  // The view lets go of the owner before the objects are freed, so it is not left with a pointer
  // to freed memory.
  object_attr_setobj(&v->ob, gensym("owner"), nullptr);
  freeobject(plain);
  freeobject(asking);
}

TEST_F(ViewTest, OnlyTheMainViewClosesTheWindow) {
  TestWindow *w = testWindow();
  t_patcherview *main = make(patcher(), {sym("jwind"), obj(w)});
  t_patcherview *tab = make(patcher(), {sym("jwind"), obj(w)});
  // Two views share one window, and the window names the first as its main view. This is what
  // decides whose "wclose" may close it.
  w->assoc = &main->ob;
  // From the other view the request answers null and does not reach the window, whose count of
  // closings stays 0.
  EXPECT_EQ(object_method(&tab->ob, gensym("wclose")), nullptr);
  EXPECT_EQ(w->closes, 0);
  EXPECT_EQ(object_method(&main->ob, gensym("wclose")), (void *)1);
  EXPECT_EQ(w->closes, 1);
  w->assoc = nullptr;
}

TEST_F(ViewTest, SelectLeavesFocusWhenTheFocusComponentIsHidden) {
  t_patcherview *v = shown(patcher());
  juce::Component focusable;
  focusable.setWantsKeyboardFocus(true);
  // Added without being made visible. A hidden component cannot take keyboard focus, and that is
  // the case under test.
  v->canvas->addChildComponent(focusable);
  v->canvas->setFocusComponent(&focusable);
  juce::Component other;
  ui::showOnDesktop(other, {700, 600, 50, 50});
  other.setWantsKeyboardFocus(true);
  other.grabKeyboardFocus();
  ui::pumpUntil([&] { return other.hasKeyboardFocus(false); });
  // The view has a focus component but it is hidden, so selecting must leave the focus alone and
  // not move it elsewhere.
  object_method(&v->ob, gensym("select"));
  ui::pump(30);
  EXPECT_TRUE(other.hasKeyboardFocus(false));
  // The view's pointer to the local component is cleared, and the component removed, before it
  // goes out of scope.
  v->canvas->setFocusComponent(nullptr);
  v->canvas->removeChildComponent(&focusable);
}

TEST_F(ViewTest, TemporaryWindowsFollowTheApplicationForOneShowing) {
  t_patcherview *v = make(patcher(), {sym("pvwind")});
  std::vector<std::string> log;
  TestWindow *temp = testWindow();
  temp->log = &log;
  object_method(&v->ob, gensym("vis"));
  object_method(&v->ob, gensym("addtempwindow"), temp);
  // The list keeps duplicates: the window is in it twice and gets "vis" twice when the application
  // becomes active.
  object_method(&v->ob, gensym("addtempwindow"), temp);
  object_method(&v->ob, gensym("processactive"), (void *)1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "vis"), 2);
  // Removes one of the two entries, so that deactivating sends a single "invis".
  object_method(&v->ob, gensym("removetempwindow"), temp);
  log.clear();
  object_method(&v->ob, gensym("processactive"), (void *)0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "invis"), 1);
  // Hiding the view empties the list. After the next showing the application's activation reaches
  // no temporary window, although one entry had not been removed.
  object_method(&v->ob, gensym("invis"));
  object_method(&v->ob, gensym("vis"));
  log.clear();
  object_method(&v->ob, gensym("processactive"), (void *)1);
  EXPECT_TRUE(log.empty());
  // The view does not own these windows: dropping them from its list must not free them.
  EXPECT_FALSE(object_isnogood(&temp->ob));
}

TEST_F(ViewTest, FindingTheViewUnderAPoint) {
  t_object *p = patcher();
  t_object *b = box(p, 40, 40, 60, 30);
  t_patcherview *v = shown(p);
  BoxComponent *view = v->canvas->boxComponentFromBox(b);
  ASSERT_NE(view, nullptr);
  // The point lies on a box, so the component found there is a box's and the search has to go up
  // from it to the view. The coordinates are those of the screen.
  const auto centre = view->getScreenBounds().getCentre();
  EXPECT_EQ(patcherview_findpatcherview(centre.x, centre.y), &v->ob);
  juce::Component plain;
  ui::showOnDesktop(plain, {1500, 800, 60, 60});
  // This point is inside a desktop component that belongs to no view, so the answer is null.
  EXPECT_EQ(patcherview_findpatcherview(1520, 820), nullptr);
  EXPECT_EQ(patcherview_get_jgraphics(&v->ob), nullptr);
  EXPECT_EQ(patcherview_get_jgraphics(nullptr), nullptr);
  // A null view is handled by both functions: the getter gives null and the setter an error code.
  EXPECT_NE(patcherview_set_jgraphics(nullptr, nullptr), KERR_NONE);
}


// ---- messages not built yet

// Every record still holding a not-built body answers failure and posts
// nothing; so do a few of them named, whatever the walk finds.
TEST_F(ViewTest, NoMessageAnswersSuccessWithoutABody) {
  t_patcherview *v = make(patcher(), {sym("")});
  ASSERT_NE(v, nullptr);
  t_class *c = class_findbyname(gensym("nobox"), gensym("patcherview"));
  ASSERT_NE(c, nullptr);
  // Emptied once here. The check at the end then covers the whole walk and the named messages
  // together.
  console_.take();
  int objects = 0, codes = 0;
  // Goes through the class's own method table, so a message that gets a real body drops out of the
  // walk by itself.
  for (t_atom_long i = 0; i < c->method_count; ++i) {
    const t_messlist &m = c->methods[i];
    if (!m.selector) continue;
    SCOPED_TRACE(m.selector->s_name);
    // The function pointer tells which kind of record it is: the ones that answer with an object
    // must give null, and those that answer with a code -1.
    if (m.function == zel::asMethod(zel::patcherview::notBuiltObject)) {
      ++objects;
      EXPECT_EQ(object_method(&v->ob, m.selector), nullptr);
    } else if (m.function == zel::asMethod(zel::patcherview::notBuiltCode)) {
      ++codes;
      EXPECT_EQ((t_ptr_int)object_method(&v->ob, m.selector), -1);
    }
  }
  // Guards against a walk that matched nothing and so checked nothing. Once no record of one kind
  // is left, its count is 0 and this expectation has to change.
  EXPECT_GT(objects, 0);
  EXPECT_GT(codes, 0);
  // These are called by name whatever function their record holds. When one of them gets a body,
  // its expected answer must be changed here.
  const struct {
    const char *name;
    t_ptr_int answer;
  } named[] = {{"toolbarclick", -1}, {"getzoomedimage", 0}, {"listprototypes", 0}};
  for (const auto &n : named) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ((t_ptr_int)object_method(&v->ob, gensym(n.name)), n.answer);
  }
  EXPECT_TRUE(console_.lines().empty());
}

}  // namespace
}  // namespace zel::test::view
