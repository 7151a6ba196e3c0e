// The cord view's bounds from the cord's points, and the lifetimes of its
// badges, message animation and watchpoint bubble.
#include "patcherview/PatchlineComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineLayerComponent.h"
#include "patcherview/patcherview_testing.h"
#include "zel/host/jgraphics.h"
#include "zel/host/patcher_access.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/sysmem.h"
#include "zel/patcherview.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"
#include "patcherview/patcherview_links_internal.h"
#include "patcherview/jpatchline_gui_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace {
// Used only where bounds are worked out from the cord's points, to leave room for the stroke
// around them.
constexpr double kCordMargin = 4.0;
// Larger views paint straight: their image would cost more than the strokes.
constexpr int kMostKeptPixels = 1 << 20;
// One switch for all cord views, set through PatchlineViewsTesting. Turned off, it makes each cord
// paint directly.
bool paintCacheEnabled = true;
}  // namespace

void PatchlineComponent::showTemporaryBadge() {
  // A badge still showing is removed first, so that a cord never has two. The tools layer only
  // displays the badge; infoBadge_ owns it.
  deleteInfoBadge();
  infoBadge_ = std::make_unique<PatchlineInfoBadgeComponent>(this);
  getCanvas().getPatchingToolsLayer()->addAndMakeVisible(infoBadge_.get());
  infoBadge_->updateComponentBounds();
  infoBadge_->repaint();
}

void PatchlineComponent::deleteInfoBadge() {
  if (infoBadge_)
    if (auto *p = infoBadge_->getParentComponent()) p->removeChildComponent(infoBadge_.get());
  infoBadge_.reset();
}

PatchlineComponent::PatchlineComponent(PatcherComponent &canvas, t_object *cord)
    : SelectableComponent(canvas), cord_(cord) {
  getProperties().set("PatchlineComponent", true);
  getProperties().set(PatcherComponent::PROP_SELECTED, false);
  setInterceptsMouseClicks(false, false);
}

PatchlineComponent::~PatchlineComponent() {
  // The bubble and the animation point at the badge and at this view.
  if (auto *d = display_.getComponent()) delete d;
  deleteMessageAnimation();
  deleteInfoBadge();
  if (badge_)
    if (auto *p = badge_->getParentComponent()) p->removeChildComponent(badge_.get());
  badge_.reset();
  while (!handles_.empty()) handles_.pop_back();
}

t_symbol *PatchlineComponent::getType() { return ps_patchline; }

// Lists start, midpoints and end in drawing order. An end point that the cord cannot supply is
// left out, so the result may have fewer than two points, or none.
juce::Array<juce::Point<double>> PatchlineComponent::points() {
  juce::Array<juce::Point<double>> out;
  double x = 0, y = 0;
  if (jpatchline_get_startpoint(cord_, &x, &y) == 0) out.add({x, y});
  const long n = jpatchline_get_nummidpoints(cord_);
  if (n > 0) {
    std::vector<double> mid((size_t)(2 * n));
    // The midpoints come as a flat x, y, x, y array. They are used only if all 2 * n values
    // arrived; a partly filled array would add false points at zero.
    if (object_attr_getdouble_array(cord_, ps_midpoints, 2 * n, mid.data()) == 2 * n)
      for (long i = 0; i < n; ++i) out.add({mid[(size_t)(2 * i)], mid[(size_t)(2 * i + 1)]});
  }
  if (jpatchline_get_endpoint(cord_, &x, &y) == 0) out.add({x, y});
  return out;
}

void PatchlineComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  t_rect r{0, 0, 0, 0};
  // The cord's own bounds are preferred; the points are measured only for an object without that
  // method.
  if (zgetfn(cord_, ps_getbounds)) {
    object_method(cord_, ps_getbounds, &r);
    x = r.x, y = r.y, width = r.width, height = r.height;
    return;
  }
  const auto pts = points();
  if (pts.isEmpty()) {
    x = y = width = height = 0;
    return;
  }
  // For points (10,20) and (50,20) this gives x 6, y 16, width 48 and height 8. The margin keeps a
  // level or upright cord from having an empty rectangle.
  double l = pts[0].x, t = pts[0].y, rt = l, b = t;
  for (auto &p : pts) {
    l = std::min(l, p.x), t = std::min(t, p.y);
    rt = std::max(rt, p.x), b = std::max(b, p.y);
  }
  x = l - kCordMargin;
  y = t - kCordMargin;
  width = rt - l + 2 * kCordMargin;
  height = b - t + 2 * kCordMargin;
}

// Takes canvas units to this view's pixels: the zoom transform first, then the view's place in the
// content. With a doubling transform, an origin offset of (100,50) and the view at (130,90), the
// canvas point (20,25) becomes (40,50) and then (10,10). Painting, paint keys and hit tests all
// depend on it.
juce::AffineTransform PatchlineComponent::canvasToLocal() const {
  const ZoomController &z = getZoomController();
  const auto at = z.getContentComponent().getLocalPoint(this, juce::Point<int>());
  return z.getTransform().translated((float)(z.getOriginOffset().x - at.x), (float)(z.getOriginOffset().y - at.y));
}

void PatchlineViewsTesting::setPaintCacheEnabled(bool on) { paintCacheEnabled = on; }

bool PatchlineViewsTesting::paintedFromCache(const PatchlineComponent &view) { return view.paintedFromCache_; }

void PatchlineComponent::paintCord(juce::Graphics &g, const juce::AffineTransform &t,
                                   const juce::AffineTransform &toLocal, long selected) {
  t_object *view = getCanvas().getView();
  if (mouseOver_) {
    if (t_jpath *stroked = jpatchline_getstrokedpath(cord_)) {
      // A copy, because the path is transformed next and the cord's own stroked path must stay in
      // canvas units.
      juce::Path shadow(jgraphics_juce_path_from_path(stroked));
      shadow.applyTransform(toLocal);
      // The glow grows with the zoom: radius 2 at 1.0, 3 at 1.5.
      const int radius = (int)std::nearbyint(2.0 * t.getScaleFactor());
      juce::DropShadow(juce::Colours::black, radius, {0, 0}).drawForPath(g, shadow);
    }
  }
  t_jgraphics *jg = jgraphics_create_internal(g, toLocal, getWidth(), getHeight());
  if (!jg) return;
  // The view carries the drawing context while the cord paints. The earlier one is put back before
  // jg is destroyed, so that the view is not left holding a dead context and an enclosing paint
  // can go on.
  t_jgraphics *was = patcherview_get_jgraphics(view);
  patcherview_set_jgraphics(view, jg);
  object_method(cord_, ps_paint, view, (void *)(t_ptr_int)selected, (void *)(t_ptr_int)(mouseOver_ ? 1 : 0));
  patcherview_set_jgraphics(view, was);
  jgraphics_destroy(jg);
}

void PatchlineComponent::keepPaint(const juce::AffineTransform &t, const juce::AffineTransform &toLocal,
                                   long selected) {
  // Records the same drawing as a direct paint, by the same paintCord(). commit() has stored the
  // matching key and path by now; valid then declares the recording usable.
  cache_.kept.record(getWidth(), getHeight(), [&](juce::Graphics &g) { paintCord(g, t, toLocal, selected); });
  cache_.valid = true;
}

namespace {
// Whether two paths, each through its own transform, lie on the same pixels.
bool sameInView(const juce::Path &a, const juce::AffineTransform &ta, const juce::Path &b,
                const juce::AffineTransform &tb) {
  // The winding rule changes which areas are filled, so equal points alone do not make equal
  // paths.
  if (a.isUsingNonZeroWinding() != b.isUsingNonZeroWinding()) return false;
  juce::Path::Iterator i(a), j(b);
  for (;;) {
    const bool more = i.next();
    // Both iterators must advance on each round, and a path that ends before the other is a
    // difference.
    if (more != j.next()) return false;
    if (!more) return true;
    if (i.elementType != j.elementType) return false;
    using E = juce::Path::Iterator::PathElementType;
    // The number of points the element really has. Only these are compared, since the iterator's
    // other coordinates may be left over from earlier elements.
    const int n = i.elementType == E::closePath ? 0
                  : i.elementType == E::cubicTo ? 3
                  : i.elementType == E::quadraticTo ? 2
                                                    : 1;
    const float pa[] = {i.x1, i.y1, i.x2, i.y2, i.x3, i.y3}, pb[] = {j.x1, j.y1, j.x2, j.y2, j.x3, j.y3};
    for (int k = 0; k < n; ++k) {
      float ax = pa[2 * k], ay = pa[2 * k + 1], bx = pb[2 * k], by = pb[2 * k + 1];
      ta.transformPoint(ax, ay);
      tb.transformPoint(bx, by);
      // The comparison is exact: a rounding difference costs only a new paint, whereas a tolerance
      // could reuse pixels that are slightly off.
      if (ax != bx || ay != by) return false;
    }
  }
}

// Compares the offsets only; the scaling parts of the transform are compared through the paint
// key.
bool sameTranslation(const juce::AffineTransform &a, const juce::AffineTransform &b) {
  return a.mat02 == b.mat02 && a.mat12 == b.mat12;
}
}  // namespace

PatchlineComponent::PaintPlan PatchlineComponent::planPaint(const juce::AffineTransform &t, bool keepable) {
  PaintPlan p;
  // Cords are drawn unselected while boxes are being moved.
  p.selected = isSelected() && !pvlinks::canvas_moving_or_sizing(getCanvas()) ? 1 : 0;
  // Set before the early returns, because a direct paint needs it even when nothing can be kept.
  p.toLocal = canvasToLocal();
  if (!keepable) return p;
  std::vector<double> ends;
  p.key.reserve(48);
  t_jpath *path = zel::patcherview::cords::paintInputs(cord_, p.key, ends);
  if (!path) return p;
  p.keyed = true;
  // Everything in the view's pixels, so that a view moved with its whole
  // cord keeps its paint.
  const juce::AffineTransform &l = p.toLocal;
  // If view and cord move together by 10 units at zoom 2, the scaled ends grow by 20 and the
  // offset falls by 20. The key then stays the same, and so does the kept paint.
  for (size_t i = 0; i + 1 < ends.size(); i += 2)
    p.key.insert(p.key.end(), {ends[i] * l.mat00 + ends[i + 1] * l.mat01 + l.mat02,
                               ends[i] * l.mat10 + ends[i + 1] * l.mat11 + l.mat12});
  // The rest of what shows in the pixels: selection, hover, scale and size. Offsets are left out
  // on purpose, or each move would change the key. Anything new that affects the drawing has to be
  // added to the key, or stale paint would be shown.
  p.key.insert(p.key.end(), {(double)p.selected, mouseOver_ ? 1.0 : 0.0, t.mat00, t.mat01, t.mat10, t.mat11, l.mat00,
                             l.mat01, l.mat10, l.mat11, (double)getWidth(), (double)getHeight()});
  // Only pointed at, not copied. commit() takes the copy, so it must run while this path still
  // exists.
  p.path = &jgraphics_juce_path_from_path(path);
  const bool here = *p.path == cache_.path && sameTranslation(l, cache_.toLocal);
  // The plain path comparison comes first; the point by point one through both transforms is
  // needed only when the cord has moved.
  p.same = p.key == cache_.key && (here || sameInView(*p.path, l, cache_.path, cache_.toLocal));
  // Same pixels at another place on the canvas: the recording stays good, but the stored path and
  // transform need refreshing.
  p.moved = p.same && !here;
  // A cord that changed since its last paint may be changing on every
  // frame (dragged, or one of its boxes moved): it is kept once it has
  // painted the same twice.
  if (p.same && cache_.valid)
    p.kind = PaintPlan::kept;
  else if (p.same && (long)getWidth() * getHeight() <= kMostKeptPixels)
    p.kind = PaintPlan::keep;
  return p;
}

void PatchlineComponent::commit(PaintPlan &p, const juce::AffineTransform &t) {
  if (!p.keyed) {
    // Without a key nothing can tell later whether old pixels still match, so all of the cache is
    // dropped.
    cache_ = PaintCache{};
    return;
  }
  if (!p.same) {
    // The recording is dropped together with its key, so that old pixels are never paired with a
    // new key. The key is moved out of the plan, which must not be used for comparison afterwards.
    cache_.kept.clear();
    cache_.valid = false;
    cache_.key = std::move(p.key);
  }
  if (!p.same || p.moved) {
    cache_.path = *p.path;
    cache_.toLocal = p.toLocal;
  }
  // Comes last, since the lines above may clear the recording and must already have stored what it
  // belongs to.
  if (p.kind == PaintPlan::keep) keepPaint(t, p.toLocal, p.selected);
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  auto *layer = dynamic_cast<PatchlineLayerComponent *>(getParentComponent());
  // Drawn already, with the cords before it in the layer.
  if (layer && paintedByLayer_ != 0 && paintedByLayer_ == layer->currentPass()) return;
  paintedFromCache_ = false;
  t_object *view = getCanvas().getView();
  if (!view || !zgetfn(cord_, ps_paint)) return;
  // Kept pixels are drawn as they are only where one unit is one pixel.
  PaintPlan p = planPaint(t, paintCacheEnabled && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f);
  commit(p, t);
  // The layer is asked first, as it may draw this cord along with others. If neither it nor the
  // cord's own recording can draw, the cord is painted directly below and does not go missing.
  if (p.kind != PaintPlan::fresh &&
      ((layer && layer->paintKeptCords(*this, cache_.kept, g)) || cache_.kept.draw(g))) {
    paintedFromCache_ = p.kind == PaintPlan::kept;
    return;
  }
  paintCord(g, t, p.toLocal, p.selected);
}

// Lets the layer collect this cord's recording for a shared drawing. Null means the cord has to
// paint itself. Storing the pass number makes paint() skip the cord in that same pass, so it is
// not drawn twice.
const PatchlineKeptPaint *PatchlineComponent::keptPaintForLayer(std::uint64_t pass) {
  if (!paintCacheEnabled || !getCanvas().getView() || !zgetfn(cord_, ps_paint)) return nullptr;
  const juce::AffineTransform &t = getZoomController().getTransform();
  PaintPlan p = planPaint(t, true);
  // Returns without commit(), leaving that to the cord's own paint(). Committing here would make
  // that paint find an unchanged key and record too early.
  if (p.kind == PaintPlan::fresh) return nullptr;
  commit(p, t);
  paintedByLayer_ = pass;
  paintedFromCache_ = p.kind == PaintPlan::kept;
  return &cache_.kept;
}

int PatchlineComponent::hitSquareSide(double zoom) {
  // The side in pixels follows the zoom: 7 at zoom 2, 2 at 0.5 (1.75 rounded), and never under 1,
  // so a cord can still be hit when zoomed far out.
  const int side = (int)std::nearbyint((float)zoom * 3.5f);
  return side < 2 ? 1 : side;
}

bool PatchlineComponent::hitTest(int x, int y) {
  const int side = hitSquareSide(getZoomController().getZoomFactor());
  // Centres the square on the pointer: a side of 7 starts 3 pixels to the left and above.
  return intersects({x - side / 2, y - side / 2, side, side}, nullptr);
}

void PatchlineComponent::resized() {
  for (auto &h : handles_)
    if (h->isShowing()) h->updateComponentBounds();
  if (infoBadge_) infoBadge_->updateComponentBounds();
}

namespace {
// The cord's "allpoints" as points.
std::vector<juce::Point<double>> allPoints(t_object *cord) {
  std::vector<juce::Point<double>> out;
  long n = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(cord, ps_allpoints, &n, &av) != KERR_NONE) return out;
  // Atoms come in x, y pairs; an odd one at the end is ignored.
  for (long i = 0; i + 1 < n; i += 2) out.push_back({atom_getfloat(av + i), atom_getfloat(av + i + 1)});
  if (av) sysmem_freeptr(av);
  return out;
}
}  // namespace

// Squared lengths are enough to find the longest. Of equal segments the first is taken. With fewer
// than two points, or all of them in one place, the four results stay 0.
void PatchlineComponent::getLongestSegmentCanvasRelative(double &x1, double &y1, double &x2, double &y2) {
  x1 = y1 = x2 = y2 = 0;
  const auto pts = allPoints(cord_);
  double best = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const double d = pts[i].getDistanceSquaredFrom(pts[i + 1]);
    if (d > best) {
      best = d;
      x1 = pts[i].x, y1 = pts[i].y, x2 = pts[i + 1].x, y2 = pts[i + 1].y;
    }
  }
}

void PatchlineComponent::selectionStatusChanged(bool selected) {
  if (selected) {
    const int n = (int)allPoints(cord_).size();
    // One handle for each end, numbered by the point it stands on: a cord of four points gets
    // handles 0 and 3.
    handles_.push_back(std::make_unique<PatchlineHandleComponent>(&getCanvas(), this, 0));
    handles_.push_back(std::make_unique<PatchlineHandleComponent>(&getCanvas(), this, n - 1));
    return;
  }
  // The handle under the pointer may be the one whose drag deselects the
  // cord: it stays.
  std::unique_ptr<PatchlineHandleComponent> kept;
  if (auto *under = getCanvas().getPatchlineHandleUnderMouse())
    for (auto it = handles_.begin(); it != handles_.end(); ++it)
      if (it->get() == under) {
        // Taken out of the list before the rest are destroyed, so that a drag in progress does not
        // lose its component.
        kept = std::move(*it);
        handles_.erase(it);
        break;
      }
  while (!handles_.empty()) handles_.pop_back();
  handles_.shrink_to_fit();
  if (kept) handles_.push_back(std::move(kept));
}

void PatchlineComponent::movePatchlineHandleComponentToThisLine(PatchlineHandleComponent *handle) {
  if (!handle) return;
  PatchlineComponent *from = handle->getPatchlineComponent();
  std::unique_ptr<PatchlineHandleComponent> owned;
  if (from)
    for (auto it = from->handles_.begin(); it != from->handles_.end(); ++it)
      if (it->get() == handle) {
        // Ownership passes from the other cord's list to this one without the handle being
        // destroyed. A handle that its cord does not list is left alone.
        owned = std::move(*it);
        from->handles_.erase(it);
        break;
      }
  if (!owned) return;
  handle->setPatchlineComponent(this);
  handles_.push_back(std::move(owned));
  handle->updateComponentBounds();
}

void PatchlineComponent::setMouseIsOver(bool over) {
  mouseOver_ = over;
  // The hover state is part of the paint key, so the repaint does not reuse pixels recorded
  // without the glow, or with it.
  updateBadge();
  repaint();
}

bool PatchlineComponent::intersects(const juce::Rectangle<int> &r, int *segment) {
  // Set first, so that each early return reports no segment.
  if (segment) *segment = -1;
  if (!zgetfn(cord_, ps_hittest)) return false;
  // The path is built on demand by a bounds query; hit tests never build.
  t_rect bounds{};
  object_method(cord_, ps_getbounds, &bounds);
  const auto inverse = canvasToLocal().inverted();
  // The rectangle arrives in view pixels while the cord tests in canvas units, hence the inverse
  // transform.
  const auto area = r.toFloat().transformedBy(inverse);
  t_atom av[4], rv;
  atom_setfloat(av, area.getX());
  atom_setfloat(av + 1, area.getY());
  atom_setfloat(av + 2, area.getWidth());
  atom_setfloat(av + 3, area.getHeight());
  // Starts as a miss, so a cord that succeeds without writing an answer is not taken as hit at
  // segment 0.
  atom_setlong(&rv, -1);
  if (object_method_typed(cord_, ps_hittest, 4, av, &rv) != KERR_NONE) return false;
  const long hit = (long)atom_getlong(&rv);
  if (segment) *segment = (int)hit;
  return hit >= 0;
}

void PatchlineComponent::updateBadge() {
  // The badge exists only while the cord has a watchpoint or is disabled. It is built on first
  // need and afterwards only moved and repainted, so this may be called after any change.
  const bool wanted = jpatchline_get_wiretap(cord_) != nullptr || jpatchline_get_disabled(cord_) != 0;
  if (!wanted) {
    if (badge_)
      if (auto *p = badge_->getParentComponent()) p->removeChildComponent(badge_.get());
    badge_.reset();
    return;
  }
  if (!badge_) {
    badge_ = std::make_unique<PatchlineBadgeComponent>(this);
    getCanvas().getPatchingToolsLayer()->addAndMakeVisible(badge_.get());
  }
  badge_->updateComponentBounds();
  badge_->repaint();
}

void PatchlineComponent::updatePulsation() {
  const bool pulse = zel::patcher::cordPulsating(cord_);
  if (pulse) {
    // The animation is built at the first pulse and then reused. When the cord no longer pulsates,
    // an existing one is told to continue and is not deleted here.
    if (!animation_) {
      animation_ = std::make_unique<PatchlineMessageAnimation>(this, badge_.get());
      getCanvas().getPatchingToolsLayer()->addAndMakeVisible(animation_.get());
    }
    animation_->triggerBreakpointAnimation();
  } else if (animation_) {
    animation_->triggerContinueAnimation();
  }
}

void PatchlineComponent::watchpointGotMessage() {
  if (!badge_) return;
  badge_->repaint();
  // The bubble is not owned by a unique_ptr but followed by a pointer that turns null when it is
  // deleted, so it is built anew after having gone.
  if (!display_) display_ = new WatchpointDisplayComponent(this);
  display_->show();
  // A bubble with nothing to show (or covered by another window) is not
  // kept.
  if (display_ && !display_->isVisible()) delete display_.getComponent();
}

void PatchlineComponent::deleteMessageAnimation() {
  if (!animation_) return;
  // Detached from the tools layer before it is destroyed, as with the badges.
  if (auto *p = animation_->getParentComponent()) p->removeChildComponent(animation_.get());
  animation_.reset();
}
