// See BoxGroupComponent.h.
#include "patcherview/BoxGroupComponent.h"

#include <algorithm>
#include <cmath>

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"
#include "zel/jboxgroup.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"

namespace {

// As the box scaling tool's frame: the margin around the span and the
// handle size, in canvas units.
constexpr double kMargin = 6;
constexpr float kHandle = 6;

BoxGroupComponent *frameOf(void *frame) { return static_cast<BoxGroupComponent *>(frame); }

// The constructor dereferences the canvas, so a view without one, or one being torn down, gets a
// null frame. The caller owns the result and gives it up through the last hook.
void *makeFrame(t_object *group, t_object *view) {
  PatcherComponent *canvas = zel::patcherview::canvasOf(view);
  return canvas && !canvas->isBeingDestroyed() ? new BoxGroupComponent(canvas, group) : nullptr;
}

// Entries are matched by position, so their order must follow the struct's fields. The table is
// static, so the pointer handed out by installFrameHooks stays valid.
const t_jboxgroup_framehooks kHooks = {
    makeFrame,
    [](void *f, long n, t_atom *boxes) { frameOf(f)->updateBoxes(n, boxes); },
    [](void *f) { frameOf(f)->show(); },
    [](void *f, long on) { frameOf(f)->setSelected(on != 0); },
    [](void *f) { frameOf(f)->fade(); },
    [](void *f) { frameOf(f)->repaint(); },
    [](void *f) { delete frameOf(f); },
};

}  // namespace

void BoxGroupComponent::installFrameHooks() { jboxgroup_setframehooks(&kHooks); }

BoxGroupComponent::BoxGroupComponent(PatcherComponent *canvas, t_object *group)
    : ZoomableComponent(canvas->getZoomController()), canvas_(canvas), group_(group) {
  // Neither the frame nor its children take clicks, so the boxes beneath stay reachable.
  setInterceptsMouseClicks(false, false);
  canvas->updateSelectedBoxesForView();
}

BoxGroupComponent::~BoxGroupComponent() {
  // A running fade is stopped before anything else, so the animator lets go of the component;
  // false leaves it where it is.
  juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
  if (group_ && !object_isnogood(group_)) object_method(group_, ps_componentnotify, ps_free, this);
  if (auto *parent = getParentComponent()) parent->removeChildComponent(this);
  if (canvas_ && !canvas_->isBeingDestroyed()) canvas_->updateSelectedBoxesForView();
}

void BoxGroupComponent::updateBoxes(long count, t_atom *boxes) {
  boxes_.clear();
  for (long i = 0; boxes && i < count; ++i)
    if (boxes[i].a_type == atomtype_obj) boxes_.push_back(static_cast<t_object *>(atom_getobj(&boxes[i])));
  // Cleared first, so an empty list, a missing canvas or boxes without a readable rectangle all
  // leave a zero span.
  span_ = t_rect{0, 0, 0, 0};
  if (!canvas_) return;
  t_symbol *rect = canvas_->getRectAttribute();
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (t_object *box : boxes_) {
    t_rect br{};
    if (object_attr_get_rect(box, rect, &br) != KERR_NONE) continue;
    // The first readable box seeds the edges; starting from zero would pull the span to the
    // origin. Boxes (50, 40, 60, 20) and (130, 30, 20, 50) give (50, 30, 100, 50).
    if (!any) l = br.x, t = br.y, r = br.x + br.width, b = br.y + br.height;
    any = true;
    l = std::min(l, br.x), t = std::min(t, br.y);
    r = std::max(r, br.x + br.width), b = std::max(b, br.y + br.height);
  }
  if (any) span_ = t_rect{l, t, r - l, b - t};
  // Without a parent the bounds can wait: show() and setSelected() set them on attaching the
  // frame.
  if (getParentComponent()) updateComponentBounds();
  repaint();
}

void BoxGroupComponent::show(bool animate) {
  // A selected frame is already managed by setSelected(), so a hover must not restart its fade.
  if (selected_ || !canvas_) return;
  juce::Component *layer = canvas_->getHideWhenDraggingLayer();
  // addChildComponent leaves visibility alone, so the frame can still be hidden when the fade
  // starts.
  if (getParentComponent() != layer) layer->addChildComponent(this);
  updateComponentBounds();
  auto &animator = juce::Desktop::getInstance().getAnimator();
  if (animate && PatcherComponent::s_boxfadetime > 0 && !isVisible())
    animator.fadeIn(this, PatcherComponent::s_boxfadetime);
  else
    setVisible(true);
}

void BoxGroupComponent::setSelected(bool selected) {
  selected_ = selected;
  if (canvas_) {
    // Handles belong to the group as a whole and disappear while a single box within it is
    // selected.
    handlesShown_ = selected && canvas_->getGroupIndividualSelection() == nullptr;
    juce::Component *layer = selected ? canvas_->getHideWhenDraggingLayer() : canvas_->getToolsLayer();
    if (getParentComponent() != layer) {
      layer->addChildComponent(this);
      updateComponentBounds();
    }
    if (!canvas_->getLocked()) setVisible(true);
  }
  repaint();
}

void BoxGroupComponent::fade() {
  auto &animator = juce::Desktop::getInstance().getAnimator();
  // JUCE fades a proxy image and hides the component at once, so removing the frame below doesn't
  // cut the fade short. The frame isn't deleted and can be shown again.
  if (PatcherComponent::s_boxfadetime > 0 && isShowing())
    animator.fadeOut(this, PatcherComponent::s_boxfadetime);
  setVisible(false);
  if (auto *parent = getParentComponent()) parent->removeChildComponent(this);
}

juce::Colour BoxGroupComponent::getFrameColour() const {
  t_jrgba bg{1, 1, 1, 1};
  if (canvas_) jpatcher_get_editing_bgcolor(canvas_->getPatcher(), &bg);
  // Alpha is forced to 1 so that a transparent background can't weaken the contrast; only the
  // selection state sets the frame's opacity.
  const juce::Colour base = juce::Colour::fromFloatRGBA((float)bg.red, (float)bg.green, (float)bg.blue, 1.0f);
  return base.contrasting(0.75f).withAlpha(selected_ ? 0.75f : 0.25f);
}

// A span of (50, 30, 100, 50) becomes (44, 24, 112, 62).
void BoxGroupComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  x = span_.x - kMargin;
  y = span_.y - kMargin;
  w = span_.width + 2 * kMargin;
  h = span_.height + 2 * kMargin;
}

void BoxGroupComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  // The determinant is the product of both scales, so its root is the zoom: 4 gives 2. A
  // degenerate transform falls back to 1.
  const float zoom = (float)std::sqrt(std::abs(transform.getDeterminant()));
  const float scale = zoom > 0 ? zoom : 1.0f;
  // Pulled in by half a handle, so the handles centred on the outline end at the component's edge
  // and aren't clipped.
  const auto area = getLocalBounds().toFloat().reduced(kHandle * scale / 2);
  g.setColour(getFrameColour());
  g.drawRect(area, 1.0f);
  if (!handlesShown_) return;
  const float s = kHandle * scale;
  // Three positions each way, less the centre, make eight handles.
  const float xs[3] = {area.getX(), area.getCentreX(), area.getRight()};
  const float ys[3] = {area.getY(), area.getCentreY(), area.getBottom()};
  for (float hx : xs)
    for (float hy : ys)
      if (hx != xs[1] || hy != ys[1]) g.fillRect(hx - s / 2, hy - s / 2, s, s);
}
