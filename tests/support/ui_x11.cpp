// UI test support, the X side: a connection of the tests' own for reading
// properties and sending XTest input. Kept apart from JUCE's headers, whose
// names X's macros would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <string>
#include <vector>

namespace zel::test::ui {

namespace {

Display *xdisplay() {
  static Display *d = XOpenDisplay(nullptr);
  return d;
}

}  // namespace

bool isViewable(unsigned long window) {
  XWindowAttributes a{};
  return window && XGetWindowAttributes(xdisplay(), (Window)window, &a) && a.map_state == IsViewable;
}

unsigned long transientFor(unsigned long window) {
  Window w = 0;
  return XGetTransientForHint(xdisplay(), (Window)window, &w) ? (unsigned long)w : 0;
}

std::vector<std::string> atomListProperty(unsigned long window, const char *property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  std::vector<std::string> names;
  const Atom prop = XInternAtom(xdisplay(), property, False);
  if (XGetWindowProperty(xdisplay(), (Window)window, prop, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) != Success || !data)
    return names;
  const Atom *atoms = reinterpret_cast<const Atom *>(data);
  for (unsigned long i = 0; i < count; ++i) {
    char *n = XGetAtomName(xdisplay(), atoms[i]);
    names.emplace_back(n ? n : "");
    if (n) XFree(n);
  }
  XFree(data);
  return names;
}

int inputShapeRectangles(unsigned long window) {
  int eventBase = 0, errorBase = 0;
  if (!XShapeQueryExtension(xdisplay(), &eventBase, &errorBase)) return -1;
  int count = 0, ordering = 0;
  XRectangle *r = XShapeGetRectangles(xdisplay(), (Window)window, ShapeInput, &count, &ordering);
  if (r) XFree(r);
  return count;
}

void setAtomListProperty(unsigned long window, const char *property, const std::vector<std::string> &names) {
  std::vector<Atom> atoms;
  for (const auto &n : names) atoms.push_back(XInternAtom(xdisplay(), n.c_str(), False));
  XChangeProperty(xdisplay(), (Window)window, XInternAtom(xdisplay(), property, False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(atoms.data()), (int)atoms.size());
  XFlush(xdisplay());
}

void setInputFocus(unsigned long window) {
  XSetInputFocus(xdisplay(), window ? (Window)window : None, window ? RevertToParent : RevertToNone, CurrentTime);
  XFlush(xdisplay());
}

void xtestKey(unsigned keycode, bool press) {
  XTestFakeKeyEvent(xdisplay(), keycode, press ? True : False, CurrentTime);
  XFlush(xdisplay());
}

void xtestMoveTo(int x, int y) {
  XTestFakeMotionEvent(xdisplay(), -1, x, y, CurrentTime);
  XFlush(xdisplay());
}

void xtestButton(unsigned button, bool press) {
  XTestFakeButtonEvent(xdisplay(), button, press ? True : False, CurrentTime);
  XFlush(xdisplay());
}

unsigned xKeycode(const char *keysymName) {
  return XKeysymToKeycode(xdisplay(), XStringToKeysym(keysymName));
}

}  // namespace zel::test::ui
