// The browser client: views in the owner's render mode, loading and its
// notices, popups, page dialogs, find, edit commands, drags, page calls,
// closing, and a web process that goes away.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/alert_internal.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tests/web/web_testing.h"
#include "web/ZelCefClient.h"
#include "web/cef_startup.h"
#include "web/common/BridgeValue.h"
#include "zel/zel.h"

using zel::test::web::fixtureUri;
using zel::test::web::WebTest;
namespace ui = zel::test::ui;

namespace {

struct Owner {
  t_object ob;
  t_atom_long rendermode;
  std::vector<std::string> *notices;
  std::function<void(Owner *, const std::string &)> *onNotice;
};

int g_nativeSentinel = 0;

void record(Owner *x, const std::string &line) {
  x->notices->push_back(line);
  if (*x->onNotice) (*x->onNotice)(x, line);
}

void onLoadingState(Owner *x, long loading, long back, long forward) {
  record(x, "onloadingstatechange " + std::to_string(loading) + " " + std::to_string(back) + " " +
                std::to_string(forward));
}
void onAddress(Owner *x, const char *url) { record(x, std::string("onaddresschange ") + url); }
void onTitle(Owner *x, const char *title) { record(x, std::string("ontitlechange ") + title); }
void onLoadStart(Owner *x) { record(x, "onloadstart"); }
void onLoadEnd(Owner *x, long status) { record(x, "onloadend " + std::to_string(status)); }
void onFocus(Owner *x) { record(x, "ongotfocus"); }
void *onCursor(Owner *x, long cursor) {
  record(x, "oncursorchange " + std::to_string(cursor));
  return nullptr;
}
void nativeWindow(Owner *x, void **handle) {
  record(x, "nativewindow");
  if (handle) *handle = &g_nativeSentinel;
}
void freeOwner(Owner *x) {
  delete x->notices;
  delete x->onNotice;
}

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("webclientowner", nullptr, reinterpret_cast<method>(freeOwner), sizeof(Owner), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(onLoadingState), "onloadingstatechange", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(onAddress), "onaddresschange", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(onTitle), "ontitlechange", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(onLoadStart), "onloadstart", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(onLoadEnd), "onloadend", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(onFocus), "ongotfocus", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(onCursor), "oncursorchange", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(nativeWindow), "nativewindow", atomtype_cant, 0);
    class_addattr(k, attr_offset_new("rendermode", gensym("long"), 0, nullptr, nullptr, offsetof(Owner, rendermode)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

Owner *newOwner(t_atom_long mode) {
  auto *x = static_cast<Owner *>(object_alloc(ownerClass()));
  x->rendermode = mode;
  x->notices = new std::vector<std::string>();
  x->onNotice = new std::function<void(Owner *, const std::string &)>();
  return x;
}

// A box with the attribute "rendermode", the owner form of a browser box.
struct OwnerBox {
  t_jbox box;
  t_atom_long rendermode;
};

void *newOwnerBox(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<OwnerBox *>(object_alloc(class_findbyname(gensym("box"), s)));
  if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->rendermode = 1;
  jbox_ready(&x->box.ob);
  return x;
}

void ownerBoxClass() {
  static bool made = [] {
    t_class *k = class_new("webownerbox", reinterpret_cast<method>(newOwnerBox),
                           reinterpret_cast<method>(+[](OwnerBox *x) { jbox_free(&x->box.ob); }), sizeof(OwnerBox),
                           nullptr, atomtype_gimme, 0);
    jbox_initclass(k, 0);
    class_addattr(k,
                  attr_offset_new("rendermode", gensym("long"), 0, nullptr, nullptr, offsetof(OwnerBox, rendermode)));
    class_register(gensym("box"), k);
    return true;
  }();
  (void)made;
}

bool has(const Owner *x, const std::string &line) {
  for (const std::string &n : *x->notices)
    if (n == line) return true;
  return false;
}

bool hasPrefix(const Owner *x, const std::string &prefix) {
  for (const std::string &n : *x->notices)
    if (n.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

class Client : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    ASSERT_EQ(zel_cef_startup(), 0);
  }
  void TearDown() override {
    zel::platform::setAlertHook({});
    WebTest::TearDown();
  }
  // A client of the owner (or of none) whose view has arrived with the page.
  ZelCefClient *open(Owner *owner, const std::string &url) {
    auto *c = new ZelCefClient(nullptr, owner ? &owner->ob : nullptr);
    c->AddRef();
    c->LoadUrl(url.c_str());
    EXPECT_TRUE(ui::pumpUntil([c] { return c->browser() != nullptr; }, 10000));
    return c;
  }
  // Closes the view and waits until it is gone.
  void close(ZelCefClient *c) {
    c->CloseBrowser();
    EXPECT_TRUE(ui::pumpUntil([c] { return c->browser() == nullptr; }, 5000));
    c->Release();
  }
  std::string evaluate(ZelCefClient *c, const char *script) {
    char *text = zel::web::engine().evaluate(c->browser(), script, 5000);
    std::string s = text ? text : "(none)";
    free(text);
    return s;
  }
  bool waitForTitle(Owner *x, const std::string &title) {
    return ui::pumpUntil([&] { return has(x, "ontitlechange " + title); }, 10000);
  }
};

}  // namespace

TEST_F(Client, RenderModesGiveTheirKindOfView) {
  const struct {
    t_atom_long mode;
    int offscreen;
    unsigned int background;
  } rows[] = {
      {2, 1, 0x00FFFFFFu},
      {0, 1, 0xFFFFFFFFu},
      {1, 0, 0xFFFFFFFFu},
      {5, 0, 0xFFFFFFFFu},
  };
  static std::vector<std::pair<void *, unsigned long>> embedded;
  embedded.clear();
  ZelCefClient::s_embedNativeView = [](void *nativeView, unsigned long id) { embedded.emplace_back(nativeView, id); };
  for (const auto &r : rows) {
    embedded.clear();
    Owner *owner = newOwner(r.mode);
    ZelCefClient *c = open(owner, fixtureUri("plain.html"));
    ZelWebViewInfo info{};
    ASSERT_EQ(zel::web::engine().view_info(c->browser(), &info), 0) << r.mode;
    EXPECT_EQ(info.offscreen, r.offscreen) << r.mode;
    EXPECT_EQ(info.background, r.background) << r.mode;
    // Not in a patcher: the default size.
    EXPECT_EQ(info.width, 360) << r.mode;
    EXPECT_EQ(info.height, 240) << r.mode;
    if (!r.offscreen) {
      EXPECT_EQ(info.x, 0);
      EXPECT_EQ(info.y, 0);
      EXPECT_NE(info.window_id, 0u);
      // The plug goes into the native view the owner named.
      ASSERT_EQ(embedded.size(), 1u);
      EXPECT_EQ(embedded[0].first, &g_nativeSentinel);
      EXPECT_EQ(embedded[0].second, info.window_id);
    } else {
      EXPECT_TRUE(embedded.empty());
    }
    EXPECT_TRUE(has(owner, "nativewindow"));
    close(c);
    object_free(owner);
  }
  ZelCefClient::s_embedNativeView = nullptr;
}

TEST_F(Client, AnOnScreenBoxTakesItsWholePixelSizeInItsPatchersFirstView) {
  ownerBoxClass();
  t_dictionary *d = dictionary_sprintf("@defrect 100 100 600 500");
  t_atom a;
  atom_setobj(&a, d);
  auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
  freeobject(reinterpret_cast<t_object *>(d));
  ASSERT_NE(patcher, nullptr);
  object_method(patcher, gensym("vis"));
  ASSERT_TRUE(ui::pumpUntil([&] { return jpatcher_get_firstview(patcher) != nullptr; }, 5000));
  t_dictionary *box = dictionary_new();
  dictionary_appendsym(box, gensym("zelclass"), gensym("webownerbox"));
  t_atom r[4];
  const double v[4] = {10, 20, 400.7, 300.2};
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, v[i]);
  dictionary_appendatoms(box, gensym("patching_rect"), 4, r);
  t_dictionary *outer = dictionary_new();
  dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(box));
  t_atom in, out;
  atom_setobj(&in, outer);
  atom_setobj(&out, nullptr);
  jpatcher_newobject(patcher, 1, &in, &out);
  freeobject(reinterpret_cast<t_object *>(outer));
  auto *owner = static_cast<t_object *>(atom_getobj(&out));
  ASSERT_NE(owner, nullptr);

  auto *c = new ZelCefClient(nullptr, owner);
  c->AddRef();
  c->LoadUrl(fixtureUri("plain.html").c_str());
  ASSERT_TRUE(ui::pumpUntil([c] { return c->browser() != nullptr; }, 10000));
  ZelWebViewInfo info{};
  ASSERT_EQ(zel::web::engine().view_info(c->browser(), &info), 0);
  EXPECT_EQ(info.offscreen, 0);
  EXPECT_EQ(info.width, 400);
  EXPECT_EQ(info.height, 300);
  close(c);
  freeobject(patcher);
}

TEST_F(Client, WithoutAnOwnerTheViewIsOnScreenAndWhite) {
  ZelCefClient *c = open(nullptr, fixtureUri("plain.html"));
  ZelWebViewInfo info{};
  ASSERT_EQ(zel::web::engine().view_info(c->browser(), &info), 0);
  EXPECT_EQ(info.offscreen, 0);
  EXPECT_EQ(info.background, 0xFFFFFFFFu);
  EXPECT_EQ(info.width, 360);
  EXPECT_EQ(info.height, 240);
  close(c);
}

TEST_F(Client, LoadingReportsToTheOwner) {
  Owner *owner = newOwner(0);
  auto *c = new ZelCefClient(nullptr, &owner->ob);
  c->AddRef();
  const int before = zel::web::engine().view_count();
  c->LoadUrl(fixtureUri("client.html").c_str());
  // Nothing yet, even on the main thread.
  EXPECT_EQ(zel::web::engine().view_count(), before);
  EXPECT_EQ(c->browser(), nullptr);
  EXPECT_TRUE(owner->notices->empty());
  ASSERT_TRUE(waitForTitle(owner, "Client fixture"));
  ASSERT_TRUE(ui::pumpUntil([&] { return has(owner, "onloadingstatechange 0 0 0"); }, 10000));
  const std::vector<std::string> &n = *owner->notices;
  auto at = [&](const std::string &prefix) {
    for (size_t i = 0; i < n.size(); ++i)
      if (n[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
  };
  EXPECT_TRUE(has(owner, "onaddresschange " + fixtureUri("client.html")));
  ASSERT_GE(at("onloadstart"), 0);
  ASSERT_GE(at("onloadend "), 0);
  EXPECT_LT(at("onloadstart"), at("onloadend "));
  EXPECT_LT(at("onloadingstatechange 1"), at("onloadingstatechange 0"));
  EXPECT_GE(at("onloadingstatechange 1"), 0);
  // A second load goes to the same view.
  void *view = c->browser();
  c->LoadUrl(fixtureUri("plain.html").c_str());
  ASSERT_TRUE(ui::pumpUntil([&] { return has(owner, "onaddresschange " + fixtureUri("plain.html")); }, 10000));
  EXPECT_EQ(c->browser(), view);
  EXPECT_EQ(ZelCefClient::s_browserInstanceCount, 1);
  close(c);
  object_free(owner);
}

TEST_F(Client, TwoLoadsBeforeTheFirstViewArrivesLeaveOneView) {
  Owner *owner = newOwner(0);
  auto *c = new ZelCefClient(nullptr, &owner->ob);
  c->AddRef();
  const int before = zel::web::engine().view_count();
  c->DoLoadUrl(fixtureUri("plain.html"));
  c->DoLoadUrl(fixtureUri("client.html"));
  EXPECT_EQ(zel::web::engine().view_count(), before + 2);
  ASSERT_TRUE(ui::pumpUntil([&] { return c->browser() && zel::web::engine().view_count() == before + 1; }, 10000));
  EXPECT_EQ(ZelCefClient::s_browserInstanceCount, 1);
  char *uri = zel::web::engine().view_uri(c->browser());
  EXPECT_STREQ(uri, fixtureUri("client.html").c_str());
  free(uri);
  ui::pump(100);
  EXPECT_EQ(ZelCefClient::s_browserInstanceCount, 1);
  close(c);
  EXPECT_EQ(ZelCefClient::s_browserInstanceCount, 0);
  object_free(owner);
}

TEST_F(Client, APopupLoadsInTheSameViewAndIsLogged) {
  zel::test::LogCapture log("%l %v");
  Owner *owner = newOwner(0);
  ZelCefClient *c = open(owner, fixtureUri("popup.html"));
  void *view = c->browser();
  ASSERT_TRUE(waitForTitle(owner, "Client fixture"));
  EXPECT_EQ(c->browser(), view);
  EXPECT_EQ(zel::web::engine().view_count(), 1);
  const std::string lines = log.take();
  EXPECT_NE(lines.find("warning ZelCefClient::OnBeforePopup: Navigation to popups disabled for now. URL attempted was " +
                       fixtureUri("client.html")),
            std::string::npos)
      << lines;
  close(c);
  object_free(owner);
}

TEST_F(Client, PageDialogsAreTheProgramsAlerts) {
  std::vector<zel::platform::AlertRequest> asked;
  int answer = 1;
  zel::platform::setAlertHook([&](const zel::platform::AlertRequest &r) {
    asked.push_back(r);
    return answer;
  });
  const struct {
    const char *kind;
    int button;
    const char *title;
    const char *message;
  } rows[] = {
      {"alert", 1, "alert:undefined", "%s %d"},
      {"confirm", 2, "confirm:false", "Go on?"},
      {"confirm", 1, "confirm:true", "Go on?"},
  };
  for (const auto &r : rows) {
    asked.clear();
    answer = r.button;
    Owner *owner = newOwner(0);
    ZelCefClient *c = open(owner, fixtureUri("dialogs.html") + "#" + r.kind);
    EXPECT_TRUE(waitForTitle(owner, r.title)) << r.kind << " " << r.button;
    ASSERT_EQ(asked.size(), 1u) << r.kind;
    EXPECT_EQ(asked[0].message, r.message);
    if (std::strcmp(r.kind, "confirm") == 0) {
      EXPECT_EQ(asked[0].buttons[0], "OK");
      EXPECT_EQ(asked[0].buttons[1], "Cancel");
      EXPECT_EQ(asked[0].explanation, "");
    }
    close(c);
    object_free(owner);
  }
}

TEST_F(Client, APromptIsLeftToTheEngine) {
  int alerts = 0;
  zel::platform::setAlertHook([&](const zel::platform::AlertRequest &) {
    ++alerts;
    return 1;
  });
  Owner *owner = newOwner(0);
  ZelCefClient *c = open(owner, fixtureUri("dialogs.html#prompt"));
  ASSERT_TRUE(waitForTitle(owner, "Dialogs"));
  // WebKit's own prompt waits in the view for its user: the client neither
  // alerts nor answers for it, so the page is still waiting.
  ui::pump(1500);
  EXPECT_EQ(alerts, 0);
  EXPECT_FALSE(hasPrefix(owner, "ontitlechange prompt:"));
  close(c);
  object_free(owner);
}

TEST_F(Client, FindCountsMovesAndStops) {
  Owner *owner = newOwner(0);
  ZelCefClient *c = open(owner, fixtureUri("client.html"));
  ASSERT_TRUE(waitForTitle(owner, "Client fixture"));
  ASSERT_TRUE(ui::pumpUntil([&] { return has(owner, "onloadingstatechange 0 0 0"); }, 10000));
  const char *where = "(function () { const s = window.getSelection(); "
                      "return s.rangeCount ? s.anchorNode.parentNode.id : 'none'; })()";
  c->Find("apple", true, false, false);
  ASSERT_TRUE(ui::pumpUntil([&] { return c->findMatchCount() == 3; }, 5000)) << c->findMatchCount();
  ASSERT_TRUE(ui::pumpUntil([&] { return evaluate(c, where) == "one"; }, 3000)) << evaluate(c, where);
  c->Find("apple", true, false, true);
  ASSERT_TRUE(ui::pumpUntil([&] { return evaluate(c, where) == "two"; }, 3000)) << evaluate(c, where);
  c->Find("apple", false, false, true);
  ASSERT_TRUE(ui::pumpUntil([&] { return evaluate(c, where) == "one"; }, 3000)) << evaluate(c, where);
  // Backwards from the first wraps to the last.
  c->Find("apple", false, false, true);
  ASSERT_TRUE(ui::pumpUntil([&] { return evaluate(c, where) == "three"; }, 3000)) << evaluate(c, where);
  // Matching case finds only one.
  c->Find("APPLE", true, true, false);
  ASSERT_TRUE(ui::pumpUntil([&] { return c->findMatchCount() == 1; }, 5000)) << c->findMatchCount();
  c->Find("", true, false, false);
  EXPECT_EQ(c->findMatchCount(), 0);
  ui::pump(200);
  EXPECT_EQ(c->findMatchCount(), 0);
  // After the end, a "next" of the same text is a new search.
  c->Find("apple", true, false, true);
  ASSERT_TRUE(ui::pumpUntil([&] { return c->findMatchCount() == 3; }, 5000)) << c->findMatchCount();
  ASSERT_TRUE(ui::pumpUntil([&] { return evaluate(c, where) == "one"; }, 3000)) << evaluate(c, where);
  close(c);
  object_free(owner);
}

TEST_F(Client, SelectAllThenCopyPutsThePageOnTheClipboard) {
  Owner *owner = newOwner(0);
  ZelCefClient *c = open(owner, fixtureUri("client.html"));
  ASSERT_TRUE(waitForTitle(owner, "Client fixture"));
  ASSERT_TRUE(ui::pumpUntil([&] { return has(owner, "onloadingstatechange 0 0 0"); }, 10000));
  c->SelectAll();
  c->Copy();
  std::string text;
  ASSERT_TRUE(ui::pumpUntil(
      [&] {
        char *t = zel::web::engine().clipboard_text();
        text = t ? t : "";
        free(t);
        return text.find("Apple pie.") != std::string::npos;
      },
      5000))
      << text;
  EXPECT_NE(text.find("An apple a day."), std::string::npos);
  close(c);
  object_free(owner);
}

TEST_F(Client, DraggedFilesAreStoredAsEscapedJson) {
  zel::test::TempFolder folder;
  ASSERT_TRUE(folder.write("a.txt", "x"));
  ASSERT_TRUE(folder.write("q\"uote.txt", "x"));
  auto *c = new ZelCefClient(nullptr, nullptr);
  c->AddRef();
  EXPECT_FALSE(c->OnDragEnter({folder.file("a.txt"), "no folder here"}, true));
  EXPECT_EQ(c->draggedFiles(), "[ { \"kind\" : \"file\", \"path\" : \"" + folder.file("a.txt") + "\" } ]");
  // Text leaves the record as it was.
  c->OnDragEnter({"some text"}, false);
  EXPECT_EQ(c->draggedFiles(), "[ { \"kind\" : \"file\", \"path\" : \"" + folder.file("a.txt") + "\" } ]");
  // A quote in a name stays inside its string.
  c->OnDragEnter({folder.file("q\"uote.txt")}, true);
  EXPECT_EQ(c->draggedFiles(), "[ { \"kind\" : \"file\", \"path\" : \"" + folder.path() + "/q\\\"uote.txt\" } ]");
  c->Release();
  EXPECT_EQ(zel::web::draggedFilesJson({{"a\\b\n", false}}), "[ { \"kind\" : \"folder\", \"path\" : \"a\\\\b\\n\" } ]");
}

TEST_F(Client, PageCallsCarryTheIdTheNameAndTheAtoms) {
  zel::web::BridgeValue none = ZelCefClient::pageCallArguments(7, gensym("f"), 0, nullptr);
  ASSERT_EQ(none.type(), zel::web::BridgeType::List);
  EXPECT_EQ(zel::web::CefValueToString(none), "[7, \"f\"]");
  t_atom atoms[2];
  atom_setlong(&atoms[0], 3);
  atom_setsym(&atoms[1], gensym("x"));
  EXPECT_EQ(zel::web::CefValueToString(ZelCefClient::pageCallArguments(8, gensym("g"), 2, atoms)),
            "[8, \"g\", 3, \"x\"]");

  zel::test::LogCapture log("%l %v");
  auto *c = new ZelCefClient(nullptr, nullptr);
  c->AddRef();
  c->SendMessage(1, gensym("f"), 0, nullptr);
  char expected[128];
  std::snprintf(expected, sizeof expected, "error ZelCefClient::SendMessage: m_browser is nullptr, this=%p\n",
                static_cast<void *>(c));
  EXPECT_NE(log.take().find(expected), std::string::npos);
  c->Release();
}

TEST_F(Client, ClosingTheLastBrowserCompletesTheQuitOnce) {
  Owner *owner = newOwner(0);
  ZelCefClient *a = open(owner, fixtureUri("plain.html"));
  ZelCefClient *b = open(owner, fixtureUri("plain.html"));
  EXPECT_EQ(ZelCefClient::s_browserInstanceCount, 2);
  static int completions = 0;
  completions = 0;
  zel_cef_preparetoquit([] { ++completions; });
  close(a);
  EXPECT_EQ(completions, 0);
  close(b);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(ZelCefClient::s_browserInstanceCount, 0);
  ZelCefClient *again = open(owner, fixtureUri("plain.html"));
  close(again);
  EXPECT_EQ(completions, 1);
  object_free(owner);
}

TEST_F(Client, AKilledWebProcessIsReportedAndTheViewStays) {
  zel::test::TestConsole console;
  Owner *owner = newOwner(0);
  ZelCefClient *c = open(owner, fixtureUri("plain.html"));
  ASSERT_TRUE(ui::pumpUntil([&] { return has(owner, "onloadingstatechange 0 0 0"); }, 10000));
  void *view = c->browser();
  zel::web::engine().terminate(view);
  ASSERT_TRUE(ui::pumpUntil(
      [&] {
        for (const auto &line : console.lines())
          if (line.text.find("Zel CEF Helper was killed") != std::string::npos && line.source == &owner->ob)
            return true;
        return false;
      },
      5000));
  EXPECT_EQ(c->browser(), view);
  close(c);
  object_free(owner);
}

TEST_F(Client, CursorChangesGoStraightToTheOwnersMethod) {
  Owner *owner = newOwner(0);
  auto *c = new ZelCefClient(nullptr, &owner->ob);
  c->AddRef();
  // The owner answers null: not handled, the engine keeps its cursor.
  EXPECT_FALSE(c->OnCursorChange(static_cast<int>(juce::MouseCursor::PointingHandCursor)));
  ASSERT_EQ(owner->notices->size(), 1u);
  EXPECT_EQ((*owner->notices)[0], "oncursorchange " + std::to_string(juce::MouseCursor::PointingHandCursor));
  c->setOwner(nullptr);
  EXPECT_FALSE(c->OnCursorChange(static_cast<int>(juce::MouseCursor::IBeamCursor)));
  EXPECT_EQ(owner->notices->size(), 1u);
  c->Release();
  object_free(owner);
}

TEST_F(Client, ANoticeCausedInsideANoticeComesAfterIt) {
  Owner *owner = newOwner(0);
  auto *c = new ZelCefClient(nullptr, &owner->ob);
  c->AddRef();
  *owner->onNotice = [c](Owner *, const std::string &line) {
    if (line == "onaddresschange file:///x") c->OnTitleChange("inner");
  };
  c->OnAddressChange("file:///x");
  ASSERT_EQ(owner->notices->size(), 2u);
  EXPECT_EQ((*owner->notices)[0], "onaddresschange file:///x");
  EXPECT_EQ((*owner->notices)[1], "ontitlechange inner");
  *owner->onNotice = nullptr;
  c->Release();
  object_free(owner);
}
