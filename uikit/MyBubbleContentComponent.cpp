#include "uikit/MyBubbleContentComponent.h"

MyBubbleContentComponent::~MyBubbleContentComponent() { detach(); }

void MyBubbleContentComponent::setFadeTimes(int fadeInMs, int fadeOutMs) {
  fadeInTime = fadeInMs;
  fadeOutTime = fadeOutMs;
}

void MyBubbleContentComponent::detach() {
  if (auto *t = target_.getComponent()) t->removeComponentListener(this);
  target_ = nullptr;
}

// Every corner of the target must show the target's own window: a target
// covered by another window, or partly off screen, gets no bubble. A bubble
// that was attached before may itself be what covers a corner.
bool MyBubbleContentComponent::uncovered(juce::Component &target, bool wasAttached) {
  const auto r = target.getScreenBounds();
  const juce::Point<int> corners[] = {r.getTopLeft(), {r.getRight() - 1, r.getY()}, {r.getX(), r.getBottom() - 1},
                                      {r.getRight() - 1, r.getBottom() - 1}};
  bool clicks = false, childClicks = false;
  getInterceptsMouseClicks(clicks, childClicks);
  setInterceptsMouseClicks(false, false);
  juce::Component *tops[4] = {};
  for (int i = 0; i < 4; ++i)
    if (auto *c = juce::Desktop::getInstance().findComponentAt(corners[i])) tops[i] = c->getTopLevelComponent();
  setInterceptsMouseClicks(clicks, childClicks);
  if (wasAttached)
    for (auto *top : tops)
      if (top == this) return true;
  for (auto *top : tops)
    if (top != target.getTopLevelComponent()) return false;
  return true;
}

bool MyBubbleContentComponent::showContentAt(juce::Component *target) {
  bool wasAttached = false;
  if (auto *current = target_.getComponent()) {
    if (current == target) return false;
    detach();
    wasAttached = true;
  }
  if (!target) return false;
  setPosition(target->getScreenBounds());
  target->addComponentListener(this);
  target_ = target;
  if (!juce::Process::isForegroundProcess()) return false;
  if (!uncovered(*target, wasAttached)) return false;
  appear();
  if (timeOut > 0 && !mouseOver) startTimer(timeOut);
  return true;
}

void MyBubbleContentComponent::appear() {
  if (fadeInTime > 0)
    juce::Desktop::getInstance().getAnimator().fadeIn(this, fadeInTime);
  else
    setVisible(true);
}

void MyBubbleContentComponent::fadeOutAndDelete() {
  stopTimer();
  detach();
  if (fadeOutTime > 0 && isShowing()) juce::Desktop::getInstance().getAnimator().fadeOut(this, fadeOutTime);
  delete this;
}

void MyBubbleContentComponent::detachAndDelete() {
  stopTimer();
  detach();
  delete this;
}

void MyBubbleContentComponent::mouseEnter(const juce::MouseEvent &) {
  mouseOver = true;
  stopTimer();
}

void MyBubbleContentComponent::mouseExit(const juce::MouseEvent &) {
  mouseOver = false;
  if (timeOut > 0) startTimer(timeOut);
}

void MyBubbleContentComponent::timerCallback() { fadeOutAndDelete(); }

void MyBubbleContentComponent::componentMovedOrResized(juce::Component &c, bool, bool) {
  setPosition(c.getScreenBounds());
}

void MyBubbleContentComponent::componentBeingDeleted(juce::Component &) { detachAndDelete(); }

void MyBubbleContentComponent::componentVisibilityChanged(juce::Component &c) {
  if (!c.isVisible()) detachAndDelete();
}

void MyBubbleContentComponent::componentParentHierarchyChanged(juce::Component &c) {
  if (!c.isShowing()) detachAndDelete();
}
