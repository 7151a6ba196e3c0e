// The view's coordinates and zoom: screen and canvas points, the visible
// part of the canvas through every enclosing component, the components
// behind the view, progress bars and pictures of one box.
#include <cmath>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/host/jgraphics.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::patcherview {
namespace {

using zel::asMethod;

// Widens JUCE's six float coefficients so the products and sums below run in double. A result is
// (m00 * x + m01 * y + m02, m10 * x + m11 * y + m12): a plain scale by 2 takes (3, 5) to (6, 10).
struct Affine {
  double m00, m01, m02, m10, m11, m12;
  explicit Affine(const juce::AffineTransform &t)
      : m00(t.mat00), m01(t.mat01), m02(t.mat02), m10(t.mat10), m11(t.mat11), m12(t.mat12) {}
  juce::Point<double> apply(double x, double y) const { return {m00 * x + m01 * y + m02, m10 * x + m11 * y + m12}; }
};

// Nearest whole pixel, exact halves upward (also for negative halves).
int rnd(double v) { return (int)std::floor(v + 0.5); }

// Screen and canvas points go through the first layer of the content.
juce::Component *conversionLayer(PatcherComponent *c) { return c->getBackgroundLayer(); }

}  // namespace

// Undoes canvasPointToScreen in reverse order: the origin offset is a shift in zoomed pixels, so
// it comes off before the inverse zoom. With zoom 2 and offset 10, local pixel 31 gives (31 - 10)
// / 2 = 10.5; the answer keeps its fraction.
juce::Point<double> screenPointToCanvas(PatcherComponent *c, juce::Point<int> screen) {
  const auto &z = c->getZoomController();
  const auto p = conversionLayer(c)->getLocalPoint(nullptr, screen);
  return Affine(z.getInverseTransform()).apply(p.x - z.getOriginOffset().x, p.y - z.getOriginOffset().y);
}

juce::Point<int> canvasPointToScreen(PatcherComponent *c, double x, double y) {
  const auto &z = c->getZoomController();
  const auto f = Affine(z.getTransform()).apply(x, y);
  // Rounds before the offset is added, so a point lands on the same zoomed pixel that
  // quantizetozoom picks. At zoom 1.5 canvas x 3 becomes 4.5, then 5, then 5 plus the offset.
  const juce::Point<int> q(rnd(f.x) + z.getOriginOffset().x, rnd(f.y) + z.getOriginOffset().y);
  return conversionLayer(c)->localPointToGlobal(q);
}

// Leaves *r untouched when there is no canvas or the content has no parent, so a caller has to
// give it a starting value.
void patcherview_visiblecanvasrect(t_patcherview *x, t_rect *r) {
  if (!x || !r || !x->canvas) return;
  juce::Component *c = x->canvas->getContentComponent();
  // From here on the rectangle is kept in the coordinates of k, starting with the content's direct
  // parent.
  juce::Rectangle<int> a = c->getBoundsInParent();
  juce::Component *k = c->getParentComponent();
  if (!k) return;
  // Each enclosing component clips what shows of the content.
  while (juce::Component *parent = k->getParentComponent()) {
    // Both operands have to be in the parent's coordinates: the area is converted first, and k's
    // bounds in its parent are so already. A component wholly out of sight makes the area empty,
    // and it stays empty on the way up.
    a = parent->getLocalArea(k, a).getIntersection(k->getBoundsInParent());
    k = parent;
  }
  // k is now the outermost component, and the clipped area goes back down to the content. Content
  // at x -100 in a 400 wide component shows its pixels 100 to 500; at zoom 2 without an offset
  // that is canvas x 50, width 200.
  a = c->getLocalArea(k, a);
  const auto &z = x->canvas->getZoomController();
  const Affine inv(z.getInverseTransform());
  const auto o = z.getOriginOffset();
  const auto p1 = inv.apply(a.getX() - o.x, a.getY() - o.y);
  const auto p2 = inv.apply(a.getRight() - o.x, a.getBottom() - o.y);
  *r = {p1.x, p1.y, p2.x - p1.x, p2.y - p1.y};
}

namespace {

// Either result pointer may be null when just one coordinate is wanted. Without a canvas neither
// is written.
void screentocanvas(t_patcherview *x, t_atom_long sx, t_atom_long sy, double *cx, double *cy) {
  if (!x || !x->canvas) return;
  const auto p = screenPointToCanvas(x->canvas, {(int)sx, (int)sy});
  if (cx) *cx = p.x;
  if (cy) *cy = p.y;
}

void canvastoscreen(t_patcherview *x, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  if (!x || !x->canvas) return;
  const auto p = canvasPointToScreen(x->canvas, cx, cy);
  if (sx) *sx = p.x;
  if (sy) *sy = p.y;
}

// Moves a canvas point to the nearest one on a whole pixel at the zoom.
void quantizetozoom(t_patcherview *x, double *px, double *py) {
  if (!x || !x->canvas || !px || !py) return;
  const auto &z = x->canvas->getZoomController();
  // Goes to zoomed pixels, rounds there and comes back, so the result is seldom a whole canvas
  // number: at zoom 1.5, 3 becomes 4.5, then 5, then 3.33.
  const auto f = Affine(z.getTransform()).apply(*px, *py);
  const auto q = Affine(z.getInverseTransform()).apply(rnd(f.x), rnd(f.y));
  *px = q.x;
  *py = q.y;
}

void getvisiblecanvasrect(t_patcherview *x, t_rect *r) { patcherview_visiblecanvasrect(x, r); }

// ---- toolbar items

PatcherFrameComponent *frameOrMain(t_patcherview *x) {
  // The view's own frame comes first, then the frame of the root view. The answer is null when
  // neither exists, which the callers test for.
  if (x->frame) return x->frame;
  auto *root = asView(rootPatcherView(x));
  return root ? root->frame : nullptr;
}

// Hands the saver to the frame's save-by-name bar: 1 when a bar took it.
long showsavebyname(t_patcherview *x, t_object *saver) {
  PatcherFrameComponent *frame = x && saver ? frameOrMain(x) : nullptr;
  if (!frame || !frame->getSaveByNameComponent()) return 0;
  frame->showSaveByName(saver);
  return 1;
}

// The rectangle is cleared first, so an unknown command or a view without a frame reads as zero
// size. *position is written just when an enclosing toolbar is found, so the caller sets its
// default beforehand.
void toolbarScreenBounds(t_patcherview *x, t_symbol *command, t_rect *r, t_atom_long *position) {
  if (!r) return;
  *r = {0, 0, 0, 0};
  if (!x) return;
  PatcherFrameComponent *frame = frameOrMain(x);
  juce::Component *item = frame && command ? frame->getToolbarItemForCommand(command) : nullptr;
  if (!item) return;
  const auto b = item->getScreenBounds();
  *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
  if (position)
    for (auto *p = item->getParentComponent(); p; p = p->getParentComponent())
      if (auto *bar = dynamic_cast<PatcherToolbarComponent *>(p)) {
        *position = (t_atom_long)bar->getPosition();
        // The nearest enclosing toolbar decides; components further out are not asked.
        break;
      }
}

void gettoolbaritemscreenboundsandbar(t_patcherview *x, t_symbol *command, t_rect *r, t_atom_long *position) {
  toolbarScreenBounds(x, command, r, position);
}

void gettoolbaritemscreenbounds(t_patcherview *x, t_symbol *command, t_rect *r) {
  toolbarScreenBounds(x, command, r, nullptr);
}

void toolbarCanvasBounds(t_patcherview *x, t_symbol *command, t_rect *r, t_atom_long *position) {
  if (!r) return;
  toolbarScreenBounds(x, command, r, position);
  if (!x || !x->canvas) return;
  // Converts two opposite corners and subtracts them, which takes the zoom into account for the
  // size as well: an item 40 pixels wide is 20 canvas units wide at zoom 2.
  const auto a = screenPointToCanvas(x->canvas, {(int)r->x, (int)r->y});
  const auto b = screenPointToCanvas(x->canvas, {(int)(r->x + r->width), (int)(r->y + r->height)});
  *r = {a.x, a.y, b.x - a.x, b.y - a.y};
}

void gettoolbaritemcanvasboundsandbar(t_patcherview *x, t_symbol *command, t_rect *r, t_atom_long *position) {
  toolbarCanvasBounds(x, command, r, position);
}

void gettoolbaritemcanvasbounds(t_patcherview *x, t_symbol *command, t_rect *r) {
  toolbarCanvasBounds(x, command, r, nullptr);
}

// ---- component getters

void mappingoverlaycomponent(t_patcherview *x, juce::Component **out) {
  if (!x || !out) return;
  PatcherViewport *vp = x->canvas ? x->canvas->getViewport() : nullptr;
  *out = vp ? &vp->getMappingOverlay() : nullptr;
}

void nativewindow(t_patcherview *x, void **out) {
  if (!x || !out) return;
  *out = nullptr;
  // The window object's own handle is preferred. The native peer is the fallback for a view whose
  // window lacks the message or answers null.
  if (x->window && zgetfn(x->window, ps_getsyswind))
    if (void *w = object_method(x->window, ps_getsyswind)) {
      *out = w;
      return;
    }
  if (x->canvas && x->canvas->isShowing())
    if (auto *peer = x->canvas->getPeer()) *out = peer->getNativeHandle();
}

void getdevicescalefactor(t_patcherview *x, double *out) {
  if (!x || !out) return;
  *out = 1.0;
  if (!x->canvas) return;
  if (x->canvas->isShowing())
    if (auto *peer = x->canvas->getPeer()) {
      *out = peer->getPlatformScaleFactor();
      return;
    }
  // A canvas that is not on screen has no peer to ask, so the display at its position gives the
  // scale; 1.0 stays if there is no such display.
  if (auto *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(x->canvas->getScreenPosition()))
    *out = d->scale;
}

// Starts with the view itself as the answer, for a root view without a frame. Otherwise the tab in
// front of the root's frame wins, and the root view stands in when the frame names none.
void currenttabpatcherview(t_patcherview *x, t_object **out) {
  if (!x || !out) return;
  *out = &x->ob;
  t_object *root = rootPatcherView(x);
  t_patcherview *main = asView(root);
  if (!main || !main->frame) return;
  // Without tabs the frame's current view is its own.
  *out = main->frame->getCurrentTabPatcherView();
  if (!*out) *out = root;
}

void boxcomponent(t_patcherview *x, t_object *box, juce::Component **out) {
  if (!x || !out) return;
  *out = x->canvas && box ? x->canvas->boxComponentFromBox(box) : nullptr;
}

// ---- progress

void startprogress(t_patcherview *x, t_object *box, double *value) {
  // The pointer itself goes to the box's component, not the number behind it. A box without a
  // component is passed over silently.
  if (!x || !x->canvas || !box) return;
  if (BoxComponent *b = x->canvas->boxComponentFromBox(box)) b->startProgress(value);
}

void stopprogress(t_patcherview *x, t_object *box) {
  if (!x || !x->canvas || !box) return;
  if (BoxComponent *b = x->canvas->boxComponentFromBox(box)) b->stopProgress();
}

// ---- a picture of one box, drawn at zoom 4

t_jsurface *getboximage(t_patcherview *x, t_object *box, t_rect *rect) {
  // The picture is taken from the live canvas, so zoom, scroll position and selection are noted
  // first and put back afterwards. An early return between the two ZoomTo calls would leave the
  // user's canvas at zoom 4.
  if (!x || !x->canvas) return nullptr;
  PatcherComponent *c = x->canvas;
  PatcherViewport *vp = c->getViewport();
  const double zoom = c->getZoomFactor();
  // During a smooth scroll the target is kept instead of the momentary position, so that the
  // scroll can still end where it was heading.
  const bool animating = vp && vp->isSmoothScrolling();
  const juce::Point<int> position = !vp ? juce::Point<int>() : animating ? vp->getSmoothScrollTarget()
                                                                         : vp->getViewPosition();
  c->ZoomTo(4.0);
  juce::Image shot;
  BoxComponent *b = box ? c->boxComponentFromBox(box) : nullptr;
  if (b && rect) {
    const bool mapping = x->ismappingenabled != 0;
    long n = 0;
    t_atom *selected = nullptr;
    // The list fetched here is what setSelectedBoxes puts back below; in mapping mode it is
    // neither fetched nor put back.
    if (!mapping) c->getSelectedBoxes(&n, &selected);
    c->getSelectedBoxSet().deselectAll();
    // The margin surrounds the box inside its component, so the picture starts past it. All values
    // are scaled by 4 to match the zoom: margin 2 and a 50 by 20 rectangle give an area at (8, 8)
    // of 200 by 80 pixels.
    const double m = b->getMargin();
    // Never more than the box view itself: a huge rectangle would ask for
    // a huge image.
    const auto area = juce::Rectangle<int>(juce::roundToInt(4 * m), juce::roundToInt(4 * m),
                                           juce::roundToInt(4 * rect->width), juce::roundToInt(4 * rect->height))
                          .getIntersection(b->getLocalBounds());
    if (!area.isEmpty()) {
      // An exception, such as a failed image allocation, must not skip the restoring steps below;
      // it just leaves the picture invalid.
      try {
        // Scale 1 is enough, as the component is already laid out at zoom 4.
        shot = b->createComponentSnapshot(area, false, 1.0f);
      } catch (...) {
        shot = {};
      }
    }
    if (!mapping) c->setSelectedBoxes(n, selected);
    // The list belongs to this function once getSelectedBoxes has filled it, so it is freed after
    // its last use.
    if (selected) sysmem_freeptr(selected);
  }
  // The zoom goes back before the scroll position, because that position is in pixels of the old
  // zoom.
  c->ZoomTo(zoom);
  if (vp) {
    if (animating)
      vp->setSmoothScrollTarget(position);
    else
      vp->setViewPosition(position);
  }
  // The answer is null for a missing box, rectangle or component, for an empty area and for a
  // failed snapshot.
  return shot.isValid() ? jgraphics_image_surface_create_from_juce_image(shot) : nullptr;
}

// ---- scrolling

void scrollto(t_patcherview *x, t_pt *point, long animate) {
  if (x && point && x->canvas) x->canvas->scrollViewportTo(point, animate != 0);
}

void refreshscrollbarmode(t_patcherview *x) {
  if (x && x->canvas)
    // The bars too: a bar faded out in the old mode shows again.
    if (auto *vp = x->canvas->getViewport()) vp->sendLookAndFeelChange();
}

}  // namespace

// The functions registered here are local to this file, so others reach them by these names. A
// changed parameter list changes what each sender of the message has to pass.
void addCoordinateMethods(t_class *c) {
  addPrivateMethod(c, screentocanvas, "screentocanvas");
  addPrivateMethod(c, canvastoscreen, "canvastoscreen");
  addPrivateMethod(c, quantizetozoom, "quantizetozoom");
  addPrivateMethod(c, getvisiblecanvasrect, "getvisiblecanvasrect");
  addPrivateMethod(c, gettoolbaritemscreenboundsandbar, "gettoolbaritemscreenboundsandbar");
  addPrivateMethod(c, showsavebyname, "showsavebyname");
  addPrivateMethod(c, gettoolbaritemscreenbounds, "gettoolbaritemscreenbounds");
  addPrivateMethod(c, gettoolbaritemcanvasboundsandbar, "gettoolbaritemcanvasboundsandbar");
  addPrivateMethod(c, gettoolbaritemcanvasbounds, "gettoolbaritemcanvasbounds");
  addPrivateMethod(c, mappingoverlaycomponent, "mappingoverlaycomponent");
  addPrivateMethod(c, nativewindow, "nativewindow");
  addPrivateMethod(c, getdevicescalefactor, "getdevicescalefactor");
  addPrivateMethod(c, currenttabpatcherview, "currenttabpatcherview");
  addPrivateMethod(c, boxcomponent, "boxcomponent");
  addPrivateMethod(c, startprogress, "startprogress");
  addPrivateMethod(c, stopprogress, "stopprogress");
  addPrivateMethod(c, getboximage, "getboximage");
  addPrivateMethod(c, scrollto, "scrollto");
  addPrivateMethod(c, refreshscrollbarmode, "refreshscrollbarmode");
}

}  // namespace zel::patcherview

// Plain C entry for code that holds the view as a t_object; it shares the rule that *r may stay
// unwritten.
extern "C" void patcherview_getvisiblecanvasrect(t_object *view, t_rect *r) {
  zel::patcherview::patcherview_visiblecanvasrect(zel::patcherview::asView(view), r);
}
