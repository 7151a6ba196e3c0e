// The window.zel extension object over JavaScriptCore contexts of the
// test's own, with a page that records what leaves it.

#include "tests/web/extension/extension_testing.h"
#include "web/extension/ZelAPIV8Handler.h"
#include "web/extension/ZelExtensionV8Handler.h"

using namespace zel::web;
using namespace zel::web::test;

namespace {

// Meant for messages that begin with an id. In zel_outlet_call, for one, the first argument is the
// page's own value.
int32_t idOf(const SentMessage &m) { return m.args.get(0).getInt(); }

}  // namespace

TEST_F(Bridge, GetDictRegistersItsCallbackWithTheExtraArguments) {
  JSCContext *c = open(page, 1);
  eval(c, "var got; zel.getDict('d', function (dict, extra) { got = [dict, extra]; }, 'x')");
  // The reference points into page.sent, so it holds only until the page sends again.
  const SentMessage &m = last(page);
  EXPECT_EQ(m.name, "zel_getDict_call");
  ASSERT_EQ(m.args.size(), 2u);
  EXPECT_EQ(m.args.get(1), S("d"));
  auto content = BridgeDictionary::create();
  content->set("a", I(1));
  // The callback runs, but it returns undefined, so the message counts as not handled. It gets the
  // dictionary first and then the 'x' given at registration.
  EXPECT_FALSE(deliver(page, "zel_v8_callback", {I(idOf(m)), B(true), BridgeValue::dictionary(content)}));
  EXPECT_EQ(eval(c, "got"), R"([{"a":1},"x"])");
  // remove = true ended the registration.
  eval(c, "got = 'untouched'");
  deliver(page, "zel_v8_callback", {I(idOf(m)), B(true), N()});
  EXPECT_EQ(eval(c, "got"), "untouched");
}

TEST_F(Bridge, CallsThatFailTheirChecksSendNothingAndThrowNothing) {
  JSCContext *c = open(page, 1);
  const char *calls[] = {
      "zel.getDict('', function () {})",  "zel.getDict('d', 1)",    "zel.getDict('d')",
      "zel.bindInlet('', function () {})", "zel.setDict('d', 1)",    "zel.setDict('', {})",
      "zel.outlet()",                      "zel.send()",             "zel.send(1)",
      "zel.getTheme()",                    "zel.getTheme(1)",        "zel.getZelVersion('f')",
      "zel.onThemeChange({})",             "zel.openFileDialog()",   "zel.getDroppedFiles(null)",
  };
  for (const char *call : calls) {
    SCOPED_TRACE(call);
    // A throw would read "throws: ..." here, so this covers both the missing result and the
    // missing exception.
    EXPECT_EQ(eval(c, call), "undefined");
  }
  EXPECT_TRUE(page.sent.empty());
}

// An empty name is fine for zel.send, whereas getDict, bindInlet and setDict refuse one. An array
// stays a single argument: [2, 3] is sent as one list.
TEST_F(Bridge, ValueFunctionsSendOneConvertedValuePerArgument) {
  JSCContext *c = open(page, 1);
  struct Case {
    const char *script;
    const char *sent;
  } cases[] = {
      {"zel.send('', 1)", R"(zel_send_call ("", 1))"},
      {"zel.outlet(1, 'a', [2, 3])", R"(zel_outlet_call (1, "a", [2, 3]))"},
      {"zel.setDict('d', {a: [1]})", R"(zel_setDict_call ("d", {"a" : [1]}))"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.script);
    eval(c, k.script);
    EXPECT_EQ(last(page).text(), k.sent);
  }
}

TEST_F(Bridge, IdFunctionsSendTheirIdAndRegisterEveryArgument) {
  JSCContext *c = open(page, 1);
  const char *names[] = {"getZelVersion", "getDraggedFiles", "getDroppedFiles", "openFileDialog",
                         "openFolderDialog", "getTheme", "onThemeChange"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    // The 7 is an extra argument: it isn't sent, as the message holds the id alone, and it comes
    // back after the answer's values as ["answer",2,7]. Each script resets got, so an earlier
    // answer can't pass for a later one.
    const std::string script = std::string("var got = []; zel.") + name + "(function () { got = Array.from(arguments); }, 7)";
    eval(c, script.c_str());
    const SentMessage &m = last(page);
    EXPECT_EQ(m.name, std::string("zel_") + name + "_call");
    ASSERT_EQ(m.args.size(), 1u);
    deliver(page, "zel_v8_callback", {I(idOf(m)), B(true), S("answer"), I(2)});
    EXPECT_EQ(eval(c, "got"), R"(["answer",2,7])");
  }
}

TEST_F(Bridge, ThemeListenersStayUntilTheBrowserRemovesThem) {
  JSCContext *c = open(page, 1);
  eval(c, "var heard = []; zel.onThemeChange(function (t) { heard.push('one ' + t); });"
          "zel.onThemeChange(function (t) { heard.push('two ' + t); })");
  const int32_t one = idOf(page.sent[0]);
  const int32_t two = idOf(page.sent[1]);
  EXPECT_EQ(two, one + 1);
  for (const char *theme : {"dark", "light"}) {
    // The false keeps the registration, so the same id can be answered again for the next theme.
    deliver(page, "zel_v8_callback", {I(one), B(false), S(theme)});
    deliver(page, "zel_v8_callback", {I(two), B(false), S(theme)});
  }
  EXPECT_FALSE(deliver(page, "zel_remove_v8_callback", {I(one)}));
  // Ignored, since the id was just removed; the other listener still hears "kept".
  deliver(page, "zel_v8_callback", {I(one), B(false), S("gone")});
  deliver(page, "zel_v8_callback", {I(two), B(false), S("kept")});
  EXPECT_EQ(eval(c, "heard"), R"(["one dark","two dark","one light","two light","two kept"])");
}

// The returned value must be the boolean true: 1 is truthy and still doesn't count. A throw counts
// as not handled, also when the thrown value is null or undefined and so has no message to read.
TEST_F(Bridge, OnlyACallbackReturningTrueHandlesTheMessage) {
  JSCContext *c = open(page, 1);
  struct Case {
    const char *body;
    bool handled;
  } cases[] = {
      {"return true;", true}, {"return 1;", false}, {"", false}, {"throw new Error('x');", false},
      {"throw null;", false}, {"throw undefined;", false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.body);
    const std::string script = std::string("zel.getTheme(function () { ") + k.body + " })";
    eval(c, script.c_str());
    EXPECT_EQ(deliver(page, "zel_v8_callback", {I(idOf(last(page))), B(true), N()}), k.handled);
  }
}

TEST_F(Bridge, AThrowingCallbackDoesNotStopTheOtherObjects) {
  JSCContext *main = open(page, 1);
  JSCContext *sub = open(page, 2);
  eval(main, "ZelAPI.addHandler('set', function () { throw new Error('no'); })");
  eval(sub, "var got = 0; ZelAPI.addHandler('set', function () { ++got; })");
  // Goes to the objects of both frames. The main frame's handler throws, and the subframe's count
  // of 1 shows that it was still called, once.
  deliver(page, "OnAnything", {S("set")});
  EXPECT_EQ(eval(sub, "got"), "1");
}

TEST_F(Bridge, TheProgramCallsAPageFunctionAndHearsItsResult) {
  JSCContext *c = open(page, 1);
  open(page, 2);  // a subframe: the call still runs once
  eval(c, "var calls = 0; function compute(a, b) { ++calls; return a + b; }"
          "function nothing() { ++calls; } function fails() { ++calls; throw new Error('no'); }"
          "function throwsNull() { ++calls; throw null; }"
          "var notAFunction = 3;");
  // The id 41 is repeated in the answer, followed by the result 2 + 3 = 5.
  EXPECT_TRUE(deliver(page, "zel_v8_message", {I(41), S("compute"), I(2), I(3)}));
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(last(page).text(), "zel_v8_message_return_value (41, 5)");
  EXPECT_EQ(eval(c, "calls"), "1");
  struct Case {
    const char *name;
    bool handled;
  } silent[] = {{"missing", false}, {"notAFunction", false}, {"nothing", true}, {"fails", true},
                    {"throwsNull", true}};
  // A name that is missing or isn't a function leaves the message unhandled. The other three
  // functions are run, which is enough to handle it, but they return nothing or throw, so no
  // return value is sent.
  for (const Case &k : silent) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(deliver(page, "zel_v8_message", {I(42), S(k.name)}), k.handled);
  }
  // Still just the answer of compute.
  EXPECT_EQ(page.sent.size(), 1u);
  // One call of compute plus one each of nothing, fails and throwsNull.
  EXPECT_EQ(eval(c, "calls"), "4");
}

TEST_F(Bridge, AnUnknownFunctionOfZelThrows) {
  // Made without open, so the bindings aren't told of this context and the handler is called
  // directly. Adding it to contexts leaves the unref to TearDown.
  JSCContext *c = jsc_context_new();
  contexts.push_back(c);
  auto handler = ZelExtensionV8Handler::create(&page, 1, c);
  JSCValue *retval = nullptr;
  std::string exception;
  // The error comes back in the exception string while Execute itself returns true, and retval
  // stays null.
  EXPECT_TRUE(handler->Execute("noSuchFunction", nullptr, {}, &retval, exception));
  EXPECT_EQ(exception, "Invalid method arguments");
  EXPECT_EQ(retval, nullptr);
}

TEST_F(Bridge, ThePageMayReplaceZel) {
  JSCContext *c = open(page, 1);
  // zel behaves as an ordinary property of the window: it can be overwritten, and delete removes
  // it.
  EXPECT_EQ(eval(c, "zel = 5; typeof zel"), "number");
  EXPECT_EQ(eval(c, "delete zel; typeof zel"), "undefined");
}

TEST_F(Bridge, QueryAndCallbackIdsAreSeparateCounters) {
  JSCContext *c = open(page, 1);
  eval(c, "ZelAPI.outlet(); zel.getTheme(function () {}); ZelAPI.outlet(); zel.getTheme(function () {})");
  ASSERT_EQ(page.sent.size(), 4u);
  // The calls alternate, so queries are at 0 and 2 and callbacks at 1 and 3. With one shared
  // counter the ids would differ by 2 here.
  EXPECT_EQ(idOf(page.sent[2]), idOf(page.sent[0]) + 1);
  EXPECT_EQ(idOf(page.sent[3]), idOf(page.sent[1]) + 1);
}

TEST_F(Bridge, ASelfContainingOutletValueIsNullAndWarns) {
  JSCContext *c = open(page, 1);
  eval(c, "var a = [1]; a.push(a); zel.outlet(a)");
  ASSERT_EQ(page.sent.size(), 2u);
  // The array's reference to itself is replaced by null and the rest is kept. The warning follows
  // as a second message, a query named "warn".
  EXPECT_EQ(page.sent[0].text(), "zel_outlet_call ([1, null])");
  EXPECT_EQ(page.sent[1].name, "sendQueryToBrowser");
  EXPECT_EQ(page.sent[1].args.get(1), S("warn"));
}

TEST_F(Bridge, ACallbackIdOfAnotherObjectIsIgnored) {
  JSCContext *main = open(page, 1);
  JSCContext *sub = open(page, 2);
  eval(main, "var got = 0; zel.getTheme(function () { ++got; return true; })");
  eval(sub, "var got = 0;");
  const int32_t id = idOf(last(page));
  // No callback was registered under this id. The message changes nothing, so the real id still
  // works on the next line.
  EXPECT_FALSE(deliver(page, "zel_v8_callback", {I(id + 100), B(true), N()}));
  // Handled because the callback returns true. Both frames are open, but only the one that
  // registered it counts up.
  EXPECT_TRUE(deliver(page, "zel_v8_callback", {I(id), B(true), N()}));
  EXPECT_EQ(eval(main, "got"), "1");
  EXPECT_EQ(eval(sub, "got"), "0");
}
