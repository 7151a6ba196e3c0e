// The console window tests' X side: what the desktop shows (the viewable
// top-level windows, in stacking order) and the window manager's
// close request. Kept apart from JUCE's headers, whose names X's macros
// would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace zel::test::console {

namespace {

Display *xdisplay() {
  static Display *d = XOpenDisplay(nullptr);
  return d;
}

}  // namespace

// The viewable top-level windows, bottom to top.
std::vector<unsigned long> viewableTopLevelWindows() {
  std::vector<unsigned long> out;
  Display *d = xdisplay();
  if (!d) return out;
  XSync(d, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return out;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    out.push_back(children[i]);
  }
  if (children) XFree(children);
  return out;
}

// The topmost viewable top-level window, or 0.
unsigned long topmostViewableWindow() {
  Display *d = xdisplay();
  if (!d) return 0;
  XSync(d, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  unsigned long top = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
      top = children[i];
  }
  if (children) XFree(children);
  return top;
}

// Raises the window as a click on it would under a window manager.
void raiseWindow(unsigned long window) {
  Display *d = xdisplay();
  if (!d || !window) return;
  XRaiseWindow(d, (Window)window);
  XFlush(d);
}

// What a window manager sends when the user closes the window.
void sendWindowManagerClose(unsigned long window) {
  Display *d = xdisplay();
  if (!d || !window) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = (Window)window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, (Window)window, False, NoEventMask, &e);
  XFlush(d);
}

}  // namespace zel::test::console
