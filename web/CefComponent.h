// The component a browser box places in each patcher view: the page either
// as an embedded native view (on-screen) or as the off-screen browser's
// image painted by a CefComponentOffscreen child. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CefComponent;
class CefJuceImageRenderer;
class ZelCefClient;

// Loads a pending URL once the watched component is in a window.
class CefComponentMovementWatcher : public juce::ComponentMovementWatcher {
 public:
  explicit CefComponentMovementWatcher(CefComponent *component);
  using juce::ComponentMovementWatcher::componentMovedOrResized;
  void componentPeerChanged() override;
  void componentMovedOrResized(bool, bool) override {}
  void componentVisibilityChanged() override {}

 private:
  CefComponent *component_;
};

class CefComponent : public juce::Component {
 public:
  CefComponent(ZelCefClient *client, CefJuceImageRenderer *renderer);
  ~CefComponent() override;

  void loadUrl(juce::String url);
  void setRenderOffscreen(bool offscreen);
  void resized() override;
  void moved() override {}

  bool isRenderOffscreen() const { return offscreen_; }
  juce::Colour backgroundColour() const { return background_; }
  void setBackgroundColour(juce::Colour c);
  const juce::String &pendingUrl() const { return pendingUrl_; }
  const juce::String &currentUrl() const { return currentUrl_; }
  juce::Component *child() const { return child_.get(); }
  // The native view an on-screen browser goes into (the owner's
  // "nativewindow" answer).
  void *nativeView() const { return nativeView_; }

 private:
  ZelCefClient *client_;
  CefJuceImageRenderer *renderer_;
  std::unique_ptr<juce::Component> child_;
  std::unique_ptr<CefComponentMovementWatcher> watcher_;
  void *nativeView_ = nullptr;
  juce::String pendingUrl_;
  juce::String currentUrl_;
  bool offscreen_ = true;
  juce::Colour background_{0xFFFFFFFFu};
};
