// A sizing handle: one small square on the border line of a selected box's
// edge or corner. Pressing and dragging it resizes the box through the
// canvas's sizing gesture. position says where it sits and sizing mode what
// a drag does (0 top-left, 1 top, ... 7 left); the two differ for a box
// that grows only in width, whose corners drag its side edges.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/SizingCode.h"
#include "patcherview/ZoomableComponent.h"

class BoxComponent;

class BoxSizingComponent : public ZoomableComponent, private juce::ComponentListener {
 public:
  BoxSizingComponent(BoxComponent &box, int sizingMode, int position);
  ~BoxSizingComponent() override;

  BoxComponent &getBoxComponent() const { return box_; }
  int getSizingMode() const { return sizingMode_; }
  int getBehaviour() const { return sizingMode_; }
  int getPosition() const { return position_; }

  // The handle's rectangle in canvas coordinates for a box view and a
  // position: a side of 8 units (never under 2 pixels) centred on the
  // box's border line.
  static void getBoundsCanvasRelativeForBox(BoxComponent &box, int position, double &x, double &y, double &w,
                                            double &h);
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  /** False over the hot area of the box's outlet, whose press starts a cord. */
  bool hitTest(int x, int y) override;

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

 private:
  void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;

  BoxComponent &box_;
  int sizingMode_, position_;
};
