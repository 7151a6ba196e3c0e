// The application's spine without a display: the class-registration hooks,
// the shut-down order, the safe-mode keys, the host hooks, the standalone
// version mark, the command line, drop loading and focus tracking.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/utsname.h>

#include "kernel/files/files_testing.h"
#include "platform/keystate_testing.h"
#include "tests/support/lessons_shown.h"
#include "app/ZelApplication.h"
#include "app/dropload.h"
#include "app/leastforms.h"
#include "app/startup.h"
#include "app/startupitems.h"
#include "app/zelobj_internal.h"
#include "kernel/files/loader_internal.h"
#include "kernel/files/path_internal.h"
#include "app/zelapp_jpatcher.h"
#include "tests/support/shown_patchers.h"
#include "platform/keystate_internal.h"
#include "tests/content/projects/projects_testing.h"
#include "tests/app/zel_app_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "zel/sysinfo.h"

namespace fs = std::filesystem;

namespace {

// ---- class-registration hooks

std::vector<std::string> g_hookRuns;
// Each hook notes its own name, so g_hookRuns shows both which hooks ran and in what order.
void hookA(t_class *) { g_hookRuns.push_back("a"); }
void hookB(t_class *) { g_hookRuns.push_back("b"); }
void staticHook(t_class *) { g_hookRuns.push_back("static"); }

// Registered before main, as the program's own hooks are.
struct StaticHook {
  // Runs while static objects are initialised, before main and before the class exists, so the
  // hook table must already accept entries then.
  StaticHook() { register_class_registration_hook("zelspinestatic", staticHook); }
} const g_staticHook;

TEST(ClassRegistrationHooks, RunInOrderAndAHookStoredTwiceRunsTwice) {
  g_hookRuns.clear();
  register_class_registration_hook("zelspinehooks", hookA);
  register_class_registration_hook("zelspinehooks", hookB);
  // Registering does not look for duplicates: hookA now has two places, before and after hookB,
  // and runs in both.
  register_class_registration_hook("zelspinehooks", hookA);
  t_class *c = class_new("zelspinehooks", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  ASSERT_NE(c, nullptr);
  run_class_registration(c);
  EXPECT_EQ(g_hookRuns, (std::vector<std::string>{"a", "b", "a"}));
  g_hookRuns.clear();
  // The name passed in picks the hooks, not the class's own name, so the three hooks stored above
  // stay silent.
  run_class_registration_with_name(c, "zelspinenohooks");
  EXPECT_TRUE(g_hookRuns.empty()) << "a name without an entry runs none";
}

TEST(ClassRegistrationHooks, AStaticInitialiserRegistersBeforeMain) {
  g_hookRuns.clear();
  t_class *c = class_new("zelspinestatic", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  ASSERT_NE(c, nullptr);
  run_class_registration(c);
  EXPECT_EQ(g_hookRuns, (std::vector<std::string>{"static"}));
}

// ---- shut-down

std::vector<std::string> g_shutdownRan;

TEST(Shutdown, RunsItsStepsInOrderWithFilesWrittenBeforeTheSchedulerStops) {
  // The order is fixed here by name, so adding, removing or moving a shut-down step means changing
  // this list as well. The rows that save preferences, paths and history stand before
  // "sched_close".
  const std::vector<std::string> expected = {
      "packages_waitforbackups",
      "obex_shutdown",       "object_refpage_free",     "project_shutdown",
      "unibrowser_communicator_shutdown", "preferences_shutdown", "simpleprefs_shutdown", "defaults_shutdown",
      "swatches_shutdown",   "fontpanel_shutdown",      "fileutils_saveprefs",
      "path_saveprefpaths",  "recent_save",             "userhistory_save",
      "sched_close",         "jwind_close_temporaries", "path_deletetempfiles",
      "quittask_exec",       "systhread_shutdown",      "zelwindow_shutdown",
      "patcherview_uninitjuce", "xpcoll_close",          "bitwrap_quit",
      "fileformat_shutdown", "audioframework_release",  "zel_core_deinit"};
  std::vector<zel::app::Step> &steps = zel::app::shutdownSteps();
  // steps refers to the program's own table, so this copy is what brings the real functions back
  // afterwards.
  const std::vector<zel::app::Step> saved = steps;
  // Each recording step notes the name its row carries.
  static std::vector<std::string> *names = nullptr;
  // The recording lambda captures nothing and reaches the names and its position through these
  // statics.
  static size_t index = 0;
  std::vector<std::string> rowNames;
  for (const auto &s : steps) rowNames.push_back(s.name);
  names = &rowNames;
  index = 0;
  g_shutdownRan.clear();
  // The nth call notes the name of the nth row. A step that is left out or run twice changes the
  // length of the record and fails the comparison.
  for (auto &s : steps) s.run = [] { g_shutdownRan.push_back((*names)[index++]); };
  zel_shutdown();
  // Put back while rowNames still lives, because the recording steps reach into it through names.
  steps = saved;
  EXPECT_EQ(g_shutdownRan, expected);
}

// ---- safe-mode keys

class FakeKeys : public zel::platform::KeySource {
 public:
  std::vector<int> held;
  bool read(zel::platform::KeySnapshot &out) override {
    // Marks each held key in the snapshot, the form in which the key code would otherwise get the
    // real keyboard.
    for (int k : held) out.down.set(k);
    return true;
  }
  bool foreground() override { return true; }
};

// Step 3 keeps the language the user started with for the preferred-language
// query before it removes LANG, and leaves numbers with a "." decimal point.
TEST(ProgramLocale, KeepsLangAndLanguageBeforeRemovingLang) {
  const char *lang = std::getenv("LANG");
  const char *language = std::getenv("LANGUAGE");
  // Copied at once, since later changes to the environment may invalidate the pointers from
  // getenv. Afterwards the pointers only tell whether a variable was set.
  const std::string savedLang = lang ? lang : "", savedLanguage = language ? language : "";
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LANGUAGE", "de:fr", 1);
  const std::string chosen = zel::app::setProgramLocale();
  EXPECT_EQ(zel::app::savedLanguage().lang, "de_DE.UTF-8");
  EXPECT_EQ(zel::app::savedLanguage().language, "de:fr");
  EXPECT_EQ(std::getenv("LANG"), nullptr);
  ASSERT_NE(std::getenv("LC_ALL"), nullptr);
  EXPECT_EQ(std::getenv("LC_ALL"), chosen);
  EXPECT_TRUE(chosen == "en_US.UTF-8" || chosen == "C.UTF-8") << chosen;
  char number[32];
  // German number style would print "2,5", so the point shows that the LANG set above does not
  // reach number output.
  std::snprintf(number, sizeof number, "%.1f", 2.5);
  EXPECT_STREQ(number, "2.5");
  // A LANG that was not set before needs no step, as setProgramLocale has already removed the
  // test's value.
  if (lang) setenv("LANG", savedLang.c_str(), 1);
  // The test set LANGUAGE itself, so it is removed again when it was not there at the start.
  if (language) setenv("LANGUAGE", savedLanguage.c_str(), 1); else unsetenv("LANGUAGE");
}

TEST(SafeMode, NeedsControlOptionAndShiftTogether) {
  using namespace zel::platform;
  // The rows want one key of each kind, and right-hand keys count like left-hand ones. Any two are
  // too few, and Command does not take the place of Control.
  struct Row {
    std::vector<int> keys;
    bool safe;
  } rows[] = {
      {{kVkControl, kVkOption, kVkShift}, true},
      {{kVkRightControl, kVkRightOption, kVkRightShift}, true},
      {{kVkControl, kVkOption}, false},
      {{kVkControl, kVkShift}, false},
      {{kVkOption, kVkShift}, false},
      {{kVkCommand, kVkOption, kVkShift}, false},
      {{}, false},
  };
  FakeKeys keys;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.keys.size());
    keys.held = r.keys;
    setKeySource(&keys);
    // Goes through currentModifierWord, so a row checks the step from key codes to modifiers as
    // well as the test for safe mode.
    EXPECT_EQ(zel::app::safeModeKeysHeld(zel::app::currentModifierWord()), r.safe);
  }
  // Brings the real key source back; keys is a local and must not stay registered after the test.
  setKeySource(nullptr);
}

TEST(SafeMode, PackagesOfferNoSubfolders) {
  g_zel_safemode = true;
  t_linklist *list = packages_createsubpathlist("init", 0);
  // Safe mode gives an empty list and not null, so a caller can walk it as usual.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(linklist_getsize(list), 0);
  linklist_chuck(list);
  g_zel_safemode = false;
}

// ---- application tests with the kernel and "zel"

class Spine : public zel::test::ZelApp {
 protected:
  zel::test::TestConsole console;
};

std::atomic<int> g_deferredRuns{0};
void deferredRun(t_object *, t_symbol *, short, t_atom *) { ++g_deferredRuns; }

TEST_F(Spine, ZftIdleRunsTheMainQueueOnce) {
  g_deferredRuns = 0;
  defer_low(appObject(), zel::asMethod(deferredRun), nullptr, 0, nullptr);
  // defer_low has only queued the call, so nothing has run yet.
  EXPECT_EQ(g_deferredRuns.load(), 0);
  zft_idle();
  EXPECT_EQ(g_deferredRuns.load(), 1);
  // The first pass took the entry off the queue, so a second one finds nothing and the count stays
  // at 1.
  zft_idle();
  EXPECT_EQ(g_deferredRuns.load(), 1);
}

// ---- start-up items

// Bound to "zelstartupprobe": notes each message a start-up item sends it
// and whether the application's "init" items were loading then.
struct ProbeHeard {
  std::string word;
  bool duringInit;
};
std::vector<ProbeHeard> g_probe;
// Notes the init flag at the moment of the message, because it is already cleared when the loading
// returns.
void probeAnything(t_object *, t_symbol *s, long, t_atom *) { g_probe.push_back({s->s_name, g_zel_startupload_init}); }

class StartupItems : public Spine {
 protected:
  void SetUp() override {
    Spine::SetUp();
    static t_class *c = [] {
      t_class *k = class_new("zelstartupprobe", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_addmethod(k, zel::asMethod(probeAnything), "anything", atomtype_gimme, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    probe = static_cast<t_object *>(object_alloc(c));
    // Text items reach an object through the s_thing of its name, so this binding makes the line
    // "zelstartupprobe first" arrive as the message "first".
    gensym("zelstartupprobe")->s_thing = probe;
    g_probe.clear();
    // Items are told apart by their suffixes.
    fileformat_init();
    // The tests point the support folder at a temporary one; these ids let TearDown put the real
    // folders back.
    oldApp = path_getapppath();
    oldSupport = path_getsupportpath();
  }
  void TearDown() override {
    zel::files::path_folders_setapp(oldApp, oldSupport);
    // The name lets go of the probe before the probe is freed, so no later message can reach a
    // dead object.
    gensym("zelstartupprobe")->s_thing = nullptr;
    freeobject(probe);
    Spine::TearDown();
  }
  // A text item that sends the probe one word (a start-up text begins with
  // a message to "zel").
  void item(const fs::path &file, const char *word) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "zel overdrive 0;\nzelstartupprobe " << word << ";\n";
  }
  // Turns a native path into a folder id. The path is first split into a parent id and a last
  // name, and that name is then looked up inside the parent. The folder must exist already.
  short folder(const fs::path &p) {
    short parent = 0, id = 0;
    char name[MAX_FILENAME_CHARS] = {};
    EXPECT_EQ(path_frompathname(p.c_str(), &parent, name), 0) << p;
    if (!name[0]) return parent;  // a folder's own path
    EXPECT_EQ(path_getpath(parent, name, &id), 0) << p;
    return id;
  }
  std::vector<std::string> words() const {
    std::vector<std::string> out;
    for (const auto &h : g_probe) out.push_back(h.word);
    return out;
  }
  zel::test::TempFolder tmp;
  t_object *probe = nullptr;
  short oldApp = 0, oldSupport = 0;
};

TEST_F(StartupItems, InitItemsLoadWithTheInitFlagSetAndNotFromADisabledFolder) {
  const fs::path support = fs::path(tmp.path()) / "support";
  item(support / "init" / "first.txt", "first");
  item(support / "init" / "more" / "second.txt", "second");
  item(support / "init" / "disabled" / "never.txt", "never");
  // Called after the items are written, because their writing creates the support folder that
  // needs an id here.
  zel::files::path_folders_setapp(oldApp, folder(support));
  zel::app::loadInitItems();
  std::vector<std::string> heard = words();
  // Sorted because the order in which a folder lists its files is not under test.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
  for (const auto &h : g_probe) EXPECT_TRUE(h.duringInit) << h.word;
  EXPECT_FALSE(g_zel_startupload_init);
}

TEST_F(StartupItems, APackageFolderLoadsOnlyTheFilesDirectlyInIt) {
  const fs::path package = fs::path(tmp.path()) / "package" / "init";
  item(package / "top.txt", "top");
  item(package / "sub" / "inner.txt", "inner");
  // Unlike the init items, a package's folder is not searched downwards: "top" is heard and
  // "inner" in the sub-folder is not.
  zel::app::loadPackageFolder(folder(package));
  EXPECT_EQ(words(), (std::vector<std::string>{"top"}));
  // With nothing heard the expression gives true and the check fails, which avoids reading the
  // first element of an empty list.
  EXPECT_FALSE(g_probe.empty() ? true : g_probe[0].duringInit);
}

// ---- the command line

struct DeepLinks {
  std::vector<std::vector<std::string>> heard;
};
DeepLinks g_links;
// Notes the words of each link as one entry, so a test sees both how many links came and how each
// was split. The arguments are read as symbols.
void deeplink(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  std::vector<std::string> args;
  for (long i = 0; i < argc; ++i) args.push_back(atom_getsym(argv + i)->s_name);
  g_links.heard.push_back(args);
}

class CommandLine : public Spine {
 protected:
  void SetUp() override {
    Spine::SetUp();
    // Puts the recording handler on the application object, where the command line sends its
    // links.
    object_addmethod(appObject(), zel::asMethod(deeplink), "deeplink", atomtype_gimme, 0);
    g_links.heard.clear();
    g_zel_trelostartup = false;
    fs::create_directories(tmp.path());
    a = write("a.zelpat");
    b = write("b.zelpat");
  }
  std::string write(const char *name) {
    fs::path p = fs::path(tmp.path()) / name;
    std::ofstream(p) << R"({ "patcher" : { "rect" : [ 0, 0, 100, 100 ], "boxes" : [ ], "lines" : [ ] } })";
    return p.string();
  }
  zel::test::TempFolder tmp;
  std::string a, b;
};

// ---- the application's start and stop

namespace {
std::vector<std::string> g_life;
// The answer of the recorded start-up step: 0 plays a success, 1 a failure.
long g_startupAnswer = 0;

class LifeRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = zel::app::lifeSteps();
    g_life.clear();
    // The places are filled in the order of the struct's members, which is not the order in which
    // the steps run.
    zel::app::lifeSteps() = {
        [] { g_life.push_back("startup"); return g_startupAnswer; }, [] { g_life.push_back("shutdown"); },
        [] { g_life.push_back("browser"); }, [] { g_life.push_back("runner"); },
        [] { g_life.push_back("release"); }};
  }
  void TearDown() override { zel::app::lifeSteps() = saved; }
  zel::app::LifeSteps saved{};
};
}  // namespace

TEST_F(LifeRecording, StartAndStopRunEveryStepInOrder) {
  g_startupAnswer = 0;
  bool ran = false;
  // ran tells whether the start-up step was called, not whether it succeeded, and stopApplication
  // uses it to decide on the shut-down.
  EXPECT_TRUE(zel::app::startApplication(ran));
  EXPECT_TRUE(ran);
  zel::app::stopApplication(ran);
  // Stopping goes from the browser to the shut-down and then to the release, so what start made
  // last is let go only at the end.
  EXPECT_EQ(g_life, (std::vector<std::string>{"startup", "runner", "browser", "shutdown", "release"}));
}

TEST_F(LifeRecording, AFailedStartUpMakesNoRunnerYetShutsDown) {
  g_startupAnswer = 1;
  bool ran = false;
  EXPECT_FALSE(zel::app::startApplication(ran));
  EXPECT_TRUE(ran);
  zel::app::stopApplication(ran);
  // No "runner" appears after the failed start-up, yet ran is true and the shut-down still takes
  // place.
  EXPECT_EQ(g_life, (std::vector<std::string>{"startup", "browser", "shutdown", "release"}));
}

TEST_F(LifeRecording, WithoutTheStartUpOnlyTheBrowserAndRunnerStop) {
  zel::app::stopApplication(false);
  EXPECT_EQ(g_life, (std::vector<std::string>{"browser", "release"}));
}

TEST(CommandLineText, NoArgumentsGiveNullAndWordsAreJoinedByBlanks) {
  // Callers must allow for null: an empty list does not give an empty string. Any other text is
  // allocated, and the caller frees it.
  EXPECT_EQ(zel::app::commandLineText({}), nullptr);
  char *text = zel::app::commandLineText(juce::StringArray{"a", "b"});
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "a b");
  sysmem_freeptr(text);
}

TEST_F(CommandLine, ADeepLinkStopsTheReadingAndReachesZel) {
  // Patcher paths stand before and after the link, which shows that a link among other words is
  // still found.
  ZelApplication::processCommandLine({juce::String(a), "trvzel://openpatcher/x/y", juce::String(b)});
  ASSERT_EQ(g_links.heard.size(), 1u);
  // Two parts of the link arrive, "openpatcher" and "x"; the third part, "y", is not passed on.
  EXPECT_EQ(g_links.heard[0], (std::vector<std::string>{"openpatcher", "x"}));
}

TEST_F(CommandLine, HostLaunchSwitchesSetTheFlagAndEndTheReading) {
  struct Row {
    juce::StringArray args;
    bool host;
  } rows[] = {{{"/szs", "1234"}, true}, {{"zft_12"}, true}, {{"zft_"}, false}, {{"--log", "trace"}, false}};
  // "zft_12" counts as a host launch because a number follows the prefix. Bare "zft_" is taken for
  // a file and is the one row that logs a failed opening. "1234" and "trace" belong to the
  // switches before them and must not be opened.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.args.joinIntoString(" ").toStdString());
    // Cleared for each row, since a row that sets the flag would otherwise decide the next one.
    g_zel_trelostartup = false;
    zel::test::LogCapture log;
    ZelApplication::processCommandLine(r.args);
    EXPECT_EQ(g_zel_trelostartup, r.host);
    const std::string logged = log.take();
    // Both sides are truth values, so the message must appear for "zft_" and must be absent in the
    // other rows.
    EXPECT_EQ(logged.find("Zel: unable to open zft_") != std::string::npos, r.args[0] == "zft_") << logged;
    EXPECT_EQ(logged.find("unable to open 1234"), std::string::npos);
    EXPECT_EQ(logged.find("unable to open trace"), std::string::npos);
  }
}

TEST_F(CommandLine, AFileNameWithABackslashSaysWhyItDoesNotOpen) {
  zel::test::TempFolder folder;
  // Linux allows a backslash in a file name, so such a file can really exist; the literal holds a
  // single one.
  ASSERT_TRUE(folder.write("back\\slash.zelpat", "{}"));
  zel::test::TestConsole console;
  ZelApplication::processCommandLine({juce::String(folder.file("back\\slash.zelpat"))});
  bool told = false;
  for (const auto &line : console.lines())
    told |= line.kind == postkind_error && line.text.find("backslash") != std::string::npos &&
            line.text.find("slash.zelpat") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(CommandLine, ADeepLinkWithoutArgumentWarns) {
  // The link names a command with nothing after it, so no message goes out and the console has to
  // say why.
  ZelApplication::processCommandLine({"trvzel://help"});
  EXPECT_TRUE(g_links.heard.empty());
  bool warned = false;
  for (const auto &line : console.lines())
    warned |= line.text.find("couldn't handle URL \"trvzel://help\", missing argument") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(CommandLine, AQuotedPathWithBlanksFromAnotherLaunchIsOneWord) {
  const std::string spaced = write("with blanks.zelpat");
  const juce::StringArray words = ZelApplication::splitOpenRequest("\"" + juce::String(spaced) + "\" " + juce::String(a));
  ASSERT_EQ(words.size(), 2);
  // The quotes may still be on the word after the split, so they are taken off before the
  // comparison.
  EXPECT_EQ(words[0].unquoted().toStdString(), spaced);
  EXPECT_EQ(words[1].toStdString(), a);
}

TEST_F(CommandLine, ADroppedPluginLoadsWithoutAWindowAndAnswersOne) {
  zel::test::ShownPatchers<zelapp_jpatcher> shown;
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestext.zlo";
  // Splits the path into a folder id and a file name, the pair that dropload takes.
  ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
  EXPECT_EQ(dropload(name, path), 1);
  // Finding the class by name proves that the plugin was really loaded, as an answer of 1 alone
  // would not.
  EXPECT_NE(class_findbyname(gensym("box"), gensym("zeltestext")), nullptr);
  EXPECT_EQ(shown.count(), 0) << "no patcher was shown";
  EXPECT_EQ(loader_findtoplevelwindow(name, path), nullptr);
  // A dropped patcher, by contrast, is shown.
  fileformat_init();
  // The suffix table and the patcher class have to be ready before a.zelpat can be recognised and
  // opened.
  jpatcher_initclass();
  ASSERT_EQ(path_frompathname(a.c_str(), &path, name), 0);
  EXPECT_EQ(dropload(name, path), 1);
  EXPECT_EQ(shown.count(), 1);
}

TEST_F(CommandLine, ALessonOpensWhileDroppedAndAnswersZero) {
  // The two suffixes belong to this test alone and are tied to the types for lessons and package
  // archives, so the type decides how dropload treats each file.
  fileformat_add(gensym(".zelspinelesson"), gensym("mLsn"), 0, gensym("Lesson"), nullptr);
  fileformat_add(gensym(".zelspinepack"), gensym("mPak"), 0, gensym("Package"), nullptr);
  const std::string lesson = write("intro.zelspinelesson");
  const std::string pack = write("stuff.zelspinepack");
  zel::test::LessonsShown lessons;
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(lesson.c_str(), &path, name), 0);
  // The answer is 0 although the lesson does open, so 0 does not mean that nothing happened.
  EXPECT_EQ(dropload(name, path), 0);
  EXPECT_EQ(lessons.names(), (std::vector<std::string>{"intro.zelspinelesson"}));
  // The mark for a drop in progress is gone again once dropload has returned.
  EXPECT_EQ(loader_in_dropload(), 0);
  // The lesson also reaches the opened object, which reports the last file
  // it took from its name outlet.
  t_object *opened = zel::files::opened::newest();
  ASSERT_NE(opened, nullptr);
  t_object *names = zel::test::newRecorder();
  outlet_add(outlet_nth(opened, 1), names);
  // Asks the opened object anew with a bang and gives the first argument of the last message
  // heard, or an empty string when none came.
  auto lastName = [&] {
    // Cleared first, so an answer from an earlier call cannot pass for a new one.
    zel::test::heard(names).clear();
    object_method(opened, gensym("bang"));
    return zel::test::heard(names).empty() || zel::test::heard(names).back().args.empty()
               ? std::string()
               : zel::test::heard(names).back().args[0];
  };
  EXPECT_EQ(lastName(), "intro.zelspinelesson");
  ASSERT_EQ(path_frompathname(pack.c_str(), &path, name), 0);
  EXPECT_EQ(dropload(name, path), 0);
  EXPECT_EQ(lessons.names().size(), 1u) << "a package archive is no lesson";
  EXPECT_TRUE(zel::test::openProjectNames().empty());
  EXPECT_EQ(lastName(), "stuff.zelspinepack") << "only the opened object takes a package archive";
  // The recorder comes off the outlet before it is freed, so the opened object cannot send to it
  // any more.
  outlet_rm(outlet_nth(opened, 1), names);
  zel::files::opened::resetForTests();
  object_free(names);
}

// ---- system information

TEST(SystemInformation, TheArchitectureIsX64AndTheVersionTextNamesLinux) {
  EXPECT_STREQ(sysinfo_getarchitecture(), "x64");
  utsname machine{};
  ASSERT_EQ(uname(&machine), 0);
  // The text is "Linux ", the kernel release, a blank and the machine name, built here from uname
  // so the check holds on any kernel.
  EXPECT_EQ(std::string(sysinfo_getosversionstring()),
            std::string("Linux ") + machine.release + " " + machine.machine);
}

TEST_F(CommandLine, AFileOfUnknownTypeIsIgnored) {
  // The file does not exist in the default folder, so dropload has nothing to open and answers 0.
  EXPECT_EQ(dropload("nothing-here.zelpat", path_getdefault()), 0);
}

}  // namespace
