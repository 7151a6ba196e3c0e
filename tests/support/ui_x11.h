// UI test support, the X side alone, for tests that drive another program's
// windows over X (no JUCE here). The connection opens on first use, with the
// DISPLAY of that moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel::test::ui {

// True once X shows the window.
bool isViewable(unsigned long window);
// Gives keyboard focus to a window, as a window manager does when the user
// clicks it.
void setInputFocus(unsigned long window);
// XTest: a key by X keycode, a pointer move and a button.
void xtestKey(unsigned keycode, bool press);
void xtestMoveTo(int x, int y);
void xtestButton(unsigned button, bool press);
// The X keycode of a keysym name such as "a".
unsigned xKeycode(const char *keysymName);

// The window's name as a window manager shows it: _NET_WM_NAME, else
// WM_NAME (UTF-8); "" when neither is set.
std::string windowName(unsigned long window);
// The first viewable window, anywhere in the tree, whose name
// (as windowName reads it) is exactly name; 0 when none.
unsigned long findWindowNamed(const std::string &name);
// Every viewable window of that name, in tree order.
std::vector<unsigned long> windowsNamed(const std::string &name);
// The viewable children of the root, bottom first.
std::vector<unsigned long> topLevelWindows();
// True when the top-level window holding upper is stacked above the one
// holding lower.
bool stackedAbove(unsigned long upper, unsigned long lower);
// The root position of the window's top left corner (XTranslateCoordinates).
bool rootOrigin(unsigned long window, int &x, int &y);

// The window's pixels as 0xRRGGBB, row by row.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0xFFFFFFFFu : rgb[(size_t)y * width + x];
  }
};
Pixels windowPixels(unsigned long window);
// The whole screen as a person sees it: every window on it, menus too.
Pixels screenPixels();

// XTest gestures at root coordinates: the pointer goes there in small
// steps, as a hand moves it, so the program sees motion between press and
// release.
void xtestGlide(int fromX, int fromY, int toX, int toY);
void xtestDrag(int fromX, int fromY, int toX, int toY);
void xtestClick(int x, int y, int count = 1);
// Presses a key by keysym name with Control and/or Shift held.
void xtestChord(const char *keysymName, bool control, bool shift = false);
// Types printable ASCII text, holding Shift where the keymap needs it.
void xtestType(const std::string &text);

}  // namespace zel::test::ui
