// The cord view's bounds from the cord's points, its badge, pulse and
// watchpoint display.
#include "patcherview/PatchlineComponent.h"

#include <algorithm>

#include "patcherview/PatcherComponent.h"
#include "graphics/jgraphics_internal.h"
#include "patcher/jpatchline_internal.h"
#include "zel/atom.h"
#include "zel/jgraphics.h"
#include "zel/jpatchline.h"
#include "zel/patcherview.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"

namespace {
namespace nb = zel::patcherview::neighbours;
constexpr double kCordMargin = 4.0;
constexpr double kBadgeSize = 12.0;
}  // namespace

PatchlineBadgeComponent::PatchlineBadgeComponent(PatchlineComponent &cord)
    : ZoomableComponent(cord.getZoomController()), cord_(cord) {
  setInterceptsMouseClicks(false, false);
}

void PatchlineBadgeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  double cx, cy, cw, ch;
  cord_.getBoundsCanvasRelative(cx, cy, cw, ch);
  x = cx + cw / 2 - kBadgeSize / 2;
  y = cy + ch / 2 - kBadgeSize / 2;
  width = height = kBadgeSize;
}

void PatchlineBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  g.setColour(juce::Colours::orange);
  g.fillEllipse(getLocalBounds().toFloat().reduced(1));
}

PatchlineComponent::PatchlineComponent(PatcherComponent &canvas, t_object *cord)
    : SelectableComponent(canvas), cord_(cord) {
  setInterceptsMouseClicks(false, false);
}

PatchlineComponent::~PatchlineComponent() {
  if (badge_)
    if (auto *p = badge_->getParentComponent()) p->removeChildComponent(badge_.get());
  if (animation_)
    if (auto *p = animation_->getParentComponent()) p->removeChildComponent(animation_.get());
}

t_symbol *PatchlineComponent::getType() { return gensym("patchline"); }

juce::Array<juce::Point<double>> PatchlineComponent::points() {
  juce::Array<juce::Point<double>> out;
  double x = 0, y = 0;
  if (jpatchline_get_startpoint(cord_, &x, &y) == 0) out.add({x, y});
  const long n = jpatchline_get_nummidpoints(cord_);
  if (n > 0) {
    std::vector<double> mid((size_t)(2 * n));
    if (object_attr_getdouble_array(cord_, gensym("midpoints"), 2 * n, mid.data()) == 2 * n)
      for (long i = 0; i < n; ++i) out.add({mid[(size_t)(2 * i)], mid[(size_t)(2 * i + 1)]});
  }
  if (jpatchline_get_endpoint(cord_, &x, &y) == 0) out.add({x, y});
  return out;
}

void PatchlineComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  t_rect r{0, 0, 0, 0};
  if (zgetfn(cord_, gensym("getbounds"))) {
    object_method(cord_, gensym("getbounds"), &r);
    x = r.x, y = r.y, width = r.width, height = r.height;
    return;
  }
  const auto pts = points();
  if (pts.isEmpty()) {
    x = y = width = height = 0;
    return;
  }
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

juce::AffineTransform PatchlineComponent::canvasToLocal() const {
  const ZoomController &z = getZoomController();
  const auto at = z.getContentComponent().getLocalPoint(this, juce::Point<int>());
  return z.getTransform().translated((float)(z.getOriginOffset().x - at.x), (float)(z.getOriginOffset().y - at.y));
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  t_object *view = getCanvas().getView();
  if (!view || !zgetfn(cord_, gensym("paint"))) return;
  t_jgraphics *jg = jgraphics_create_internal(g, canvasToLocal(), getWidth(), getHeight());
  if (!jg) return;
  t_jgraphics *was = patcherview_get_jgraphics(view);
  patcherview_set_jgraphics(view, jg);
  object_method(cord_, gensym("paint"), view, (void *)(t_ptr_int)(isSelected() ? 1 : 0), nullptr);
  patcherview_set_jgraphics(view, was);
  jgraphics_destroy(jg);
}

bool PatchlineComponent::intersects(const juce::Rectangle<int> &r, int *segment) {
  if (segment) *segment = -1;
  if (!zgetfn(cord_, gensym("hittest"))) return false;
  // The path is built on demand by a bounds query; hit tests never build.
  t_rect bounds{};
  object_method(cord_, gensym("getbounds"), &bounds);
  const auto inverse = canvasToLocal().inverted();
  const auto area = r.toFloat().transformedBy(inverse);
  t_atom av[4], rv;
  atom_setfloat(av, area.getX());
  atom_setfloat(av + 1, area.getY());
  atom_setfloat(av + 2, area.getWidth());
  atom_setfloat(av + 3, area.getHeight());
  atom_setlong(&rv, -1);
  if (object_method_typed(cord_, gensym("hittest"), 4, av, &rv) != KERR_NONE) return false;
  const long hit = (long)atom_getlong(&rv);
  if (segment) *segment = (int)hit;
  return hit >= 0;
}

void PatchlineComponent::updateBadge() {
  const bool wanted = jpatchline_get_wiretap(cord_) != nullptr || jpatchline_get_disabled(cord_) != 0;
  if (!wanted) {
    if (badge_)
      if (auto *p = badge_->getParentComponent()) p->removeChildComponent(badge_.get());
    badge_.reset();
    return;
  }
  if (!badge_) {
    badge_ = std::make_unique<PatchlineBadgeComponent>(*this);
    getCanvas().getPatchingToolsLayer()->addAndMakeVisible(badge_.get());
  }
  badge_->updateComponentBounds();
  badge_->repaint();
}

void PatchlineComponent::updatePulsation() {
  auto *x = zel::patcher::asPatchline(cord_);
  const bool pulse = x && x->pulsate != 0;
  if (pulse) {
    if (!animation_) {
      animation_ = std::make_unique<PatchlineMessageAnimation>(*this, badge_.get());
      getCanvas().getPatchingToolsLayer()->addAndMakeVisible(animation_.get());
    }
    animation_->triggerBreakpointAnimation();
  } else if (animation_) {
    animation_->triggerContinueAnimation();
  }
}

void PatchlineComponent::watchpointGotMessage() {
  if (!badge_) return;
  badge_->setLastMessageTime(juce::Time::getMillisecondCounter());
  badge_->repaint();
}
