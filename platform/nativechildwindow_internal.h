// The native view of a GL box: an X child window of the component's peer,
// kept over the component's bounds within the peer and mapped while the
// component shows. It selects no input, so clicks reach the peer and,
// through JUCE, the component. Its life is the component's: a peer about
// to go away gets the window parked under the root first, and the next
// peer takes it back, so the id (and a GL drawable on it) stays valid.
#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::platform {

class ZelNSView : private juce::ComponentMovementWatcher {
 public:
  explicit ZelNSView(juce::Component &owner);
  ~ZelNSView() override;

  // The X window, 0 before the component first had a peer.
  unsigned long window() const { return window_; }
  // Backing pixels over frame size, as the GL code draws into it.
  double contentsScale() const { return contentsScale_; }
  // The window's bounds in its peer, in pixels.
  juce::Rectangle<int> pixelBounds() const { return pixels_; }
  // Called when the owner's position within its window changed.
  std::function<void()> onMovedInWindow;

  // Places, maps or unmaps the window as the owner stands now.
  void update();
  // Takes the window out of its parent (the peer is about to go).
  void park();

 private:
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override;
  void componentVisibilityChanged() override;
  void updateLayer(juce::Rectangle<int> frame, juce::Rectangle<int> pixels);

  juce::Component &owner_;
  unsigned long window_ = 0;
  double contentsScale_ = 1.0;
  juce::Rectangle<int> pixels_{0, 0, 100, 100};
  unsigned long parent_ = 0;
};

}  // namespace zel::platform
