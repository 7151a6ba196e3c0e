// The round trip of ZelAPI.outlet with ten values, from the page's call to
// its promise's resolution, with the built web extension in a real web
// process and the program's side of the bridge answering on the main thread
// as it answers "outlet" (the test harness plays it until the program's
// own side answers queries). The anchor is a page sending pointer positions
// at 60 messages a second; the goal is below 2 ms a round trip on the main
// thread of an idle program. Each iteration awaits a batch of round trips
// in the page and reports their mean, so the script run that starts the
// batch weighs little.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "tests/web/extension/web_process_harness.h"

namespace {

constexpr int kBatch = 20;

const char kPage[] = "<!doctype html><html><body><p>bridge</p></body></html>";

const char kBody[] =
    "for (let i = 0; i < n; ++i) await ZelAPI.outlet(i, 1.5, 'x', 2, 3, 4, 5, 6, 7, 8);"
    "return n;";

void BM_ZelAPIOutletRoundTrip(benchmark::State &state) {
  if (!gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no X display");
    return;
  }
  auto view = std::make_unique<zel::web::test::ExtensionView>();
  if (!view->load(kPage)) {
    state.SkipWithError("the page did not load");
    return;
  }
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "n", "i", kBatch);
  GVariant *arguments = g_variant_ref_sink(g_variant_dict_end(&args));
  for (auto _ : state) {
    struct Result {
      bool done = false;
      bool ok = false;
    } result;
    const auto start = std::chrono::steady_clock::now();
    webkit_web_view_call_async_javascript_function(
        view->view(), kBody, -1, arguments, nullptr, nullptr, nullptr,
        [](GObject *object, GAsyncResult *res, gpointer data) {
          auto *r = static_cast<Result *>(data);
          GError *error = nullptr;
          JSCValue *v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), res, &error);
          r->ok = v && !error;
          if (error) g_error_free(error);
          if (v) g_object_unref(v);
          r->done = true;
        },
        &result);
    if (!view->waitFor([&] { return result.done; }, 10000) || !result.ok) {
      state.SkipWithError("the round trips did not complete");
      break;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / kBatch);
  }
  g_variant_unref(arguments);
}
BENCHMARK(BM_ZelAPIOutletRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
