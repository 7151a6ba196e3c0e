// The program as a user runs it: Zel opens the torus patcher, the user
// clicks its "bang" message box, and the engine window shows the torus, read
// from the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/program_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::array<int, 3> screenPixel(int x, int y) {
  std::array<int, 3> rgb = {-1, -1, -1};
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) return rgb;
  if (XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap)) {
    const unsigned long p = XGetPixel(img, 0, 0);
    rgb = {(int)((p >> 16) & 0xff), (int)((p >> 8) & 0xff), (int)(p & 0xff)};
    XDestroyImage(img);
  }
  XCloseDisplay(dpy);
  return rgb;
}

bool waitFor(const std::function<bool()> &condition, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

bool ringAt(int y) {
  for (int x = 110; x < 410; x += 2) {
    const std::array<int, 3> p = screenPixel(x, y);
    if (p[2] > p[0] + 60 && p[1] > p[0]) return true;
  }
  return false;
}

// Zel on this X server with a copy of the fixture patcher (what it keeps
// of unsaved edits goes beside the copy), in a scratch home.
pid_t launch(const zel::test::TempFolder &home, const char *fixture) {
  const std::string patcher = home.file(fixture);
  std::filesystem::copy_file(std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/ruvex/" + fixture, patcher);
  zel::test::writeStartupTourShown(home.path() + "/data");
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execl(ZEL_PROGRAM, ZEL_PROGRAM, patcher.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  return pid;
}

void quit(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool windowsUp() {
  const std::array<int, 3> canvas = screenPixel(590, 200), engine = screenPixel(260, 220);
  return canvas[0] > 150 && engine == std::array<int, 3>{0, 0, 0};
}

void click(int x, int y, int times = 1) {
  zel::test::ui::xtestMoveTo(x, y);
  for (int i = 0; i < times; ++i) {
    zel::test::ui::xtestButton(1, true);
    zel::test::ui::xtestButton(1, false);
  }
}

// The top-level window under a screen point, given the keyboard focus as a
// window manager gives it to the window a user clicks.
void focusWindowAt(int x, int y) {
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) return;
  Window root = DefaultRootWindow(dpy), child = 0, r = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XWarpPointer(dpy, None, root, 0, 0, 0, 0, x, y);
  XSync(dpy, False);
  XQueryPointer(dpy, root, &r, &child, &rx, &ry, &wx, &wy, &mask);
  XCloseDisplay(dpy);
  if (child) zel::test::ui::setInputFocus(child);
}

void key(const char *keysym, bool shift = false) {
  const unsigned shiftCode = zel::test::ui::xKeycode("Shift_L");
  if (shift) zel::test::ui::xtestKey(shiftCode, true);
  const unsigned code = zel::test::ui::xKeycode(keysym);
  zel::test::ui::xtestKey(code, true);
  zel::test::ui::xtestKey(code, false);
  if (shift) zel::test::ui::xtestKey(shiftCode, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

void typeText(const std::string &text) {
  for (char c : text) {
    if (c == ' ')
      key("space");
    else if (c == '.')
      key("period");
    else if (c == '@')
      key("2", true);
    else
      key(std::string(1, c).c_str());
  }
}

// The user's own steps: a double click on the empty canvas of the unlocked
// patcher opens a new object box, the text typed into it makes the torus,
// Ctrl+E locks the patcher and a click on "bang" draws.
TEST(RvxBoxesProgram, ATorusTypedIntoANewObjectBoxShowsAfterTheBang) {
  zel::test::TempFolder home;
  const pid_t pid = launch(home, "typed.zelpat");
  ASSERT_GE(pid, 0);
  EXPECT_TRUE(waitFor(windowsUp, 40));
  focusWindowAt(590, 200);
  click(90, 412, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  typeText("rvx.gl.gridshape foo @shape torus @scale 0.6 0.6 0.6 @color 0.2 0.8 1 1");
  click(590, 200);  // the empty canvas: the box is made
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const unsigned ctrl = zel::test::ui::xKeycode("Control_L");
  zel::test::ui::xtestKey(ctrl, true);
  key("e");
  zel::test::ui::xtestKey(ctrl, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(ringAt(220)) << "nothing drawn before the bang";
  click(575, 341);
  EXPECT_TRUE(waitFor([] { return ringAt(220); }, 10)) << "the torus's ring";
  EXPECT_EQ(screenPixel(260, 220), (std::array<int, 3>{0, 0, 0})) << "its hole";
  quit(pid);
}

TEST(RvxBoxesProgram, ClickingBangInTheTorusPatcherShowsTheTorus) {
  zel::test::TempFolder home;
  const pid_t pid = launch(home, "torus.zelpat");
  ASSERT_GE(pid, 0);
  // The patcher window (its canvas beside the engine window) and the engine
  // window (black, erased by nothing yet) are up.
  EXPECT_TRUE(waitFor(windowsUp, 40));
  EXPECT_FALSE(ringAt(220)) << "nothing drawn before the bang";
  // The user clicks the message box "bang" of the locked patcher.
  zel::test::ui::xtestMoveTo(575, 341);
  zel::test::ui::xtestButton(1, true);
  zel::test::ui::xtestButton(1, false);
  EXPECT_TRUE(waitFor([] { return ringAt(220); }, 10)) << "the torus's ring";
  EXPECT_EQ(screenPixel(260, 220), (std::array<int, 3>{0, 0, 0})) << "its hole";
  quit(pid);
}

}  // namespace
