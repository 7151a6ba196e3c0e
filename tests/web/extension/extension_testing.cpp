/*
 * Drives the bindings over bare JavaScriptCore contexts: a test makes contexts with open, runs
 * script with eval, hands messages in with deliver and reads what left through last. Each opened
 * context is owned by the fixture until TearDown, which first tells the bindings that the
 * fixture's page is gone.
 */
#include "tests/web/extension/extension_testing.h"

namespace zel::web::test {

std::string SentMessage::text() const {
  std::string t = name + " (";
  for (size_t i = 0; i < args.size(); ++i) t += (i ? ", " : "") + CefValueToString(args.get(i));
  return t + ")";
}

std::shared_ptr<BridgeList> listOf(std::initializer_list<BridgeValue> values) {
  auto l = BridgeList::create();
  for (const BridgeValue &v : values) l->append(v);
  return l;
}

void Bridge::TearDown() {
  bindings.OnPageDestroyed(&page);
  for (JSCContext *c : contexts) g_object_unref(c);
  contexts.clear();
}

JSCContext *Bridge::open(RecordingPage &p, int64_t frame) {
  JSCContext *context = jsc_context_new();
  contexts.push_back(context);
  // Set before the bindings hear of the context, so a call to mainFrameContext during
  // OnContextCreated already finds it.
  if (frame == p.mainFrame) p.mainContext = context;
  bindings.OnContextCreated(&p, frame, context);
  return context;
}

std::string Bridge::eval(JSCContext *context, const char *script) {
  JSCValue *v = jsc_context_evaluate(context, script, -1);
  std::string text;
  if (JSCException *e = jsc_context_get_exception(context)) {
    text = std::string("throws: ") + jsc_exception_get_message(e);
    // Without this the next eval on the same context would report the old exception again.
    jsc_context_clear_exception(context);
  } else if (v && (jsc_value_is_object(v) && !jsc_value_is_function(v))) {
    char *json = jsc_value_to_json(v, 0);
    text = json ? json : "";
    g_free(json);
  } else if (v) {
    char *s = jsc_value_to_string(v);
    text = s ? s : "";
    g_free(s);
  }
  if (v) g_object_unref(v);
  return text;
}

bool Bridge::deliver(RecordingPage &p, const char *name, std::initializer_list<BridgeValue> args) {
  return deliverParameters(p, name, BridgeMessageArgumentsToGVariant(*listOf(args)));
}

bool Bridge::deliverParameters(RecordingPage &p, const char *name, GVariant *parameters) {
  // Takes over a floating variant, so it outlives the handler and the unref below frees it.
  if (parameters) g_variant_ref_sink(parameters);
  const bool handled = bindings.OnProcessMessageReceived(&p, p.mainFrame, 0, name, parameters);
  if (parameters) g_variant_unref(parameters);
  return handled;
}

const SentMessage &Bridge::last(const RecordingPage &p) {
  static const SentMessage none{"(nothing sent)", {}};
  EXPECT_FALSE(p.sent.empty());
  return p.sent.empty() ? none : p.sent.back();
}

}  // namespace zel::web::test
