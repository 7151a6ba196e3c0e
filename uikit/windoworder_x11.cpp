// Window order over a connection of the toolkit's own, so that every request
// is synchronised before the order is read back. Windows X does not know yet
// keep JUCE's desktop order, behind the ones it knows.
#include "uikit/windoworder_internal.h"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zel::uikit::windoworder {
namespace {

// The connection is opened once, on the first call, and kept for the life of the process. A failed
// open is kept too, so every caller tests for null.
Display *display() {
  static Display *d = XOpenDisplay(nullptr);
  return d;
}

// The client stacking list a window manager keeps; empty without one.
std::vector<Window> clientStacking(Display *d) {
  std::vector<Window> out;
  // True asks for the atom only if it already exists, so None means nothing on this server has
  // named the property.
  Atom prop = XInternAtom(d, "_NET_CLIENT_LIST_STACKING", True);
  if (prop == None) return out;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), prop, 0, 65536, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    // Xlib hands over format 32 items as unsigned longs, which are eight bytes on 64-bit Linux, so
    // the data must not be read as 32-bit integers.
    auto *w = reinterpret_cast<unsigned long *>(data);
    out.assign(w, w + count);
  }
  if (data) XFree(data);
  return out;
}

std::vector<Window> rootChildren(Display *d) {
  std::vector<Window> out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) && children)
    out.assign(children, children + count);
  if (children) XFree(children);
  return out;
}

std::vector<Window> stacking() {
  Display *d = display();
  if (!d) return {};
  XSync(d, False);
  std::vector<Window> list = clientStacking(d);
  return list.empty() ? rootChildren(d) : list;
}

bool hasWindowManager() {
  Display *d = display();
  return d && !clientStacking(d).empty();
}

// A component without a peer gives 0, which the callers take as no window.
Window windowOf(juce::Component &c) {
  auto *peer = c.getPeer();
  return peer ? (Window) reinterpret_cast<uintptr_t>(peer->getNativeHandle()) : 0;
}

}  // namespace

std::vector<juce::Component *> backToFront() {
  auto &desktop = juce::Desktop::getInstance();
  std::vector<juce::Component *> unknown, known;
  const std::vector<Window> order = stacking();
  std::vector<std::pair<size_t, juce::Component *>> placed;
  for (int i = 0; i < desktop.getNumComponents(); ++i) {
    juce::Component *c = desktop.getComponent(i);
    auto at = std::find(order.begin(), order.end(), windowOf(*c));
    if (at == order.end())
      unknown.push_back(c);
    else
      placed.emplace_back((size_t)(at - order.begin()), c);
  }
  // Windows found in the X order are sorted by their place in it and go after the unknown ones.
  // With order A, B, C and desktop components C, N, A, the result is N, A, C.
  std::stable_sort(placed.begin(), placed.end(), [](auto &a, auto &b) { return a.first < b.first; });
  for (auto &p : placed) unknown.push_back(p.second);
  return unknown;
}

void raise(juce::Component &window) {
  Display *d = display();
  Window w = windowOf(window);
  if (!d || !w || hasWindowManager()) return;
  XRaiseWindow(d, w);
  XSync(d, False);
}

void placeBehind(juce::Component &window, juce::Component &other) {
  Display *d = display();
  Window a = windowOf(window), b = windowOf(other);
  if (!a || !b || a == b) return;
  if (!d || hasWindowManager()) {
    window.toBehind(&other);
    return;
  }
  // XRestackWindows takes its list from the top down and leaves the first window where it is, so b
  // keeps its place and a lands just beneath it.
  Window stack[] = {b, a};
  XRestackWindows(d, stack, 2);
  XSync(d, False);
}

}  // namespace zel::uikit::windoworder
