// The render handler of an off-screen browser shown in JUCE components: it
// copies the browser's frames into one image that every listening view
// paints, and answers the browser's geometry questions from the first
// listener. Counted; main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "web/CefRenderHandler.h"

class CefJuceImageRenderer;

class CefJuceImageRendererListener {
 public:
  virtual ~CefJuceImageRendererListener() = default;
  // The image changed in these rectangles (image pixels).
  virtual void painted(CefJuceImageRenderer &renderer, const juce::RectangleList<int> &dirty) = 0;
};

class CefJuceImageRenderer : public CefRenderHandler {
 public:
  CefJuceImageRenderer();

  bool GetRootScreenRect(void *browser, CefRect &rect) override;
  void GetViewRect(void *browser, CefRect &rect) override;
  bool GetScreenPoint(void *browser, int viewX, int viewY, int &screenX, int &screenY) override;
  bool GetScreenInfo(void *browser, CefScreenInfo &info) override;
  void OnPopupShow(void *browser, bool show) override;
  void OnPopupSize(void *browser, const CefRect &rect) override;
  void OnPaint(void *browser, PaintElementType type, const std::vector<CefRect> &dirtyRects, const void *buffer,
               int width, int height) override;
  int ChooseFromList(void *browser, const CefRect &rect, const std::vector<std::string> &items,
                     int selected) override;

  const juce::Image &image() const { return image_; }
  void addListener(CefJuceImageRendererListener *l);
  void removeListener(CefJuceImageRendererListener *l);
  bool hasListener(CefJuceImageRendererListener *l) const { return listeners_.contains(l); }

  const CefRect &popupRect() const { return popupRect_; }
  const CefRect &popupPixelRect() const { return popupPixelRect_; }
  int popupOffsetX() const { return popupOffsetX_; }
  int popupOffsetY() const { return popupOffsetY_; }

 protected:
  ~CefJuceImageRenderer() override;

 private:
  friend struct WebViewsTesting;  // the test seam (webengine_testing.h)
  juce::Component *firstComponent() const;
  void copyRows(const uint8_t *buffer, int bufferWidth, int bufferHeight, const juce::Rectangle<int> &from,
                int toX, int toY);

  juce::Image image_;
  juce::Array<CefJuceImageRendererListener *> listeners_;
  CefRect popupRect_;
  CefRect popupPixelRect_;
  int popupOffsetX_ = 0, popupOffsetY_ = 0;
  uint64_t bytesCopied_ = 0;  // read by the test seam
};
