// Zel as a program: each scenario starts its own copy of Zel, beside its own
// support folder, under its own Xvfb, with a start-up item that quits, and
// reads the program log (where console lines are kept once the console
// window can show them) and standard error (start-up runs once per process).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/launch/launch_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;
  std::vector<std::string> log;
  std::string logText;  // the log's lines in one text: console lines are there, not on standard error
  std::string err;
  std::string out;  // standard output: the log's terminal copy, when asked for
  std::string preferences;  // the preferences file after the run
};

struct Scenario {
  std::string framework;  // "", "withinit", "noinit" or "program" (the build's own)
  bool standalone = false;
  bool quitItem = true;
  std::vector<std::string> args;
  std::string cwd;  // the folder the program starts in ("" keeps the test's)
  std::vector<std::pair<std::string, std::string>> initItems;  // more start-up items: name, text
  std::function<void(const fs::path &home)> prepareHome;  // what the home holds before the start
};

using zel::test::launch::linesOf;
using zel::test::launch::textOf;

Outcome launchOnce(const zel::test::TempFolder &tmp, const Scenario &sc) {
  const fs::path root = tmp.path();
  const fs::path bin = root / "bin", home = root / "home", runtime = root / "run";
  fs::remove_all(home);  // nothing of an earlier attempt
  fs::create_directories(bin / "resources" / "init");
  fs::create_directories(bin / "resources" / "interfaces");
  fs::create_directories(home);
  if (sc.prepareHome) sc.prepareHome(home);
  fs::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  fs::copy_file(ZEL_PROGRAM, bin / "Zel", fs::copy_options::overwrite_existing);
  if (sc.quitItem) std::ofstream(bin / "resources" / "init" / "quit.txt") << "zel quit;\n";
  for (const auto &[name, text] : sc.initItems) std::ofstream(bin / "resources" / "init" / name) << text;
  if (sc.framework == "program")
    fs::copy(ZEL_PROGRAM_FRAMEWORKS, root / "Frameworks",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  else if (!sc.framework.empty())
    fs::copy(fs::path(ZEL_TEST_FRAMEWORKS) / sc.framework, root / "Frameworks",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  if (sc.standalone) std::ofstream(bin / "Zel.zlf") << "";

  const fs::path err = root / "stderr.txt", out = root / "stdout.txt";
  pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TMPDIR", root.c_str(), 1);
    unsetenv("ZEL_LOGGING");
    if (!sc.cwd.empty() && chdir(sc.cwd.c_str()) != 0) _exit(125);
    if (!freopen(err.c_str(), "w", stderr)) _exit(126);
    if (!freopen(out.c_str(), "w", stdout)) _exit(126);
    // Parallel test processes start their servers from different numbers.
    const std::string server = std::to_string(100 + getpid() % 5000);
    std::vector<std::string> words = {"timeout", "60", "xvfb-run", "-a", "-n", server, "-s", "-screen 0 1440x900x24",
                                      (bin / "Zel").string()};
    words.insert(words.end(), sc.args.begin(), sc.args.end());
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Outcome run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.log = linesOf(zel::test::launch::logFileBelow(home));
  for (const auto &line : run.log) run.logText += line + "\n";
  run.err = textOf(err);
  run.out = textOf(out);
  run.preferences = textOf(home / "data" / "Tarvo" / "Zel" / "Settings" / "zelpreferences.zelpref");
  return run;
}

// Sends SIGTERM to the process running exactly that executable.
void killProgram(const fs::path &exe) {
  for (const auto &entry : fs::directory_iterator("/proc")) {
    std::error_code ec;
    fs::path target = fs::read_symlink(entry.path() / "exe", ec);
    if (!ec && target == exe) kill(std::stoi(entry.path().filename().string()), SIGTERM);
  }
}

// A server that could not start (two test processes raced for a display)
// is no result about Zel: try again.
Outcome launch(const zel::test::TempFolder &tmp, const Scenario &sc) {
  Outcome run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = launchOnce(tmp, sc);
    if (run.status == 0 || run.err.find("xvfb-run: error") == std::string::npos) break;
  }
  return run;
}

bool has(const std::vector<std::string> &lines, const std::string &part) {
  for (const auto &l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// The index of the first line at or after from holding part; lines.size()
// when none.
size_t find(const std::vector<std::string> &lines, const std::string &part, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(part) != std::string::npos) return i;
  return lines.size();
}

// The logged steps of the early and the main start-up of a normal launch,
// with their arguments.
const std::pair<const char *, const char *> kLoggedSteps[] = {
    {"eventcontext_begin", ""},
    {"sketch_image_init", ""},
    {"object_refpage_init", ""},
    {"xmltree_init", ""},
    {"param_hub_window_initclass", ""},
    {"param_banks_window_initclass", ""},
    {"parameter_map_window_initclass", ""},
    {"project_init", ""},
    {"filepreferences_initclass", ""},
    {"remotezelpathsync_initclass", ""},
    {"get_zelversion", ""},
    {"translation_init", ""},
    {"m_obj_init", ""},
    {"preferences_defaults", ""},
    {"global_eventnotifier_init", ""},
    {"preferences_preload", ""},
    {"path_initprefs", ""},
    {"translation_initpaths", ""},
    {"simpleprefs_init", ""},
    {"path_copyexamples", ""},
    {"path_tempfolder", ""},
    {"zelzlib_init", ""},
    {"xpcoll_init", ""},
    {"fontinfo_init", ""},
    {"fontmap_init", ""},
    {"zelpcre_init", ""},
    {"sched_ui_init", ""},
    {"fileutils_init", ""},
    {"boxcolor_init", ""},
    {"zeldb_listener_init", ""},
    {"jpatcher_kernel_syms_init", ""},
    {"zel_patcher_init", ""},
    {"jpatcher_api_init", ""},
    {"filldemo_initclass", ""},
    {"preferences_startup", ""},
    {"onecopy_init", ""},
    {"bitwrap_init", ""},
    {"internals_initclass", ""},
    {"startup_load", "init"},
    {"startup_load_from_packages", "init"},
    {"sysmidi_ui_initclass", ""},
    {"sysmidi_createinstance", ""},
    {"sysmidi_initdrivers", ""},
    {"path_buildcache", ""},
    {"packages_startup", ""},
    {"ad_load_tov", ""},
    {"startup_load", "extensions"},
    {"zeldb_startup", ""},
    {"sysmenu_init", ""},
    {"interface_init", ""},
    {"startup_load_from_packages", "extensions"},
    {"snippet_init", ""},
    {"defaults_startup", ""},
    {"prototype_init5", ""},
    {"zeldb_new", ""},
    {"zelupdatechecker_init", ""},
    {"avauthchecker_init", ""},
    {"translation_getpreferredlanguage", ""},
    {"eventcontext_end", ""},
    {"path_setdefault", ""},
};

Scenario framework(const char *which) {
  Scenario sc;
  sc.framework = which;
  return sc;
}

class Launch : public testing::Test {
 protected:
  zel::test::TempFolder tmp;
};

TEST_F(Launch, NormalLaunchLogsEveryStepInOrderAndQuitsByItsStartupItem) {
  Outcome run = launch(tmp, {});
  ASSERT_EQ(run.status, 0) << run.err;
  // The application's steps follow the kernel's own start-up.
  size_t at = find(run.log, "<- jpatcher_kernel_syms_init(): ");
  ASSERT_LT(at, run.log.size());
  ++at;
  // Each step opens and closes in this order; a step may log timed steps of
  // its own in between.
  for (const auto &[name, arg] : kLoggedSteps) {
    SCOPED_TRACE(name);
    const std::string open = std::string("-> ") + name + "(" + arg + ")";
    const std::string close = std::string("<- ") + name + "(" + arg + "): ";
    at = find(run.log, open.c_str(), at);
    ASSERT_LT(at, run.log.size());
    EXPECT_NE(run.log[at].find(" trace]"), std::string::npos) << run.log[at];
    at = find(run.log, close.c_str(), at);
    ASSERT_LT(at, run.log.size());
    ++at;
  }
  EXPECT_TRUE(has(run.log, "-> zel_startup"));
  EXPECT_TRUE(has(run.log, "<- zel_startup: "));
  // The user-interface classes start inside their own step, 98 pairs from
  // jboxview_init to chooser_initclass.
  const size_t uiOpen = find(run.log, "-> jpatcher_api_init()"), uiClose = find(run.log, "<- jpatcher_api_init(): ");
  ASSERT_LT(uiClose, run.log.size());
  std::vector<std::string> uiSteps;
  for (size_t i = uiOpen + 1; i < uiClose; ++i)
    if (const size_t at = run.log[i].find("] -> "); at != std::string::npos) uiSteps.push_back(run.log[i].substr(at + 5));
  ASSERT_EQ(uiSteps.size(), 98u);
  // A step without a body says so where a built one gives its time.
  const struct {
    const char *close;
    bool built;
  } closes[] = {{"<- jboxview_init(): ", true}, {"<- mgraphics_initclass(): ", true},
                {"<- jpatcher_kernel_syms_init(): ", true}, {"<- jglbox_initclass(): ", true},
                {"<- refbarwindow_initclass(): ", true}, {"<- tourguide_initclass(): ", true},
                {"<- chooser_initclass(): ", true}, {"<- jgraphics_init(): ", true}};
  for (const auto &c : closes) {
    SCOPED_TRACE(c.close);
    const size_t line = find(run.log, c.close);
    ASSERT_LT(line, run.log.size());
    const std::string tail = run.log[line].substr(run.log[line].find(c.close) + std::strlen(c.close));
    EXPECT_EQ(tail.rfind("not built", 0) == 0, !c.built) << tail;
    if (c.built) EXPECT_TRUE(!tail.empty() && std::isdigit((unsigned char)tail[0])) << tail;
  }
  EXPECT_EQ(uiSteps.front(), "jboxview_init()");
  EXPECT_EQ(uiSteps.back(), "chooser_initclass()");
  EXPECT_NE(run.log[uiClose - 1].find("<- chooser_initclass(): "), std::string::npos) << run.log[uiClose - 1];
  // Every logged step, listed above or not, has an empty argument except
  // the start-up item loads of "init" and "extensions".
  std::vector<std::string> withArgument;
  size_t steps = 0;
  for (const std::string &line : run.log) {
    const size_t at = line.find("] -> ");
    if (line.find(" trace] ") == std::string::npos || at == std::string::npos) continue;
    const std::string step = line.substr(at + 5);
    const size_t open = step.find('('), close = step.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    ++steps;
    if (close > open + 1) withArgument.push_back(step);
  }
  EXPECT_GE(steps, std::size(kLoggedSteps));
  EXPECT_EQ(withArgument, (std::vector<std::string>{"startup_load(init)", "startup_load_from_packages(init)",
                                                     "startup_load(extensions)",
                                                     "startup_load_from_packages(extensions)"}));
  EXPECT_TRUE(has(run.log, "translation_getpreferredlanguage-> code: "));
  const size_t quit = find(run.log, "zelapplication_quit");
  EXPECT_LT(quit, run.log.size());
  EXPECT_LT(find(run.log, "zelapplication_finishquit", quit), run.log.size());
  EXPECT_NE(run.log.back().find("Zel is quitting"), std::string::npos) << run.log.back();
}

// A package queued for the next start on a fresh home (no Documents/Zel
// yet) is installed there, and the queue goes; one that cannot be installed
// is reported in the console and its archive kept for the next start.
TEST_F(Launch, AQueuedPackageInstallOnAFreshHomeIsCarriedOutOrReported) {
  struct Row {
    const char *what;
    bool archive;  // a real archive, else bytes that are none
  } rows[] = {{"a package", true}, {"not an archive", false}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // A folder of its own: the last row's program may still be going away.
    zel::test::TempFolder rowTmp;
    const fs::path queue = fs::path("data") / "Tarvo" / "Zel" / "Settings" / "packages_install";
    Scenario sc;
    sc.prepareHome = [&](const fs::path &home) {
      fs::create_directories(home / queue);
      std::ofstream(home / queue / "packages_install.json") << R"({"install":[{"name":"p.zelpack"}]})";
      if (r.archive)
        ASSERT_TRUE(zel::test::writeZip((home / queue / "p.zelpack").string(),
                                        {zel::test::fileEntry("package-info.json", R"({"name":"Pkg"})"),
                                         zel::test::fileEntry("help/a.txt", "a")}));
      else
        std::ofstream(home / queue / "p.zelpack") << "not an archive";
    };
    Outcome run = launch(rowTmp, sc);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path home = fs::path(rowTmp.path()) / "home";
    if (r.archive) {
      EXPECT_TRUE(fs::exists(home / "Documents" / "Zel" / "Packages" / "Pkg" / "help" / "a.txt")) << run.logText;
      EXPECT_FALSE(fs::exists(home / queue)) << "carried out, the queue goes";
    } else {
      EXPECT_NE(run.logText.find("p.zelpack was not installed"), std::string::npos) << run.logText;
      EXPECT_TRUE(fs::exists(home / queue / "p.zelpack")) << "the archive that failed is kept";
    }
  }
}

TEST_F(Launch, APreferenceChangedByAStartupItemIsInTheFileAfterQuitting) {
  Scenario sc;
  sc.initItems = {{"a_prefs.txt", "zel wiggletime 512;\n"}};
  Outcome run = launch(tmp, sc);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.preferences.find("\"preferences\""), std::string::npos) << run.preferences;
  EXPECT_NE(run.preferences.find("\"wiggletime\" : 512"), std::string::npos) << run.preferences;
  EXPECT_NE(run.preferences.find("\"export_dpi\" : 72"), std::string::npos) << run.preferences;
}

TEST_F(Launch, StartupLogDescribesTheMachine) {
  Outcome run = launch(tmp, {});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char *line : {"Running on Linux ", "Processor count: ", "System memory: ", "Process name: Zel"}) {
    SCOPED_TRACE(line);
    size_t at = find(run.log, line);
    ASSERT_LT(at, run.log.size());
    EXPECT_NE(run.log[at].find(" info]"), std::string::npos) << run.log[at];
  }
  EXPECT_FALSE(has(run.log, "Rosetta"));
}

TEST_F(Launch, WithoutTheAudioFrameworkStartupCompletes) {
  Outcome run = launch(tmp, {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.logText.find("unable to create bundle for audio lib!"), std::string::npos) << run.logText;
  EXPECT_TRUE(has(run.log, "<- zel_startup: "));
}

TEST_F(Launch, AFrameworkWithoutItsEntryIsReported) {
  Outcome run = launch(tmp, framework("noinit"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.logText.find("unable to get init function from audio lib!"), std::string::npos) << run.logText;
  EXPECT_EQ(run.logText.find("unable to create bundle"), std::string::npos) << run.logText;
}

TEST_F(Launch, TheAudioFrameworkEntryIsCalledOnceWithZeroAndSeesThePluginOptions) {
  Outcome run = launch(tmp, framework("withinit"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.logText.find("z_sysinit call 1 with 0 (options 1 1 0, version "), std::string::npos) << run.logText;
  EXPECT_EQ(run.logText.find("z_sysinit call 2"), std::string::npos) << run.logText;
  EXPECT_EQ(run.logText.find("audio lib!"), std::string::npos) << run.logText;
}

TEST_F(Launch, AStandaloneProgramSkipsTheLaterSteps) {
  Scenario sc;
  sc.standalone = true;
  Outcome run = launch(tmp, sc);
  ASSERT_EQ(run.status, 0) << run.err;
  const size_t open = find(run.log, "<- single_open(): ");
  ASSERT_LT(open, run.log.size());
  const size_t end = find(run.log, "-> eventcontext_end()", open);
  EXPECT_LT(end, run.log.size());
  for (const char *skipped : {"jclue_show", "zeldb_new", "zelupdatechecker_init", "avauthchecker_init",
                              "translation_getpreferredlanguage", "path_setdefault", "<- zel_startup"}) {
    SCOPED_TRACE(skipped);
    EXPECT_FALSE(has(run.log, std::string("-> ") + skipped)) << skipped;
    EXPECT_EQ(find(run.log, skipped), run.log.size());
  }
  EXPECT_LT(find(run.log, "zelapplication_finishquit"), run.log.size());
}

// A patcher whose one box names a class that does not exist, so that its
// opening shows on the console as "<marker>: No such object".
std::string probePatcher(const fs::path &folder, const std::string &file, const std::string &marker) {
  fs::create_directories(folder);
  std::ofstream(folder / file) << R"({ "patcher" : { "rect" : [ 0, 0, 200, 100 ], "boxes" : [ )"
                               << R"({ "box" : { "id" : "obj-1", "zelclass" : "newobj", "text" : ")" << marker
                               << R"(" } } ], "lines" : [ ] } })";
  return (folder / file).string();
}

size_t count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The program's own framework, copied beside the program as the build lays
// it out: its entry runs once and "dsp" is bound to its object.
TEST_F(Launch, TheProgramsAudioFrameworkRunsItsEntryAndBindsDsp) {
  Outcome run = launch(tmp, framework("program"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count(run.logText, "ZelAudioAPI: z_sysinit: "), 1u) << run.logText;
  EXPECT_EQ(count(run.logText, "ZelAudioAPI: z_sysinit: \"dsp\" bound to a \"dsp\" object"), 1u) << run.logText;
  EXPECT_EQ(run.logText.find("audio lib!"), std::string::npos) << run.logText;
  EXPECT_NE(run.log.back().find("Zel is quitting"), std::string::npos) << run.log.back();
}

TEST_F(Launch, ADeepLinkEndsTheCommandLine) {
  Scenario sc;
  const fs::path docs = fs::path(tmp.path()) / "docs";
  sc.args = {probePatcher(docs, "a.zelpat", "zelprobea"), "trvzel://openpatcher/x/y",
             probePatcher(docs, "b.zelpat", "zelprobeb")};
  Outcome run = launch(tmp, sc);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count(run.logText, "zelprobea: No such object"), 1u) << run.logText;
  EXPECT_EQ(count(run.logText, "zelprobeb"), 0u) << run.logText;
}

TEST_F(Launch, ARelativeFileIsFoundInTheCurrentFolder) {
  Scenario sc;
  const fs::path docs = fs::path(tmp.path()) / "docs";
  probePatcher(docs, "c.zelpat", "zelprobec");
  sc.args = {"c.zelpat", "missing.zelpat"};
  sc.cwd = docs.string();
  Outcome run = launch(tmp, sc);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count(run.logText, "zelprobec: No such object"), 1u) << run.logText;
  EXPECT_TRUE(has(run.log, "Zel: unable to open missing.zelpat"));
}

// The second request finds the first one's window and brings it forward
// instead of loading the document again.
TEST_F(Launch, APatcherGivenTwiceOpensOnce) {
  Scenario sc;
  const std::string file = probePatcher(fs::path(tmp.path()) / "docs", "twice.zelpat", "zelprobetwice");
  sc.args = {file, file};
  Outcome run = launch(tmp, sc);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count(run.logText, "zelprobetwice: No such object"), 1u) << run.logText;
}

TEST_F(Launch, AStandaloneProgramReportsAVersion0x4000Higher) {
  auto versionOf = [](const std::string &text) {
    size_t at = text.find("z_sysinit call 1 with 0");
    at = at == std::string::npos ? at : text.find("version ", at);
    return at == std::string::npos ? -1L : std::stol(text.substr(at + 8));
  };
  Outcome normal = launch(tmp, framework("withinit"));
  zel::test::TempFolder other;
  Scenario sc = framework("withinit");
  sc.standalone = true;
  Outcome standalone = launch(other, sc);
  ASSERT_EQ(normal.status, 0);
  ASSERT_EQ(standalone.status, 0);
  ASSERT_GT(versionOf(normal.logText), 0) << normal.logText;
  EXPECT_EQ(versionOf(standalone.logText), versionOf(normal.logText) + 0x4000) << standalone.logText;
}

TEST_F(Launch, OptionsAndUnknownFilesOnTheCommandLine) {
  Scenario sc;
  sc.args = {"--log", "trace", "zft_", "--"};
  Outcome run = launch(tmp, sc);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(has(run.log, "Zel: unable to open zft_"));
  EXPECT_FALSE(has(run.log, "Zel: unable to open trace"));
  EXPECT_FALSE(has(run.log, "Zel: unable to open --log"));
}

TEST_F(Launch, SigtermQuitsThroughTheApplicationObject) {
  Scenario sc;
  sc.quitItem = false;
  const fs::path root = tmp.path();
  pid_t killer = fork();
  if (killer == 0) {
    // Waits until the program is up, then sends it SIGTERM.
    const fs::path log = zel::test::launch::logFileBelow(root / "home");
    for (int i = 0; i < 600; ++i) {
      usleep(100000);
      if (has(linesOf(log), "<- zel_startup: ")) break;
    }
    usleep(300000);
    killProgram(root / "bin" / "Zel");
    _exit(0);
  }
  Outcome run = launch(tmp, sc);
  waitpid(killer, nullptr, 0);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(has(run.log, "zelapplication_finishquit"));
  EXPECT_NE(run.log.back().find("Zel is quitting"), std::string::npos);
}

}  // namespace

namespace {

// "--log <level>" gives the terminal a copy of the log from that level up;
// without the switch the terminal gets none.
TEST_F(Launch, TheLogSwitchGivesATerminalCopyFromItsLevel) {
  struct Row {
    std::vector<std::string> args;
    bool infoLines;  // "Zel is starting" is an info line
  } rows[] = {
      {{"--log", "info"}, true},
      {{"--log", "trace"}, true},
      {{"--log", "error"}, false},
      {{}, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.args.empty() ? std::string("no switch") : row.args[1]);
    Scenario sc;
    sc.args = row.args;
    // A folder per run: a helper of the previous copy may still hold its
    // executable.
    zel::test::TempFolder own;
    Outcome run = launch(own, sc);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("Zel is starting") != std::string::npos, row.infoLines) << run.out;
    EXPECT_EQ(run.out.find("Zel is quitting") != std::string::npos, row.infoLines) << run.out;
    // The file keeps every line whatever the switch says.
    EXPECT_TRUE(has(run.log, "Zel is starting"));
  }
}

}  // namespace
