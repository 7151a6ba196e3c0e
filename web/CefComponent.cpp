/*
 * Shows a browser's page inside a JUCE component, through an embedded native view or an off-screen
 * image. Loading runs through loadUrl, which replaces the child, sizes it and then hands the URL
 * to the client. On-screen rendering needs a window, so until there is a peer the URL waits as
 * pending and the movement watcher loads it later. The client, renderer and native view are
 * counted, and the destructor gives back what the constructor took.
 */
#include "web/CefComponent.h"

#include "web/CefComponentOffscreen.h"
#include "web/CefJuceImageRenderer.h"
#include "web/ZelCefClient.h"
#include "platform/cocoa_utils.h"
#include "platform/nativeview.h"
#include "web/web_neighbours_internal.h"

namespace {

// Holds the native view in the hierarchy while on-screen; the view itself
// is counted and outlives it.
class NativeViewHolder : public juce::Component {
 public:
  explicit NativeViewHolder(void *view) : view_(zel::platform::nativeview::component(view)) {
    if (view_) addAndMakeVisible(view_);
  }
  ~NativeViewHolder() override {
    if (view_) removeChildComponent(view_);
  }
  void resized() override {
    if (view_) view_->setBounds(getLocalBounds());
  }

 private:
  juce::Component *view_;
};

void embedNativeView(void *nativeView, unsigned long windowId) { zel::platform::nativeview::embed(nativeView, windowId); }

}  // namespace

CefComponentMovementWatcher::CefComponentMovementWatcher(CefComponent *component)
    : juce::ComponentMovementWatcher(component), component_(component) {}

void CefComponentMovementWatcher::componentPeerChanged() {
  if (!component_ || component_->pendingUrl().isEmpty() || !component_->getPeer()) return;
  const juce::String url = component_->pendingUrl();
  component_->loadUrl(url);
}

CefComponent::CefComponent(ZelCefClient *client, CefJuceImageRenderer *renderer) : client_(client), renderer_(renderer) {
  if (client_) client_->AddRef();
  if (renderer_) renderer_->AddRef();
  ZelCefClient::s_embedNativeView = embedNativeView;
  nativeView_ = cocoa_utils_new_autoreleased_nsview();
  // The view comes autoreleased, so this retain keeps it past the current pool; the destructor's
  // release matches it.
  cocoa_utils_retain(nativeView_);
  zellogger_log(nullptr, 0, "CefComponent::CefComponent: this=%p", static_cast<void *>(this));
}

CefComponent::~CefComponent() {
  zellogger_log(nullptr, 0, "CefComponent::~CefComponent: this=%p", static_cast<void *>(this));
  // The watcher holds a plain pointer to this component, so it goes before anything else is taken
  // down.
  watcher_.reset();
  // Out of the hierarchy first; the view then lets the plug go before it goes.
  child_.reset();
  cocoa_utils_release(nativeView_);
  if (renderer_) renderer_->Release();
  if (client_) client_->Release();
}

void CefComponent::setBackgroundColour(juce::Colour c) {
  background_ = c;
  if (child_) child_->repaint();
}

void CefComponent::loadUrl(juce::String url) {
  if (url.isEmpty() || (!offscreen_ && !getPeer())) {
    pendingUrl_ = url;
    return;
  }
  if (!client_) return;
  // The old child goes before the new one is made, so two holders never have the one native view
  // at the same time.
  child_.reset();
  if (offscreen_) child_ = std::make_unique<CefComponentOffscreen>(this, client_, renderer_);
  else child_ = std::make_unique<NativeViewHolder>(nativeView_);
  addAndMakeVisible(*child_);
  child_->setBounds(getLocalBounds());
  currentUrl_ = url;
  client_->LoadUrl(url.toRawUTF8());
  pendingUrl_.clear();
}

void CefComponent::setRenderOffscreen(bool offscreen) {
  offscreen_ = offscreen;
  watcher_.reset();
  if (!offscreen_) watcher_ = std::make_unique<CefComponentMovementWatcher>(this);
  // A page already loaded is rebuilt in the new mode: child and browser are dropped and the URL
  // goes through loadUrl again. Switching to on-screen without a peer thus leaves it pending.
  if (currentUrl_.isNotEmpty()) {
    child_.reset();
    if (client_) client_->CloseBrowser();
    loadUrl(currentUrl_);
  }
}

void CefComponent::resized() {
  if (child_) child_->setBounds(getLocalBounds());
}
