// What the GLX files share: the engine's own X connection and the scoped
// trap of X errors.
#pragma once

#include <X11/Xlib.h>

#include <mutex>

namespace vek::glx {

// The engine's X connection, opened once after XInitThreads; null without
// a display.
Display *display();

// Xlib's default handler ends the process on an X error, and errors of a
// GLX request arrive later. While a trap lives, errors are recorded instead;
// failed() syncs and answers whether one arrived. Traps do not nest.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display *dpy);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap &) = delete;
  ErrorTrap &operator=(const ErrorTrap &) = delete;
  bool failed();

 private:
  std::unique_lock<std::mutex> hold_;
  Display *dpy_;
  int (*previous_)(Display *, XErrorEvent *);
};

// True when the space-separated GLX extension list of the screen names it.
bool hasExtension(int screen, const char *name);

}  // namespace vek::glx
