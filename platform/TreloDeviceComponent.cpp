// See TreloDeviceComponent.h.
#include "platform/TreloDeviceComponent.h"

#include <algorithm>
#include <cmath>

#include "platform/TreloDeviceCompHolder.h"
#include "platform/x11windows_internal.h"

namespace zel::platform {
namespace {

constexpr double kIntMin = -2147483648.0;
constexpr double kIntMax = 2147483647.0;

int clampToInt(double v) {
  // Converting a double outside int's range is undefined in C++, hence the clamp. Infinity goes to
  // the end its sign points to; NaN fails the comparison and gives the lowest int.
  if (!std::isfinite(v)) return v > 0 ? (int)kIntMax : (int)kIntMin;
  return (int)std::max(kIntMin, std::min(v, kIntMax));
}

}  // namespace

juce::Rectangle<int> deviceBounds(double x, double y, double width, double height) {
  const float left = (float)x, top = (float)y;
  // The far edges are summed before rounding: x 10.75 and width 20.5 end at 31.25, so the edges
  // become 10 and 32 and the width 22, not the 21 that rounding the width alone would give.
  const float right = left + std::max(0.0f, (float)width), bottom = top + std::max(0.0f, (float)height);
  const int l = clampToInt(std::trunc((double)left)), t = clampToInt(std::trunc((double)top));
  const int r = clampToInt(std::ceil((double)right)), b = clampToInt(std::ceil((double)bottom));
  // The difference is taken in 64 bits, since edges at both ends of int's range lie 4294967295
  // apart; the result is then cut to the largest int.
  return {l, t, (int)std::min<long long>(std::max(0LL, (long long)r - l), (long long)kIntMax),
          (int)std::min<long long>(std::max(0LL, (long long)b - t), (long long)kIntMax)};
}

TreloDeviceComponent::TreloDeviceComponent(t_trelowind *owner, t_object *view) : owner_(owner), view_(view) {
  setOpaque(true);
  setBroughtToFrontOnMouseClick(true);
}

void TreloDeviceComponent::paint(juce::Graphics &g) {
  double rgba[4] = {1, 1, 1, 1};
  juce::Colour colour = juce::Colours::white;
  // The background stays white without a view or when "bgcolor" does not yield four values. Its
  // alpha is ignored, because an opaque component has to cover all its pixels.
  if (view_ && object_attr_getdouble_array(view_, gensym("bgcolor"), 4, rgba) == 4)
    colour = juce::Colour::fromFloatRGBA((float)rgba[0], (float)rgba[1], (float)rgba[2], 1.0f);
  g.fillAll(colour);
}

void TreloDeviceComponent::focusOfChildComponentChanged(FocusChangeType) {
  // Passing true counts focus in any child too, so moving it between children still sends -1; 0
  // goes out once it has left them all.
  if (view_) object_method(view_, gensym("activate"), (void *)(t_ptr_int)(hasKeyboardFocus(true) ? -1 : 0));
}

bool TreloDeviceComponent::applyScaleAndReadRects(double rects[8]) {
  if (!view_) return false;
  // The zoom is set before the count is checked, so it takes effect even when there are no eight
  // values and false is returned.
  object_attr_setfloat(view_, gensym("zoomfactor"), owner_->scalefactor);
  if (owner_->devicerectcount != 8) return false;
  for (int i = 0; i < 8; ++i) rects[i] = (double)owner_->devicerects[i];
  return true;
}

juce::Component *TreloDeviceComponent::askContent() {
  juce::Component *c = nullptr;
  if (view_) object_method(view_, gensym("getcomponent"), &c);
  return c;
}

void TreloDeviceComponent::takeEventContext() {
  if (view_) object_method(view_, gensym("seteventcontextparam"), owner_);
}

// ---- window mode

TreloDeviceWindowComponent::~TreloDeviceWindowComponent() {
  // Hiding makes a holder that carries this component delete itself and detach it, so this comes
  // before the rest. The content is only detached, not deleted.
  setVisible(false);
  if (isOnDesktop()) removeFromDesktop();
  if (auto *c = content_.getComponent()) removeChildComponent(c);
  content_ = nullptr;
}

void TreloDeviceWindowComponent::makeVisible(void *hostWindow) {
  if (!view_) return;
  // A repeated call takes the old showing down first, and its holder with it, before a new holder
  // is asked for below.
  if (content_ && isVisible()) makeInvisible();
  if (juce::Component *c = askContent()) {
    content_ = c;
    c->setBounds(0, 0, getWidth(), getHeight());
    // Added hidden and shown only after the rectangles are applied, so it does not appear at the
    // provisional size set above.
    addChildComponent(c);
    updateDeviceRects();
    c->setVisible(true);
  }
  AddAsChildWindow(this, hostWindow);
  takeEventContext();
}

void TreloDeviceWindowComponent::makeInvisible() {
  // The holder goes when this one hides.
  setVisible(false);
  if (isOnDesktop()) removeFromDesktop();
  if (auto *c = content_.getComponent()) removeChildComponent(c);
  content_ = nullptr;
}

void TreloDeviceWindowComponent::updateDeviceRects() {
  double r[8];
  if (!applyScaleAndReadRects(r)) return;
  // Values 100, 50, 800, 600, 20, 10, 400, 300 put this component at (120, 60) with size 400 x 300
  // and the content at (-20, -10) with size 800 x 600. The component thus acts as a window onto
  // the part of the canvas that starts at (20, 10).
  setBounds(deviceBounds(r[0] + r[4], r[1] + r[5], r[6], r[7]));
  if (auto *c = content_.getComponent()) c->setBounds(deviceBounds(-r[4], -r[5], r[2], r[3]));
}

void TreloDeviceWindowComponent::setDeviceRects(int x0, int y0, int w0, int h0, int, int, int, int) {
  // Only the first rectangle counts here, and the content keeps its bounds.
  setBounds(x0, y0, std::max(0, w0), std::max(0, h0));
}

void TreloDeviceWindowComponent::UnselectDevice() {
  if (hasKeyboardFocus(true)) MakeParentKeyWindow(this);
}

// ---- view mode

TreloDeviceViewComponent::~TreloDeviceViewComponent() {
  if (isOnDesktop()) removeFromDesktop();
  if (auto *c = content_.getComponent()) removeChildComponent(c);
  content_ = nullptr;
}

void TreloDeviceViewComponent::makeVisible(void *hostView) {
  // Leaving the old native parent first lets a second call move the component to another host
  // view. If a check below fails, it stays off the desktop.
  if (isOnDesktop()) removeFromDesktop();
  if (!hostView || !view_) return;
  // The id comes from outside: a stale or wrong one is left alone.
  if (!x11windows::windowUsable((unsigned long)(juce::pointer_sized_uint)hostView)) return;
  addToDesktop(0, hostView);
  setVisible(true);
  // makeInvisible keeps the content in this mode, so a later showing reuses it; the view is asked
  // again only when there was none or it has been deleted.
  if (!content_) {
    juce::Component *c = askContent();
    if (!c) return;
    content_ = c;
    c->setBounds(0, 0, getWidth(), getHeight());
    addAndMakeVisible(c);
  }
  updateDeviceRects();
  takeEventContext();
}

void TreloDeviceViewComponent::makeInvisible() {
  if (isOnDesktop()) removeFromDesktop();
}

void TreloDeviceViewComponent::updateDeviceRects() {
  double r[8];
  if (!applyScaleAndReadRects(r)) return;
  // The host's view decides the position, so only the third and fourth values are used: 640.5 x
  // 480 becomes 641 x 480 at (0, 0).
  const auto size = deviceBounds(0, 0, r[2], r[3]);
  setSize(size.getWidth(), size.getHeight());
  if (auto *c = content_.getComponent()) c->setBounds(size);
}

void TreloDeviceViewComponent::setDeviceRects(int, int, int w0, int h0, int, int, int, int) {
  setBounds(0, 0, std::max(0, w0), std::max(0, h0));
}

}  // namespace zel::platform
