// Requests to "zel" and "zelmessage" reach the owner of the view's client
// as "zelurlcallback" and load nothing.

#include "tests/support/ui_support.h"
#include "tests/web/web_testing.h"
#include "web/ZelSchemeHandler.h"
#include "web/cef_startup.h"
#include "web/ZelCefClient.h"
#include "web/web_neighbours_internal.h"

using zel::test::web::Call;
using zel::test::web::callsOf;
using zel::test::web::fixtureUri;
using zel::test::web::newOwner;
using zel::test::web::ClientRef;
using zel::test::web::WebTest;
namespace ui = zel::test::ui;

using Schemes = WebTest;

// The handler is made, opened and asked for its headers by hand, without the engine. The text
// before the first colon is the scheme and the rest goes on unchanged, so "zel:x:y" gives "zel"
// and "x:y", and "%20", the query and the fragment stay undecoded. A rest of one character or none
// is answered like the others but sends nothing.
TEST_F(Schemes, TheUrlIsSplitAtTheFirstColon) {
  t_object *owner = newOwner();
  ClientRef client(owner);
  int view = 0;
  // Only the address of the local serves as the view's key; Create finds the client by it.
  zel::web::bindView(&view, client.get());
  const struct {
    const char *url;
    std::vector<Call> sent;
  } rows[] = {
      {"zelmessage:hello/world", {{"zelmessage", "hello/world"}}},
      {"zel:ab", {{"zel", "ab"}}},
      {"zel:a", {}},
      {"zel:", {}},
      {"zel:x:y", {{"zel", "x:y"}}},
      {"zelmessage:a%20b?q=1#f", {{"zelmessage", "a%20b?q=1#f"}}},
  };
  ZelSchemeHandlerFactory *factory = new ZelSchemeHandlerFactory();
  for (const auto &r : rows) {
    callsOf(owner).clear();
    // The factory is told "zel" for the zelmessage rows too, so the scheme the owner gets comes
    // from the URL.
    ZelSchemeHandler *handler = factory->Create(&view, "zel", r.url);
    ASSERT_NE(handler, nullptr) << r.url;
    bool handled = false;
    EXPECT_TRUE(handler->Open(r.url, handled));
    EXPECT_TRUE(handled) << r.url;
    // Both start with values no row expects, so 0 and the empty string show that the handler wrote
    // them.
    int64_t length = -1;
    std::string redirect = "x";
    handler->GetResponseHeaders(length, redirect);
    EXPECT_EQ(length, 0) << r.url;
    EXPECT_TRUE(redirect.empty());
    handler->Release();
    EXPECT_EQ(callsOf(owner), r.sent) << r.url;
  }
  factory->Release();
  zel::web::unbindView(&view);
  object_free(owner);
}

// One view has a client with no owner, the other was never bound; Create answers null for both.
TEST_F(Schemes, NoHandlerForAViewWithoutOwnerOrNotOurs) {
  ClientRef ownerless;
  int ours = 0, stranger = 0;
  zel::web::bindView(&ours, ownerless.get());
  ZelSchemeHandlerFactory *factory = new ZelSchemeHandlerFactory();
  EXPECT_EQ(factory->Create(&ours, "zel", "zel:ab"), nullptr);
  EXPECT_EQ(factory->Create(&stranger, "zelmessage", "zelmessage:ab"), nullptr);
  factory->Release();
  zel::web::unbindView(&ours);
}

// A page's images and frames go through the handler; a followed link is a
// navigation handed over from the policy, and the page stays.
TEST_F(Schemes, APageReachesItsOwnerAndStays) {
  ASSERT_EQ(zel_cef_startup(), 0);
  const auto &engine = zel::web::engine();
  t_object *owner = newOwner();
  ClientRef client(owner);
  const std::string page = fixtureUri("schemes.html");
  void *view = engine.open_view(page.c_str(), 300, 200);
  ASSERT_NE(view, nullptr);
  zel::web::bindView(view, client.get());
  // Looks through the whole record, so the order in which frame and image requests arrive does not
  // matter.
  auto sent = [&](const Call &c) {
    for (const Call &k : callsOf(owner))
      if (k == c) return true;
    return false;
  };
  // Once this message is in, the image and frame requests are expected without further waiting.
  ASSERT_TRUE(ui::pumpUntil([&] { return sent({"zelmessage", "frameloaded/1"}); }, 15000))
      << "the frame's request never completed";
  EXPECT_TRUE(sent({"zelmessage", "img/1"}));
  EXPECT_TRUE(sent({"zel", "frame/1"}));

  engine.run_script(view, "document.getElementById('link').click()");
  ASSERT_TRUE(ui::pumpUntil([&] { return sent({"zelmessage", "hello/world"}); }, 10000));
  // Leaves time for a wrong navigation or a repeated message to show before the checks below.
  ui::pump(300);
  char *uri = engine.view_uri(view);
  ASSERT_NE(uri, nullptr);
  EXPECT_EQ(std::string(uri), page) << "the link replaced the page";
  free(uri);
  // sent() only tells that the message came at least once; the count shows that it was not
  // repeated.
  size_t links = 0;
  for (const Call &k : callsOf(owner)) links += k == Call{"zelmessage", "hello/world"};
  EXPECT_EQ(links, 1u);

  engine.close_view(view);
  zel::web::unbindView(view);
  object_free(owner);
}

TEST_F(Schemes, APageOfAViewWithoutOwnerSendsNothing) {
  ASSERT_EQ(zel_cef_startup(), 0);
  const auto &engine = zel::web::engine();
  ClientRef client;  // no owner while the page loads
  void *view = engine.open_view(fixtureUri("schemes.html").c_str(), 300, 200);
  ASSERT_NE(view, nullptr);
  zel::web::bindView(view, client.get());
  EXPECT_TRUE(ui::pumpUntil([&] { return engine.view_loading(view) == 0; }, 15000));
  // Late requests of the load must pass while there is still no owner; one arriving after setOwner
  // would break the exact comparison below.
  ui::pump(500);
  // An owner now: only what the page asks from here on reaches it.
  t_object *owner = newOwner();
  client->setOwner(owner);
  engine.run_script(view, "document.getElementById('link').click()");
  ASSERT_TRUE(ui::pumpUntil([&] { return !callsOf(owner).empty(); }, 10000));
  ui::pump(300);
  EXPECT_EQ(callsOf(owner), (std::vector<Call>{{"zelmessage", "hello/world"}}));
  char *uri = engine.view_uri(view);
  ASSERT_NE(uri, nullptr);
  EXPECT_EQ(std::string(uri), fixtureUri("schemes.html"));
  free(uri);
  engine.close_view(view);
  zel::web::unbindView(view);
  object_free(owner);
}
