// The X side of the GL box and device window tests, over a connection of
// the tests' own (no JUCE here): a stand-in for the host application's
// window, and what X says about windows.
#pragma once

#include <vector>

namespace zel::test::hostx {

// A mapped top-level window at the root position, as a host application's.
unsigned long makeHostWindow(int x, int y, int width, int height);
void moveHostWindow(unsigned long window, int x, int y);
void destroyWindow(unsigned long window);
// The id of a window that was made and destroyed again.
unsigned long staleWindowId();

bool windowExists(unsigned long window);
bool isMapped(unsigned long window);
unsigned long parentWindow(unsigned long window);
// The window's top-left in root coordinates, and its size.
bool geometry(unsigned long window, int &x, int &y, int &width, int &height);
// The window's top-left relative to another window's.
bool originIn(unsigned long window, unsigned long other, int &x, int &y);
// Whether any client selects structure events on the window.
bool anyoneWatchesStructure(unsigned long window);
unsigned long inputFocus();
// The viewable windows under the root that stay above the host
// (WM_TRANSIENT_FOR).
std::vector<unsigned long> windowsAbove(unsigned long host);

}  // namespace zel::test::hostx
