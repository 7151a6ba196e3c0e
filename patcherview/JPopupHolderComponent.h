// The borderless desktop window of a patcher view shown as a popup: the
// view's canvas inset by the border (and the arrow's side), a rounded
// border with an optional arrow towards a point, placement next to a
// toolbar button of the owner view, an opening and closing animation,
// dismissal by a click outside while modal, dragging by the background and
// following the owner's window. Message thread only.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel.h"

class PatcherComponent;

/** Keeps a component at a fixed distance from edges of another top-level
    component while that one moves, resizes, comes to the front or shows. */
class WindowFollower : public juce::ComponentListener {
 public:
  enum Edges { left = 1, right = 2, top = 4, bottom = 8 };
  WindowFollower(juce::Component *follower, juce::Component *target, int edges);
  ~WindowFollower() override;

  void setEdges(int e) { edges_ = e; }
  int getEdges() const { return edges_; }
  juce::Component *getTarget() const { return target_.getComponent(); }
  juce::Component *getFollower() const { return follower_.getComponent(); }

  void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;
  void componentBroughtToFront(juce::Component &c) override;
  void componentVisibilityChanged(juce::Component &c) override;
  void componentBeingDeleted(juce::Component &c) override;

 private:
  juce::Component::SafePointer<juce::Component> follower_, target_;
  int edges_;
  int dx_ = 0, dy_ = 0;
};

class JPopupHolderComponent : public juce::Component, public juce::ChangeListener {
 public:
  static constexpr int defaultArrowSize = 16;

  explicit JPopupHolderComponent(t_object *view);
  ~JPopupHolderComponent() override;

  void paint(juce::Graphics &g) override;
  void resized() override;
  void inputAttemptWhenModal() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void changeListenerCallback(juce::ChangeBroadcaster *source) override;

  /** Places the window so that the canvas covers the screen rectangle. */
  void setRect(double x, double y, double width, double height);
  /** The canvas's bounds inside the holder; false without a canvas. */
  bool getCanvasRect(juce::Rectangle<int> &out) const;
  void positionNearToolbarButton();
  void adjustBoundsToKeepOnScreen();
  void vis(bool modal);
  void invis();
  /** Takes the canvas out (the view owns it) before the holder goes. */
  void releaseCanvas();
  void makeFollower();
  void deleteFollower();
  /** Where the view had put its canvas before the holder took it. */
  juce::Rectangle<int> getCanvasStartBounds() const { return canvasStartBounds_; }
  WindowFollower *getFollower() const { return follower_.get(); }
  juce::Component *getClickScreen() const { return clickScreen.get(); }

  // The pads of the four sides: the border thickness rounded, plus the arrow
  // size on the arrow's side while the arrow is drawn.
  int padLeft() const { return pad(1); }
  int padTop() const { return pad(0); }
  int padRight() const { return pad(3); }
  int padBottom() const { return pad(2); }

  juce::Path getBorderPath() const;

  // ---- attributes
  void setBorderThickness(float t);
  float getBorderThickness() const { return borderThickness; }
  void setBorderCornerSize(float c);
  float getBorderCornerSize() const { return borderCornerSize; }
  void setBorderColour(juce::Colour c);
  juce::Colour getBorderColour() const { return borderColour; }
  void setDrawArrow(bool on);
  bool getDrawArrow() const { return drawArrow; }
  void setToolbarOffset(float v);
  int getToolbarOffset() const { return toolbarOffset; }
  void setAnimationTime(float ms);
  int getAnimationTime() const { return animationTime; }
  void setFollowEdges(int e);
  int getFollowEdges() const { return followEdges_; }
  void setClickScreenShouldBlockMouse(bool on);
  bool getClickScreenShouldBlockMouse() const { return clickScreenBlocksMouse; }

  t_object *view;
  t_object *ownerView = nullptr;
  t_object *animationListener = nullptr;
  t_symbol *toolbarCommand = nullptr;
  int arrowTipX = 0, arrowTipY = 0;
  int arrowSide = 0;  // 0 top, 1 left, 2 bottom, 3 right
  int arrowSize = defaultArrowSize;
  bool followOwnerView = false;
  bool ignoreKeyPresses = false;
  bool positionInsideToolbar = false;
  bool modal = false;
  bool canDragBackground = false;
  int animationGrowPosition = 0;  // 0 left, 1 top, 2 right, 3 bottom

 private:
  int pad(int side) const;
  juce::Rectangle<int> collapsedBounds(juce::Rectangle<int> full) const;
  juce::Component *ownerComponent() const;
  bool toolbarButton(juce::Rectangle<int> &button, long &code) const;
  void stopListeningToAnimator();

  std::unique_ptr<WindowFollower> follower_;
  juce::Component::SafePointer<PatcherComponent> canvas;
  juce::Component::SafePointer<juce::Component> content;
  std::unique_ptr<juce::Component> clickScreen;
  juce::Point<int> dragOrigin;
  juce::ComponentDragger dragger_;
  juce::Rectangle<int> canvasStartBounds_;
  bool drawArrow = false;
  bool clickScreenBlocksMouse = false;
  bool listeningToAnimator = false;
  juce::Colour borderColour{0xff555555};
  float borderThickness = 3;
  float borderCornerSize = 10;
  int toolbarOffset = 0;
  int animationTime = 0;
  int followEdges_ = WindowFollower::left | WindowFollower::top;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JPopupHolderComponent)
};

extern "C" {

// Registers "jpopupholder" in "nobox" (once).
void jpopupholder_initclass(void);

}  // extern "C"

namespace zel::patcherview {
// The holder component of a "jpopupholder" object, or null.
JPopupHolderComponent *jpopupholder_component(t_object *holder);
}  // namespace zel::patcherview
