// The code-export status control: the compile state of the window's
// code-export patcher as a turning "working" icon, a warning or an error,
// with its one-line description; a click asks the patcher for its report.
// The notifications and the turning clock only set a queue element; the
// angle and the repaint change on the message thread.
#pragma once

#include <atomic>
#include <memory>

#include "patcherframe/ToolbarControlComponent.h"

struct _clock;
struct _qelem;

/** The "toolbarquoxstatus" object. */
struct t_toolbarquoxstatus {
  t_toolbarcontrol base;
  t_object *view;         // attached; forgotten when it goes
  t_object *quoxpatcher;  // the view's owner of the class "quoxpatcher"; attached
  struct _qelem *qelem;
  struct _clock *clock;
  std::atomic<long> step;   // the next turn, 0 to 3
  std::atomic<long> shown;  // the turn the queue element shows
};

class ToolbarQUOXStatusComponent : public ToolbarControlComponent {
 public:
  enum Status { working = 1, warning = 2, error = 3 };
  static constexpr int descriptionX = 25;

  ToolbarQUOXStatusComponent(PatcherToolbarItemComponent *item, t_object *control, _jcontrol *definition);

  void setAngle(float radians);
  float getAngle() const { return angle_; }
  bool hasIcons() const { return icons_[0] && icons_[1] && icons_[2]; }

  void mouseDown(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;

 private:
  std::shared_ptr<juce::Drawable> icons_[3];
  float angle_ = 0;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarQUOXStatusComponent)
};
