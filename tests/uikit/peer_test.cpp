// Window-peer operations and style flags on the Linux peer under Xvfb (no
// window manager): maximising to the usable area, staying above another
// window, transparency to clicks, floating windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

// Tests here put Window components on the virtual display, act through their ComponentPeer and
// read the outcome back from the peer or from the X server's view of the window. Effects that
// arrive as X events are awaited with ui::pumpUntil, while a fixed ui::pump before a "nothing
// happened" check gives the unwanted effect time to show. Window counts its mouse presses, so with
// overlapping windows a test can tell which one got the click. The windows are locals of the test
// bodies and so are destroyed before the next test begins.
struct Window : juce::Component {
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::grey); }
  void mouseDown(const juce::MouseEvent &) override { ++downs; }
  int downs = 0;
};

// Compares by content, because std::find uses std::string's == against the C string; an empty list
// gives false.
bool has(const std::vector<std::string> &names, const char *name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

class Peer : public ::testing::Test {
 protected:
  // googletest runs this before each test, so startGui() has to stand being called again in the
  // same process.
  void SetUp() override { ui::startGui(); }
};

TEST_F(Peer, MaximiseWithoutWindowManagerTakesTheUsableAreaAndRestores) {
  Window w;
  ui::showOnDesktop(w, {100, 120, 300, 200});
  auto *peer = w.getPeer();
  EXPECT_FALSE(peer->isMaximised());
  // The first rectangle must match the size of the Xvfb screen the tests run on; the second
  // repeats the bounds given to showOnDesktop above.
  const juce::Rectangle<int> screen(0, 0, 1920, 1080), before(100, 120, 300, 200);
  peer->setMaximised(true);
  // Asked without pumping events first: the peer must know its new state as soon as the call
  // returns, while the bounds may follow later.
  EXPECT_TRUE(peer->isMaximised());
  EXPECT_TRUE(ui::pumpUntil([&] { return w.getBounds() == screen; })) << w.getBounds().toString();
  // Already maximised: nothing happens, and restore still knows the old bounds.
  peer->setMaximised(true);
  EXPECT_EQ(w.getBounds(), screen);
  peer->setMaximised(false);
  EXPECT_FALSE(peer->isMaximised());
  // Had the second setMaximised(true) saved the bounds again, the window would stay at 1920x1080
  // here and the wait would run out.
  EXPECT_TRUE(ui::pumpUntil([&] { return w.getBounds() == before; })) << w.getBounds().toString();
}

TEST_F(Peer, StayAboveSetsAndClearsTransientFor) {
  Window below, above;
  ui::showOnDesktop(below, {100, 100, 300, 200});
  ui::showOnDesktop(above, {150, 150, 100, 100});
  auto *peer = above.getPeer();
  // Both sides are checked throughout: what the peer remembers and what the X server holds. An X
  // window id is never 0, so 0 means no window is named.
  EXPECT_EQ(peer->getNativeHandleToStayAbove(), nullptr);
  EXPECT_EQ(ui::transientFor(ui::xWindowOf(above)), 0u);

  peer->setNativeWindowToStayAbove(below.getPeer()->getNativeHandle());
  EXPECT_EQ(ui::transientFor(ui::xWindowOf(above)), ui::xWindowOf(below));
  EXPECT_EQ(peer->getNativeHandleToStayAbove(), below.getPeer()->getNativeHandle());

  peer->setNativeWindowToStayAbove(nullptr);
  EXPECT_EQ(ui::transientFor(ui::xWindowOf(above)), 0u);
  EXPECT_EQ(peer->getNativeHandleToStayAbove(), nullptr);
}

TEST_F(Peer, TransparentWindowLetsRealClicksThrough) {
  Window below, above;
  ui::showOnDesktop(below, {200, 200, 300, 300});
  // Same bounds as the first window and created after it, so it covers that one fully; a press can
  // reach the lower window only if this one lets it pass.
  ui::showOnDesktop(above, {200, 200, 300, 300});
  // A plain window takes input over its whole area.
  EXPECT_GE(ui::inputShapeRectangles(ui::xWindowOf(above)), 1);

  above.getPeer()->setWindowIsTransparentToHitTest(true);
  // With no rectangle left in the input shape, the X server itself sends the pointer to the window
  // beneath.
  EXPECT_EQ(ui::inputShapeRectangles(ui::xWindowOf(above)), 0);
  // The centre of both windows: 200 + 300 / 2 = 350 on each axis.
  ui::xtestMoveTo(350, 350);
  ui::xtestButton(1, true);
  // A press starts an implicit pointer grab in X; without the release, later input would keep
  // going to the lower window.
  ui::xtestButton(1, false);
  ASSERT_TRUE(ui::pumpUntil([&] { return below.downs > 0; }));
  // Read only after the lower window got its press, so the zero is not just an event still on its
  // way.
  EXPECT_EQ(above.downs, 0);

  above.getPeer()->setWindowIsTransparentToHitTest(false);
  EXPECT_GE(ui::inputShapeRectangles(ui::xWindowOf(above)), 1);
  // The pointer has not moved since the first click, so only the restored input shape can change
  // who receives this one.
  ui::xtestButton(1, true);
  ui::xtestButton(1, false);
  ASSERT_TRUE(ui::pumpUntil([&] { return above.downs > 0; }));
}

TEST_F(Peer, FloatingAndHudWindowsAreUtilityWindowsKeptAbove) {
  for (int flag : {(int)juce::ComponentPeer::windowIsFloating, (int)juce::ComponentPeer::windowIsHUD}) {
    SCOPED_TRACE(flag);
    Window w;
    ui::showOnDesktop(w, {100, 100, 200, 100}, flag);
    const auto window = ui::xWindowOf(w);
    EXPECT_TRUE(has(ui::atomListProperty(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY"));
    // With no window manager to act on the state, this checks the request on the window, not the
    // actual stacking.
    EXPECT_TRUE(has(ui::atomListProperty(window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
  }
  // The counter-check: a window shown without either flag must carry neither atom, or the checks
  // in the loop would prove nothing about the flags.
  Window plain;
  ui::showOnDesktop(plain, {100, 100, 200, 100});
  EXPECT_FALSE(has(ui::atomListProperty(ui::xWindowOf(plain), "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY"));
  EXPECT_FALSE(has(ui::atomListProperty(ui::xWindowOf(plain), "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
}

TEST_F(Peer, HideOnDeactivateWindowHidesWhileNoWindowOfTheProgramHasFocus) {
  Window main, other, palette;
  ui::showOnDesktop(main, {100, 100, 300, 200});
  ui::showOnDesktop(other, {500, 100, 300, 200});
  ui::showOnDesktop(palette, {150, 400, 200, 100}, juce::ComponentPeer::windowHidesOnDeactivate);
  const auto paletteWindow = ui::xWindowOf(palette);
  // The program must hold the focus first, so that losing it later is a real change.
  main.getPeer()->grabFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return main.getPeer()->isFocused(); }));

  // Focus passing between the program's own windows hides nothing.
  other.getPeer()->grabFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return other.getPeer()->isFocused(); }));
  // Focus leaves one window before it enters the other; the pause would reveal a palette hidden by
  // that short gap.
  ui::pump(100);
  EXPECT_TRUE(ui::isViewable(paletteWindow));

  // Another program takes the focus: only the palette goes, and the
  // component itself stays visible.
  ui::setInputFocus(0);
  EXPECT_TRUE(ui::pumpUntil([&] { return !ui::isViewable(paletteWindow); }));
  // The peer takes only the X window off the screen. The component's own flag has to stay true,
  // since it tells this case from a palette the program hid itself.
  EXPECT_TRUE(palette.isVisible());
  EXPECT_TRUE(ui::isViewable(ui::xWindowOf(main)));
  EXPECT_TRUE(ui::isViewable(ui::xWindowOf(other)));

  ui::setInputFocus(ui::xWindowOf(main));
  EXPECT_TRUE(ui::pumpUntil([&] { return ui::isViewable(paletteWindow); }));
}

TEST_F(Peer, HiddenOnDeactivateWindowStaysHiddenWhenTheProgramHidIt) {
  {
    // Declared in an inner block so that the windows are destroyed before the final pump runs.
    Window main, palette;
    ui::showOnDesktop(main, {100, 100, 300, 200});
    ui::showOnDesktop(palette, {150, 400, 200, 100}, juce::ComponentPeer::windowHidesOnDeactivate);
    const auto paletteWindow = ui::xWindowOf(palette);
    main.getPeer()->grabFocus();
    ASSERT_TRUE(ui::pumpUntil([&] { return main.getPeer()->isFocused(); }));
    ui::setInputFocus(0);
    ASSERT_TRUE(ui::pumpUntil([&] { return !ui::isViewable(paletteWindow); }));
    // The window is already gone from the screen for deactivation, so now two reasons keep it
    // hidden. The returning focus may lift only the first.
    palette.setVisible(false);
    ui::setInputFocus(ui::xWindowOf(main));
    ASSERT_TRUE(ui::pumpUntil([&] { return main.getPeer()->isFocused(); }));
    ui::pump(150);
    EXPECT_FALSE(ui::isViewable(paletteWindow));
  }
  // While a window stays hidden for deactivation the peers look at the focus
  // every 250 ms on a timer of their own; the look after the windows are
  // gone is the last, and its timer goes with it instead of leaking at exit.
  ui::pump(400);
}

TEST_F(Peer, InhibitedFirstResponderRefusesKeyboardFocus) {
  Window w;
  // Without this, a refusal could come from the component not wanting the focus instead of from
  // the inhibit flag.
  w.setWantsKeyboardFocus(true);
  ui::showOnDesktop(w, {100, 100, 200, 100});
  w.getPeer()->setInhibitBecomeFirstResponder(true);
  w.getPeer()->grabFocus();
  ui::pump(100);
  EXPECT_FALSE(w.getPeer()->isFocused());
  w.getPeer()->setInhibitBecomeFirstResponder(false);
  w.getPeer()->grabFocus();
  // Shows that the same window can take the focus once the flag is off, so the refusal above was
  // the flag's doing.
  EXPECT_TRUE(ui::pumpUntil([&] { return w.getPeer()->isFocused(); }));
}

TEST_F(Peer, PlainPeerQueriesKeepTheirDefaults) {
  Window w;
  ui::showOnDesktop(w, {100, 100, 200, 100});
  auto *peer = w.getPeer();
  EXPECT_FALSE(peer->isUserSizing());
  EXPECT_EQ(peer->getPointsToPixelsScaleFactor(), 1.0);
  EXPECT_FALSE(peer->getInhibitOsBoundsConstraints());
  // Only the stored flag is checked, not its effect on resizing.
  peer->setInhibitOsBoundsConstraints(true);
  EXPECT_TRUE(peer->getInhibitOsBoundsConstraints());
}

}  // namespace
