// The application object's file, document and link messages, on patchers
// loaded from a search-path folder: names, fronts, closing, export, deep
// links, web links, reference pages and themes by message.
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "app/app_neighbours_internal.h"
#include "content/packages/packagetable_testing.h"
#include "uikit/fileutils_internal.h"
#include "app/leastforms.h"
#include "content/packages/packages_internal.h"
#include "app/zelobj_internal.h"
#include "app/zelapp_jpatcher.h"
#include "tests/support/shown_patchers.h"
#include "tests/app/xdgopen_recorder.h"
#include "tests/app/zel_app_testing.h"
#include "tests/content/projects/projects_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/support/test_console.h"
#include "uikit/jdialog.h"
#include "zel/jcolor.h"

namespace zel::test {
namespace {

// The smallest patcher the tests load, with no boxes and no lines, so foo and bar can be told
// apart by file name but not by content.
constexpr const char *kPatcher = R"({"patcher":{"boxes":[],"lines":[]}})";

// Tests drive the application object with message text through send(), which also runs the queues,
// so deferred work is done before the expectations look. Results are read from three places: the
// binding of a symbol (bound), the console (texts, then said) and the registered patchers that
// carry a front name (fronts). Patchers opened with "openfile" are handed to keep() for TearDown
// to free. Front patchers need no keep(), because TearDown collects them itself.
class Documents : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    m_obj_init();
    ASSERT_NE(zel::app::instance(), nullptr);
    touch("sp/foo.zelpat", kPatcher);
    touch("sp/bar.zelpat", kPatcher);
    // Holds for one test; TearDown sets it back to 0.
    jdialog_setsuppress(1);
  }
  // The order matters: front patchers are collected while they are still registered, names are
  // unbound, patchers are freed, and the queues are drained before the loader world under them
  // goes away. A patcher that is listed twice or was already freed by the test is passed over by
  // the object_isnogood check.
  void TearDown() override {
    for (t_object *p : fronts()) keep(p);
    // Symbols outlive a test, so a pointer left in s_thing would reach the next one: "openfile
    // foo" would then find its name in use.
    for (const char *n : {"foo", "bar", "np", "front"}) gensym(n)->s_thing = nullptr;
    for (t_object *p : patchers)
      if (!object_isnogood(p)) freeobject(p);
    drain();
    jdialog_setsuppress(0);
    zel::packages::resetForTests();
    LoaderWorld::TearDown();
  }
  static void drain() {
    // A nonzero answer from sched_idledequeue ends the loop; after a zero, sched_dequeue runs and
    // the loop goes round again. The limit of 100 rounds keeps a task that queues itself again
    // from hanging the test.
    for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
    sched_dequeue();
  }
  // Sends a message to zel with atoms parsed from text, then runs the queue.
  void send(const std::string &text) {
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, text.c_str());
    t_object *z = &zel::app::instance()->ob;
    // The first atom is the selector and the rest are its arguments: "openfile foo foo.zelpat"
    // parses to n = 3 and goes out as "openfile" with 2 atoms. The text must therefore hold at
    // least a selector.
    object_method_typed(z, atom_getsym(atoms), n - 1, atoms + 1, nullptr);
    // The array is gone before the queues run, so a handler that puts its work off must have taken
    // what it needs from the atoms by now.
    sysmem_freeptr(atoms);
    drain();
  }
  // The patchers opened by "openfilefront" that are still there.
  static std::vector<t_object *> fronts() {
    std::vector<t_object *> out;
    long count = 0;
    t_symbol **names = nullptr;
    object_register_getnames(gensym("nobox"), &count, &names);
    for (long i = 0; i < count; ++i) {
      auto *x = static_cast<t_object *>(object_findregistered(gensym("nobox"), names[i]));
      if (!x || object_classname(x) != gensym("jpatcher")) continue;
      // A patcher opened in another way has no front name, or an empty one, and is left out.
      t_symbol *front = object_attr_getsym(x, gensym("openfrontname"));
      if (front && front != gensym("")) out.push_back(x);
    }
    // Frees the array of names; the symbols in it belong to the symbol table.
    sysmem_freeptr(names);
    return out;
  }
  // Sends a message whose one argument is the symbol as it stands.
  void sendSymbol(const char *selector, const char *arg) {
    // No text parser is involved here, so a name with a backslash or a space reaches the handler
    // as one unchanged symbol.
    t_atom a;
    atom_setsym(&a, gensym(arg));
    object_method_typed(&zel::app::instance()->ob, gensym(selector), 1, &a, nullptr);
    drain();
  }
  t_object *bound(const char *name) { return gensym(name)->s_thing; }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.take()) out.push_back(l.text);
    return out;
  }
  // Matches part of a line, so an expectation can leave out whatever surrounds the words it cares
  // about.
  bool said(const std::vector<std::string> &lines, const std::string &what) {
    for (const std::string &l : lines)
      if (l.find(what) != std::string::npos) return true;
    return false;
  }
  // Accepts null and returns its argument, so it can wrap bound() ahead of the assertion that
  // checks the result.
  t_object *keep(t_object *p) {
    if (p) patchers.push_back(p);
    return p;
  }
  TestConsole console;
  std::vector<t_object *> patchers;
};

TEST_F(Documents, OpenfileTwiceWithOneNameOpensNothingTheSecondTime) {
  send("openfile foo foo.zelpat");
  t_object *first = keep(bound("foo"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(object_classname(first), gensym("jpatcher"));
  // Drops the output of the first opening, so the check below sees the second message's lines
  // alone.
  console.take();
  // Asks for a different file under the taken name: had bar.zelpat been loaded and bound, the
  // binding would no longer equal first.
  send("openfile foo bar.zelpat");
  EXPECT_EQ(bound("foo"), first);
  EXPECT_TRUE(said(texts(), "openfile: foo: symbol in use"));
}

TEST_F(Documents, AFileThatIsNotFoundIsSaid) {
  send("openfile foo nothere.zelpat");
  EXPECT_EQ(bound("foo"), nullptr);
  EXPECT_TRUE(said(texts(), "openfile: nothere.zelpat: file not found"));
}

TEST_F(Documents, AProjectFoundByNameGoesToTheDropLoaderAndBindsNothing) {
  // The extension is registered before the file is opened by name, because the message carries no
  // type of its own.
  fileformat_add(gensym(".zelproj"), gensym("mPrj"), 0, gensym("Project"), gensym("project"));
  touch("sp/sp.zelproj", "{}");
  send("openfile proj sp.zelproj");
  EXPECT_EQ(bound("proj"), nullptr);
  // The project goes by the stem of its file, "sp", and not by the name "proj" given in the
  // message.
  EXPECT_EQ(openProjectNames(), std::vector<std::string>{"sp"});
  // TearDown frees patchers and knows nothing of projects, so the test closes this one itself.
  closeOpenProjects();
}

TEST_F(Documents, ANameIsUnboundWhenItsPatcherIsFreedOtherwise) {
  send("openfile foo foo.zelpat");
  t_object *p = bound("foo");
  ASSERT_NE(p, nullptr);
  // Goes round "closefile" on purpose: the binding has to disappear with the object. The pointer
  // was never given to keep(), since it is dead from here on.
  freeobject(p);
  EXPECT_EQ(bound("foo"), nullptr);
  send("closefile foo");
  EXPECT_TRUE(said(texts(), "closefile: no patcher associated with foo"));
}

TEST_F(Documents, ClosefileFreesThePatcherAndUnbindsTheName) {
  send("openfile foo foo.zelpat");
  ASSERT_NE(bound("foo"), nullptr);
  send("closefile foo");
  EXPECT_EQ(bound("foo"), nullptr);
  // Were the old binding still there, this would be refused as a symbol in use.
  send("openfile foo foo.zelpat");
  EXPECT_NE(keep(bound("foo")), nullptr) << "the name is free again";
}

TEST_F(Documents, ClosefileOfSomethingElseFreesNothing) {
  t_object *other = newRecorder();
  // A bound object that is not a patcher: "closefile" has to look at what the name holds, not just
  // whether it holds something.
  gensym("np")->s_thing = other;
  send("closefile np");
  EXPECT_TRUE(said(texts(), "closefile: no patcher associated with np"));
  EXPECT_EQ(bound("np"), other);
  EXPECT_FALSE(object_isnogood(other));
  // The recorder is not in patchers, so it is freed by hand; TearDown clears "np" afterwards.
  freeobject(other);
}

TEST_F(Documents, OpenfilefrontBringsTheFirstForwardUntilItIsClosed) {
  send("openfilefront front foo.zelpat");
  EXPECT_EQ(bound("front"), nullptr) << "known only through the table";
  // Starts recording after the first opening, so what it holds comes from the second message.
  zel::test::ShownPatchers<zelapp_jpatcher> shown;
  send("openfilefront front bar.zelpat");
  const std::vector<t_object *> open = fronts();
  // Still one front patcher, so the second message did not load bar.zelpat beside the first.
  ASSERT_EQ(open.size(), 1u);
  t_object *made = open[0];
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(shown.shown(), std::vector<t_object *>{made}) << "brought forward, nothing loaded";
  // Freeing the patcher must also drop its entry for "front"; otherwise the next message would
  // look for a patcher that is gone instead of loading the file.
  freeobject(made);
  send("openfilefront front foo.zelpat");
  EXPECT_EQ(fronts().size(), 1u) << "the file is opened again";
}

TEST_F(Documents, ExportimageSaysWhatIsMissing) {
  send("exportimage");
  EXPECT_TRUE(said(texts(), "exportimage: missing arguments"));
  // The argument is a number and so gives no symbol, which is why the message prints "(null)" as
  // the name.
  send("exportimage 5");
  EXPECT_TRUE(said(texts(), "exportimage: no patcher associated with (null)"));
  t_object *other = newRecorder();
  gensym("np")->s_thing = other;
  // Here the name is bound, but not to a patcher, and the answer is the same as for an unbound
  // name.
  send("exportimage np");
  EXPECT_TRUE(said(texts(), "exportimage: no patcher associated with np"));
  freeobject(other);
  send("openfile foo foo.zelpat");
  keep(bound("foo"));
  // Now the patcher is real and the arguments are complete; what stops the export is that no view
  // shows the patcher.
  send("exportimage foo out.png 72");
  EXPECT_TRUE(said(texts(), "exportimage: no patcherview for patcher"));
  EXPECT_FALSE(std::filesystem::exists("out.png")) << "nothing is written without a view";
}

TEST_F(Documents, TingeWithNoBoxFoundShowsNothing) {
  send("openfilefront front foo.zelpat");
  console.take();
  zel::test::ShownPatchers<zelapp_jpatcher> shown;
  // The patcher "front" exists but has no boxes, so the box name cannot match. Both messages must
  // then stay silent and must not bring the patcher forward.
  send("showtinge front nobox other");
  send("tinge front nobox");
  EXPECT_EQ(shown.count(), 0);
  EXPECT_TRUE(texts().empty());
}

TEST_F(Documents, DeepLinksShowReferencesOpenPatchersAndWarnOtherwise) {
  t_object *listener = newRecorder();
  t_object *app = gensym("zel")->s_thing;
  // The recorder takes the place of "zel" while the link is still sent straight to app. This shows
  // that app passes a reference link on as "showdoc" to whatever is bound to "zel".
  gensym("zel")->s_thing = listener;
  object_method(app, gensym("deeplink"), gensym("reference"), gensym("metro"));
  // Put back before the assertion, which would leave the test on failure with the recorder still
  // bound.
  gensym("zel")->s_thing = app;
  ASSERT_EQ(heard(listener).size(), 1u);
  EXPECT_EQ(heard(listener)[0].selector, "showdoc");
  EXPECT_EQ(heard(listener)[0].args, std::vector<std::string>{"metro"});
  freeobject(listener);

  object_method(app, gensym("deeplink"), gensym("x"), gensym("y"));
  EXPECT_TRUE(said(texts(), "couldn't handle URL, unrecognized domain \"x\""));
  object_method(app, gensym("deeplink"), gensym("patcher"), gensym("p"));
  EXPECT_TRUE(said(texts(), "couldn't handle URL, couldn't find file \"p\""));
}

TEST_F(Documents, PatcherDeepLinksToTwoFilesShowBoth) {
  t_object *app = gensym("zel")->s_thing;
  object_method(app, gensym("deeplink"), gensym("patcher"), gensym("foo.zelpat"));
  object_method(app, gensym("deeplink"), gensym("patcher"), gensym("bar.zelpat"));
  drain();
  const size_t shown = fronts().size();
  // Neither patcher was given to keep(): each link leaves a patcher with a front name, so fronts()
  // counts them here and TearDown finds them again. Two files must not share one front name, or
  // the second link would merely raise the first patcher.
  EXPECT_EQ(shown, 2u);
}

TEST_F(Documents, LaunchbrowserHandsTheUrlOnAsOneArgument) {
  XdgOpenRecorder xdg;
  const std::string marker = xdg.folder().file("ran");
  t_atom a;
  // The address carries both shell forms of command substitution. If it passed through a shell,
  // either one would create the file "ran"; handed over as a plain argument, it arrives unchanged.
  const std::string url = "http://example.org/$(touch " + marker + ")`touch " + marker + "`";
  // Set as one symbol, since send() would split the text at its spaces.
  atom_setsym(&a, gensym(url.c_str()));
  object_method_typed(gensym("zel")->s_thing, gensym("launchbrowser"), 1, &a, nullptr);
  drain();
  auto calls = xdg.calls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<std::string>{url});
  EXPECT_FALSE(xdg.folder().exists("ran"));
  atom_setsym(&a, gensym("file:///etc/passwd"));
  object_method_typed(gensym("zel")->s_thing, gensym("launch_browser"), 1, &a, nullptr);
  drain();
  // The count stays at the one call made for the http address, so the file address started
  // nothing.
  EXPECT_EQ(xdg.calls(1).size(), 1u) << "no other scheme is opened";
}

TEST_F(Documents, ALaunchFailureIsPosted) {
  TempFolder empty;
  const std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
  // With an empty folder as the whole search path the launcher program cannot be found, which
  // gives ENOENT as the error in the message.
  setenv("PATH", empty.path().c_str(), 1);
  send("launchbrowser http://example.org");
  // Restored before the expectation, so the rest of the run has its programs again whatever the
  // result.
  setenv("PATH", old.c_str(), 1);
  EXPECT_TRUE(said(texts(), "Zel could not launch URL. err = " + std::to_string(ENOENT)));
}

TEST_F(Documents, HtmlrefOfANameWithoutAPageSaysWhereToPutIt) {
  send("htmlref nosuchthing");
  // Taken once and kept, because the one warning is spread over three console lines that are
  // checked in turn.
  const auto lines = texts();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("Zel could not locate nosuchthing.zelref.xml"), std::string::npos);
  EXPECT_NE(lines[1].find("Please make sure that the xml object "), std::string::npos);
  EXPECT_NE(lines[2].find("reference is in the Zel search path."), std::string::npos);
}

TEST_F(Documents, RevealOfAFileThatIsNotFoundWarns) {
  send("reveal nothere.zelpat");
  EXPECT_TRUE(said(texts(), "Could not locate file at path nothere.zelpat"));
}

TEST_F(Documents, OpenprojecturlNeedsHttp) {
  send("openprojecturl ftp://example.org/a.zelzip");
  EXPECT_TRUE(said(texts(), "openprojecturl: malformed URL"));
}

TEST_F(Documents, LoadthemeFindsANameOnlyInAPackage) {
  jcolor_initclass();
  t_jrgba before{0.5, 0.5, 0.5, 1};
  // The colour has to exist before the theme is loaded, and it starts at 0.5 so that a change can
  // be seen.
  jcolor_new(gensym("doctestcolour"), &before, nullptr, 0, gensym("t"), gensym("c"), gensym("hidden"));
  touch("roots/pkg/interfaces/themes/mine.zeltheme",
        R"({"colors":[{"id":"doctestcolour","oncolor":[0.25,0.5,0.75,1.0]}]})");
  // The root is set first and the package path built after it, so that the build takes in the
  // folder just written. TearDown resets the packages.
  zel::packages::setRootsForTests(0, id("roots"), 0);
  packages_path_build();
  send("loadtheme mine.zeltheme");
  t_jrgba on{};
  ASSERT_EQ(jcolor_getcolor(gensym("doctestcolour"), &on, nullptr), KERR_NONE);
  // Red goes from 0.5 to 0.25 and blue from 0.5 to 0.75. Green is 0.5 in the theme as well, so
  // checking it would prove nothing.
  EXPECT_DOUBLE_EQ(on.red, 0.25);
  EXPECT_DOUBLE_EQ(on.blue, 0.75);
}

TEST_F(Documents, ThemeNamesMayNotNameAFolder) {
  // One name climbs out of the folder, one uses a slash and one a backslash; both messages must
  // refuse all three.
  for (const char *name : {"../x.zeltheme", "a/b.zeltheme", "a\\b.zeltheme"}) {
    SCOPED_TRACE(name);
    sendSymbol("loadtheme", name);
    EXPECT_TRUE(said(texts(), "a theme name may not name a folder"));
    sendSymbol("savetheme", name);
    EXPECT_TRUE(said(texts(), "a theme name may not name a folder"));
  }
}

TEST_F(Documents, SavethemeWritesAFullPathAsGiven) {
  jcolor_initclass();
  t_jrgba colour{0.5, 0.5, 0.5, 1};
  jcolor_new(gensym("doctestsaved"), &colour, nullptr, 0, gensym("t"), gensym("c"), gensym("hidden"));
  mkdirs("out");
  send("savetheme " + real("out/saved.zeltheme"));
  EXPECT_TRUE(exists("out/saved.zeltheme"));
}

TEST_F(Documents, SetcolorActsOnlyWithExactlyFiveAtoms) {
  jcolor_initclass();
  t_jrgba start{0.5, 0.5, 0.5, 1};
  jcolor_new(gensym("doctestset"), &start, nullptr, 0, gensym("t"), gensym("c"), gensym("hidden"));
  const struct {
    const char *text;
    double red;
  } rows[] = {{"setcolor doctestset 0.1 0.2 0.3", 0.5},
              {"setcolor doctestset 0.1 0.2 0.3 1. 7", 0.5},
              {"setcolor 5 0.1 0.2 0.3 1.", 0.5},
              {"setcolor doctestset 0.1 0.2 0.3 1.", 0.1}};
  // The colour keeps its value from row to row, so the row that changes it comes last. The first
  // three have four atoms, six atoms, and five atoms that begin with a number instead of a name;
  // red stays 0.5. The last has a name and four numbers, and red becomes 0.1.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    send(row.text);
    t_jrgba on{};
    jcolor_getcolor(gensym("doctestset"), &on, nullptr);
    EXPECT_DOUBLE_EQ(on.red, row.red);
  }
}

}  // namespace
}  // namespace zel::test
