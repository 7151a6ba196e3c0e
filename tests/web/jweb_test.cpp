// The jweb box in real patchers under Xvfb: creation, addresses that travel
// with the patcher, page events out of the outlet, the page's outlet values,
// links, the reference search, render modes and the placeholder, find,
// commands, the window title and the owner's life.
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "uikit/filedialogs_testing.h"
#include "uikit/fileutils_internal.h"
#include "app/zelapp_interfaces.h"
#include "kernel/core/interface_defaults.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tests/web/web_testing.h"
#include "web/CefComponent.h"
#include "web/ZelCefClient.h"
#include "web/cef_startup.h"
#include "web/ZelCefEventLoopHandler.h"
#include "web/jweb.h"
#include "web/web_neighbours_internal.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/jpatcher_document.h"
#include "zel/jsonwriter.h"
#include "zel/patcherview.h"

namespace zel::test::web {
namespace {

using zel::web::cwebClass;

// A null or empty handle from the writer gives an empty string, so a caller sees a failed text
// match and not a crash.
std::string dictJson(t_dictionary *d) {
  t_jsonwriter *w = jsonwriter_new();
  object_attr_setlong(w, gensym("format"), 0);
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string s = h && *h ? *h : "";
  object_free(w);
  return s;
}

// %g drops trailing zeros, so 2.5 prints as "2.5" and a float 2 prints as "2", just like an int. A
// test that cares about the type has to check atom_gettype as well. Objects print as fixed text
// because their addresses differ from run to run.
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

// Spaces go between atoms and not at the ends, and no atoms give an empty string, which the
// recorder's "anything" method relies on to leave a bare selector bare.
std::string join(long argc, const t_atom *argv) {
  std::string out;
  for (long i = 0; i < argc; ++i) out += (i ? " " : "") + atomText(argv[i]);
  return out;
}

// What comes out of the box's outlet, a line each.
struct Recorder {
  // The object header has to stay the first member, because the object system handles a Recorder
  // through a pointer to its t_object.
  t_object ob;
  // This is borrowed from the fixture and not owned. While it is null, messages are dropped.
  std::vector<std::string> *log;
};

void say(Recorder *r, const std::string &line) {
  if (r->log) r->log->push_back(line);
}

// The class is built and registered on the first call, and later calls return the same one. It has
// no constructor: jweb() allocates a recorder and sets its log by hand.
t_class *recorderClass() {
  static t_class *c = [] {
    t_class *k = class_new("jwebrecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Recorder *r, t_atom_long n) { say(r, "int " + std::to_string((long)n)); }),
                    "int", atomtype_long, 0);
    class_addmethod(k, zel::asMethod(+[](Recorder *r, double f) {
                      char b[64];
                      std::snprintf(b, sizeof b, "float %g", f);
                      say(r, b);
                    }),
                    "float", atomtype_float, 0);
    class_addmethod(k, zel::asMethod(+[](Recorder *r, t_symbol *, long argc, t_atom *argv) {
                      say(r, "list " + join(argc, argv));
                    }),
                    "list", atomtype_gimme, 0);
    // The selector itself starts the line, with no word in front of it as for int, float and list.
    // A message without arguments gets no trailing space, so tests can compare with plain "bang"
    // or "onloadstart".
    class_addmethod(k, zel::asMethod(+[](Recorder *r, t_symbol *s, long argc, t_atom *argv) {
                      const std::string rest = join(argc, argv);
                      say(r, std::string(s ? s->s_name : "") + (rest.empty() ? "" : " " + rest));
                    }),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Stands in for the application object: what it was sent.
struct App {
  t_object ob;
  std::vector<std::string> *log;
};

// Its one message is "jwebtest", so a link has to start with that word to be logged. As with the
// recorder, the class is registered once and kept.
t_class *appClass() {
  static t_class *c = [] {
    t_class *k = class_new("jwebtestapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](App *a, t_symbol *s, long argc, t_atom *argv) {
                      if (a->log) a->log->push_back(std::string(s->s_name) + " " + join(argc, argv));
                    }),
                    "jwebtest", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The open panel answers as a person who cancels.
int g_panelsOpened = 0;
// A nonzero result is the cancel, and the name and path buffers are left untouched. The counter is
// not reset anywhere, so another test that opens the panel must compare with the count it started
// from.
short cancelOpen(char *, short *, t_filetypelist_entry *, const t_filetypelist *, short, void *, const char *) {
  ++g_panelsOpened;
  return 1;
}

class Jweb : public WebTest {
 protected:
  // The patcher services are installed before the patcher is made. The application object is found
  // through the symbol "zel", so the test puts its own there and keeps the previous one to
  // restore.
  void SetUp() override {
    WebTest::SetUp();
    zelpatcher_set_interface(&patcherServices);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    app = static_cast<App *>(object_alloc(appClass()));
    app->log = &appHeard;
    previousApp = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &app->ob;
    // The fixtures' folder is where files are looked for by name.
    const std::string fixtures = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/web";
    short id = 0;
    char name[MAX_PATH_CHARS] = "";
    // A zero result means the path was parsed, and id 0 means no folder. The default folder is set
    // only when both are good. The ZEL_TEST_FIXTURES variable must be set, since a std::string
    // can't be built from a null pointer.
    if (path_frompathname((fixtures + "/red.html").c_str(), &id, name) == 0 && id) path_setdefault(id, 0);
  }
  // The order matters: views go before the patcher they show, the patcher before the recorders its
  // outlets point to, and queued work is run after each step while what it may touch still exists.
  // The services are taken away last, once nothing is left to use them.
  void TearDown() override {
    for (t_object *pv : shown)
      if (!object_isnogood(pv)) freeobject(pv);
    shown.clear();
    pump(100);
    if (patcher) freeobject(patcher);
    patcher = nullptr;
    pump(200);
    // The outlets that held the recorders are gone with the patcher.
    for (Recorder *r : recorders_) object_free(r);
    recorders_.clear();
    recorder_ = nullptr;
    gensym("zel")->s_thing = static_cast<t_object *>(previousApp);
    // With the log cleared, a message that arrives while the application object is being freed is
    // ignored.
    app->log = nullptr;
    freeobject(&app->ob);
    zelpatcher_set_interface(nullptr);
    WebTest::TearDown();
  }

  // extra is pasted in straight after patching_rect, so it must begin with a comma, as in
  // ,"rendermode":1. Values given there are part of the dictionary the box is created from, not
  // set afterwards.
  t_object *jweb(const std::string &extra = "") {
    t_object *b = newObjectFromJson(
        patcher, R"({"box":{"zelclass":"jweb","patching_rect":[10,10,240,160])" + extra + "}}");
    // Creation can give back an object of another class, as it does without the engine. Such an
    // object gets no recorder and is returned as it is.
    if (b && object_class(b) == cwebClass()) {
      recorder_ = static_cast<Recorder *>(object_alloc(recorderClass()));
      recorder_->log = &out;
      // A test may make several boxes. The list keeps each recorder until the patcher is gone,
      // while recorder_ is just the newest. They all write to the same out.
      recorders_.push_back(recorder_);
      outlet_add(outlet_nth(b, 0), recorder_);
    }
    return b;
  }
  // This is a plain cast without a check, so it is valid only for an object whose class is
  // cwebClass().
  t_cweb *asBox(t_object *b) { return reinterpret_cast<t_cweb *>(b); }

  // Each call opens one more view of the same patcher and leaves it for TearDown to free.
  // Afterwards the queues are run so that the box's component can be there when the test asks for
  // it.
  t_object *show(bool locked) {
    t_atom a;
    atom_setobj(&a, patcher);
    auto *pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(pv, gensym("vis"));
    object_attr_setlong(pv, gensym("locked"), locked ? 1 : 0);
    shown.push_back(pv);
    pump(100);
    return pv;
  }

  // The result is null when the view has no canvas, so callers check it before use.
  BoxComponent *boxView(t_object *pv, t_object *b) {
    PatcherComponent *canvas = zel::patcherview::canvasOf(pv);
    return canvas ? canvas->boxComponentFromBox(b) : nullptr;
  }
  // A box has one component for each view that shows it, which is why the view is needed to pick
  // one. Null means the box has no component in that view.
  CefComponent *componentIn(t_object *b, t_object *pv) {
    for (const t_cweb_view &v : *asBox(b)->components)
      if (v.view == pv) return v.component.getComponent();
    return nullptr;
  }

  // The kernel's queues (deferred work) and JUCE's.
  static void pump(int ms) {
    // The kernel's queues are drained on both sides: first so that their work can post to JUCE,
    // then again because handling JUCE's messages can defer more kernel work.
    zel::test::drainQueues();
    zel::test::ui::pump(ms);
    zel::test::drainQueues();
  }
  static bool until(const std::function<bool()> &condition, int ms) {
    return zel::test::ui::pumpUntil(
        [&] {
          // Draining belongs inside the check. Lines reach the recorder through deferred work, and
          // a condition that waits for them might otherwise stay false until the time ran out.
          zel::test::drainQueues();
          return condition();
        },
        ms);
  }
  // The whole log is searched, including lines from before the call. To wait for a second
  // "onloadend 0", a test must clear out first.
  bool heard(const std::string &line, int ms = 10000) {
    return until(
        [&] {
          for (const std::string &l : out)
            if (l == line) return true;
          return false;
        },
        ms);
  }
  // For lines whose tail isn't fixed, such as an absolute path or an error code.
  bool heardPrefix(const std::string &prefix, int ms = 10000) {
    return until(
        [&] {
          for (const std::string &l : out)
            if (l.compare(0, prefix.size(), prefix) == 0) return true;
          return false;
        },
        ms);
  }
  // The argument is sent as a symbol even if it looks like a number, so "1" arrives as text.
  void send(t_object *b, const char *selector, const std::string &arg) {
    t_atom a;
    atom_setsym(&a, gensym(arg.c_str()));
    object_method_typed(b, gensym(selector), 1, &a, nullptr);
  }

  zelapp_zelpatcher_interface patcherServices;
  t_object *patcher = nullptr;
  std::vector<t_object *> shown;
  std::vector<std::string> out;
  std::vector<std::string> appHeard;
  Recorder *recorder_ = nullptr;
  std::vector<Recorder *> recorders_;
  App *app = nullptr;
  void *previousApp = nullptr;
};

// ---- creation

TEST_F(Jweb, WithoutTheEngineTheConsoleSaysSoAndThePatcherShowsAPlaceholder) {
  TestConsole console;
  // The flag is raised just for this one creation, so that the box takes its path for a missing
  // engine, and is lowered at once because it is global.
  g_zelapp_unittest = true;
  t_object *b = jweb();
  g_zelapp_unittest = false;
  ASSERT_NE(b, nullptr);
  // The patcher still gets an object, so it doesn't lose the box, but it is one of another class.
  EXPECT_NE(object_class(b), cwebClass());
  bool said = false;
  for (const ConsoleLine &l : console.lines()) said = said || l.text.find("cweb: CEF is not available!") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(Jweb, ABoxFromADictionaryHasTheDefaults) {
  // The box is made directly because jweb() passes a patching_rect, which would hide the default
  // of 320 by 240 at the origin.
  t_object *b = newObjectFromJson(patcher, R"({"box":{"zelclass":"jweb"}})");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(object_class(b), cwebClass());
  float rect[4] = {};
  ASSERT_EQ(object_attr_getfloat_array(b, gensym("patching_rect"), 4, rect), 4);
  EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{0, 0, 320, 240}));
  EXPECT_STREQ(object_attr_getsym(b, gensym("url"))->s_name, "");
  EXPECT_EQ(object_attr_getlong(b, gensym("rendermode")), 0);
  t_object *attr = static_cast<t_object *>(object_attr_get(b, gensym("ignoreclick")));
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("ignoreclick"), gensym("invisible")), 1);
}

// A box has no client until a view shows it, so every command here must cope with that. read and
// rendermode still store their values, ready for the first view.
TEST_F(Jweb, WithoutAViewCommandsDoNothingButTheAttributesAreStored) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  for (const char *m : {"back", "forward", "reload"}) object_method(b, gensym(m));
  for (const char *m : {"bcut", "bcopy", "bpaste", "bclear", "bundo", "bredo", "selectall"}) object_method(b, gensym(m));
  send(b, "executejavascript", "document.title = 'x'");
  send(b, "play", "1");
  object_method(b, gensym("findtextchanged"));
  object_method(b, gensym("findreturnkeypressed"));
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(b, gensym("canback"))), 0);
  send(b, "read", "file://red.html");
  object_attr_setlong(b, gensym("rendermode"), 1);
  pump(50);
  EXPECT_STREQ(object_attr_getsym(b, gensym("url"))->s_name, "file://red.html");
  EXPECT_EQ(object_attr_getlong(b, gensym("rendermode")), 1);
  EXPECT_EQ(asBox(b)->client, nullptr);
  EXPECT_TRUE(out.empty());
}

// ---- addresses

TEST_F(Jweb, ABareFileNameInTheSearchPathLoadsAndStaysShortInTheSavedPatcher) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  // The page needs a view to load in; without one the read would merely store the address.
  show(true);
  send(b, "read", "file://red.html");
  EXPECT_TRUE(heard("onloadstart"));
  EXPECT_TRUE(heard("onloadend 0"));
  EXPECT_TRUE(heardPrefix("url file:///")) << "the absolute address was loaded";
  EXPECT_STREQ(object_attr_getsym(b, gensym("url"))->s_name, "file://red.html");
  t_dictionary *saved = dictionary_new();
  ASSERT_EQ(jpatcher_appendtodictionary(patcher, saved), KERR_NONE);
  const std::string text = dictJson(saved);
  object_free(saved);
  EXPECT_NE(text.find(R"("url" : "file://red.html")"), std::string::npos) << text;
}

TEST_F(Jweb, AnAbsoluteAddressOfAFileInTheSearchPathIsStoredShort) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  // No view is open, so the shortening happens when the address is stored and doesn't depend on a
  // load.
  send(b, "read", fixtureUri("red.html"));
  pump(20);
  EXPECT_STREQ(object_attr_getsym(b, gensym("url"))->s_name, "file://red.html");
}

TEST_F(Jweb, ARelativeAddressNotFoundLoadsUnchangedAndTheFailureArrives) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  show(true);
  send(b, "read", "file://no-such-page.html");
  // The number after onloadend is left open because it depends on how the engine reports a missing
  // file.
  EXPECT_TRUE(heardPrefix("onloadend"));
  EXPECT_STREQ(object_attr_getsym(b, gensym("url"))->s_name, "file://no-such-page.html");
}

TEST_F(Jweb, AFileAddressWhoseDecodingHoldsANulIsKeptUndecoded) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  std::string decoded = "unchanged";
  // A decoded NUL makes the call fail, and the output string keeps what it held, which the
  // starting text "unchanged" makes visible.
  EXPECT_FALSE(zel::web::percentDecode("a%00.txt", decoded));
  EXPECT_EQ(decoded, "unchanged");
  // %20 becomes a space, %zz is not a pair of hex digits and stays as written, and + is not turned
  // into a space.
  EXPECT_TRUE(zel::web::percentDecode("a%20b%zz+", decoded));
  EXPECT_EQ(decoded, "a b%zz+");
  std::string load;
  // red.html is in the search path, but the address must not be cut at the NUL and resolved to
  // that file. It passes through as written, and shortening leaves such an address alone too.
  ASSERT_TRUE(zel::web::addressToLoad(asBox(b), "file://red.html%00.txt", load));
  EXPECT_EQ(load, "file://red.html%00.txt");
  EXPECT_EQ(zel::web::shortenAddress(asBox(b), fixtureUri("red.html") + "%00x"), fixtureUri("red.html") + "%00x");
}

TEST_F(Jweb, ARelativeFileAddressPastTheLimitIsRefused) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  TestConsole console;
  std::string load;
  EXPECT_FALSE(zel::web::addressToLoad(asBox(b), "file://" + std::string(2048, 'a'), load));
  EXPECT_FALSE(console.lines().empty());
  EXPECT_TRUE(zel::web::addressToLoad(asBox(b), "file://" + std::string(2047, 'a'), load));
}

TEST_F(Jweb, ReadfileWithoutANameOpensTheDialogAndACancelDoesNothing) {
  t_object *b = jweb(R"(,"url":"file://red.html")");
  ASSERT_NE(b, nullptr);
  pump(20);
  // The table supplies an open panel and leaves the other two slots null. setPanels is given a
  // pointer to this local variable, so it must be reset before the function ends.
  const zel::uikit::filedialogs::Panels panels{cancelOpen, nullptr, nullptr};
  zel::uikit::filedialogs::setPanels(&panels);
  object_method_typed(b, gensym("readfile"), 0, nullptr, nullptr);
  pump(20);
  zel::uikit::filedialogs::setPanels(nullptr);
  EXPECT_EQ(g_panelsOpened, 1);
  EXPECT_STREQ(object_attr_getsym(b, gensym("url"))->s_name, "file://red.html");
}

// ---- page events, title and outlet

TEST_F(Jweb, TheTitleGoesOutAndBecomesTheWindowTitle) {
  struct Case {
    const char *prefix;
    const char *want;
  } cases[] = {{"", "Red"}, {"Help", "Help: Red"}};
  // An empty prefix gives the title alone, "Red", and the prefix "Help" gives "Help: Red".
  for (const Case &c : cases) {
    out.clear();
    t_object *b = jweb(std::string(R"(,"patcher_title":1,"patcher_title_prefix":")") + c.prefix + "\"");
    ASSERT_NE(b, nullptr);
    // In the first round the box is there when the view opens. In the second the view already
    // exists, so the new box is told about it by hand.
    if (shown.empty()) show(true);
    else object_method(b, gensym("newpatcherview"), shown[0]);
    object_method(b, gensym("ontitlechange"), const_cast<char *>("Red"));
    pump(20);
    EXPECT_TRUE(heard("title Red", 100));
    EXPECT_STREQ(jpatcher_get_title(patcher)->s_name, c.want) << c.prefix;
    // Both boxes set the window title. The first has to go before the second is tried, or it would
    // be unclear which of them set it.
    object_free(b);
  }
}

TEST_F(Jweb, APageTitleArrivesFromTheRealPage) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  show(true);
  send(b, "read", "file://input.html");
  // The script may run only once the page is there, and this title shows that it is.
  EXPECT_TRUE(heard("title ready"));
  send(b, "executejavascript", "document.title = 'from script'");
  EXPECT_TRUE(heard("title from script"));
}

TEST_F(Jweb, ThePagesOutletValues) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  t_dictionary *dict = dictionary_new();
  struct Case {
    std::vector<t_atom> atoms;
    const char *want;  // null: nothing
  };
  // A single atom goes out as its own type, and a lone symbol becomes the selector, here "bang".
  // Two or more go out as a list even if the first is a symbol, so "dictionary u123" arrives as
  // "list dictionary u123". A lone object is not sent at all.
  t_atom i, f, s, two[2], dictObj, named[2];
  atom_setlong(&i, 7);
  atom_setfloat(&f, 2.5);
  atom_setsym(&s, gensym("bang"));
  atom_setlong(two, 1);
  atom_setsym(two + 1, gensym("two"));
  atom_setobj(&dictObj, dict);
  atom_setsym(named, gensym("dictionary"));
  atom_setsym(named + 1, gensym("u123"));
  const Case cases[] = {{{i}, "int 7"},
                        {{f}, "float 2.5"},
                        {{s}, "bang"},
                        {{two[0], two[1]}, "list 1 two"},
                        {{dictObj}, nullptr},
                        {{named[0], named[1]}, "list dictionary u123"}};
  for (const Case &c : cases) {
    out.clear();
    // The atoms are copied because the cases are const and the method takes a plain pointer. The
    // count travels as a pointer-sized value, as untyped methods expect.
    std::vector<t_atom> atoms = c.atoms;
    object_method(b, gensym("v8_outlet"), reinterpret_cast<void *>(static_cast<t_ptr_int>(atoms.size())), atoms.data());
    pump(10);
    if (c.want) EXPECT_EQ(out, (std::vector<std::string>{c.want}));
    else EXPECT_TRUE(out.empty()) << out.front();
  }
  object_free(dict);
}

// ---- links

TEST_F(Jweb, LinkPathsBecomeAtoms) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  // A slash separates atoms, but one after a backslash stays in its atom together with the
  // backslash. A slash at the end adds no empty atom, and one at the start stays part of the
  // first. Unlike percentDecode, a link also reads + as a space.
  const struct {
    const char *path;
    const char *want;
  } cases[] = {{"play/1/2.5/foo", "play 1 2.5 foo"},
               {"say/hello%20world/a+b", "say hello world a b"},
               {"a\\/b/c", "a\\/b c"},
               {"x/y/", "x y"},
               {"/lead", "/lead"}};
  for (const auto &c : cases) {
    std::vector<t_atom> atoms;
    ASSERT_TRUE(zel::web::linkAtoms(asBox(b), c.path, atoms)) << c.path;
    EXPECT_EQ(join((long)atoms.size(), atoms.data()), c.want) << c.path;
  }
  std::vector<t_atom> atoms;
  ASSERT_TRUE(zel::web::linkAtoms(asBox(b), "say/hello%20world", atoms));
  // Joined text can't show where one atom ends: "say hello world" could be two atoms or three.
  // Looking at the atom itself settles it, and the types of 1 and 2.5 are checked directly for the
  // same reason.
  EXPECT_STREQ(atom_getsym(&atoms[1])->s_name, "hello world");
  ASSERT_TRUE(zel::web::linkAtoms(asBox(b), "n/1/2.5", atoms));
  EXPECT_EQ(atom_gettype(&atoms[1]), atomtype_long);
  EXPECT_EQ(atom_gettype(&atoms[2]), atomtype_float);
}

TEST_F(Jweb, LinksPastTheLimitsAreRefusedWhole) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  TestConsole console;
  std::vector<t_atom> atoms;
  // One piece may have up to 1023 characters; with 1024 the whole link is refused.
  EXPECT_TRUE(zel::web::linkAtoms(asBox(b), "a/" + std::string(1023, 'x'), atoms));
  EXPECT_FALSE(zel::web::linkAtoms(asBox(b), "a/" + std::string(1024, 'x'), atoms));
  std::string many;
  // 1024 times "s/" makes exactly 1024 atoms, as the last slash adds none. The extra "t" would be
  // the 1025th and is refused.
  for (int n = 0; n < 1024; ++n) many += "s/";
  EXPECT_TRUE(zel::web::linkAtoms(asBox(b), many, atoms));
  EXPECT_EQ(atoms.size(), 1024u);
  EXPECT_FALSE(zel::web::linkAtoms(asBox(b), many + "t", atoms));
  // Two calls were refused so far, and each wrote a single line.
  EXPECT_EQ(console.lines().size(), 2u);
  for (const ConsoleLine &l : console.lines()) EXPECT_NE(l.text.find("at most"), std::string::npos) << l.text;
  out.clear();
  // The same long link sent through the box puts out nothing at all, not a message cut down to the
  // first 1024 atoms.
  object_method(b, gensym("zelurlcallback"), const_cast<char *>("zelmessage"), const_cast<char *>((many + "t").c_str()));
  pump(20);
  EXPECT_TRUE(out.empty());
}

TEST_F(Jweb, AZelmessageLinkGoesOutOfTheOutlet) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  object_method(b, gensym("zelurlcallback"), const_cast<char *>("zelmessage"), const_cast<char *>("play/1/2.5/foo"));
  pump(20);
  EXPECT_EQ(out, (std::vector<std::string>{"zelmessage play 1 2.5 foo"}));
}

TEST_F(Jweb, AZelLinkReachesTheApplicationOnlyFromALocalPage) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  // No page at all: not trusted.
  object_method(b, gensym("zelurlcallback"), const_cast<char *>("zel"), const_cast<char *>("jwebtest/1/two"));
  pump(20);
  EXPECT_TRUE(appHeard.empty());
  show(true);
  send(b, "read", "file://red.html");
  ASSERT_TRUE(heard("onloadend 0"));
  // The link is the same as before. What has changed is that the box now shows a page with a file
  // address, and so the message arrives as selector and typed atoms.
  object_method(b, gensym("zelurlcallback"), const_cast<char *>("zel"), const_cast<char *>("jwebtest/1/two"));
  pump(20);
  EXPECT_EQ(appHeard, (std::vector<std::string>{"jwebtest 1 two"}));
}

TEST_F(Jweb, AZelLinkFromAPageWithANetworkAddressDoesNothing) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  show(true);
  send(b, "read", "file://red.html");
  ASSERT_TRUE(heard("onloadend 0"));
  // The url line awaited below has to come from the next load.
  out.clear();
  // The page's text is handed to the engine along with the address it should claim, so no network
  // is needed.
  zel::web::engine().load_html(asBox(b)->client->browser(), "<html><body>remote</body></html>",
                               "http://example.invalid/page.html");
  // The link is tried after the box has heard of the new address; sooner, it might still be judged
  // by the local page.
  ASSERT_TRUE(heard("url http://example.invalid/page.html"));
  object_method(b, gensym("zelurlcallback"), const_cast<char *>("zel"), const_cast<char *>("jwebtest/1/two"));
  pump(20);
  EXPECT_TRUE(appHeard.empty());
  // A zelmessage link is the box's own and goes out from any page.
  object_method(b, gensym("zelurlcallback"), const_cast<char *>("zelmessage"), const_cast<char *>("ok"));
  pump(20);
  EXPECT_TRUE(heard("zelmessage ok", 100));
}

TEST_F(Jweb, AReferenceSearchReloadsThePageWithItsResultsFileAndQuery) {
  t_object *b = jweb(R"(,"url":"file://red.html")");
  ASSERT_NE(b, nullptr);
  pump(20);
  std::string address;
  ASSERT_TRUE(zel::web::searchAddress(asBox(b), "db.refwindowsearch/hello world", address));
  const std::string page = fixtureUri("red.html");
  // The 16 is the length of "?search_results=", which also marks where the results path starts
  // further down.
  ASSERT_EQ(address.compare(0, page.size() + 16, page + "?search_results="), 0) << address;
  const size_t q = address.find("&query=");
  ASSERT_NE(q, std::string::npos);
  // The query is what follows the first slash, with its space encoded as %20.
  EXPECT_EQ(address.substr(q), "&query=hello%20world");
  const std::string rel = address.substr(page.size() + 16, q - page.size() - 16);
  EXPECT_EQ(rel.compare(rel.size() - 5, 5, ".json"), 0) << rel;
  // The file name is checked without its five-character ending and must hold no digits. If the
  // path had no slash, rfind would give npos and adding 1 would wrap to 0, so the loop would still
  // cover the whole name.
  const size_t slash = rel.rfind('/');
  for (size_t n = slash + 1; n < rel.size() - 5; ++n) EXPECT_FALSE(rel[n] >= '0' && rel[n] <= '9') << rel;
  // Without any "/", the whole path is the query.
  ASSERT_TRUE(zel::web::searchAddress(asBox(b), "db.refwindowsearch", address));
  EXPECT_NE(address.find("&query=db.refwindowsearch"), std::string::npos);
  // Through the link: the box reads the new address.
  object_method(b, gensym("zelurlcallback"), const_cast<char *>("zel"), const_cast<char *>("db.refwindowsearch/osc"));
  pump(50);
  const std::string url = object_attr_getsym(b, gensym("url"))->s_name;
  // The 32 characters are the short address with "?search_results=" and the dot that starts a
  // relative path. The attribute stays short here as well.
  EXPECT_EQ(url.compare(0, 32, "file://red.html?search_results=."), 0) << url;
  EXPECT_NE(url.find("&query=osc"), std::string::npos) << url;
}

// ---- render modes, views and the placeholder

juce::Colour placeholderGrey() { return juce::Colour::fromFloatRGBA(0.8666667f, 0.8666667f, 0.8666667f, 1.0f); }

TEST_F(Jweb, AnOnScreenBoxShowsThePlaceholderWhileUnlockedAndThePageWhenLocked) {
  t_object *b = jweb(R"(,"rendermode":1,"url":"file://red.html")");
  ASSERT_NE(b, nullptr);
  t_object *pv = show(false);
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  CefComponent *c = componentIn(b, pv);
  ASSERT_NE(c, nullptr);
  // The component exists while the view is unlocked but is hidden, so the box can draw its
  // placeholder there.
  EXPECT_FALSE(c->isVisible());
  pump(100);
  const juce::Image img = v->createComponentSnapshot(v->getLocalBounds(), true, 1.0f);
  // The snapshot includes the margin around the box, so the sample point is moved by it and then 3
  // pixels in.
  const int m = v->getMarginForScreen();
  const juce::Colour got = img.getPixelAt(m + 3, m + 3);
  // 0.8666667 of 255 is 221, and a difference of 2 is allowed for rounding, so 219 to 223 passes.
  EXPECT_LE(std::abs(got.getRed() - placeholderGrey().getRed()), 2) << got.toDisplayString(true);
  EXPECT_LE(std::abs(got.getBlue() - placeholderGrey().getBlue()), 2);
  zel::test::ui::saveSnapshotIfAsked(*v, "jweb_placeholder");
  object_attr_setlong(pv, gensym("locked"), 1);
  pump(50);
  EXPECT_TRUE(c->isVisible());
}

TEST_F(Jweb, SwitchingToOnScreenWhileUnlockedHidesThePageAndBackShowsIt) {
  t_object *b = jweb(R"(,"url":"file://red.html")");
  ASSERT_NE(b, nullptr);
  t_object *pv = show(false);
  // The same component pointer is used through both switches: changing the mode alters the
  // component and does not replace it.
  CefComponent *c = componentIn(b, pv);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isVisible());
  object_attr_setlong(b, gensym("rendermode"), 1);
  pump(50);
  EXPECT_FALSE(c->isVisible());
  EXPECT_FALSE(c->isRenderOffscreen());
  object_attr_setlong(b, gensym("rendermode"), 0);
  pump(50);
  // Off screen, the page is shown in an unlocked view too; hiding it there belongs to mode 1.
  EXPECT_TRUE(c->isVisible());
  EXPECT_TRUE(c->isRenderOffscreen());
}

TEST_F(Jweb, TheVisibilityRuleHoldsPerViewAndInvisHides) {
  t_object *b = jweb(R"(,"rendermode":1,"url":"file://red.html")");
  ASSERT_NE(b, nullptr);
  // Two views of one patcher, so the box has two components at once. Each follows the lock of its
  // own view.
  t_object *locked = show(true);
  t_object *unlocked = show(false);
  ASSERT_NE(componentIn(b, locked), nullptr);
  ASSERT_NE(componentIn(b, unlocked), nullptr);
  EXPECT_TRUE(componentIn(b, locked)->isVisible());
  EXPECT_FALSE(componentIn(b, unlocked)->isVisible());
  // The view is named in the call, and its component is hidden although the view is locked.
  object_method(b, gensym("patcherview_invis"), locked);
  EXPECT_FALSE(componentIn(b, locked)->isVisible());
}

TEST_F(Jweb, AnOffScreenPageIsPaintedInTheBox) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  t_object *pv = show(true);
  send(b, "read", "file://red.html");
  ASSERT_TRUE(heard("onloadend 0"));
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  const int m = v->getMarginForScreen();
  // Painting can come later than onloadend, so the pixel is polled. The point lies well inside the
  // 240 by 160 box, and the value is opaque red, the page's colour.
  EXPECT_TRUE(until(
      [&] { return v->createComponentSnapshot(v->getLocalBounds(), true, 1.0f).getPixelAt(m + 100, m + 60).getARGB() == 0xFFFF0000u; },
      10000));
  zel::test::ui::saveSnapshotIfAsked(*v, "jweb_offscreen");
}

// ---- find, commands, cursor, native window

TEST_F(Jweb, OnlyOnScreenBoxesBecomeFindMastersAndShowFind) {
  for (t_atom_long mode : {0, 1, 2}) {
    t_object *b = jweb(",\"rendermode\":" + std::to_string((long)mode));
    ASSERT_NE(b, nullptr);
    show(true);
    t_object *pv = asBox(b)->findview;
    EXPECT_EQ(pv != nullptr, mode == 1) << mode;
    if (pv) EXPECT_EQ(object_attr_getobj(pv, gensym("findmaster")), b);
    // The start value -1 is neither answer, so a method that left it untouched would fail in every
    // mode.
    long answer = -1;
    object_method(b, gensym("showfind"), &answer);
    EXPECT_EQ(answer, mode == 1 ? 1 : 0);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(b, gensym("find_enableselectall"))), 0);
    object_free(b);
    // The view outlives the box. Freeing the box must clear the link, or the view would send its
    // find commands to a freed object.
    if (pv) EXPECT_EQ(object_attr_getobj(pv, gensym("findmaster")), nullptr);
  }
}

TEST_F(Jweb, FindRestartsAfterDoneAndAnEmptyText) {
  t_object *b = jweb(R"(,"rendermode":1)");
  ASSERT_NE(b, nullptr);
  t_object *pv = show(true);
  object_method(b, gensym("patcherview_vis"), pv);
  t_cweb *x = asBox(b);
  EXPECT_EQ(x->findrestart, 1);
  object_method(b, gensym("findtextchanged"));
  // The bar's text is empty here: finding stops and restarts.
  EXPECT_EQ(x->findrestart, 0);
  *x->findtext = "red";
  object_method(b, gensym("findreturnkeypressed"));
  EXPECT_EQ(x->findrestart, 0);
  // Closing the find bar sets the flag again, so the next search begins anew instead of continuing
  // the old one.
  object_method(b, gensym("finddoneclicked"));
  EXPECT_EQ(x->findrestart, 1);
  *x->findtext = "";
  // The flag is still 1 from the step before. It is cleared by hand so that the 1 below must come
  // from findnextclicked with an empty text.
  x->findrestart = 0;
  object_method(b, gensym("findnextclicked"));
  EXPECT_EQ(x->findrestart, 1);
}

TEST_F(Jweb, CommandsCursorAndNativeWindow) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  show(true);
  send(b, "read", "file://red.html");
  ASSERT_TRUE(heard("onloadend 0"));
  for (const char *m : {"cancut", "cancopy", "canpaste", "canselectall"})
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(b, gensym(m))), 1) << m;
  // One page has been loaded, so there is nothing to go back to yet.
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(b, gensym("canback"))), 0);
  // Without this, the wait below would be met at once by the first page's "onloadend 0".
  out.clear();
  send(b, "read", "file://input.html");
  ASSERT_TRUE(heard("onloadend 0"));
  // The history may change a little after the load ends, so the answer is polled. Going back is
  // checked the same way, through canforward.
  EXPECT_TRUE(until([&] { return object_method(b, gensym("canback")) != nullptr; }, 5000));
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(b, gensym("canforward"))), 0);
  object_method(b, gensym("back"));
  EXPECT_TRUE(until([&] { return object_method(b, gensym("canforward")) != nullptr; }, 5000));
  for (t_atom_long mode : {0, 1, 2}) {
    // The field is written directly and not through the attribute, so the page isn't switched
    // over; just the answer's dependence on the mode is tested. It is 1 off screen and 0 in modes
    // 1 and 2.
    asBox(b)->rendermode = mode;
    const auto answer = reinterpret_cast<t_ptr_int>(
        object_method(b, gensym("oncursorchange"), reinterpret_cast<void *>((t_ptr_int)juce::MouseCursor::PointingHandCursor)));
    EXPECT_EQ(answer, mode == 0 ? 1 : 0) << mode;
  }
  asBox(b)->rendermode = 1;
  void *native = nullptr;
  object_method(b, gensym("nativewindow"), &native);
  EXPECT_EQ(native, componentIn(b, shown[0])->nativeView());
  // The component was off screen all along, so the field is put back to match it before the box is
  // taken down.
  asBox(b)->rendermode = 0;
}

// ---- life

struct OwnerObject {
  t_object ob;
};

// The box doesn't keep its owner alive. It must notice the freeing by itself, as the test frees
// the owner without telling the box.
TEST_F(Jweb, AFreedOwnerIsForgotten) {
  static t_class *k = [] {
    t_class *c = class_new("jwebowner", nullptr, nullptr, sizeof(OwnerObject), nullptr, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  auto *owner = static_cast<t_object *>(object_alloc(k));
  object_attr_setobj(b, gensym("owner"), owner);
  EXPECT_EQ(asBox(b)->owner, owner);
  object_free(owner);
  EXPECT_EQ(asBox(b)->owner, nullptr);
  // An event that arrives when the owner is gone still goes out of the outlet.
  object_method(b, gensym("onaddresschange"), const_cast<char *>("file:///x"));
  EXPECT_EQ(out, (std::vector<std::string>{"url file:///x"}));
}

TEST_F(Jweb, ABoxFreedWhileItsPageLoadsHearsNothingLate) {
  t_object *b = jweb();
  ASSERT_NE(b, nullptr);
  show(true);
  send(b, "read", "file://animated.html");
  // Freeing the box from here on catches the page after its load has begun.
  ASSERT_TRUE(heard("onloadstart"));
  outlet_rm(outlet_nth(b, 0), recorder_);
  object_free(b);
  // Half a second gives the engine time to deliver events that were on their way when the box was
  // freed.
  pump(500);
  // The count is shared by the whole process, so zero means that this box's client is gone and
  // that none is left from an earlier test.
  EXPECT_EQ(ZelCefClient::s_browserInstanceCount, 0);
}

}  // namespace
}  // namespace zel::test::web
