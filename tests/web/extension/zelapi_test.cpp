// The bindings and the ZelAPI page object over JavaScriptCore contexts of
// the test's own, with a page that records what leaves it.

#include "tests/web/extension/extension_testing.h"
#include "web/extension/ZelAPIV8Handler.h"
#include "web/extension/ZelExtensionV8Handler.h"

using namespace zel::web;
using namespace zel::web::test;

namespace {

// Both sendQueryToBrowser and the zel.getTheme message carry their id as the first argument. Tests
// read it here and put it first in the answer, which is how an answer finds its callback.
int32_t idOf(const SentMessage &m) { return m.args.get(0).getInt(); }

}  // namespace

// ---- bindings

TEST_F(Bridge, EveryFramesContextGetsBothObjects) {
  JSCContext *main = open(page, 1);
  JSCContext *sub = open(page, 2);
  for (JSCContext *c : {main, sub}) {
    EXPECT_EQ(eval(c, "typeof ZelAPI.outlet + typeof ZelAPI.sendQuery + typeof ZelAPI.addHandler"),
              "functionfunctionfunction");
    EXPECT_EQ(eval(c, "typeof zel.getDict + typeof zel.onThemeChange"), "functionfunction");
    EXPECT_EQ(eval(c, "JSON.stringify([ZelAPI.MESSAGE_TYPES, ZelAPI.POST_LEVELS])"),
              R"([{"ALL":"all","BANG":"bang","DICT":"dict","NUMBER":"number","LIST":"list"},)"
              R"({"ERROR":"error","INFO":"info","WARN":"warn"}])");
  }
  // The count is of contexts, not of pages: one page with two frames counts as two.
  EXPECT_EQ(bindings.contextCount(), 2u);
}

TEST_F(Bridge, AMessageWithNoContextAnswersFalseAndDoesNothing) {
  // No frame was opened, so there is no object to ask and the answer stays false even for a
  // well-formed reply.
  EXPECT_FALSE(deliver(page, "sendQueryToRenderer", {I(0), B(true), N()}));
  EXPECT_FALSE(deliver(page, "OnAnything", {S("set"), I(1)}));
  EXPECT_TRUE(page.sent.empty());
}

TEST_F(Bridge, ReleasingAnUnregisteredFrameChangesNothing) {
  JSCContext *c = open(page, 1);
  // Frame 99 was not opened on this page. Releasing it must leave frame 1 registered, which the
  // handled reply at the end confirms.
  bindings.OnContextReleased(&page, 99, nullptr);
  EXPECT_EQ(bindings.contextCount(), 1u);
  eval(c, "ZelAPI.outlet(1)");
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(idOf(last(page))), B(true), N()}));
}

TEST_F(Bridge, AMessageGoesToEveryObjectOfThePageAndTheAnswerIsTheirOr) {
  JSCContext *main = open(page, 1);
  JSCContext *sub = open(page, 2);
  for (JSCContext *c : {main, sub}) eval(c, "var got = []; ZelAPI.addHandler('set', function (a) { got.push(a); })");
  // Both handlers run here and the answer is still false, so the result of OnAnything can't be
  // used to tell whether a handler was found.
  EXPECT_FALSE(deliver(page, "OnAnything", {S("set"), I(4)}));
  EXPECT_EQ(eval(main, "got"), "[4]");
  EXPECT_EQ(eval(sub, "got"), "[4]");
  // Only the subframe's callback answers true: the OR of all is true.
  eval(main, "zel.getTheme(function () { return false; })");
  // Each id has to be read before the other frame sends, because last(page) is the newest message
  // from either frame.
  const int32_t falseId = idOf(last(page));
  eval(sub, "zel.getTheme(function () { return true; })");
  const int32_t trueId = idOf(last(page));
  EXPECT_FALSE(deliver(page, "zel_v8_callback", {I(falseId), B(true), N()}));
  EXPECT_TRUE(deliver(page, "zel_v8_callback", {I(trueId), B(true), N()}));
}

TEST_F(Bridge, DeliveryStaysWithinTheAddressedPage) {
  RecordingPage other;
  other.mainFrame = 7;
  JSCContext *mine = open(page, 1);
  JSCContext *theirs = open(other, 7);
  // A top-level var belongs to its own context, so the two counters called got are separate and
  // show which page was reached.
  for (JSCContext *c : {mine, theirs}) eval(c, "var got = 0; ZelAPI.addHandler('set', function () { ++got; })");
  deliver(other, "OnAnything", {S("set")});
  EXPECT_EQ(eval(mine, "got"), "0");
  EXPECT_EQ(eval(theirs, "got"), "1");
  // Destroying the other page drops its one context and leaves the one opened on this page.
  bindings.OnPageDestroyed(&other);
  EXPECT_EQ(bindings.contextCount(), 1u);
}

TEST_F(Bridge, ASubframesMessageLeavesThroughTheSamePage) {
  open(page, 1);
  JSCContext *sub = open(page, 2);
  eval(sub, "zel.outlet('from the subframe')");
  EXPECT_EQ(last(page).text(), R"(zel_outlet_call ("from the subframe"))");
}

TEST_F(Bridge, MalformedMessagesAreDroppedWithoutEffect) {
  JSCContext *c = open(page, 1);
  // The query is persistent and both of its callbacks count, as does the handler, so a malformed
  // message that got through by success, failure or OnAnything would show up in calls.
  eval(c, "var calls = 0; ZelAPI.addHandler('set', function () { ++calls; });"
          "ZelAPI.sendQuery({request: 'x', persistent: true, onSuccess: function () { ++calls; },"
          " onFailure: function () { ++calls; }})");
  const int32_t id = idOf(last(page));
  // The cases vary one thing at a time: an id or flag of the wrong type, too few arguments, a list
  // packed as a single value, a bare tuple, null parameters, a handler name that is not a string,
  // a message that belongs to the other direction, and an unknown name.
  struct Case {
    const char *name;
    GVariant *parameters;
  } cases[] = {
      {"sendQueryToRenderer", BridgeMessageArgumentsToGVariant(*listOf({S("0"), B(true), N()}))},
      {"sendQueryToRenderer", BridgeMessageArgumentsToGVariant(*listOf({I(id), B(true)}))},
      {"sendQueryToRenderer", BridgeMessageArgumentsToGVariant(*listOf({I(id), I(1), N()}))},
      {"sendQueryToRenderer", BridgeValueToGVariant(L({I(id), B(true), N()}))},
      {"sendQueryToRenderer", g_variant_new("(i)", id)},
      {"OnAnything", BridgeMessageArgumentsToGVariant(*listOf({I(1)}))},
      {"OnAnything", nullptr},
      {"zel_v8_message", BridgeMessageArgumentsToGVariant(*listOf({S("1"), S("f")}))},
      {"zel_v8_callback", BridgeMessageArgumentsToGVariant(*listOf({I(id)}))},
      {"sendQueryToBrowser", BridgeMessageArgumentsToGVariant(*listOf({I(id), S("outlet"), N()}))},
      {"no_such_message", BridgeMessageArgumentsToGVariant(*listOf({I(id)}))},
  };
  const size_t sentBefore = page.sent.size();
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_FALSE(deliverParameters(page, k.name, k.parameters));
  }
  EXPECT_EQ(eval(c, "calls"), "0");
  EXPECT_EQ(page.sent.size(), sentBefore);
  // The same id is still answered after all the dropped messages, so none of them settled or
  // removed the query. This one well-formed reply takes calls from 0 to 1.
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(id), B(true), N()}));
  EXPECT_EQ(eval(c, "calls"), "1");
}

// ---- queries

TEST_F(Bridge, QueriesSendTheirRequestAndArguments) {
  JSCContext *c = open(page, 1);
  // args is the printed third argument of the message. A bare 'd' and ['d'] both come out as
  // ["d"], outletBang() is an outlet query holding "bang", and a query object without fields sends
  // an empty request with null arguments.
  struct Case {
    const char *script;
    const char *request;
    const char *args;
  } cases[] = {
      {"ZelAPI.getDict('d')", "getDict", R"(["d"])"},
      {"ZelAPI.getDict(['d'])", "getDict", R"(["d"])"},
      {"ZelAPI.outletBang()", "outlet", R"(["bang"])"},
      {"ZelAPI.outlet()", "outlet", "[]"},
      {"ZelAPI.outlet(1, 'a')", "outlet", R"([1, "a"])"},
      {"ZelAPI.post('hi', 2.5)", "post", R"(["hi", 2.500000])"},
      {"ZelAPI.error('bad')", "error", R"(["bad"])"},
      {"ZelAPI.warn('careful')", "warn", R"(["careful"])"},
      {"ZelAPI.setDict('d', {a: 1})", "setDict", R"(["d", {"a" : 1}])"},
      {"ZelAPI.sendQuery({})", "", "null"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.script);
    const size_t before = page.sent.size();
    eval(c, k.script);
    // This is an ASSERT because the checks below read the newest message; if the script sent
    // nothing they would look at the previous case.
    ASSERT_EQ(page.sent.size(), before + 1);
    const SentMessage &m = last(page);
    EXPECT_EQ(m.name, "sendQueryToBrowser");
    EXPECT_EQ(m.args.get(1), S(k.request));
    EXPECT_EQ(CefValueToString(m.args.get(2)), k.args);
  }
}

TEST_F(Bridge, AReplySettlesTheQuerysPromise) {
  JSCContext *c = open(page, 1);
  eval(c, "var state = 'pending'; ZelAPI.outlet(1, 'a').then(function (v) { state = 'resolved ' + v; },"
          " function (e) { state = 'rejected ' + e; })");
  const int32_t ok = idOf(last(page));
  eval(c, "var other = 'pending'; ZelAPI.getDict('nope').then(function (v) { other = 'resolved ' + v; },"
          " function (e) { other = 'rejected ' + e; })");
  const int32_t failed = idOf(last(page));
  EXPECT_EQ(eval(c, "state"), "pending");
  // The two replies settle different promises by id, one with true and null, the other with false
  // and the reason. Promise callbacks run after the settling code has returned, so the states are
  // read by separate evaluations.
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(ok), B(true), N()}));
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(failed), B(false), S("no such dictionary")}));
  // The null in the reply arrives as JavaScript null, and 'resolved ' + null gives "resolved
  // null".
  EXPECT_EQ(eval(c, "state"), "resolved null");
  EXPECT_EQ(eval(c, "other"), "rejected no such dictionary");
}

TEST_F(Bridge, UpdateDictRejectsAndSendsNothing) {
  JSCContext *c = open(page, 1);
  eval(c, "var why; ZelAPI.updateDict('d', 'a::b', 1).catch(function (e) { why = e; })");
  // The catch callback runs once the script that made the promise has finished, so the text is
  // fetched by a second evaluation.
  EXPECT_EQ(eval(c, "why"), "updateDict not supported yet!");
  EXPECT_TRUE(page.sent.empty());
}

TEST_F(Bridge, TheZelAPIPropertyIsReadOnlyButItsObjectTakesMembers) {
  JSCContext *c = open(page, 1);
  // In a script that isn't strict, writing to a read-only property fails silently, so all four
  // assignments run. Only ZelAPI.mine takes hold: "object", 3 and the unchanged "bang" join to
  // object3bang.
  eval(c, "ZelAPI = 5; ZelAPI.mine = 3; ZelAPI.MESSAGE_TYPES.BANG = 'x'; ZelAPI.MESSAGE_TYPES = 1");
  EXPECT_EQ(eval(c, "typeof ZelAPI + ZelAPI.mine + ZelAPI.MESSAGE_TYPES.BANG"), "object3bang");
}

TEST_F(Bridge, TwoPageObjectsNeverIssueTheSameQueryId) {
  JSCContext *a = open(page, 1);
  JSCContext *b = open(page, 2);
  eval(a, "ZelAPI.outlet(1)");
  const int32_t first = idOf(last(page));
  eval(b, "ZelAPI.outlet(2)");
  eval(a, "ZelAPI.outlet(3)");
  // sent[0] and sent[2] come from the first frame and sent[1] from the second. Ids n, n + 1 and n
  // + 2 show that the frames draw on one counter; with a counter each, replies sent to the whole
  // page could settle the wrong query.
  EXPECT_EQ(idOf(page.sent[1]), first + 1);
  EXPECT_EQ(idOf(page.sent[2]), first + 2);
}

TEST_F(Bridge, APersistentQueryHearsEveryReply) {
  JSCContext *c = open(page, 1);
  eval(c, "var heard = []; ZelAPI.sendQuery({request: 'x', persistent: true, args: [],"
          " onSuccess: function (v) { heard.push('ok ' + v); }, onFailure: function (v) { heard.push('no ' + v); }})");
  const int32_t id = idOf(last(page));
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(id), B(true), I(1)}));
  // A failure reply does not end a persistent query: the success that follows is still heard, in
  // order.
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(id), B(false), I(2)}));
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(id), B(true), I(3)}));
  EXPECT_EQ(eval(c, "heard"), R"(["ok 1","no 2","ok 3"])");
  // A one-shot query hears its first reply only.
  eval(c, "ZelAPI.sendQuery({request: 'y', onSuccess: function (v) { heard.push('once ' + v); }})");
  const int32_t once = idOf(last(page));
  deliver(page, "sendQueryToRenderer", {I(once), B(true), I(4)});
  deliver(page, "sendQueryToRenderer", {I(once), B(true), I(5)});
  // The array holds three persistent replies and 'once 4', so its length is 4 and the result is
  // "4once 4". Had the second reply to the one-shot query been heard, the length would be 5.
  EXPECT_EQ(eval(c, "heard.length + heard[3]"), "4once 4");
}

TEST_F(Bridge, AReplyForAnUnknownIdIsIgnoredAndHandled) {
  JSCContext *c = open(page, 1);
  eval(c, "var heard = 0; ZelAPI.sendQuery({persistent: true, onSuccess: function () { ++heard; }})");
  const int32_t id = idOf(last(page));
  // True here means that the reply was well formed, not that a query was waiting for it. Contrast
  // the malformed messages above, which answer false.
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(id + 1000), B(true), N()}));
  EXPECT_EQ(eval(c, "heard"), "0");
}

TEST_F(Bridge, BadArgumentsThrowTheirTextAndUseNoId) {
  JSCContext *c = open(page, 1);
  struct Case {
    const char *script;
    const char *thrown;
  } cases[] = {
      {"ZelAPI.sendQuery()", "sendQuery: unexpected argument"},
      {"ZelAPI.sendQuery('outlet')", "sendQuery: unexpected argument"},
      {"ZelAPI.addHandler('set')", "bad arguments for addHandler call"},
      {"ZelAPI.addHandler(1, function () {})", "bad arguments for addHandler call"},
      {"ZelAPI.addHandler('set', 1)", "bad arguments for addHandler call"},
      {"ZelAPI.addHandlers()", "bad argument for addHandlers call"},
      {"ZelAPI.addHandlers('set')", "bad argument for addHandlers call"},
      {"ZelAPI.removeHandler('set')", "bad arguments for removeHandler call"},
      {"ZelAPI.removeHandler('set', 'f')", "bad arguments for removeHandler call"},
      {"ZelAPI.removeHandlers(1)", "bad argument for removeHandlers call"},
  };
  eval(c, "ZelAPI.outlet()");
  // This id is the baseline: one query is sent before the failing calls and one after, and the two
  // ids must be neighbours.
  const int32_t before = idOf(last(page));
  for (const Case &k : cases) {
    SCOPED_TRACE(k.script);
    EXPECT_EQ(eval(c, k.script), std::string("throws: ") + k.thrown);
  }
  EXPECT_EQ(page.sent.size(), 1u);
  eval(c, "ZelAPI.outlet()");
  // Ten calls threw in between and the id still rises by one, so the arguments are checked before
  // an id is taken.
  EXPECT_EQ(idOf(last(page)), before + 1);
}

TEST_F(Bridge, ASelfContainingValueIsSentAsNullWithAWarning) {
  JSCContext *c = open(page, 1);
  eval(c, "var o = {name: 'o'}; o.self = o; ZelAPI.outlet(o)");
  // The query leaves first, with the inner reference replaced by null and the name kept, and the
  // warning follows as a message of its own.
  ASSERT_EQ(page.sent.size(), 2u);
  EXPECT_EQ(CefValueToString(page.sent[0].args.get(2)), R"([{"name" : "o", "self" : null}])");
  EXPECT_EQ(page.sent[1].name, "sendQueryToBrowser");
  EXPECT_EQ(page.sent[1].args.get(1), S("warn"));
  // The warning is numbered from the same counter as the queries, so one outlet call can use up
  // two ids.
  EXPECT_EQ(idOf(page.sent[1]), idOf(page.sent[0]) + 1);
  // Its answer finds no query and is ignored.
  EXPECT_TRUE(deliver(page, "sendQueryToRenderer", {I(idOf(page.sent[1])), B(true), N()}));
}

// ---- handlers

TEST_F(Bridge, OnAnythingCallsEveryHandlerOfTheNameInItsOwnContext) {
  JSCContext *main = open(page, 1);
  JSCContext *sub = open(page, 2);
  // Two handlers for 'set' are added by different calls and run in the order they were added: f
  // pushes [1,2], then the sum pushes 3. The 'other' handler has to stay silent.
  eval(main, "var got = []; function f(a, b) { got.push([a, b]); }"
             "ZelAPI.addHandler('set', f); ZelAPI.addHandlers({set: function (a, b) { got.push(a + b); }, n: 3});"
             "ZelAPI.addHandler('other', function () { got.push('other'); })");
  // The first pushed value shows that the function sees the global object of its own frame as
  // this.
  eval(sub, "var got = []; ZelAPI.addHandler('set', function (a, b) { got.push(this === globalThis, a, b); })");
  deliver(page, "OnAnything", {S("set"), I(1), I(2)});
  EXPECT_EQ(eval(main, "got"), "[[1,2],3]");
  EXPECT_EQ(eval(sub, "got"), "[true,1,2]");
  // A name without handlers is no error and leaves the array at its two entries.
  deliver(page, "OnAnything", {S("nobody")});
  EXPECT_EQ(eval(main, "got.length"), "2");
}

TEST_F(Bridge, RemovingHandlers) {
  JSCContext *c = open(page, 1);
  // The functions are named because removeHandler finds a handler by the function object itself; a
  // new function with the same text would not be the same handler.
  eval(c, "var got = [];"
          "function f() { got.push('f'); } function g() { got.push('g'); }"
          "function h() { got.push('h'); }");
  // f is added twice to 'set' and one removeHandler call drops both entries, leaving g and then h.
  // With a name, removeHandlers clears that name; without one it clears everything.
  struct Case {
    const char *removal;
    const char *heard;
  } cases[] = {
      {"ZelAPI.removeHandler('set', f)", R"(["g","h"])"},
      {"ZelAPI.removeHandlers('set')", R"(["h"])"},
      {"ZelAPI.removeHandlers()", "[]"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.removal);
    // Each round starts by clearing handlers and results, so no case depends on what the previous
    // one left behind.
    eval(c, "ZelAPI.removeHandlers(); got = []; ZelAPI.addHandler('set', f); ZelAPI.addHandler('set', g);"
            "ZelAPI.addHandler('set', f); ZelAPI.addHandler('h', h)");
    eval(c, k.removal);
    deliver(page, "OnAnything", {S("set")});
    deliver(page, "OnAnything", {S("h")});
    EXPECT_EQ(eval(c, "got"), k.heard);
  }
}

TEST_F(Bridge, AThrowingHandlerDoesNotStopTheOthers) {
  JSCContext *c = open(page, 1);
  // One handler throws an Error and the next throws null, an exception without any message to
  // read. The third must run after both.
  eval(c, "var got = []; ZelAPI.addHandler('set', function () { throw new Error('no'); });"
          "ZelAPI.addHandler('set', function () { throw null; });"
          "ZelAPI.addHandler('set', function () { got.push('after'); })");
  deliver(page, "OnAnything", {S("set")});
  EXPECT_EQ(eval(c, "got"), R"(["after"])");
}

TEST_F(Bridge, HandlerChangesDuringAWalkCountFromTheNextMessage) {
  JSCContext *c = open(page, 1);
  // The first handler removes b and adds later while the message is being handed round. The walk
  // keeps to the handlers present when it began, so b is still called and later is not.
  eval(c, "var got = []; function later() { got.push('later'); } function b() { got.push('b'); }"
          "ZelAPI.addHandler('set', function () { got.push('a'); ZelAPI.removeHandler('set', b);"
          " ZelAPI.addHandler('set', later); });"
          "ZelAPI.addHandler('set', b)");
  deliver(page, "OnAnything", {S("set")});
  EXPECT_EQ(eval(c, "got"), R"(["a","b"])");
  eval(c, "got = []");
  deliver(page, "OnAnything", {S("set")});
  // The second message calls a again, which adds later once more. That new entry has to wait for
  // another message, so 'later' is heard once.
  EXPECT_EQ(eval(c, "got"), R"(["a","later"])");
}

// ---- lifetimes

TEST_F(Bridge, APageGoingAwayFreesItsObjectsAndTheirContexts) {
  // The counts are taken first and compared by difference, so objects alive elsewhere in the
  // process don't matter.
  const int pagesBefore = ZelAPIV8Handler::liveCount();
  const int extensionsBefore = ZelExtensionV8Handler::liveCount();
  bool finalized = false;
  {
    RecordingPage gone;
    JSCContext *c = jsc_context_new();
    // The weak reference holds nothing; it sets the flag when the context is finalized. The flag
    // is declared outside the block because it is read after the page is gone.
    g_object_weak_ref(G_OBJECT(c), [](gpointer flag, GObject *) { *static_cast<bool *>(flag) = true; }, &finalized);
    bindings.OnContextCreated(&gone, 1, c);
    // A persistent query, a handler and a theme listener each leave a function held on the native
    // side. Those held functions could keep the context alive if the page's objects weren't freed.
    eval(c, "ZelAPI.sendQuery({persistent: true, onSuccess: function () {}});"
            "ZelAPI.addHandler('set', function () {}); zel.onThemeChange(function () {})");
    EXPECT_EQ(ZelAPIV8Handler::liveCount(), pagesBefore + 1);
    bindings.OnPageDestroyed(&gone);
    // The test gives up its own reference last, so the context is finalized only if the bindings
    // have already let go of theirs.
    g_object_unref(c);
  }
  EXPECT_EQ(ZelAPIV8Handler::liveCount(), pagesBefore);
  EXPECT_EQ(ZelExtensionV8Handler::liveCount(), extensionsBefore);
  EXPECT_TRUE(finalized);
}

TEST_F(Bridge, ANewMainFrameContextReplacesTheOldPairAndItsFrames) {
  const int before = ZelAPIV8Handler::liveCount();
  for (int navigation = 0; navigation < 20; ++navigation) {
    // Frame 1 gets a new context on each round, as on a navigation, while every subframe has a
    // fresh id from 100 to 119. Those subframes are not released one by one: the new main context
    // must clear them out.
    JSCContext *c = jsc_context_new();
    page.mainContext = c;
    bindings.OnContextCreated(&page, 1, c);
    JSCContext *sub = jsc_context_new();
    bindings.OnContextCreated(&page, 100 + navigation, sub);
    eval(c, "ZelAPI.sendQuery({persistent: true, onSuccess: function () {}}); zel.bindInlet('x', function () {})");
    g_object_unref(sub);
    g_object_unref(c);
  }
  // The last navigation's main frame and subframe.
  EXPECT_EQ(bindings.contextCount(), 2u);
  // Twenty rounds make 40 page objects, and the 38 of the earlier rounds must be gone.
  EXPECT_EQ(ZelAPIV8Handler::liveCount(), before + 2);
  // The test's reference to this context was released in the loop, so the page should not go on
  // pointing at it.
  page.mainContext = nullptr;
}
