// The frame a canvas shows around the boxes of one box group: translucent,
// stronger while the group is selected, with handles unless one member is
// selected on its own. It takes no clicks (the boxes under it do). The
// group owns its frames through the frame hooks; a frame outliving its
// canvas touches it no more.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/ZoomableComponent.h"
#include "zel/geometry.h"

class PatcherComponent;

class BoxGroupComponent : public ZoomableComponent {
 public:
  BoxGroupComponent(PatcherComponent *canvas, t_object *group);
  ~BoxGroupComponent() override;

  /** Installs the frame hooks of the patcher library's groups (once). */
  static void installFrameHooks();

  void updateBoxes(long count, t_atom *boxes);
  /** Unless selected: into the hide-when-dragging layer, placed, faded in. */
  void show(bool animate = true);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool getHandlesShown() const { return handlesShown_; }
  /** Fades out over the canvas's box fade time and leaves its parent. */
  void fade();
  t_object *getGroup() const { return group_; }
  juce::Colour getFrameColour() const;
  const t_rect &getSpan() const { return span_; }

  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

 private:
  juce::Component::SafePointer<PatcherComponent> canvas_;
  t_object *group_;
  std::vector<t_object *> boxes_;
  t_rect span_{0, 0, 0, 0};
  bool selected_ = false;
  bool handlesShown_ = false;
};
