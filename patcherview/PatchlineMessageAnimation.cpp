// The message debugger's dot along a cord.
#include "zel/host/jgraphics.h"
#include "patcherview/PatchlineComponent.h"
#include "zel/jpatchline_draw.h"

namespace {

juce::uint32 systemMilliseconds() { return juce::Time::getMillisecondCounter(); }

const juce::Colour kDotColour = juce::Colour::fromRGB(59, 182, 153).withAlpha(0.77f);

}  // namespace

// Elapsed time is read through this pointer, so another time source can be put in its place. The
// timer ticks themselves don't go through it.
juce::uint32 (*PatchlineMessageAnimation::clock)() = systemMilliseconds;

PatchlineMessageAnimation::PatchlineMessageAnimation(PatchlineComponent *cord, PatchlineBadgeComponent *)
    : ZoomableComponent(cord->getZoomController()), cord_(cord) {
  setInterceptsMouseClicks(false, false);
  cord_->addChangeListener(this);
}

PatchlineMessageAnimation::~PatchlineMessageAnimation() {
  stopTimer();
  cord_->removeChangeListener(this);
}

// Works on a copy of the cord's path, so it must run again after each cord change. Without a path
// the copy stays empty and the dot sits at the canvas origin.
void PatchlineMessageAnimation::copyPath() {
  path_.clear();
  if (t_jpath *p = jpatchline_getpath(cord_->getObject())) path_ = jgraphics_juce_path_from_path(p);
}

// Without a badge the middle of the copied path is used, so copyPath has to run first.
float PatchlineMessageAnimation::badgePosition() {
  if (PatchlineBadgeComponent *badge = cord_->getBadge()) return badge->getPathPosition();
  return path_.getLength() / 2;
}

// Positions are distances along the path, not fractions. Clearing holding_ lets a new trigger cut
// short a hold at the badge.
void PatchlineMessageAnimation::start(float from, float to, bool breakpoint) {
  start_ = from;
  end_ = to;
  startTime_ = clock();
  current_ = start_;
  breakpoint_ = breakpoint;
  holding_ = false;
  updateComponentBounds();
  startTimer(kTickMs);
}

void PatchlineMessageAnimation::triggerBreakpointAnimation() {
  copyPath();
  start(0, badgePosition(), true);
}

void PatchlineMessageAnimation::triggerContinueAnimation() {
  copyPath();
  start(badgePosition(), path_.getLength(), false);
}

void PatchlineMessageAnimation::timerCallback() {
  juce::uint32 elapsed = 0;
  // The tick that ends a hold sends the dot back to the start and restores the short interval;
  // elapsed stays 0, so the travel branch below runs.
  if (holding_) {
    current_ = start_;
    startTime_ = clock();
    holding_ = false;
    startTimer(kTickMs);
  } else {
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    elapsed = clock() - startTime_;
  }
  if (elapsed < (juce::uint32)kTravelMs) {
    current_ = start_ + (end_ - start_) * (float)elapsed / (float)kTravelMs;
  } else if (breakpoint_) {
    holding_ = true;
    current_ = end_;
    startTimer(kHoldMs);
  } else {
    // The dot has run off the end: the cord view deletes this.
    stopTimer();
    // This object is gone after the call, so no member may be touched before returning.
    cord_->deleteMessageAnimation();
    return;
  }
  updateComponentBounds();
  repaint();
}

void PatchlineMessageAnimation::changeListenerCallback(juce::ChangeBroadcaster *) {
  copyPath();
  // The badge hears the same change, perhaps after this.
  if (PatchlineBadgeComponent *badge = cord_->getBadge()) badge->updateComponentBounds();
  if (breakpoint_) {
    end_ = badgePosition();
    // During a hold the next tick is a long way off, so the dot is moved at once; a travelling dot
    // picks up the new end_ on its next tick.
    if (holding_) {
      current_ = end_;
      updateComponentBounds();
    }
  } else {
    end_ = path_.getLength();
  }
}

void PatchlineMessageAnimation::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  // The ellipse drawn by paint is centred at half of dotSize_, so this offset puts its centre on
  // the path: with a size of 8 it spans 1 to 7 around 4.
  const auto p = path_.isEmpty() ? juce::Point<float>() : path_.getPointAlongPath(current_);
  x = p.x - dotSize_ / 2;
  y = p.y - dotSize_ / 2;
  width = height = dotSize_ + 2;
}

void PatchlineMessageAnimation::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  juce::Path dot;
  dot.addEllipse(1.f, 1.f, dotSize_ - 2, dotSize_ - 2);
  g.setColour(kDotColour);
  g.fillPath(dot, t);
}
