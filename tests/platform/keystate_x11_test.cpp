// The X11 key source against a real server (this program runs under its own
// Xvfb): keys pressed with XTest are seen by the queries and released ones
// are not.

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "platform/cocoa_utils.h"
#include "platform/keystate_internal.h"
#include "zel/zel.h"

namespace {

class X11Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "needs an X server (run under xvfb-run)";
    int a, b, c, d;
    ASSERT_TRUE(XTestQueryExtension(display_, &a, &b, &c, &d));
  }
  void TearDown() override {
    for (KeySym s : held_) press(s, false);
    if (display_) XCloseDisplay(display_);
  }
  void press(KeySym sym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down, CurrentTime);
    XSync(display_, False);
    if (down) held_.push_back(sym);
  }
  // Past the key state's refresh time, so the next query reads the server.
  void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
  Display *display_ = nullptr;
  std::vector<KeySym> held_;
};

TEST_F(X11Keys, CtrlAndShiftHeldReadAsCommandAndShift) {
  press(XK_Control_L, true);
  press(XK_Shift_R, true);
  settle();
  EXPECT_EQ(CurrentOptionKeysDown(), 0x300);
  EXPECT_EQ(cocoa_utils_cmddown(), 1);
  EXPECT_EQ(cocoa_utils_shiftdown(), 1);
  EXPECT_EQ(cocoa_utils_optiondown(), 0);
  EXPECT_EQ(cocoa_utils_keydown(60), 1);  // right shift
  EXPECT_EQ(cocoa_utils_keydown(56), 1);  // either shift
  EXPECT_EQ(cocoa_utils_keydown(54), 0);  // right command: only the left one is down
  press(XK_Control_L, false);
  press(XK_Shift_R, false);
  held_.clear();
  settle();
  EXPECT_EQ(CurrentOptionKeysDown(), 0);
}

TEST_F(X11Keys, AltAndSuperReadAsOptionAndControl) {
  press(XK_Alt_L, true);
  press(XK_Super_L, true);
  settle();
  EXPECT_EQ(CurrentOptionKeysDown(), 0x800 | 0x1000);
}

TEST_F(X11Keys, LettersAndArrowsGoThroughTheKeyTable) {
  press(XK_a, true);
  press(XK_Up, true);
  settle();
  EXPECT_EQ(IsKeyDown(0), 1);    // A
  EXPECT_EQ(IsKeyDown(126), 1);  // up arrow
  EXPECT_EQ(IsKeyDown(1), 0);    // S
}

TEST_F(X11Keys, LeftButtonPressedWithXTestIsSeen) {
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XSync(display_, False);
  settle();
  EXPECT_EQ(IsLeftMouseButtonDown(), 1);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
  settle();
  EXPECT_EQ(IsLeftMouseButtonDown(), 0);
}

}  // namespace
