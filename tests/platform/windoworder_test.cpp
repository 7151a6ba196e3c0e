// Window order over four top-level windows, zoom and minimise-all.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/cocoa_utils.h"
#include "tests/support/ui_support.h"
#include "uikit/windoworder_internal.h"

namespace {

namespace ui = zel::test::ui;

// Runs the window-order functions against real X11 windows. The fixture opens four overlapping
// windows and raises each in turn, so window 3 starts in front and window 0 at the back; view()
// turns an index into the native handle those functions take. Changes of order and state arrive as
// events, so the first three tests pump the message loop until the expected state shows. The last
// test opens a display connection of its own to play the window manager.
class Plain : public juce::DocumentWindow {
 public:
  explicit Plain(const juce::String &name)
      : juce::DocumentWindow(name, juce::Colours::darkgrey, juce::DocumentWindow::allButtons, false) {
    setUsingNativeTitleBar(true);
  }
  void closeButtonPressed() override {}
};

class WindowOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    for (int i = 0; i < 4; ++i) {
      windows.push_back(std::make_unique<Plain>("Window " + juce::String(i)));
      windows.back()->setResizable(true, false);
      ui::showOnDesktop(*windows.back(), {100 + 60 * i, 100 + 40 * i, 300, 200});
      windows.back()->toFront(true);
      // Lets this window's events be handled before the next one opens, so that the stacking
      // follows the order of creation.
      ui::pump(50);
    }
  }
  void TearDown() override {
    windows.clear();
    ui::pump(50);
  }
  // Needs a window that is on the desktop, since the peer exists only while it is there.
  void *view(int i) { return windows[(size_t)i]->getPeer()->getNativeHandle(); }
  std::vector<std::unique_ptr<Plain>> windows;
};

TEST_F(WindowOrder, WalksTheWindowsFrontToBack) {
  // The last one shown is in front.
  ASSERT_TRUE(ui::pumpUntil([&] { return cocoa_utils_topwindow() == view(3); }));
  EXPECT_EQ(cocoa_utils_bottomwindow(), view(0));
  EXPECT_EQ(cocoa_utils_nextwindow(view(3)), view(2));
  EXPECT_EQ(cocoa_utils_nextwindow(view(1)), view(0));
  EXPECT_EQ(cocoa_utils_nextwindow(view(0)), nullptr) << "nothing behind the back window";
  EXPECT_EQ(cocoa_utils_prevwindow(view(3)), view(0)) << "from the front it wraps to the back";
  EXPECT_EQ(cocoa_utils_prevwindow(view(0)), view(1));
  // A valid address that is no window's handle, as opposed to null.
  int notAWindow = 0;
  EXPECT_EQ(cocoa_utils_nextwindow(&notAWindow), nullptr);
  EXPECT_EQ(cocoa_utils_prevwindow(&notAWindow), nullptr);
  EXPECT_EQ(cocoa_utils_nextwindow(nullptr), nullptr);
}

TEST_F(WindowOrder, OrderFollowsAWindowBroughtToFront) {
  // No window manager raises it under Xvfb.
  zel::uikit::windoworder::raise(*windows[1]);
  ASSERT_TRUE(ui::pumpUntil([&] { return cocoa_utils_topwindow() == view(1); }));
  // The order is now 1, 3, 2, 0: the raised window leaves its place and the rest keep theirs.
  EXPECT_EQ(cocoa_utils_nextwindow(view(1)), view(3));
  EXPECT_EQ(cocoa_utils_bottomwindow(), view(0));
}

TEST_F(WindowOrder, ZoomTogglesTheMaximisedState) {
  juce::ComponentPeer *peer = windows[2]->getPeer();
  ASSERT_FALSE(peer->isMaximised());
  const auto before = windows[2]->getBounds();
  cocoa_utils_zoom(view(2));
  ASSERT_TRUE(ui::pumpUntil([&] { return peer->isMaximised(); }));
  ui::pump(100);
  EXPECT_GT(windows[2]->getWidth(), before.getWidth());
  cocoa_utils_zoom(view(2));
  ASSERT_TRUE(ui::pumpUntil([&] { return !peer->isMaximised(); }));
  // The bounds may be restored after the state has changed, so they get a wait of their own.
  EXPECT_TRUE(ui::pumpUntil([&] { return windows[2]->getBounds() == before; }));
  cocoa_utils_zoom(nullptr);
}

// The test stands in for the window manager: each window's request to be
// iconified reaches it, and once it marks them so, each peer says so.
TEST_F(WindowOrder, MinimiseAllMinimisesEveryTopLevelWindow) {
  Display *wm = XOpenDisplay(nullptr);
  ASSERT_NE(wm, nullptr);
  const Window root = DefaultRootWindow(wm);
  // Requests to iconify are client messages sent to the root window, and this mask delivers them
  // here. X lets one client at a time hold the redirect, so it is given up again below.
  XSelectInput(wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
  // The selection must have reached the server before the requests are sent, or they would be
  // missed.
  XSync(wm, False);
  cocoa_utils_miniaturizeall();
  std::set<Window> asked;
  const Atom changeState = XInternAtom(wm, "WM_CHANGE_STATE", False);
  // The result is left unchecked because the count for each window below shows which one did not
  // ask.
  ui::pumpUntil([&] {
    XSync(wm, False);
    while (XPending(wm) > 0) {
      XEvent e;
      XNextEvent(wm, &e);
      if (e.type == ClientMessage && e.xclient.message_type == changeState && e.xclient.data.l[0] == IconicState)
        asked.insert(e.xclient.window);
    }
    return asked.size() >= windows.size();
  });
  XSelectInput(wm, root, NoEventMask);
  const Atom wmState = XInternAtom(wm, "WM_STATE", False);
  for (int i = 0; i < (int)windows.size(); ++i) {
    const Window w = (Window)(uintptr_t)view(i);
    EXPECT_EQ(asked.count(w), 1u) << i;
    // Xlib takes 32-bit property data as an array of long, even where long has 64 bits. The second
    // value is the icon window, here none.
    long state[2] = {IconicState, 0};
    XChangeProperty(wm, w, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char *>(state), 2);
  }
  // The peers use another connection, so the server must have handled these changes before they
  // are asked.
  XSync(wm, False);
  for (auto &w : windows) EXPECT_TRUE(w->getPeer()->isMinimised());
  XCloseDisplay(wm);
}

}  // namespace
