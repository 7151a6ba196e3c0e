// The console window: the viewer box and the console controller in a real
// window on X (run under Xvfb), posting through the kernel and reading what
// the list, the clipboard, the window and the files show.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ZelApplication.h"
#include "app/ZelLookAndFeel.h"
#include "kernel/files/files_testing.h"
#include "zel/jpatcher_script.h"
#include "app/zelapp_interfaces.h"
#include "app/zelobj_internal.h"
#include "graphics/FontFamilies.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "kernel/sys/sched_internal.h"
#include "objects/message/message_internal.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tools/console/console_links_internal.h"
#include "tools/console/consoleview.h"
#include "tools/console/reveal.h"
#include "tools/console/zelviewerbox.h"
#include "tools/console/zelwindow.h"
#include "tools/console/zelwindowcontroller.h"
#include "tools/console/zelwindowcontroller_internal.h"
#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jpopupmenu_internal.h"
#include "uikit/jwind_internal.h"
#include "objects/message/internals.h"
#include "zel/jcolor.h"
#include "zel/loadbang.h"
#include "zel/zel.h"

namespace zelapp {
// The environment below hands this to the kernel with zelcore_set_interface, after zel_core_init
// and before the classes are set up.
extern zelapp_zelcore_interface zelcore;
}

// The desktop as X shows it (console_window_x11.cpp).
namespace zel::test::console {
// Window ids pass as plain unsigned long, the type that ui::xWindowOf results are compared with
// throughout the tests, so no X header is needed here.
std::vector<unsigned long> viewableTopLevelWindows();
unsigned long topmostViewableWindow();
void raiseWindow(unsigned long window);
void sendWindowManagerClose(unsigned long window);
}  // namespace zel::test::console

namespace {

using namespace zel::console;
using zel::asMethod;
namespace ui = zel::test::ui;

// gensym interns its string, so two calls with the same text give the same pointer. The tests rely
// on that when they compare names with EXPECT_EQ on symbols instead of comparing characters.
t_symbol *sym(const char *s) { return gensym(s); }

// ---- a posting object whose "postname" the test sets ----
struct Poster {
  // The object header has to stay the first field: the "postname" method below casts a t_object
  // pointer straight to Poster, and the kernel calls take &p->ob for the whole object.
  t_object ob;
  t_symbol *postname;
};

// The function-local static runs the registration once, on the first call. The fixture calls this
// before each test and gets the same class back, so the name is not registered twice in one
// process.
t_class *posterClass() {
  static t_class *c = [] {
    t_class *k = class_new("testconsoleposter", nullptr, nullptr, sizeof(Poster), nullptr, 0);
    // The console calls "postname" as a function of a t_object *.
    class_addmethod(k, asMethod(+[](t_object *x) { return reinterpret_cast<Poster *>(x)->postname; }), "postname",
                    atomtype_cant, 0);
    class_register(sym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- a root view of a window with tabs: it records tinges ----
struct RootView {
  t_object ob;
  // The hover tests point this back at the object itself, so one RootView answers both as the root
  // view and as the view of the tab in front.
  t_object *current;  // the current tab's view (itself)
  t_object *patcher;
  std::vector<std::string> *heard;
  // Counts the tinges given out. The count after each increment is also the handle returned for
  // that tinge, so handles start at 1 and a null handle can't be confused with a real one.
  t_atom_long tinges;
};

t_class *rootClass() {
  static t_class *c = [] {
    t_class *k = class_new("testconsoleroot", nullptr, nullptr, sizeof(RootView), nullptr, 0);
    class_addmethod(k, asMethod(+[](RootView *x, t_object **out) { *out = x->current; }), "currenttabpatcherview",
                    atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](RootView *x, t_atom_long n, t_atom *objects, t_atom *, t_atom_long,
                                    t_atom_long, t_atom_long keep) -> void * {
                      char b[96];
                      // The first object is printed as a pointer and keep as a number. The hover
                      // tests build their expected strings with the same "tinge 1 %p keep 1"
                      // pattern, so a change of this format has to be made there too.
                      std::snprintf(b, sizeof b, "tinge %lld %p keep %lld", (long long)n, atom_getobj(objects),
                                    (long long)keep);
                      x->heard->push_back(b);
                      // The new count travels as an opaque pointer. "fadetinge" gets it back and
                      // prints it as a number, so the log shows which tinge is being ended: the
                      // first one made is ended by "fadetinge 1 -1".
                      return reinterpret_cast<void *>(++x->tinges);
                    }),
                    "tinge", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](RootView *x, void *h, t_atom_long how) {
                      x->heard->push_back("fadetinge " + std::to_string((t_ptr_int)h) + " " + std::to_string(how));
                    }),
                    "fadetinge", atomtype_cant, 0);
    // Exposes the field as an attribute at its offset, with no getter or setter. The hover tests
    // store the same patcher here and under "#P" in the posters whose rows are expected to tinge.
    class_addattr(k, attr_offset_new("patcher", sym("object"), 0, nullptr, nullptr, offsetof(RootView, patcher)));
    class_register(sym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- a window with a command target whose root view has a sidebar ----
struct Target {
  // One struct plays three parts in the dialog test: the active window, whose commandtarget is
  // set; the command target, whose root is set; and the root view, which receives "inspector". A
  // part leaves the fields it does not need unset.
  t_object ob;
  t_object *root;  // answered by "rootpatcherview"
  t_object *commandtarget;  // as a window: its command target
  std::vector<std::string> *heard;
};

// Both the recorded and the expected text go through this function, so comparing the strings
// compares object identity, however the platform prints a pointer.
std::string objectText(t_object *o) {
  char b[32];
  std::snprintf(b, sizeof b, "%p", (void *)o);
  return b;
}

t_class *targetClass() {
  static t_class *c = [] {
    t_class *k = class_new("testconsoletarget", nullptr, nullptr, sizeof(Target), nullptr, 0);
    class_addmethod(k, asMethod(+[](Target *x) -> void * { return x->root; }), "rootpatcherview", atomtype_cant, 0);
    // Writes one line per call: "inspector" followed by a space and a pointer for each object
    // argument. A call without arguments leaves the bare word, which is how the dialog test tells
    // an empty selection from a selected row.
    class_addmethod(k, asMethod(+[](Target *x, t_symbol *, long argc, t_atom *argv, t_atom *) -> t_zel_err {
                      std::string line = "inspector";
                      for (long i = 0; i < argc; ++i) line += " " + objectText(static_cast<t_object *>(atom_getobj(argv + i)));
                      x->heard->push_back(line);
                      return KERR_NONE;
                    }),
                    "inspector", atomtype_gimmeback, 0);
    class_addattr(k, attr_offset_new("commandtarget", sym("object"), 0, nullptr, nullptr,
                                     offsetof(Target, commandtarget)));
    class_register(sym("nobox"), k);
    return k;
  }();
  return c;
}

class ConsoleEnvironment : public ::testing::Environment {
 public:
  // Runs once, before the first test. HOME and XDG_DATA_HOME are set before any part of the
  // program starts, because the tests later look for the preferences file under XDG_DATA_HOME and
  // must not meet the files of the person running them.
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    // An empty file plays the program's executable. Its path has to be set before
    // path_initappname, path_getappfileref and path_init run below.
    std::filesystem::create_directories(home_.path() + "/app");
    std::ofstream(home_.path() + "/app/Zel") << "";
    zel::files::platform::setExecutablePathForTest(home_.path() + "/app/Zel");
    zel_core_init(ZEL_TARGET_EDITOR | 0x20);
    zelcore_set_interface(&zelapp::zelcore);
    zel::files::path_reset_for_tests();
    path_initappname();
    path_getappfileref();
    path_init();
    jpatcher_initclass();
    parameter_init();
    m_obj_init();
    jwind_initclass();
    zel::patcherview::patcherview_initclass();
    ui::startGui();
    zel::test::loadProgramColours();
    // Comes last, when the GUI runs and the program's colours are loaded. The colour test expects
    // a new viewer box to start with those theme colours.
    zelwindow_initclass();
  }

 private:
  zel::test::TempFolder home_;
};

// The initialiser registers the environment before the tests run. GoogleTest takes ownership of
// the object, and with it of the temporary folder, so nothing here deletes it. The pointer itself
// is not read, hence the attribute.
[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ConsoleEnvironment);

// Runs queued main-thread handlers until a call reports nothing more, then lets JUCE deliver its
// messages. The limit of 1000 rounds keeps a handler that queues itself again from hanging the
// test. Posts are turned into rows in this step, so a test has to call it before looking at a
// model.
void drainMain() {
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
  ui::pump(20);
}

t_zelwindow *globalModel() { return reinterpret_cast<t_zelwindow *>(zelwindow_global()); }

// Colours are compared as text with three decimals. Differences from storing a component at
// another precision vanish in the rounding, and a failed check prints both colours in readable
// form.
std::string jrgbaText(const t_jrgba &c) {
  char b[96];
  std::snprintf(b, sizeof b, "%.3f %.3f %.3f %.3f", c.red, c.green, c.blue, c.alpha);
  return b;
}

t_jrgba themeColour(const char *id) {
  t_jrgba c{0, 0, 0, 0};
  jcolor_getcolor(sym(id), &c, nullptr);
  return c;
}

t_jrgba attrColour(t_object *x, const char *name) {
  t_jrgba c{0, 0, 0, 0};
  object_attr_getjrgba(x, sym(name), &c);
  return c;
}

class ConsoleWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    posterClass();
    rootClass();
    // Lines still queued from earlier work have to become rows first. If the model were cleared
    // before the drain, they would arrive afterwards and show up in the new test.
    drainMain();
    zelwindow_clear(globalModel());
    juce::SystemClipboard::copyTextToClipboard("");
    object_attr_setlong(app(), sym("zelatstartup"), 0);
    // Each test starts with no saved place (a moved window saves one).
    const double place[4] = {730, 100, 575, 480};
    // Writes the settings array directly, so no attribute setter runs and no window is involved.
    // The four values are x, y, width and height, the same ones the tests of the default place
    // expect.
    std::copy(place, place + 4, controller::g_settings.rect);
    // The toggle commands change these process-wide settings, so a test that switches one on has
    // to switch it off again. If one is left on, the fatal assertion fails here and GoogleTest
    // skips the body of the next test.
    ASSERT_EQ(controller::g_settings.onlyerrors, 0);
    ASSERT_EQ(controller::g_settings.showtime, 0);
  }
  // The console goes first, while the objects its rows refer to still exist. Then the test's own
  // objects are freed, the main queue is drained so that notices of those frees are handled, and
  // the shared model is emptied last.
  void TearDown() override {
    closeStandalone();
    // Frees in the reverse order of making, so an object made later, which may refer to an earlier
    // one, goes before it.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) freeobject(*it);
    owned_.clear();
    drainMain();
    zelwindow_clear(globalModel());
  }
  // The application object is found through the symbol it is bound to. The preferences and flags
  // such as "zelatstartup" and "activewindow" are its attributes.
  static t_object *app() { return sym("zel")->s_thing; }

  // The fixture owns the poster and frees it in TearDown. A test that frees one early has to erase
  // it from owned_ first, or it would be freed twice.
  Poster *poster(const char *name) {
    auto *p = static_cast<Poster *>(object_alloc(posterClass()));
    p->postname = sym(name);
    owned_.push_back(&p->ob);
    return p;
  }
  // Posts through the kernel and lets the main thread take the rows in.
  void postLine(t_object *from, const char *text) {
    // The text goes in as the argument of "%s", so a percent sign in it is posted as it stands and
    // not read as a format.
    object_post(from, "%s", text);
    drainMain();
  }
  void errorLine(t_object *from, const char *text) {
    object_error(from, "%s", text);
    drainMain();
  }

  // Waits for the list to show, since a row component can be asked for only once the list is laid
  // out. The controller may be null, so the tests check the result before using it.
  t_zelwindowcontroller *showStandalone() {
    zelwindowcontroller_showstandalone();
    drainMain();
    t_zelwindowcontroller *x = zelwindowcontroller_standalone();
    if (x && x->viewer && x->viewer->list) ui::pumpUntil([&] { return x->viewer->list->isShowing(); });
    return x;
  }
  // Does nothing when no console is open, so TearDown can call it after any test. jwind_close only
  // begins the close: the console patcher goes later on the main thread, which is why the queue is
  // drained afterwards.
  void closeStandalone() {
    t_zelwindowcontroller *x = zelwindowcontroller_standalone();
    if (!x) return;
    if (t_object *w = view::window(x->patcherview)) jwind_close(w);
    drainMain();
    ui::pumpUntil([] { return zelwindowcontroller_standalone() == nullptr; });
  }
  // Gives null when there is no controller, when its view is gone, or when the view has no window,
  // so a test can check one pointer for all three cases.
  static ZelTopLevelWindow *windowOf(t_zelwindowcontroller *x) {
    t_object *w = x ? view::window(x->patcherview) : nullptr;
    return w ? reinterpret_cast<t_jwind *>(w)->window : nullptr;
  }
  static juce::IrregularListBox &listOf(t_zelwindowcontroller *x) { return x->viewer->list->getListBox(); }
  // Reads the viewer's own model, so the result holds just the rows that pass its filters. It has
  // the text alone, without the poster's name: a row copied as "print: one" appears here as "one".
  static std::vector<std::string> shownTexts(t_zelviewerbox *v) {
    std::vector<std::string> out;
    for (Postrow *r : v->model->rows) out.push_back(r->text);
    return out;
  }
  // A result atom is passed even when the caller wants none, because commands such as "copy" and
  // "cut" write into it whether they handled the message. It is set to 0 first, so an answer of 1
  // must come from the command.
  static t_zel_err command(t_zelwindowcontroller *x, const char *name, t_atom *result = nullptr) {
    t_atom scratch;
    atom_setlong(&scratch, 0);
    return object_method_typed(&x->ob, sym(name), 0, nullptr, result ? result : &scratch);
  }
  static long enabled(t_zelwindowcontroller *x, const char *name) { return object_commandenabled(&x->ob, sym(name)); }

  // The sidebar's host frees the view, then the console patcher goes.
  static void freeSidebar(t_object *view) {
    // The controller and its patcher are read before anything is freed: once the view is gone, it
    // can no longer be asked for its owner.
    auto *x = reinterpret_cast<t_zelwindowcontroller *>(view::owner(view));
    t_object *patcher = x->patcher;
    freeobject(view);
    freeobject(patcher);
    drainMain();
  }
  // A user's viewer box in a patcher of the test's own.
  t_zelviewerbox *userBox(t_object **patcherOut, const char *extra = "") {
    // The patcher is what owned_ keeps, not the box in it. The extra text is appended to the box
    // description as further attributes, for example "@globalzelwindow 1" to attach the box to the
    // shared model.
    t_object *p = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
    owned_.push_back(p);
    char text[256];
    std::snprintf(text, sizeof text, "@zelclass zelviewerbox @patching_rect 0 0 200 200 %s", extra);
    t_object *box = ::newobject_sprintf(p, "%s", text);
    if (patcherOut) *patcherOut = p;
    return reinterpret_cast<t_zelviewerbox *>(box);
  }

  std::vector<t_object *> owned_;
};

// ---- the viewer box ----

TEST_F(ConsoleWindow, NoViewerBoxIsMadeWithoutADictionary) {
  // A viewer box is built from a dictionary. A single number and an empty argument list both lack
  // one, and each must give null rather than a half-made box.
  t_atom a;
  atom_setlong(&a, 3);
  EXPECT_EQ(object_new_typed(sym("box"), sym("zelviewerbox"), 1, &a), nullptr);
  EXPECT_EQ(object_new_typed(sym("box"), sym("zelviewerbox"), 0, nullptr), nullptr);
}

TEST_F(ConsoleWindow, ColoursStartAtTheThemeAndFollowIt) {
  t_zelviewerbox *v = userBox(nullptr);
  ASSERT_NE(v, nullptr);
  // Pairs a box attribute with the theme colour it starts from. The names do not follow one from
  // the other: "errorbg1" starts at "zelwindow_errorbackground", for instance, so the pairs are
  // spelled out.
  const struct {
    const char *attr, *initial;
  } rows[] = {{"bgcolor", "inspector_background"},
              {"stripe2", "refbar_stripe2"},
              {"errorbg1", "zelwindow_errorbackground"},
              {"errortext", "zelwindow_errortext"},
              {"warnbg2", "zelwindow_warningbackground2"},
              {"selectionbg", "zelwindow_selection_background"},
              {"hilitetext", "zelwindow_postobject_hilite"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.attr);
    EXPECT_EQ(jrgbaText(attrColour(&v->box.ob, r.attr)), jrgbaText(themeColour(r.initial)));
  }
  const t_jrgba hilite{0.1, 0.2, 0.3, 1}, posttext{0.4, 0.5, 0.6, 1};
  // The theme is shared by the whole process. The old colours are read before the change and put
  // back at the end, or later tests would compare against the altered ones.
  const t_jrgba oldHilite = themeColour("zelwindow_postobject_hilite"), oldPost = themeColour("zelwindow_posttext");
  jcolor_setcolor(sym("zelwindow_postobject_hilite"), &hilite, nullptr);
  jcolor_setcolor(sym("zelwindow_posttext"), &posttext, nullptr);
  drainMain();
  // Nothing was set on the box itself. The new value can only have come from the theme change,
  // which must reach boxes that already exist and not just new ones.
  EXPECT_EQ(jrgbaText(attrColour(&v->box.ob, "hilitetext")), jrgbaText(hilite));
  EXPECT_EQ(jrgbaText(attrColour(&v->box.ob, "posttext")), jrgbaText(posttext));
  jcolor_setcolor(sym("zelwindow_postobject_hilite"), &oldHilite, nullptr);
  jcolor_setcolor(sym("zelwindow_posttext"), &oldPost, nullptr);
  drainMain();
}

TEST_F(ConsoleWindow, AUsersBoxPostsWhatReachesItsInletIntoItsOwnModel) {
  postLine(&poster("print")->ob, "global line");
  t_zelviewerbox *v = userBox(nullptr);
  ASSERT_NE(v, nullptr);
  // A box without "@globalzelwindow 1" gets a model of its own. The line posted before it was made
  // went to the global model and so must not show up here.
  EXPECT_NE(v->console, globalModel());
  EXPECT_TRUE(shownTexts(v).empty());
  object_method(v, sym("bang"));
  // Each message to the inlet becomes one line: an integer is shown by its value alone, "5", while
  // a named message keeps its name before its arguments, "hello 1 2".
  object_method_long(&v->box.ob, sym("int"), 5, nullptr);
  t_atom a[2];
  atom_setlong(a, 1);
  atom_setlong(a + 1, 2);
  object_method_typed(&v->box.ob, sym("hello"), 2, a, nullptr);
  drainMain();
  EXPECT_EQ(shownTexts(v), (std::vector<std::string>{"bang", "5", "hello 1 2"}));
}

TEST_F(ConsoleWindow, AGlobalBoxShowsTheGlobalModel) {
  postLine(&poster("print")->ob, "seen");
  t_zelviewerbox *v = userBox(nullptr, "@globalzelwindow 1");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->console, globalModel());
  EXPECT_EQ(shownTexts(v), (std::vector<std::string>{"seen"}));
}

TEST_F(ConsoleWindow, RowColoursFollowKindAndParity) {
  t_zelviewerbox *v = userBox(nullptr, "@globalzelwindow 1");
  ASSERT_NE(v, nullptr);
  // Every colour differs, so each answer names the one attribute it came from.
  const char *const colours[] = {"bgcolor",  "stripe2",  "errorbg1", "errorbg2",  "warntext",   "bugtext",   "errortext",
                                 "warnbg1",  "warnbg2",  "posttext", "postobject", "selectionbg", "hilitetext"};
  for (size_t i = 0; i < std::size(colours); ++i) {
    t_atom c[4];
    // Red rises and blue falls with the index: entry 1 is (0.05, 0.5, 0.95) and entry 12 is (0.6,
    // 0.5, 0.4). The steps of 0.05 stay distinct in the three decimals of jrgbaText.
    atom_setfloat(c + 0, 0.05 * (double)i);
    atom_setfloat(c + 1, 0.5);
    atom_setfloat(c + 2, 1 - 0.05 * (double)i);
    atom_setfloat(c + 3, 1);
    ASSERT_EQ(object_attr_setvalueof(&v->box.ob, sym(colours[i]), 4, c), KERR_NONE);
  }
  Poster *p = poster("print");
  // Kinds by index: 0 post, 1 post, 2 error, 3 post, 4 error, 5 error,
  // 6 warning, 7 warning, 8 bug, 9 bug.
  for (const char *t : {"a", "b"}) postLine(&p->ob, t);
  errorLine(&p->ob, "c");
  postLine(&p->ob, "d");
  errorLine(&p->ob, "e");
  errorLine(&p->ob, "f");
  object_warn(&p->ob, "g");
  object_warn(&p->ob, "h");
  object_bug(&p->ob, "i");
  object_bug(&p->ob, "j");
  drainMain();
  ASSERT_EQ(v->model->rows.size(), 10u);
  // Confirms that object_bug made rows of their own kind. Without this check, the colour table
  // below could pass or fail for rows of the wrong sort.
  ASSERT_EQ(v->model->rows[8]->kind, 3);
  ASSERT_EQ(v->model->rows[9]->kind, 3);
  // The background follows the parity of the row's index: error row 4 is even and takes errorbg1,
  // row 5 is odd and takes errorbg2. Bug rows share the warning backgrounds but have their own
  // text colour. Indexes 20 and 21 lie past the ten rows and fall back to the plain colours, still
  // striped by parity.
  const struct {
    long index;
    const char *background, *text, *name;
  } rows[] = {{0, "bgcolor", "posttext", "postobject"}, {1, "stripe2", "posttext", "postobject"},
              {4, "errorbg1", "errortext", "errortext"}, {5, "errorbg2", "errortext", "errortext"},
              {6, "warnbg1", "warntext", "warntext"},   {7, "warnbg2", "warntext", "warntext"},
              {8, "warnbg1", "bugtext", "bugtext"},     {9, "warnbg2", "bugtext", "bugtext"},
              {20, "bgcolor", "posttext", "postobject"}, {21, "stripe2", "posttext", "postobject"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.index);
    t_jrgba bg, text, name, hilite;
    // object_method passes its arguments as pointer-sized values. The index is widened to
    // t_ptr_int before the cast so that it fills the whole slot, and the answers come back through
    // the colour pointers.
    object_method(v, sym("background"), (void *)(t_ptr_int)r.index, &bg);
    object_method(v, sym("textcolor"), (void *)(t_ptr_int)r.index, &text);
    object_method(v, sym("name_textcolor"), (void *)(t_ptr_int)r.index, &name, &hilite);
    EXPECT_EQ(jrgbaText(bg), jrgbaText(attrColour(&v->box.ob, r.background)));
    EXPECT_EQ(jrgbaText(text), jrgbaText(attrColour(&v->box.ob, r.text)));
    EXPECT_EQ(jrgbaText(name), jrgbaText(attrColour(&v->box.ob, r.name)));
    EXPECT_EQ(jrgbaText(hilite), jrgbaText(attrColour(&v->box.ob, "hilitetext")));
  }
}

// ---- the stand-alone console ----

// Listing the installed families reads every installed face's names: the
// console, opened at start-up, draws its rows without the list; the list
// comes when a font menu asks for it. No test of this program opens a font
// menu, so nothing before the font list below has asked for it.
TEST_F(ConsoleWindow, ShowingTheConsoleDrawsItsRowsWithoutListingTheInstalledFonts) {
  // Written as 0 and not read from the counter, so a font listing made earlier in the process
  // fails this test too. A test that lists the fonts therefore has to come after this one in the
  // program.
  const int before = 0;
  // The program's look, whose typefaces come through the resolver, and no
  // typeface made yet, as at start-up.
  juce::LookAndFeel &previous = juce::Desktop::getInstance().getDefaultLookAndFeel();
  ZelLookAndFeel look;
  juce::Desktop::getInstance().setDefaultLookAndFeel(&look);
  // Typefaces cached by earlier tests would hide a lookup. With the cache emptied, drawing the
  // rows has to resolve the console's font afresh through the look set above.
  juce::Typeface::clearTypefaceCache();
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  ASSERT_NE(windowOf(x), nullptr);
  postLine(&poster("fonts")->ob, "drawn in the console's font");
  const auto rows = shownTexts(x->viewer);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "drawn in the console's font"), rows.end());
  // The count means something only after the rows have been painted, so the test waits for the
  // window to show and pumps a little longer before reading it.
  ASSERT_TRUE(ui::pumpUntil([&] { return windowOf(x)->isShowing(); }));
  ui::pump(50);
  EXPECT_EQ(zel::graphics::fontFamilyListRequests(), before);
  // The console has to be gone and the previous look back in place before the local look is
  // destroyed at the end of the test, since JUCE refers to the default look without owning it.
  closeStandalone();
  juce::Desktop::getInstance().setDefaultLookAndFeel(&previous);
  // The one listing function is the font menu's road.
  t_atom_long count = 0;
  t_symbol **names = nullptr;
  // The call allocates the array of names, and the caller frees it with sysmem_freeptr. It is made
  // to show that the counter does move: exactly one request, from 0 to 1, so the earlier 0 was not
  // a dead counter.
  ASSERT_EQ(jfont_getfontlist(&count, &names), 0);
  sysmem_freeptr(names);
  EXPECT_GT(count, 0);
  EXPECT_EQ(zel::graphics::fontFamilyListRequests(), before + 1);
}

TEST_F(ConsoleWindow, TheStandaloneConsoleOpensWhereTheDefaultsSay) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  ZelTopLevelWindow *w = windowOf(x);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->getName(), "Zel Console");
  juce::Component *canvas = view::component(x->patcherview);
  ASSERT_NE(canvas, nullptr);
  // The saved rectangle is the place of the canvas in screen coordinates, not that of the
  // top-level window around it.
  EXPECT_EQ(canvas->getScreenBounds(), juce::Rectangle<int>(730, 100, 575, 480));
  EXPECT_EQ(jpatcher_get_locked(x->patcher), 1);
  EXPECT_EQ(object_attr_getlong(x->patcher, sym("noedit")), 1);
  EXPECT_EQ(object_attr_getsym(x->patcher, sym("defaultfocusbox")), sym("thezelviewer"));
  ASSERT_NE(x->viewer, nullptr);
  EXPECT_EQ(jbox_get_varname(&x->viewer->box.ob), sym("thezelviewer"));
  double r[4] = {0, 0, 0, 0};
  // The viewer box fills its patcher from the origin, so its rectangle is 0 0 575 480: the size of
  // the canvas without its place on the screen.
  object_attr_getdouble_array(&x->viewer->box.ob, sym("patching_rect"), 4, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 575, 480}));
  EXPECT_EQ(object_attr_getlong(app(), sym("zelatstartup")), 1);
  // Showing again keeps the one window.
  const long windows = jwind_getcount();
  zelwindowcontroller_showstandalone();
  drainMain();
  EXPECT_EQ(zelwindowcontroller_standalone(), x);
  EXPECT_EQ(jwind_getcount(), windows);
}

TEST_F(ConsoleWindow, ClosingTheConsoleForgetsItAndClearsAtStartup) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(app(), sym("zelatstartup")), 1);
  closeStandalone();
  EXPECT_EQ(zelwindowcontroller_standalone(), nullptr);
  // A close by the user records that the next start should not open the console. The quit path
  // leaves the flag at 1 instead, as TheQuitTaskKeepsAtStartup checks.
  EXPECT_EQ(object_attr_getlong(app(), sym("zelatstartup")), 0);
  // A later show makes a new controller.
  EXPECT_NE(showStandalone(), nullptr);
}

// ---- the stand-alone window on the desktop ----

namespace desk = zel::test::console;

// The top-level windows X shows (mapped) whose window is titled "Zel Console".
size_t consoleWindowsOnDesktop() {
  // Takes the list of mapped windows from X, then walks JUCE's desktop and counts the titled
  // windows found in both. A window JUCE knows but X has not mapped yet is not counted, so the
  // tests poll this function and do not read it once after a show.
  const std::vector<unsigned long> viewable = desk::viewableTopLevelWindows();
  size_t n = 0;
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i) {
    auto *w = dynamic_cast<ZelTopLevelWindow *>(desktop.getComponent(i));
    if (w && w->getName() == "Zel Console" &&
        std::find(viewable.begin(), viewable.end(), ui::xWindowOf(*w)) != viewable.end())
      ++n;
  }
  return n;
}

// Runs the main thread's tasks (the close frees the console there) and
// JUCE's messages until the condition holds.
bool pumpMainUntil(const std::function<bool()> &condition) {
  // Handlers run before each look at the condition, so work queued by the last round has a chance
  // to finish. The limit of 100 per round returns control to JUCE's messages even when a handler
  // keeps queuing more. The result is false when the condition did not come true in time.
  return ui::pumpUntil([&] {
    for (int i = 0; i < 100 && zel::sched::runMainHandlers(0); ++i) {
    }
    return condition();
  });
}

TEST_F(ConsoleWindow, ShowingAgainBringsTheOneWindowToTheFront) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  ZelTopLevelWindow *w = windowOf(x);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(pumpMainUntil([] { return consoleWindowsOnDesktop() == 1; }));
  const long windows = jwind_getcount();
  // Taken before the covering component is added, so the checks in the loop expect one more than
  // this: the console's window plus the cover.
  const int desktop = juce::Desktop::getInstance().getNumComponents();
  // Another window covers it.
  juce::Component other;
  // Covers the console completely: the cover spans x 700 to 1340 and y 80 to 620, while the
  // console's canvas spans 730 to 1305 and 100 to 580.
  ui::showOnDesktop(other, {700, 80, 640, 540}, juce::ComponentPeer::windowHasTitleBar);
  // Raising on X is not immediate. The next line waits until X reports the cover on top, because a
  // show that finds the console in front already would prove nothing.
  desk::raiseWindow(ui::xWindowOf(other));
  ASSERT_TRUE(pumpMainUntil([&] { return desk::topmostViewableWindow() == ui::xWindowOf(other); }));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    zelwindowcontroller_showstandalone();
    drainMain();
    EXPECT_EQ(zelwindowcontroller_standalone(), x);
    EXPECT_EQ(windowOf(x), w);
    EXPECT_EQ(jwind_getcount(), windows);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktop + 1);
    EXPECT_EQ(consoleWindowsOnDesktop(), 1u);
    EXPECT_TRUE(pumpMainUntil([&] { return desk::topmostViewableWindow() == ui::xWindowOf(*w); }));
    // Puts the cover back on top, so the second round starts from the same position as the first
    // and shows that raising works repeatedly.
    desk::raiseWindow(ui::xWindowOf(other));
    ASSERT_TRUE(pumpMainUntil([&] { return desk::topmostViewableWindow() == ui::xWindowOf(other); }));
  }
}

TEST_F(ConsoleWindow, ClosingTheWindowFreesItsViewAndWindow) {
  const long windows = jwind_getcount();
  const int desktop = juce::Desktop::getInstance().getNumComponents();
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  // A SafePointer turns null when its component is deleted, so the test can wait for the window's
  // end without touching freed memory.
  juce::Component::SafePointer<ZelTopLevelWindow> w = windowOf(x);
  ASSERT_NE(w.getComponent(), nullptr);
  ASSERT_TRUE(pumpMainUntil([] { return consoleWindowsOnDesktop() == 1; }));
  EXPECT_EQ(jwind_getcount(), windows + 1);
  EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktop + 1);
  // The view, the window, the patcher and the controller must all go with one close. The watchers
  // are made while the objects are alive, because afterwards these pointers may no longer be
  // followed, only their watchers asked.
  t_object *watched[] = {x->patcherview, view::window(x->patcherview), x->patcher, &x->ob};
  std::vector<t_object *> watchers;
  for (t_object *o : watched) {
    ASSERT_NE(o, nullptr);
    watchers.push_back(objectdeletionwatcher_new(o));
  }
  // The user closes it through the window manager.
  desk::sendWindowManagerClose(ui::xWindowOf(*w));
  EXPECT_TRUE(pumpMainUntil([&] { return w == nullptr; }));
  EXPECT_EQ(zelwindowcontroller_standalone(), nullptr);
  for (size_t i = 0; i < watchers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watchers[i]));
    // A watcher outlives the object it watches and belongs to the test, so it is freed once it has
    // answered.
    object_free(watchers[i]);
  }
  // Back to the counts taken before the console was shown: nothing of it stays registered with the
  // window class or with JUCE's desktop.
  EXPECT_EQ(jwind_getcount(), windows);
  EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktop);
  EXPECT_EQ(consoleWindowsOnDesktop(), 0u);
  EXPECT_EQ(object_attr_getlong(app(), sym("zelatstartup")), 0);
}

TEST_F(ConsoleWindow, ShowingAfterACloseMakesAFreshWindowThatShowsNewLines) {
  Poster *p = poster("after");
  // The second round is the real subject: a console made after a close has to be visible, take in
  // lines and draw them just like the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    t_zelwindowcontroller *x = showStandalone();
    ASSERT_NE(x, nullptr);
    ZelTopLevelWindow *w = windowOf(x);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(pumpMainUntil([] { return consoleWindowsOnDesktop() == 1; }));
    const std::string line = "fresh line " + std::to_string(round);
    postLine(&p->ob, line.c_str());
    ASSERT_FALSE(x->viewer->model->rows.empty());
    EXPECT_EQ(std::string(x->viewer->model->rows.back()->text), line);
    const int last = (int)x->viewer->model->rows.size() - 1;
    // A row in the model is not enough. The list must also have made a component for it that is on
    // screen, which happens a little after the line arrives.
    EXPECT_TRUE(pumpMainUntil([&] {
      juce::Component *row = listOf(x).getRowComponentIfOnscreen(last);
      return row && row->isShowing();
    }));
    ui::saveSnapshotIfAsked(*w, ("console_reshown_" + std::to_string(round)).c_str());
    juce::Component::SafePointer<ZelTopLevelWindow> gone = w;
    desk::sendWindowManagerClose(ui::xWindowOf(*w));
    // Waits for the window and the controller alike, since the next round must not find a
    // controller that is still closing and show that one again.
    ASSERT_TRUE(pumpMainUntil([&] { return gone == nullptr && zelwindowcontroller_standalone() == nullptr; }));
    EXPECT_EQ(consoleWindowsOnDesktop(), 0u);
  }
}

TEST_F(ConsoleWindow, AShowOrAQuitWhileACloseIsUnderwayLeavesOneWindow) {
  const long windows = jwind_getcount();
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  t_object *watcher = objectdeletionwatcher_new(x->patcher);
  // Closed and shown again before the main thread has run the close's end.
  ASSERT_EQ(jwind_close(view::window(x->patcherview)), 0);
  // The controller is forgotten as soon as the close begins, although its patcher is still there
  // until the main thread runs. The show that follows therefore makes a new console and does not
  // bring back one about to be freed.
  EXPECT_EQ(zelwindowcontroller_standalone(), nullptr);
  zelwindowcontroller_showstandalone();
  t_zelwindowcontroller *again = zelwindowcontroller_standalone();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(pumpMainUntil([&] { return objectdeletionwatcher_wasobjectdeleted(watcher) != 0; }));
  object_free(watcher);
  // The end of the first close runs while the second console is already registered. It must free
  // its own patcher only, and not clear the registration or reset "zelatstartup", which the second
  // show set to 1.
  EXPECT_EQ(zelwindowcontroller_standalone(), again);
  EXPECT_EQ(jwind_getcount(), windows + 1);
  EXPECT_TRUE(pumpMainUntil([] { return consoleWindowsOnDesktop() == 1; }));
  EXPECT_EQ(object_attr_getlong(app(), sym("zelatstartup")), 1);
  // A quit while the close is underway: the patcher still goes, once.
  watcher = objectdeletionwatcher_new(again->patcher);
  ASSERT_EQ(jwind_close(view::window(again->patcherview)), 0);
  // The close has begun and the quit task now comes on top of it. Both paths could try to free the
  // same patcher, so the watcher and the window count check that it goes and that nothing is left
  // behind.
  zelwindowcontroller_shutdown();
  EXPECT_TRUE(pumpMainUntil([&] { return objectdeletionwatcher_wasobjectdeleted(watcher) != 0; }));
  object_free(watcher);
  EXPECT_EQ(jwind_getcount(), windows);
  EXPECT_EQ(consoleWindowsOnDesktop(), 0u);
}

TEST_F(ConsoleWindow, AViewFreedByOthersIsForgottenAndAShowMakesANewOne) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  juce::Component::SafePointer<ZelTopLevelWindow> w = windowOf(x);
  ASSERT_NE(w.getComponent(), nullptr);
  const long windows = jwind_getcount();
  // The view (and with it its window) goes while the console patcher stays.
  freeobject(x->patcherview);
  drainMain();
  EXPECT_EQ(w.getComponent(), nullptr);
  // The controller survives its view here, so every pointer it held into the view has to be
  // cleared: the view itself, the listener and the viewer's list. The layout call below would
  // otherwise follow one of them.
  EXPECT_EQ(x->patcherview, nullptr);
  EXPECT_EQ(x->listener, nullptr);
  EXPECT_EQ(x->viewer->list, nullptr);
  EXPECT_EQ(jwind_getcount(), windows - 1);
  // Moving nothing and laying out nothing is safe now.
  zelwindowcontroller_layout(x);
  EXPECT_EQ(zelwindowcontroller_standalone(), x);
  // The same controller comes back with a new view and window, because its patcher was never
  // closed. After a real close, a show makes a new controller instead.
  ASSERT_EQ(showStandalone(), x);
  ASSERT_NE(windowOf(x), nullptr);
  EXPECT_EQ(jwind_getcount(), windows);
  EXPECT_TRUE(pumpMainUntil([] { return consoleWindowsOnDesktop() == 1; }));
  postLine(&poster("again")->ob, "still here");
  ASSERT_NE(x->viewer->list, nullptr);
  // The new list has to read the same model as the old one, so its number of rows must match,
  // including the line posted after the view was rebuilt.
  EXPECT_EQ(x->viewer->list->getNumRows(), (int)x->viewer->model->rows.size());
}

// The loader and the alerts walk the windows through the window class's
// "iterate", with no window object: the console's window is one of them.
TEST_F(ConsoleWindow, WalkingTheWindowsThroughTheirClassReachesTheConsole) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  t_class *windows = class_findbyname(sym("nobox"), sym("jwind"));
  ASSERT_NE(windows, nullptr);
  // The method is looked up on the class and called without a receiver, the way callers with no
  // window at hand do it. A version that needed a window object as its first argument would fail
  // here.
  t_object *iterate = class_getmethod_object(windows, sym("iterate"));
  ASSERT_NE(iterate, nullptr);
  std::vector<std::pair<t_object *, t_object *>> seen;
  // The plus sign turns the lambda into a plain function pointer, which can capture nothing. The
  // vector to fill therefore travels through the callback's arg.
  auto visit = +[](t_object *owner, void *arg, t_object *window) -> long {
    static_cast<std::vector<std::pair<t_object *, t_object *>> *>(arg)->push_back({owner, window});
    return 0;
  };
  zel::invoke(method_object_getmethod(iterate), asMethod(visit), &seen);
  const std::pair<t_object *, t_object *> console{x->patcherview, view::window(x->patcherview)};
  EXPECT_NE(std::find(seen.begin(), seen.end(), console), seen.end());
}

TEST_F(ConsoleWindow, TheQuitTaskKeepsAtStartup) {
  ASSERT_NE(showStandalone(), nullptr);
  zelwindowcontroller_shutdown();
  drainMain();
  EXPECT_EQ(zelwindowcontroller_standalone(), nullptr);
  // The quit task closes the console without recording a close by the user. With the flag still 1,
  // the preferences saved at quit make the next start open the console again.
  EXPECT_EQ(object_attr_getlong(app(), sym("zelatstartup")), 1);
}

TEST_F(ConsoleWindow, RowsShowInTheWindowAndTheListFollowsThemWhenAsked) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  Poster *p = poster("hello");
  // Eighty rows are more than the window can show at once, so rows 0 and 79 are not on screen
  // together, and seeing one of them tells where the list is scrolled.
  for (int i = 0; i < 80; ++i) object_post(&p->ob, "line %d", i);
  drainMain();
  ASSERT_EQ(x->viewer->model->rows.size(), 80u);
  ui::pump(50);
  // "now" is set in a new console: the list shows its last row.
  EXPECT_NE(listOf(x).getRowComponentIfOnscreen(79), nullptr);
  EXPECT_EQ(listOf(x).getRowComponentIfOnscreen(0), nullptr);
  ui::saveSnapshotIfAsked(*windowOf(x), "console_window");
  struct Row {
    t_atom_long now, autoscroll;
    bool follows;
  };
  // Either flag alone makes the list follow new rows. With both at 0 it must stay where the user
  // left it, so the newest row is then off screen and row 0 is still visible.
  const Row rows[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.now) + " " + std::to_string(r.autoscroll));
    x->now = r.now;
    x->viewer->autoscroll = r.autoscroll;
    // Each case starts from the top of the list. Without this, the first case would begin at the
    // end, where the new console's "now" had scrolled it, and the last row might show without any
    // following.
    listOf(x).scrollToEnsureRowIsOnscreen(0);
    ui::pump(20);
    postLine(&p->ob, "arrives");
    ui::pump(20);
    const int last = (int)x->viewer->model->rows.size() - 1;
    EXPECT_EQ(listOf(x).getRowComponentIfOnscreen(last) != nullptr, r.follows);
    EXPECT_EQ(listOf(x).getRowComponentIfOnscreen(0) != nullptr, !r.follows);
  }
  // Only rows that pass the filters arrive.
  command(x, "showonlyerrors");
  const size_t before = x->viewer->model->rows.size();
  postLine(&p->ob, "plain");
  errorLine(&p->ob, "bad");
  // Of the two lines posted, only the error passes the filter, so the count grows by one and not
  // by two.
  EXPECT_EQ(x->viewer->model->rows.size(), before + 1);
  EXPECT_STREQ(x->viewer->model->rows.back()->text, "bad");
  // Toggles the filter off again: the setting is shared by all consoles in the process, and SetUp
  // demands 0.
  command(x, "showonlyerrors");
}

TEST_F(ConsoleWindow, ClearEmptiesTheSelectionAndTheList) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  postLine(&poster("print")->ob, "one");
  listOf(x).selectRow(0, true, true);
  ASSERT_EQ(listOf(x).getNumSelectedRows(), 1);
  zelwindowcontroller_clearall();
  drainMain();
  // Selected rows are remembered by index. An index left over after a clear would select whichever
  // new line came to that place.
  EXPECT_EQ(listOf(x).getNumSelectedRows(), 0);
  EXPECT_EQ(x->viewer->list->getNumRows(), 0);
}

TEST_F(ConsoleWindow, ASelectionChangeAsksTheViewForItsCommandsAgain) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  postLine(&poster("print")->ob, "one");
  auto *view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(x->patcher));
  ASSERT_NE(view, nullptr);
  // The view counts the requests to update its commands. One selection may cause more than one
  // request, so the test asks for an increase and not for an exact number.
  const t_atom_long before = view->commandupdates;
  listOf(x).selectRow(0, true, true);
  ui::pump(20);
  EXPECT_GT(view->commandupdates, before);
}

TEST_F(ConsoleWindow, AltWithTheInterfaceEntryMovesTheWindowToTheMainScreen) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  ZelTopLevelWindow *w = windowOf(x);
  const auto main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  // Places the window 500 pixels beyond the lower right corner of the main display's user area, so
  // that no part of it touches that area.
  w->setTopLeftPosition(main.getRight() + 500, main.getBottom() + 500);
  ui::pump(20);
  ASSERT_FALSE(main.intersects(w->getBounds()));
  // Without Alt, or through the plain entry, it stays.
  zelwindowcontroller_showstandalone_frominterface();
  EXPECT_FALSE(main.intersects(w->getBounds()));
  // No key is really pressed: the test writes JUCE's current modifier state itself. The state is
  // global, so it is cleared again as soon as the call under test has returned, or later clicks
  // would count as Alt-clicks.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
  zelwindowcontroller_showstandalone();
  // Alt alone is not enough. The plain entry ignores the modifier, and only the call made from the
  // interface moves the window.
  EXPECT_FALSE(main.intersects(w->getBounds()));
  zelwindowcontroller_showstandalone_frominterface();
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  ui::pump(20);
  EXPECT_TRUE(main.intersects(w->getBounds()));
  EXPECT_EQ(zelwindowcontroller_standalone(), x);
}

TEST_F(ConsoleWindow, FontChangesMeasureRowsAgain) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  postLine(&poster("print")->ob, "text");
  object_attr_setfloat(&x->viewer->box.ob, sym("fontsize"), 24);
  drainMain();
  // A line is one and a half font heights, with the fraction cut off: a height of 27 gives 40.5
  // and so 40. The expected value is computed from the model's font, so this also checks that the
  // list has picked up the new size.
  const int expected = (int)(x->viewer->model->getFont().getHeight() * 1.5f);
  EXPECT_EQ(listOf(x).getLineHeight(), expected);
  EXPECT_NEAR(x->viewer->model->getFont().getHeightInPoints(), 24, 0.01);
  // The preference notifies the model "font" with size -1: the size stays.
  object_attr_setsym(app(), sym("zelwindow_fontname"), sym("Courier"));
  drainMain();
  EXPECT_EQ(x->viewer->fontname, sym("Courier"));
  EXPECT_NEAR(x->viewer->fontsize, 24, 0.01);
  // Puts the font back, since a later test expects "Arial" as the value of this preference.
  object_attr_setsym(app(), sym("zelwindow_fontname"), sym("Arial"));
}

// ---- commands ----

TEST_F(ConsoleWindow, CommandsFollowTheSelection) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  Poster *p = poster("print");
  postLine(&p->ob, "one");
  postLine(&p->ob, "two");
  struct Row {
    std::vector<int> selected;
    long cut, copy, clr, reveal;
  };
  // Copy, cut and clear need at least one selected row, while "reveal" needs exactly one, because
  // it leads to a single object. With rows 0 and 1 selected, reveal goes back to 0 and the others
  // stay at 1.
  const Row rows[] = {{{}, 0, 0, 0, 0}, {{0}, 1, 1, 1, 1}, {{0, 1}, 1, 1, 1, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.selected.size());
    listOf(x).deselectAllRows();
    // With the last argument false, a selection adds to the ones before it. The calls elsewhere
    // that pass true replace the selection.
    for (int i : r.selected) listOf(x).selectRow(i, true, false);
    EXPECT_EQ(enabled(x, "cut"), r.cut);
    EXPECT_EQ(enabled(x, "copy"), r.copy);
    EXPECT_EQ(enabled(x, "clr"), r.clr);
    EXPECT_EQ(enabled(x, "reveal"), r.reveal);
    EXPECT_EQ(enabled(x, "selectall"), 1);
    EXPECT_EQ(enabled(x, "zelclearall"), 1);
  }
  // Copy and cut answer that they handled the command.
  t_atom result;
  atom_setlong(&result, 0);
  command(x, "copy", &result);
  EXPECT_EQ(atom_getlong(&result), 1);
  t_atom_long out = 0;
  object_method(&x->ob, sym("updatecommand"), sym("copy"), &out);
  EXPECT_EQ(out, 1);
  // "reveal" wants the one selected row's object to exist still.
  Poster *gone = poster("print");
  postLine(&gone->ob, "three");
  listOf(x).deselectAllRows();
  listOf(x).selectRow(2, true, true);
  EXPECT_EQ(enabled(x, "reveal"), 1);
  // Taken out of the fixture's list before the free below, so that TearDown does not free it
  // again.
  owned_.erase(std::find(owned_.begin(), owned_.end(), &gone->ob));
  freeobject(&gone->ob);
  drainMain();
  // Freeing the poster leaves its row in the list, still selected. The text can still be copied,
  // but there is no object to reveal any more.
  ASSERT_EQ(listOf(x).getNumSelectedRows(), 1);
  EXPECT_EQ(enabled(x, "reveal"), 0);
  EXPECT_EQ(enabled(x, "copy"), 1);
  // "cut" copies the selected rows, deletes them and answers that it
  // handled the command.
  listOf(x).deselectAllRows();
  listOf(x).selectRow(0, true, true);
  atom_setlong(&result, 0);
  command(x, "cut", &result);
  EXPECT_EQ(atom_getlong(&result), 1);
  // The copied text carries the poster's name before the line and ends with a newline, unlike the
  // bare texts that shownTexts returns.
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard().toStdString(), "print: one\n");
  drainMain();
  EXPECT_EQ(shownTexts(x->viewer), (std::vector<std::string>{"two", "three"}));
}

TEST_F(ConsoleWindow, ToggleCommandsFlipTheirFlagsAndPreferences) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  Poster *p = poster("print");
  postLine(&p->ob, "plain");
  errorLine(&p->ob, "broken");
  EXPECT_EQ(x->viewer->model->rows.size(), 2u);
  command(x, "showonlyerrors");
  EXPECT_EQ(x->onlyerrors, 1);
  // The flag lives in two places, the controller and the settings behind the preference, and each
  // toggle must change both.
  EXPECT_EQ(controller::g_settings.onlyerrors, 1);
  EXPECT_EQ(shownTexts(x->viewer), (std::vector<std::string>{"broken"}));
  command(x, "showonlyerrors");
  EXPECT_EQ(controller::g_settings.onlyerrors, 0);
  // The plain line comes back when the filter goes off, so filtering hid the row and did not
  // delete it.
  EXPECT_EQ(x->viewer->model->rows.size(), 2u);
  command(x, "showtimestamps");
  EXPECT_EQ(x->showtimestamps, 1);
  EXPECT_TRUE(x->viewer->model->getShowTimes());
  EXPECT_EQ(controller::g_settings.showtime, 1);
  command(x, "showtimestamps");
  EXPECT_EQ(controller::g_settings.showtime, 0);
  command(x, "zelclearall");
  EXPECT_TRUE(x->viewer->model->rows.empty());
}

// The commands' check marks, as menus and toolbars read them.
TEST_F(ConsoleWindow, CheckMarksFollowTheTogglesAndTheFocus) {
  // The commands need an interface file that names them before they have a state to read. It is
  // read once per process. The temporary folder goes when the lambda returns, so the file has to
  // be read inside it.
  static const bool registered = [] {
    zel::test::TempFolder folder;
    std::ofstream(folder.path() + "/consolecommands.json")
        << R"({ "interface" : { "commands" : [)"
           R"({ "message" : "showonlyerrors", "label" : "Only Errors", "target" : "owner" },)"
           R"({ "message" : "now", "label" : "Newest", "target" : "owner" },)"
           R"({ "message" : "showtimestamps", "label" : "Times", "target" : "owner" },)"
           R"({ "message" : "titleenabler", "label" : "Title", "target" : "owner" } ] } })";
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    return path_frompathname(folder.path().c_str(), &path, name) == 0 &&
           jmenu_interface_fromfile("consolecommands.json", path) == 0;
  }();
  ASSERT_TRUE(registered);
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  auto state = [&](const char *name) {
    // Starts at a value that is neither checked nor unchecked. If the call succeeds without
    // writing a state, the comparison with 0 or 1 fails.
    long s = -2;
    EXPECT_EQ(enabled(x, name), 1) << name;
    EXPECT_EQ(jmenu_command_getstate(sym(name), &s), 0) << name;
    return s;
  };
  struct Row {
    const char *command;
    std::function<long(t_zelwindowcontroller *)> flag;
  };
  const Row rows[] = {{"showonlyerrors", [](t_zelwindowcontroller *c) -> long { return c->onlyerrors; }},
                      {"now", [](t_zelwindowcontroller *c) -> long { return (long)c->now; }},
                      {"showtimestamps", [](t_zelwindowcontroller *c) -> long { return (long)c->showtimestamps; }}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.command);
    // The flags do not all start alike: "now" is on in a new console while the other two are off.
    // The expected marks are therefore derived from the value found, and the second command puts
    // it back.
    const long before = r.flag(x);
    EXPECT_EQ(state(r.command), before ? 1 : 0);
    command(x, r.command);
    EXPECT_EQ(r.flag(x), before ? 0 : 1);
    EXPECT_EQ(state(r.command), before ? 0 : 1);
    command(x, r.command);
    EXPECT_EQ(state(r.command), before ? 1 : 0);
  }
  // The title is checked while the console's canvas has the keyboard.
  juce::Component *canvas = view::canvas(x->patcherview);
  ASSERT_NE(canvas, nullptr);
  juce::TextEditor elsewhere;
  // Gives the keyboard focus somewhere to go inside the same window. The title's mark must follow
  // the focus of the console's canvas and not merely whether its window is active.
  static_cast<juce::Component *>(windowOf(x))->addAndMakeVisible(elsewhere);
  elsewhere.setBounds(0, 0, 10, 10);
  elsewhere.grabKeyboardFocus();
  ui::pump(20);
  EXPECT_EQ(state("titleenabler"), 0);
  canvas->grabKeyboardFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return canvas->hasKeyboardFocus(true); }));
  EXPECT_EQ(state("titleenabler"), 1);
  // addAndMakeVisible does not take ownership, so the local editor is removed from the window
  // before it goes out of scope.
  windowOf(x)->removeChildComponent(&elsewhere);
}

TEST_F(ConsoleWindow, CopyPutsTheConsoleTextOnTheClipboard) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  postLine(&poster("print")->ob, "hello");
  post("x");
  drainMain();
  ASSERT_EQ(x->viewer->model->rows.size(), 2u);
  command(x, "selectall");
  command(x, "copy");
  // A line posted without an object has no name to put in front, so it is copied as "x" alone,
  // while the poster's line becomes "print: hello". Each line ends with its own newline.
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard().toStdString(), "print: hello\nx\n");
}

std::string readFile(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(ConsoleWindow, SaveToWritesTheShownRows) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  zel::test::TempFolder folder;
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  // Splits the folder's path into the short path id and the name buffer that the file calls take;
  // 0 means success. "saveto" gets the id cast through t_ptr_int so that it fills a whole argument
  // slot.
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  // Nothing shown: no file.
  EXPECT_EQ(object_method(&x->ob, sym("saveto"), (void *)"empty.txt", (void *)(t_ptr_int)path), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/empty.txt"));
  Poster *p = poster("print");
  postLine(&p->ob, "kept");
  errorLine(&p->ob, "wrong");
  command(x, "showonlyerrors");
  EXPECT_EQ(object_method(&x->ob, sym("saveto"), (void *)"out.txt", (void *)(t_ptr_int)path), nullptr);
  // The file holds what the list shows and not what the model has received: with the error filter
  // on, "kept" is left out.
  EXPECT_EQ(readFile(folder.path() + "/out.txt"), "print: wrong\n");
  command(x, "showonlyerrors");
  // A file that cannot be made is an error, and nothing is written.
  zel::test::TestConsole console;
  EXPECT_NE(object_method(&x->ob, sym("saveto"), (void *)"no/such/folder.txt", (void *)(t_ptr_int)path), nullptr);
  // The failure has to be visible to the user as well as to the caller, so a line must have
  // reached the console besides the non-null return value.
  EXPECT_FALSE(console.lines().empty());
  // The file types.
  short count = 0;
  t_fourcc *types = nullptr;
  EXPECT_EQ((t_ptr_int)object_method(&x->ob, sym("gettypelist"), &count, &types), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(types[0], (t_fourcc)0x54455854);
  // "gettypelist" allocates the list, and the caller frees it.
  sysmem_freeptr(types);
  char ext[16] = "";
  EXPECT_EQ((t_ptr_int)object_method(&x->ob, sym("getdefext"), ext), 0);
  EXPECT_STREQ(ext, ".txt");
  // Without a place to write the answer, these three methods return -1 and do not write through
  // the null pointer.
  EXPECT_EQ((t_ptr_int)object_method(&x->ob, sym("getdefext"), nullptr), -1);
  EXPECT_EQ((t_ptr_int)object_method(&x->ob, sym("getdeftype"), nullptr), -1);
  EXPECT_EQ((t_ptr_int)object_method(&x->ob, sym("gettypelist"), nullptr, &types), -1);
}

TEST_F(ConsoleWindow, DialogInspectsTheSelectedRowsBoxInTheSidebar) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  std::vector<std::string> heard;
  auto make = [&] {
    auto *t = static_cast<Target *>(object_alloc(targetClass()));
    t->heard = &heard;
    owned_.push_back(&t->ob);
    return t;
  };
  Target *window = make(), *target = make(), *root = make();
  window->commandtarget = &target->ob;
  target->root = &root->ob;
  // No active window: disabled.
  ui::pump(50);
  object_attr_setobj(app(), sym("activewindow"), nullptr);
  // With no active window there is no command target, and so no sidebar to send "inspector" to.
  EXPECT_EQ(enabled(x, "dialog"), 0);
  object_attr_setobj(app(), sym("activewindow"), &window->ob);
  Poster *inBox = poster("print");
  Poster *gone = poster("print");
  t_object *box = &poster("box")->ob;
  // Stores a box for the poster under "#B". The sidebar is then expected to receive this box and
  // not the poster that wrote the line.
  object_obex_store(inBox, sym("#B"), box);
  postLine(&inBox->ob, "boxed");
  postLine(&gone->ob, "gone");
  owned_.erase(std::find(owned_.begin(), owned_.end(), &gone->ob));
  freeobject(&gone->ob);
  drainMain();
  struct Row {
    int selected;  // -1 none
    std::vector<std::string> heard;
  };
  // With no selection the inspector opens without an object; row 0 sends the poster's box. Row 1
  // was written by an object that has since been freed: the command stays enabled there, but
  // nothing reaches the sidebar.
  const Row rows[] = {{-1, {"inspector"}}, {0, {"inspector " + objectText(box)}}, {1, {}}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.selected);
    heard.clear();
    listOf(x).deselectAllRows();
    if (r.selected >= 0) listOf(x).selectRow(r.selected, true, true);
    // The console's own window may have become the active one meanwhile.
    ui::pump(20);
    object_attr_setobj(app(), sym("activewindow"), &window->ob);
    EXPECT_EQ(enabled(x, "dialog"), 1);
    command(x, "dialog");
    EXPECT_EQ(root->heard->size(), r.heard.size());
    EXPECT_EQ(heard, r.heard);
  }
  // A console that is its own window: enabled only as "reveal" is, and
  // nothing is sent to a sidebar.
  target->root = &target->ob;
  object_attr_setobj(app(), sym("activewindow"), &window->ob);
  heard.clear();
  listOf(x).deselectAllRows();
  EXPECT_EQ(enabled(x, "dialog"), 0);
  t_atom result;
  atom_setlong(&result, 0);
  // With nothing selected there is also nothing to reveal, so the command fails with KERR_GENERIC,
  // in keeping with its being disabled just above.
  EXPECT_EQ(command(x, "dialog", &result), KERR_GENERIC);
  listOf(x).selectRow(1, true, true);
  EXPECT_EQ(enabled(x, "dialog"), 0);
  listOf(x).selectRow(0, true, true);
  // Row 0's poster still exists, while row 1's was freed, so here "dialog" follows the same rule
  // as "reveal": one selected row with a living object.
  EXPECT_EQ(enabled(x, "dialog"), 1);
  EXPECT_TRUE(heard.empty());
  object_attr_setobj(app(), sym("activewindow"), nullptr);
}

// ---- the row menu ----

// Answers the row menus that open while it lives: the texts of each menu's
// items go to offered and the item with the text chosen is picked (the menu
// is closed when none has it).
struct MenuAnswer {
  std::vector<std::string> offered;
  std::string choose;
  int opened = 0;
  // Shared with the timer callbacks, which may fire after the struct is gone. The destructor sets
  // it to false, and a late callback then returns before it touches any member.
  std::shared_ptr<bool> live = std::make_shared<bool>(true);
  MenuAnswer() { poll(); }
  ~MenuAnswer() { *live = false; }
  // The tests read the offered texts right after the "contextmenu" call returns, so the menu has
  // to be answered while that call is still running. A timer does this from the message loop: it
  // looks for a visible window named "menu" and tries again after 10 ms when there is none.
  void poll() {
    auto alive = live;
    juce::Timer::callAfterDelay(10, [this, alive] {
      if (!*alive) return;
      auto &desktop = juce::Desktop::getInstance();
      juce::Component *window = nullptr;
      for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto *c = desktop.getComponent(i); c->getName() == "menu" && c->isVisible()) window = c;
      if (!window) return poll();
      ++opened;
      std::vector<juce::Component *> items(window->getChildren().begin(), window->getChildren().end());
      // The order of child components need not be the order on screen. Sorting by the y position
      // gives the items from top to bottom, which is also the order the Down key walks through.
      std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->getY() < b->getY(); });
      offered.clear();
      int wanted = -1;
      for (auto *item : items)
        if (auto *h = item->getAccessibilityHandler()) {
          offered.push_back(h->getTitle().toStdString());
          // Taken after the push, so the number counts from 1 and equals the Down presses needed:
          // the first press lands on the first item, and the third item needs three.
          if (offered.back() == choose) wanted = (int)offered.size();
        }
      if (wanted < 0) {
        // A menu without the wanted item is closed, so the call that opened it can return and the
        // test can go on to its checks.
        jpopupmenu_closeall();
      } else {
        for (int i = 0; i < wanted; ++i) window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
        window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
      }
      // The window closes before the next look.
      juce::Timer::callAfterDelay(50, [this, alive] {
        // Looks for the next menu only if the struct still lives, so one MenuAnswer can serve
        // several menus in a row.
        if (*alive) poll();
      });
    });
  }
};

TEST_F(ConsoleWindow, TheRowMenuOffersWhatTheRowAllows) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  Poster *a = poster("print");
  Poster *b = poster("other");
  postLine(&a->ob, "a1");
  postLine(&b->ob, "b1");
  postLine(&a->ob, "a2");
  MenuAnswer menu;
  auto &offered = menu.offered;
  Postrow *first = x->viewer->model->rows[0];
  // No selection: the object's items only.
  object_method(x->viewer, sym("contextmenu"), first, (void *)100, (void *)100);
  EXPECT_EQ(offered, (std::vector<std::string>{"Show This Object", "Filter By This Object",
                                                "Copy All Output By This Object", "Delete All Output By This Object"}));
  listOf(x).selectRow(1, true, true);
  menu.choose = "Copy All Output By This Object";
  object_method(x->viewer, sym("contextmenu"), first, (void *)100, (void *)100);
  // A selection adds "Copy Selected Text" as the last item, after the ones about the object of the
  // row that was clicked.
  EXPECT_EQ(offered.back(), "Copy Selected Text");
  // The selected row is b1, yet the clipboard holds a1 and a2: this item goes by the poster of the
  // clicked row and ignores the selection.
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard().toStdString(), "print: a1\nprint: a2\n");
  menu.choose = "Delete All Output By This Object";
  object_method(x->viewer, sym("contextmenu"), first, (void *)100, (void *)100);
  drainMain();
  EXPECT_EQ(shownTexts(x->viewer), (std::vector<std::string>{"b1"}));
  // A freed object's row offers only the selected text; with no selection, no menu.
  Postrow *row = x->viewer->model->rows[0];
  listOf(x).selectRow(0, true, true);
  owned_.erase(std::find(owned_.begin(), owned_.end(), &b->ob));
  freeobject(&b->ob);
  drainMain();
  menu.choose = "Copy Selected Text";
  object_method(x->viewer, sym("contextmenu"), row, (void *)100, (void *)100);
  EXPECT_EQ(offered, (std::vector<std::string>{"Copy Selected Text"}));
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard().toStdString(), "other: b1\n");
  listOf(x).deselectAllRows();
  // The texts are replaced only when a menu opens. Emptying them first makes an empty list mean
  // that no menu came up, and not that the old one was still remembered.
  offered.clear();
  object_method(x->viewer, sym("contextmenu"), row, (void *)100, (void *)100);
  EXPECT_TRUE(offered.empty());
}

// The message boxes a patcher file uses (print, t, +, loadbang), once.
bool messageObjectsReady() {
  // The set-up runs on the first call only, and later tests get the stored answer. It is false
  // when the classes for "print" or "t" did not register, which stops a test before it opens a
  // patcher that needs them.
  static const bool ready = [] {
    zel_internals_init();
    loadbang_initclass();
    return class_findbyname(sym("box"), sym("print")) && class_findbyname(sym("box"), sym("t"));
  }();
  return ready;
}

// A view's tinges, heard through a "tinge" of the view's own.
std::vector<std::pair<t_object *, std::string>> g_tinges;

// Stands in front of the view's own "tinge" and takes the same arguments. Only the first object
// and the text are kept, with null and "" when they are missing. The records go to a global
// because a plain method has nowhere else to keep them, so a test clears them first.
void *recordTinge(t_object *, t_atom_long n, t_atom *objects, t_atom *text, t_atom_long, t_atom_long, t_atom_long) {
  t_object *first = n > 0 ? static_cast<t_object *>(atom_getobj(objects)) : nullptr;
  auto *s = text ? reinterpret_cast<t_string *>(atom_getobj(text)) : nullptr;
  g_tinges.push_back({first, s ? string_getptr(s) : ""});
  return nullptr;
}

TEST_F(ConsoleWindow, ADoubleClickBringsTheRowsPatcherForwardAndTingesItsBox) {
  ASSERT_TRUE(messageObjectsReady());
  t_object *p = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
  ASSERT_NE(p, nullptr);
  owned_.push_back(p);
  t_object *box = ::newobject_sprintf(p, "@zelclass newobj @text \"print hello\" @patching_rect 40 40 80 22");
  ASSERT_NE(box, nullptr);
  // The print object inside the box is what posts the line and what the tinge receives. The box
  // around it is a different object.
  t_object *printer = jbox_get_object(box);
  ASSERT_NE(printer, nullptr);
  object_method(p, sym("vis"));
  drainMain();
  t_object *patcherView = jpatcher_get_firstview(p);
  ASSERT_NE(patcherView, nullptr);
  t_object *patcherWindow = view::window(patcherView);
  ASSERT_NE(patcherWindow, nullptr);
  g_tinges.clear();
  // Adds the method to this one view and not to its class, so other patchers' views keep their own
  // tinge.
  object_addmethod(patcherView, asMethod(recordTinge), "tinge", atomtype_cant, 0);
  // The console comes up over the patcher's window, a top-level patcher
  // though the user's patcher was made last.
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(jpatcher_get_parentpatcher(x->patcher), nullptr);
  // The console has to be in front before the double click, or finding the patcher's window on top
  // later would prove nothing.
  ASSERT_TRUE(pumpMainUntil([&] { return desk::topmostViewableWindow() == ui::xWindowOf(*windowOf(x)); }));
  object_method(printer, sym("bang"));
  drainMain();
  ASSERT_EQ(shownTexts(x->viewer), (std::vector<std::string>{"bang"}));
  EXPECT_EQ(postreference_target(x->viewer->model->rows[0]->object), printer);
  juce::Component *row = listOf(x).getRowComponentIfOnscreen(0);
  ASSERT_NE(row, nullptr);
  // Aims at 40 pixels from the left, on the text side of the row, and at half the row's height.
  const juce::Point<int> at = row->getBounds().getCentre().withX(40);
  // Two clicks at the same point, one right after the other, make up the double click.
  ui::click(*x->viewer->list, at);
  ui::click(*x->viewer->list, at);
  EXPECT_TRUE(pumpMainUntil(
      [&] { return desk::topmostViewableWindow() == ui::xWindowOf(*reinterpret_cast<t_jwind *>(patcherWindow)->window); }));
  ASSERT_EQ(g_tinges.size(), 1u);
  EXPECT_EQ(g_tinges[0].first, printer);
  EXPECT_EQ(g_tinges[0].second, "bang");
}

// ---- the sidebar form ----

TEST_F(ConsoleWindow, HoverTingesBoxesOfTheSidebarsCurrentTab) {
  t_object *view = zelwindowcontroller_drawer();
  ASSERT_NE(view, nullptr);
  auto *x = reinterpret_cast<t_zelwindowcontroller *>(view::owner(view));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getsym(x->patcher, sym("title")), sym("zel console"));
  // The sidebar form is a view without a window of its own; whoever hosts it supplies one. That is
  // why windowOf can't be used for it.
  EXPECT_EQ(view::window(view), nullptr);
  t_object *tabPatcher = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
  owned_.push_back(tabPatcher);
  std::vector<std::string> heard;
  auto *root = static_cast<RootView *>(object_alloc(rootClass()));
  owned_.push_back(&root->ob);
  root->current = &root->ob;
  root->patcher = tabPatcher;
  root->heard = &heard;
  // Set by hand here, where a real drawer would tell the controller through its "indrawer" notice.
  x->rootpatcherview = &root->ob;
  Poster *inTab = poster("print");
  Poster *elsewhere = poster("print");
  object_obex_store(inTab, sym("#P"), tabPatcher);
  object_method(x->viewer, sym("tinge"), &inTab->ob);
  object_method(x->viewer, sym("tinge"), &elsewhere->ob);
  char expected[96];
  std::snprintf(expected, sizeof expected, "tinge 1 %p keep 1", (void *)&inTab->ob);
  // The first poster lies in the current tab's patcher and is tinged, with handle 1. The second
  // has no "#P", so it gets no tinge of its own, but the one still showing is faded through handle
  // 1.
  EXPECT_EQ(heard, (std::vector<std::string>{expected, "fadetinge 1 -1"}));
  // The root view belongs to the test and is freed in TearDown, so the controller must let go of
  // it first.
  x->rootpatcherview = nullptr;
  // A stand-alone console has no root view: hovering tinges nothing.
  heard.clear();
  object_method(x->viewer, sym("tinge"), &inTab->ob);
  EXPECT_TRUE(heard.empty());
  freeSidebar(view);
}

TEST_F(ConsoleWindow, TheLayoutLeavesRoomForSearchRows) {
  t_object *view = zelwindowcontroller_drawer();
  ASSERT_NE(view, nullptr);
  auto *x = reinterpret_cast<t_zelwindowcontroller *>(view::owner(view));
  juce::Component *c = view::component(view);
  ASSERT_NE(c, nullptr);
  c->setSize(300, 400);
  zelwindowcontroller_layout(x);
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(&x->viewer->box.ob, sym("patching_rect"), 4, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 300, 400}));
  // A view without height changes nothing.
  c->setSize(200, 0);
  // A height of 0 means the view is not laid out yet. The viewer box keeps 300 by 400 and does not
  // shrink to nothing.
  zelwindowcontroller_layout(x);
  object_attr_getdouble_array(&x->viewer->box.ob, sym("patching_rect"), 4, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 300, 400}));
  // Without a row to delete, the method answers -1 and leaves the layout alone.
  EXPECT_EQ((t_ptr_int)object_method(&x->ob, sym("deletesearchrow"), nullptr), -1);
  // Placed in a drawer, the controller learns its root and lays out again.
  t_object *root = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
  owned_.push_back(root);
  c->setSize(250, 350);
  // The notice brings the view as its sender and the root patcher as its data. There is no
  // explicit layout call after it, so the 250 by 350 checked below must come from the controller
  // itself.
  object_method(&x->ob, sym("notify"), nullptr, sym("indrawer"), view, root);
  EXPECT_EQ(x->rootpatcher, root);
  EXPECT_EQ(x->rootpatcherview, object_method(view, sym("rootpatcherview")));
  EXPECT_NE(x->rootpatcherview, nullptr);
  object_attr_getdouble_array(&x->viewer->box.ob, sym("patching_rect"), 4, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 250, 350}));
  // A change of the view's "rect" lays out again.
  const double moved[4] = {0, 0, 220, 330};
  object_attr_setdouble_array(view, sym("rect"), 4, const_cast<double *>(moved));
  drainMain();
  double now[4] = {0, 0, 0, 0};
  ASSERT_TRUE(view::rect(view, now));
  object_attr_getdouble_array(&x->viewer->box.ob, sym("patching_rect"), 4, r);
  // Only the view's width and height are passed on. The viewer box stays at 0 0, since it is
  // placed within the patcher and not within the host.
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, now[2], now[3]}));
  EXPECT_EQ(std::vector<double>(now + 2, now + 4), (std::vector<double>{220, 330}));
  freeSidebar(view);
}

// ---- preferences and the window's place ----

// An attribute attribute of a preference, as text ("" when missing).
std::string attrAttr(t_object *x, const char *key, const char *name) {
  long ac = 0;
  t_atom *av = nullptr;
  // A missing attribute and one without values both give "". Otherwise av is an array allocated
  // for the caller, which is freed further down.
  if (object_attr_attr_getvalueof(x, sym(key), sym(name), &ac, &av) != KERR_NONE || ac < 1) return "";
  std::string out;
  if (atom_gettype(av) == atomtype_sym)
    out = atom_getsym(av)->s_name;
  else
    out = std::to_string(atom_getlong(av));
  sysmem_freeptr(av);
  // A symbol may be stored with quotes around it, for instance when it contains spaces. They are
  // taken off so that the table can hold plain words. The size test keeps a lone quote from being
  // cut.
  if (out.size() > 1 && out.front() == '"') out = out.substr(1, out.size() - 2);
  return out;
}

TEST_F(ConsoleWindow, TheConsolePreferencesAreDefinedOnZel) {
  const struct {
    const char *key, *label, *value;
    bool shown;
  } rows[] = {{"zelwindow_rect", "Zel Console Location", "730 100 575 480", false},
              {"zelwindow_fontname", "Zel Console Font Name", "Arial", true},
              {"zelwindow_fontsize", "Zel Console Font Size", "12", true},
              {"zelwindow_dequeuesize", "Zel Console Dequeue Chunk Size", "128", true},
              {"zelwindow_queuesize", "Zel Console Queue Size", "10000", true},
              {"zelwindow_showtime", "Zel Console Show Message Time", "0", false},
              {"zelwindow_showonlyerrors", "Zel Console Show Only Errors", "0", false}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(attrAttr(app(), r.key, "label"), r.label);
    EXPECT_EQ(attrAttr(app(), r.key, "category"), "Console");
    EXPECT_EQ(attrAttr(app(), r.key, "invisible") == "1", !r.shown);
    EXPECT_EQ(attrAttr(app(), r.key, "save"), "1");
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(app(), sym(r.key), &ac, &av), KERR_NONE);
    std::string value;
    for (long i = 0; i < ac; ++i) {
      if (i) value += " ";
      if (atom_gettype(av + i) == atomtype_sym) {
        value += atom_getsym(av + i)->s_name;
      } else {
        char b[32];
        // With %g whole numbers print without decimals, so the rectangle reads "730 100 575 480"
        // whether its atoms are integers or floats.
        std::snprintf(b, sizeof b, "%g", atom_getfloat(av + i));
        value += b;
      }
    }
    sysmem_freeptr(av);
    EXPECT_EQ(value, r.value);
  }
}

TEST_F(ConsoleWindow, TheModelHearsWhenTheConsoleWindowBecomesActive) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  t_object *window = view::window(x->patcherview);
  ASSERT_NE(window, nullptr);
  // A client of the model counting its update notices.
  struct Counter {
    t_object ob;
    long updates;
  };
  static t_class *counter = [] {
    t_class *k = class_new("testconsolecounter", nullptr, nullptr, sizeof(Counter), nullptr, 0);
    class_addmethod(k, asMethod(+[](Counter *c, t_symbol *, t_symbol *msg, void *, void *) {
                      if (msg == gensym("zelwindow_updated")) ++c->updates;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(sym("nobox"), k);
    return k;
  }();
  auto *c = static_cast<Counter *>(object_alloc(counter));
  owned_.push_back(&c->ob);
  // Attaching makes the counter a client of the model, which then sends it notices. The starting
  // count is read afterwards, so notices from attaching do not count.
  object_attach_byptr(c, globalModel());
  const long start = c->updates;
  object_attr_setobj(app(), sym("activewindow"), &poster("other window")->ob);
  EXPECT_EQ(c->updates, start);
  const long before = c->updates;
  // Only the console's own window becoming active may notify the clients. The step before made
  // another object the active window and expected no change in the count.
  object_attr_setobj(app(), sym("activewindow"), window);
  EXPECT_GT(c->updates, before);
  // Detached before TearDown frees the counter, so the model has no freed client to notify. The
  // active window is reset for the same reason: the poster used for it is freed there too.
  object_detach_byptr(c, globalModel());
  object_attr_setobj(app(), sym("activewindow"), nullptr);
}

TEST_F(ConsoleWindow, PreferenceLimitsRefuseAndChangeNothing) {
  t_object *zel = app();
  struct Row {
    const char *key;
    double value;
    t_zel_err err;
    double after;
  };
  // The lowest values allowed are 10000 for the queue and 128 for the chunk: one less is refused
  // and the old value stays. A font size of 0 or below is refused as well and is not raised to the
  // smallest size.
  const Row rows[] = {{"zelwindow_queuesize", 9999, KERR_GENERIC, 10000}, {"zelwindow_queuesize", 20000, 0, 20000},
                      {"zelwindow_dequeuesize", 127, KERR_GENERIC, 128},  {"zelwindow_dequeuesize", 256, 0, 256},
                      {"zelwindow_fontsize", 0, KERR_GENERIC, 12},        {"zelwindow_fontsize", -3, KERR_GENERIC, 12}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.key) + " " + std::to_string(r.value));
    t_atom a;
    atom_setlong(&a, (t_atom_long)r.value);
    EXPECT_EQ(object_attr_setvalueof(zel, sym(r.key), 1, &a), r.err);
    EXPECT_EQ(object_attr_getfloat(zel, sym(r.key)), r.after);
  }
  // The sizes are process-wide preferences, so the accepted 20000 and 256 are replaced by the
  // defaults again.
  t_atom a;
  atom_setlong(&a, 10000);
  object_attr_setvalueof(zel, sym("zelwindow_queuesize"), 1, &a);
  atom_setlong(&a, 128);
  object_attr_setvalueof(zel, sym("zelwindow_dequeuesize"), 1, &a);
}

TEST_F(ConsoleWindow, AFontSizePreferenceIsHeldToTheFontMenusSizes) {
  t_object *zel = app();
  struct Row {
    double value;
    t_zel_err err;
    double after;
  };
  // Positive sizes are held between 9 and 288: 1000 becomes 288, 0.5 becomes 9, and 13.5 stays.
  // Values that are not a positive number are refused. The order of the rows matters, because a
  // refused row expects what the row before it left: NAN and -INFINITY both find 288.
  const Row rows[] = {{1e308, 0, 288},    {NAN, KERR_GENERIC, 288}, {1000, 0, 288},
                      {0.5, 0, 9},        {INFINITY, 0, 288},      {-INFINITY, KERR_GENERIC, 288},
                      {13.5, 0, 13.5}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.value);
    t_atom a;
    atom_setfloat(&a, r.value);
    EXPECT_EQ(object_attr_setvalueof(zel, sym("zelwindow_fontsize"), 1, &a), r.err);
    EXPECT_EQ(object_attr_getfloat(zel, sym("zelwindow_fontsize")), r.after);
  }
  t_atom a;
  atom_setlong(&a, 12);
  object_attr_setvalueof(zel, sym("zelwindow_fontsize"), 1, &a);
}

TEST_F(ConsoleWindow, AQueueSizeChangeKeepsTheWaitingLines) {
  Poster *p = poster("print");
  // Posted without draining, so the line is still in the queue when the size changes. Replacing
  // the queue must carry it over to the new one.
  object_post(&p->ob, "waiting");
  t_atom a;
  atom_setlong(&a, 20000);
  EXPECT_EQ(object_attr_setvalueof(app(), sym("zelwindow_queuesize"), 1, &a), 0);
  drainMain();
  ASSERT_FALSE(globalModel()->state->rows.empty());
  EXPECT_STREQ(globalModel()->state->rows.back()->text, "waiting");
  atom_setlong(&a, 10000);
  object_attr_setvalueof(app(), sym("zelwindow_queuesize"), 1, &a);
}

TEST_F(ConsoleWindow, TheSavedRectangleIsCheckedAndRaised) {
  t_object *zel = app();
  t_atom r[4];
  for (int i = 0; i < 4; ++i) atom_setlong(r + i, 7);
  // Three values are not a rectangle, so the whole setting is refused and none of the four numbers
  // changes.
  EXPECT_EQ(object_attr_setvalueof(zel, sym("zelwindow_rect"), 3, r), KERR_GENERIC);
  double got[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(zel, sym("zelwindow_rect"), 4, got);
  EXPECT_EQ(std::vector<double>(got, got + 4), (std::vector<double>{730, 100, 575, 480}));
  atom_setlong(r + 0, 200);
  atom_setlong(r + 1, 150);
  atom_setlong(r + 2, 50);
  atom_setlong(r + 3, 50);
  EXPECT_EQ(object_attr_setvalueof(zel, sym("zelwindow_rect"), 4, r), 0);
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  juce::Component *canvas = view::component(x->patcherview);
  // The setter took 50 by 50 as given. When the console opens, each side is raised to at least
  // 100, and the place 200 150 is kept.
  EXPECT_EQ(canvas->getScreenBounds(), juce::Rectangle<int>(200, 150, 100, 100));
  object_attr_getdouble_array(zel, sym("zelwindow_rect"), 4, got);
  // The raised size is stored too, so the preference and the window agree afterwards.
  EXPECT_EQ(std::vector<double>(got, got + 4), (std::vector<double>{200, 150, 100, 100}));
  // Closed before the default place is written back, since a window that is still open could save
  // its own place over it.
  closeStandalone();
  const double back[4] = {730, 100, 575, 480};
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, back[i]);
  object_attr_setvalueof(zel, sym("zelwindow_rect"), 4, r);
}

TEST_F(ConsoleWindow, MovingTheWindowSavesItsPlace) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  ZelTopLevelWindow *w = windowOf(x);
  ASSERT_NE(w, nullptr);
  const auto before = w->getBounds();
  // Moves by 40 and 30 and then widens by 60 around the centre, so the left edge ends up 40 - 30 =
  // 10 pixels further right. Both the position and the width change, and both have to be saved.
  w->setBounds(before.translated(40, 30).withSizeKeepingCentre(before.getWidth() + 60, before.getHeight()));
  ui::pump(50);
  double got[4] = {0, 0, 0, 0};
  // The saved place is already current in memory here, before the file is written. The file
  // follows later, which the end of this test waits for.
  zelwindowcontroller_savedrect(got);
  juce::Component *canvas = view::component(x->patcherview);
  EXPECT_EQ(got[0], canvas->getScreenX());
  EXPECT_EQ(got[2], canvas->getWidth());
  // A resize lays the viewer box out again.
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(&x->viewer->box.ob, sym("patching_rect"), 4, r);
  EXPECT_EQ(r[2], canvas->getWidth());
  // The preferences file holds the place once the save ran.
  const std::string file = std::string(std::getenv("XDG_DATA_HOME")) + "/Tarvo/Zel/Settings/zelpreferences.zelpref";
  const std::string width = std::to_string(canvas->getWidth());
  // The save is delayed and runs from the main queue, so each look drains the queue first and then
  // reads the file, for up to 5000 ms.
  EXPECT_TRUE(ui::pumpUntil(
      [&] {
        drainMain();
        return readFile(file).find("zelwindow_rect") != std::string::npos;
      },
      5000));
  EXPECT_NE(readFile(file).find(width), std::string::npos) << file << " " << readFile(file).size();
}

// ---- the row menu's switch ----

TEST_F(ConsoleWindow, ARightClickOpensTheRowMenuOnlyWithShowContextMenu) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  postLine(&poster("print")->ob, "a1");
  listOf(x).selectRow(0, true, true);
  MenuAnswer menu;
  // The row gives the point to click. MenuAnswer chooses nothing here, so any menu that opens is
  // closed again, having been counted.
  juce::Component *row = listOf(x).getRowComponentIfOnscreen(0);
  ASSERT_NE(row, nullptr);
  const juce::Point<int> at = row->getBounds().getCentre().withX(40);
  const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
  // The last 0 shows that the switch can be turned off again and not only on. With it off, the
  // right click must open no menu at all, hence a count of 0.
  for (t_atom_long on : {0, 1, 0}) {
    SCOPED_TRACE(on);
    object_attr_setlong(&x->viewer->box.ob, sym("showcontextmenu"), on);
    menu.opened = 0;
    ui::click(*x->viewer->list, at, right);
    ui::pump(20);
    EXPECT_EQ(menu.opened, on);
  }
}

// ---- hovering from row to row in a sidebar ----

TEST_F(ConsoleWindow, HoverMovesTheTingeFromRowToRowOfTheCurrentTab) {
  t_object *view = zelwindowcontroller_drawer();
  ASSERT_NE(view, nullptr);
  auto *x = reinterpret_cast<t_zelwindowcontroller *>(view::owner(view));
  ASSERT_NE(x, nullptr);
  t_object *tabPatcher = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
  owned_.push_back(tabPatcher);
  std::vector<std::string> heard;
  auto *root = static_cast<RootView *>(object_alloc(rootClass()));
  owned_.push_back(&root->ob);
  root->current = &root->ob;
  root->patcher = tabPatcher;
  root->heard = &heard;
  x->rootpatcherview = &root->ob;
  Poster *first = poster("print");
  Poster *second = poster("print");
  Poster *elsewhere = poster("print");
  object_obex_store(first, sym("#P"), tabPatcher);
  object_obex_store(second, sym("#P"), tabPatcher);
  postLine(&first->ob, "one");
  postLine(&second->ob, "two");
  postLine(&elsewhere->ob, "three");
  ASSERT_EQ(shownTexts(x->viewer), (std::vector<std::string>{"one", "two", "three"}));
  auto tinged = [](Poster *p) {
    char b[96];
    std::snprintf(b, sizeof b, "tinge 1 %p keep 1", (void *)&p->ob);
    return std::string(b);
  };
  // The list reports the row under the mouse through its model.
  for (int row : {0, 0, 1, 2, 0}) x->viewer->model->mouseIsOverRow(row);
  // The path is rows 0, 0, 1, 2, 0. Staying on row 0 sends nothing new. Row 1 fades handle 1 and
  // tinges the second poster, which gets handle 2. Row 2 lies outside the tab, so handle 2 fades
  // and nothing replaces it. Back on row 0 there is nothing to fade, only a new tinge.
  EXPECT_EQ(heard, (std::vector<std::string>{tinged(first), "fadetinge 1 -1", tinged(second), "fadetinge 2 -1",
                                             tinged(first)}));
  x->rootpatcherview = nullptr;
  freeSidebar(view);
}

// ---- the console at start-up ----

TEST_F(ConsoleWindow, TheConsoleOpensAtStartOnlyWhenItWasOpenAtQuit) {
  // A quit: the quit task, then the preferences file is written; a start:
  // the file is read, then the start-up step.
  auto quitAndStart = [&] {
    // The quit task has to run before the preferences are written, and it must keep "zelatstartup"
    // as it was, because the file takes its value from there.
    zelwindowcontroller_shutdown();
    drainMain();
    ASSERT_EQ(zelwindowcontroller_standalone(), nullptr);
    preferences_savenow();
    // Only the file can tell the next start.
    const t_atom_long kept = object_attr_getlong(app(), sym("zelatstartup"));
    // Turns the value in memory into its opposite. If reading the file did not restore it, the
    // next check would fail, so a leftover value can't pass for a saved one.
    object_attr_setlong(app(), sym("zelatstartup"), kept ? 0 : 1);
    preferences_startup();
    EXPECT_EQ(object_attr_getlong(app(), sym("zelatstartup")), kept);
    // The start-up step opens the console only if the flag just read is set: the first round runs
    // with 1 and shows a window, the second with 0 and shows none.
    zelwindow_mayshow();
    drainMain();
  };
  ASSERT_NE(showStandalone(), nullptr);
  quitAndStart();
  t_zelwindowcontroller *x = zelwindowcontroller_standalone();
  ASSERT_NE(x, nullptr);
  ASSERT_NE(windowOf(x), nullptr);
  EXPECT_TRUE(pumpMainUntil([] { return consoleWindowsOnDesktop() == 1; }));
  // Closed before the quit: the next start shows no console.
  closeStandalone();
  ASSERT_EQ(object_attr_getlong(app(), sym("zelatstartup")), 0);
  quitAndStart();
  EXPECT_EQ(zelwindowcontroller_standalone(), nullptr);
  ui::pump(50);
  EXPECT_EQ(consoleWindowsOnDesktop(), 0u);
}

// ---- what the console patchers are made with ----

// (The "@toolbarid" of the dictionary is not asserted: the patcher class
// gets its "toolbarid" attribute from the editor's class additions.)
TEST_F(ConsoleWindow, TheConsolePatchersAreLockedWithoutScrollBars) {
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  t_object *view = zelwindowcontroller_drawer();
  ASSERT_NE(view, nullptr);
  auto *side = reinterpret_cast<t_zelwindowcontroller *>(view::owner(view));
  ASSERT_NE(side, nullptr);
  const struct {
    t_object *patcher;
    const char *form;
  } rows[] = {{x->patcher, "stand-alone"}, {side->patcher, "sidebar"}};
  // Both forms are built separately, so each gets the same checks: no scroll bars, locked, no
  // editing, and the keyboard going to the viewer box.
  for (const auto &r : rows) {
    SCOPED_TRACE(r.form);
    EXPECT_EQ(object_attr_getlong(r.patcher, sym("enablehscroll")), 0);
    EXPECT_EQ(object_attr_getlong(r.patcher, sym("enablevscroll")), 0);
    EXPECT_EQ(jpatcher_get_locked(r.patcher), 1);
    EXPECT_EQ(object_attr_getlong(r.patcher, sym("noedit")), 1);
    EXPECT_EQ(object_attr_getsym(r.patcher, sym("defaultfocusbox")), sym("thezelviewer"));
  }
  freeSidebar(view);
}

// The toolbar items of a group of the interface that was read, by name.
std::vector<std::string> groupItems(const char *group) {
  std::vector<std::string> names;
  t_dictionary *interface = zel::uikit::menus::jmenu_interface_getdictionary();
  t_atomarray *groups = nullptr;
  // The dictionary calls return nonzero on failure. Without an interface or without toolbar groups
  // the result is an empty list, and the caller's search then reports the missing item by name.
  if (!interface || dictionary_getatomarray(interface, sym("toolbargroups"), reinterpret_cast<t_object **>(&groups)))
    return names;
  long n = 0;
  t_atom *records = nullptr;
  atomarray_getatoms(groups, &n, &records);
  for (long i = 0; i < n; ++i) {
    auto *record = reinterpret_cast<t_dictionary *>(atom_getobj(records + i));
    t_symbol *id = nullptr, *toolbar = nullptr;
    // Skips records of other groups. A group may appear in more than one record, so the loop goes
    // on after a match and collects the items of all its toolbars.
    if (!record || dictionary_getsym(record, sym("id"), &id) || id != sym(group)) continue;
    if (dictionary_getsym(record, sym("toolbar"), &toolbar) || !toolbar) continue;
    // The callback can capture nothing, so the vector is handed through its second argument. An
    // item without a name is kept as "", so it is still counted.
    jtoolbar_funall(jtoolbar_lookup(toolbar), [](_jtoolbaritem *item, void *out) {
      static_cast<std::vector<std::string> *>(out)->push_back(item->name ? item->name->s_name : "");
      return 0L;
    }, &names);
  }
  return names;
}

TEST_F(ConsoleWindow, TheShippedToolbarGroupsHoldTheConsoleCommands) {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  const std::string file =
      std::string(fixtures ? fixtures : "tests/fixtures") + "/../../resources/interfaces/zelinterface.json";
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  // Splits the file's path into the folder's id and the bare file name, which the interface reader
  // takes in the opposite order.
  ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0) << file;
  ASSERT_EQ(jmenu_interface_fromfile(name, path), 0);
  const std::vector<std::string> common{"zelclearall", "showonlyerrors", "now", "showtimestamps"};
  const struct {
    const char *group;
    std::vector<std::string> items;
  } rows[] = {{"standalonezelwindow", common},
              {"sidebarzelwindow", {"zelclearall", "showonlyerrors", "now", "showtimestamps", "closesidebar"}}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.group);
    // Checks that the listed items are there, in any order; a group may hold more than these.
    const std::vector<std::string> items = groupItems(r.group);
    for (const std::string &item : r.items)
      EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << item;
  }
  const std::vector<std::string> standalone = groupItems("standalonezelwindow");
  // The stand-alone console has its own window to close, so the command that closes the sidebar
  // must not appear in its group.
  EXPECT_EQ(std::find(standalone.begin(), standalone.end(), "closesidebar"), standalone.end());
}

// ---- when the place is saved ----

// The saved place in the preferences file, or nothing.
std::vector<double> savedPlace(const std::string &file) {
  const std::string text = readFile(file);
  // Finds the entry by plain text search and does not parse the whole file. A missing file reads
  // as an empty string, so "no file" and "no entry" give the same empty result.
  const size_t key = text.find("\"zelwindow_rect\"");
  if (key == std::string::npos) return {};
  const size_t open = text.find('[', key), close = text.find(']', key);
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  std::vector<double> out;
  std::stringstream in(text.substr(open + 1, close - open - 1));
  // Takes the numbers between the brackets apart at the commas: "200, 150, 100, 100" gives four
  // values. atof skips the spaces in front of each.
  for (std::string part; std::getline(in, part, ',');) out.push_back(std::atof(part.c_str()));
  return out;
}

TEST_F(ConsoleWindow, ThePlaceIsSavedHalfASecondAfterTheLastMoveAndNotBefore) {
  using Clock = std::chrono::steady_clock;
  t_zelwindowcontroller *x = showStandalone();
  ASSERT_NE(x, nullptr);
  ZelTopLevelWindow *w = windowOf(x);
  ASSERT_NE(w, nullptr);
  juce::Component *canvas = view::component(x->patcherview);
  ASSERT_NE(canvas, nullptr);
  const std::string file = std::string(std::getenv("XDG_DATA_HOME")) + "/Tarvo/Zel/Settings/zelpreferences.zelpref";
  // Runs the main thread until the time is up or look says it has seen enough.
  auto pumpFor = [&](Clock::time_point from, int ms, const std::function<bool(double)> &look) {
    for (;;) {
      // Time is measured from the given start and not from the call, so work done between the two
      // counts as well. The look runs before the limit is checked, so it is asked at least once.
      const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
      if (look(elapsed) || elapsed >= ms) return;
      ui::pump(5);
      for (int i = 0; i < 100 && zel::sched::runMainHandlers(0); ++i) {
      }
    }
  };
  // The save the opening window asked for goes first; then there is no file.
  pumpFor(Clock::now(), 1500, [&](double) { return !savedPlace(file).empty(); });
  pumpFor(Clock::now(), 100, [](double) { return false; });
  // With the old file gone, a saved place found later can only come from the moves made below.
  std::filesystem::remove(file);
  const auto before = w->getBounds();
  // A first move, and a second one 250 ms later, which restarts the delay.
  const Clock::time_point first = Clock::now();
  w->setBounds(before.translated(17, 11).withWidth(before.getWidth() + 37));
  bool early = false;
  // A save seen within half a second of the first move came too early (one
  // seen later, after a stalled loop, tells nothing).
  pumpFor(first, 250, [&](double elapsed) { return early = elapsed < 500 && !savedPlace(file).empty(); });
  // The look stops as soon as it finds a saved place, and the assignment in it leaves true behind
  // only if that was before 500 ms. An early save is thus remembered even though the waiting ends
  // there.
  EXPECT_FALSE(early);
  // The clock is read before the move. The program's delay can start only after this moment, so a
  // save on time can't measure less than 500 ms.
  const Clock::time_point last = Clock::now();
  w->setBounds(before.translated(29, 13).withWidth(before.getWidth() + 53));
  // Read from the canvas after the second move, since that place and not the first one has to end
  // up in the file.
  const std::vector<double> place{(double)canvas->getScreenX(), (double)canvas->getScreenY(),
                                  (double)canvas->getWidth(), (double)canvas->getHeight()};
  // These two times bracket the save: the last look that found nothing and the first one that
  // found it. If they are 492 and 501, the gap is 9 ms, close enough to tell that the save did not
  // come before 492.
  double lastUnsaved = -1, firstSaved = -1;
  pumpFor(last, 5000, [&](double elapsed) {
    if (savedPlace(file).empty()) {
      lastUnsaved = elapsed;
      return false;
    }
    firstSaved = elapsed;
    return true;
  });
  ASSERT_GE(firstSaved, 0) << "never saved";
  EXPECT_GE(firstSaved, 500);
  // When the loop looked often around the save, nothing was saved shortly
  // before it was due (a loaded machine may look too seldom to tell).
  if (firstSaved - lastUnsaved < 50) EXPECT_GE(lastUnsaved, 400);
  // The file must hold all four numbers of the second place. A save of the first move, or one
  // taken halfway, would differ in width or position.
  EXPECT_EQ(savedPlace(file), place);
}

// ---- the console sidebar filtered to one object ----

t_object *g_sidebarAnswer = nullptr;

TEST_F(ConsoleWindow, ShowOutputFiltersTheSidebarConsoleToTheObject) {
  t_object *sidebar = zelwindowcontroller_drawer();
  ASSERT_NE(sidebar, nullptr);
  auto *side = reinterpret_cast<t_zelwindowcontroller *>(view::owner(sidebar));
  ASSERT_NE(side, nullptr);
  t_object *p = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
  ASSERT_NE(p, nullptr);
  owned_.push_back(p);
  object_method(p, sym("vis"));
  drainMain();
  t_object *patcherView = jpatcher_get_firstview(p);
  ASSERT_NE(patcherView, nullptr);
  // The window's sidebar answers its console view, whose owner is its controller.
  g_sidebarAnswer = sidebar;
  // The method can capture nothing, so the sidebar view it answers with is kept in a global.
  object_addmethod(patcherView, asMethod(+[](t_object *) -> void * { return g_sidebarAnswer; }),
                   "keepopenzelsidebar", atomtype_cant, 0);
  Poster *mine = poster("print");
  Poster *other = poster("print");
  // "#P" ties the poster to the patcher, whose first view answers for the sidebar. The other
  // poster has none, so no sidebar can be found for it.
  object_obex_store(mine, sym("#P"), p);
  postLine(&mine->ob, "mine");
  postLine(&other->ob, "other");
  postLine(&mine->ob, "mine again");
  ASSERT_EQ(shownTexts(side->viewer), (std::vector<std::string>{"mine", "other", "mine again"}));
  // A class filter left over from earlier has to be replaced and not combined: both posters are of
  // class "print", and only the filter by object may remain.
  side->viewer->model->classList.push_back(sym("print"));
  zelwindow_showoutput(&mine->ob);
  EXPECT_EQ(side->viewer->model->objectList, (std::vector<t_object *>{&mine->ob}));
  EXPECT_TRUE(side->viewer->model->classList.empty());
  EXPECT_EQ(shownTexts(side->viewer), (std::vector<std::string>{"mine", "mine again"}));
  // An object outside any patcher changes nothing.
  zelwindow_showoutput(&other->ob);
  EXPECT_EQ(side->viewer->model->objectList, (std::vector<t_object *>{&mine->ob}));
  // The sidebar is freed next, so the global must not keep pointing at it.
  g_sidebarAnswer = nullptr;
  freeSidebar(sidebar);
}

// ---- the newcomer's run ----

// Pixels of the image that differ from the reference by more than a little.
long differentPixels(const juce::Image &a, const juce::Image &b, juce::Rectangle<int> area) {
  long n = 0;
  for (int y = area.getY(); y < area.getBottom(); ++y)
    for (int x = area.getX(); x < area.getRight(); ++x) {
      const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
      // Adds up the differences in red, green and blue and counts the pixel when the sum is above
      // 24. Differences of 8, 8 and 8 are still let through, 8, 8 and 9 are not, so slight shifts
      // in the smoothing of letters do not count.
      if (std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
              std::abs(p.getBlue() - q.getBlue()) >
          24)
        ++n;
    }
  return n;
}

TEST_F(ConsoleWindow, TheHelloExampleShowsItsLineAndLeadsBackToItsPatcher) {
  ASSERT_TRUE(messageObjectsReady());
  // The console was open at the last quit: the start-up shows it.
  object_attr_setlong(app(), sym("zelatstartup"), 1);
  zelwindow_mayshow();
  drainMain();
  t_zelwindowcontroller *x = zelwindowcontroller_standalone();
  ASSERT_NE(x, nullptr);
  ASSERT_TRUE(pumpMainUntil([&] { return x->viewer->list && x->viewer->list->isShowing(); }));
  // The file given on the command line.
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  const std::string file = std::string(fixtures ? fixtures : "tests/fixtures") + "/../../examples/hello.zelpat";
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0) << file;
  // The path is made absolute because it is built from a relative one when the environment
  // variable is not set.
  ZelApplication::processCommandLine({juce::String(std::filesystem::absolute(file).string())});
  drainMain();
  ASSERT_TRUE(pumpMainUntil([&] { return !x->viewer->model->rows.empty(); }));
  ASSERT_EQ(shownTexts(x->viewer), std::vector<std::string>{"1"});
  Postrow *line = x->viewer->model->rows[0];
  // The example's box is "print sum", so the row's name is the argument given to print and not the
  // name of its class.
  EXPECT_STREQ(line->name->s_name, "sum");
  // The row leads to the example's "print sum" box.
  t_object *printer = postreference_target(postrow_existingobject(line));
  ASSERT_NE(printer, nullptr);
  t_object *hello = object_patcher(printer);
  ASSERT_NE(hello, nullptr);
  // The patcher was opened by the application and not by the test. Adding it here makes TearDown
  // free it, so that it does not stay open for later tests.
  owned_.push_back(hello);
  t_object *printBox = nullptr;
  // Boxes form a linked list in their patcher. The walk looks for the one whose inner object
  // posted the line, which proves that the row leads into this patcher.
  for (t_object *box = jpatcher_get_firstobject(hello); box; box = jbox_get_nextobject(box))
    if (jbox_get_object(box) == printer) printBox = box;
  ASSERT_NE(printBox, nullptr);
  EXPECT_EQ(object_classname(printer), sym("print"));
  const std::string opened = object_attr_getsym(hello, sym("filepath"))->s_name;
  EXPECT_EQ(opened.substr(opened.rfind('/') + 1), "hello.zelpat") << opened;
  // The row as a person sees it: the name in bold before the text.
  juce::Component *row = nullptr;
  ASSERT_TRUE(pumpMainUntil([&] { return (row = listOf(x).getRowComponentIfOnscreen(0)) && row->isShowing(); }));
  ui::pump(50);
  const juce::Image shown = ui::snapshot(*row);
  ui::saveSnapshotIfAsked(*row, "console_hello_row");
  auto *model = x->viewer->model;
  const juce::Font font = model->getFont(), bold = font.withStyle(juce::Font::bold);
  const juce::String title = juce::String("sum") + eventviewer_separator();
  // Draws the name again in a given font on an image of the row's size, with the row's own
  // colours, so that the font's weight is the main difference between the two references.
  auto drawn = [&](const juce::Font &f) {
    juce::Image image(juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
    juce::Graphics g(image);
    juce::Colour background, name;
    model->getBackgroundRowColor(0, background);
    model->getObjectTextColor(0, false, name);
    g.fillAll(background);
    g.setColour(name);
    g.setFont(f);
    const float L = font.getHeight();
    const int R = (int)(L * 1.5f);
    // Centres the text in the row as the list is expected to. With a font height of 16 the row is
    // 24 high; with an ascent of 12 the baseline then falls at 12 + (24 - 16) / 2 = 16.
    g.drawSingleLineText(title, 10, (int)std::lround(font.getAscent() + (R - L) / 2.0f));
    return image;
  };
  // Limits the comparison to the name: 10 pixels of left margin plus the width of the title in the
  // plain font. The message text after it is not in the reference images and would count as
  // different.
  const juce::Rectangle<int> nameArea(0, 0, 10 + (int)font.getStringWidthFloat(title), shown.getHeight());
  const long asBold = differentPixels(shown, drawn(bold), nameArea);
  const long asPlain = differentPixels(shown, drawn(font), nameArea);
  // The row must be at least four times closer to the bold drawing than to the plain one: 20
  // differing pixels against 100 pass, 30 against 100 do not. A ratio tolerates small drawing
  // differences where an exact match would not.
  EXPECT_LT(asBold * 4, asPlain) << asBold << " " << asPlain;
  // A double click brings the patcher's window forward and tinges the box.
  t_object *patcherView = jpatcher_get_firstview(hello);
  ASSERT_NE(patcherView, nullptr);
  t_object *patcherWindow = view::window(patcherView);
  ASSERT_NE(patcherWindow, nullptr);
  ZelTopLevelWindow *helloWindow = reinterpret_cast<t_jwind *>(patcherWindow)->window;
  EXPECT_EQ(helloWindow->getName(), "hello.zelpat");
  g_tinges.clear();
  object_addmethod(patcherView, asMethod(recordTinge), "tinge", atomtype_cant, 0);
  // Opening the file may have put the patcher's window in front. The console is raised first, so
  // that the double click has something to change.
  desk::raiseWindow(ui::xWindowOf(*windowOf(x)));
  ASSERT_TRUE(pumpMainUntil([&] { return desk::topmostViewableWindow() == ui::xWindowOf(*windowOf(x)); }));
  const juce::Point<int> at = row->getBounds().getCentre().withX(40);
  ui::click(*x->viewer->list, at);
  ui::click(*x->viewer->list, at);
  EXPECT_TRUE(pumpMainUntil([&] { return desk::topmostViewableWindow() == ui::xWindowOf(*helloWindow); }));
  ASSERT_EQ(g_tinges.size(), 1u);
  EXPECT_EQ(g_tinges[0].first, printer);
  // The tinge carries the text of the row that was clicked, so the patcher can show which output
  // belongs to the box.
  EXPECT_EQ(g_tinges[0].second, "1");
}

}  // namespace
