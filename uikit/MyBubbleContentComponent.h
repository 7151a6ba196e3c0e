// A bubble attached to a target component: it follows the target when it
// moves, goes away with it, and closes itself after its time-out unless the
// mouse rests on it. Abstract like its base.
#pragma once

#include "uikit/MyBubbleComponent.h"

class MyBubbleContentComponent : public MyBubbleComponent, public juce::ComponentListener, public juce::Timer {
 public:
  MyBubbleContentComponent() = default;
  ~MyBubbleContentComponent() override;

  void setFadeTimes(int fadeInMs, int fadeOutMs);
  /** Attaches to the target and shows the bubble beside it; false for the
      same target again, a null one, a program in the background, or a
      target another window covers. */
  bool showContentAt(juce::Component *target);
  /** Fades out over the fade-out time, when positive, and deletes the bubble. */
  void fadeOutAndDelete();
  juce::Component *getTarget() const { return target_.getComponent(); }

  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void timerCallback() override;
  void componentMovedOrResized(juce::Component &, bool wasMoved, bool wasResized) override;
  void componentBeingDeleted(juce::Component &) override;
  void componentVisibilityChanged(juce::Component &) override;
  void componentParentHierarchyChanged(juce::Component &) override;

  int fadeInTime = 0;
  int fadeOutTime = 0;
  /** Milliseconds until the bubble closes itself; 0 never. */
  int timeOut = 0;
  bool mouseOver = false;

 protected:
  /** Shows the bubble (fading in when asked), without attaching it. */
  void appear();

 private:
  void detach();
  bool uncovered(juce::Component &target, bool wasAttached);
  void detachAndDelete();

  juce::Component::SafePointer<juce::Component> target_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MyBubbleContentComponent)
};
