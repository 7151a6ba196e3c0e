// The box scaling tool: a frame with eight handles around several boxes.
// Dragging a handle scales the boxes' positions (and, by mode and the
// command key, their sizes and font sizes) and the mid points of the cords
// between them; dragging inside the frame moves them. MOVE_BELOW_RIGHT
// takes every box below and to the right of the press and moves them with
// the frame. The whole drag is one undoable step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/SizingCode.h"
#include "patcherview/ZoomableComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "uikit/MyBubbleMessageComponent.h"
#include "zel/geometry.h"

class PatcherComponent;

class BoxScalingComponent : public ZoomableComponent {
 public:
  enum Mode { SCALE_OBJECTS = 0, SCALE_SPACING = 1, MOVE_BELOW_RIGHT = 2 };

  // The given boxes, or the canvas's selected ones when none are given.
  BoxScalingComponent(PatcherComponent *canvas, Mode mode, long count, t_atom *boxes, bool show);
  ~BoxScalingComponent() override;

  Mode getScaleMode() const { return scaleMode_; }
  void updateBoxes(long count, t_atom *boxes);
  void selectObjectsBelowAndToTheRight();
  const std::vector<t_object *> &getBoxes() const { return boxes_; }
  const std::vector<t_object *> &getCords() const { return cords_; }
  const t_rect &getSpan() const { return span_; }
  // The size or offset display of a drag as last shown.
  const std::string &getDisplayText() const { return display_; }
  void setBodyMoves(bool on) { bodyMoves_ = on; }
  // The frame's colour: the custom one when set, else one that contrasts
  // with the patcher's editing background.
  void setCustomColour(juce::Colour c) {
    customColour_ = c;
    useCustomColour_ = true;
    repaint();
  }
  juce::Colour frameColour() const;
  // The bubble showing the display during a drag with "layoutbubbles" on.
  // Null while none is shown.
  MyBubbleMessageComponent *getAssistanceBubble() const { return bubble_.get(); }
  void makeScaleAssistanceComponent();
  // Shows the text by the canvas rectangle, making the bubble when needed.
  void showScaleAssistanceComponentAt(const t_rect *rect, const char *text);

  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  // What a point of the tool's pixels grabs: a handle 0..7, 8 the inside
  // (when the body moves), 9 nothing.
  SizingCode sizingCodeForPosition(int x, int y);
  int sizingModeForPosition(int x, int y) { return sizingNumber(sizingCodeForPosition(x, y)); }
  bool hitTest(int x, int y) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

 private:
  bool resizing() const;
  void initMidpoints();
  void scaleStep(const juce::MouseEvent &e);
  void updateDisplay();
  // The zone's top-left corner of a handle, in frame units.
  juce::Point<float> zoneOf(SizingCode mode) const;

  PatcherComponent *canvas_;
  Mode scaleMode_;
  std::vector<t_object *> boxes_, cords_;
  std::vector<std::vector<t_atom>> savedMidpoints_;
  bool midpointsRead_ = false;
  t_rect span_{0, 0, 0, 0}, startSpan_{0, 0, 0, 0};
  double margin_ = 6;
  float handleSize_ = 6;
  bool started_ = false;
  SizingCode dragMode_ = SizingCode::None;
  bool drawHandles_ = true;
  bool bodyMoves_ = true;
  bool useCustomColour_ = false;
  juce::Colour customColour_{juce::Colours::transparentBlack};
  juce::Point<int> pressPosition_;
  std::string display_;
  std::unique_ptr<MyBubbleMessageComponent> bubble_;
};
