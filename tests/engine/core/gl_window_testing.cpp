/*
 * Reads one pixel through a display connection of its own, opened and closed per call, and splits
 * the value as 0xRRGGBB, so 0xFF8000 gives 255, 128, 0.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>

namespace vek::test {

std::array<int, 3> xPixel(unsigned long window, int x, int y) {
  std::array<int, 3> rgb = {-1, -1, -1};
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) return rgb;
  XSync(dpy, False);
  if (XImage *img = XGetImage(dpy, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
    const unsigned long p = XGetPixel(img, 0, 0);
    rgb = {(int)((p >> 16) & 0xff), (int)((p >> 8) & 0xff), (int)(p & 0xff)};
    XDestroyImage(img);
  }
  XCloseDisplay(dpy);
  return rgb;
}

}  // namespace vek::test
