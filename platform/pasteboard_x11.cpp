// The clipboard's change count on Linux: XFixes tells a connection of our
// own about every new owner of the CLIPBOARD selection (this program or
// any other client), and each such event adds one. Main thread only.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "platform/cocoa_utils.h"
#include "platform/toolkitdisplay_internal.h"

namespace {

class ClipboardWatch {
 public:
  ~ClipboardWatch() {
    if (display_) XCloseDisplay(display_);
  }

  t_atom_long count() {
    if (!open()) return count_;
    // A copy of this program's may still wait in JUCE's buffer.
    zel::platform::flushToolkitDisplay();
    // The round trip lets the server send what it has for us.
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == eventBase_ + XFixesSelectionNotify) ++count_;
    }
    return count_;
  }

 private:
  bool open() {
    if (display_) return true;
    if (tried_) return false;
    tried_ = true;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int errorBase = 0;
    if (!XFixesQueryExtension(display_, &eventBase_, &errorBase)) {
      XCloseDisplay(display_);
      display_ = nullptr;
      return false;
    }
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XSync(display_, False);
    return true;
  }

  Display *display_ = nullptr;
  bool tried_ = false;
  int eventBase_ = 0;
  t_atom_long count_ = 0;
};

ClipboardWatch &watch() {
  static ClipboardWatch w;
  return w;
}

}  // namespace

extern "C" {

t_atom_long cocoa_utils_pasteboardchangenumber(void) { return watch().count(); }

}  // extern "C"
