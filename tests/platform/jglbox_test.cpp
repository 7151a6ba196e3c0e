// A GL box's native window: made with the box's view, kept over the box as
// the window moves and the canvas scrolls, hidden until the owner shows it,
// handing clicks on to the box, and living exactly as long as its
// component.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/core/object_register_internal.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "platform/GLBoxComponent.h"
#include "tests/platform/glbox_testing.h"
#include "tests/platform/hostwindow_testing.h"
#include "zel/host/method.h"

namespace {

namespace ui = zel::test::ui;
namespace gb = zel::test::glbox;
namespace hx = zel::test::hostx;
using zel::platform::GLBoxComponent;

// The tests build the patcher, view and window themselves through the helpers below, since some
// need boxes but no view. Whatever a test leaves standing, TearDown takes down.
class GLBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { gb::startWorld(); }

  void TearDown() override {
    // The view goes before the patcher it shows. The scale factor belongs to the whole desktop, so
    // a test that sets 2.0 would pass it on to the next one if it were not put back here. The last
    // pump lets messages still under way arrive before another test starts.
    closeView();
    if (patcher_) object_free(patcher_);
    patcher_ = nullptr;
    juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
    ui::pump(30);
  }

  void closeView() {
    // The canvas belongs to the view, not to the window, so it is taken out before the view is
    // freed. Both pointers are cleared afterwards, which lets a test close the view itself, or
    // show a second one, and still leave TearDown to call this again.
    if (window_ && view_) window_->removeChildComponent(view_->canvas);
    if (view_) object_free(&view_->ob);
    view_ = nullptr;
    window_.reset();
  }

  // A patcher holding one box of the class, shown in a window.
  t_object *boxInShownView(const char *zelclass = "glboxtest", bool locked = false, int width = 400,
                           int height = 300) {
    patcher_ = gb::newPatcher(locked);
    // The box is made before the view, so the view finds it in the patcher from the start.
    t_object *box = gb::newBox(patcher_, zelclass, 40, 30, 120, 80);
    showView(width, height);
    return box;
  }

  // The patcher's view, its canvas shown in a window at (50, 50).
  void showView(int width, int height) {
    view_ = zel::patcherview::patcherview_new(patcher_);
    window_ = std::make_unique<juce::Component>();
    window_->setOpaque(true);
    window_->addAndMakeVisible(view_->canvas);
    view_->canvas->setBounds(0, 0, width, height);
    // The canvas fills the window from its corner, so canvas and window share one origin until the
    // canvas scrolls.
    ui::showOnDesktop(*window_, {50, 50, width, height});
    ui::pump(80);
  }

  GLBoxComponent *componentOf(t_object *box) {
    // Null comes back both when the view has no component for the box and when it is of another
    // class, so callers check the result before using it. A view must be standing, because the
    // question goes to it.
    juce::Component *c = nullptr;
    object_method(&view_->ob, gensym("getcontainedcomponent"), box, &c);
    return dynamic_cast<GLBoxComponent *>(c);
  }

  // Shown by the owner: the native window, once X maps it (else 0).
  static unsigned long shownWindow(t_object *gl) {
    setvisible(gl, 1);
    // The window is asked for after the owner has shown it. Mapping happens in the X server, later
    // than the call, hence the polling; on a timeout the caller gets 0 and must stop there.
    const unsigned long w = gb::nativeWindowOf(gl);
    return ui::pumpUntil([&] { return hx::isMapped(w); }) ? w : 0;
  }

  static void setvisible(t_object *gl, long v) { object_method(gl, gensym("setvisible"), (void *)(t_ptr_int)v); }

  static void setrect(t_object *gl, t_rect r) {
    // The rectangle is passed by value and so cannot travel as one of object_method's
    // pointer-sized arguments. The method is looked up and called with its real signature instead.
    method fn = zgetfn(gl, gensym("setrect"));
    // A failed assertion returns from this helper alone; the calling test goes on.
    ASSERT_NE(fn, nullptr);
    zel::invoke<void>(fn, gl, r);
  }

  // The native window's root bounds and the component's screen bounds agree.
  static void expectOver(unsigned long w, juce::Component &c) {
    int x = 0, y = 0, width = 0, height = 0;
    // Without a geometry there is nothing to compare, so the helper stops here. Both rectangles
    // are in screen coordinates, which agree only at a scale factor of 1.
    ASSERT_TRUE(hx::geometry(w, x, y, width, height));
    EXPECT_EQ(juce::Rectangle<int>(x, y, width, height), c.getScreenBounds());
  }

  t_object *patcher_ = nullptr;
  t_patcherview *view_ = nullptr;
  std::unique_ptr<juce::Component> window_;
  // It collects console lines during the whole test. A test that cares about one call takes the
  // earlier lines out first.
  zel::test::TestConsole console_;
};

TEST_F(GLBoxTest, ANullOwnerGivesNoObject) {
  EXPECT_EQ(object_new(gensym("nobox"), gensym("jglbox"), nullptr), nullptr);
}

TEST_F(GLBoxTest, TheNativeWindowLiesOverTheBoxAndStaysHiddenUntilShown) {
  t_object *box = boxInShownView();
  t_object *gl = gb::jglboxOf(box);
  ASSERT_NE(gl, nullptr);
  GLBoxComponent *c = componentOf(box);
  ASSERT_NE(c, nullptr);
  const unsigned long w = gb::nativeWindowOf(gl);
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(hx::windowExists(w));
  EXPECT_EQ(hx::parentWindow(w), ui::xWindowOf(*window_)) << "a child of the patcher window";
  // That something does not happen cannot be waited for, so the loop runs for a fixed time in
  // which a window mapped by mistake would show up.
  ui::pump(50);
  EXPECT_FALSE(hx::isMapped(w));
  EXPECT_FALSE(c->isVisible());

  setvisible(gl, 1);
  ASSERT_TRUE(ui::pumpUntil([&] { return hx::isMapped(w); }));
  expectOver(w, *c);
  // Inside the box view, which the box's rectangle and its margin make.
  BoxComponent *boxView = view_->canvas->boxComponentFromBox(box);
  ASSERT_NE(boxView, nullptr);
  EXPECT_TRUE(boxView->getScreenBounds().contains(c->getScreenBounds()));
  // An empty rectangle could pass the containment check above, so the size is checked by itself.
  EXPECT_FALSE(c->getScreenBounds().isEmpty());

  setvisible(gl, 0);
  EXPECT_TRUE(ui::pumpUntil([&] { return !hx::isMapped(w); }));
}

TEST_F(GLBoxTest, SetRectPlacesTheWindowWithTruncatedValues) {
  t_object *box = boxInShownView();
  t_object *gl = gb::jglboxOf(box);
  GLBoxComponent *c = componentOf(box);
  ASSERT_NE(c, nullptr);
  setvisible(gl, 1);
  const unsigned long w = gb::nativeWindowOf(gl);
  // The rectangle given to setrect, the component bounds it must lead to, and whether a window of
  // that size is mapped at all.
  struct Case {
    t_rect given;
    juce::Rectangle<int> bounds;
    bool mapped;
  };
  // Truncation goes towards zero: 10.9 becomes 10, and -3.7 becomes -3 where rounding down would
  // give -4. The limit 1 << 29 is 536870912, so 4 plus the greatest width still fits an int, and
  // in the last case the right edge falls at exactly 0.
  const Case cases[] = {
      {{10.9, 5.2, 50.7, 30.999}, {10, 5, 50, 30}, true},
      {{-3.7, 2.5, 20.2, 10.8}, {-3, 2, 20, 10}, true},
      // Negative sizes come to nothing instead of a toolkit assertion.
      {{1, 1, -5, -4}, {1, 1, 0, 0}, false},
      // Far beyond reach, held where the toolkit's sums cannot overflow.
      {{4, 4, 1e12, 8}, {4, 4, 1 << 29, 8}, true},
      {{-1e12, 4, 1e12, 8}, {-(1 << 29), 4, 1 << 29, 8}, true},
  };
  // The cases run in order on one component. The empty third one must therefore unmap the window,
  // and the fourth must bring it back without another setvisible.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.bounds.toString());
    setrect(gl, k.given);
    EXPECT_EQ(c->getBounds(), k.bounds);
    ASSERT_TRUE(ui::pumpUntil([&] { return hx::isMapped(w) == k.mapped; }));
    // X keeps window sizes in 16 bits, so a width of 536870912 cannot come back from the server.
    // The widest case is checked on the component only.
    if (k.mapped && k.bounds.getWidth() < 1000) expectOver(w, *c);
  }
  // Far out, the window stays far out instead of wrapping round into view.
  setrect(gl, {70000, 5, 40, 30});
  ui::pump(30);
  int x = 0, y = 0;
  ASSERT_TRUE(hx::originIn(w, ui::xWindowOf(*window_), x, y));
  EXPECT_GE(x, 32767);
}

TEST_F(GLBoxTest, ASecondViewWhileOneIsActivePostsAnErrorAndReplacesTheComponent) {
  t_object *box = boxInShownView();
  t_object *gl = gb::jglboxOf(box);
  // Once the second view has come, this address is only compared and no longer followed, as the
  // component behind it has been replaced.
  GLBoxComponent *first = componentOf(box);
  const unsigned long before = gb::nativeWindowOf(gl);
  ASSERT_NE(first, nullptr);
  // Lines from setting up are dropped, so the error found below comes from the second
  // newpatcherview.
  console_.take();
  object_method(gl, gensym("newpatcherview"), &view_->ob);
  bool posted = false;
  for (auto &line : console_.take()) posted = posted || line.text == "ERROR GLBoxComponent should be NULL";
  EXPECT_TRUE(posted);
  GLBoxComponent *second = componentOf(box);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // The jglbox must hand out the new component's window, not the one it remembered from the first.
  EXPECT_EQ(gb::nativeWindowOf(gl), second->nativeView().window());
  EXPECT_NE(gb::nativeWindowOf(gl), before);
}

// The box views tell their boxes of screen moves too: a box whose jglbox is
// gone hears only those, so the jglbox's own reports are what one box hears
// beyond the other.
TEST_F(GLBoxTest, MovingTheWindowOrScrollingTheCanvasTellsTheOwner) {
  patcher_ = gb::newPatcher();
  // A box far out makes the canvas scroll.
  gb::newBox(patcher_, "glboxquiet", 1200, 1000, 40, 20);
  t_object *box = gb::newBox(patcher_, "glboxtest", 40, 30, 120, 80);
  t_object *bare = gb::newBox(patcher_, "glboxtest", 200, 30, 120, 80);
  showView(400, 300);
  // This jglbox is freed only after the view is shown, so its box still has a box view and hears
  // what that view reports.
  gb::freeJglboxOf(bare);
  t_object *gl = gb::jglboxOf(box);
  GLBoxComponent *c = componentOf(box);
  ASSERT_NE(c, nullptr);
  const unsigned long w = shownWindow(gl);
  ASSERT_NE(w, 0u);
  // Other kinds of event are passed over, and each one counted must name the view it came from.
  // The pair holds the reports to the box with a jglbox first, then those to the box without.
  auto counts = [&] {
    long own = 0, other = 0;
    for (auto &h : gb::heard()) {
      if (h.what != "boxscreenrectchanged") continue;
      EXPECT_EQ(h.view, &view_->ob);
      if (h.box == box) ++own;
      if (h.box == bare) ++other;
    }
    return std::make_pair(own, other);
  };

  // Showing the window has already caused reports; they must not count towards the move.
  gb::heard().clear();
  window_->setTopLeftPosition(130, 90);
  ui::pump(80);
  auto moved = counts();
  EXPECT_GT(moved.first, moved.second) << "the jglbox told its owner of the window's move";
  // The native window follows later than the component, so its position is polled. The component
  // is asked again each time round, because it may still be moving too.
  ASSERT_TRUE(ui::pumpUntil([&] {
    int x = 0, y = 0, wd = 0, ht = 0;
    return hx::geometry(w, x, y, wd, ht) && juce::Point<int>(x, y) == c->getScreenPosition();
  }));

  gb::heard().clear();
  const auto screenBefore = c->getScreenPosition();
  t_pt to{30, 20};
  object_method(&view_->ob, gensym("scrollto"), &to, (void *)0);
  ui::pump(80);
  // If the canvas had not moved, the counts below would say nothing about scrolling.
  ASSERT_NE(c->getScreenPosition(), screenBefore) << "the canvas scrolled";
  auto scrolled = counts();
  EXPECT_GT(scrolled.first, scrolled.second) << "the jglbox told its owner of the scroll";
  // Within the window the child follows the box.
  int x = 0, y = 0;
  ASSERT_TRUE(hx::originIn(w, ui::xWindowOf(*window_), x, y));
  // Both points are the component's corner measured from the patcher window: one as the X server
  // has it, the other worked out by the toolkit.
  EXPECT_EQ(juce::Point<int>(x, y), window_->getLocalPoint(c, juce::Point<int>()));
}

TEST_F(GLBoxTest, AnOwnerWithoutTheMethodHearsNothing) {
  t_object *box = boxInShownView("glboxquiet");
  ASSERT_NE(componentOf(box), nullptr);
  console_.take();
  gb::heard().clear();
  // A move, a hide and a show are the changes that an owner with the methods is told of in the
  // other tests.
  window_->setTopLeftPosition(140, 100);
  view_->canvas->setVisible(false);
  view_->canvas->setVisible(true);
  ui::pump(100);
  EXPECT_TRUE(gb::heard().empty());
  // Looked up without an error: nothing reaches the console.
  EXPECT_TRUE(console_.take().empty());
}

TEST_F(GLBoxTest, HidingAndShowingTheViewsComponentTellsTheOwnerInOrder) {
  t_object *box = boxInShownView();
  t_object *gl = gb::jglboxOf(box);
  const unsigned long w = shownWindow(gl);
  ASSERT_NE(w, 0u);
  // The first showing is left out, so the list below starts with the hide.
  gb::heard().clear();
  view_->canvas->setVisible(false);
  // The window must really be unmapped before the view is shown again; otherwise the wait for a
  // mapped window could succeed on the old state.
  EXPECT_TRUE(ui::pumpUntil([&] { return !hx::isMapped(w); })) << "the window hides with the view";
  view_->canvas->setVisible(true);
  EXPECT_TRUE(ui::pumpUntil([&] { return hx::isMapped(w); }));
  // Screen moves may be reported in between and are filtered out. The whole list is compared, so a
  // repeated report fails as well as a wrong order.
  std::vector<std::string> order;
  for (auto &h : gb::heard())
    if (h.what == "patcherview_vis" || h.what == "patcherview_invis") order.push_back(h.what);
  EXPECT_EQ(order, (std::vector<std::string>{"patcherview_invis", "patcherview_vis"}));
}

TEST_F(GLBoxTest, ARightClickOnTheNativeWindowReachesTheBox) {
  t_object *box = boxInShownView("glboxtest", true);
  t_object *gl = gb::jglboxOf(box);
  GLBoxComponent *c = componentOf(box);
  ASSERT_NE(c, nullptr);
  const unsigned long w = shownWindow(gl);
  ASSERT_NE(w, 0u);
  int x = 0, y = 0, wd = 0, ht = 0;
  ASSERT_TRUE(hx::geometry(w, x, y, wd, ht));
  gb::heard().clear();
  // The geometry is in root coordinates, which is also what the simulated pointer takes. The
  // middle keeps clear of the edges, and the pump lets the motion arrive before the button goes
  // down.
  ui::xtestMoveTo(x + wd / 2, y + ht / 2);
  ui::pump(30);
  ui::xtestButton(3, true);
  ui::xtestButton(3, false);
  EXPECT_TRUE(ui::pumpUntil([] { return gb::heardCount("boxcontextmenu") == 1; }));
}

// What the box view hands its contained component must not come back.
TEST_F(GLBoxTest, EventsFromTheBoxViewAreNotForwardedAgain) {
  t_object *box = boxInShownView("glboxtest", true);
  t_object *gl = gb::jglboxOf(box);
  GLBoxComponent *c = componentOf(box);
  ASSERT_NE(c, nullptr);
  setvisible(gl, 1);
  BoxComponent *boxView = view_->canvas->boxComponentFromBox(box);
  ASSERT_NE(boxView, nullptr);
  auto source = juce::Desktop::getInstance().getMainMouseSource();
  const auto mods = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
  struct Case {
    juce::Component *origin;
    long heard;
  };
  // Both events name the component as their target and differ only in where they began. One that
  // began on the component is handed to the box view, and the box hears it once. One that began on
  // the box view has come from there already; handing it back would send it round in a circle, so
  // the box must hear nothing.
  const Case cases[] = {{c, 1}, {boxView, 0}};
  for (const Case &k : cases) {
    gb::heard().clear();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e(source, {5, 5}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, k.origin, now, {5, 5}, now, 1,
                             false);
    // The handler is called directly, without X, so the count can be read at once.
    c->mouseDown(e);
    EXPECT_EQ(gb::heardCount("boxcontextmenu"), k.heard) << (k.origin == c ? "own event" : "the box view's");
  }
}

// Unlocked, the box view presses its contained component itself.
TEST_F(GLBoxTest, AClickInAnUnlockedPatcherEndsInTheBoxView) {
  t_object *box = boxInShownView("glboxtest", false);
  t_object *gl = gb::jglboxOf(box);
  const unsigned long w = shownWindow(gl);
  ASSERT_NE(w, 0u);
  int x = 0, y = 0, wd = 0, ht = 0;
  ASSERT_TRUE(hx::geometry(w, x, y, wd, ht));
  ui::xtestMoveTo(x + wd / 2, y + ht / 2);
  ui::pump(30);
  // Press and release are pumped separately, so the press has run its full course before the
  // release comes.
  ui::xtestButton(1, true);
  ui::pump(50);
  ui::xtestButton(1, false);
  ui::pump(50);
  // A press passed back and forth between the two components would never get this far. That the
  // window and the component are still there shows that the click ended.
  EXPECT_TRUE(hx::windowExists(w));
  EXPECT_NE(componentOf(box), nullptr);
}

TEST_F(GLBoxTest, AtTwiceTheBackingPixelsTheContentsScaleIsTwo) {
  // The factor is set before anything is shown, so the window is opened at the doubled scale.
  juce::Desktop::getInstance().setGlobalScaleFactor(2.0f);
  t_object *box = boxInShownView("glboxtest", false, 300, 200);
  t_object *gl = gb::jglboxOf(box);
  GLBoxComponent *c = componentOf(box);
  ASSERT_NE(c, nullptr);
  const unsigned long w = shownWindow(gl);
  ASSERT_NE(w, 0u);
  EXPECT_DOUBLE_EQ(c->nativeView().contentsScale(), 2.0);
  int x = 0, y = 0, wd = 0, ht = 0;
  ASSERT_TRUE(hx::geometry(w, x, y, wd, ht));
  // X counts physical pixels and the component counts logical ones, so a component 100 wide needs
  // a window 200 wide.
  EXPECT_EQ(wd, 2 * c->getWidth());
  EXPECT_EQ(ht, 2 * c->getHeight());
}

TEST_F(GLBoxTest, NativeWindowWithoutAComponentWritesNothing) {
  patcher_ = gb::newPatcher();
  t_object *box = gb::newBox(patcher_, "glboxtest", 10, 10, 50, 50);
  t_object *gl = gb::jglboxOf(box);
  ASSERT_NE(gl, nullptr);
  // A made-up address, only compared and never followed: if it is still there after the call,
  // nothing was written.
  void *place = reinterpret_cast<void *>(0x1234);
  object_method(gl, gensym("nativewindow"), &place);
  EXPECT_EQ(place, reinterpret_cast<void *>(0x1234));
  // Nor do the others without a component.
  setvisible(gl, 1);
  setrect(gl, {1, 2, 3, 4});
  // A null place to write to must be harmless too; reaching the end of the test is the check.
  object_method(gl, gensym("nativewindow"), nullptr);
}

TEST_F(GLBoxTest, FreeingDetachesFromTheOwner) {
  patcher_ = gb::newPatcher();
  t_object *box = gb::newBox(patcher_, "glboxtest", 10, 10, 50, 50);
  // The record is read under the registration lock. A box with no record gives -1, which the first
  // assertion below rejects along with a count of 0.
  auto clients = [&] {
    std::lock_guard<std::recursive_mutex> hold(zel::registration::lock());
    t_reg_object *rec = zel::registration::recordOf(box);
    return rec ? (long)rec->clientcount : -1;
  };
  const long before = clients();
  ASSERT_GE(before, 1) << "the box's own jglbox is attached";
  // A second jglbox on the same box adds one client, and freeing it takes away just that one. The
  // box's own stays attached throughout.
  auto *gl = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jglbox"), box));
  ASSERT_NE(gl, nullptr);
  EXPECT_EQ(clients(), before + 1);
  object_free(gl);
  EXPECT_EQ(clients(), before);
}

// The window is the component's: it leaves a peer that goes and comes back
// with the next, and goes only with the component.
TEST_F(GLBoxTest, ClosingThePatcherWindowLeavesNoOrphanAndFreeingDestroysTheWindow) {
  t_object *box = boxInShownView();
  t_object *gl = gb::jglboxOf(box);
  setvisible(gl, 1);
  const unsigned long w = gb::nativeWindowOf(gl);
  // The number is noted now because the peer, and its X window with it, is gone once the component
  // leaves the desktop.
  const unsigned long oldPeer = ui::xWindowOf(*window_);
  ASSERT_TRUE(ui::pumpUntil([&] { return hx::isMapped(w); }));

  window_->removeFromDesktop();
  ui::pump(60);
  EXPECT_FALSE(hx::windowExists(oldPeer));
  ASSERT_TRUE(hx::windowExists(w)) << "parked, not destroyed with the peer";
  EXPECT_FALSE(hx::isMapped(w));

  ui::showOnDesktop(*window_, {60, 60, 400, 300});
  const unsigned long newPeer = ui::xWindowOf(*window_);
  // Nobody calls setvisible again: the owner's wish to show the window has to outlast the change
  // of peer.
  ASSERT_TRUE(ui::pumpUntil([&] { return hx::isMapped(w); }));
  EXPECT_EQ(hx::parentWindow(w), newPeer);
  EXPECT_EQ(gb::nativeWindowOf(gl), w) << "the same window, for a GL drawable on it";
  expectOver(w, *componentOf(box));

  // Freeing the view takes the component with it, and the native window must go at the same time.
  closeView();
  ui::pump(30);
  EXPECT_FALSE(hx::windowExists(w));
}

TEST_F(GLBoxTest, ZoomAndPresentationKeepTheWindowOverItsBox) {
  patcher_ = gb::newPatcher();
  // Only this box is in the presentation, at 60 by 40 instead of its 120 by 80 in the patcher.
  t_object *shown =
      gb::newBox(patcher_, "glboxtest", 40, 30, 120, 80, R"(,"presentation":1,"presentation_rect":[150,100,60,40])");
  t_object *left = gb::newBox(patcher_, "glboxtest", 40, 150, 60, 40);
  showView(500, 400);
  GLBoxComponent *a = componentOf(shown), *b = componentOf(left);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  setvisible(gb::jglboxOf(shown), 1);
  setvisible(gb::jglboxOf(left), 1);
  const unsigned long wa = gb::nativeWindowOf(gb::jglboxOf(shown)), wb = gb::nativeWindowOf(gb::jglboxOf(left));
  ASSERT_TRUE(ui::pumpUntil([&] { return hx::isMapped(wa) && hx::isMapped(wb); }));
  const int widthBefore = a->getWidth();

  // Unlike expectOver, this returns its answer, so it can be polled while the window catches up
  // without recording a failure at the first mismatch.
  auto over = [&](unsigned long w, juce::Component &c) {
    int x = 0, y = 0, wd = 0, ht = 0;
    return hx::geometry(w, x, y, wd, ht) && juce::Rectangle<int>(x, y, wd, ht) == c.getScreenBounds();
  };
  object_attr_setfloat(&view_->ob, gensym("zoomfactor"), 2.0);
  // Half as wide again is enough to know that the zoom has arrived, without relying on how margins
  // and rounding scale. Going back to 1.0 must restore the exact width.
  ASSERT_TRUE(ui::pumpUntil([&] { return a->getWidth() > widthBefore * 3 / 2; }));
  EXPECT_TRUE(ui::pumpUntil([&] { return over(wa, *a); }));
  object_attr_setfloat(&view_->ob, gensym("zoomfactor"), 1.0);
  ASSERT_TRUE(ui::pumpUntil([&] { return a->getWidth() == widthBefore; }));

  object_attr_setlong(&view_->ob, gensym("presentation"), 1);
  // The box left out of the presentation hides its window; the other's
  // follows its presentation rectangle.
  EXPECT_TRUE(ui::pumpUntil([&] { return !hx::isMapped(wb); }, 5000));
  // The box is 120 wide in the patcher and 60 in the presentation, so a width under 100 tells the
  // two apart.
  EXPECT_TRUE(ui::pumpUntil([&] { return hx::isMapped(wa) && over(wa, *a) && a->getWidth() < 100; }, 5000));
}

TEST_F(GLBoxTest, AJglboxOutlivingItsComponentAndAComponentOutlivingItsJglboxAreSafe) {
  t_object *box = boxInShownView();
  t_object *gl = gb::jglboxOf(box);
  ASSERT_NE(componentOf(box), nullptr);
  // The component goes with the view, whether or not "freepatcherview" came.
  closeView();
  void *place = reinterpret_cast<void *>(0x99);
  // The component is gone but the jglbox lives on with its box, so these calls must find nothing
  // to act on and leave the given place alone.
  object_method(gl, gensym("nativewindow"), &place);
  EXPECT_EQ(place, reinterpret_cast<void *>(0x99));
  setvisible(gl, 1);
  setrect(gl, {1, 2, 3, 4});

  // A jglbox freed while its component still shows tells nothing more.
  t_object *again = gb::newBox(patcher_, "glboxtest", 200, 30, 60, 40);
  // This view shows both boxes, so the jglbox from the first half gets a component again and
  // serves as the comparison below.
  showView(400, 300);
  GLBoxComponent *c = componentOf(again);
  ASSERT_NE(c, nullptr);
  gb::freeJglboxOf(again);
  gb::heard().clear();
  window_->setTopLeftPosition(120, 80);
  view_->canvas->setVisible(false);
  view_->canvas->setVisible(true);
  ui::pump(80);
  // The box views tell their boxes of screen moves themselves; showing and
  // hiding the view comes from the jglbox alone.
  long fromFreed = 0, fromOther = 0;
  // Without the second counter, a count of 0 could just mean that no reports were sent at all.
  for (auto &h : gb::heard())
    if (h.what == "patcherview_vis" || h.what == "patcherview_invis") ++(h.box == again ? fromFreed : fromOther);
  EXPECT_EQ(fromFreed, 0);
  EXPECT_GT(fromOther, 0) << "the other box, whose jglbox lives, still hears";
  EXPECT_EQ(componentOf(again), c) << "the view keeps its component";
}

}  // namespace
