/*
 * Paints an off-screen browser's image into one view and turns JUCE input into engine events.
 * Drawing comes in through painted, which maps dirty image pixels to component areas and asks for
 * repaints; paint then scales the shared image to the view. Input goes the other way, to the
 * browser host, which is looked up for each event because it may be null. Pressed buttons and held
 * keys are remembered here, so that each press sent to the engine can be paired with a release.
 */
#include "web/CefComponentOffscreen.h"

#include <cmath>
#include <limits>

#include "web/CefComponent.h"
#include "web/ZelCefClient.h"
#include "web/webengine_testing.h"

namespace {

// X11's wheel buttons carry no pixel size: one click of the wheel, which
// JUCE reports as this fraction, scrolls this many pixels.
constexpr float kJuceWheelClick = 50.0f / 256.0f;
// One click is 50/256 = 0.1953125 in JUCE's units, so a delta of 0.390625 becomes two clicks, or
// 106 pixels.
constexpr int kPixelsPerWheelClick = 53;

int saturate(double d) {
  // Only NaN differs from itself. It must be caught here, because converting NaN or an
  // out-of-range double to int is undefined.
  if (!(d == d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

bool keyIsDown(int keyCode) {
  // A test can put its own key state here; while the pointer is null, JUCE's live state answers.
  if (zel::web::standin::keyDown) return zel::web::standin::keyDown(keyCode);
  return juce::KeyPress::isKeyCurrentlyDown(keyCode);
}

}  // namespace

bool (*zel::web::standin::keyDown)(int) = nullptr;

const std::vector<juce::Rectangle<int>> &WebViewsTesting::repainted(const CefComponentOffscreen &view) {
  return view.repainted_;
}

CefComponentOffscreen::CefComponentOffscreen(CefComponent *owner, ZelCefClient *client, CefJuceImageRenderer *renderer)
    : owner_(owner), client_(client), renderer_(renderer) {
  if (client_) client_->AddRef();
  if (renderer_) renderer_->AddRef();
  setOpaque(false);
  setWantsKeyboardFocus(true);
  setMouseClickGrabsKeyboardFocus(true);
  // The renderer calls painted on its listeners and also measures the first of them, so joining
  // the list affects geometry as well as drawing.
  if (renderer_ && !renderer_->hasListener(this)) renderer_->addListener(this);
  zellogger_log(nullptr, 0, "CefComponentOffscreen::CefComponentOffscreen: this=%p", static_cast<void *>(this));
}

CefComponentOffscreen::~CefComponentOffscreen() {
  zellogger_log(nullptr, 0, "CefComponentOffscreen::~CefComponentOffscreen: this=%p", static_cast<void *>(this));
  if (renderer_) {
    // The listener entry goes before the reference does, since Release may end the renderer and
    // the list holds plain pointers.
    renderer_->removeListener(this);
    renderer_->Release();
  }
  if (client_) client_->Release();
}

// The numbers are JUCE's raw modifier bits: the low four are keys and the next three are mouse
// buttons. Raw flags of 17 (16 + 1) give left button plus shift.
uint32_t CefComponentOffscreen::engineFlags(int f) {
  uint32_t out = 0;
  if (f & 1) out |= EVENTFLAG_SHIFT_DOWN;
  if (f & 2) out |= EVENTFLAG_CONTROL_DOWN;
  if (f & 4) out |= EVENTFLAG_ALT_DOWN;
  if (f & 8) out |= EVENTFLAG_COMMAND_DOWN;
  if (f & 16) out |= EVENTFLAG_LEFT_MOUSE_BUTTON;
  if (f & 32) out |= EVENTFLAG_RIGHT_MOUSE_BUTTON;
  if (f & 64) out |= EVENTFLAG_MIDDLE_MOUSE_BUTTON;
  return out;
}

juce::Rectangle<int> CefComponentOffscreen::repaintArea(const juce::Rectangle<int> &r, double scale) {
  // Written as a negation so that NaN, as well as zero and negative scales, falls back to 1.
  if (!(scale > 0)) scale = 1.0;
  // Edges are rounded outwards so that partly covered component pixels are repainted too. At scale
  // 1.5, image columns 10 to 20 become 6.67 to 13.33 and so 6 to 14.
  const int left = saturate(std::floor(r.getX() / scale)), top = saturate(std::floor(r.getY() / scale));
  const int right = saturate(std::ceil(r.getRight() / scale)), bottom = saturate(std::ceil(r.getBottom() / scale));
  return juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom);
}

CefBrowserHost *CefComponentOffscreen::host() const { return zel::web::browserHost(client_); }

void CefComponentOffscreen::painted(CefJuceImageRenderer &renderer, const juce::RectangleList<int> &dirty) {
  CefScreenInfo info;
  // The scale comes from the same call that tells the engine its device scale, so the division
  // undoes the factor the image was rendered with.
  renderer.GetScreenInfo(client_ ? client_->browser() : nullptr, info);
  repainted_.clear();
  for (const juce::Rectangle<int> &r : dirty) {
    const juce::Rectangle<int> area = repaintArea(r, info.device_scale_factor);
    repainted_.push_back(area);
    repaint(area);
  }
}

void CefComponentOffscreen::paint(juce::Graphics &g) {
  const juce::Image &image = renderer_ ? renderer_->image() : juce::Image();
  if (image.getWidth() > 0 && image.getHeight() > 0) {
    // The image is in device pixels and the view in logical ones, so it is stretched to fit: a
    // 1600 pixel image in an 800 wide view is drawn at 0.5. After a resize the old image is
    // stretched until a new one arrives.
    g.drawImageTransformed(image, juce::AffineTransform::scale(static_cast<float>(getWidth()) / image.getWidth(),
                                                               static_cast<float>(getHeight()) / image.getHeight()));
    return;
  }
  const juce::Colour background = owner_ ? owner_->backgroundColour() : juce::Colours::white;
  if (!background.isTransparent()) g.fillAll(background);
}

void CefComponentOffscreen::resized() {
  if (CefBrowserHost *h = host()) h->WasResized();
}

CefMouseEvent CefComponentOffscreen::mouseEvent(const juce::MouseEvent &e, bool buttons) const {
  CefMouseEvent m;
  m.x = e.x;
  m.y = e.y;
  if (renderer_) {
    const CefRect &p = renderer_->popupRect();
    // The renderer may have moved a popup to fit the view, while the engine still places it where
    // it asked. A popup wanted at x 750 but shown at 700 has offset 50, so a mouse at 710 is sent
    // as 760. An empty popup rectangle matches no point.
    if (m.x >= p.x && m.x < p.x + p.width && m.y >= p.y && m.y < p.y + p.height) {
      m.x += renderer_->popupOffsetX();
      m.y += renderer_->popupOffsetY();
    }
  }
  // The mask 15 keeps the keyboard bits and drops the buttons. JUCE still lists the released
  // button in a mouse-up event, and the engine would otherwise be told it is down.
  m.modifiers = engineFlags(buttons ? e.mods.getRawFlags() : (e.mods.getRawFlags() & 15));
  return m;
}

void CefComponentOffscreen::mouseMove(const juce::MouseEvent &e) {
  if (CefBrowserHost *h = host()) h->SendMouseMoveEvent(mouseEvent(e, true), false);
}
void CefComponentOffscreen::mouseEnter(const juce::MouseEvent &e) { mouseMove(e); }
void CefComponentOffscreen::mouseDrag(const juce::MouseEvent &e) { mouseMove(e); }

void CefComponentOffscreen::mouseExit(const juce::MouseEvent &e) {
  CefBrowserHost *h = host();
  if (!h) return;
  CefMouseEvent m = mouseEvent(e, true);
  m.x = 0;
  m.y = 0;
  // The true marks the move as the mouse leaving the view, so the position is not needed and is
  // zeroed.
  h->SendMouseMoveEvent(m, true);
}

void CefComponentOffscreen::mouseDown(const juce::MouseEvent &e) {
  CefBrowserHost *h = host();
  if (!h) return;
  const CefMouseEvent m = mouseEvent(e, true);
  const int clicks = e.getNumberOfClicks();
  // JUCE's modifiers name every button that is down, so pressing a second one reports the first
  // again. The latch keeps that from sending a second press.
  if (e.mods.isLeftButtonDown() && !leftDown_) {
    leftDown_ = true;
    h->SendMouseClickEvent(m, MBT_LEFT, false, clicks);
  }
  if (e.mods.isMiddleButtonDown() && !middleDown_) {
    middleDown_ = true;
    h->SendMouseClickEvent(m, MBT_MIDDLE, false, clicks);
  }
  if (e.mods.isRightButtonDown() && !rightDown_) {
    rightDown_ = true;
    h->SendMouseClickEvent(m, MBT_RIGHT, false, clicks);
  }
}

void CefComponentOffscreen::mouseUp(const juce::MouseEvent &e) {
  CefBrowserHost *h = host();
  if (!h) return;
  const CefMouseEvent m = mouseEvent(e, false);
  const int clicks = e.getNumberOfClicks();
  // The event is not asked which button went up: each latched button gets its release, so none is
  // left pressed in the page.
  if (leftDown_) {
    leftDown_ = false;
    h->SendMouseClickEvent(m, MBT_LEFT, true, clicks);
  }
  if (middleDown_) {
    middleDown_ = false;
    h->SendMouseClickEvent(m, MBT_MIDDLE, true, clicks);
  }
  if (rightDown_) {
    rightDown_ = false;
    h->SendMouseClickEvent(m, MBT_RIGHT, true, clicks);
  }
}

void CefComponentOffscreen::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  CefBrowserHost *h = host();
  if (!h) return;
  const int dx = saturate(std::lround(wheel.deltaX / kJuceWheelClick * kPixelsPerWheelClick));
  const int dy = saturate(std::lround(wheel.deltaY / kJuceWheelClick * kPixelsPerWheelClick));
  h->SendMouseWheelEvent(mouseEvent(e, true), dx, dy);
}

void CefComponentOffscreen::sendKey(CefBrowserHost *h, CefKeyEventType type, const HeldKey &k) {
  CefKeyEvent ev;
  ev.type = type;
  ev.modifiers = engineFlags(k.mods.getRawFlags());
  ev.windows_key_code = 0;
  ev.native_key_code = k.nativeCode;
  ev.is_system_key = 0;
  ev.character = static_cast<uint16_t>(k.character);
  ev.unmodified_character = static_cast<uint16_t>(k.keyCode);
  ev.focus_on_editable_field = 0;
  h->SendKeyEvent(ev);
}

bool CefComponentOffscreen::keyPressed(const juce::KeyPress &key) {
  // Command keys belong to the program's menus and commands.
  if (key.getModifiers().isCommandDown()) return false;
  const HeldKey k{key.getKeyCode(), key.getModifiers(), key.getTextCharacter(), key.isRepeat(),
                  key.getNativeKeyCode()};
  CefBrowserHost *h = host();
  // Without a browser the key still counts as used, so it does not travel on to parent components.
  if (!h) return true;
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->keyCode != k.keyCode) continue;
    // A fresh press of a key still held: the page hears it let go first.
    if (!k.repeat) sendKey(h, KEYEVENT_KEYUP, *it);
    // An auto-repeat only replaces the stored entry and sends no key-up; a fresh press sends one
    // first, with the modifiers stored at the earlier press.
    held_.erase(it);
    break;
  }
  sendKey(h, KEYEVENT_KEYDOWN, k);
  sendKey(h, KEYEVENT_CHAR, k);
  // The entry is kept so that keyStateChanged can send the matching key-up later.
  held_.push_back(k);
  return true;
}

// JUCE does not say which key changed, so every held key is polled and those no longer down are
// let go. Entries are dropped even without a browser, and false lets other components see the
// change.
bool CefComponentOffscreen::keyStateChanged(bool) {
  CefBrowserHost *h = host();
  for (auto it = held_.begin(); it != held_.end();) {
    if (keyIsDown(it->keyCode)) {
      ++it;
      continue;
    }
    if (h) sendKey(h, KEYEVENT_KEYUP, *it);
    it = held_.erase(it);
  }
  return false;
}

void CefComponentOffscreen::focusGained(FocusChangeType) {
  if (CefBrowserHost *h = host()) h->SetFocus(true);
}

void CefComponentOffscreen::focusLost(FocusChangeType) {
  if (CefBrowserHost *h = host()) h->SetFocus(false);
}
