// One off-screen browser frame of a 1280 x 720 page on the main thread:
// damage, the window drawn into the frame surface, the row copy into the
// renderer's image and the view's repaint request. Fully changed (the whole
// view invalidated) and with a 100 x 100 animated region. The anchor is the
// frame rate of 30 a second, 33 ms a frame shared with the rest of the
// program; the figures reported are main-thread CPU time per frame.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <string>

#include "bench/bench_pump.h"
#include "bench/bench_support.h"
#include "web/CefComponent.h"
#include "web/CefComponentOffscreen.h"
#include "web/CefJuceImageRenderer.h"
#include "web/ZelCefClient.h"
#include "web/cef_startup.h"
#include "web/webengine_testing.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

const char *kPage =
    "<!doctype html><html><head><style>html,body{margin:0;height:100%;background:#eee}"
    "#a{position:absolute;left:40px;top:40px;width:100px;height:100px}</style></head><body>"
    "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p><div id='a'></div><script>"
    "let n=0;function f(){document.getElementById('a').style.background='hsl('+(n++%360)+',80%,50%)';"
    "requestAnimationFrame(f)}f()</script></body></html>";

struct Page {
  CefJuceImageRenderer *renderer = nullptr;
  ZelCefClient *client = nullptr;
  juce::Component *window = nullptr;
  CefComponent *component = nullptr;
  bool ready = false;
};

using zel_bench::pumpUntil;

Page &page() {
  static Page p = [] {
    Page q;
    static auto *gui = new juce::ScopedJuceInitialiser_GUI;
    (void)gui;
    zel_bench::startKernel(0x21, "/tmp/zel-web-paint-bench-XXXXXX", nullptr, false);
    zel::web::setFrameworksFolderForTests(ZEL_FRAMEWORKS_DIR);
    if (zel_cef_startup() != 0) return q;
    const std::string file = juce::File::createTempFile(".html").getFullPathName().toStdString();
    juce::File(file).replaceWithText(kPage);
    q.renderer = new CefJuceImageRenderer();
    q.client = new ZelCefClient(q.renderer, nullptr);
    q.client->AddRef();
    // Without an owner the client makes an on-screen view: give it one whose
    // render mode is off-screen.
    static t_class *ownerClass = [] {
      t_class *k = class_new("webpaintbenchowner", nullptr, nullptr, sizeof(t_object) + sizeof(t_atom_long),
                             nullptr, 0);
      class_addattr(k, attr_offset_new("rendermode", gensym("long"), 0, nullptr, nullptr, sizeof(t_object)));
      class_register(gensym("nobox"), k);
      return k;
    }();
    q.client->setOwner(static_cast<t_object *>(object_alloc(ownerClass)));
    q.window = new juce::Component();
    q.component = new CefComponent(q.client, q.renderer);
    q.window->addAndMakeVisible(q.component);
    q.window->setBounds(0, 0, kWidth, kHeight);
    q.component->setBounds(0, 0, kWidth, kHeight);
    q.window->addToDesktop(0);
    q.window->setVisible(true);
    q.component->loadUrl(juce::String("file://") + file);
    q.ready = pumpUntil([&] { return q.renderer->image().getWidth() == kWidth; }, 15000);
    return q;
  }();
  return p;
}

// Waits for the next frame; the CPU time counted is this thread's.
bool nextFrame(Page &p) {
  const uint64_t before = WebViewsTesting::bytesCopied(*p.renderer);
  return pumpUntil([&] { return WebViewsTesting::bytesCopied(*p.renderer) != before; }, 2000);
}

void BM_FullFrame(benchmark::State &state) {
  Page &p = page();
  if (!p.ready) {
    state.SkipWithError("no browser engine");
    return;
  }
  for (auto _ : state) {
    zel::web::engine().invalidate(p.client->browser());
    if (!nextFrame(p)) {
      state.SkipWithError("no frame");
      return;
    }
  }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

void BM_AnimatedRegionFrame(benchmark::State &state) {
  Page &p = page();
  if (!p.ready) {
    state.SkipWithError("no browser engine");
    return;
  }
  for (auto _ : state) {
    if (!nextFrame(p)) {
      state.SkipWithError("no frame");
      return;
    }
  }
}
BENCHMARK(BM_AnimatedRegionFrame)->Unit(benchmark::kMillisecond);

}  // namespace
