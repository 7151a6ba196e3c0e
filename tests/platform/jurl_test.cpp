// URL requests described by dictionaries, against a loopback HTTP server:
// the text waited for, the answer delivered to a receiver on the main
// thread, and the refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/platform/loopback_http.h"
#include "tests/support/free_port.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/host/jipcwrapper.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;
using zel::test::HttpAnswer;
using zel::test::HttpRequestSeen;
using zel::test::LoopbackHttpServer;

// What one call to the receiver brought, copied so that it can be checked after the call's own
// text and table are gone. The jurl pointer is there to be compared, not followed.
struct Delivery {
  std::string method;
  void *jurl;
  std::string text;
  std::map<std::string, std::string> headers;
  long status;
  bool onMainThread;
};

// Global because the receiver's methods are plain functions that get no pointer to the test.
// Cleared before each test, and again for each case where one test runs several.
std::vector<Delivery> g_deliveries;

void record(const char *method, void *jurl, const char *text, t_hashtab *headers, t_atom_long status) {
  // A null text is stored as "(null)", which keeps it apart from the empty text that a failed
  // request delivers.
  Delivery d{method, jurl, text ? text : "(null)", {}, static_cast<long>(status), systhread_ismainthread() != 0};
  long count = 0;
  t_symbol **keys = nullptr;
  // The key array is allocated for the caller and freed below; the keys are symbols and stay.
  if (headers && hashtab_getkeys(headers, &count, &keys) == KERR_NONE) {
    for (long i = 0; i < count; ++i) {
      t_symbol *value = nullptr;
      hashtab_lookupsym(headers, keys[i], &value);
      d.headers[keys[i]->s_name] = value ? value->s_name : "";
    }
    sysmem_freeptr(keys);
  }
  g_deliveries.push_back(d);
}

void receiver_response(t_object *, void *jurl, const char *text, t_hashtab *headers, t_atom_long status) {
  record("response", jurl, text, headers, status);
}
// Does the same as the default method but leaves another name, so a test can tell which of the two
// was called.
void receiver_answer(t_object *, void *jurl, const char *text, t_hashtab *headers, t_atom_long status) {
  record("answer", jurl, text, headers, status);
}
// Finds the class by name at each call, so setUpClasses must have registered it in "nobox" before
// the first receiver is made.
void *receiver_new() { return object_alloc(class_findbyname(gensym("nobox"), gensym("testurlreceiver"))); }

void setUpClasses() {
  jipcwrapper_initclass();
  t_class *c = class_new("testurlreceiver", zel::asMethod(receiver_new), nullptr, sizeof(t_object), nullptr, 0);
  // Registered as atomtype_cant, because the arguments are C pointers and an integer passed as
  // they are, not a list of atoms.
  class_addmethod(c, zel::asMethod(receiver_response), "response", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(receiver_answer), "answer", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
}

class Jurl : public ::testing::Test {
 protected:
  // Runs once for the suite, starting the GUI before the kernel. Deliveries arrive on the main
  // thread, so the tests that expect one must pump its messages.
  static void SetUpTestSuite() {
    ui::startGui();
    zel::test::startKernelInScratchHome(6, setUpClasses);
  }
  void SetUp() override { g_deliveries.clear(); }

  t_object *newJurl() { return static_cast<t_object *>(object_new(gensym("nobox"), gensym("jurl"))); }
  t_object *newReceiver() { return static_cast<t_object *>(object_new(gensym("nobox"), gensym("testurlreceiver"))); }

  // A request dictionary: "url" and the pairs given as text.
  t_dictionary *request(const std::string &url, std::vector<std::pair<const char *, const char *>> texts = {}) {
    t_dictionary *d = dictionary_new();
    // An empty address leaves the key out altogether, which is how the "no url" refusal is
    // reached.
    if (!url.empty()) dictionary_appendsym(d, gensym("url"), gensym(url.c_str()));
    for (const auto &[key, value] : texts) dictionary_appendsym(d, gensym(key), gensym(value));
    return d;
  }

  // The dictionary owns what it holds but the receiver, which is the test's.
  void freeRequest(t_dictionary *d) {
    // Takes the entry out without freeing its object. Otherwise freeing the dictionary would free
    // the receiver too, and the test's own object_free would do it a second time. Requests without
    // a receiver pass through here as well.
    dictionary_chuckentry(d, gensym("receiver"));
    object_free(d);
  }

  // The synchronous answer: the text, or "(null)".
  std::string fetch(t_object *jurl, t_dictionary *d) {
    // Starts non-null, so "(null)" can come out only if the method cleared the place.
    char *text = reinterpret_cast<char *>(0x1);
    object_method(jurl, gensym("dictionary"), d, &text);
    std::string out = text ? text : "(null)";
    // The text is a block that belongs to the caller; it is copied into the string before it is
    // freed.
    if (text) sysmem_freeptr(text);
    return out;
  }

  std::vector<std::string> errorsFrom(const zel::test::TestConsole &console, t_object *source) {
    std::vector<std::string> out;
    // Keeps just the lines posted by the given object and leaves the console's list as it is.
    for (const auto &line : console.lines())
      if (line.source == source) out.push_back(line.text);
    return out;
  }

  zel::test::TestConsole console;
};

TEST_F(Jurl, WaitsForTheBodyAsANewBlockWithTheParametersInTheQuery) {
  LoopbackHttpServer server([](const HttpRequestSeen &) { return HttpAnswer{200, "hello body"}; });
  t_object *jurl = newJurl();
  t_dictionary *d = request(server.url("/path"));
  t_dictionary *params = dictionary_new();
  dictionary_appendlong(params, gensym("count"), 3);
  dictionary_appendsym(params, gensym("name"), gensym("two words"));
  dictionary_appenddictionary(d, gensym("params"), reinterpret_cast<t_object *>(params));

  EXPECT_EQ(fetch(jurl, d), "hello body");
  const auto seen = server.seen();
  // An ASSERT, because the lines below index the first request and must not run on an empty list.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].path, "/path");
  EXPECT_NE(seen[0].query.find("count=3"), std::string::npos) << seen[0].query;
  // Stops at "two" and so leaves open how the space after it is encoded.
  EXPECT_NE(seen[0].query.find("name=two"), std::string::npos) << "the symbol's raw text: " << seen[0].query;
  EXPECT_EQ(seen[0].headers.count("content-type"), 0u) << "no type without POST data";
  freeRequest(d);
  object_free(jurl);
}

TEST_F(Jurl, PostDataAndItsContentType) {
  struct Case {
    const char *mime;  // null: key absent
    const char *expected;
  } cases[] = {{nullptr, "application/json"}, {"", "application/json"}, {"text/plain", "text/plain"}};
  // A missing type and an empty one both fall back to JSON. Each case has a server of its own, so
  // exactly one request is expected in it.
  for (const auto &c : cases) {
    LoopbackHttpServer server([](const HttpRequestSeen &) { return HttpAnswer{200, "ok"}; });
    t_object *jurl = newJurl();
    std::vector<std::pair<const char *, const char *>> texts = {{"postdata", "{\"a\":1}"}};
    if (c.mime) texts.push_back({"postdatamimetype", c.mime});
    t_dictionary *d = request(server.url("/post"), texts);
    EXPECT_EQ(fetch(jurl, d), "ok");
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, "{\"a\":1}");
    EXPECT_EQ(seen[0].headers.at("content-type"), c.expected) << (c.mime ? c.mime : "(absent)");
    freeRequest(d);
    object_free(jurl);
  }
}

TEST_F(Jurl, RefusalsPostOneErrorAndSendNothing) {
  // A live server, so that the gopher address and the bad content type would show up in its list
  // if anything were sent. The line break in that type would otherwise start a header line of its
  // own.
  LoopbackHttpServer server([](const HttpRequestSeen &) { return HttpAnswer{200, "ok"}; });
  struct Case {
    std::string url;
    std::vector<std::pair<const char *, const char *>> texts;
    const char *error;
  } cases[] = {
      {"", {}, "dictionary: no url"},
      {"file:///etc/passwd", {}, "dictionary: unsupported url scheme"},
      {"gopher://127.0.0.1:" + std::to_string(server.port()) + "/", {}, "dictionary: unsupported url scheme"},
      {server.url("/x"),
       {{"postdata", "x"}, {"postdatamimetype", "text/plain\r\nX-Injected: 1"}},
       "dictionary: postdatamimetype holds a control character"},
  };
  for (const auto &c : cases) {
    t_object *jurl = newJurl();
    // Drops lines from earlier cases. A new jurl may be given the address of one already freed,
    // and then the filter by source would pick up the old error.
    console.take();
    t_dictionary *d = request(c.url, c.texts);
    EXPECT_EQ(fetch(jurl, d), "(null)") << c.url;
    EXPECT_EQ(errorsFrom(console, jurl), std::vector<std::string>{c.error}) << c.url;
    freeRequest(d);
    object_free(jurl);
  }
  EXPECT_TRUE(server.seen().empty());
}

TEST_F(Jurl, AnEmptyBodyOrAFailedRequestLeavesThePlaceNull) {
  LoopbackHttpServer server([](const HttpRequestSeen &) { return HttpAnswer{200, ""}; });
  t_object *jurl = newJurl();
  t_dictionary *empty = request(server.url("/empty"));
  EXPECT_EQ(fetch(jurl, empty), "(null)");
  // Nothing listens on a port just found free, so the connection fails. The caller sees the same
  // null as for a good answer with an empty body.
  t_dictionary *nobody = request("http://127.0.0.1:" + std::to_string(zel::test::freeLoopbackPort()) + "/");
  EXPECT_EQ(fetch(jurl, nobody), "(null)");
  freeRequest(empty);
  freeRequest(nobody);
  object_free(jurl);
}

TEST_F(Jurl, AnAnswerLaterThanTheTimeoutFails) {
  LoopbackHttpServer server([](const HttpRequestSeen &) { return HttpAnswer{200, "late", {}, 3500}; });
  t_object *jurl = newJurl();
  t_dictionary *d = request(server.url("/slow"));
  // The server holds its answer back for 3500, well past this limit of 500.
  dictionary_appendlong(d, gensym("timeout"), 500);
  EXPECT_EQ(fetch(jurl, d), "(null)");
  freeRequest(d);
  object_free(jurl);
}

TEST_F(Jurl, FollowsFiveRedirects) {
  LoopbackHttpServer server([](const HttpRequestSeen &r) {
    // Cuts "/r" off the path and counts down: /r5 leads to /r4 and so on to /r0, which answers.
    // That makes five redirects and six requests.
    const int left = std::stoi(r.path.substr(2));
    if (left == 0) return HttpAnswer{200, "arrived"};
    return HttpAnswer{302, "", {{"Location", "/r" + std::to_string(left - 1)}}};
  });
  t_object *jurl = newJurl();
  t_dictionary *d = request(server.url("/r5"));
  EXPECT_EQ(fetch(jurl, d), "arrived");
  EXPECT_EQ(server.seen().size(), 6u);
  freeRequest(d);
  object_free(jurl);
}

TEST_F(Jurl, TheReceiverHearsTheBodyHeadersAndStatusOnTheMainThread) {
  LoopbackHttpServer server(
      [](const HttpRequestSeen &) { return HttpAnswer{201, "made", {{std::string("X-Answer"), std::string("forty-two")}}}; });
  // An absent method name and an empty one both mean "response"; a given name replaces it.
  struct Case {
    const char *method;  // null: key absent
    const char *called;
  } cases[] = {{nullptr, "response"}, {"", "response"}, {"answer", "answer"}};
  for (const auto &c : cases) {
    g_deliveries.clear();
    t_object *jurl = newJurl();
    t_object *receiver = newReceiver();
    t_dictionary *d = request(server.url("/a"));
    dictionary_appendobject(d, gensym("receiver"), receiver);
    if (c.method) dictionary_appendsym(d, gensym("receiver_method"), gensym(c.method));
    char *text = reinterpret_cast<char *>(0x1);
    object_method(jurl, gensym("dictionary"), d, &text);
    EXPECT_EQ(text, nullptr) << "the place is cleared; the answer comes later";
    // The answer reaches the receiver while messages are pumped, so the dictionary, jurl and
    // receiver are kept until it has come.
    ASSERT_TRUE(ui::pumpUntil([] { return !g_deliveries.empty(); }, 5000));
    const Delivery got = g_deliveries[0];
    EXPECT_EQ(got.method, c.called);
    EXPECT_EQ(got.jurl, jurl);
    EXPECT_EQ(got.text, "made");
    EXPECT_EQ(got.status, 201);
    EXPECT_TRUE(got.onMainThread);
    bool found = false;
    // Header names are compared without regard to case, as HTTP treats them; the value must match
    // exactly.
    for (const auto &[name, value] : got.headers)
      if (juce::String(name).equalsIgnoreCase("X-Answer")) found = value == "forty-two";
    std::string all;
    for (const auto &[name, value] : got.headers) all += name + "=" + value + ";";
    EXPECT_TRUE(found) << "the response headers as symbols: " << all;
    freeRequest(d);
    object_free(jurl);
    object_free(receiver);
  }
}

TEST_F(Jurl, ASecondRequestWhileOneIsOutstandingIsBusy) {
  LoopbackHttpServer server([](const HttpRequestSeen &) { return HttpAnswer{200, "first", {}, 800}; });
  t_object *jurl = newJurl();
  t_object *receiver = newReceiver();
  t_dictionary *d = request(server.url("/busy"));
  dictionary_appendobject(d, gensym("receiver"), receiver);
  // No place for the text is given: with a receiver the answer goes there, and null is accepted.
  object_method(jurl, gensym("dictionary"), d, nullptr);
  // Empties the console so that the one line taken below comes from the second request. That line
  // has no source object, so errorsFrom would not find it.
  console.take();
  object_method(jurl, gensym("dictionary"), d, nullptr);
  const auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "url is busy");
  EXPECT_EQ(lines[0].source, nullptr);
  ASSERT_TRUE(ui::pumpUntil([] { return !g_deliveries.empty(); }, 5000));
  EXPECT_EQ(g_deliveries[0].text, "first") << "the running request is left alone";
  // Waits a little longer, so that a second delivery from the refused request would have time to
  // appear.
  ui::pump(100);
  EXPECT_EQ(g_deliveries.size(), 1u);
  EXPECT_EQ(server.seen().size(), 1u);
  // Once delivered, the next request runs.
  object_method(jurl, gensym("dictionary"), d, nullptr);
  ASSERT_TRUE(ui::pumpUntil([] { return g_deliveries.size() == 2; }, 5000));
  freeRequest(d);
  object_free(jurl);
  object_free(receiver);
}

TEST_F(Jurl, AReceiverFreedFirstIsNeverCalledAndTheJurlGoes) {
  LoopbackHttpServer server([](const HttpRequestSeen &) { return HttpAnswer{200, "late", {}, 300}; });
  t_object *jurl = newJurl();
  t_object *receiver = newReceiver();
  t_dictionary *d = request(server.url("/gone"));
  dictionary_appendobject(d, gensym("receiver"), receiver);
  object_method(jurl, gensym("dictionary"), d, nullptr);
  // Freed while the answer is still 300 away. The dictionary keeps the dead pointer until
  // freeRequest takes the entry out.
  object_free(receiver);
  t_symbol *space = nullptr, *name = nullptr;
  ASSERT_EQ(object_findregisteredbyptr(&space, &name, jurl), KERR_NONE) << "registered while it waits";
  // Asked by name: the pointer is freed memory once the jurl goes.
  ASSERT_TRUE(ui::pumpUntil([&] { return object_findregistered(space, name) == nullptr; }, 5000))
      << "the jurl frees itself when the answer arrives";
  // The jurl is not freed by this test, as it has already freed itself; doing it here would be a
  // second free.
  EXPECT_TRUE(g_deliveries.empty());
  freeRequest(d);
}

TEST_F(Jurl, ARequestThatCannotBeOpenedStillCallsTheReceiver) {
  t_object *jurl = newJurl();
  t_object *receiver = newReceiver();
  t_dictionary *d = request("http://127.0.0.1:" + std::to_string(zel::test::freeLoopbackPort()) + "/");
  dictionary_appendobject(d, gensym("receiver"), receiver);
  object_method(jurl, gensym("dictionary"), d, nullptr);
  ASSERT_TRUE(ui::pumpUntil([] { return !g_deliveries.empty(); }, 6000));
  // A failed request reaches the receiver as an empty text with no headers, whereas the waiting
  // form leaves a null.
  EXPECT_EQ(g_deliveries[0].text, "");
  EXPECT_TRUE(g_deliveries[0].headers.empty());
  freeRequest(d);
  object_free(jurl);
  object_free(receiver);
}

TEST_F(Jurl, FreeingWithARequestRunningEndsItsWorkerWithoutACall) {
  LoopbackHttpServer server([](const HttpRequestSeen &) { return HttpAnswer{200, "never", {}, 20000}; });
  t_object *jurl = newJurl();
  t_object *receiver = newReceiver();
  t_dictionary *d = request(server.url("/hang"));
  dictionary_appendobject(d, gensym("receiver"), receiver);
  dictionary_appendlong(d, gensym("timeout"), 60000);
  object_method(jurl, gensym("dictionary"), d, nullptr);
  // Waits until the server has the request, so the free below meets a worker that is really
  // waiting for an answer and not one still starting.
  ASSERT_TRUE(ui::pumpUntil([&] { return !server.seen().empty(); }, 3000));
  object_free(jurl);  // returns once the request's capped time-out has ended it
  // Gives a delivery left in the queue the chance to run; one that did would reach the receiver
  // and be recorded.
  ui::pump(200);
  EXPECT_TRUE(g_deliveries.empty());
  freeRequest(d);
  object_free(receiver);
}

}  // namespace

