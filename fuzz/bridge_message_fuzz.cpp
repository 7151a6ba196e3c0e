// Messages from the program as the web extension reads them: the first
// byte picks a message name of the table (or one it does not know), the
// rest is a serialized GVariant of type "v" whose content is the message's
// parameters. Decoding must give a checked message or none, and the
// bindings must take whatever the decoder lets through without a crash,
// over a page whose objects hold queries, handlers and callbacks.
#include <glib.h>
#include <jsc/jsc.h>

#include <cstdint>
#include <cstring>

#include "web/common/bridge_messages.h"
#include "web/extension/ZelCefJSBindingsRenderProcess.h"

// JavaScriptCore keeps the atom strings of its first global object for the
// life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libjavascriptcoregtk-4.0.so\n"; }

namespace {

class SilentPage : public zel::web::BridgePage {
 public:
  void sendToBrowser(const std::string &, const zel::web::BridgeList &) override {}
  int64_t mainFrameId() override { return 1; }
  JSCContext *mainFrameContext() override { return context ? static_cast<JSCContext *>(g_object_ref(context)) : nullptr; }
  JSCContext *context = nullptr;
};

struct World {
  World() {
    context = jsc_context_new();
    page.context = context;
    bindings.OnContextCreated(&page, 1, context);
    // Ids 0 and up in this process: queries, callbacks and handlers to hit.
    JSCValue *v = jsc_context_evaluate(context,
        "function compute(a, b) { return [a, b]; }"
        "ZelAPI.sendQuery({request: 'x', persistent: true, onSuccess: function (v) { return v; },"
        " onFailure: function (v) { throw v; }});"
        "ZelAPI.outlet(1).then(function () {}, function () {});"
        "ZelAPI.addHandler('set', function () { return Array.from(arguments); });"
        "zel.onThemeChange(function (t) { return true; });"
        "zel.getDict('d', function (d) { return d; }, 'extra');", -1);
    if (v) g_object_unref(v);
  }
  JSCContext *context;
  SilentPage page;
  zel::web::ZelCefJSBindingsRenderProcess bindings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static World *world = new World();
  if (size < 1) return 0;
  size_t rows = 0;
  while (zel::web::kBridgeMessages[rows].name) ++rows;
  const char *name = data[0] < rows ? zel::web::kBridgeMessages[data[0]].name : "unknown_message";
  GBytes *bytes = g_bytes_new(data + 1, size - 1);
  GVariant *boxed = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, FALSE));
  g_bytes_unref(bytes);
  GVariant *parameters = g_variant_get_variant(boxed);
  for (auto direction : {zel::web::BridgeDirection::ToBrowser, zel::web::BridgeDirection::ToRenderer}) {
    const zel::web::BridgeMessage m = zel::web::DecodeBridgeMessage(name, parameters, direction);
    if (m.row && !zel::web::BridgeMessageFits(*m.row, *m.args)) __builtin_trap();
  }
  world->bindings.OnProcessMessageReceived(&world->page, 1, 0, name, parameters);
  g_variant_unref(parameters);
  g_variant_unref(boxed);
  return 0;
}
