// The hidden browser object against a test host object: input conversion,
// the render handler's messages to the host, and nothing after the free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>

#include "tests/support/ui_support.h"
#include "tests/web/recording_host.h"
#include "tests/web/web_testing.h"
#include "web/ZelCefClient.h"
#include "web/ZelCefRenderHandler.h"
#include "web/cef_startup.h"
#include "web/webengine_testing.h"
#include "web/zelcefbrowser.h"
#include "zel/host/method.h"

namespace zel::test::web {
namespace {

// The object comes from object_alloc, which runs no C++ constructors, so the containers are held
// by pointer: make() creates them and freeHost deletes them. ob stays first so that the same
// address serves as t_object and TestHost.
struct TestHost {
  t_object ob;
  std::vector<std::string> *calls;
  void *lastContext;
  std::vector<double> *rects;
};

void record(TestHost *x, const std::string &s, void *context) {
  x->calls->push_back(s);
  x->lastContext = context;
}
// Writes only width and height, with fractions so that the rounding to 320 and 240 shows.
void *getViewRect(TestHost *x, void *ctx, double *r) {
  record(x, "getviewrect", ctx);
  r[2] = 320.4;
  r[3] = 240.5;  // ties go to even
  return nullptr;
}
void *getRootScreenRect(TestHost *x, void *ctx, double *r) {
  record(x, "getrootscreenrect", ctx);
  r[0] = 10;
  r[1] = 20;
  r[2] = 400;
  r[3] = 300;
  return nullptr;
}
// The offsets make the conversion visible: view point (3, 4) becomes (1003, 2004).
void *getScreenPoint(TestHost *x, void *ctx, double *p, double vx, double vy) {
  record(x, "getscreenpoint", ctx);
  p[0] = vx + 1000;
  p[1] = vy + 2000;
  return nullptr;
}
// The rectangles come as four doubles each, so two of them are eight values. They are copied
// because the record is read after the call, and assign drops those of the previous frame.
void *onPaint(TestHost *x, void *ctx, long type, long count, double *rects, const void *, long w, long h) {
  record(x, "onpaint " + std::to_string(type) + " " + std::to_string(count) + " " + std::to_string(w) + "x" +
                std::to_string(h),
         ctx);
  x->rects->assign(rects, rects + count * 4);
  return nullptr;
}
// The 1 tells an answered notice from the null that a host without this method yields.
void *onCursor(TestHost *x, void *instance, void *cursor) {
  record(x, "oncursorchange " + std::to_string(reinterpret_cast<t_ptr_int>(cursor)), instance);
  return reinterpret_cast<void *>(1);
}
void freeHost(TestHost *x) {
  delete x->calls;
  delete x->rects;
}

// Each variant is built and registered once, under its own name, and reused by later tests; c is a
// reference into the static array, so assigning it fills the slot.
t_class *hostClass(bool withCursor) {
  static t_class *classes[2] = {nullptr, nullptr};
  t_class *&c = classes[withCursor ? 1 : 0];
  if (!c) {
    c = class_new(withCursor ? "webviewhostcursor" : "webviewhost", nullptr, reinterpret_cast<method>(freeHost),
                  sizeof(TestHost), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(getViewRect), "getviewrect", atomtype_cant, 0);
    class_addmethod(c, reinterpret_cast<method>(getRootScreenRect), "getrootscreenrect", atomtype_cant, 0);
    class_addmethod(c, reinterpret_cast<method>(getScreenPoint), "getscreenpoint", atomtype_cant, 0);
    class_addmethod(c, reinterpret_cast<method>(onPaint), "onpaint", atomtype_cant, 0);
    if (withCursor) class_addmethod(c, reinterpret_cast<method>(onCursor), "oncursorchange", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
  }
  return c;
}

// Each test calls make() for a host and a browser that refers to it. A test that frees the browser
// itself sets the pointer to null, or makes a new pair, so that TearDown does not free it twice.
class ViewObject : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    zelcefbrowser_initclass();
  }
  // The browser goes first because it sends messages to the host, and both go before the base
  // class resets the web layer.
  void TearDown() override {
    if (browser) object_free(browser);
    if (host) object_free(host);
    WebTest::TearDown();
  }
  // The host's containers must exist before the browser is created with it, since a message to the
  // host writes to them at once.
  void make(bool withCursor = true) {
    host = static_cast<TestHost *>(object_alloc(hostClass(withCursor)));
    host->calls = new std::vector<std::string>();
    host->rects = new std::vector<double>();
    browser = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zelcefbrowser"), host));
    ASSERT_NE(browser, nullptr);
  }
  // The browser's method, called as the host calls stored methods.
  template <typename F>
  struct Call;
  // Takes the function pointer type apart so that invoke gets the exact return and argument types;
  // the caller must name the signature the method really has.
  template <typename R, typename... A>
  struct Call<R (*)(A...)> {
    method m;
    void operator()(A... a) const { zel::invoke<R, method, A...>(m, a...); }
  };
  template <typename F>
  Call<F> fn(const char *name) {
    return {object_method_direct_getmethod(browser, gensym(name))};
  }

  // As a member it is built before SetUp and destroyed after TearDown, so it outlasts the browser.
  RecordingHost recorder;
  TestHost *host = nullptr;
  t_object *browser = nullptr;
};

using MouseFn = void (*)(t_object *, t_object *, t_pt, long);

// Fractions are cut toward zero before the factor ten: 0.5 gives 0, and -2.7 gives -2, then -20.
// The position is cut the same way, so -3.7 becomes -3 and not -4.
TEST_F(ViewObject, TheWheelSendsWholeIncrementsTimesTen) {
  make();
  fn<void (*)(t_object *, t_object *, t_pt, long, double, double)>("mousewheel")(browser, nullptr, t_pt{12.9, -3.7},
                                                                                  0, 0.5, -2.7);
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0].dx, 0);
  EXPECT_EQ(recorder.sent[0].dy, -20);
  EXPECT_EQ(recorder.sent[0].x, 12);
  EXPECT_EQ(recorder.sent[0].y, -3);
}

// Bits 16, 32 and 64 are the left, right and middle buttons. One press with two bits makes two
// events, and each carries the flags of both buttons.
TEST_F(ViewObject, MouseDownSendsLeftThenRightOnce) {
  make();
  fn<MouseFn>("mousedown")(browser, nullptr, t_pt{5, 6}, 16 | 32);
  ASSERT_EQ(recorder.sent.size(), 2u);
  EXPECT_EQ(recorder.sent[0].button, MBT_LEFT);
  EXPECT_EQ(recorder.sent[1].button, MBT_RIGHT);
  for (const Sent &s : recorder.sent) {
    EXPECT_EQ(s.clicks, 1);
    EXPECT_FALSE(s.up);
    EXPECT_EQ(s.flags, static_cast<uint32_t>(EVENTFLAG_LEFT_MOUSE_BUTTON | EVENTFLAG_RIGHT_MOUSE_BUTTON));
  }
  fn<MouseFn>("mouseup")(browser, nullptr, t_pt{5, 6}, 64);
  ASSERT_EQ(recorder.sent.size(), 3u);
  EXPECT_EQ(recorder.sent[2].button, MBT_MIDDLE);
  EXPECT_TRUE(recorder.sent[2].up);
  fn<MouseFn>("mouseleave")(browser, nullptr, t_pt{1, 2}, 0);
  EXPECT_EQ(recorder.sent.back().kind, "leave");
}

// Bits 8 and 128 both become the Alt flag. A press makes two events, key down and then the
// character, while a release makes one.
TEST_F(ViewObject, KeyModifierBitsBecomeEngineFlags) {
  make();
  struct Case {
    long bits;
    uint32_t flags;
  };
  const Case cases[] = {{128, EVENTFLAG_ALT_DOWN},       {256, EVENTFLAG_CAPS_LOCK_ON}, {1, EVENTFLAG_COMMAND_DOWN},
                        {2, EVENTFLAG_SHIFT_DOWN},       {4, EVENTFLAG_CONTROL_DOWN},   {8, EVENTFLAG_ALT_DOWN},
                        {64, EVENTFLAG_MIDDLE_MOUSE_BUTTON}};
  using KeyFn = void (*)(t_object *, t_object *, long, long, long);
  for (const Case &c : cases) {
    recorder.sent.clear();
    fn<KeyFn>("key")(browser, nullptr, 38, c.bits, 'a');
    ASSERT_EQ(recorder.sent.size(), 2u);
    EXPECT_EQ(recorder.sent[0].key.type, KEYEVENT_KEYDOWN);
    EXPECT_EQ(recorder.sent[1].key.type, KEYEVENT_CHAR);
    EXPECT_EQ(recorder.sent[0].key.modifiers, c.flags) << c.bits;
    EXPECT_EQ(recorder.sent[0].key.native_key_code, 38);
    EXPECT_EQ(recorder.sent[0].key.character, 'a');
    EXPECT_EQ(recorder.sent[0].key.unmodified_character, 38);
  }
  recorder.sent.clear();
  fn<KeyFn>("keyup")(browser, nullptr, 38, 0, 'a');
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0].key.type, KEYEVENT_KEYUP);
}

TEST_F(ViewObject, FocusAndResizeReachTheBrowser) {
  make();
  object_method(browser, gensym("focusgained"));
  object_method(browser, gensym("focuslost"));
  object_method(browser, gensym("resized"));
  ASSERT_EQ(recorder.sent.size(), 3u);
  EXPECT_TRUE(recorder.sent[0].focus);
  EXPECT_FALSE(recorder.sent[1].focus);
  EXPECT_EQ(recorder.sent[2].kind, "resized");
}

// Without the host's method the notice yields null; with it, the host's own answer comes back.
TEST_F(ViewObject, TheCursorNoticeAsksTheHostWhenItCan) {
  make(false);
  EXPECT_EQ(object_method(browser, gensym("oncursorchange"), reinterpret_cast<void *>(7)), nullptr);
  // make() overwrites both pointers, so the first pair has to be freed here.
  object_free(browser);
  object_free(host);
  make(true);
  EXPECT_EQ(object_method(browser, gensym("oncursorchange"), reinterpret_cast<void *>(7)), reinterpret_cast<void *>(1));
  ASSERT_EQ(host->calls->size(), 1u);
  EXPECT_EQ(host->calls->back(), "oncursorchange 7");
  EXPECT_EQ(host->lastContext, browser);
  // The client's cursor notice reaches the host through the instance.
  ZelCefClient *client = zel::web::zelcefbrowserClient(browser);
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->OnCursorChange(3));
  EXPECT_EQ(host->calls->back(), "oncursorchange 3");
}

TEST_F(ViewObject, TheHostAnswersGeometryAndGetsFrames) {
  make();
  CefRenderHandler *h = zel::web::zelcefbrowserRenderHandler(browser);
  ASSERT_NE(h, nullptr);
  CefRect r;
  h->GetViewRect(nullptr, r);
  EXPECT_EQ(r.width, 320);
  EXPECT_EQ(r.height, 240);
  ASSERT_TRUE(h->GetRootScreenRect(nullptr, r));
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.height, 300);
  int sx = 0, sy = 0;
  ASSERT_TRUE(h->GetScreenPoint(nullptr, 3, 4, sx, sy));
  EXPECT_EQ(sx, 1003);
  EXPECT_EQ(sy, 2004);
  const uint32_t pixels[4] = {0, 0, 0, 0};
  // The type is 0 for the view and 1 for the popup. The second frame replaces the recorded
  // rectangles, so only {0, 0, 1, 1} is left at the end.
  h->OnPaint(nullptr, PET_VIEW, {{1, 2, 3, 4}, {5, 6, 7, 8}}, pixels, 2, 2);
  h->OnPaint(nullptr, PET_POPUP, {{0, 0, 1, 1}}, pixels, 1, 1);
  const std::vector<std::string> want = {"getviewrect", "getrootscreenrect", "getscreenpoint", "onpaint 0 2 2x2",
                                         "onpaint 1 1 1x1"};
  EXPECT_EQ(*host->calls, want);
  EXPECT_EQ(*host->rects, (std::vector<double>{0, 0, 1, 1}));
  // The context word is the instance.
  EXPECT_EQ(host->lastContext, browser);
}

TEST_F(ViewObject, AFrameWhoseBlockCannotBeMadeIsDropped) {
  make();
  CefRenderHandler *h = zel::web::zelcefbrowserRenderHandler(browser);
  // The hook is global, so it is taken out again right after the one frame it is meant to spoil.
  zel::web::standin::failBlock = [](bool *fail) { *fail = true; };
  const uint32_t pixels[1] = {0};
  h->OnPaint(nullptr, PET_VIEW, {{0, 0, 1, 1}}, pixels, 1, 1);
  zel::web::standin::failBlock = nullptr;
  EXPECT_TRUE(host->calls->empty());
}

TEST_F(ViewObject, AfterTheFreeFramesReachNoHost) {
  make();
  CefRenderHandler *h = zel::web::zelcefbrowserRenderHandler(browser);
  ASSERT_NE(h, nullptr);
  h->AddRef();  // as the engine holds it while a frame is delivered
  object_free(browser);
  browser = nullptr;
  const uint32_t pixels[1] = {0};
  h->OnPaint(nullptr, PET_VIEW, {{0, 0, 1, 1}}, pixels, 1, 1);
  // Starts at nines so that the zero width shows the handler wrote an answer without a host.
  CefRect r{9, 9, 9, 9};
  h->GetViewRect(nullptr, r);
  EXPECT_EQ(r.width, 0);
  int sx = 0, sy = 0;
  EXPECT_FALSE(h->GetScreenPoint(nullptr, 1, 1, sx, sy));
  h->Release();
  EXPECT_TRUE(host->calls->empty());
}

}  // namespace
}  // namespace zel::test::web

namespace zel::test::web {
namespace {

TEST_F(ViewObject, LoadUrlWithoutASymbolLoadsTheEmptyUrl) {
  ASSERT_EQ(zel_cef_startup(), 0);
  make();
  ZelCefClient *client = zel::web::zelcefbrowserClient(browser);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(object_method(browser, gensym("loadurl"), nullptr), nullptr);
  // The first load makes the browser, off-screen since the instance has no
  // render mode, sized by the host.
  ASSERT_TRUE(ui::pumpUntil([client] { return client->browser() != nullptr; }, 10000));
  ZelWebViewInfo info{};
  ASSERT_EQ(zel::web::engine().view_info(client->browser(), &info), 0);
  EXPECT_EQ(info.offscreen, 1);
  // The size may arrive later than the browser itself; 320 is the host's 320.4 rounded.
  EXPECT_TRUE(ui::pumpUntil([&] { return zel::web::engine().view_info(client->browser(), &info) == 0 && info.width == 320; }, 5000));
  char *uri = zel::web::engine().view_uri(client->browser());
  EXPECT_TRUE(uri == nullptr || std::string(uri).empty() || std::string(uri) == "about:blank") << uri;
  free(uri);
  // Taken while the client can still be reached; after the free it is only a key for the look-up.
  void *view = client->browser();
  object_free(browser);
  browser = nullptr;
  // The browser closes after the free.
  EXPECT_TRUE(ui::pumpUntil([view] { return zel::web::clientForView(view) == nullptr; }, 5000));
}

TEST_F(ViewObject, FreedInTheMiddleOfALoadNothingMoreReachesTheHost) {
  ASSERT_EQ(zel_cef_startup(), 0);
  make();
  ZelCefClient *client = zel::web::zelcefbrowserClient(browser);
  client->LoadUrl(fixtureUri("red.html").c_str());
  // Waiting only until the browser exists, not until the page is loaded, puts the free inside the
  // load.
  ASSERT_TRUE(ui::pumpUntil([client] { return client->browser() != nullptr; }, 10000));
  void *view = client->browser();
  object_free(browser);
  browser = nullptr;
  // Counted after the free, so calls made up to then are allowed and one more is not.
  const size_t calls = host->calls->size();
  // The closing view's late frames and questions find a handler without owner.
  EXPECT_TRUE(ui::pumpUntil([view] { return zel::web::clientForView(view) == nullptr; }, 5000));
  // Gives late frames time to arrive after the view's entry is gone.
  ui::pump(300);
  EXPECT_EQ(host->calls->size(), calls);
}

}  // namespace
}  // namespace zel::test::web
