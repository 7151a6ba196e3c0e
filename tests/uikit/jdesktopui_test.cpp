// Desktop overlays through their exported functions: the window they make,
// the fades a person sees over time, what the owner hears of the mouse and
// of painting, and the inputs that must change nothing.
#include "zel/jdesktopui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "uikit/DesktopUIComponent.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

struct Heard {
  std::string message;
  void *window;
  long modifiers;
  double x, y;
};

struct Owner {
  t_object ob;
  std::vector<Heard> *heard;
  t_jgraphics *paintedWith;
  bool graphicsAfterPaint;
};

std::vector<Heard> *g_heard = nullptr;

// Each name makes a function of its own, so a handler knows which message it was registered for,
// though its arguments do not tell it. Such a template argument needs an array with static
// storage, hence the named arrays below in place of string literals.
template <const char *Name>
void mouse(Owner *o, void *w, long mods, double x, double y) {
  o->heard->push_back({Name, w, mods, x, y});
}

constexpr const char kDown[] = "mousedown", kUp[] = "mouseup", kMove[] = "mousemove", kEnter[] = "mouseenter";

void paintOwner(Owner *o, t_jdesktopui *w) {
  // The context exists just during the paint. The stored pointer is later compared with null and
  // must not be drawn with. The fill covers the top left 50 by 50 square; the snapshot tests rely
  // on the rest staying empty.
  o->paintedWith = jdesktopui_get_jgraphics(w);
  o->heard->push_back({"paint", w, 0, 0, 0});
  jgraphics_set_source_rgba(o->paintedWith, 0, 0, 1, 1);
  jgraphics_rectangle(o->paintedWith, 0, 0, 50, 50);
  jgraphics_fill(o->paintedWith);
}

// Only the left half belongs to the window.
long hitLeftHalf(Owner *, t_jdesktopui *, long x, long) { return x < 50; }

t_class *ownerClass(bool withHittest) {
  static t_class *plain = nullptr, *hitting = nullptr;
  // c refers to the static that fits, so the assignment below fills that one and later calls
  // return it. Each of the two classes is thus made once, however many tests run.
  t_class *&c = withHittest ? hitting : plain;
  if (c) return c;
  c = class_new(withHittest ? "uikit_test_overlay_hit" : "uikit_test_overlay", nullptr, nullptr, sizeof(Owner),
                nullptr, 0);
  class_addmethod(c, zel::asMethod(mouse<kDown>), kDown, atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(mouse<kUp>), kUp, atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(mouse<kMove>), kMove, atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(mouse<kEnter>), kEnter, atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(paintOwner), "paint", atomtype_cant, 0);
  if (withHittest) class_addmethod(c, zel::asMethod(hitLeftHalf), "hittest", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  return c;
}

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
  }
  void TearDown() override {
    // Windows go before their owners, because they call the owners to paint and to report the
    // mouse. Both lists keep whatever was added, so a test must not destroy a window from make()
    // itself.
    for (t_jdesktopui *w : windows) jdesktopui_destroy(w);
    for (Owner *o : owners) freeobject(&o->ob);
    ui::pump(20);
  }
  Owner *owner(bool withHittest = false) {
    auto *o = static_cast<Owner *>(object_alloc(ownerClass(withHittest)));
    o->heard = &heard;
    owners.push_back(o);
    return o;
  }
  t_jdesktopui *make(t_object *o, t_rect r = {200, 150, 100, 80}) {
    t_jdesktopui *w = jdesktopui_new(o, 0, &r);
    windows.push_back(w);
    return w;
  }
  // The exported handle is the component's own address under another type; the tests use this to
  // look at state the exported functions do not show.
  static DesktopUIComponent &comp(t_jdesktopui *w) { return *reinterpret_cast<DesktopUIComponent *>(w); }
  static t_rect rectOf(t_jdesktopui *w) {
    // Starts at -1 so that a getter that writes nothing cannot be taken for a rectangle at the
    // origin.
    t_rect r{-1, -1, -1, -1};
    jdesktopui_getrect(w, &r);
    return r;
  }
  static bool same(const t_rect &a, const t_rect &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }

  std::vector<Heard> heard;
  std::vector<Owner *> owners;
  std::vector<t_jdesktopui *> windows;
};

TEST_F(Overlay, ANewWindowIsHiddenTransparentTemporaryAndDeafToKeys) {
  t_jdesktopui *w = make(&owner()->ob, {200.4, 150.6, 99.5, 80.2});
  // Each value is rounded by itself: 200.4 to 200, 150.6 to 151, 99.5 to 100 and 80.2 to 80.
  EXPECT_TRUE(same(rectOf(w), {200, 151, 100, 80})) << "whole pixels";
  DesktopUIComponent &c = comp(w);
  EXPECT_FALSE(c.isVisible());
  EXPECT_FALSE(c.isOpaque());
  // Fatal on failure, since getPeer() answers null for a component that is not on the desktop.
  ASSERT_TRUE(c.isOnDesktop());
  const int style = c.getPeer()->getStyleFlags();
  EXPECT_TRUE(style & juce::ComponentPeer::windowIsTemporary);
  EXPECT_TRUE(style & juce::ComponentPeer::windowIgnoresKeyPresses);
  EXPECT_EQ(c.getOpacity(), 1.0f);
}

TEST_F(Overlay, EveryFunctionAcceptsANullWindow) {
  t_rect r{1, 2, 3, 4};
  jdesktopui_destroy(nullptr);
  jdesktopui_setvisible(nullptr, 1);
  jdesktopui_setalwaysontop(nullptr, 1);
  jdesktopui_setrect(nullptr, &r);
  jdesktopui_setposition(nullptr, {5, 6});
  jdesktopui_setfadetimes(nullptr, 10, 10);
  jdesktopui_redraw(nullptr);
  jdesktopui_redrawrect(nullptr, &r);
  EXPECT_EQ(jdesktopui_get_jgraphics(nullptr), nullptr);
  // r still holds {1, 2, 3, 4} here, so the zeros checked below must have been written by this
  // call.
  jdesktopui_getrect(nullptr, &r);
  EXPECT_TRUE(same(r, {0, 0, 0, 0}));
}

TEST_F(Overlay, UnusableRectanglesLeaveTheWindowAsItWas) {
  t_jdesktopui *w = make(&owner()->ob);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  // In turn: an infinite position, one that is not a number, a width beyond the range of int, a
  // negative height, and a finite position far beyond that range.
  const t_rect bad[] = {{inf, 0, 10, 10}, {0, nan, 10, 10}, {0, 0, 1e12, 10}, {0, 0, 10, -5}, {-1e300, 0, 1, 1}};
  for (const t_rect &r : bad) {
    jdesktopui_setrect(w, &r);
    EXPECT_TRUE(same(rectOf(w), {200, 150, 100, 80}));
  }
  jdesktopui_setrect(w, nullptr);
  jdesktopui_setposition(w, {nan, 3});
  jdesktopui_setposition(w, {3, 1e15});
  EXPECT_TRUE(same(rectOf(w), {200, 150, 100, 80}));
  // A usable position still works after the refused ones: 10.6 becomes 11, 20.2 becomes 20, and
  // the size stays.
  jdesktopui_setposition(w, {10.6, 20.2});
  EXPECT_TRUE(same(rectOf(w), {11, 20, 100, 80}));
  t_jdesktopui *fresh = make(&owner()->ob, {nan, 0, 10, 10});
  const t_rect r = rectOf(fresh);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_LE(r.width, 1) << "no size of its own (X gives a window at least one pixel)";
}

TEST_F(Overlay, AFadeInRisesFromZeroToFullThenStops) {
  t_jdesktopui *w = make(&owner()->ob);
  jdesktopui_setfadetimes(w, 500, 300);
  jdesktopui_setvisible(w, 1);
  DesktopUIComponent &c = comp(w);
  EXPECT_TRUE(c.isVisible());
  EXPECT_EQ(c.getOpacity(), 0.0f);
  EXPECT_TRUE(c.isTimerRunning());
  ui::pump(250);
  // Half of the 500 has passed, so a steady rise would be near 0.5; the wide limits leave room for
  // a slow machine.
  EXPECT_GT(c.getOpacity(), 0.2f);
  EXPECT_LT(c.getOpacity(), 0.9f);
  ASSERT_TRUE(ui::pumpUntil([&] { return !c.isTimerRunning(); }, 2000));
  EXPECT_EQ(c.getOpacity(), 1.0f);
  // Already fully shown: a second show with a fade does nothing.
  jdesktopui_setvisible(w, 1);
  EXPECT_FALSE(c.isTimerRunning());
  EXPECT_EQ(c.getOpacity(), 1.0f);
}

TEST_F(Overlay, AFadeOutKeepsTheWindowUntilItEnds) {
  t_jdesktopui *w = make(&owner()->ob);
  jdesktopui_setvisible(w, 1);
  DesktopUIComponent &c = comp(w);
  EXPECT_EQ(c.getOpacity(), 1.0f) << "no fade-in time: at once";
  // The first time is for fading in, the second for fading out, so the hide below takes 200.
  jdesktopui_setfadetimes(w, 0, 200);
  jdesktopui_setvisible(w, 0);
  EXPECT_TRUE(c.isVisible());
  ui::pump(80);
  EXPECT_TRUE(c.isVisible());
  EXPECT_LT(c.getOpacity(), 1.0f);
  ASSERT_TRUE(ui::pumpUntil([&] { return !c.isVisible(); }, 2000));
  EXPECT_FALSE(c.isTimerRunning());
  // Shown again without a fade-in: full opacity.
  jdesktopui_setvisible(w, 1);
  EXPECT_TRUE(c.isVisible());
  EXPECT_EQ(c.getOpacity(), 1.0f);
  jdesktopui_setfadetimes(w, 0, 0);
  jdesktopui_setvisible(w, 0);
  EXPECT_FALSE(c.isVisible()) << "no fade-out time: hidden at once";
}

TEST_F(Overlay, AFadeTimeSetToZeroDuringTheFadeEndsIt) {
  t_jdesktopui *w = make(&owner()->ob);
  // Both times are far longer than the waits below, so a fade that ends there was ended by the
  // time set to zero. The first change leaves 5000 for fading out, which gives the second half a
  // long fade of its own.
  jdesktopui_setfadetimes(w, 5000, 5000);
  jdesktopui_setvisible(w, 1);
  DesktopUIComponent &c = comp(w);
  ui::pump(60);
  jdesktopui_setfadetimes(w, 0, 5000);
  ASSERT_TRUE(ui::pumpUntil([&] { return !c.isTimerRunning(); }, 1000));
  EXPECT_EQ(c.getOpacity(), 1.0f);
  jdesktopui_setvisible(w, 0);
  ui::pump(60);
  jdesktopui_setfadetimes(w, 0, 0);
  ASSERT_TRUE(ui::pumpUntil([&] { return !c.isVisible(); }, 1000));
  EXPECT_EQ(c.getOpacity(), 0.0f);
}

TEST_F(Overlay, TheOwnerHearsTheMouseWithProgramModifiers) {
  Owner *o = owner();
  t_jdesktopui *w = make(&o->ob);
  jdesktopui_setvisible(w, 1);
  DesktopUIComponent &c = comp(w);
  ui::pumpUntil([&] { return ui::isViewable(ui::xWindowOf(c)); });
  // The rows show how the sums are built: the left button gives 16, shift adds 2, super adds 4 and
  // 128 (148 in all), and the right button gives 32 and 128 (160).
  struct Row {
    juce::ModifierKeys mods;
    long expected;
  } rows[] = {{juce::ModifierKeys::leftButtonModifier, 16},
              {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::superModifier, 4 + 16 + 128},
              {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier, 2 + 16},
              {juce::ModifierKeys::rightButtonModifier, 32 + 128}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.expected);
    heard.clear();
    // Anywhere in the bounds: the owner has no hit test. The keys are held
    // as X reports them.
    juce::ModifierKeys::currentModifiers = r.mods.withoutMouseButtons();
    ui::click(c, {95, 75}, r.mods);
    // JUCE keeps these modifiers in one static for the whole process; left set, they would count
    // as held keys in the next row or test.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    const Heard *down = nullptr;
    // Keeps the last mousedown. down points into heard, so nothing that could add to heard may run
    // before the checks are done.
    for (const Heard &h : heard)
      if (h.message == kDown) down = &h;
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->window, w);
    EXPECT_EQ(down->modifiers, r.expected);
    EXPECT_EQ(down->x, 95.0);
    EXPECT_EQ(down->y, 75.0);
  }
  EXPECT_EQ(heard.back().message, kUp);
}

TEST_F(Overlay, AnOwnersHitTestDecidesWhichPointsBelong) {
  t_jdesktopui *w = make(&owner(true)->ob);
  DesktopUIComponent &c = comp(w);
  EXPECT_TRUE(c.hitTest(10, 10));
  EXPECT_FALSE(c.hitTest(60, 10));
  t_jdesktopui *plain = make(&owner()->ob);
  EXPECT_TRUE(comp(plain).hitTest(99, 79));
}

TEST_F(Overlay, TheOwnerPaintsWithTheContextOnlyWhilePainting) {
  Owner *o = owner();
  t_jdesktopui *w = make(&o->ob);
  jdesktopui_setvisible(w, 1);
  EXPECT_EQ(jdesktopui_get_jgraphics(w), nullptr);
  const juce::Image img = ui::snapshot(comp(w));
  EXPECT_NE(o->paintedWith, nullptr);
  EXPECT_EQ(jdesktopui_get_jgraphics(w), nullptr) << "gone after painting";
  EXPECT_EQ(img.getPixelAt(10, 10), juce::Colour(0xff0000ff));
  EXPECT_EQ(img.getPixelAt(80, 60).getAlpha(), 0) << "unpainted parts stay transparent";
  ui::saveSnapshotIfAsked(comp(w), "jdesktopui");
}

TEST_F(Overlay, AFadingWindowPaintsAtItsOpacity) {
  Owner *o = owner();
  t_jdesktopui *w = make(&o->ob);
  // The pump below lets about a quarter of this fade pass, 2500 of 10000, which lies well inside
  // the limits checked after it.
  jdesktopui_setfadetimes(w, 10000, 0);
  jdesktopui_setvisible(w, 1);
  ui::pump(2500);
  const float opacity = comp(w).getOpacity();
  ASSERT_GT(opacity, 0.1f);
  ASSERT_LT(opacity, 0.6f);
  // (10, 10) lies in the square the owner fills with full alpha, so the alpha seen there comes
  // from the window's opacity. The opacity is read again afterwards, and the tolerance covers a
  // fade that has moved on a little.
  const juce::Colour seen = ui::snapshot(comp(w)).getPixelAt(10, 10);
  EXPECT_NEAR(seen.getFloatAlpha(), comp(w).getOpacity(), 0.08);
}

}  // namespace
