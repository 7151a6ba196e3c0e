/*
 * Keeps the off-screen browser's picture in one JUCE image and answers the engine's questions
 * about view, screen and popups. OnPaint copies the damaged rows into the image and then tells the
 * listeners which pixels changed. Popups are drawn into the same image: OnPopupSize fixes their
 * place, view paints leave that area out, and OnPopupShow clears it and asks for a fresh view when
 * the popup closes. Geometry comes from the first listener, so the order in which listeners are
 * added matters.
 */
#include "web/CefJuceImageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "web/ZelCefClient.h"
#include "web/webengine_testing.h"
#include "zel/zel.h"

namespace {

int saturate(double d) {
  if (!(d == d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

juce::Rectangle<int> toJuce(const CefRect &r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

// Zero means no override: GetScreenInfo takes this value only when it is above zero.
double zel::web::standin::scale = 0.0;
int (*zel::web::standin::choose)(const CefRect &, const std::vector<std::string> &, int) = nullptr;

uint64_t WebViewsTesting::bytesCopied(const CefJuceImageRenderer &renderer) { return renderer.bytesCopied_; }

CefJuceImageRenderer::CefJuceImageRenderer() {
  zellogger_log(nullptr, 0, "CefJuceImageRenderer::CefJuceImageRenderer: this=%p", static_cast<void *>(this));
}

CefJuceImageRenderer::~CefJuceImageRenderer() {
  zellogger_log(nullptr, 0, "CefJuceImageRenderer::~CefJuceImageRenderer: this=%p", static_cast<void *>(this));
}

// The list holds plain pointers and owns nothing, so a listener must remove itself before it is
// destroyed.
void CefJuceImageRenderer::addListener(CefJuceImageRendererListener *l) {
  if (l) listeners_.addIfNotAlreadyThere(l);
}

void CefJuceImageRenderer::removeListener(CefJuceImageRendererListener *l) { listeners_.removeFirstMatchingValue(l); }

juce::Component *CefJuceImageRenderer::firstComponent() const {
  if (listeners_.isEmpty()) return nullptr;
  // A listener need not be a component; if the first one is not, the result is null and the
  // callers use their fallback.
  return dynamic_cast<juce::Component *>(listeners_.getFirst());
}

bool CefJuceImageRenderer::GetRootScreenRect(void *, CefRect &rect) {
  juce::Component *c = firstComponent();
  juce::ComponentPeer *peer = c ? c->getTopLevelComponent()->getPeer() : nullptr;
  // Without a window there is nothing to measure; false reports that and leaves rect untouched.
  if (!peer) return false;
  const juce::Rectangle<int> b = peer->getBounds();
  rect = CefRect{b.getX(), b.getY(), b.getWidth(), b.getHeight()};
  return true;
}

void CefJuceImageRenderer::GetViewRect(void *, CefRect &rect) {
  if (juce::Component *c = firstComponent()) {
    rect = CefRect{0, 0, c->getWidth(), c->getHeight()};
    return;
  }
  // The engine needs a view that is not empty, so one pixel stands in while no component is
  // listening.
  rect = CefRect{0, 0, 1, 1};
}

bool CefJuceImageRenderer::GetScreenPoint(void *, int viewX, int viewY, int &screenX, int &screenY) {
  juce::Component *c = firstComponent();
  if (!c) return false;
  const juce::Displays &displays = juce::Desktop::getInstance().getDisplays();
  const juce::Point<int> global = c->localPointToGlobal(juce::Point<int>(viewX, viewY));
  // JUCE's global point is in logical units; it is turned into physical pixels before the y axis
  // is flipped.
  const juce::Point<int> physical = displays.logicalToPhysical(global);
  screenX = physical.x;
  const juce::Displays::Display *main = displays.getPrimaryDisplay();
  const juce::Rectangle<int> area = main ? main->totalArea : juce::Rectangle<int>();
  // The engine's screen y axis points up.
  screenY = area.getY() + area.getHeight() - physical.y;
  return true;
}

bool CefJuceImageRenderer::GetScreenInfo(void *, CefScreenInfo &info) {
  const juce::Displays &displays = juce::Desktop::getInstance().getDisplays();
  double scale = 1.0;
  // The highest scale of all displays is used, not that of the display the view is on, and never
  // less than 1. Displays at 1.0 and 2.0 give 2.0.
  for (const juce::Displays::Display &d : displays.displays) scale = std::max(scale, d.scale);
  if (zel::web::standin::scale > 0) scale = std::max(1.0, zel::web::standin::scale);
  info.device_scale_factor = static_cast<float>(scale);
  info.depth = 24;
  info.depth_per_component = 8;
  info.is_monochrome = 0;
  const juce::Displays::Display *main = displays.getPrimaryDisplay();
  const juce::Rectangle<int> total = main ? main->totalArea : juce::Rectangle<int>();
  const juce::Rectangle<int> user = main ? main->userArea : juce::Rectangle<int>();
  info.rect = CefRect{0, 0, total.getWidth(), total.getHeight()};
  info.available_rect = CefRect{0, 0, user.getWidth(), user.getHeight()};
  return true;
}

void CefJuceImageRenderer::OnPopupShow(void *browser, bool show) {
  // Opening needs no work here, as the popup takes effect once OnPopupSize gives it a rectangle.
  if (show) return;
  popupRect_ = CefRect{};
  popupPixelRect_ = CefRect{};
  popupOffsetX_ = popupOffsetY_ = 0;
  // View paints have skipped the popup's area, so the image still shows the popup there. The view
  // must be painted again to cover it.
  if (CefBrowserHost *host = zel::web::browserHost(zel::web::clientForView(browser))) host->Invalidate(PET_VIEW);
}

void CefJuceImageRenderer::OnPopupSize(void *browser, const CefRect &rect) {
  if (rect.width <= 0 || rect.height <= 0) return;
  CefRect view;
  GetViewRect(browser, view);
  // Moves a span back inside the view, with the start edge winning if it is too long. In a view
  // 800 wide, a popup at 750 with width 100 goes to 700; one 900 wide starts at 0. The sum is made
  // in long long so that it cannot overflow.
  const auto place = [](int pos, int size, int extent) {
    int p = std::max(0, pos);
    if (static_cast<long long>(p) + size > extent) p = extent - size;
    return std::max(0, p);
  };
  const int x = place(rect.x, rect.width, view.width);
  const int y = place(rect.y, rect.height, view.height);
  popupRect_ = CefRect{x, y, rect.width, rect.height};
  // What the engine asked for less where the popup is shown, 750 - 700 = 50 in that example. Mouse
  // positions over the popup get this added back.
  popupOffsetX_ = rect.x - x;
  popupOffsetY_ = rect.y - y;
  CefScreenInfo info;
  GetScreenInfo(browser, info);
  const float s = info.device_scale_factor;
  const float fx = static_cast<float>(x) * s, fy = static_cast<float>(y) * s;
  // The pixel rectangle is rounded outwards to cover the whole popup. At scale 1.5, x 101 and
  // width 51 run from 151.5 to 228, giving left 151 and width 77.
  const int left = saturate(std::floor(fx)), top = saturate(std::floor(fy));
  const int right = saturate(std::ceil(fx + static_cast<float>(rect.width) * s));
  const int bottom = saturate(std::ceil(fy + static_cast<float>(rect.height) * s));
  popupPixelRect_ = CefRect{left, top, right - left, bottom - top};
}

void CefJuceImageRenderer::copyRows(const uint8_t *buffer, int bufferWidth, int bufferHeight,
                                    const juce::Rectangle<int> &from, int toX, int toY) {
  // Clipped against both the buffer and the image: a damage report racing a
  // resize may name pixels neither has.
  const int dx = toX - from.getX(), dy = toY - from.getY();
  // The area is clipped in buffer coordinates, moved to its target and clipped again to the image.
  // Shifting the result back gives the matching source: 100 columns sent to x 750 of an 800 wide
  // image leave 50, read from columns 0 to 49.
  const juce::Rectangle<int> dest =
      from.getIntersection({0, 0, bufferWidth, bufferHeight}).translated(dx, dy).getIntersection(image_.getBounds());
  if (dest.isEmpty()) return;
  const juce::Rectangle<int> src = dest.translated(-dx, -dy);
  juce::Image::BitmapData data(image_, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                               juce::Image::BitmapData::writeOnly);
  const size_t rowBytes = static_cast<size_t>(dest.getWidth()) * 4;
  const size_t stride = static_cast<size_t>(bufferWidth) * 4;
  for (int row = 0; row < dest.getHeight(); ++row) {
    // Both sides use four bytes a pixel. The offset is worked out in size_t, so a large frame does
    // not overflow int.
    const uint8_t *s = buffer + static_cast<size_t>(src.getY() + row) * stride + static_cast<size_t>(src.getX()) * 4;
    std::memcpy(data.getLinePointer(row), s, rowBytes);
    bytesCopied_ += rowBytes;
  }
}

void CefJuceImageRenderer::OnPaint(void *, PaintElementType type, const std::vector<CefRect> &dirtyRects,
                                   const void *buffer, int width, int height) {
  if (!buffer || width <= 0 || height <= 0) return;
  const auto *pixels = static_cast<const uint8_t *>(buffer);
  juce::RectangleList<int> painted;
  if (type == PET_VIEW) {
    juce::RectangleList<int> dirty;
    if (image_.getWidth() != width || image_.getHeight() != height) {
      // The new image is not cleared and has lost the old pixels, so the engine's damage list is
      // set aside and the full frame is marked dirty.
      image_ = juce::Image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
      dirty.add({0, 0, width, height});
    } else {
      for (const CefRect &r : dirtyRects) dirty.add(toJuce(r));
    }
    // Clipped here as well as in copyRows, because this list is also what the listeners are told.
    dirty.clipTo(juce::Rectangle<int>(0, 0, width, height));
    // The view never paints over an open popup.
    if (popupPixelRect_.width > 0 && popupPixelRect_.height > 0) dirty.subtract(toJuce(popupPixelRect_));
    for (const juce::Rectangle<int> &r : dirty)
      if (r.getHeight() > 0) copyRows(pixels, width, height, r, r.getX(), r.getY());
    painted = dirty;
  } else if (type == PET_POPUP) {
    // A popup's pixels can be placed only after OnPopupSize has given a rectangle and a view paint
    // has made the image; until then they are dropped.
    if (popupRect_.width <= 0 || popupRect_.height <= 0 || image_.isNull()) return;
    const int x = std::max(0, popupPixelRect_.x), y = std::max(0, popupPixelRect_.y);
    // Cuts the popup at the image's right and bottom edges: at x 700 in an 800 wide image, a 150
    // wide buffer keeps 100 columns.
    const int w = std::min(width, image_.getWidth() - x), h = std::min(height, image_.getHeight() - y);
    if (w <= 0 || h <= 0) return;
    copyRows(pixels, width, height, {0, 0, w, h}, x, y);
    painted.add({x, y, w, h});
  } else {
    return;
  }
  // Last added first; a listener may go while others are told.
  const juce::Array<CefJuceImageRendererListener *> told = listeners_;
  // Walking a copy keeps the indexes steady while listeners remove themselves, and the check
  // against the live list keeps a removed one from being called.
  for (int i = told.size(); --i >= 0;)
    if (listeners_.contains(told[i])) told[i]->painted(*this, painted);
}

int CefJuceImageRenderer::ChooseFromList(void *, const CefRect &rect, const std::vector<std::string> &items,
                                         int selected) {
  if (zel::web::standin::choose) return zel::web::standin::choose(rect, items, selected);
  juce::Component *c = firstComponent();
  if (!c || items.empty()) return -1;
  juce::PopupMenu menu;
  // Menu ids start at 1 because showMenu returns 0 when the menu is dismissed. The third item has
  // index 2 and id 3, and choosing it returns 2.
  for (size_t i = 0; i < items.size(); ++i)
    menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(items[i].c_str()), true,
                 static_cast<int>(i) == selected);
  const juce::Rectangle<int> area = c->localAreaToGlobal(juce::Rectangle<int>(rect.x, rect.y, rect.width, rect.height));
  // showMenu runs a modal loop, so this call does not return to the engine until the user has
  // chosen or dismissed the menu.
  const int chosen = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(area).withMinimumWidth(rect.width));
  return chosen > 0 ? chosen - 1 : -1;
}
