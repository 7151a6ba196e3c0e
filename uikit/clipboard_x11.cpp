// Counts the owner changes of CLIPBOARD. The connection is our own, so the
// notifications never reach JUCE's event loop; they are drained without
// blocking whenever the count is asked for. The server does not notify when
// an owner takes the selection again, so while this program owns it the
// count cannot see a new copy; JUCE's message window is that owner.
#include "uikit/clipboard_internal.h"

#include <poll.h>

#include <chrono>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace juce {
// The window JUCE owns selections with (juce_linux_XWindowSystem.cpp).
extern ::Window juce_messageWindowHandle;
}  // namespace juce

namespace zel::uikit::clipboard {
namespace {

struct Watch {
  Display *display = nullptr;
  Atom clipboard = None;
  int eventBase = 0;
  int64_t changes = 0;
  Window owner = None;
  std::chrono::steady_clock::time_point polledAt{};

  Watch() {
    display = XOpenDisplay(nullptr);
    if (!display) return;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
      XCloseDisplay(display);
      display = nullptr;
      return;
    }
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    // Listening first, so that no change falls between the question and the
    // first notification.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    owner = XGetSelectionOwner(display, clipboard);
  }

  // Reads what the server sent without blocking. The socket is looked at
  // at most once a millisecond: notifications take longer than that to
  // come anyway, and a question asked again at once stays cheap.
  void drain() {
    if (!display) return;
    if (XEventsQueued(display, QueuedAlready) == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (now - polledAt < std::chrono::milliseconds(1)) return;
      polledAt = now;
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return;
    }
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type != eventBase + XFixesSelectionNotify) continue;
      ++changes;
      const auto &n = reinterpret_cast<const XFixesSelectionNotifyEvent &>(e);
      owner = n.subtype == XFixesSetSelectionOwnerNotify ? n.owner : None;
    }
  }
};

Watch &watch() {
  static Watch w;
  return w;
}

}  // namespace

int64_t ownerChangeCount() {
  Watch &w = watch();
  w.drain();
  return w.changes;
}

void syncOwnerNotifications() {
  Watch &w = watch();
  if (!w.display) return;
  XSync(w.display, False);
  w.polledAt = {};
  w.drain();
}

bool ownedByThisProgram() {
  Watch &w = watch();
  return w.display && w.owner != None && w.owner == juce::juce_messageWindowHandle;
}

bool clipboardHasOwner() {
  Watch &w = watch();
  if (!w.display) return true;
  return XGetSelectionOwner(w.display, w.clipboard) != None;
}

}  // namespace zel::uikit::clipboard
