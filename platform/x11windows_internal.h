// The platform's X connection for windows of its own: the child windows
// that carry a box's GL drawing and the watch on a host application's
// window. Main thread only. Every request runs under a trapped error
// handler, so a window that another client destroyed (or an id that never
// named one) costs a failed call, never the process.
#pragma once

#include <functional>

namespace zel::platform::x11windows {

// True when the X server knows the window.
bool windowUsable(unsigned long window);
// The window's top-left corner in root coordinates (pixels); false when
// the window is not usable.
bool rootPosition(unsigned long window, int &x, int &y);
// The window's parent, 0 when it is not usable.
unsigned long parentOf(unsigned long window);
// The root window of the connection's default screen, 0 without a server.
unsigned long rootWindow();

// A window of our connection inside parent, unmapped, selecting no input
// (X hands clicks on to the parent); 0 when none could be made.
unsigned long createChild(unsigned long parent, int x, int y, int width, int height);
// Moves the child into parent at the bounds (at least 1 x 1) and maps or
// unmaps it.
void placeChild(unsigned long child, unsigned long parent, int x, int y, int width, int height, bool mapped);
// Unmaps the child and parks it under the root, out of a parent that is
// about to go away.
void parkChild(unsigned long child);
void destroyChild(unsigned long child);

// Calls changed after each move, resize or destruction of the window, from
// the message loop; answers a token for unwatch (0 when the window is not
// usable). Several watches of one window share one event selection, which
// goes with the last.
int watchStructure(unsigned long window, std::function<void()> changed);
void unwatchStructure(int token);

// Gives the input focus to the window (nothing when it is not usable).
void focusWindow(unsigned long window);

}  // namespace zel::platform::x11windows
