// The platform's own X connection for child windows and host watches, its
// trap of X errors, and the Linux form of a GL box's native view.
//
// Our own connection, not JUCE's: JUCE's event loop hands every event to
// the peer of its window and has no place for events of a window that is
// not one of its peers (the host's structure events), and its connection
// sits behind JUCE's own lock. Requests of two connections are not
// ordered, so JUCE's buffer is flushed before a child is made in one of its
// windows, and a child is parked under the root (synced) before JUCE
// destroys the peer window it lives in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/nativechildwindow_internal.h"
#include "platform/toolkitdisplay_internal.h"
#include "platform/x11windows_internal.h"

namespace zel::platform::x11windows {
namespace {

::Display *display() {
  static ::Display *dpy = XOpenDisplay(nullptr);
  return dpy;
}

// One trap at a time in the process: the error handler is Xlib's global.
std::recursive_mutex g_trapMutex;
int g_trappedError = 0;
int g_trapDepth = 0;
XErrorHandler g_previousHandler = nullptr;

int recordError(::Display *dpy, XErrorEvent *event) {
  if (dpy == display()) {
    g_trappedError = event ? event->error_code : 1;
    return 0;
  }
  // Another connection's error is not ours to swallow.
  return g_previousHandler ? g_previousHandler(dpy, event) : 0;
}

void scheduleDrain();

// Sync, swap the handler, record the code; sync and restore at the end.
class ErrorTrap {
 public:
  ErrorTrap() : hold_(g_trapMutex) {
    if (auto *dpy = display()) XSync(dpy, False);
    if (g_trapDepth++ == 0) {
      g_trappedError = 0;
      g_previousHandler = XSetErrorHandler(recordError);
    }
  }
  ~ErrorTrap() {
    if (auto *dpy = display()) XSync(dpy, False);
    if (--g_trapDepth == 0) XSetErrorHandler(g_previousHandler);
    scheduleDrain();
  }
  bool failed() {
    if (auto *dpy = display()) XSync(dpy, False);
    return g_trappedError != 0;
  }

 private:
  std::unique_lock<std::recursive_mutex> hold_;
};

struct Watch {
  int token;
  ::Window window;
  std::function<void()> changed;
};
std::vector<Watch> g_watches;
int g_nextToken = 1;
bool g_fdRegistered = false;
bool g_drainPosted = false;

void drain() {
  g_drainPosted = false;
  ::Display *dpy = display();
  if (!dpy) return;
  while (XPending(dpy) > 0) {
    XEvent event;
    XNextEvent(dpy, &event);
    switch (event.type) {
      case ConfigureNotify:
      case DestroyNotify:
      case ReparentNotify:
      case MapNotify:
      case UnmapNotify:
        break;
      default:
        continue;
    }
    const ::Window w = event.xany.window;
    std::vector<std::function<void()>> calls;
    for (auto &watch : g_watches)
      if (watch.window == w) calls.push_back(watch.changed);
    for (auto &call : calls) call();
    if (event.type == DestroyNotify)
      g_watches.erase(std::remove_if(g_watches.begin(), g_watches.end(),
                                     [w](const Watch &watch) { return watch.window == w; }),
                      g_watches.end());
  }
}

// Events a sync read into Xlib's queue leave nothing on the socket for the
// loop's poll to see.
void scheduleDrain() {
  ::Display *dpy = display();
  if (!dpy || g_drainPosted || g_watches.empty() || XEventsQueued(dpy, QueuedAlready) == 0) return;
  g_drainPosted = true;
  juce::MessageManager::callAsync([] { drain(); });
}

}  // namespace

bool windowUsable(unsigned long window) {
  ::Display *dpy = display();
  if (!dpy || window == 0) return false;
  ErrorTrap trap;
  XWindowAttributes attributes;
  const Status ok = XGetWindowAttributes(dpy, (::Window)window, &attributes);
  return !trap.failed() && ok != 0;
}

bool rootPosition(unsigned long window, int &x, int &y) {
  ::Display *dpy = display();
  if (!dpy || window == 0) return false;
  ErrorTrap trap;
  ::Window child = 0;
  int rx = 0, ry = 0;
  const Bool ok = XTranslateCoordinates(dpy, (::Window)window, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child);
  if (trap.failed() || !ok) return false;
  x = rx;
  y = ry;
  return true;
}

unsigned long parentOf(unsigned long window) {
  ::Display *dpy = display();
  if (!dpy || window == 0) return 0;
  ErrorTrap trap;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  const Status ok = XQueryTree(dpy, (::Window)window, &root, &parent, &children, &n);
  if (ok && children) XFree(children);
  return trap.failed() || !ok ? 0 : (unsigned long)parent;
}

unsigned long rootWindow() {
  ::Display *dpy = display();
  return dpy ? (unsigned long)DefaultRootWindow(dpy) : 0;
}

unsigned long createChild(unsigned long parent, int x, int y, int width, int height) {
  ::Display *dpy = display();
  if (!dpy || parent == 0) return 0;
  ErrorTrap trap;
  XSetWindowAttributes attributes{};
  attributes.event_mask = NoEventMask;
  attributes.background_pixmap = None;
  const ::Window w =
      XCreateWindow(dpy, (::Window)parent, x, y, (unsigned)std::max(1, width), (unsigned)std::max(1, height), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
  if (trap.failed()) return 0;
  return (unsigned long)w;
}

void placeChild(unsigned long child, unsigned long parent, int x, int y, int width, int height, bool mapped) {
  ::Display *dpy = display();
  if (!dpy || child == 0 || parent == 0) return;
  // The protocol carries 16-bit positions and sizes: beyond them a value
  // would wrap round to somewhere inside the window.
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  width = std::clamp(width, 1, 32767);
  height = std::clamp(height, 1, 32767);
  ErrorTrap trap;
  ::Window root = 0, current = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(dpy, (::Window)child, &root, &current, &children, &n) && children) XFree(children);
  if (current != (::Window)parent) XReparentWindow(dpy, (::Window)child, (::Window)parent, x, y);
  XMoveResizeWindow(dpy, (::Window)child, x, y, (unsigned)std::max(1, width), (unsigned)std::max(1, height));
  if (mapped)
    XMapRaised(dpy, (::Window)child);
  else
    XUnmapWindow(dpy, (::Window)child);
}

void parkChild(unsigned long child) {
  ::Display *dpy = display();
  if (!dpy || child == 0) return;
  ErrorTrap trap;
  XUnmapWindow(dpy, (::Window)child);
  XReparentWindow(dpy, (::Window)child, DefaultRootWindow(dpy), 0, 0);
}

void destroyChild(unsigned long child) {
  ::Display *dpy = display();
  if (!dpy || child == 0) return;
  ErrorTrap trap;
  XDestroyWindow(dpy, (::Window)child);
}

int watchStructure(unsigned long window, std::function<void()> changed) {
  ::Display *dpy = display();
  if (!dpy || window == 0 || !changed) return 0;
  const bool first = std::none_of(g_watches.begin(), g_watches.end(),
                                  [window](const Watch &w) { return w.window == (::Window)window; });
  if (first) {
    ErrorTrap trap;
    XSelectInput(dpy, (::Window)window, StructureNotifyMask);
    if (trap.failed()) return 0;
  }
  if (!g_fdRegistered) {
    g_fdRegistered = true;
    juce::LinuxEventLoop::registerFdCallback(ConnectionNumber(dpy), [](int) { drain(); });
  }
  const int token = g_nextToken++;
  g_watches.push_back({token, (::Window)window, std::move(changed)});
  return token;
}

void unwatchStructure(int token) {
  ::Display *dpy = display();
  auto it = std::find_if(g_watches.begin(), g_watches.end(), [token](const Watch &w) { return w.token == token; });
  if (!dpy || it == g_watches.end()) return;
  const ::Window window = it->window;
  g_watches.erase(it);
  const bool last = std::none_of(g_watches.begin(), g_watches.end(),
                                 [window](const Watch &w) { return w.window == window; });
  if (last) {
    ErrorTrap trap;
    XSelectInput(dpy, window, NoEventMask);
  }
}

void focusWindow(unsigned long window) {
  ::Display *dpy = display();
  if (!dpy || !windowUsable(window)) return;
  ErrorTrap trap;
  XSetInputFocus(dpy, (::Window)window, RevertToParent, CurrentTime);
}

}  // namespace zel::platform::x11windows

namespace zel::platform {
namespace {

// JUCE tells a component's cached image to let go of what it holds before
// the peer goes (and on hiding or removal): the window leaves the peer then.
class ParkingImage : public juce::CachedComponentImage {
 public:
  ParkingImage(juce::Component &owner, ZelNSView &view) : owner_(owner), view_(view) {}
  void paint(juce::Graphics &g) override { owner_.paintEntireComponent(g, false); }
  bool invalidateAll() override { return true; }
  bool invalidate(const juce::Rectangle<int> &) override { return true; }
  void releaseResources() override { view_.park(); }

 private:
  juce::Component &owner_;
  ZelNSView &view_;
};

}  // namespace

ZelNSView::ZelNSView(juce::Component &owner) : juce::ComponentMovementWatcher(&owner), owner_(owner) {
  owner_.setCachedComponentImage(new ParkingImage(owner_, *this));
  update();
}

ZelNSView::~ZelNSView() {
  owner_.setCachedComponentImage(nullptr);
  x11windows::destroyChild(window_);
  window_ = 0;
}

void ZelNSView::park() {
  if (window_ && parent_) x11windows::parkChild(window_);
  parent_ = 0;
}

void ZelNSView::update() {
  juce::ComponentPeer *peer = owner_.getPeer();
  const unsigned long peerWindow = peer ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;
  if (!peerWindow) {
    park();
    return;
  }
  auto &top = peer->getComponent();
  const auto frame = owner_.getLocalBounds();
  const auto area = top.getLocalArea(&owner_, frame.toFloat());
  const double scale = peer->getPlatformScaleFactor() * juce::Desktop::getInstance().getGlobalScaleFactor();
  const auto pixels = (area * (float)scale).getSmallestIntegerContainer();
  const bool mapped = owner_.isShowing() && !frame.isEmpty() && !pixels.isEmpty();
  if (!window_) {
    // The peer's window must be on the server before a child goes in it.
    flushToolkitDisplay();
    window_ = x11windows::createChild(peerWindow, 0, 0, 100, 100);
    if (!window_) return;
  }
  x11windows::placeChild(window_, peerWindow, pixels.getX(), pixels.getY(), pixels.getWidth(), pixels.getHeight(),
                         mapped);
  parent_ = peerWindow;
  pixels_ = pixels;
  updateLayer(frame, pixels);
}

void ZelNSView::updateLayer(juce::Rectangle<int> frame, juce::Rectangle<int> pixels) {
  if (frame.getWidth() >= 1 && frame.getHeight() >= 1 && pixels.getWidth() >= 1 && pixels.getHeight() >= 1)
    contentsScale_ = (double)pixels.getWidth() / frame.getWidth();
}

void ZelNSView::componentMovedOrResized(bool wasMoved, bool) {
  update();
  if (wasMoved && onMovedInWindow) onMovedInWindow();
}

void ZelNSView::componentPeerChanged() { update(); }

void ZelNSView::componentVisibilityChanged() { update(); }

}  // namespace zel::platform
