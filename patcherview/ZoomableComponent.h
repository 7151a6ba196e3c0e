// The zoom of one canvas and the bases of every view on it: a zoomable
// component's bounds follow the canvas transform; a selectable one (a box
// or a cord view) can be in the canvas's selections.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PatcherComponent;

// Canvas coordinates become integers as JUCE's roundToIntAccurate does:
// the nearest integer of the value plus 1.5e-8.
inline int canvasRound(double v) { return juce::roundToIntAccurate(v); }

// Pixel = canvas point x zoom factor + origin offset, in the content
// component.
class ZoomController {
 public:
  ZoomController(PatcherComponent &canvas, juce::Component &content) : canvas_(canvas), content_(content) {}

  PatcherComponent &getCanvas() const { return canvas_; }
  juce::Component &getContentComponent() const { return content_; }
  double getZoomFactor() const { return zoomFactor_; }
  // Stores the factor; the transform becomes a scale by it.
  void setZoomFactor(double factor);
  juce::Point<int> getOriginOffset() const { return origin_; }
  void setOriginOffset(juce::Point<int> offset) { origin_ = offset; }
  const juce::AffineTransform &getTransform() const { return transform_; }
  const juce::AffineTransform &getInverseTransform() const { return inverse_; }
  int getAnimationDuration() const { return animationMs_; }
  void setAnimationDuration(int ms) { animationMs_ = ms; }

  // A canvas point in content pixels (through the transform, to the
  // nearest integer, plus the offset).
  juce::Point<int> canvasToContent(double x, double y) const;
  // A content pixel in canvas coordinates.
  juce::Point<double> contentToCanvas(double x, double y) const;

  // Updates the bounds of every zoomable component in a tree, children last
  // to first.
  static void updateBoundsRecursivelyOnAllChildren(juce::Component *c);

 private:
  PatcherComponent &canvas_;
  juce::Component &content_;
  double zoomFactor_ = 1.0;
  juce::Point<int> origin_;
  juce::AffineTransform transform_, inverse_;
  int animationMs_ = 0;
};

class ZoomableComponent : public juce::Component {
 public:
  static const juce::Identifier PROP_ZOOMABLECOMPONENT;

  explicit ZoomableComponent(ZoomController &zoom);
  ~ZoomableComponent() override = default;

  virtual void paint(juce::Graphics &, const juce::AffineTransform &) {}
  virtual void paintOverChildren(juce::Graphics &, const juce::AffineTransform &) {}
  virtual void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) = 0;

  void paint(juce::Graphics &g) override {
    painted_ = true;
    paint(g, zoom_.getTransform());
  }
  void paintOverChildren(juce::Graphics &g) override { paintOverChildren(g, zoom_.getTransform()); }

  // The canvas rectangle in the coordinates of the parent.
  juce::Rectangle<int> getComponentBounds();
  // Moves there: animated while the controller has a duration and the
  // component is showing, else at once.
  void updateComponentBounds();

  bool hasBeenPainted() const { return painted_; }
  ZoomController &getZoomController() const { return zoom_; }

 private:
  ZoomController &zoom_;
  bool painted_ = false;
};

class SelectableComponent : public ZoomableComponent {
 public:
  explicit SelectableComponent(PatcherComponent &canvas);

  virtual t_object *getObject() = 0;
  virtual t_symbol *getType() = 0;
  virtual bool canSelect() { return true; }
  virtual void selectionStatusChanged(bool) {}

  bool isSelected() const;
  PatcherComponent &getCanvas() const { return canvas_; }

 private:
  PatcherComponent &canvas_;
};

// The selected box views or cord views of a canvas.
class SelectedComponentSet : public juce::SelectedItemSet<SelectableComponent *> {
 public:
  void setOwner(PatcherComponent *canvas) { owner_ = canvas; }

  void itemSelected(SelectableComponent *c) override;
  void itemDeselected(SelectableComponent *c) override;
  void notifySelectionChanged(SelectableComponent *c);
  void updateComponent(SelectableComponent *c);

  // Makes the set equal to wanted with the fewest changes.
  void setSelectedComponents(const juce::Array<SelectableComponent *> &wanted);
  // After a lock or presentation change.
  void updateSelectionForView();
  // before empty atoms, one object atom per item, after empty atoms; see
  // the canvas's getters for the capacity rules.
  t_zel_err getSelectedObjects(long *count, t_atom **atoms, long before, long after) const;

 private:
  PatcherComponent *owner_ = nullptr;
  SelectableComponent *refusing_ = nullptr;
};
