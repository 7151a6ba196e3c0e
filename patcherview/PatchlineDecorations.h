// The small views that decorate one patch cord, all placed in canvas
// coordinates in the canvas's patching tools layer: the badge of a watched
// or disabled cord, the channel count of a multichannel cord, the dot the
// message debugger runs along a cord, the bubble with a watchpoint's last
// message, and the button that deletes a cord in a locked view. The cord
// view owns the badges and the animation and refers weakly to the bubble;
// its destructor deletes them before anything they point to goes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/ZoomableComponent.h"
#include "uikit/MyBubbleMessageComponent.h"

class PatcherComponent;
class PatchlineComponent;

// The round badge at the middle of the cord's longest segment: the
// watchpoint's number and kind, or "x" for a disabled cord.
class PatchlineBadgeComponent : public ZoomableComponent, public juce::ChangeListener {
 public:
  // Watchpoint flags.
  enum { FLAG_MONITOR = 1, FLAG_BREAK = 2, FLAG_POST = 4 };

  /** What a badge draws for a cord state. */
  struct Look {
    bool visible = true;
    juce::String text;
    float fontHeight = 14.f;
    // The inner circle is drawn only for monitor-and-break.
    juce::Colour outer, inner, textColour;
    bool hasInner = false;
    float alpha = 1.f;
  };
  /** The look for a cord's state; colours are the class-wide ones. */
  static Look lookFor(bool disabled, bool hiddenAndLocked, bool tracing, bool locked, bool watched, long number,
                      long flags);

  explicit PatchlineBadgeComponent(PatchlineComponent *cord);
  ~PatchlineBadgeComponent() override;

  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void changeListenerCallback(juce::ChangeBroadcaster *) override;

  /** The look for this badge's cord now. */
  Look currentLook();
  /** Distance along the cord's path of the badge's centre. */
  float getPathPosition() const { return pathPosition_; }
  PatchlineComponent *getPatchlineComponent() const { return cord_; }
  float getSize() const { return size_; }

  static juce::Colour monitorColour, breakColour, postColour, disabledColour;

 protected:
  float size_ = 16.f;
  PatchlineComponent *cord_;

 private:
  juce::DropShadowEffect shadow_;
  float pathPosition_ = 0.f;
};

// The channel count of a multichannel signal cord while the pointer is on
// it, at the badge's place.
class PatchlineInfoBadgeComponent : public PatchlineBadgeComponent {
 public:
  explicit PatchlineInfoBadgeComponent(PatchlineComponent *cord) : PatchlineBadgeComponent(cord) {}
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  /** The text painted: the cord's "channels", empty when it has none. */
  juce::String getText() const;
  /** 14 for one character, 12 for two, 10 for more. */
  static float fontHeightFor(const juce::String &text);
  /** The cord's "paintcolor" darkened by 0.2. */
  juce::Colour getFillColour() const;
};

// The dot the message debugger runs along a cord: from the start to the
// badge (breakpoint, repeated after a hold) or from the badge off the end
// (continue, which then deletes the animation).
class PatchlineMessageAnimation : public ZoomableComponent, public juce::ChangeListener, public juce::Timer {
 public:
  static constexpr int kHoldMs = 500, kTickMs = 20, kTravelMs = 250;

  PatchlineMessageAnimation(PatchlineComponent *cord, PatchlineBadgeComponent *badge);
  ~PatchlineMessageAnimation() override;

  void triggerBreakpointAnimation();
  void triggerContinueAnimation();
  void timerCallback() override;
  void changeListenerCallback(juce::ChangeBroadcaster *) override;
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

  float getStart() const { return start_; }
  float getEnd() const { return end_; }
  float getCurrent() const { return current_; }
  bool isBreakpointMode() const { return breakpoint_; }
  bool isHolding() const { return holding_; }
  float getPathLength() const { return path_.getLength(); }

  /** The millisecond clock the animation reads (a test may set its own). */
  static juce::uint32 (*clock)();

 private:
  // The badge's path position, else half the path length.
  float badgePosition();
  void copyPath();
  void start(float from, float to, bool breakpoint);

  PatchlineComponent *cord_;
  float dotSize_ = 14.f;
  juce::Path path_;
  float start_ = 0, end_ = 0;
  juce::uint32 startTime_ = 0;
  bool breakpoint_ = true;
  bool holding_ = false;
  float current_ = 0;
};

// The bubble beside a watched cord's badge with the watchpoint's last
// message; it stays 1500 ms after the last message (longer while the
// pointer rests on it), fades out in 250 ms and deletes itself.
class WatchpointDisplayComponent : public MyBubbleMessageComponent {
 public:
  static constexpr int kDisplayMs = 1500, kFadeOutMs = 250;
  static const juce::Colour litColour, unlitColour;

  explicit WatchpointDisplayComponent(PatchlineComponent *cord);
  /** Shows the watchpoint's last message at the cord's badge; nothing
      without a watchpoint, a badge or a message. */
  void show();

 private:
  PatchlineComponent *cord_;
};

// The red button that deletes the cord under the pointer in a locked view
// in its cord-editing mode. Its bounds are 16 by 16 content pixels at
// (left, top).
class PatchlineDeleterComponent : public ZoomableComponent {
 public:
  PatchlineDeleterComponent(PatcherComponent *canvas, PatchlineComponent *cord, int left, int top);
  ~PatchlineDeleterComponent() override;

  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &) override {}

  PatchlineComponent *getPatchlineComponent() const { return cord_; }
  bool isPressed() const { return pressed_; }
  /** The fill: red at alpha 0.85, darker by 0.25 while pressed. */
  static juce::Colour fillColour(bool pressed);

  static constexpr int kSide = 16;

 private:
  PatcherComponent *canvas_;
  PatchlineComponent *cord_;
  float size_ = 13.f;
  int left_, top_;
  juce::DropShadowEffect shadow_;
  bool pressed_ = false;
};
