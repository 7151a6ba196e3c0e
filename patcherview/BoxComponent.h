// The view of one box: what the canvas needs of it. It covers the box's
// rectangle in the view grown by a margin of 7 on every side. Until the
// box-view issue paints boxes and takes their input, it draws the box's
// fill and border and hands presses to the canvas.
#pragma once

#include <memory>

#include "patcherview/ZoomableComponent.h"

class BoxComponent;

// Tells the box object when its view moves or resizes on screen (also when
// an ancestor does) and when it is shown or hidden.
class MyComponentMovementWatcher : public juce::ComponentMovementWatcher {
 public:
  explicit MyComponentMovementWatcher(BoxComponent &box);
  // JUCE's watcher reports moves relative to the top-level window only; a
  // move of the window itself is caught here, since the object needs every
  // change of the box's screen position.
  void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override;
  void componentVisibilityChanged() override;

 private:
  BoxComponent &box_;
  juce::Point<int> lastScreen_;
  bool reported_ = false;
};

class BoxComponent : public SelectableComponent {
 public:
  static constexpr double kMargin = 7.0;

  BoxComponent(PatcherComponent &canvas, t_object *box);
  ~BoxComponent() override;

  t_object *getObject() override { return box_; }
  t_symbol *getType() override;
  bool canSelect() override { return true; }
  void selectionStatusChanged(bool) override {}
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

  // The margins around the box rectangle, in canvas units.
  double getLeftMargin() const { return kMargin; }
  double getTopMargin() const { return kMargin; }
  double getRightMargin() const { return kMargin; }
  double getBottomMargin() const { return kMargin; }

  virtual bool doesDisplayPatcherView() const { return false; }
  virtual void forgetContainedComponent() { contained_ = nullptr; }
  void setContainedComponent(juce::Component *c) { contained_ = c; }
  juce::Component *getContainedComponent() const { return contained_; }

  // Notifications; the box-view issue gives them their effects.
  virtual void notify_presentation() {}
  virtual void notify_presentation_rect() {}
  virtual void notify_rect() {}
  virtual void notify_canhilite(bool) {}
  virtual void notify_locked(bool) {}
  virtual void notify_textchanged() {}
  virtual void notify_textcolor() {}
  virtual void notify_readonly() {}
  virtual void notify_wordwrap() {}
  virtual void notify_useellipsis() {}
  virtual void notify_autoscroll() {}
  virtual void notify_wantsreturn() {}
  virtual void notify_wantstab() {}
  virtual void notify_textmargins() {}
  virtual void notify_editonclick() {}
  virtual void invalidateFrame() {}
  virtual void invalidateLayers() {}
  // Repaints the box rectangle grown by d canvas units.
  void repaintCanvasInset(double d);
  juce::Rectangle<int> getLastRepaintArea() const { return lastRepaint_; }

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

 private:
  t_object *box_;
  juce::Component *contained_ = nullptr;
  std::unique_ptr<MyComponentMovementWatcher> watcher_;
  juce::Rectangle<int> lastRepaint_;
};

// The box view that shows a whole patcher view.
class ViewHolderBoxComponent : public BoxComponent {
 public:
  using BoxComponent::BoxComponent;
  bool doesDisplayPatcherView() const override { return true; }
  void forgetContainedComponent() override { BoxComponent::forgetContainedComponent(); }
};
