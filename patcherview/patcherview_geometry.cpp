// The view's rectangles (its own, its window's, the span of its canvas and
// the one saved with the document), zooming a canvas rectangle to fit,
// scrolling on request and the window messages passed on to the window
// object. Every geometry operation is offered to the view's owner first.
#include <cmath>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::patcherview {
namespace {

using zel::asMethod;

// The owner's answer to a geometry message; true when it took the job.
bool ownerTakes(t_patcherview *x, t_symbol *name, void *arg) {
  // A result other than null means the owner did the job, and for a get message it has written its
  // answer through the argument. An owner without the method counts as declining, and the caller
  // goes on with its own work.
  return x->owner && zgetfn(x->owner, name) && object_method(x->owner, name, &x->ob, arg) != nullptr;
}

void toRect(juce::Rectangle<int> b, t_rect *r) {
  *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
}

// The frame stands for the whole window when there is one. A view held without a frame is
// represented by its canvas, which may be null too.
juce::Component *frameOrCanvas(t_patcherview *x) {
  return x->frame ? static_cast<juce::Component *>(x->frame) : x->canvas;
}

// The stored numbers are left, top, width and height. Without a patcher they stay all zero.
void defaultRect(t_patcherview *x, t_rect *r) {
  double d[4] = {0, 0, 0, 0};
  if (x->patcher) jpatcher_get_defrect(x->patcher, d);
  *r = {d[0], d[1], d[2], d[3]};
}

}  // namespace

void patcherview_get_rect(t_patcherview *x, double r[4]) {
  // The caller's numbers go in first, so an owner that takes the job finds them in the rectangle
  // it is to fill.
  t_rect out{r[0], r[1], r[2], r[3]};
  if (ownerTakes(x, ps_getrect, &out)) {
    r[0] = out.x, r[1] = out.y, r[2] = out.width, r[3] = out.height;
    return;
  }
  // The tab holder while the patcher has tabs, else the canvas.
  juce::Component *c = x->canvas;
  if (x->frame && x->frame->getContentComponent() && x->frame->getContentComponent() != x->canvas)
    c = x->frame->getContentComponent();
  if (!c) {
    // With nothing on screen to measure, the patcher's default rectangle is the answer.
    defaultRect(x, &out);
  } else {
    // The position is in screen coordinates, while the width and height are the component's own.
    toRect({c->getScreenX(), c->getScreenY(), c->getWidth(), c->getHeight()}, &out);
  }
  r[0] = out.x, r[1] = out.y, r[2] = out.width, r[3] = out.height;
}

// Counterpart of patcherview_get_rect: the rectangle describes the content, and for a window it is
// widened to the outer bounds before the window gets it.
void patcherview_set_rect(t_patcherview *x, const double r[4]) {
  t_rect in{r[0], r[1], r[2], r[3]};
  if (ownerTakes(x, ps_setrect, &in)) return;
  if (!x->window) {
    // A view held by something else (a drawer, a box) keeps its place
    // there; only its size follows.
    if (juce::Component *c = frameOrCanvas(x)) c->setSize(juce::roundToInt(in.width), juce::roundToInt(in.height));
    return;
  }
  if (x->frame) {
    const juce::Rectangle<int> b(juce::roundToInt(in.x), juce::roundToInt(in.y), juce::roundToInt(in.width),
                                 juce::roundToInt(in.height));
    // The frame works out the bounds it needs around a content area of this size and place. The
    // result replaces the request, so the window below receives outer bounds.
    toRect(x->frame->getBoundsForPatcherComponentBounds(b), &in);
  }
  if (zgetfn(x->window, ps_setrect)) object_method(x->window, ps_setrect, &in);
}

void patcherview_get_windowrect(t_patcherview *x, double r[4]) {
  t_rect out{r[0], r[1], r[2], r[3]};
  if (ownerTakes(x, ps_getwindowrect, &out)) {
    r[0] = out.x, r[1] = out.y, r[2] = out.width, r[3] = out.height;
    return;
  }
  juce::Component *c = frameOrCanvas(x);
  // Without a component the caller's numbers stay unchanged, so they should be set beforehand.
  if (!c) return;
  // The peer knows the native window's bounds. A component that is not on the desktop has no peer,
  // so its own screen bounds are used.
  if (auto *peer = c->getPeer())
    toRect(peer->getBounds(), &out);
  else
    toRect(c->getScreenBounds(), &out);
  r[0] = out.x, r[1] = out.y, r[2] = out.width, r[3] = out.height;
}

void patcherview_set_windowrect(t_patcherview *x, const double r[4]) {
  if (!x || !r) return;
  t_rect in{r[0], r[1], r[2], r[3]};
  if (ownerTakes(x, ps_setwindowrect, &in)) return;
  // The window hears of the change before and after it, whichever branch below does the work. When
  // the owner takes the job neither message is sent.
  if (x->window && zgetfn(x->window, ps_willsetwindowrect)) object_method(x->window, ps_willsetwindowrect);
  juce::Component *c = frameOrCanvas(x);
  juce::ComponentPeer *peer = c ? c->getPeer() : nullptr;
  // An x of 10.4 with a width of 20 ends at 30.4, so the window covers 10 to 31 and becomes 21
  // wide.
  if (peer) {
    // The smallest whole-pixel rectangle holding the given one.
    peer->setBounds(juce::Rectangle<double>(in.x, in.y, in.width, in.height).getSmallestIntegerContainer(), false);
  } else if (x->window && zgetfn(x->window, ps_setrect)) {
    object_method(x->window, ps_setrect, &in);
  }
  if (x->window && zgetfn(x->window, ps_didsetwindowrect)) object_method(x->window, ps_didsetwindowrect);
}

// Converts two opposite corners of the content into canvas coordinates and takes their difference
// as the size. Without a canvas the rectangle is left untouched.
void patcherview_viewspan(t_patcherview *x, t_rect *r) {
  if (!x || !r || !x->canvas) return;
  auto *content = x->canvas->getContentComponent();
  const auto &z = x->canvas->getZoomController();
  const auto a = z.contentToCanvas(0, 0);
  const auto b = z.contentToCanvas(content->getWidth(), content->getHeight());
  *r = {a.x, a.y, b.x - a.x, b.y - a.y};
}

void patcherview_zoomtofit(t_patcherview *x, const t_rect *r) {
  PatcherViewport *vp = x && x->canvas ? x->canvas->getViewport() : nullptr;
  // An empty rectangle is refused here because its sides are divisors below.
  if (!vp || !r || r->width <= 0 || r->height <= 0) return;
  t_rect s{0, 0, 0, 0};
  patcherview_viewspan(x, &s);
  const double t = vp->getScrollBarThickness(), W = vp->getWidth(), H = vp->getHeight();
  // The smaller ratio wins so that both sides fit: a view of 800 by 600 and a rectangle of 400 by
  // 200 give ratios 2 and 3, hence 2.
  const double fit = std::min(W / r->width, H / r->height);
  // True when the rectangle reaches over the canvas on both sides, so that nothing is left to
  // scroll to in this direction once it fits.
  const bool coversX = !(r->x > s.x || s.x + s.width > r->x + r->width);
  const bool coversY = !(r->y > s.y || s.y + s.height > r->y + r->height);
  // The directions cross over: a horizontal bar takes height and a vertical one takes width. A bar
  // is subtracted only if it is shown now and the rectangle leaves part of the canvas outside in
  // its direction.
  const double h = H - (vp->isHorizontalScrollBarShown() && !coversX ? t : 0);
  const double w = W - (vp->isVerticalScrollBarShown() && !coversY ? t : 0);
  const double fit2 = std::min(h / r->height, w / r->width);
  // When the rectangle fits at full size without the bars but not quite with them, the zoom is
  // held at 1. With a width of 800, a bar of 12 and a rectangle 790 wide, the ratios are about
  // 1.01 and 0.997, and the result is 1.
  const double zoom = fit2 >= 1 ? fit2 : (fit > 1 ? 1.0 : fit2);
  x->canvas->ZoomTo(zoom);
  // Converted only after the zoom has changed, because a content position depends on the zoom in
  // force.
  const auto p = x->canvas->getZoomController().canvasToContent(r->x, r->y);
  // While smooth scrolling is on, the target is moved, since a position set directly would compete
  // with the running scroll.
  if (vp->isSmoothScrolling())
    vp->setSmoothScrollTarget(p);
  else
    vp->setViewPosition(p);
}

void patcherview_getsaverect(t_patcherview *x, t_rect *r) {
  if (!x || !r) return;
  double v[4] = {0, 0, 0, 0};
  patcherview_get_rect(x, v);
  *r = {v[0], v[1], v[2], v[3]};
  if (x->window) {
    auto *w = zgetfn(x->window, ps_getwind) ? static_cast<t_object *>(object_method(x->window, ps_getwind))
                                               : nullptr;
    // A full-screen window saves the size it had before.
    if (w && object_attr_getlong(w, ps_fullscreen) != 0) defaultRect(x, r);
  }
  if (PatcherFrameComponent *f = x->frame) {
    auto shown = [](PatcherFrameBarContainerComponent *c) { return c ? c->getVisibleHeight() : 0; };
    // Bars that are partly open count with the height they show now, and a missing container
    // counts 0.
    int find = shown(f->getFindBarContainer()), message = shown(f->getMessageBarContainer());
    // The frame has no save-by-name bar container yet: it counts 0.
    int saveByName = 0;
    // With an unpinned top toolbar in a mode other than 0 the find bar is not counted; the message
    // bar still is.
    if (f->getTopToolbar() && f->getToolbarMode() != 0 && !f->getTopToolbar()->isPinned()) find = saveByName = 0;
    const int bars = find + message + saveByName;
    // The rectangle grows upwards and its lower edge stays: with 30 of bars, a top of 100 and a
    // height of 400 become 70 and 430, both ending at 500.
    r->y -= bars;
    r->height += bars;
  }
}

namespace {

void getrect(t_patcherview *x, t_rect *r) {
  if (!r) return;
  // The caller's rectangle is copied in and back out, since the shared function works on four
  // doubles and hands them to the owner first.
  double v[4] = {r->x, r->y, r->width, r->height};
  patcherview_get_rect(x, v);
  *r = {v[0], v[1], v[2], v[3]};
}

void setrect(t_patcherview *x, t_rect *r) {
  if (!r) return;
  const double v[4] = {r->x, r->y, r->width, r->height};
  patcherview_set_rect(x, v);
}

void getwindowrect(t_patcherview *x, t_rect *r) {
  if (!r) return;
  double v[4] = {r->x, r->y, r->width, r->height};
  patcherview_get_windowrect(x, v);
  *r = {v[0], v[1], v[2], v[3]};
}

void setwindowrect(t_patcherview *x, t_rect *r) {
  if (!r) return;
  const double v[4] = {r->x, r->y, r->width, r->height};
  patcherview_set_windowrect(x, v);
}

void getsaverect(t_patcherview *x, t_rect *r) { patcherview_getsaverect(x, r); }

void scrollviewtoshow(t_patcherview *x, t_rect *r, long animate) {
  if (x->canvas && r) x->canvas->scrollViewportToShow(r, animate != 0);
}

void scrollselectedobjectsintoview(t_patcherview *x, long animate) {
  if (x->canvas) x->canvas->scrollSelectedObjectsIntoView(animate != 0);
}

void updateoffset(t_patcherview *x, double ox, double oy) {
  PatcherComponent *c = x->canvas;
  if (!c) return;
  const double zoom = c->getZoomFactor();
  // The span starts at the negated offset, and its size is the canvas size in unzoomed units: 800
  // pixels at zoom 2 make 400.
  x->minimumviewspan[0] = -ox;
  x->minimumviewspan[1] = -oy;
  x->minimumviewspan[2] = c->getWidth() / zoom;
  x->minimumviewspan[3] = c->getHeight() / zoom;
  if (auto *vp = c->getViewport()) vp->setConstrain(false);
  c->doUpdateBounds(true);
  // The scroll goes to the same point at which the span starts, and comes last so that it works on
  // the updated bounds.
  const t_pt p{-ox, -oy};
  c->scrollViewportTo(&p, false);
}

void resizenotify(t_patcherview *x) { notifyAttr(x, ps_rect); }
void visiblecanvasrectnotify(t_patcherview *x) { notifyAttr(x, ps_visiblecanvasrect); }

// ---- window messages

void takeEventContext(t_object *window, t_object *param) {
  juce::ComponentPeer *peer = nullptr;
  if (window && zgetfn(window, ps_getcomponentpeer)) object_method(window, ps_getcomponentpeer, &peer);
  if (peer) peer->eventContextParam = param;
}

void window(t_patcherview *x, t_object *, long argc, t_atom *argv) {
  if (argc == 0 || !argv || !x->window) return;
  // Set on the view and on the present peer before the message is passed on, so it already holds
  // while the window acts on it.
  x->inhibitosboundsconstraints = 1;
  if (x->frame)
    if (auto *peer = x->frame->getPeer()) peer->setInhibitOsBoundsConstraints(true);
  const char before = x->windowrebuild;
  // The atom's type is tested before it is read as a symbol. Only this one message to a visible
  // view raises the flag.
  if (x->visible && atom_gettype(argv) == atomtype_sym && atom_getsym(argv) == ps_exec) x->windowrebuild = 1;
  object_method_typed(x->window, ps_window, argc, argv, nullptr);
  // The peer is asked for after the message, so the context goes to the one the window has now and
  // not to one it had before.
  if (x->windowrebuild) takeEventContext(x->window, x->window);
  // The earlier value is put back, not 0, so a message sent from inside another one does not clear
  // the outer one's flag.
  x->windowrebuild = before;
}

void fullscreen(t_patcherview *x, t_object *, long flag) {
  if (!x->window) return;
  object_method(x->window, ps_fullscreen, (void *)(t_ptr_int)flag);
  // Comes after the switch, so that the context lands on the peer in use in the new state.
  takeEventContext(x->window, x->window);
}

void topmost(t_patcherview *x, t_object *, long flag) {
  if (x->window && zgetfn(x->window, ps_topmost)) object_method(x->window, ps_topmost, (void *)(t_ptr_int)flag);
}

void savewindow(t_patcherview *x, char *text, t_symbol *s) {
  if (x->window && zgetfn(x->window, ps_savewindow)) object_method(x->window, ps_savewindow, text, s);
}

// Unlike its neighbours this one goes to the patcher and not to the window, so it works for a view
// without a window.
void extension(t_patcherview *x, char *text, long flag) {
  if (x->patcher && zgetfn(x->patcher, ps_extension))
    object_method(x->patcher, ps_extension, text, (void *)(t_ptr_int)flag);
}

void *getwind(t_patcherview *x) {
  // A view without a window answers with itself. A window that lacks the method gives null, so
  // callers must allow for both.
  if (!x->window) return x;
  return zgetfn(x->window, ps_getwind) ? object_method(x->window, ps_getwind) : nullptr;
}

void *getsyswind(t_patcherview *x) {
  return x->window && zgetfn(x->window, ps_getsyswind) ? object_method(x->window, ps_getsyswind) : nullptr;
}

void *getassoc(t_patcherview *x) { return x; }

long ownerdrawsresizer(t_patcherview *x) {
  return x->owner && zgetfn(x->owner, ps_drawsresizer)
             ? (long)(t_ptr_int)object_method(x->owner, ps_drawsresizer)
             : 0;
}

// The object serves as both the window to ask for its peer and the value stored there; the view
// takes no part.
void seteventcontextparam(t_patcherview *, t_object *o) {
  if (o) takeEventContext(o, o);
}

}  // namespace

void addGeometryMethods(t_class *c) {
  addPrivateMethod(c, getrect, "getrect");
  addPrivateMethod(c, setrect, "setrect");
  addPrivateMethod(c, getwindowrect, "getwindowrect");
  addPrivateMethod(c, setwindowrect, "setwindowrect");
  addPrivateMethod(c, getsaverect, "getsaverect");
  addPrivateMethod(c, scrollviewtoshow, "scrollviewtoshow");
  addPrivateMethod(c, scrollselectedobjectsintoview, "scrollselectedobjectsintoview");
  addPrivateMethod(c, updateoffset, "updateoffset");
  addPrivateMethod(c, resizenotify, "resizenotify");
  addPrivateMethod(c, visiblecanvasrectnotify, "visiblecanvasrectnotify");
  addPrivateMethod(c, window, "window");
  addPrivateMethod(c, fullscreen, "fullscreen");
  addPrivateMethod(c, topmost, "topmost");
  addPrivateMethod(c, savewindow, "savewindow");
  addPrivateMethod(c, extension, "extension");
  addPrivateMethod(c, getwind, "getwind");
  addPrivateMethod(c, getsyswind, "getsyswind");
  addPrivateMethod(c, getassoc, "getassoc");
  addPrivateMethod(c, ownerdrawsresizer, "ownerdrawsresizer");
  addPrivateMethod(c, seteventcontextparam, "seteventcontextparam");
}

}  // namespace zel::patcherview

// Entry for C callers. The function behind it returns early on a null view or rectangle and then
// writes nothing.
extern "C" void patcherview_getsaverect(t_object *view, t_rect *r) {
  zel::patcherview::patcherview_getsaverect(zel::patcherview::asView(view), r);
}
