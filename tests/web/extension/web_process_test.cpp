// The built web extension in real web processes: a page fixture in a
// WebKit view of the test's own, and the program's side of the bridge
// played by the test on the view's "user-message-received".

#include "tests/web/extension/web_process_harness.h"

#include <gtest/gtest.h>

#include "web/common/bridge_messages.h"

using namespace zel::web;
using namespace zel::web::test;

namespace {

// A page with a subframe: both frames keep what they hear in `heard`.
const char kPage[] = R"(<!doctype html><html><body>
<script>
var heard = [];
function compute(a, b) { heard.push('compute'); return a + b; }
</script>
<iframe id="sub" srcdoc="<script>var heard = [];</script>"></iframe>
</body></html>)";

std::shared_ptr<BridgeList> listOf(std::initializer_list<BridgeValue> values) {
  auto l = BridgeList::create();
  for (const BridgeValue &v : values) l->append(v);
  return l;
}

// Each test gets a view of its own with kPage loaded, so the received messages start empty. js
// runs script in the main frame and sub in the iframe; both return the result as text.
class WebProcess : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    view = std::make_unique<ExtensionView>();
    ASSERT_TRUE(view->load(kPage));
    // The subframe's document is there too.
    ASSERT_TRUE(view->waitFor([&] { return js("typeof document.getElementById('sub').contentWindow.heard") == "object"; }, 5000));
  }
  void TearDown() override {
    // Checked after each test, so one that ends the process on purpose has to reset the flag
    // first.
    EXPECT_FALSE(view->terminated) << "the web process ended";
    view.reset();
  }
  std::string js(const std::string &script) { return view->evaluate(script); }
  // Goes through the main frame and calls the subframe window's own eval, which is allowed because
  // a srcdoc document has its parent's origin. Globals in the script are therefore the subframe's,
  // such as its separate heard.
  std::string sub(const std::string &script) {
    return view->evaluate("document.getElementById('sub').contentWindow.eval(" + quoted(script) + ")");
  }
  // Only single quotes are escaped: a='b' becomes 'a=\'b\''. Scripts given to sub must hold no
  // backslashes or line breaks, which would change meaning inside the literal.
  static std::string quoted(const std::string &s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("\\'") : std::string(1, c);
    return q + "'";
  }
  // Passes as soon as there are at least count messages, so a surplus goes unnoticed unless the
  // test checks the size too.
  bool waitForMessages(const char *name, size_t count) {
    return view->waitFor([&] { return view->named(name).size() >= count; }, 5000);
  }

  std::unique_ptr<ExtensionView> view;
};

TEST_F(WebProcess, BothFramesGetBothObjects) {
  const char *script = "typeof ZelAPI + ' ' + typeof ZelAPI.outlet + ' ' + typeof zel.getDict";
  EXPECT_EQ(js(script), "object function function");
  EXPECT_EQ(sub(script), "object function function");
}

TEST_F(WebProcess, AnOutletQueryRoundTripsWithIdsFromZero) {
  // The closing 0 makes the script's value a plain number instead of the promise.
  js("window.state = 'pending'; ZelAPI.outlet(1, 'a').then(function (v) { state = 'resolved ' + v; }); 0");
  ASSERT_TRUE(waitForMessages("sendQueryToBrowser", 1));
  const ReceivedMessage m = view->named("sendQueryToBrowser")[0];
  EXPECT_TRUE(m.fits);
  // The query carries its id, the function's name and the arguments as one list. The view replies
  // with [0, true, null] by itself, and that reply resolves the promise to null.
  EXPECT_EQ(CefListValueToString(&m.args), R"([0, "outlet", [1, "a"]])");
  EXPECT_TRUE(view->waitFor([&] { return js("state") == "resolved null"; }, 5000)) << js("state");
  js("zel.getTheme(function () {}); 0");
  ASSERT_TRUE(waitForMessages("zel_getTheme_call", 1));
  // Also 0, although the query above already used 0: callbacks are numbered apart from queries.
  EXPECT_EQ(CefListValueToString(&view->named("zel_getTheme_call")[0].args), "[0]");
}

TEST_F(WebProcess, ASubframesMessagesLeaveThroughThePage) {
  sub("zel.outlet('sub', 1); ZelAPI.post('from the subframe'); 0");
  ASSERT_TRUE(waitForMessages("zel_outlet_call", 1));
  ASSERT_TRUE(waitForMessages("sendQueryToBrowser", 1));
  // zel.outlet sends its arguments as the whole message with no id, while ZelAPI.post travels as a
  // query with its name at index 1.
  EXPECT_EQ(CefListValueToString(&view->named("zel_outlet_call")[0].args), R"(["sub", 1])");
  EXPECT_EQ(view->named("sendQueryToBrowser")[0].args.get(1), BridgeValue::string("post"));
}

TEST_F(WebProcess, MessagesFromTheProgramReachBothFrames) {
  js("ZelAPI.addHandler('set', function (a, b) { heard.push(a + b); }); 0");
  sub("ZelAPI.addHandler('set', function (a, b) { heard.push(a * b); }); 0");
  // Sent once. The handlers differ so that each result shows which frame ran: 3 + 4 = 7 in the
  // main frame, 3 * 4 = 12 in the subframe. The leading "set" picks the handler and isn't passed
  // to it.
  view->send("OnAnything", *listOf({BridgeValue::string("set"), BridgeValue::integer(3), BridgeValue::integer(4)}));
  EXPECT_TRUE(view->waitFor([&] { return js("heard.join()") == "7"; }, 5000)) << js("heard.join()");
  EXPECT_TRUE(view->waitFor([&] { return sub("heard.join()") == "12"; }, 5000)) << sub("heard.join()");
}

TEST_F(WebProcess, CallbacksHearTheirAnswers) {
  // The '!' stays with the registration and is passed after the values of the answer, hence
  // {"k":"v"} followed by ! below.
  js("zel.getDict('d', function (dict, extra) { heard.push(JSON.stringify(dict) + extra); }, '!'); 0");
  ASSERT_TRUE(waitForMessages("zel_getDict_call", 1));
  const ReceivedMessage m = view->named("zel_getDict_call")[0];
  EXPECT_EQ(m.args.get(1), BridgeValue::string("d"));
  auto content = BridgeDictionary::create();
  content->set("k", BridgeValue::string("v"));
  // The id taken from the call comes first, then the flag that ends the registration, then the
  // values for the callback.
  view->send("zel_v8_callback", *listOf({m.args.get(0), BridgeValue::boolean(true), BridgeValue::dictionary(content)}));
  EXPECT_TRUE(view->waitFor([&] { return js("heard.join()") == R"({"k":"v"}!)"; }, 5000)) << js("heard.join()");
}

TEST_F(WebProcess, APageFunctionIsCalledAndAnsweredOnce) {
  // 9 is the id that the answer repeats. compute exists in the main frame only, so heard gets one
  // entry and the answer is [9, 5].
  view->send("zel_v8_message", *listOf({BridgeValue::integer(9), BridgeValue::string("compute"), BridgeValue::integer(2),
                                        BridgeValue::integer(3)}));
  ASSERT_TRUE(waitForMessages("zel_v8_message_return_value", 1));
  // Anything after it arrives before this answer.
  EXPECT_EQ(js("heard.join()"), "compute");
  ASSERT_EQ(view->named("zel_v8_message_return_value").size(), 1u);
  EXPECT_EQ(CefListValueToString(&view->named("zel_v8_message_return_value")[0].args), "[9, 5]");
}

TEST_F(WebProcess, MalformedMessagesNeverEndTheWebProcess) {
  // Each message is wrong in another way: a tuple of a bare int, a string with one variant, a
  // plain string that is no tuple, no parameters at all, and a name that isn't known.
  view->sendParameters("sendQueryToRenderer", g_variant_new("(i)", 3));
  view->sendParameters("zel_v8_callback", g_variant_new("(sv)", "x", g_variant_new_int32(1)));
  view->sendParameters("OnAnything", g_variant_new_string("set"));
  view->sendParameters("zel_v8_message", nullptr);
  view->sendParameters("no_such_message", g_variant_new("(v)", g_variant_new_int32(1)));
  // Converted the usual way, but the id is the string "9" where a call has an integer.
  view->send("zel_v8_message", *listOf({BridgeValue::string("9"), BridgeValue::string("compute")}));
  // The page still answers, and its bridge still works.
  js("ZelAPI.outlet('still here'); 0");
  ASSERT_TRUE(waitForMessages("sendQueryToBrowser", 1));
  // Still empty, so compute wasn't run for the message with the string id.
  EXPECT_EQ(js("heard.join()"), "");
  EXPECT_FALSE(view->terminated);
}

TEST_F(WebProcess, ANewWebProcessStartsItsIdsAtZeroAgain) {
  js("ZelAPI.outlet(1); ZelAPI.outlet(2); zel.getTheme(function () {}); 0");
  // Both waits make sure that query ids 0 and 1 and callback id 0 are used up before the process
  // is ended.
  ASSERT_TRUE(waitForMessages("sendQueryToBrowser", 2));
  ASSERT_TRUE(waitForMessages("zel_getTheme_call", 1));
  webkit_web_view_terminate_web_process(view->view());
  ASSERT_TRUE(view->waitFor([&] { return view->terminated; }, 5000));
  // Otherwise TearDown would report the termination that was asked for here.
  view->terminated = false;
  // Old messages would satisfy the waits below at once, and index 0 would be one from the ended
  // process.
  view->received.clear();
  ASSERT_TRUE(view->load(kPage));
  js("ZelAPI.outlet(3); zel.getTheme(function () {}); 0");
  ASSERT_TRUE(waitForMessages("sendQueryToBrowser", 1));
  ASSERT_TRUE(waitForMessages("zel_getTheme_call", 1));
  // Counting on from the old process would give 2 here and 1 for the callback.
  EXPECT_EQ(view->named("sendQueryToBrowser")[0].args.get(0), BridgeValue::integer(0));
  EXPECT_EQ(view->named("zel_getTheme_call")[0].args.get(0), BridgeValue::integer(0));
}

TEST_F(WebProcess, AReloadedPageStillHasItsBridge) {
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    view->received.clear();
    ASSERT_TRUE(view->load(kPage));
    // A load brings a new window, so the handler must be added again and heard starts empty.
    // Pushing the load's number makes the expected text exactly "0", "1" or "2"; a leftover entry
    // or a second delivery would change it.
    js("ZelAPI.addHandler('set', function (a) { heard.push(a); }); 0");
    view->send("OnAnything", *listOf({BridgeValue::string("set"), BridgeValue::integer(load)}));
    EXPECT_TRUE(view->waitFor([&] { return js("heard.join()") == std::to_string(load); }, 5000)) << js("heard.join()");
  }
}

}  // namespace
