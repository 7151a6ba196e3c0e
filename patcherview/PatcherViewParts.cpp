// The viewport, content component and listeners around the canvas.
#include "patcherview/PatcherViewParts.h"

#include "patcherview/PatcherComponent.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"

// ---- the viewport

PatcherViewport::PatcherViewport(PatcherComponent &canvas) : canvas_(canvas) {
  // The overlay is added hidden and draws nothing until something makes it visible.
  addChildComponent(overlay_);
}

PatcherViewport::~PatcherViewport() { stopTimer(); }

// Keeps a position within the scrollable range: content 1000 wide with 300 visible allows x from 0
// to 700. Content smaller than the view gives a maximum of 0, which pins it to the top left. With
// no content the point comes back unchanged.
juce::Point<int> PatcherViewport::clamp(juce::Point<int> p) {
  auto *c = getViewedComponent();
  if (!c) return p;
  const int maxX = std::max(0, c->getWidth() - getMaximumVisibleWidth());
  const int maxY = std::max(0, c->getHeight() - getMaximumVisibleHeight());
  return {juce::jlimit(0, maxX, p.x), juce::jlimit(0, maxY, p.y)};
}

void PatcherViewport::constrainVisibleArea() {
  if (!constrain_) return;
  // While a scroll runs, only its target is clamped. Moving the view here as well would compete
  // with the timer's steps.
  if (isSmoothScrolling()) {
    target_ = clamp(target_);
    return;
  }
  const auto now = getViewPosition();
  const auto clamped = clamp(now);
  if (clamped != now) setViewPosition(clamped);
}

void PatcherViewport::startSmoothScroll(juce::uint32 endTime, juce::Point<int> target) {
  // smoothEnd_ of 0 means that no scroll is running, so an end time of exactly 0 is stored as 1.
  smoothEnd_ = endTime == 0 ? 1 : endTime;
  target_ = target;
  startTimer(33);
}

void PatcherViewport::stopSmoothScroll() {
  smoothEnd_ = 0;
  stopTimer();
}

void PatcherViewport::timerCallback() {
  const auto now = juce::Time::getMillisecondCounter();
  if (now >= smoothEnd_) {
    // The scroll is stopped before constrainVisibleArea(), which would otherwise clamp the target
    // and leave the view position alone.
    const auto t = target_;
    stopSmoothScroll();
    setViewPosition(t);
    constrainVisibleArea();
    return;
  }
  // Equal steps: the remaining distance over the remaining ticks.
  const auto pos = getViewPosition();
  // Rounds up, so a started period counts as a tick: 100 ms left gives 132 / 33 = 4 ticks, 1 ms
  // left gives 1. Fractions lost in the division are made up when the end time passes and the view
  // is put on the target itself.
  const int ticks = std::max(1, (int)((smoothEnd_ - now + 32) / 33));
  setViewPosition(pos + (target_ - pos) / ticks);
}

void PatcherViewport::visibleAreaChanged(const juce::Rectangle<int> &) {
  t_object *view = canvas_.getView();
  // The view is told only if it has a method of that name.
  if (view && zgetfn(view, gensym("visiblecanvasrectnotify"))) object_method(view, gensym("visiblecanvasrectnotify"));
}

// ---- the content component

PatcherContentComponent::PatcherContentComponent(PatcherComponent &canvas) : canvas_(canvas) {}

void PatcherContentComponent::resized() {
  // Each layer covers the whole content, so a point has the same coordinates in the content and in
  // its layers.
  for (auto *layer : getChildren()) layer->setBounds(getLocalBounds());
}

// Mouse events are handed on in the canvas's coordinates, since the canvas knows nothing of this
// component's own origin.
void PatcherContentComponent::mouseMove(const juce::MouseEvent &e) { canvas_.mouseMove(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseEnter(const juce::MouseEvent &e) {
  canvas_.mouseEnter(e.getEventRelativeTo(&canvas_));
}
void PatcherContentComponent::mouseExit(const juce::MouseEvent &e) { canvas_.mouseExit(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseDown(const juce::MouseEvent &e) { canvas_.mouseDown(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e) { canvas_.mouseDrag(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseUp(const juce::MouseEvent &e) { canvas_.mouseUp(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &e) {
  canvas_.mouseDoubleClick(e.getEventRelativeTo(&canvas_));
}
bool PatcherContentComponent::keyPressed(const juce::KeyPress &key) { return canvas_.keyPressed(key); }
bool PatcherContentComponent::keyStateChanged(bool isKeyDown) { return canvas_.keyStateChanged(isKeyDown); }
juce::String PatcherContentComponent::getTooltip() { return canvas_.getTooltip(); }
