// Shows an off-screen browser's image in one view and forwards the view's
// mouse, wheel, keys and focus to the browser.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "web/CefJuceImageRenderer.h"
#include "web/CefRenderHandler.h"

class CefComponent;
class ZelCefClient;

class CefComponentOffscreen : public juce::Component, public CefJuceImageRendererListener {
 public:
  CefComponentOffscreen(CefComponent *owner, ZelCefClient *client, CefJuceImageRenderer *renderer);
  ~CefComponentOffscreen() override;

  void paint(juce::Graphics &g) override;
  void resized() override;
  void painted(CefJuceImageRenderer &renderer, const juce::RectangleList<int> &dirty) override;

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &) override {}
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
  bool keyPressed(const juce::KeyPress &key) override;
  bool keyStateChanged(bool isKeyDown) override;
  void focusGained(FocusChangeType cause) override;
  void focusLost(FocusChangeType cause) override;

  // The toolkit's modifier bits as engine flags.
  static uint32_t engineFlags(int juceFlags);
  // A dirty rectangle of image pixels as the component area it repaints.
  static juce::Rectangle<int> repaintArea(const juce::Rectangle<int> &pixels, double scale);

 private:
  friend struct WebViewsTesting;  // the test seam (webengine_testing.h)
  struct HeldKey {
    int keyCode;
    juce::ModifierKeys mods;
    juce::juce_wchar character;
    bool repeat;
    int nativeCode;
  };

  CefBrowserHost *host() const;
  CefMouseEvent mouseEvent(const juce::MouseEvent &e, bool buttons) const;
  void sendKey(CefBrowserHost *h, CefKeyEventType type, const HeldKey &k);

  CefComponent *owner_;
  ZelCefClient *client_;
  CefJuceImageRenderer *renderer_;
  bool leftDown_ = false, middleDown_ = false, rightDown_ = false;
  std::vector<HeldKey> held_;
  std::vector<juce::Rectangle<int>> repainted_;  // the last paint's areas, read by the test seam
};
