// The marquee drawn from a press on the empty canvas.
#include "patcherview/MarqueeGesture.h"

#include <algorithm>
#include <cstdlib>

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherComponent_mouse_internal.h"

namespace gs = zel::patcherview::gesture;

MarqueeGesture::MarqueeGesture(GestureHost &host, juce::Point<int> press)
    : canvas_(host.canvas()), host_(host), band_(press.x, press.y, 0, 0) {}

bool MarqueeGesture::getBand(juce::Rectangle<int> &rect) const {
  if (!active_) return false;
  rect = band_;
  return true;
}

void MarqueeGesture::drag(const juce::MouseEvent &e) {
  const auto p = canvas_.contentPosition(e), a = canvas_.getPressPosition();
  const juce::Rectangle<int> rect(std::min(a.x, p.x), std::min(a.y, p.y), std::abs(p.x - a.x) + 1,
                                  std::abs(p.y - a.y) + 1);
  if (!active_) {
    active_ = true;
    markSelectedAtStart();
    band_ = rect;
    repaintBand();
  } else {
    repaintChange(rect);
    band_ = rect;
  }
  canvas_.selectWithin(true, gs::option(e.mods), &rect, gs::shift(e.mods));
}

// Shift toggles each view against what was selected when the band began.
void MarqueeGesture::markSelectedAtStart() {
  const auto &id = PatcherComponent::PROP_SELECTED_AT_DRAG_START;
  for (auto &v : canvas_.getBoxViews()) v->getProperties().remove(id);
  for (auto &v : canvas_.getCordViews()) v->getProperties().remove(id);
  for (auto *c : canvas_.getSelectedBoxSet().getItemArray()) c->getProperties().set(id, true);
  for (auto *c : canvas_.getSelectedLineSet().getItemArray()) c->getProperties().set(id, true);
}

void MarqueeGesture::repaintBand() {
  const auto &r = band_;
  if (r.getWidth() == 0 && r.getHeight() == 0) return;
  canvas_.getContentComponent()->repaint(r.getX() - 1, r.getY() - 1, r.getWidth() + 2, r.getHeight() + 2);
}

// Inside both bands, clear of either outline, the fill looks the same: only
// the rest is painted again (views whose selection changes repaint
// themselves), so a step costs the strips the band gained or lost.
void MarqueeGesture::repaintChange(const juce::Rectangle<int> &now) {
  juce::RectangleList<int> dirty(band_.expanded(1));
  dirty.add(now.expanded(1));
  dirty.subtract(band_.reduced(2).getIntersection(now.reduced(2)));
  for (const auto &r : dirty) canvas_.getContentComponent()->repaint(r);
}

void MarqueeGesture::end(const juce::MouseEvent &e) {
  const bool drawn = active_;
  active_ = false;
  if (!drawn && !gs::anyKey(e.mods) && host_.press().hit == HIT_NOTHING &&
      host_.press().previousHit == HIT_NOTHING && e.getNumberOfClicks() == 2 &&
      e.getLengthOfMousePress() < juce::MouseEvent::getDoubleClickTimeout())
    canvas_.showObjectPalette(e);
  if (drawn && gs::command(e.mods)) canvas_.handle_scale_menu(0);
  if (drawn && !band_.isEmpty()) canvas_.getContentComponent()->repaint(band_.expanded(1));
}

void MarqueeGesture::cancel() {
  if (active_ && !band_.isEmpty()) canvas_.getContentComponent()->repaint(band_.expanded(1));
  active_ = false;
}
