// The component a "jglbox" puts into a box's view: it carries the box's
// native GL window (ZelNSView) and tells the box object when the box moves
// on screen or its patcher view is shown or hidden. Mouse events on it go on
// to the box view. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/nativechildwindow_internal.h"
#include "zel/zel_types.h"

class BoxComponent;

namespace zel::platform {

class GLBoxComponent : public juce::Component, public juce::ComponentMovementWatcher {
 public:
  // Watches viewComponent (the patcher view's component); hidden when made.
  GLBoxComponent(t_object *jglbox, t_object *view, juce::Component *viewComponent, BoxComponent *boxView);
  ~GLBoxComponent() override;

  ZelNSView &nativeView() { return native_; }
  t_object *patcherView() const { return view_; }
  // The jglbox is going: nothing more is told to it.
  void forgetJglbox() { jglbox_ = nullptr; }

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;

  // JUCE's watcher reports moves relative to the top-level window only; a
  // move of the window itself is caught here.
  void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override {}
  void componentVisibilityChanged() override;

 private:
  // Whether the event should reach the box view (not when it came from it).
  BoxComponent *forwardTarget(const juce::MouseEvent &e) const;
  void reportScreenRect();

  t_object *jglbox_;
  t_object *view_;
  juce::Component::SafePointer<juce::Component> watched_;
  juce::Component::SafePointer<juce::Component> boxView_;
  BoxComponent *box_;
  juce::Point<int> lastWatchedScreen_;
  juce::Rectangle<int> lastScreenRect_;
  bool showing_ = false;
  ZelNSView native_;
};

// The jglbox's side (jglbox.cpp): its owner, and whether the component is
// still its current one.
t_object *jglbox_owner(t_object *jglbox);
bool jglbox_holds(t_object *jglbox, const GLBoxComponent *component);
// The component is going: the jglbox forgets it when it is its current one.
void jglbox_forget(t_object *jglbox, const GLBoxComponent *component);

}  // namespace zel::platform
