// Least forms of the unit-test flag and the native views.

#include "web/web_neighbours_internal.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <memory>

bool g_zelapp_unittest = false;

namespace {

class NativeView : public juce::Component {
 public:
  std::atomic<int> refs{1};
  unsigned long window = 0;

  ~NativeView() override { unembed(); }

  void embed(unsigned long id) {
    unembed();
    window = id;
    if (!id) return;
    embedded_ = std::make_unique<juce::XEmbedComponent>(id, true, false);
    addAndMakeVisible(*embedded_);
    embedded_->setBounds(getLocalBounds());
  }
  // The plug goes before the view, or GTK sees its socket lost.
  void unembed() {
    window = 0;
    if (!embedded_) return;
    removeChildComponent(embedded_.get());
    // A configure event of the plug makes JUCE post a resize call that holds
    // the embedding's raw pointer. Letting the plug go stops new ones; the
    // embedding itself goes after the calls already posted (the queue runs
    // in order), never under them.
    embedded_->removeClient();
    juce::XEmbedComponent *gone = embedded_.release();
    if (!juce::MessageManager::callAsync([gone] { delete gone; })) delete gone;
  }
  void resized() override {
    if (embedded_) embedded_->setBounds(getLocalBounds());
  }

 private:
  std::unique_ptr<juce::XEmbedComponent> embedded_;
};

NativeView *asView(void *v) { return static_cast<NativeView *>(v); }

}  // namespace

extern "C" {

void *cocoa_utils_new_autoreleased_nsview(void) {
  auto *v = new NativeView();
  // The first reference is the one the loop drops.
  juce::MessageManager::callAsync([v] { cocoa_utils_nsview_release(v); });
  return v;
}

void cocoa_utils_nsview_retain(void *view) {
  if (view) asView(view)->refs.fetch_add(1);
}

void cocoa_utils_nsview_release(void *view) {
  if (view && asView(view)->refs.fetch_sub(1) == 1) delete asView(view);
}

}  // extern "C"

namespace zel::web {

juce::Component *nativeViewComponent(void *view) { return asView(view); }
void nativeViewEmbed(void *view, unsigned long windowId) {
  if (view) asView(view)->embed(windowId);
}
unsigned long nativeViewWindow(void *view) { return view ? asView(view)->window : 0; }

}  // namespace zel::web
