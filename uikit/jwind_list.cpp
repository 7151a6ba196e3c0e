// Services over every top-level window: the list in JUCE's index order, the
// order on screen (windoworder_x11.cpp), the window-menu messages that move
// windows in it and bringing windows back onto the main display.

#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jwind_internal.h"
#include "uikit/uikit_links_shell_internal.h"
#include "uikit/windoworder_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::uikit {
namespace {

// The windows of window objects, back-most first.
std::vector<ZelTopLevelWindow *> stacked() {
  // Built afresh on each call, so a list goes stale once a window moves; callers finish their
  // lookups before they reorder. Windows without a window object are dropped here, which lets
  // objectOf dereference without a check.
  std::vector<ZelTopLevelWindow *> out;
  for (juce::Component *c : windoworder::backToFront())
    if (auto *w = dynamic_cast<ZelTopLevelWindow *>(c))
      if (w->getWindowObject()) out.push_back(w);
  return out;
}

// Precondition: a non-null w must have a window object, as those from stacked() do.
t_object *objectOf(ZelTopLevelWindow *w) { return w ? &w->getWindowObject()->ob : nullptr; }

long indexIn(const std::vector<ZelTopLevelWindow *> &list, t_jwind *w) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->getWindowObject() == w) return (long)i;
  return -1;
}

// The window object behind (step -1) or in front of (step +1) w; in front
// wraps around to the back-most.
t_object *neighbour(t_object *x, int step) {
  auto *w = reinterpret_cast<t_jwind *>(x);
  // A window without a native peer has no place in the screen order, so it has no neighbour.
  if (!w || !w->window || !w->window->getPeer()) return nullptr;
  const auto list = stacked();
  const long k = indexIn(list, w);
  if (k < 0) return nullptr;
  // Stepping back does not wrap: the back-most window gets null, and nextwindow relies on that to
  // start again at the top.
  if (step < 0) return k > 0 ? objectOf(list[(size_t)k - 1]) : nullptr;
  // With three windows and w in front (k = 2), the first try is (2 + 1) % 3 = 0, the back-most.
  // The loop stops short of a full turn, and a lone window falls through to null.
  for (long i = 1; i < (long)list.size(); ++i) {
    ZelTopLevelWindow *other = list[(size_t)((k + i) % (long)list.size())];
    if (other->getWindowObject() != w) return objectOf(other);
  }
  return nullptr;
}

// Without an atom the message did not come from a menu item, so there is nothing to process.
void menuItemDone(long argc, t_atom *argv) {
  if (argc > 0 && argv) menus::interface_menubar_process((long)atom_getlong(argv));
}

// Accepts null, so the results of the neighbour lookups can be passed on unchecked.
void bringToFront(t_object *x) {
  auto *w = reinterpret_cast<t_jwind *>(x);
  if (w && w->window) w->window->bringToFrontWithFocus();
}

void sendToBack(t_jwind *w) {
  // The bottom window is looked up at the time of the call; when w is already the bottom one,
  // nothing moves.
  auto *bottom = reinterpret_cast<t_jwind *>(jwind_getbottomwindow());
  if (!w->window || !bottom || bottom == w || !bottom->window) return;
  windoworder::placeBehind(*w->window, *bottom->window);
}

// ---- window-menu messages: an optional first atom is the menu item

void minimize(t_jwind *w, t_symbol *, long argc, t_atom *argv) {
  // Hidden and floating windows stay as they are, yet the menu item is still processed.
  if (w->window && w->window->isVisible() && !w->window->isFloating()) w->window->setMinimised(true);
  menuItemDone(argc, argv);
}
void restore(t_jwind *w, t_symbol *, long argc, t_atom *argv) {
  if (w->window) w->window->setMinimised(false);
  menuItemDone(argc, argv);
}
void zoomwindow(t_jwind *w, t_symbol *, long argc, t_atom *argv) {
  // A toggle on the native peer; a window not on the desktop has none and is left alone.
  if (auto *peer = w->window ? w->window->getPeer() : nullptr) peer->setMaximised(!peer->isMaximised());
  menuItemDone(argc, argv);
}
void refresh(t_jwind *w, t_symbol *, long, t_atom *) {
  if (w->window) w->window->sendLookAndFeelChange();
}
void selectwindow(t_jwind *w, t_symbol *, long, t_atom *) { bringToFront(&w->ob); }
void sendwindowtoback(t_jwind *w, t_symbol *, long argc, t_atom *argv) {
  sendToBack(w);
  menuItemDone(argc, argv);
}
void previouswindow(t_jwind *w, t_symbol *, long, t_atom *) {
  // With no window in front to go to, as when w is alone, the bottom window is raised instead.
  t_object *p = jwind_getprev(&w->ob);
  bringToFront(p ? p : jwind_getbottomwindow());
}
void nextwindow(t_jwind *w, t_symbol *, long, t_atom *) {
  // The target is picked before w moves, because sending w back changes the order. With A, B, C
  // from back to front and w = C, n is B; C then goes behind A and B comes to the front.
  t_object *n = jwind_getnext(&w->ob);
  if (!n) n = jwind_gettopwindow();
  sendToBack(w);
  // When w is the only window, the top window is w itself and needs no raising.
  if (n != &w->ob) bringToFront(n);
}
void sendtoback(t_jwind *w) { sendToBack(w); }
void sendbehind(t_jwind *w, t_jwind *other) {
  if (!other || other == w || !w->window || !other->window) return;
  windoworder::placeBehind(*w->window, *other->window);
}

// ---- onto the main display

juce::Rectangle<int> primaryArea() {
  const auto *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
  // Without a display the area is empty at the origin, so moveToMain still gets a usable position.
  return d ? d->userArea : juce::Rectangle<int>();
}

// Also returns the window to its normal state, since a maximised, full-screen or minimised one
// cannot simply be placed. 75 stands in when the frame is unknown or has no top edge.
int titleHeightOf(juce::ComponentPeer &peer) {
  if (peer.isMaximised()) peer.setMaximised(false);
  if (peer.isFullScreen()) peer.setFullScreen(false);
  if (peer.isMinimised()) peer.setMinimised(false);
  auto f = peer.getFrameSizeIfPresent();
  return f && (*f).getTop() > 0 ? (*f).getTop() : 75;
}

void moveToMain(juce::Component &c, long *xoffset, long *yoffset) {
  const juce::Rectangle<int> area = primaryArea();
  const juce::Rectangle<int> b = c.getScreenBounds();
  if (b.getWidth() <= 0 || b.getHeight() <= 0) return;
  auto *peer = c.getPeer();
  const int title = peer ? titleHeightOf(*peer) : 0;
  // The title bar lies above the component's bounds, so the top test subtracts its height. A
  // window that passes keeps its place and does not advance the offsets.
  if (b.getX() >= area.getX() && b.getY() - title >= area.getY() && b.getRight() <= area.getRight() &&
      b.getY() <= area.getBottom())
    return;
  long dx = xoffset ? *xoffset : 100, dy = yoffset ? *yoffset : 100;
  // An offset too near the far edge starts again at 100: in an area 1920 wide, 1825 exceeds 1820
  // and becomes 100.
  if (dx > area.getWidth() - 100) dx = 100;
  if (dy > area.getHeight() - 100) dy = 100;
  c.setTopLeftPosition(area.getTopLeft() + juce::Point<int>((int)dx, (int)dy));
  // The next window lands one title height further: with a title of 30, windows go to 100, 130,
  // 160.
  if (xoffset) *xoffset = dx + title;
  if (yoffset) *yoffset = dy + title;
}

}  // namespace

void jwind_addordermethods(t_class *c) {
  struct Row {
    method m;
    const char *name;
  };
  const Row publicRows[] = {{asMethod(minimize), "minimize"},
                            {asMethod(restore), "restore"},
                            {asMethod(zoomwindow), "zoomwindow"},
                            {asMethod(refresh), "refresh"},
                            {asMethod(selectwindow), "selectwindow"},
                            {asMethod(sendwindowtoback), "sendwindowtoback"},
                            {asMethod(previouswindow), "previouswindow"},
                            {asMethod(nextwindow), "nextwindow"}};
  for (const Row &r : publicRows) class_addmethod(c, r.m, r.name, atomtype_gimme, 0);
  // These two are for C callers only: sendbehind takes a window object pointer, which an atom list
  // must not supply.
  class_addmethod(c, asMethod(sendtoback), "sendtoback", atomtype_cant, 0);
  class_addmethod(c, asMethod(sendbehind), "sendbehind", atomtype_cant, 0);
}

}  // namespace zel::uikit

using namespace zel::uikit;

extern "C" {

long jwind_getcount(void) { return juce::TopLevelWindow::getNumTopLevelWindows(); }

t_object *jwind_getat(long index) {
  // The index runs over all JUCE top-level windows, so a valid one can still give null; callers
  // check for it.
  if (index < 0 || index >= jwind_getcount()) return nullptr;
  t_jwind *w = jwindOf(juce::TopLevelWindow::getTopLevelWindow((int)index));
  return w ? &w->ob : nullptr;
}

t_object *jwind_getactive(void) {
  for (long i = 0; i < jwind_getcount(); ++i) {
    juce::TopLevelWindow *tlw = juce::TopLevelWindow::getTopLevelWindow((int)i);
    if (tlw && tlw->isActiveWindow()) {
      // The first active window decides: if it has no window object the answer is null and the
      // search ends.
      t_jwind *w = jwindOf(tlw);
      return w ? &w->ob : nullptr;
    }
  }
  return nullptr;
}

t_object *jwind_gettopwindow(void) {
  const auto list = stacked();
  return list.empty() ? nullptr : objectOf(list.back());
}

t_object *jwind_getbottomwindow(void) {
  const auto list = stacked();
  return list.empty() ? nullptr : objectOf(list.front());
}

// "Next" is the window behind and "prev" the one in front; only the latter wraps.
t_object *jwind_getnext(t_object *w) { return neighbour(w, -1); }
t_object *jwind_getprev(t_object *w) { return neighbour(w, +1); }

long jwind_iterate(t_object *, long (*f)(t_object *, void *, t_object *), void *arg) {
  if (!f) return 0;
  // Counting down keeps the remaining indices valid when the callback removes the window it was
  // given.
  for (long i = jwind_getcount(); --i >= 0;) {
    auto *w = reinterpret_cast<t_jwind *>(jwind_getat(i));
    if (!w || !w->owner) continue;
    // A non-zero result stops the walk and becomes the return value.
    if (long r = f(w->owner, arg, &w->ob)) return r;
  }
  return 0;
}

t_object *jwind_withnativehandle(t_object *, void *handle) {
  for (long i = 0; i < jwind_getcount(); ++i) {
    auto *w = reinterpret_cast<t_jwind *>(jwind_getat(i));
    if (!w || !w->window) continue;
    void *own = nullptr;
    // An owner with its own native window answers for it, and the peer is then not consulted, even
    // if the answer stays null.
    if (hasMethod(w->owner, "getnativewind"))
      object_method(w->owner, ps_getnativewind, &own);
    else if (auto *peer = w->window->getPeer())
      own = peer->getNativeHandle();
    // A null handle never matches, so windows without a native handle are not found by it.
    if (own && own == handle) return &w->ob;
  }
  return nullptr;
}

void jwind_refreshscrollbarmode(void) {
  for (long i = jwind_getcount(); --i >= 0;)
    if (t_object *owner = jwind_getowner(jwind_getat(i))) object_method(owner, ps_refreshscrollbarmode);
}

void jwind_notifyprocessactive(long active) {
  for (long i = jwind_getcount(); --i >= 0;)
    if (t_object *owner = jwind_getowner(jwind_getat(i)))
      object_method(owner, ps_processactive, (void *)(intptr_t)active);
}

long jwind_canfullscreen(void) {
  for (long i = 0; i < jwind_getcount(); ++i)
    if (t_object *w = jwind_getat(i))
      if (object_attr_getlong(w, ps_zoomed)) return 0;
  return 1;
}

void jwind_movecomponenttomainscreen(void *component, long *xoffset, long *yoffset) {
  if (component) moveToMain(*static_cast<juce::Component *>(component), xoffset, yoffset);
}

void jwind_moveallwindowstomaindisplay(void) {
  long dx = 100, dy = 100;
  auto &desktop = juce::Desktop::getInstance();
  // Covers every component on the desktop, not only window objects. The shared offsets cascade
  // those that move.
  for (int i = 0; i < desktop.getNumComponents(); ++i) moveToMain(*desktop.getComponent(i), &dx, &dy);
}

}  // extern "C"
