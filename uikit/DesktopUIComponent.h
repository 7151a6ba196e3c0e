// The window behind a desktop overlay (zel/jdesktopui.h): transparent,
// temporary, ignoring keys, drawn by its owner through a drawing context
// and reporting the mouse to it, with timed fades in and out.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "zel/jgraphics.h"
#include "zel/zel_types.h"

class DesktopUIComponent : public juce::Component, public juce::Timer {
 public:
  static constexpr int fadeIntervalMs = 33;

  DesktopUIComponent(t_object *owner, long flags);
  ~DesktopUIComponent() override;

  /** Shows or hides, fading over the fade times. */
  void setShown(bool visible);
  void setFadeTimes(uint32_t fadeIn, uint32_t fadeOut);
  t_jgraphics *getGraphics() const { return graphics_; }
  float getOpacity() const { return opacity_; }
  bool isFadingIn() const { return fadingIn_; }
  /** The creation flags, kept for the owner. */
  long getFlags() const { return flags_; }

  void paint(juce::Graphics &) override;
  bool hitTest(int x, int y) override;
  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void mouseMove(const juce::MouseEvent &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void mouseDoubleClick(const juce::MouseEvent &) override;
  void mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &) override;
  void timerCallback() override;

 private:
  void tellOwner(const char *message, const juce::MouseEvent &);
  void startFade(uint32_t length);

  t_object *owner_;
  long flags_;
  uint32_t fadeInTime_ = 0, fadeOutTime_ = 0;
  t_jgraphics *graphics_ = nullptr;
  float opacity_ = 1.0f;
  bool fadingIn_ = false;
  uint32_t fadeEnd_ = 0;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DesktopUIComponent)
};
