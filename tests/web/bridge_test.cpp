// The program's side of the page bridge with jweb boxes in real patchers
// under Xvfb: what every request answers and sends to the box, its owner and
// the console, what the box's messages send to the page, the bindings' life
// across loads, the chooser, and pages whose scripts call ZelAPI and zel.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/interface_defaults.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tests/web/web_testing.h"
#include "uikit/jdialog.h"
#include "web/ZelCefClient.h"
#include "web/ZelCefJSBindingsBrowserProcess.h"
#include "web/common/bridge_messages.h"
#include "web/jweb.h"
#include "web/webengine_testing.h"
#include "zel/host/method.h"
#include "zel/jcolor.h"
#include "zel/jdialog.h"
#include "zel/value_registry.h"
#include "zel_version.h"

namespace zel::test::web {
namespace {

using zel::web::BridgeDictionary;
using zel::web::BridgeList;
using zel::web::BridgeValue;
using zel::web::CefListValueToString;
namespace msg = zel::web::msg;

BridgeValue I(int v) { return BridgeValue::integer(v); }
BridgeValue Str(const std::string &s) { return BridgeValue::string(s); }
// Nested calls mirror the messages of a page. L({I(5), Str("outlet"), L({I(1)})}) is a query with
// id 5, the request name and an inner argument list, while L({}) is an empty list and differs from
// BridgeValue::null(), which some tests pass in place of one.
BridgeValue L(std::initializer_list<BridgeValue> items) {
  auto l = BridgeList::create();
  for (const BridgeValue &v : items) l->append(v);
  return BridgeValue::list(l);
}
BridgeValue D(std::initializer_list<std::pair<const char *, BridgeValue>> entries) {
  auto d = BridgeDictionary::create();
  for (const auto &e : entries) d->set(e.first, e.second);
  return BridgeValue::dictionary(d);
}

// An object atom prints as a fixed mark because its address differs from run to run. Floats go
// through %g, so 2.5 reads "2.5" but a whole float looks like a long: 1.0 and 1 both give "1".
// Returning the buffer copies it into the string before it goes out of scope.
std::string atomText(const t_atom &a) {
  char b[64];
  switch (atom_gettype(&a)) {
    case atomtype_long: std::snprintf(b, sizeof b, "%ld", (long)atom_getlong(&a)); return b;
    case atomtype_float: std::snprintf(b, sizeof b, "%g", atom_getfloat(&a)); return b;
    case atomtype_sym: return atom_getsym(&a)->s_name;
    case atomtype_obj: return "<object>";
    default: return "?";
  }
}

// The blank goes before each atom but the first, so no atoms give an empty string. The "anything"
// method relies on that to log a bare selector without a trailing blank.
std::string join(long argc, const t_atom *argv) {
  std::string out;
  for (long i = 0; i < argc; ++i) out += (i ? " " : "") + atomText(argv[i]);
  return out;
}

// What the box's outlet sends, a line each; a "dictionary" and a name is
// looked up while the call lasts.
struct Recorder {
  // The object header has to stay the first member, since the object functions treat the block
  // from object_alloc as a t_object at the same address.
  t_object ob;
  // The vectors belong to the fixture and are only pointed at. object_alloc hands out plain memory
  // without running C++ constructors, so a vector held here by value would never be constructed.
  std::vector<std::string> *log;
  std::vector<std::string> *resolved;
  std::vector<t_object *> *contexts;
  std::vector<t_atom_long> *contextKinds;
  // Set by a test to have recordList delete this box in the middle of the outlet call; null for
  // ordinary recording.
  t_object *freeOnList;
};

void recordList(Recorder *r, t_symbol *, long argc, t_atom *argv) {
  if (!r->log) return;
  r->log->push_back("list " + join(argc, argv));
  // Read during the call, as the context is the one current while the box sends. A list sent
  // without a context adds nothing here, so contexts can be shorter than the log.
  if (t_eventcontext *ec = eventcontext_get()) {
    r->contexts->push_back(ec->ec_object);
    r->contextKinds->push_back(ec->ec_class);
  }
  // The loop stops one atom early because a name has to follow the word. For "1 dictionary u" it
  // matches at index 1 and takes the name from index 2; a lone "dictionary" is never looked up.
  for (long i = 0; i + 1 < argc; ++i) {
    if (atom_getsym(argv + i) != gensym("dictionary")) continue;
    t_symbol *name = atom_getsym(argv + i + 1);
    t_object *d = dictobj_findregistered_retain(name);
    if (!d) continue;
    t_atom_long a = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(d), gensym("a"), &a);
    r->resolved->push_back(std::string(name->s_name) + " a=" + std::to_string((long)a));
    // The lookup retained the dictionary. Without this release the recorder would hold a reference
    // of its own, and the tests that expect the name to be gone after the call could not pass.
    dictobj_release(d);
  }
  // As a patcher script deleting the box that sent the list.
  if (t_object *box = r->freeOnList) {
    // Cleared before the deletion, so a further list arriving from here on cannot delete the same
    // box twice. The box pointer survives in the local variable.
    r->freeOnList = nullptr;
    jpatcher_deleteobj(jbox_get_patcher(box), box);
  }
}

t_class *recorderClass() {
  // The static makes the class once per process, and every test after the first gets the same one.
  // Registering it again for each test would repeat the class name.
  static t_class *c = [] {
    t_class *k = class_new("bridgerecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Recorder *r, t_atom_long n) {
                      if (r->log) r->log->push_back("int " + std::to_string((long)n));
                    }),
                    "int", atomtype_long, 0);
    class_addmethod(k, zel::asMethod(recordList), "list", atomtype_gimme, 0);
    // Takes the messages that are neither an int nor a list, such as "onloadend 0" and "title
    // bridge". These selector-first lines are what heard() waits for, so their format must match
    // the strings in the tests.
    class_addmethod(k, zel::asMethod(+[](Recorder *r, t_symbol *s, long argc, t_atom *argv) {
                      if (!r->log) return;
                      const std::string rest = join(argc, argv);
                      r->log->push_back(std::string(s->s_name) + (rest.empty() ? "" : " " + rest));
                    }),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The box's owner: what it got as "retval" and "send".
struct Owner {
  t_object ob;
  std::vector<std::string> *log;
};

// Both methods are registered with atomtype_cant and take plain C arguments, not a selector and
// atoms. The id of "retval" therefore comes apart from its values: id 7 with the one atom "result"
// is logged as "retval 7 result".
t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("bridgeowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *o, t_atom_long id, long argc, t_atom *argv) {
                      if (o->log) o->log->push_back("retval " + std::to_string((long)id) + " " + join(argc, argv));
                    }),
                    "retval", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *o, long argc, t_atom *argv) {
                      if (o->log) o->log->push_back("send " + join(argc, argv));
                    }),
                    "send", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Stands in for the application object, with its colour theme attribute.
struct App {
  t_object ob;
  t_symbol *colortheme;
};

// The attribute is stored straight in the colortheme field through its offset. Tests change it
// with object_attr_setsym and not by writing the field, because the box has to be notified of the
// change.
t_class *appClass() {
  static t_class *c = [] {
    t_class *k = class_new("bridgetestapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    class_addattr(k, attr_offset_new("colortheme", gensym("symbol"), 0, nullptr, nullptr, offsetof(App, colortheme)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Arguments are kept as text so that a test can compare a whole nested answer with one string
// literal.
struct SentMessage {
  std::string name;
  std::string args;  // the list's text form
};

// The chooser's stand-in: the files it answers, or a cancel.
struct Chooser {
  // cancel wins over files, and opened also counts cancelled calls. whileOpen runs before either
  // is looked at, which lets a test act as the page does while the dialog is up.
  std::vector<juce::File> files;
  bool cancel = false;
  int opened = 0;
  std::function<void()> whileOpen;
};
// The panel table holds plain function pointers, which cannot capture a chooser, so chooseMultiple
// reaches it through this global. It must be set before a request can open a panel, as the
// function uses it unchecked.
Chooser *g_chooser = nullptr;

// A cancel returns 1 and leaves the caller's list pointer as it was; otherwise the files go out
// through it in the order given and the result is 0.
short chooseMultiple(const char *, short, t_linklist **list, void *, const t_fourcc *, long, long) {
  ++g_chooser->opened;
  if (g_chooser->whileOpen) g_chooser->whileOpen();
  if (g_chooser->cancel) return 1;
  juce::Array<juce::File> chosen;
  for (const juce::File &f : g_chooser->files) chosen.add(f);
  *list = zel::uikit::dialogs::listOfChosen(chosen);
  return 0;
}

// Tests push a page message in with deliver() and read two results: what the program sent to the
// page, collected in sent by an observer and fetched with take(), and what the box sent from its
// outlet, collected in out by a Recorder. Tests with page scripts go the whole way round and read
// the page's reply from its title, which arrives in out as well.
class BrowserBridge : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    // Installed before the patcher is created and removed only after it has been freed, so it is
    // there for the patcher's whole life.
    zelpatcher_set_interface(&patcherServices);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    app = static_cast<App *>(object_alloc(appClass()));
    app->colortheme = gensym("light");
    // The symbol's object slot is shared by the whole process. Its old content is kept here and
    // put back in TearDown, so later tests find what was there before.
    previousApp = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &app->ob;
    const std::string fixtures = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/web";
    short id = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname((fixtures + "/bridge.html").c_str(), &id, name) == 0 && id) path_setdefault(id, 0);
    // The observer watches without holding messages back, so scripts in the page still get their
    // answers while it is installed. It captures the fixture and must be removed before the
    // fixture goes.
    zel::web::setBridgeSendObserverForTests([this](void *, const std::string &n, const BridgeList &args) {
      sent.push_back({n, CefListValueToString(&args)});
    });
  }
  void TearDown() override {
    // Taken off first, so that messages sent while the view and the box close no longer write to
    // sent.
    zel::web::setBridgeSendObserverForTests(nullptr);
    zel::uikit::dialogs::installPanels(nullptr);
    g_chooser = nullptr;
    // The view goes before the patcher it shows, and pumping after each lets pending work finish
    // while the objects below still exist. The check covers a view that is already gone.
    if (pv && !object_isnogood(pv)) freeobject(pv);
    pump(100);
    if (patcher) freeobject(patcher);
    pump(200);
    // Freed only after the patcher, because the box's outlet is connected to the recorder for as
    // long as the box lives.
    if (recorder) freeobject(&recorder->ob);
    recorder = nullptr;
    // Restored before the app object is freed, so the symbol never points at a dead object.
    gensym("zel")->s_thing = static_cast<t_object *>(previousApp);
    freeobject(&app->ob);
    zelpatcher_set_interface(nullptr);
    WebTest::TearDown();
  }

  // A jweb box showing the bridge page in a locked view.
  t_object *open(const char *page = "file://bridge.html") {
    box = newObjectFromJson(patcher, R"({"box":{"zelclass":"jweb","patching_rect":[10,10,300,200]}})");
    // client() casts the box to t_cweb without a check, so a box of another class has to be
    // refused here. Every failure in this method returns null, and the tests stop on it with
    // ASSERT_NE.
    if (!box || object_class(box) != zel::web::cwebClass()) return nullptr;
    recorder = static_cast<Recorder *>(object_alloc(recorderClass()));
    recorder->log = &out;
    recorder->resolved = &resolved;
    recorder->contexts = &contexts;
    recorder->contextKinds = &contextKinds;
    recorder->freeOnList = nullptr;
    // Connected before the page is read: the waits below listen for "onloadend 0" and the title,
    // which come out of this outlet and would otherwise be missed.
    outlet_add(outlet_nth(box, 0), recorder);
    t_atom a;
    atom_setobj(&a, patcher);
    pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(pv, gensym("vis"));
    object_attr_setlong(pv, gensym("locked"), 1);
    pump(100);
    send(box, "read", page);
    if (!heard("onloadend 0")) return nullptr;
    // The page's own title may come after its load's end.
    if (std::string(page) == "file://bridge.html" && !heard("title bridge")) return nullptr;
    // Tests start with an empty log, so they can compare out as a whole and cannot match a line
    // left from loading the page.
    out.clear();
    return box;
  }
  // Valid only while the box lives. A test that deletes its box has to fetch the client first and
  // hold its own reference.
  ZelCefClient *client() const { return reinterpret_cast<t_cweb *>(box)->client; }

  // A message from the page, as the client hands it over.
  bool deliver(const char *name, const BridgeValue &args) {
    // The return value is the handled flag. Program answers are sent before this returns, so a
    // test can call take() straight after it without pumping.
    return client()->OnProcessMessageReceived(client()->browser(), name, args);
  }
  std::vector<SentMessage> take() {
    // A moved-from vector is left in an unspecified state, so it is cleared explicitly to make the
    // next take() start from nothing.
    std::vector<SentMessage> s = std::move(sent);
    sent.clear();
    return s;
  }

  // The queues are drained on both sides of the event loop: queued work can cause window events,
  // and handling those can queue more work.
  static void pump(int ms) {
    zel::test::drainQueues();
    zel::test::ui::pump(ms);
    zel::test::drainQueues();
  }
  // Each poll drains the queues before testing, as the condition usually depends on output that
  // queued work produces. The result is false once the time is up.
  static bool until(const std::function<bool()> &condition, int ms) {
    return zel::test::ui::pumpUntil(
        [&] {
          zel::test::drainQueues();
          return condition();
        },
        ms);
  }
  // Searches everything logged so far, so a line that came before the call also counts. Clear out
  // before waiting for a line that may already have appeared, as is done ahead of a second page
  // load.
  bool heard(const std::string &line, int ms = 10000) {
    return until(
        [&] {
          for (const std::string &l : out)
            if (l == line) return true;
          return false;
        },
        ms);
  }
  // The page's report: its title.
  bool reported(const std::string &text, int ms = 10000) { return heard("title " + text, ms); }
  void script(const std::string &js) { send(box, "executejavascript", js); }
  // The whole argument becomes a single symbol, blanks and quotes included, so a script reaches
  // the box in one piece and is not split into atoms.
  void send(t_object *b, const char *selector, const std::string &arg) {
    t_atom a;
    atom_setsym(&a, gensym(arg.c_str()));
    object_method_typed(b, gensym(selector), 1, &a, nullptr);
  }
  // A box message of the selector and atoms.
  void boxMessage(const char *selector, std::vector<t_atom> atoms) {
    object_method_typed(box, gensym(selector), static_cast<long>(atoms.size()), atoms.data(), nullptr);
  }
  static t_atom sym(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  static t_atom num(long n) {
    t_atom a;
    atom_setlong(&a, n);
    return a;
  }
  // A dictionary registered under the name, with "a" 1 and "b" "two".
  t_object *registered(const char *name) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    dictionary_appendsym(d, gensym("b"), gensym("two"));
    t_symbol *n = gensym(name);
    // Each registration is noted so that releaseRegistered can give it back. A test may also do
    // that midway, to make the name unknown again.
    t_object *r = dictobj_register(reinterpret_cast<t_object *>(d), &n);
    registeredDicts.push_back(r);
    return r;
  }
  // A theme colour of that id.
  static void themeColour(const char *id) {
    // The id is pasted into the JSON as it is, so it must not contain quotes or backslashes. The
    // dictionary is only needed for the call and is freed after it.
    t_dictionary *d = dictionaryFromJson(std::string(R"({"id":")") + id +
                                         R"(","oncolor":[0.25,0.5,0.75,1.0],"label":"Bridge","category":"Patching"})");
    jcolor_fromdictionary(d, 1);
    object_free(d);
  }
  void releaseRegistered() {
    for (t_object *d : registeredDicts) dictobj_release(d);
    registeredDicts.clear();
  }

  zelapp_zelpatcher_interface patcherServices;
  t_object *patcher = nullptr;
  t_object *pv = nullptr;
  t_object *box = nullptr;
  Recorder *recorder = nullptr;
  App *app = nullptr;
  void *previousApp = nullptr;
  std::vector<std::string> out;
  std::vector<std::string> resolved;
  std::vector<t_object *> contexts;
  std::vector<t_atom_long> contextKinds;
  std::vector<SentMessage> sent;
  std::vector<t_object *> registeredDicts;
};

// ---- dispatch

TEST_F(BrowserBridge, EveryQueryIsAnsweredOnceWithItsIdAndTheSuccessFlag) {
  ASSERT_NE(open(), nullptr);
  TestConsole console;
  // Ids 5 and 6 succeed; the others have an unknown name, an empty name or no argument list. The
  // failures must be answered too, under their own ids, or a page waiting for that id would never
  // hear back.
  const struct {
    BridgeValue args;
    const char *answer;
  } cases[] = {
      {L({I(5), Str("outlet"), L({I(1)})}), "[5, true, null]"},
      {L({I(6), Str("post"), L({Str("x")})}), "[6, true, null]"},
      {L({I(7), Str("nosuchrequest"), L({I(1)})}), "[7, false, null]"},
      {L({I(8), Str(""), BridgeValue::null()}), "[8, false, null]"},
      {L({I(9), Str("outlet"), BridgeValue::null()}), "[9, false, null]"},
      {L({I(10), Str("post"), BridgeValue::null()}), "[10, false, null]"},
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(deliver(msg::kSendQueryToBrowser, c.args));
    // Fetched inside the loop so that each query is matched with its own single answer. A late or
    // doubled one would show up as a wrong count.
    const std::vector<SentMessage> got = take();
    ASSERT_EQ(got.size(), 1u) << c.answer;
    EXPECT_EQ(got[0].name, msg::kSendQueryToRenderer);
    EXPECT_EQ(got[0].args, c.answer);
  }
  // The query without an argument list posted nothing.
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0].text, "\"x\"");
}

TEST_F(BrowserBridge, TheHandledFlagsOfEveryMessage) {
  ASSERT_NE(open(), nullptr);
  Chooser chooser;
  // The two dialog requests below do reach the panel function, and cancelling makes them return at
  // once without needing any files.
  chooser.cancel = true;
  g_chooser = &chooser;
  const zel::uikit::dialogs::PanelFunctions panels{nullptr, nullptr, chooseMultiple, nullptr};
  zel::uikit::dialogs::installPanels(&panels);
  const struct {
    const char *name;
    BridgeValue args;
    bool handled;
  } cases[] = {
      {msg::kSendQueryToBrowser, L({I(1), Str("nosuch"), BridgeValue::null()}), true},
      {msg::kGetDictCall, L({I(1), Str("nothere")}), true},
      {msg::kGetDictCall, L({Str("refused")}), true},
      {msg::kSetDictCall, L({Str("nothere"), D({})}), true},
      {msg::kOutletCall, L({I(1)}), true},
      {msg::kBindInletCall, L({I(1), Str("x")}), true},
      {msg::kGetZelVersionCall, L({I(1)}), true},
      {msg::kGetDraggedFilesCall, L({I(1)}), true},
      {msg::kGetDraggedFilesCall, L({I(1), I(2)}), false},
      {msg::kGetDroppedFilesCall, L({I(1)}), true},
      {msg::kGetDroppedFilesCall, L({}), false},
      {msg::kOpenFileDialogCall, L({I(1)}), true},
      {msg::kOpenFolderDialogCall, L({I(1)}), true},
      {msg::kGetThemeCall, L({I(1)}), true},
      {msg::kGetThemeCall, L({I(1), I(2)}), true},
      {msg::kV8MessageReturnValue, L({I(1), Str("r")}), false},
      {msg::kSendCall, L({Str("hello")}), false},
      {msg::kOnThemeChangeCall, L({I(1)}), false},
      {"zel_nosuchthing_call", L({I(1)}), false},
      {msg::kSendQueryToRenderer, L({I(1), BridgeValue::boolean(true), BridgeValue::null()}), false},
  };
  // Asks the bindings directly and not through the client, so the flags are theirs alone. The flag
  // is not the same as being answered: a theme request with two arguments is handled but gets no
  // answer, while dragged files with two arguments are not handled.
  for (const auto &c : cases)
    EXPECT_EQ(client()->bindings()->OnProcessMessageReceived(client()->browser(), c.name, c.args), c.handled)
        << c.name << " " << CefListValueToString(c.args.getList().get());
}

TEST_F(BrowserBridge, EveryRequestRunsInAnEventContextOfTheBox) {
  // The same outlet request goes in once as a direct call and once wrapped in a query, as both
  // routes have to set up the context with the box as its object.
  ASSERT_NE(open(), nullptr);
  deliver(msg::kOutletCall, L({I(1), Str("a")}));
  deliver(msg::kSendQueryToBrowser, L({I(1), Str("outlet"), L({I(2), Str("b")})}));
  EXPECT_EQ(out, (std::vector<std::string>{"list 1 a", "list 2 b"}));
  EXPECT_EQ(contexts, (std::vector<t_object *>{box, box}));
  EXPECT_EQ(contextKinds, (std::vector<t_atom_long>{0, 0}));
}

// ---- queries

TEST_F(BrowserBridge, GetDictOfAnUnknownNameFailsAsAQueryButAnswersEmptyAsARequest) {
  ASSERT_NE(open(), nullptr);
  deliver(msg::kSendQueryToBrowser, L({I(1), Str("getDict"), L({Str("bridge_nothere")})}));
  deliver(msg::kGetDictCall, L({I(2), Str("bridge_nothere")}));
  const std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].args, R"([1, false, "unknown dictionary bridge_nothere"])");
  EXPECT_EQ(got[1].name, msg::kV8Callback);
  EXPECT_EQ(got[1].args, "[2, true, {}]");
}

TEST_F(BrowserBridge, DictionaryQueriesReadAndReplaceRegisteredDictionaries) {
  ASSERT_NE(open(), nullptr);
  t_object *d = registered("bridge_d");
  deliver(msg::kSendQueryToBrowser, L({I(1), Str("getDict"), L({Str("bridge_d")})}));
  deliver(msg::kGetDictCall, L({I(2), Str("bridge_d")}));
  deliver(msg::kSendQueryToBrowser,
          L({I(3), Str("setDict"), L({Str("bridge_d"), D({{"c", I(3)}, {"list", L({I(1), Str("x")})}})})}));
  std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].args, R"([1, true, {"a" : 1, "b" : "two"}])");
  EXPECT_EQ(got[1].args, R"([2, true, {"a" : 1, "b" : "two"}])");
  EXPECT_EQ(got[2].args, R"([3, true, {"c" : 3, "list" : [1, "x"]}])");
  // The same object is read before and after setDict, so this also checks that the content is
  // replaced inside the registered dictionary and that existing pointers to it stay good.
  auto *kd = reinterpret_cast<t_dictionary *>(d);
  EXPECT_FALSE(dictionary_hasentry(kd, gensym("a"))) << "the whole content is replaced";
  t_atom_long c = 0;
  EXPECT_EQ(dictionary_getlong(kd, gensym("c"), &c), KERR_NONE);
  EXPECT_EQ(c, 3);
  // zel.setDict: no answer; an unknown name changes nothing.
  deliver(msg::kSetDictCall, L({Str("bridge_d"), D({{"e", I(5)}})}));
  deliver(msg::kSetDictCall, L({Str("bridge_nothere"), D({{"e", I(5)}})}));
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(dictionary_hasentry(kd, gensym("e")));
  // On success this lookup would retain the dictionary; as it is expected to find nothing, there
  // is nothing to release.
  EXPECT_EQ(dictobj_findregistered_retain(gensym("bridge_nothere")), nullptr);
  releaseRegistered();
}

TEST_F(BrowserBridge, DictionaryQueriesWithWrongArgumentsSayWhy) {
  ASSERT_NE(open(), nullptr);
  registered("bridge_d");
  // The bad getDict arguments are a number, an empty list and no list at all. For setDict a
  // missing value and a value that is not a dictionary share one message, while well-formed
  // arguments with an unknown name get a different one.
  const struct {
    BridgeValue args;
    const char *answer;
  } cases[] = {
      {L({I(1), Str("getDict"), L({I(4)})}), R"([1, false, "getDict: bad argument"])"},
      {L({I(2), Str("getDict"), L({})}), R"([2, false, "getDict: bad argument"])"},
      {L({I(3), Str("getDict"), BridgeValue::null()}), R"([3, false, "getDict: bad argument"])"},
      {L({I(4), Str("setDict"), L({Str("bridge_d")})}),
       R"([4, false, "setDict: bad arguments, needs name and dictionary value"])"},
      {L({I(5), Str("setDict"), L({Str("bridge_d"), I(1)})}),
       R"([5, false, "setDict: bad arguments, needs name and dictionary value"])"},
      {L({I(6), Str("setDict"), L({Str("bridge_nothere"), D({})})}), R"([6, false, "unknown dictionary bridge_nothere"])"},
  };
  for (const auto &c : cases) {
    deliver(msg::kSendQueryToBrowser, c.args);
    const std::vector<SentMessage> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args, c.answer);
  }
  releaseRegistered();
}

TEST_F(BrowserBridge, AnOutletQueryLendsItsDictionaryANameForTheOutletCallOnly) {
  ASSERT_NE(open(), nullptr);
  deliver(msg::kSendQueryToBrowser, L({I(1), Str("outlet"), L({I(1), D({{"a", I(2)}})})}));
  ASSERT_EQ(out.size(), 1u);
  const std::string prefix = "list 1 dictionary ";
  ASSERT_EQ(out[0].compare(0, prefix.size(), prefix), 0) << out[0];
  // The name is made up for the call, so the test cannot know it beforehand and cuts it out of the
  // logged line after the prefix. The recorder could look it up during the call, and afterwards it
  // must be gone.
  const std::string name = out[0].substr(prefix.size());
  EXPECT_EQ(resolved, (std::vector<std::string>{name + " a=2"}));
  EXPECT_EQ(dictobj_findregistered_retain(gensym(name.c_str())), nullptr);
}

TEST_F(BrowserBridge, ABoxFreedFromItsOutletReleasesTheNameOnce) {
  ASSERT_NE(open(), nullptr);
  ZelCefClient *c = client();
  void *view = c->browser();
  // Deleting the box would otherwise be free to take the client with it in the middle of its own
  // message handling. The extra reference keeps it alive for the checks below and is given back as
  // the last step.
  c->AddRef();
  recorder->freeOnList = box;
  c->OnProcessMessageReceived(view, msg::kSendQueryToBrowser,
                              L({I(1), Str("outlet"), L({I(1), D({{"a", I(2)}})})}));
  // The box was deleted during the call, so the pointer is dropped; client() and the other helpers
  // that use it must not be called from here on.
  box = nullptr;
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(resolved.size(), 1u);
  const std::string name = resolved[0].substr(0, resolved[0].find(' '));
  EXPECT_EQ(dictobj_findregistered_retain(gensym(name.c_str())), nullptr);
  // Still answered, to the view the query came from.
  const std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args, "[1, true, null]");
  EXPECT_EQ(c->owner(), nullptr);
  c->Release();
}

TEST_F(BrowserBridge, PostErrorAndWarnPassThePageTextAsText) {
  ASSERT_NE(open(), nullptr);
  TestConsole console;
  const std::string longText(5000, 'w');
  // These texts would be conversions if they were used as a printf format: %s would read an
  // argument that does not exist and %n would write through one. Arriving unchanged shows they are
  // passed as data.
  deliver(msg::kSendQueryToBrowser, L({I(1), Str("post"), L({Str("%s")})}));
  deliver(msg::kSendQueryToBrowser, L({I(2), Str("error"), L({Str("%d%n")})}));
  deliver(msg::kSendQueryToBrowser, L({I(3), Str("warn"), L({I(1), Str("a"), D({{"k", BridgeValue::real(2.5)}})})}));
  deliver(msg::kSendQueryToBrowser, L({I(4), Str("post"), L({Str(longText)})}));
  const std::vector<ConsoleLine> lines = console.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "\"%s\"");
  EXPECT_EQ(lines[0].kind, postkind_post);
  EXPECT_EQ(lines[0].source, nullptr);
  EXPECT_EQ(lines[1].text, "\"%d%n\"");
  EXPECT_EQ(lines[1].kind, postkind_error);
  EXPECT_EQ(lines[1].source, nullptr);
  // One argument is printed by itself, several as a list in brackets. Reals always get six
  // decimals, so 2.5 reads 2.500000.
  EXPECT_EQ(lines[2].text, R"([1, "a", {"k" : 2.500000}])");
  EXPECT_EQ(lines[2].kind, postkind_warning);
  // The console's cut stays.
  EXPECT_LE(lines[3].text.size(), 2048u);
  EXPECT_GT(lines[3].text.size(), 2000u);
  EXPECT_EQ(lines[3].text.substr(0, 5), "\"wwww");
}

// ---- window.zel requests

TEST_F(BrowserBridge, OutletRequestsSendTheirValuesAsTheyAre) {
  ASSERT_NE(open(), nullptr);
  // A single dictionary sends nothing on this route. Below, one integer goes out as an int message
  // and two or more values as a list. The front() in the failure text is evaluated only if the log
  // is not empty.
  deliver(msg::kOutletCall, L({D({{"a", I(2)}})}));
  EXPECT_TRUE(out.empty()) << out.front();
  deliver(msg::kOutletCall, L({I(1), Str("a")}));
  deliver(msg::kOutletCall, L({I(7)}));
  EXPECT_EQ(out, (std::vector<std::string>{"list 1 a", "int 7"}));
  EXPECT_TRUE(take().empty()) << "no answer";
}

TEST_F(BrowserBridge, ABoundInletHearsTheBoxMessageBeforeThePageHandlers) {
  ASSERT_NE(open(), nullptr);
  deliver(msg::kBindInletCall, L({I(3), Str("set")}));
  boxMessage("set", {num(1), num(2)});
  boxMessage("other", {num(9)});
  std::vector<SentMessage> got = take();
  // "set" makes two messages, first to its binding and then to the handlers, while the unbound
  // "other" makes just one. The false after the id is also what theme listeners get; one-time
  // answers carry true in that place.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].name, msg::kV8Callback);
  EXPECT_EQ(got[0].args, "[3, false, 1, 2]");
  EXPECT_EQ(got[1].name, msg::kOnAnything);
  EXPECT_EQ(got[1].args, R"(["set", 1, 2])");
  EXPECT_EQ(got[2].args, R"(["other", 9])");
  // Bound again: the new id answers.
  deliver(msg::kBindInletCall, L({I(8), Str("set")}));
  boxMessage("set", {num(5)});
  got = take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].args, "[8, false, 5]");
}

TEST_F(BrowserBridge, ADictionaryNameInABoxMessageReachesTheHandlersAsItsContent) {
  ASSERT_NE(open(), nullptr);
  deliver(msg::kBindInletCall, L({I(4), Str("foo")}));
  registered("bridge_d");
  boxMessage("foo", {num(1), sym("dictionary"), sym("bridge_d")});
  std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 2u);
  // The binding gets the atoms as they are, with the word and the name, while the handlers get the
  // two replaced by the content.
  EXPECT_EQ(got[0].args, R"([4, false, 1, "dictionary", "bridge_d"])");
  EXPECT_EQ(got[1].args, R"(["foo", 1, {"a" : 1, "b" : "two"}])");
  releaseRegistered();
  boxMessage("foo", {num(1), sym("dictionary"), sym("bridge_d")});
  // A last "dictionary" has no name after it.
  boxMessage("foo", {sym("dictionary")});
  got = take();
  // Each message gives a binding call and a handler call, so the handler calls are at 1 and 3.
  // With the name released, or with no name after the word, the atoms stay as plain text.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].args, R"(["foo", 1, "dictionary", "bridge_d"])");
  EXPECT_EQ(got[3].args, R"(["foo", "dictionary"])");
}

TEST_F(BrowserBridge, ASecondThemeListenerReplacesTheFirst) {
  ASSERT_NE(open(), nullptr);
  deliver(msg::kOnThemeChangeCall, L({I(3)}));
  EXPECT_TRUE(take().empty());
  deliver(msg::kOnThemeChangeCall, L({I(4)}));
  std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, msg::kRemoveV8Callback);
  // The first listener was registered silently, as there was none to remove. The second makes the
  // page drop id 3, and only id 4 hears the change that follows.
  EXPECT_EQ(got[0].args, "[3]");
  // The application's colour theme changes: the box tells the listener.
  object_attr_setsym(&app->ob, gensym("colortheme"), gensym("dark"));
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, msg::kV8Callback);
  // Just the first 11 characters are compared, "[4, false, ", because the rest is the whole theme.
  EXPECT_EQ(got[0].args.substr(0, 11), "[4, false, ") << got[0].args;
  // No argument clears the listener after removing it.
  deliver(msg::kOnThemeChangeCall, L({}));
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args, "[4]");
  // With the listener cleared, changing the theme back must not send anything.
  object_attr_setsym(&app->ob, gensym("colortheme"), gensym("light"));
  EXPECT_TRUE(take().empty());
}

TEST_F(BrowserBridge, TheThemeHoldsItsColoursSortedByIdAndTheStyleDefaults) {
  ASSERT_NE(open(), nullptr);
  // Added in reverse order on purpose, so that a theme listing its colours in the order they were
  // added would fail.
  themeColour("zz_bridge_last");
  themeColour("aa_bridge_first");
  deliver(msg::kGetThemeCall, L({I(1), I(2)}));
  EXPECT_TRUE(take().empty()) << "two arguments: no answer";
  deliver(msg::kGetThemeCall, L({I(6)}));
  const std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 1u);
  const std::string &text = got[0].args;
  EXPECT_EQ(text.substr(0, 10), "[6, true, ");
  EXPECT_NE(text.find("\"colors\" : ["), std::string::npos) << text.substr(0, 300);
  EXPECT_NE(text.find("\"styledefaults\" : {"), std::string::npos);
  const size_t first = text.find(R"("id" : "aa_bridge_first")");
  const size_t last = text.find(R"("id" : "zz_bridge_last")");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(first, last);
  // Every id in order.
  std::vector<std::string> ids;
  for (size_t at = text.find("\"id\" : \""); at != std::string::npos; at = text.find("\"id\" : \"", at + 1)) {
    // The key text searched for is 8 characters long, so the id starts 8 after the match and runs
    // to the next quote. Searching on from one past the match finds the following key.
    const size_t from = at + 8;
    ids.push_back(text.substr(from, text.find('"', from) - from));
  }
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_NE(text.find(R"("oncolor" : [0.250000, 0.500000, 0.750000, 1.000000])"), std::string::npos);
}

TEST_F(BrowserBridge, DraggedFilesStayAndDroppedFilesAreReadOnce) {
  ASSERT_NE(open(), nullptr);
  const std::string fixtures = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/web";
  client()->OnDragEnter({fixtures + "/red.html"}, true);
  const std::string stored = client()->draggedFiles();
  ASSERT_NE(stored.find("red.html"), std::string::npos);
  deliver(msg::kGetDraggedFilesCall, L({I(1)}));
  deliver(msg::kGetDraggedFilesCall, L({I(2)}));
  deliver(msg::kGetDroppedFilesCall, L({I(3)}));
  deliver(msg::kGetDroppedFilesCall, L({I(4)}));
  const std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 4u);
  // The expected text is built as a list and printed by the same function as the answer, so quotes
  // inside the stored text are escaped alike on both sides. Replacing item 0 then gives the
  // expectation for the next id.
  BridgeList expected;
  expected.append(I(1));
  expected.append(BridgeValue::boolean(true));
  expected.append(Str(stored));
  EXPECT_EQ(got[0].args, CefListValueToString(&expected));
  expected.set(0, I(2));
  EXPECT_EQ(got[1].args, CefListValueToString(&expected));
  expected.set(0, I(3));
  EXPECT_EQ(got[2].args, CefListValueToString(&expected));
  EXPECT_EQ(got[3].args, R"([4, true, ""])");
}

// The folder, chooser and panel table are members, so they outlive each request. The base TearDown
// uninstalls the panels and clears the global before they are destroyed.
class BrowserBridgeChooser : public BrowserBridge {
 protected:
  void SetUp() override {
    BrowserBridge::SetUp();
    // createTempFile only picks an unused name and creates nothing, so the folder still has to be
    // made.
    folder = juce::File::createTempFile("bridge-chooser");
    folder.createDirectory();
    g_chooser = &chooser;
    zel::uikit::dialogs::installPanels(&panels);
  }
  void TearDown() override {
    folder.deleteRecursively();
    BrowserBridge::TearDown();
  }
  std::string path(const juce::File &f) const { return f.getFullPathName().toStdString(); }

  juce::File folder;
  Chooser chooser;
  const zel::uikit::dialogs::PanelFunctions panels{nullptr, nullptr, chooseMultiple, nullptr};
};

TEST_F(BrowserBridgeChooser, ChosenFilesAndFoldersArriveAsAJsonArray) {
  ASSERT_NE(open(), nullptr);
  juce::File sub = folder.getChildFile("sub");
  sub.createDirectory();
  juce::File file = folder.getChildFile("a.txt");
  file.replaceWithText("a");
  // Both dialogs return the same file and folder, and both answers must have the same text. The
  // kind is therefore that of the chosen item and does not follow from which dialog was asked for.
  chooser.files = {file, sub};
  deliver(msg::kOpenFileDialogCall, L({I(1)}));
  deliver(msg::kOpenFolderDialogCall, L({I(2)}));
  chooser.cancel = true;
  deliver(msg::kOpenFileDialogCall, L({I(3)}));
  EXPECT_EQ(chooser.opened, 3);
  const std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 3u);
  const std::string items = "[ { \"kind\" : \"file\",\"path\" : \"" + path(file) +
                            "\"}, { \"kind\" : \"folder\",\"path\" : \"" + path(sub) + "\"} ]";
  BridgeList expected;
  expected.append(I(1));
  expected.append(BridgeValue::boolean(true));
  expected.append(Str(items));
  EXPECT_EQ(got[0].args, CefListValueToString(&expected));
  expected.set(0, I(2));
  EXPECT_EQ(got[1].args, CefListValueToString(&expected));
  // A cancel still counts as success and gives an empty array, so the page can always parse the
  // text it receives.
  EXPECT_EQ(got[2].args, R"([3, true, "[  ]"])");
}

TEST_F(BrowserBridgeChooser, ANameWithAQuoteCannotAddMembersToTheArray) {
  ASSERT_NE(open(), nullptr);
  juce::File odd = folder.getChildFile("x\", \"kind\" \"folder.txt");
  odd.replaceWithText("q");
  chooser.files = {odd};
  deliver(msg::kOpenFileDialogCall, L({I(1)}));
  const std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 1u);
  // The expected JSON is spelled out first, to pin the escaping, and the real answer is then
  // compared with it. Each quote in the name has to become a backslash and a quote, or the name
  // would end early and the rest would read as further members.
  const std::string json = zel::web::chosenItemsJson({{path(odd), false}});
  EXPECT_EQ(json, "[ { \"kind\" : \"file\",\"path\" : \"" + path(folder) +
                      "/x\\\", \\\"kind\\\" \\\"folder.txt\"} ]");
  BridgeList expected;
  expected.append(I(1));
  expected.append(BridgeValue::boolean(true));
  expected.append(Str(json));
  EXPECT_EQ(got[0].args, CefListValueToString(&expected));
  EXPECT_EQ(zel::web::chosenItemsJson({{"/tmp/\x01\n\\", true}}),
            R"([ { "kind" : "folder","path" : "/tmp/\u0001\n\\"} ])");
}

TEST_F(BrowserBridgeChooser, ARequestWhileTheChooserIsOpenIsAnsweredAtOnceWithNothing) {
  ASSERT_NE(open(), nullptr);
  juce::File file = folder.getChildFile("a.txt");
  file.replaceWithText("a");
  chooser.files = {file};
  std::vector<SentMessage> duringChooser;
  chooser.whileOpen = [&] {
    // As the chooser's modal loop hands over the page's next request.
    deliver(msg::kOpenFileDialogCall, L({I(2)}));
    // Fetched while the outer request is still waiting, so the inner answer is kept apart from the
    // one that comes after the dialog closes.
    duringChooser = take();
  };
  deliver(msg::kOpenFileDialogCall, L({I(1)}));
  // The inner request did not open a second panel. It got the same empty array as a cancel, under
  // its own id, and the outer request still ends with its file.
  EXPECT_EQ(chooser.opened, 1);
  ASSERT_EQ(duringChooser.size(), 1u);
  EXPECT_EQ(duringChooser[0].args, R"([2, true, "[  ]"])");
  const std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args.substr(0, 10), "[1, true, ");
  EXPECT_NE(got[0].args.find("a.txt"), std::string::npos);
  // Closed again: the next request opens it.
  chooser.whileOpen = nullptr;
  deliver(msg::kOpenFileDialogCall, L({I(3)}));
  EXPECT_EQ(chooser.opened, 2);
}

TEST_F(BrowserBridge, ReturnValuesAndSendsReachTheOwner) {
  ASSERT_NE(open(), nullptr);
  // Without an owner both are dropped.
  EXPECT_FALSE(deliver(msg::kV8MessageReturnValue, L({I(7), Str("result")})));
  // The flag is false here, but sends are not lost once the box has an owner, as the calls below
  // show.
  EXPECT_FALSE(deliver(msg::kSendCall, L({Str("hello"), I(1)})));
  std::vector<std::string> heardByOwner;
  auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
  owner->log = &heardByOwner;
  object_attr_setobj(box, gensym("owner"), &owner->ob);
  deliver(msg::kV8MessageReturnValue, L({I(7), Str("result")}));
  // A list as a return value arrives at the owner as one object atom, not as separate atoms, hence
  // the "<object>" in the log.
  deliver(msg::kV8MessageReturnValue, L({I(8), L({I(1), I(2)})}));
  deliver(msg::kSendCall, L({Str("hello"), I(1), BridgeValue::real(2.5)}));
  EXPECT_EQ(heardByOwner,
            (std::vector<std::string>{"retval 7 result", "retval 8 <object>", "send hello 1 2.5"}));
  EXPECT_TRUE(take().empty());
  object_free(&owner->ob);
}

TEST_F(BrowserBridge, TheVersionTextEndsWithThePlatform) {
  ASSERT_NE(open(), nullptr);
  deliver(msg::kGetZelVersionCall, L({I(5)}));
  const std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args, std::string("[5, true, \"") + ZEL_VERSION_TEXT + "\"]");
  const std::string version = ZEL_VERSION_TEXT;
  // "Version " is 8 characters and "(x64 linux)" is 11, which are the lengths cut from the two
  // ends.
  EXPECT_EQ(version.substr(0, 8), "Version ");
  EXPECT_EQ(version.substr(version.size() - 11), "(x64 linux)") << version;
}

// ---- the bindings' life

TEST_F(BrowserBridge, ANewDocumentDropsTheBindingsAndAFragmentKeepsThem) {
  ASSERT_NE(open(), nullptr);
  deliver(msg::kBindInletCall, L({I(3), Str("set")}));
  deliver(msg::kOnThemeChangeCall, L({I(4)}));
  take();
  script("location.hash = 'part'");
  // The url line with the fragment shows that the move inside the document has happened, so the
  // checks after it do test the bindings across that move.
  ASSERT_TRUE(until([&] {
    for (const std::string &l : out)
      if (l.find("url ") == 0 && l.find("#part") != std::string::npos) return true;
    return false;
  }, 10000));
  boxMessage("set", {num(1)});
  std::vector<SentMessage> got = take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].args, "[3, false, 1]");
  object_attr_setsym(&app->ob, gensym("colortheme"), gensym("dark"));
  ASSERT_EQ(take().size(), 1u);
  // Cleared so that heard() can only match the end of the new load and not an older line.
  out.clear();
  send(box, "read", "file://red.html");
  ASSERT_TRUE(heard("onloadend 0"));
  boxMessage("set", {num(1)});
  object_attr_setsym(&app->ob, gensym("colortheme"), gensym("light"));
  got = take();
  // Only the general handler message is left: the binding for "set" went with the old document,
  // and so did the theme listener, though the theme changed as well.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, msg::kOnAnything);
  // The next listener is not told to remove the dropped one.
  deliver(msg::kOnThemeChangeCall, L({I(0)}));
  EXPECT_TRUE(take().empty());
}

// ---- pages calling ZelAPI and zel

TEST_F(BrowserBridge, APageOutletResolvesItsPromiseAfterTheBoxSentTheValues) {
  ASSERT_NE(open(), nullptr);
  script("ZelAPI.outlet(1, {a: 2}).then(function (v) { report('resolved ' + v); })");
  ASSERT_TRUE(reported("resolved null"));
  std::vector<std::string> lists;
  // The log also holds the title lines from report(), so the lists are picked out before they are
  // counted.
  for (const std::string &l : out)
    if (l.compare(0, 5, "list ") == 0) lists.push_back(l);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].compare(0, 18, "list 1 dictionary "), 0) << lists[0];
  ASSERT_EQ(resolved.size(), 1u);
  // The prefix "list 1 dictionary " is 18 characters, and what follows is the lent name. It must
  // be the same name the recorder resolved during the call.
  EXPECT_EQ(resolved[0], lists[0].substr(18) + " a=2");
  script("zel.outlet('play', 3)");
  EXPECT_TRUE(heard("list play 3"));
}

TEST_F(BrowserBridge, APageReadsAndReplacesADictionaryAndHearsTheUnknownOne) {
  ASSERT_NE(open(), nullptr);
  t_object *d = registered("bridge_page_d");
  script("ZelAPI.getDict('bridge_page_d').then(report)");
  ASSERT_TRUE(reported(R"({"a":1,"b":"two"})"));
  script("ZelAPI.setDict('bridge_page_d', {z: [1, 2]}).then(report)");
  ASSERT_TRUE(reported(R"({"z":[1,2]})"));
  EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(d), gensym("a")));
  // The two interfaces treat an unknown name differently: the ZelAPI promise is rejected with the
  // reason, while the zel callback below gets an empty object.
  script("ZelAPI.getDict('bridge_page_none').catch(report)");
  ASSERT_TRUE(reported("unknown dictionary bridge_page_none"));
  script("zel.getDict('bridge_page_none', function (v) { report('empty ' + JSON.stringify(v)); })");
  ASSERT_TRUE(reported("empty {}"));
  releaseRegistered();
}

TEST_F(BrowserBridge, APageHearsBoxMessagesThroughItsBindingAndItsHandlers) {
  ASSERT_NE(open(), nullptr);
  registered("bridge_page_d");
  script("window.heard = [];"
         "zel.bindInlet('set', function (a, b) { heard.push('bound ' + a + ' ' + b); });"
         "ZelAPI.addHandler('set', function (a, b) { heard.push('handler ' + a + ' ' + b); report(heard.join(', ')); });"
         "ZelAPI.addHandler('foo', function (n, d) { report('foo ' + n + ' ' + JSON.stringify(d)); });"
         // Answered after the binding's request has reached the program.
         "zel.getZelVersion(function () { report('bound'); })");
  ASSERT_TRUE(reported("bound"));
  boxMessage("set", {num(1), num(2)});
  // The report is made by the handler from what was heard so far, so the bound part can appear in
  // it only if the binding was called first.
  ASSERT_TRUE(reported("bound 1 2, handler 1 2"));
  boxMessage("foo", {num(1), sym("dictionary"), sym("bridge_page_d")});
  ASSERT_TRUE(reported(R"(foo 1 {"a":1,"b":"two"})"));
  releaseRegistered();
}

TEST_F(BrowserBridge, APageLearnsTheVersionPostsAndSendsToTheOwner) {
  ASSERT_NE(open(), nullptr);
  std::vector<std::string> heardByOwner;
  auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
  owner->log = &heardByOwner;
  object_attr_setobj(box, gensym("owner"), &owner->ob);
  TestConsole console;
  script("zel.getZelVersion(report)");
  ASSERT_TRUE(reported(ZEL_VERSION_TEXT));
  script("ZelAPI.post('%s%s').then(function () { zel.send('done', 1); })");
  // The send is chained to the post's promise, so once the owner has heard it the posted line must
  // already be in the console.
  ASSERT_TRUE(until([&] { return !heardByOwner.empty(); }, 10000));
  EXPECT_EQ(heardByOwner, (std::vector<std::string>{"send done 1"}));
  bool posted = false;
  for (const ConsoleLine &l : console.lines()) posted = posted || l.text == "\"%s%s\"";
  EXPECT_TRUE(posted);
  object_free(&owner->ob);
}

TEST_F(BrowserBridge, APageFollowsTheThemeAndGetsItOnce) {
  ASSERT_NE(open(), nullptr);
  themeColour("bridge_page_colour");
  script("window.changes = 0;"
         "zel.onThemeChange(function (t) { changes++; report('changed ' + changes + ' ' + Array.isArray(t.colors)); });"
         "zel.getTheme(function (t) { report('theme ' + Object.keys(t).join(',')); })");
  // Waiting for this reply also ensures that the listener registered before it in the same script
  // has reached the program, so the theme can now be changed without losing the call.
  ASSERT_TRUE(reported("theme colors,styledefaults"));
  object_attr_setsym(&app->ob, gensym("colortheme"), gensym("dark"));
  ASSERT_TRUE(reported("changed 1 true"));
}

TEST_F(BrowserBridgeChooser, APageOpensTheChooser) {
  ASSERT_NE(open(), nullptr);
  juce::File file = folder.getChildFile("chosen.txt");
  file.replaceWithText("a");
  chooser.files = {file};
  // The callback receives JSON as text and has to parse it. For one chosen file the page reports
  // "1 file" and the path.
  script("zel.openFileDialog(function (t) { var a = JSON.parse(t); report(a.length + ' ' + a[0].kind + ' ' + a[0].path); })");
  ASSERT_TRUE(reported("1 file " + path(file)));
}

}  // namespace
}  // namespace zel::test::web
