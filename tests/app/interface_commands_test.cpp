// Menu commands of "zel" without a display: new documents, the editor-only
// commands under the runtime flags, the engine preferences, documentation
// and help requests, snap to grid and the preference-editor choice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/interface.h"
#include "app/interface_commands_internal.h"
#include "app/leastforms.h"
#include "app/platform_hooks.h"
#include "app/relaunch.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "patcher/jpatcher_internal.h"
#include "tests/app/preferences_testing.h"
#include "tools/unibrowser.h"
#include "tools/unibrowser_testing.h"

namespace {

using zel::test::ConsoleLine;

// The commands act on state that outlives a test: the target flags, the engine preferences with
// their lists of choices, and the browser's refused requests. SetUp records or clears these and
// TearDown puts back what was recorded. Commands go out through send(), or through ask() when the
// answer comes back in an atom.
class MenuCommands : public zel::test::PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    flags = zel::core::targetFlags();
    // The list is shared by all tests, and one of them compares it whole, so it starts empty.
    zel::tools::unibrowser::refusedRequests().clear();
    // The engine messages change class-wide state: kept and put back.
    for (Kept &k : kept) {
      long n = 0;
      t_atom *v = nullptr;
      if (object_attr_attr_getvalueof(appObject(), gensym(k.key), gensym("enumvals"), &n, &v) == KERR_NONE)
        k.enumvals.assign(v, v + n);
      sysmem_freeptr(v);
      // The current value is kept beside its list of choices, since the engine messages can change
      // either.
      k.value = preferences_getsym(k.key);
    }
  }
  void TearDown() override {
    for (Kept &k : kept) {
      object_attr_attr_setvalueof(appObject(), gensym(k.key), gensym("enumvals"), (long)k.enumvals.size(),
                                  k.enumvals.data());
      // A preference that had no value at the start is not written.
      if (k.value) preferences_setsym(k.key, k.value);
    }
    zel::core::setTargetFlags(flags);
    // Freed and cleared here, so no dead pointers are left in the list when PrefsTest::TearDown
    // runs.
    for (t_object *o : owned) object_free(o);
    owned.clear();
    PrefsTest::TearDown();
  }
  // The answer of a message that answers through an atom.
  t_atom ask(const char *selector, std::vector<t_atom> args) {
    t_atom rv;
    // Gives the atom a defined content, so a handler that never writes an answer does not leave it
    // uninitialised.
    atom_setsym(&rv, gensym("unanswered"));
    object_method_typed(appObject(), gensym(selector), (long)args.size(), args.data(), &rv);
    return rv;
  }
  static t_atom symAtom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  std::vector<std::string> texts(const std::vector<ConsoleLine> &lines) {
    std::vector<std::string> out;
    for (const ConsoleLine &l : lines) out.push_back(l.text);
    return out;
  }
  // What "zel" was asked to open in the system browser: a recorder stands
  // in for "launchbrowser" when the class has none.
  std::vector<std::string> &launched() {
    // Static because the method below is a plain function pointer and can capture nothing. It
    // therefore keeps its lines between tests.
    static std::vector<std::string> seen;
    // Runs on the first call to launched() in the process, which is when the recorder is
    // installed. A test must call launched(), usually with clear(), before it sends a command that
    // could open a browser.
    static bool added = [] {
      t_class *c = zel::app::zelClass();
      // Takes the place of the real launcher: nothing starts a browser here.
      class_addmethod(c, zel::asMethod(+[](t_object *, t_symbol *, long argc, t_atom *argv) {
                          std::string line;
                          // Joins the arguments with single spaces and reads each as a symbol.
                          for (long i = 0; i < argc; ++i) line += (i ? " " : "") + std::string(atom_getsym(argv + i)->s_name);
                          seen.push_back(line);
                        }),
                        "launchbrowser", atomtype_gimme, 0);
      return true;
    }();
    (void)added;
    return seen;
  }
  long flags = 0;
  struct Kept {
    const char *key;
    std::vector<t_atom> enumvals;
    // Stays null until SetUp has read the preference.
    t_symbol *value = nullptr;
  } kept[3] = {{"videoengine", {}, nullptr}, {"gfxengine", {}, nullptr}, {"defaultglcontext", {}, nullptr}};
};

TEST_F(MenuCommands, NewTablePostsTheBugLine) {
  zel::test::TestConsole console;
  send("newtable");
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_bug);
  EXPECT_EQ(lines[0].text, "zel_newtable: no longer supported");
}

// The untitled number a name of the window layer carries.
long untitledNumber(t_symbol *name) {
  // Cuts off the prefix by its length and reads what is left: with a prefix of eight characters, a
  // name that has "12" after them gives 12. std::stol throws if no number follows.
  return std::stol(std::string(name->s_name).substr(std::string(jwind_getuntitledprefix()).size()));
}

// In the editor edition each new-patcher message takes the next untitled
// name for its new patcher; in the runtime edition they make nothing.
TEST_F(MenuCommands, NewPatcherMessagesMakeAnUntitledPatcherInTheEditorEditionOnly) {
  jpatcher_initclass();
  struct Row {
    const char *message;
    uint32_t flags;
    long taken;  // untitled names the message takes
  } rows[] = {
      {"new", 0x21, 1}, {"newpatcher", 0x21, 1}, {"newjpatcher", 0x21, 1},
      {"new", 6, 0},    {"newpatcher", 6, 0},    {"newjpatcher", 6, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.message) + " " + std::to_string(r.flags));
    zel::core::setTargetFlags(r.flags);
    // Asking for the next untitled name uses one up, so the check itself moves the count on by
    // one.
    const long before = untitledNumber(jwind_nextuntitled());
    send(r.message);
    // If before is 3, a message that takes a name gets 4 and this call gets 5, which is 3 + 1 + 1.
    // A message that takes none leaves 4 for this call, which is 3 + 1 + 0.
    EXPECT_EQ(untitledNumber(jwind_nextuntitled()), before + 1 + r.taken);
  }
}

TEST_F(MenuCommands, EditorOnlyCommandsDoNothingUnderTheRuntimeFlags) {
  // Tracing starts off, so "traceenable" would show if it had an effect under the runtime flags.
  // Likewise "tracedisable" is tried below while tracing is on.
  msg_debug_settrace(0);
  zel::core::setTargetFlags(6);
  send("traceenable");
  EXPECT_EQ(msg_debug_gettrace(), 0);
  zel::core::setTargetFlags(0x21);
  send("traceenable");
  EXPECT_NE(msg_debug_gettrace(), 0);
  zel::core::setTargetFlags(6);
  send("tracedisable");
  EXPECT_NE(msg_debug_gettrace(), 0) << "the runtime edition leaves tracing as it is";
  zel::core::setTargetFlags(0x21);
  send("tracedisable");
  EXPECT_EQ(msg_debug_gettrace(), 0);
}

TEST_F(MenuCommands, GlEngineVekIsStoredAsGlcore) {
  struct Case {
    const char *message;
    const char *stored;
  } cases[] = {{"glengine vek", "glcore"}, {"gfxengine gl2", "gl2"}, {"glengine glcore", "glcore"}};
  // The gl2 row stands between the two glcore rows, so the last one has to change the stored
  // value. It also leaves glcore stored for the questions below.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    send(c.message);
    EXPECT_EQ(preferences_getsym("gfxengine"), gensym(c.stored));
  }
  // Asked for by a receiver: the glengine view of the stored engine.
  t_object *r = zel::test::newRecorder();
  // The answer goes to the object bound to the symbol named in the message.
  gensym("menutest_engine")->s_thing = r;
  send("getglengine menutest_engine");
  send("getgfxengine menutest_engine");
  // Unbound before the assertion, which may leave the test early.
  gensym("menutest_engine")->s_thing = nullptr;
  ASSERT_EQ(zel::test::heard(r).size(), 2u);
  // The engine's name arrives as the selector itself. "getglengine" turns the stored glcore back
  // into vek, while "getgfxengine" reports it as stored.
  EXPECT_EQ(zel::test::heard(r)[0].selector, "vek");
  EXPECT_EQ(zel::test::heard(r)[1].selector, "glcore");
  object_free(r);
  send("defaultglcontext mycontext");
  EXPECT_EQ(preferences_getsym("defaultglcontext"), gensym("mycontext"));
}

std::vector<std::string> enumvals(t_object *app, const char *key) {
  long n = 0;
  t_atom *v = nullptr;
  std::vector<std::string> out;
  // A failed read gives an empty list, the same as an attribute with no choices.
  if (object_attr_attr_getvalueof(app, gensym(key), gensym("enumvals"), &n, &v) != KERR_NONE) return out;
  for (long i = 0; i < n; ++i) out.push_back(atom_getsym(v + i)->s_name);
  sysmem_freeptr(v);
  return out;
}

TEST_F(MenuCommands, InstallGlEngineAddsTheNameOnceForThisPlatformOnly) {
  // The class may already list engines, so the checks compare against the list as found rather
  // than a fixed one.
  const std::vector<std::string> start = enumvals(appObject(), "gfxengine");
  send("installglengine mygl mac");
  EXPECT_EQ(enumvals(appObject(), "gfxengine"), start);
  send("installglengine mygl linux");
  // The same message again: the name must not be listed twice.
  send("installglengine mygl linux");
  std::vector<std::string> expected = start;
  expected.push_back("mygl");
  EXPECT_EQ(enumvals(appObject(), "gfxengine"), expected);
  send("installglengine othergl");  // no platform: this one
  expected.push_back("othergl");
  EXPECT_EQ(enumvals(appObject(), "gfxengine"), expected);
}

// Starting from 40 entries, engine0 to engine30 are kept, which makes 31, and engine31 to engine39
// are dropped. The new name then stands at index 31, giving 32 in all. TearDown puts the real list
// back.
TEST_F(MenuCommands, InstalledEnginesKeepAtMostThirtyOneOldEntries) {
  std::vector<t_atom> many(40);
  for (size_t i = 0; i < many.size(); ++i) atom_setsym(&many[i], gensym(("engine" + std::to_string(i)).c_str()));
  object_attr_attr_setvalueof(appObject(), gensym("videoengine"), gensym("enumvals"), (long)many.size(),
                              many.data());
  send("installvideoengine newest");
  const std::vector<std::string> after = enumvals(appObject(), "videoengine");
  ASSERT_EQ(after.size(), 32u);
  EXPECT_EQ(after[30], "engine30");
  EXPECT_EQ(after[31], "newest");
}

TEST_F(MenuCommands, ShowdocAnswersAndPostsByWhatItIsGiven) {
  // Besides emptying the list, this call puts the recorder in place before anything is sent.
  launched().clear();
  {
    zel::test::TestConsole console;
    t_atom rv = ask("showdoc", {});
    EXPECT_EQ(atom_getlong(&rv), -1);
    EXPECT_EQ(texts(console.lines()), (std::vector<std::string>{"zel showdoc needs URL/filename and optional style arg"}));
  }
  {
    zel::test::TestConsole console;
    // A name that is neither an address nor a file that can be found fails quietly: the answer is
    // -1, with no console line and no browser.
    t_atom rv = ask("showdoc", {symAtom("no_such_document_here.zelvig.xml")});
    EXPECT_EQ(atom_getlong(&rv), -1);
    EXPECT_TRUE(console.lines().empty());
    EXPECT_TRUE(launched().empty());
  }
  struct Case {
    // Spaces and a semicolon must survive unchanged, and the third text shows that the scheme need
    // not stand at the start for the text to count as an address.
    const char *name;
  } addresses[] = {{"https://example.org/a doc"}, {"file:///tmp/some; rm -rf x"}, {"see ftp://host/x"}};
  for (const Case &c : addresses) {
    SCOPED_TRACE(c.name);
    launched().clear();
    t_atom rv = ask("opendoc", {symAtom(c.name)});
    EXPECT_EQ(atom_getlong(&rv), 0);
    // The whole text travels as one symbol.
    EXPECT_EQ(launched(), (std::vector<std::string>{c.name}));
  }
}

TEST_F(MenuCommands, ReleaseNotesOpenTheVersionPathAtTheSetAddress) {
  launched().clear();
  send("doctesting");
  ASSERT_EQ(launched().size(), 1u);
  const std::string &address = launched()[0];
  const std::string path = "/releases/zel/8.6.0";
  // Guards the substr below: with a shorter address the unsigned subtraction would wrap round.
  ASSERT_GE(address.size(), path.size());
  EXPECT_EQ(address.substr(address.size() - path.size()), path);
  // Searching backwards from position 0 can match at the start and nowhere else, so this tests for
  // a prefix.
  EXPECT_EQ(address.rfind("https://", 0), 0u);
  simpleprefs_init();
  ASSERT_NE(simpleprefs_dictionary(), nullptr);
  // This entry replaces the built-in start of the address; the version path is still added after
  // it.
  dictionary_appendsym(simpleprefs_dictionary(), gensym("releasenotesaddress"), gensym("https://notes.test"));
  launched().clear();
  send("doctesting");
  EXPECT_EQ(launched(), (std::vector<std::string>{"https://notes.test/releases/zel/8.6.0"}));
  // Removed again, because the dictionary outlives this test.
  dictionary_deleteentry(simpleprefs_dictionary(), gensym("releasenotesaddress"));
  launched().clear();
  send("supportpage");
  send("communitypage");
  ASSERT_EQ(launched().size(), 2u);
  EXPECT_NE(launched()[0].find("/support"), std::string::npos);
  EXPECT_NE(launched()[1].find("/community"), std::string::npos);
}

TEST_F(MenuCommands, OpenwebWithoutAnAddressPostsTheError) {
  zel::test::TestConsole console;
  send("openweb");
  EXPECT_EQ(texts(console.lines()), (std::vector<std::string>{"zel showweb needs URL/filename"}));
}

TEST_F(MenuCommands, OpenhelpRunsLaterAndReportsAMissingHelpFile) {
  zel::test::TestConsole console;
  send("openhelp metro");
  send("openhelp metro no_such_help_file.zelhelp");
  // Neither message may do its work inside the call; the lines appear after the queues are drained
  // below.
  EXPECT_TRUE(console.lines().empty()) << "the work waits for the low-priority queue";
  zel::test::drainQueues();
  // The class's help and the named help file: neither exists.
  EXPECT_EQ(texts(console.lines()),
            (std::vector<std::string>{"no help file found for metro", "no help file found for metro"}));
}

TEST_F(MenuCommands, BrowserRequestsCarryLocationCategoryAndNewWindowFlagAndOpenNothing) {
  zel::test::TestConsole console;
  send("showunibrowser #search");
  send("openunibrowser");
  send("docnew");
  send("zelindex");
  send("docintro");
  // Called directly, since the name holds a space; it comes out as "%20" in the location.
  zel_showpackagebrowser(gensym("my package"));
  zel::test::drainQueues();
  EXPECT_EQ(interface_gettopwindow(), nullptr);
  EXPECT_TRUE(console.lines().empty());
  // The closing figure is the new-window flag, which is 1 for "openunibrowser" alone. That request
  // has an empty location, hence its two spaces, while "docintro" carries no location at all. In
  // the last entry "pman" is the category.
  EXPECT_EQ(zel::tools::unibrowser::refusedRequests(),
            (std::vector<std::string>{"unibrowser #search 0", "unibrowser  1",
                                      "unibrowser #documentation/docnew.zelvig.xml 0",
                                      "unibrowser #documentation/zelindex.zeltut.xml 0", "unibrowser 0",
                                      "unibrowser #/store/packages/my%20package pman 0"}));
}

TEST_F(MenuCommands, EditorWithAnUnlistedIdPostsTheTraceAndOpensNothing) {
  zel::test::TestConsole console;
  t_atom args[2];
  atom_setsym(args, gensym("Some Editor..."));
  // The id is posted in hexadecimal, so 0x1f appears as "1f".
  atom_setlong(args + 1, 0x1f);
  object_method_typed(appObject(), gensym("editor"), 2, args, nullptr);
  EXPECT_EQ(texts(console.lines()), (std::vector<std::string>{"prefeditors_fromcmd cmd 1f"}));
}

// An answer of -1 leaves the file out and 0 keeps it. The words "Audio Status" count anywhere in
// the name, as in "My Audio Status Panel.zelpat", but either word alone does not.
TEST_F(MenuCommands, PreferenceEditorsNamedAudioStatusAreLeftOut) {
  struct Case {
    const char *name;
    long answer;
  } cases[] = {{"Audio Status.zelpat", -1}, {"My Audio Status Panel.zelpat", -1}, {"Audio.zelpat", 0},
               {"Status.zelpat", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zel::app::commands::prefeditors_filter(0, c.name, 0), c.answer);
  }
}

// A patcher view that counts the patcher notifications it hears.
struct CountingView {
  t_object ob;
  long snaps;
};
// Kept for the whole process, so the class is registered once even if the test is repeated.
t_class *g_viewClass = nullptr;

TEST_F(MenuCommands, SnapToGridNotifiesThePatchersOnlyWhenItChanges) {
  jpatcher_initclass();
  if (!g_viewClass) {
    g_viewClass = class_new("menutestview", nullptr, nullptr, sizeof(CountingView), nullptr, 0);
    class_addmethod(g_viewClass, zel::asMethod(+[](CountingView *v, t_symbol *msg, t_object *) {
                      if (msg == gensym("snaptogrid")) ++v->snaps;
                    }),
                    "patchernotify", atomtype_cant, 0);
    class_register(gensym("nobox"), g_viewClass);
  }
  auto *patcher = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jpatcher")));
  ASSERT_NE(patcher, nullptr);
  auto *view = static_cast<CountingView *>(object_alloc(g_viewClass));
  jpatcher_linkview(patcher, &view->ob);
  // Lists the patcher as the owner of a window, which is how the command finds it although no
  // window is open.
  zel::app::neighbours::windows().owners.push_back(patcher);
  // The setting may have any value at the start, so it is brought to 0 and the count is reset
  // after the notifications for that have run.
  send("snaptogrid 0");
  zel::test::drainQueues();
  view->snaps = 0;
  send("snaptogrid 1");
  send("snaptogrid 1");
  zel::test::drainQueues();
  EXPECT_EQ(g_zel_snaptogrid, 1);
  // Two messages but one change, from 0 to 1, so one notification. Going back to 0 is the second
  // change and brings the count to 2.
  EXPECT_EQ(view->snaps, 1);
  send("snaptogrid 0");
  zel::test::drainQueues();
  EXPECT_EQ(view->snaps, 2);
  // The list and the view link are both undone before the patcher is freed, so neither is left
  // pointing at it.
  zel::app::neighbours::windows().owners.clear();
  jpatcher_unlinkview(patcher, &view->ob);
  object_free(patcher);
  object_free(&view->ob);
}

TEST_F(MenuCommands, UpdateCommandFollowsSchedulerDebuggerAndPreferences) {
  // Compared with the debugger's own answer, since whether a step is possible is not fixed by this
  // test.
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("tracestep"), nullptr), msg_debug_canstep() ? 1 : 0);
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("newproj"), nullptr), 1);
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("removeallwiretaps"), nullptr), 0);
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("resume"), nullptr), 0);
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("stopscheduler"), nullptr), 1);
  preferences_setlong("disableschedstop", 1);
  // The scheduler is still running; the preference by itself disables the stop command.
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("stopscheduler"), nullptr), 0);
  preferences_setlong("disableschedstop", 0);
  // With no front window "reference" is enabled.
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("reference"), nullptr), 1);
  // Any other name has no opinion: the command keeps its stored state.
  for (const char *name : {"no_such_message_or_preference", "new", "openrecent", "about"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(zel_updatecommand(appObject(), gensym(name), nullptr), -1);
  }
}

TEST_F(MenuCommands, ResumeAndStopFollowTheSchedulersStoppedFlag) {
  // While the scheduler is stopped the two commands swap states: "resume" is enabled and
  // "stopscheduler" is not. The "resume" message below swaps them back and leaves the scheduler
  // running for later tests.
  sched_stop();
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("resume"), nullptr), 1);
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("stopscheduler"), nullptr), 0);
  send("resume");
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("resume"), nullptr), 0);
  EXPECT_EQ(zel_updatecommand(appObject(), gensym("stopscheduler"), nullptr), 1);
}

TEST_F(MenuCommands, ToursThatCannotStartLeaveTheStartUpTourOn) {
  const t_atom_long was = preferences_getlong("startuptour");
  // Set to 1 so that a tour command which cleared it despite failing would be noticed.
  preferences_setlong("startuptour", 1);
  // No such tour in the search path: nothing opens and the start-up tour
  // is still to be shown.
  send("showtour mytour.zeltour");
  zel::test::drainQueues();
  EXPECT_EQ(preferences_getlong("startuptour"), 1);
  EXPECT_EQ(interface_gettopwindow(), nullptr);
  preferences_setlong("startuptour", was);
}

TEST_F(MenuCommands, RelaunchExecsOnlyThisProgramOnceTheShutDownHasRun) {
  zel::app::installPlatformHooks();
  std::vector<std::string> execs;
  // Stands in for the real exec, which would replace the test program. It records the path and
  // every argument up to the closing null, then returns.
  zel::app::relaunch::setExecHook([&](const char *path, char **argv) {
    std::string line = path;
    for (char **a = argv; *a; ++a) line += std::string(" ") + *a;
    execs.push_back(line);
    return 0;
  });
  // Held in named strings because argv needs writable characters that live as long as the calls
  // below.
  std::string name = "Zel", flag = "--safe", file = "a b.zelpat";
  char *argv[] = {name.data(), flag.data(), file.data(), nullptr};
  EXPECT_EQ(zel::app::relaunch::afterShutdown(argv), 0);
  EXPECT_TRUE(execs.empty()) << "nothing asked for a relaunch";
  send("relaunchzel");
  EXPECT_TRUE(zel::app::relaunch::pending());
  EXPECT_TRUE(execs.empty()) << "the program runs on until its shut-down";
  zel::app::relaunch::afterShutdown(argv);
  // The path run is that of the running program itself, and the arguments follow unchanged; "a
  // b.zelpat" is one argument that holds a space.
  EXPECT_EQ(execs, (std::vector<std::string>{"/proc/self/exe Zel --safe a b.zelpat"}));
  zel::app::relaunch::afterShutdown(argv);
  // The first shut-down used up the request, so a second one runs nothing.
  EXPECT_EQ(execs.size(), 1u);
  // The hook refers to the local execs, so it must be taken away before this test returns.
  zel::app::relaunch::setExecHook(nullptr);
}

}  // namespace
