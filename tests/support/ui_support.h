// Support for tests that open windows (run under Xvfb, label "ui"): JUCE's
// GUI started once on the test's main thread (the kernel's main thread),
// the message loop pumped for a time or until a condition holds, mouse and
// key events injected through the window's ComponentPeer (the path that
// raises event contexts and counts clicks), pixels of a component snapshot,
// X properties read over a connection of the test's own, and real X input
// through XTest.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::test::ui {

// Starts the kernel and JUCE's GUI on first use; both live until exit.
void startGui();

// Runs the message loop for a time.
void pump(int milliseconds);
// Runs the message loop until the condition holds; false on timeout.
bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 3000);

// Puts a component on the desktop at the given screen bounds, shows it and
// waits until X has mapped it.
void showOnDesktop(juce::Component &c, juce::Rectangle<int> screenBounds, int styleFlags = 0);

// Mouse events through the peer of the component's top-level window; the
// point is in the component's coordinates.
void mouseMove(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods = {});
void mouseDown(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
void mouseUp(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods = {});
void click(juce::Component &c, juce::Point<int> p, juce::ModifierKeys buttonAndMods = juce::ModifierKeys::leftButtonModifier);
// A key press through the peer of the component's top-level window.
bool keyPress(juce::Component &c, const juce::KeyPress &key);

// The popup menu windows shown now, the first opened first, and the item
// components of one, top to bottom.
std::vector<juce::Component *> shownMenuWindows();
std::vector<juce::Component *> menuItemsOf(juce::Component &menuWindow);

// The component's pixels as it paints them.
juce::Image snapshot(juce::Component &c);
// Writes the snapshot as <name>.png into the folder named by the environment
// variable ZEL_UI_SNAPSHOTS, when it is set (for looking at a test's window).
void saveSnapshotIfAsked(juce::Component &c, const char *name);

// X side, over a connection of the test's own.
unsigned long xWindowOf(juce::Component &c);
// True once X shows the window.
bool isViewable(unsigned long window);
// The WM_TRANSIENT_FOR window, 0 when unset.
unsigned long transientFor(unsigned long window);
// The names of the atoms in _NET_WM_STATE, or of _NET_WM_WINDOW_TYPE.
std::vector<std::string> atomListProperty(unsigned long window, const char *property);
// The number of rectangles of the window's input shape; -1 without XShape.
int inputShapeRectangles(unsigned long window);
// Writes a list of atoms (by name) as the property, as a window manager does
// with _NET_WM_STATE.
void setAtomListProperty(unsigned long window, const char *property, const std::vector<std::string> &names);
// Gives keyboard focus to a window, as a window manager does when the user
// clicks it; 0 takes focus away from every window, as when another program
// is activated.
void setInputFocus(unsigned long window);
// XTest: a key by X keycode, a pointer move and a button.
void xtestKey(unsigned keycode, bool press);
void xtestMoveTo(int x, int y);
void xtestButton(unsigned button, bool press);
// The X keycode of a keysym name such as "a".
unsigned xKeycode(const char *keysymName);

}  // namespace zel::test::ui
