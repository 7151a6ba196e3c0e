// The cord view's bounds from the cord's points, its badge, pulse and
// watchpoint display.
#include "patcherview/PatchlineComponent.h"

#include <algorithm>

#include "patcherview/PatcherComponent.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"

namespace {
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
  const auto pts = points();
  if (pts.isEmpty()) {
    x = y = width = height = 0;
    return;
  }
  double l = pts[0].x, t = pts[0].y, r = l, b = t;
  for (auto &p : pts) {
    l = std::min(l, p.x), t = std::min(t, p.y);
    r = std::max(r, p.x), b = std::max(b, p.y);
  }
  x = l - kCordMargin;
  y = t - kCordMargin;
  width = r - l + 2 * kCordMargin;
  height = b - t + 2 * kCordMargin;
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  // Until cords draw themselves: a plain line through the cord's points.
  const auto pts = points();
  if (pts.size() < 2) return;
  juce::Path path;
  for (int i = 0; i < pts.size(); ++i) {
    const auto c = getZoomController().canvasToContent(pts[i].x, pts[i].y);
    const auto p = getLocalPoint(&getZoomController().getContentComponent(), c).toFloat();
    if (i == 0)
      path.startNewSubPath(p);
    else
      path.lineTo(p);
  }
  t_jrgba colour{0.2, 0.2, 0.2, 1};
  jpatchline_getcolor(cord_, &colour);
  g.setColour(juce::Colour::fromFloatRGBA((float)colour.red, (float)colour.green, (float)colour.blue,
                                          (float)colour.alpha));
  g.strokePath(path, juce::PathStrokeType((float)(1.5 * getZoomController().getZoomFactor())));
}

bool PatchlineComponent::intersects(const juce::Rectangle<int> &r, int *segment) {
  const auto pts = points();
  const auto area = r.toFloat();
  for (int i = 0; i + 1 < pts.size(); ++i) {
    auto a = getLocalPoint(&getZoomController().getContentComponent(),
                           getZoomController().canvasToContent(pts[i].x, pts[i].y))
                 .toFloat();
    auto b = getLocalPoint(&getZoomController().getContentComponent(),
                           getZoomController().canvasToContent(pts[i + 1].x, pts[i + 1].y))
                 .toFloat();
    const juce::Line<float> line(a, b);
    bool hit = area.contains(a) || area.contains(b) || area.intersects(line);
    if (hit) {
      if (segment) *segment = i;
      return true;
    }
  }
  if (segment) *segment = -1;
  return false;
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
  const bool pulse = object_attr_getlong(cord_, gensym("pulsate")) != 0;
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
