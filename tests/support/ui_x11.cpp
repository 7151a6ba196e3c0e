// UI test support, the X side: a connection of the tests' own for reading
// properties and sending XTest input. Kept apart from JUCE's headers, whose
// names X's macros would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/XKBlib.h>
#include <X11/extensions/shape.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/ui_x11.h"

namespace zel::test::ui {

namespace {

// The helpers here share this one connection, opened by whichever runs first and kept until the
// process ends, so their requests reach the server in the order of the calls.
Display *xdisplay() {
  static Display *d = XOpenDisplay(nullptr);
  return d;
}

int ignoreXError(Display *, XErrorEvent *) { return 0; }

// A window the tests ask about may go at any moment (the tree walk meets
// windows that close under it): its errors are ignored while the guard
// lives, instead of Xlib's default handler ending the process.
class IgnoreXErrors {
 public:
  // Guards nest: findWindowNamed holds one while its walk calls isViewable, which makes another.
  // Each puts back the handler it found, so the inner one leaves ignoreXError in place for the
  // rest of the walk.
  IgnoreXErrors() : before_(XSetErrorHandler(ignoreXError)) {}
  ~IgnoreXErrors() {
    // X errors arrive later than the calls that cause them. XSync waits until the server has
    // handled what was sent under the guard, so a late error still meets ignoreXError and not the
    // restored handler.
    XSync(xdisplay(), False);
    XSetErrorHandler(before_);
  }

 private:
  XErrorHandler before_;
};

}  // namespace

bool isViewable(unsigned long window) {
  IgnoreXErrors guard;
  XWindowAttributes a{};
  // Window 0 gives false without a request. IsViewable also demands mapped ancestors, so a mapped
  // child of an unmapped parent counts as not viewable.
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
  // The length 64 counts 32-bit units, so up to 64 atoms are read. An unset property, or one of
  // another type than ATOM, gives an empty list.
  if (XGetWindowProperty(xdisplay(), (Window)window, prop, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) != Success || !data)
    return names;
  // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits. Atom is an
  // unsigned long, so the cast fits; reading through a 32-bit type would not.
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
  // An unshaped window reports one rectangle, its whole extent, while a window with an empty input
  // shape, which lets clicks through, reports 0.
  XRectangle *r = XShapeGetRectangles(xdisplay(), (Window)window, ShapeInput, &count, &ordering);
  if (r) XFree(r);
  return count;
}

void setAtomListProperty(unsigned long window, const char *property, const std::vector<std::string> &names) {
  std::vector<Atom> atoms;
  for (const auto &n : names) atoms.push_back(XInternAtom(xdisplay(), n.c_str(), False));
  // Format 32 expects longs in memory, which a vector of Atom holds. PropModeReplace drops the
  // former list, so empty names leave a property with no atoms.
  XChangeProperty(xdisplay(), (Window)window, XInternAtom(xdisplay(), property, False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(atoms.data()), (int)atoms.size());
  // Xlib buffers requests, and nothing here waits for a reply that would push them out. Without
  // the flush the change could stay in this process while the test waits for its effect.
  XFlush(xdisplay());
}

void setInputFocus(unsigned long window) {
  // The window must be viewable, or the server answers BadMatch. With None, key events are
  // discarded until some window is given focus again.
  XSetInputFocus(xdisplay(), window ? (Window)window : None, window ? RevertToParent : RevertToNone, CurrentTime);
  XFlush(xdisplay());
}

void xtestKey(unsigned keycode, bool press) {
  // The server keeps the key down until a release is sent, for other clients as well, so a press
  // needs its matching release.
  XTestFakeKeyEvent(xdisplay(), keycode, press ? True : False, CurrentTime);
  XFlush(xdisplay());
}

void xtestMoveTo(int x, int y) {
  // Screen -1 means the screen the pointer is on now.
  XTestFakeMotionEvent(xdisplay(), -1, x, y, CurrentTime);
  XFlush(xdisplay());
}

void xtestButton(unsigned button, bool press) {
  XTestFakeButtonEvent(xdisplay(), button, press ? True : False, CurrentTime);
  XFlush(xdisplay());
}

unsigned xKeycode(const char *keysymName) {
  // An unknown name or a keysym without a key on the current keymap gives 0.
  return XKeysymToKeycode(xdisplay(), XStringToKeysym(keysymName));
}

namespace {

std::string utf8Property(unsigned long window, const char *property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  const Atom prop = XInternAtom(xdisplay(), property, False);
  // 1024 units of 32 bits cap the name at 4096 bytes. Any type is accepted because WM_NAME is
  // commonly STRING and _NET_WM_NAME UTF8_STRING.
  if (XGetWindowProperty(xdisplay(), (Window)window, prop, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success || !data)
    return "";
  // The count is in items of the returned format, so it is a byte length for format 8 alone; other
  // formats give an empty text.
  std::string text(reinterpret_cast<const char *>(data), format == 8 ? count : 0);
  XFree(data);
  return text;
}

}  // namespace

// As window managers read it: _NET_WM_NAME, else WM_NAME.
std::string windowName(unsigned long window) {
  std::string name = utf8Property(window, "_NET_WM_NAME");
  return name.empty() ? utf8Property(window, "WM_NAME") : name;
}

namespace {

// Depth first, a window before its children and siblings from the bottom up. A window that closes
// during the walk makes XQueryTree fail and counts as having no match.
Window findNamedBelow(Window w, const std::string &name) {
  if (isViewable(w) && windowName(w) == name) return w;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(xdisplay(), w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = findNamedBelow(children[i], name);
  if (children) XFree(children);
  return found;
}

// Unlike findNamedBelow, this goes on below a match, so a frame and a client window inside it that
// bear the same name are both listed.
void collectNamedBelow(Window w, const std::string &name, std::vector<unsigned long> &out) {
  if (isViewable(w) && windowName(w) == name) out.push_back(w);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(xdisplay(), w, &root, &parent, &children, &n)) return;
  for (unsigned i = 0; i < n; ++i) collectNamedBelow(children[i], name, out);
  if (children) XFree(children);
}

// The child of the root that holds the window (itself when it is one).
Window topLevelOf(Window w) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(xdisplay(), w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

// A pause between synthetic events, so the program reads them as a hand's.
void pace() { usleep(15000); }

}  // namespace

unsigned long findWindowNamed(const std::string &name) {
  // The sync comes before the guard, so an error from an earlier request still reaches the usual
  // handler.
  XSync(xdisplay(), False);
  IgnoreXErrors guard;
  return findNamedBelow(DefaultRootWindow(xdisplay()), name);
}

std::vector<unsigned long> windowsNamed(const std::string &name) {
  XSync(xdisplay(), False);
  IgnoreXErrors guard;
  std::vector<unsigned long> out;
  collectNamedBelow(DefaultRootWindow(xdisplay()), name, out);
  return out;
}

std::vector<unsigned long> topLevelWindows() {
  XSync(xdisplay(), False);
  IgnoreXErrors guard;
  std::vector<unsigned long> out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(xdisplay(), DefaultRootWindow(xdisplay()), &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i)
    if (isViewable(children[i])) out.push_back(children[i]);
  if (children) XFree(children);
  return out;
}

bool stackedAbove(unsigned long upper, unsigned long lower) {
  XSync(xdisplay(), False);
  IgnoreXErrors guard;
  // Stacking order compares siblings, so both windows are first traced to children of the root.
  // With children 5, 9, 7, window 7 is at 2 and 5 at 0, so 7 is above. Two windows in one top
  // level give false.
  const Window a = topLevelOf((Window)upper), b = topLevelOf((Window)lower);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!a || !b || a == b || !XQueryTree(xdisplay(), DefaultRootWindow(xdisplay()), &root, &parent, &children, &n))
    return false;
  // The root's children come bottom first.
  int at = -1, bt = -1;
  for (unsigned i = 0; i < n; ++i) {
    if (children[i] == a) at = (int)i;
    if (children[i] == b) bt = (int)i;
  }
  if (children) XFree(children);
  // An index stays -1 when its top level closed after topLevelOf found it, and the answer is then
  // false.
  return at >= 0 && bt >= 0 && at > bt;
}

bool rootOrigin(unsigned long window, int &x, int &y) {
  Window child = 0;
  return XTranslateCoordinates(xdisplay(), (Window)window, DefaultRootWindow(xdisplay()), 0, 0, &x, &y, &child);
}

Pixels windowPixels(unsigned long window) {
  Pixels p;
  IgnoreXErrors guard;
  XWindowAttributes a{};
  XSync(xdisplay(), False);
  if (!XGetWindowAttributes(xdisplay(), (Window)window, &a)) return p;
  // The server refuses the image of an unmapped window. Under the guard that gives null, and the
  // caller gets a 0 by 0 Pixels.
  XImage *image = XGetImage(xdisplay(), (Window)window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return p;
  p.width = a.width;
  p.height = a.height;
  p.rgb.resize((size_t)a.width * a.height);
  // The mask drops what a 32-bit visual keeps above the colour, so equal colours compare equal.
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) p.rgb[(size_t)y * a.width + x] = XGetPixel(image, x, y) & 0xFFFFFFu;
  XDestroyImage(image);
  return p;
}

Pixels screenPixels() { return windowPixels(DefaultRootWindow(xdisplay())); }

void xtestGlide(int fromX, int fromY, int toX, int toY) {
  const int steps = 12;
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 100
    // the stops are 8, 16, 25 and so on to 100.
    xtestMoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    pace();
  }
}

void xtestDrag(int fromX, int fromY, int toX, int toY) {
  xtestMoveTo(fromX, fromY);
  pace();
  xtestButton(1, true);
  pace();
  xtestGlide(fromX, fromY, toX, toY);
  xtestButton(1, false);
  pace();
}

void xtestClick(int x, int y, int count) {
  xtestMoveTo(x, y);
  pace();
  for (int i = 0; i < count; ++i) {
    xtestButton(1, true);
    usleep(20000);
    xtestButton(1, false);
    usleep(40000);
  }
}

void xtestChord(const char *keysymName, bool control, bool shift) {
  const unsigned ctrl = xKeycode("Control_L"), sh = xKeycode("Shift_L"), key = xKeycode(keysymName);
  // Modifiers go down before the key and come up after it, so the program sees both its press and
  // its release with them held, and none stays down for the next chord.
  if (control) xtestKey(ctrl, true);
  if (shift) xtestKey(sh, true);
  pace();
  xtestKey(key, true);
  pace();
  xtestKey(key, false);
  pace();
  if (shift) xtestKey(sh, false);
  if (control) xtestKey(ctrl, false);
  pace();
}

void xtestType(const std::string &text) {
  for (char c : text) {
    const KeySym sym = c == ' ' ? XK_space : (KeySym)(unsigned char)c;
    const KeyCode code = XKeysymToKeycode(xdisplay(), sym);
    // A character the keymap lacks is skipped and the rest is still typed.
    if (!code) continue;
    // Shift is needed when the key's first level is another symbol.
    const bool shift = XkbKeycodeToKeysym(xdisplay(), code, 0, 0) != sym;
    char name[2] = {c, 0};
    // Keysyms have names, which xtestChord looks up: "!" goes as "exclam". On a US keymap its key
    // has "1" at the first level, so Shift is held.
    xtestChord(c == ' ' ? "space" : XKeysymToString(sym) ? XKeysymToString(sym) : name, false, shift);
  }
}

}  // namespace zel::test::ui
