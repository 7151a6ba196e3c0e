// Counts the owner changes of CLIPBOARD. The connection is our own, so the
// notifications never reach JUCE's event loop; they are drained without
// blocking whenever the count is asked for.
#include "uikit/clipboard_internal.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace zel::uikit::clipboard {
namespace {

struct Watch {
  Display *display = nullptr;
  Atom clipboard = None;
  int eventBase = 0;
  int64_t changes = 0;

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
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XSync(display, False);
  }

  void drain() {
    if (!display) return;
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == eventBase + XFixesSelectionNotify) ++changes;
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

bool clipboardHasOwner() {
  Watch &w = watch();
  if (!w.display) return true;
  return XGetSelectionOwner(w.display, w.clipboard) != None;
}

}  // namespace zel::uikit::clipboard
