// The page bridge with both sides real: the engine module from the build's
// frameworks folder, the built web extension in its web process, and the
// program's side answering on the main thread. Two measures: the round trip
// of a ZelAPI.outlet query with ten values, from the page's call through the
// box's "v8_outlet" to the promise's resolution; and a box message carrying
// a registered dictionary of 100 keys, from OnAnything to the page handler
// that receives its content. The anchor is a page exchanging 60 messages a
// second; the goal is below 2 ms a round trip. Each iteration runs a batch
// and reports the mean, so starting a batch weighs little. Under Xvfb; it
// skips without a display or the engine.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_pump.h"
#include "bench/bench_support.h"
#include "web/CefComponent.h"
#include "web/CefJuceImageRenderer.h"
#include "web/ZelCefClient.h"
#include "web/cef_startup.h"
#include "web/webengine_testing.h"
#include "zel/value_registry.h"

namespace {

constexpr int kBatch = 20;

const char *kPage =
    "<!doctype html><html><body><p>bridge</p><script>"
    "var heard = 0;"
    "ZelAPI.addHandler('dict', function (d) { if (Object.keys(d).length === 100) heard++;"
    "  if (heard % 20 === 0) document.title = 'heard ' + heard; });"
    "</script></body></html>";

// The client's owner: an off-screen page whose outlet values are counted and
// whose title is kept.
struct Owner {
  t_object ob;
  t_atom_long rendermode;
  long outlets;
  std::string *title;
};

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("webbridgebenchowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addattr(k, attr_offset_new("rendermode", gensym("long"), 0, nullptr, nullptr, offsetof(Owner, rendermode)));
    class_addmethod(k, reinterpret_cast<method>(+[](Owner *o, long, t_atom *) { ++o->outlets; }), "v8_outlet",
                    atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(+[](Owner *o, const char *t) { *o->title = t ? t : ""; }),
                    "ontitlechange", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct Page {
  CefJuceImageRenderer *renderer = nullptr;
  juce::Component *window = nullptr;
  CefComponent *component = nullptr;
  ZelCefClient *client = nullptr;
  Owner *owner = nullptr;
  bool ready = false;
};

using zel_bench::pumpUntil;

Page &page() {
  static Page p = [] {
    Page q;
    static auto *gui = new juce::ScopedJuceInitialiser_GUI;
    (void)gui;
    zel_bench::startKernel(0x21, "/tmp/zel-web-bridge-bench-XXXXXX", nullptr, false);
    // The scratch home (and the engine's cache in it) goes with the program.
    static const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (home.rfind("/tmp/zel-web-bridge-bench-", 0) == 0)
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
      });
    zel::web::setFrameworksFolderForTests(ZEL_FRAMEWORKS_DIR);
    if (zel_cef_startup() != 0) return q;
    const juce::File file = juce::File::createTempFile(".html");
    file.replaceWithText(kPage);
    q.owner = static_cast<Owner *>(object_alloc(ownerClass()));
    q.owner->rendermode = 0;
    q.owner->outlets = 0;
    q.owner->title = new std::string();
    // Shown in a window, as a box's page is: a page nobody sees is
    // throttled by the engine.
    q.renderer = new CefJuceImageRenderer();
    q.client = new ZelCefClient(q.renderer, &q.owner->ob);
    q.client->AddRef();
    q.window = new juce::Component();
    q.component = new CefComponent(q.client, q.renderer);
    q.window->addAndMakeVisible(q.component);
    q.window->setBounds(0, 0, 400, 300);
    q.component->setBounds(0, 0, 400, 300);
    q.window->addToDesktop(0);
    q.window->setVisible(true);
    q.component->loadUrl(juce::String("file://") + file.getFullPathName());
    // Loaded, and the page's script has run.
    q.ready = pumpUntil([&] { return q.client->browser() && zel::web::engine().view_loading(q.client->browser()) == 0; },
                        15000) &&
              pumpUntil([&] {
                zel::web::engine().run_script(q.client->browser(), "document.title = 'ready'");
                return pumpUntil([&] { return *q.owner->title == "ready"; }, 200);
              }, 15000);
    file.deleteFile();
    return q;
  }();
  return p;
}

void BM_ZelAPIOutletRoundTrip(benchmark::State &state) {
  Page &p = page();
  if (!p.ready) {
    state.SkipWithError("no browser engine");
    return;
  }
  // Benchmark runs the function again for each iteration count: the page's
  // title must never repeat.
  static int round = 0;
  for (auto _ : state) {
    const std::string token = "outlets " + std::to_string(++round);
    const std::string script = "(async function () { for (let i = 0; i < " + std::to_string(kBatch) +
                               "; ++i) await ZelAPI.outlet(i, 1.5, 'x', 2, 3, 4, 5, 6, 7, 8);"
                               " document.title = '" + token + "'; })()";
    const long before = p.owner->outlets;
    const auto start = std::chrono::steady_clock::now();
    zel::web::engine().run_script(p.client->browser(), script.c_str());
    if (!pumpUntil([&] { return *p.owner->title == token; }, 10000) || p.owner->outlets - before != kBatch) {

      state.SkipWithError("the round trips did not complete");
      break;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / kBatch);
  }
}
BENCHMARK(BM_ZelAPIOutletRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BoxDictionaryToPageHandler(benchmark::State &state) {
  Page &p = page();
  if (!p.ready) {
    state.SkipWithError("no browser engine");
    return;
  }
  t_dictionary *d = dictionary_new();
  for (int i = 0; i < 100; ++i) dictionary_appendlong(d, gensym(("key" + std::to_string(i)).c_str()), i);
  t_symbol *name = gensym("webbridgebench_dict");
  t_object *registered = dictobj_register(reinterpret_cast<t_object *>(d), &name);
  t_atom atoms[2];
  atom_setsym(atoms, gensym("dictionary"));
  atom_setsym(atoms + 1, name);
  // What the page counts, over every run of the function.
  static long sent = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) p.client->bindings()->OnAnything(gensym("dict"), 2, atoms);
    sent += kBatch;
    const std::string token = "heard " + std::to_string(sent);
    if (!pumpUntil([&] { return *p.owner->title == token; }, 10000)) {
      state.SkipWithError("the messages did not reach the page");
      break;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / kBatch);
  }
  dictobj_release(registered);
}
BENCHMARK(BM_BoxDictionaryToPageHandler)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
