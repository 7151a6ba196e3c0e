// The output meter control: the stereo peak level of the top patcher's
// audio output in two columns of 4-pixel segments, with a gain knob that
// slides along them (100 is unity gain, 127 is +10 dB). The meter, the gain
// control and the global mixer object belong to the audio framework and
// are made by class name.
#pragma once

#include "patcherframe/ToolbarControlComponent.h"

/** The "toolbarmeterslider" object. */
struct t_toolbarmeterslider {
  t_toolbarcontrol base;
  t_object *owner;   // the mixer patcher owner, found once
  t_object *global;  // "mixer_global"; owned
  t_object *gain;    // "mixer_gaincontrol"; owned, attached
  t_object *meter;   // "mixer_audiometer"; owned
};

/** The gain law: gain = (knob / 100) ^ K, K = 0.5 / log10(1.27). */
double toolbarmeter_gainforknob(int knob);
/** The knob of a gain, 0 for a gain that is not a positive finite number;
    always 0..127. */
int toolbarmeter_knobforgain(double gain);
/** The level of a peak in dB (4 more above 0 dB), 0 for a value that is no
    finite number; always 0..127. */
int toolbarmeter_levelfordb(double db);

class ToolbarMeterSliderComponent : public ToolbarControlComponent, private juce::Timer {
 public:
  static constexpr int timerMs = 33, columnWidth = 7, knobInset = 8;

  using ToolbarControlComponent::ToolbarControlComponent;
  /** The timer goes with the component. */
  ~ToolbarMeterSliderComponent() override;

  /** Sets the mixer objects up, shows their gain and starts the levels. */
  void start();
  void setLevels(int left, int right);
  int getLeftLevel() const { return left_; }
  int getRightLevel() const { return right_; }
  bool isLocal() const;
  bool isFollowing() const { return isTimerRunning(); }

  void mouseDown(const juce::MouseEvent &e) override { slide(e); }
  void mouseDrag(const juce::MouseEvent &e) override { slide(e); }
  void mouseUp(const juce::MouseEvent &e) override { slide(e); }
  void enablementChanged() override;
  void paint(juce::Graphics &g) override;
  /** One column: its segments lit up to the level. */
  void drawMeter(juce::Graphics &g, int level, juce::Rectangle<int> column, juce::Colour low, juce::Colour middle,
                 juce::Colour high, juce::Colour background);

 private:
  void timerCallback() override;
  void slide(const juce::MouseEvent &e);
  t_toolbarmeterslider *state() const { return reinterpret_cast<t_toolbarmeterslider *>(control_); }
  int left_ = 0, right_ = 0;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarMeterSliderComponent)
};
