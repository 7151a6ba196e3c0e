/*
 * Runs an overlay window whose look, hit area and mouse reactions come from methods looked up on
 * the owner object at each call; a method the owner lacks is skipped or replaced by the default.
 * Showing and hiding set a direction and an end time, and the timer then derives the opacity from
 * the time left until it reaches an end and stops. Painting applies that opacity to whatever the
 * owner draws.
 */
#include "uikit/DesktopUIComponent.h"

#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/keycodes.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"
#include "zel/symbol.h"

namespace {

// The program's modifier bits of the event, without the repeat flag.
long modifiersOf(const juce::MouseEvent &e) { return zel_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0); }

uint32_t now() { return juce::Time::getMillisecondCounter(); }

}  // namespace

DesktopUIComponent::DesktopUIComponent(t_object *owner, long flags) : owner_(owner), flags_(flags) {
  // Comes before addToDesktop, which reads it to choose a see-through window.
  setOpaque(false);
  addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
}

DesktopUIComponent::~DesktopUIComponent() { stopTimer(); }

void DesktopUIComponent::setFadeTimes(uint32_t fadeIn, uint32_t fadeOut) {
  fadeInTime_ = fadeIn;
  fadeOutTime_ = fadeOut;
}

// Keeping the end time instead of counting ticks means that late or dropped timer calls don't
// lengthen the fade.
void DesktopUIComponent::startFade(uint32_t length) {
  fadeEnd_ = now() + length;
  startTimer(fadeIntervalMs);
}

void DesktopUIComponent::setShown(bool visible) {
  if (visible && fadeInTime_) {
    fadingIn_ = true;
    double missing = 1.0;
    if (isVisible()) {
      if (opacity_ == 1.0f) return;
      // A fade in that begins part way takes just the missing share of the time: at opacity 0.25
      // with 400 ms it runs 300 ms, and the timer's 1 - 300/400 starts at 0.25 again, without a
      // jump.
      if (opacity_ > 0.0f && opacity_ < 1.0f) missing = 1.0 - opacity_;
      repaint();
    } else {
      opacity_ = 0.0f;
      setVisible(true);
    }
    startFade((uint32_t)(fadeInTime_ * missing));
  } else if (visible) {
    stopTimer();
    opacity_ = 1.0f;
    setVisible(true);
  } else if (fadeOutTime_) {
    fadingIn_ = false;
    startFade(fadeOutTime_);
    repaint();
  } else {
    stopTimer();
    setVisible(false);
  }
}

void DesktopUIComponent::timerCallback() {
  // The counter wraps every 49 days: the signed difference still orders it.
  const int32_t left = (int32_t)(fadeEnd_ - now());
  const double remaining = left > 0 ? left : 0;
  const uint32_t length = fadingIn_ ? fadeInTime_ : fadeOutTime_;
  // A fade time set to 0 during the fade ends it now.
  const double part = length ? remaining / length : 0.0;
  // With 50 of 200 ms left, a fade in stands at 0.75 and a fade out at 0.25.
  opacity_ = (float)juce::jlimit(0.0, 1.0, fadingIn_ ? 1.0 - part : part);
  if (opacity_ <= 0.0f) {
    opacity_ = 0.0f;
    setVisible(false);
    stopTimer();
  } else if (fadingIn_ && opacity_ >= 1.0f) {
    opacity_ = 1.0f;
    repaint();
    stopTimer();
  } else {
    repaint();
  }
}

void DesktopUIComponent::paint(juce::Graphics &g) {
  // The owner gets at this context through getGraphics(), which gives null outside a paint.
  graphics_ = jgraphics_create_internal(g, juce::AffineTransform(), getWidth(), getHeight());
  if (method m = owner_ ? zgetfn(owner_, ps_paint) : nullptr) {
    const bool faded = opacity_ < 1.0f;
    // The layer fades the finished drawing as a whole, so overlapping shapes don't show through
    // each other.
    if (faded) g.beginTransparencyLayer(opacity_);
    zel::invoke<void>(m, owner_, this);
    if (faded) g.endTransparencyLayer();
  }
  t_jgraphics *done = graphics_;
  graphics_ = nullptr;
  if (done) jgraphics_destroy(done);
}

// The owner can answer 0 for a point to keep the window from taking the mouse there.
bool DesktopUIComponent::hitTest(int x, int y) {
  method m = owner_ ? zgetfn(owner_, ps_hittest) : nullptr;
  if (!m) return juce::Component::hitTest(x, y);
  return zel::invoke<long>(m, owner_, this, (long)x, (long)y) != 0;
}

// The position goes out as fractional component coordinates, and an owner without the named method
// hears nothing.
void DesktopUIComponent::tellOwner(const char *message, const juce::MouseEvent &e) {
  method m = owner_ ? zgetfn(owner_, gensym(message)) : nullptr;
  if (m) zel::invoke<void>(m, owner_, this, modifiersOf(e), (double)e.position.x, (double)e.position.y);
}

void DesktopUIComponent::mouseEnter(const juce::MouseEvent &e) { tellOwner("mouseenter", e); }
void DesktopUIComponent::mouseExit(const juce::MouseEvent &e) { tellOwner("mouseleave", e); }
void DesktopUIComponent::mouseMove(const juce::MouseEvent &e) { tellOwner("mousemove", e); }
void DesktopUIComponent::mouseDown(const juce::MouseEvent &e) { tellOwner("mousedown", e); }
void DesktopUIComponent::mouseDrag(const juce::MouseEvent &e) { tellOwner("mousedrag", e); }
void DesktopUIComponent::mouseUp(const juce::MouseEvent &e) { tellOwner("mouseup", e); }
void DesktopUIComponent::mouseDoubleClick(const juce::MouseEvent &e) { tellOwner("mousedoubleclick", e); }

void DesktopUIComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  method m = owner_ ? zgetfn(owner_, ps_mousewheel) : nullptr;
  if (m)
    zel::invoke<void>(m, owner_, this, modifiersOf(e), (double)e.position.x, (double)e.position.y,
                      (double)wheel.deltaX, (double)wheel.deltaY);
}
