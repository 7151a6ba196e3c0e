// A small round play button: a ring that fills clockwise with the progress
// and, inside it, a play triangle or, while playing, two pause bars. A
// click toggles playing and tells the owner object "resume" (the
// component's name as a symbol, the component) or "pause". The file
// browser's previews use it, and the "playcircle" box. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PlayCircleComponent : public juce::Component {
 public:
  explicit PlayCircleComponent(t_object *owner);

  void setProgress(double value);
  double getProgress() const { return progress; }
  // Repaints when the flag changes.
  void setPlaying(bool on);
  bool isPlaying() const { return playing != 0; }
  void reset();
  void initializePreview();

  // Where paint draws for a component of that size.
  struct Geometry {
    float rx, ry, cx, cy;
    juce::Rectangle<float> icon;
  };
  static Geometry geometryFor(float width, float height);
  // The pause bars (two rectangles) or the play triangle inside the icon box.
  static juce::Path iconPath(const juce::Rectangle<float> &icon, bool playing);

  void paint(juce::Graphics &g) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

 private:
  t_object *owner;
  bool pressed = false;
  int32_t playing = 0;
  double progress = 0;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayCircleComponent)
};
