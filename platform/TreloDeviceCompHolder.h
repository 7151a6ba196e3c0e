// The borderless desktop window that carries a device window component
// over the host's window: placed at the host's content origin plus the
// component's bounds, kept above the host (WM_TRANSIENT_FOR) and moved
// with it (the host's structure events on our X connection). It goes when
// its component is hidden or deleted, ending the transient link and the
// event selection on the host's window. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::platform {

class TreloDeviceCompHolder : public juce::Component, public juce::ComponentListener {
 public:
  TreloDeviceCompHolder(juce::Component *child, unsigned long hostWindow);
  ~TreloDeviceCompHolder() override;

  // Onto the desktop over the host's window.
  void attach();
  void preReposition(unsigned long hostWindow);
  void reposition();
  unsigned long hostWindow() const { return host_; }
  // The holders alive now.
  static int live();

  void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;
  void componentVisibilityChanged(juce::Component &c) override;
  void componentBeingDeleted(juce::Component &c) override;

 private:
  void takeChildBounds();
  void goAway();

  juce::Component *child_;
  unsigned long host_;
  int watch_ = 0;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool reentry_ = false;
  bool leaving_ = false;
};

// The component on a holder of its own over the host's window; nothing when
// the id names no usable window.
void AddAsChildWindow(juce::Component *component, void *hostWindow);
// Gives the input focus to the window the component's window belongs to.
void MakeParentKeyWindow(juce::Component *component);

}  // namespace zel::platform
