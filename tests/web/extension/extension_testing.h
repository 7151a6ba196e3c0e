// The bridge objects without WebKit: a page that records what it sends, and
// a fixture with the bindings over JavaScriptCore contexts of its own.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "web/common/BridgeValue.h"
#include "web/common/bridge_messages.h"
#include "web/extension/ZelCefJSBindingsRenderProcess.h"

namespace zel::web {
inline void PrintTo(const BridgeValue &v, std::ostream *os) { *os << CefValueToString(v); }
}  // namespace zel::web

namespace zel::web::test {

struct SentMessage {
  std::string name;
  BridgeList args;
  // "name (a, b)" in the values' text form.
  std::string text() const;
};

class RecordingPage : public BridgePage {
 public:
  void sendToBrowser(const std::string &name, const BridgeList &args) override { sent.push_back({name, args}); }
  int64_t mainFrameId() override { return mainFrame; }
  JSCContext *mainFrameContext() override {
    return mainContext ? static_cast<JSCContext *>(g_object_ref(mainContext)) : nullptr;
  }
  std::vector<SentMessage> sent;
  int64_t mainFrame = 1;
  JSCContext *mainContext = nullptr;
};

std::shared_ptr<BridgeList> listOf(std::initializer_list<BridgeValue> values);
inline BridgeValue I(int32_t i) { return BridgeValue::integer(i); }
inline BridgeValue S(const char *s) { return BridgeValue::string(s); }
inline BridgeValue B(bool b) { return BridgeValue::boolean(b); }
inline BridgeValue N() { return BridgeValue::null(); }
inline BridgeValue L(std::initializer_list<BridgeValue> values) { return BridgeValue::list(listOf(values)); }

class Bridge : public testing::Test {
 protected:
  void TearDown() override;
  // A new context for the frame of the page (the page's main frame when
  // frame is its main frame id).
  JSCContext *open(RecordingPage &page, int64_t frame);
  // The script's result as text (JSON for objects), or "throws: message".
  static std::string eval(JSCContext *context, const char *script);
  // Delivers a message from the program in its GVariant form.
  bool deliver(RecordingPage &page, const char *name, std::initializer_list<BridgeValue> args);
  bool deliverParameters(RecordingPage &page, const char *name, GVariant *parameters);
  // The last message sent, checked to be there.
  static const SentMessage &last(const RecordingPage &page);

  ZelCefJSBindingsRenderProcess bindings;
  RecordingPage page;
  std::vector<JSCContext *> contexts;
};

}  // namespace zel::web::test
