/*
 * Reads one pixel of an X window over a short-lived display connection.
 */
#include "tests/web/x_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zel::test::web {

uint32_t windowPixel(unsigned long window, int x, int y) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return 0;
  XImage *im = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
  uint32_t p = 0;
  if (im) {
    // The alpha bits set a black pixel, 0xFF000000, apart from the failure value 0.
    p = static_cast<uint32_t>(XGetPixel(im, 0, 0)) | 0xFF000000u;
    XDestroyImage(im);
  }
  XCloseDisplay(d);
  return p;
}

}  // namespace zel::test::web
