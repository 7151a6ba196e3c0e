// The component that shows a device patcher's canvas inside the host
// application: as a borderless child window glued to the host's window
// (window mode) or inside a native view the host hands over (view mode).
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/trelowind_internal.h"

namespace zel::platform {

class TreloDeviceComponent : public juce::Component {
 public:
  TreloDeviceComponent(t_trelowind *owner, t_object *view);
  ~TreloDeviceComponent() override = default;

  // Shows the canvas, given the host's native window or view.
  virtual void makeVisible(void *native) = 0;
  virtual void makeInvisible() = 0;
  // Applies "scalefactor" and "devicerects".
  virtual void updateDeviceRects() = 0;
  // The bounds straight from the eight values.
  virtual void setDeviceRects(int x0, int y0, int w0, int h0, int x1, int y1, int w1, int h1) = 0;
  virtual void UnselectDevice() = 0;

  void paint(juce::Graphics &g) override;
  void focusOfChildComponentChanged(FocusChangeType cause) override;

  juce::Component *content() const { return content_.getComponent(); }

 protected:
  // Sets the view's zoom; true with the eight values in rects.
  bool applyScaleAndReadRects(double rects[8]);
  juce::Component *askContent();
  void takeEventContext();

  t_trelowind *owner_;
  t_object *view_;
  juce::Component::SafePointer<juce::Component> content_;
};

class TreloDeviceWindowComponent : public TreloDeviceComponent {
 public:
  TreloDeviceWindowComponent(t_trelowind *owner, t_object *view) : TreloDeviceComponent(owner, view) {}
  ~TreloDeviceWindowComponent() override;
  void makeVisible(void *hostWindow) override;
  void makeInvisible() override;
  void updateDeviceRects() override;
  void setDeviceRects(int x0, int y0, int w0, int h0, int x1, int y1, int w1, int h1) override;
  void UnselectDevice() override;
};

class TreloDeviceViewComponent : public TreloDeviceComponent {
 public:
  TreloDeviceViewComponent(t_trelowind *owner, t_object *view) : TreloDeviceComponent(owner, view) {}
  ~TreloDeviceViewComponent() override;
  void makeVisible(void *hostView) override;
  void makeInvisible() override;
  void updateDeviceRects() override;
  void setDeviceRects(int x0, int y0, int w0, int h0, int x1, int y1, int w1, int h1) override;
  void UnselectDevice() override {}
};

// The device rectangle's edges, from 32-bit float arithmetic: left and top
// truncated, right and bottom rounded up, each kept within int; a negative
// width or height counts as 0.
juce::Rectangle<int> deviceBounds(double x, double y, double width, double height);

}  // namespace zel::platform
