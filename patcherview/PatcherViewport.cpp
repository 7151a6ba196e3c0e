// The scrolling viewport of a canvas: smooth scrolls, the gutters' colour,
// arrow keys and the visible area's notification.
#include "patcherview/PatcherViewport.h"

#include <algorithm>

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherContentComponent.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"

PatcherViewport::PatcherViewport(PatcherComponent &canvas) : juce::Viewport(juce::String()), canvas_(canvas) {
  // The viewport takes no focus itself; keyPressed() still sees keys that a focused child leaves
  // unhandled, because JUCE passes them up through the parents.
  setWantsKeyboardFocus(false);
  repaint();
  addAndMakeVisible(overlay_);
  overlay_.setAlwaysOnTop(true);
}

PatcherViewport::~PatcherViewport() {
  stopTimer();
  // The canvas owns the content component.
  setViewedComponent(nullptr, false);
}

// Limits each axis separately, so a position valid in x keeps its x when y is out of range. The
// inner max keeps the upper limit from going negative, which jlimit does not accept.
juce::Point<int> PatcherViewport::clamp(juce::Point<int> p) {
  auto *c = getViewedComponent();
  if (!c) return p;
  const int maxX = std::max(0, c->getWidth() - getMaximumVisibleWidth());
  const int maxY = std::max(0, c->getHeight() - getMaximumVisibleHeight());
  return {juce::jlimit(0, maxX, p.x), juce::jlimit(0, maxY, p.y)};
}

void PatcherViewport::constrainVisibleArea() {
  if (!constrain_) return;
  if (isSmoothScrolling()) {
    // The running animation reads target_ afresh on each step, so correcting it here is enough to
    // bend the scroll to a range that changed midway.
    target_ = clamp(target_);
    return;
  }
  const auto now = getViewPosition();
  const auto clamped = clamp(now);
  if (clamped != now) setViewPosition(clamped);
}

void PatcherViewport::startSmoothScroll(juce::uint32 endTime, juce::Point<int> target) {
  // A new scroll replaces a running one: the next step starts from wherever the view is by then.
  stopTimer();
  smoothEnd_ = endTime == 0 ? 1 : endTime;
  target_ = target;
  startTimer(kTickMs);
}

void PatcherViewport::stopSmoothScroll() {
  smoothEnd_ = 0;
  stopTimer();
}

void PatcherViewport::timerCallback() { stepSmoothScroll(juce::Time::getMillisecondCounter()); }

// Each tick covers the remaining distance over the whole periods left; the
// last one lands on the target.
void PatcherViewport::stepSmoothScroll(juce::uint32 now) {
  // The interval is 0 when the timer is not running, as when a step is called directly; the
  // fallback also avoids a division by zero.
  const int period = getTimerInterval() > 0 ? getTimerInterval() : kTickMs;
  // Rounds down: 100 ms left is 3 steps, so 90 pixels move by 30 now. The comparison comes first
  // because the unsigned subtraction would wrap once the end time has passed. Less than one period
  // left gives 0 and goes straight to the target.
  const long steps = smoothEnd_ > now ? (long)((smoothEnd_ - now) / (juce::uint32)period) : 0;
  if (steps >= 1) {
    const auto pos = getViewPosition();
    const int dx = juce::roundToInt((target_.x - pos.x) / (double)steps);
    const int dy = juce::roundToInt((target_.y - pos.y) / (double)steps);
    // One pixel over three steps rounds to 0 on both axes; the scroll then ends on the target at
    // once instead of ticking without moving.
    if (dx != 0 || dy != 0) {
      setViewPosition(pos + juce::Point<int>(dx, dy));
      return;
    }
  }
  const auto t = target_;
  // Cleared before the last move, because that move can reach visibleAreaChanged() and the view,
  // which then find no scroll running.
  stopSmoothScroll();
  setViewPosition(t);
}

void PatcherViewport::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  juce::Viewport::mouseWheelMove(e, wheel);
}

void PatcherViewport::paint(juce::Graphics &g) {
  t_object *patcher = canvas_.getPatcher();
  juce::Colour c = juce::Colours::white;
  PatcherContentComponent::patcherColour(patcher, canvas_.getLocked() ? ps_locked_bgcolor : ps_editing_bgcolor, c);
  // An opaque window promises JUCE that its pixels are fully covered, so a translucent background
  // colour is made solid there.
  if (const auto *top = getTopLevelComponent(); top && top->isOpaque()) c = c.withAlpha(1.0f);
  g.setColour(c);
  // Only the strips outside the visible content are filled: a viewport 400 wide showing 388 gets a
  // strip 12 wide at x = 388.
  if (getWidth() > getMaximumVisibleWidth())
    g.fillRect(getMaximumVisibleWidth(), 0, getWidth() - getMaximumVisibleWidth(), getHeight());
  if (getHeight() > getMaximumVisibleHeight())
    g.fillRect(0, getMaximumVisibleHeight(), getWidth(), getHeight() - getMaximumVisibleHeight());
}

bool PatcherViewport::keyPressed(const juce::KeyPress &key) {
  // Returning false leaves the key unhandled, so that parent components can still act on it.
  t_object *app = ps_zel->s_thing;
  if (app && object_attr_getlong(app, ps_arrowkeysscrollpatcher)) return juce::Viewport::keyPressed(key);
  return false;
}

void PatcherViewport::visibleAreaChanged(const juce::Rectangle<int> &) {
  overlay_.setBounds(getLocalBounds());
  t_object *view = canvas_.getView();
  if (view && zgetfn(view, ps_visiblecanvasrectnotify)) object_method(view, ps_visiblecanvasrectnotify);
  // The whole content is repainted on a change of area, not just the part newly scrolled into
  // view.
  if (auto *c = getViewedComponent()) c->repaint();
}

void PatcherViewport::resized() {
  juce::Viewport::resized();
  // Done here too, since a new size need not come with a change of the visible area.
  overlay_.setBounds(getLocalBounds());
}
