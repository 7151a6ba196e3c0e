// Native views on Linux: a counted JUCE component, white behind whatever it
// hosts. An autoreleased view drops its first reference at the end of the
// current message-loop pass.
#include "platform/nativeview.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <memory>

#include "platform/cocoa_utils.h"
#include "platform/nativeview_testing.h"

namespace {

std::atomic<int> g_live{0};

class NativeView : public juce::Component {
 public:
  std::atomic<int> refs{1};
  unsigned long window_ = 0;

  NativeView() {
    setOpaque(true);
    ++g_live;
  }
  ~NativeView() override {
    unembed();
    --g_live;
  }

  void embed(unsigned long id) {
    unembed();
    window_ = id;
    if (!id) return;
    embedded_ = std::make_unique<juce::XEmbedComponent>(id, true, false);
    addAndMakeVisible(*embedded_);
    embedded_->setBounds(getLocalBounds());
  }
  // The plug goes before the view, or GTK keeps a socket that is gone.
  void unembed() {
    window_ = 0;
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
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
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
  if (!juce::MessageManager::callAsync([v] { cocoa_utils_release(v); })) cocoa_utils_release(v);
  return v;
}

void *cocoa_utils_retain(void *view) {
  if (view) asView(view)->refs.fetch_add(1);
  return view;
}

void cocoa_utils_release(void *view) {
  if (view && asView(view)->refs.fetch_sub(1) == 1) delete asView(view);
}

}  // extern "C"

namespace zel::platform::nativeview {

juce::Component *component(void *view) { return asView(view); }
void embed(void *view, unsigned long windowId) {
  if (view) asView(view)->embed(windowId);
}
unsigned long window(void *view) { return view ? asView(view)->window_ : 0; }
int references(void *view) { return view ? asView(view)->refs.load() : 0; }
int live() { return g_live.load(); }

}  // namespace zel::platform::nativeview
