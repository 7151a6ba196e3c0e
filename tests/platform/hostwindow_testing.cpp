// See hostwindow_testing.h.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/platform/hostwindow_testing.h"

namespace zel::test::hostx {
namespace {

// Makes, moves and inspects X windows over one connection, opened by dpy on first use and kept
// from then on. Functions that may be handed a dead window hold a Quiet, under which a failed
// request yields false, 0 or an empty list. Changes are synced before the function returns, so the
// server has already handled them when another connection looks.
Display *dpy() {
  static Display *d = XOpenDisplay(nullptr);
  return d;
}

int ignore(Display *, XErrorEvent *) { return 0; }

// Questions about windows that may be gone answer "no" instead of ending
// the process.
class Quiet {
 public:
  Quiet() {
    // Errors from earlier requests are delivered to the previous handler before it is replaced.
    // The handler is process-wide, so it covers other connections too.
    XSync(dpy(), False);
    before_ = XSetErrorHandler(ignore);
  }
  ~Quiet() {
    // X errors arrive late. Waiting here lets those of the guarded requests reach ignore before
    // the old handler returns.
    XSync(dpy(), False);
    XSetErrorHandler(before_);
  }

 private:
  XErrorHandler before_;
};

}  // namespace

unsigned long makeHostWindow(int x, int y, int width, int height) {
  Display *d = dpy();
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, width, height, 0, 0, 0x3060a0);
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

void moveHostWindow(unsigned long window, int x, int y) {
  XMoveWindow(dpy(), (Window)window, x, y);
  XSync(dpy(), False);
}

void destroyWindow(unsigned long window) {
  Quiet q;
  // The request has no reply; the sync in q's destructor sends it and waits.
  XDestroyWindow(dpy(), (Window)window);
}

unsigned long staleWindowId() {
  const unsigned long w = makeHostWindow(0, 0, 10, 10);
  destroyWindow(w);
  return w;
}

bool windowExists(unsigned long window) {
  Quiet q;
  XWindowAttributes a{};
  return window && XGetWindowAttributes(dpy(), (Window)window, &a) != 0;
}

bool isMapped(unsigned long window) {
  Quiet q;
  XWindowAttributes a{};
  // IsViewable also needs mapped ancestors, so a mapped window inside an unmapped parent answers
  // false.
  return window && XGetWindowAttributes(dpy(), (Window)window, &a) && a.map_state == IsViewable;
}

unsigned long parentWindow(unsigned long window) {
  Quiet q;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy(), (Window)window, &root, &parent, &children, &n)) return 0;
  // Xlib allocates the list even though only the parent is wanted.
  if (children) XFree(children);
  return parent;
}

bool geometry(unsigned long window, int &x, int &y, int &width, int &height) {
  Quiet q;
  XWindowAttributes a{};
  if (!window || !XGetWindowAttributes(dpy(), (Window)window, &a)) return false;
  Window child = 0;
  // The attributes hold a position relative to the parent, so the origin is translated to the root
  // instead.
  if (!XTranslateCoordinates(dpy(), (Window)window, DefaultRootWindow(dpy()), 0, 0, &x, &y, &child)) return false;
  width = a.width;
  height = a.height;
  return true;
}

bool originIn(unsigned long window, unsigned long other, int &x, int &y) {
  Quiet q;
  Window child = 0;
  return XTranslateCoordinates(dpy(), (Window)window, (Window)other, 0, 0, &x, &y, &child) != 0;
}

bool anyoneWatchesStructure(unsigned long window) {
  Quiet q;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy(), (Window)window, &a)) return false;
  // all_event_masks joins the selections of all clients, not just this connection's.
  return (a.all_event_masks & StructureNotifyMask) != 0;
}

unsigned long inputFocus() {
  Window w = 0;
  int revert = 0;
  XGetInputFocus(dpy(), &w, &revert);
  return w;
}

std::vector<unsigned long> windowsAbove(unsigned long host) {
  Quiet q;
  std::vector<unsigned long> out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy(), DefaultRootWindow(dpy()), &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    Window t = 0;
    XWindowAttributes a{};
    // A child may vanish after the tree was read; its query then fails and it is skipped.
    if (XGetWindowAttributes(dpy(), children[i], &a) && a.map_state == IsViewable &&
        XGetTransientForHint(dpy(), children[i], &t) && t == (Window)host)
      out.push_back(children[i]);
  }
  if (children) XFree(children);
  return out;
}

}  // namespace zel::test::hostx
