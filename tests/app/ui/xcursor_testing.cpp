/*
 * Asks the X server for its current cursor image over a short-lived connection and reports whether
 * any pixel has a nonzero alpha byte; without a display it answers true.
 */
#include "tests/app/ui/xcursor_testing.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace zel::test {

bool xCursorVisible() {
  Display *display = XOpenDisplay(nullptr);
  if (!display) return true;
  XFixesCursorImage *image = XFixesGetCursorImage(display);
  bool visible = false;
  for (long i = 0; image && i < (long)image->width * image->height; ++i)
    if ((image->pixels[i] >> 24) & 0xff) visible = true;
  if (image) XFree(image);
  XCloseDisplay(display);
  return visible;
}

}  // namespace zel::test
