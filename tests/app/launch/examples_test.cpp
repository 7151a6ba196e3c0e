// Every patcher in examples/ opened in the program as a user opens it, each
// checked for what its row of the README's "First steps" table promises:
// its boxes made (no "No such object" line), its window, the console lines
// it posts at load and after the clicks the row names, and for the GL
// examples the engine window's picture. Each example runs in a fresh home on
// an X server of the suite's own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/launch/launch_files.h"
#include "tests/app/launch/launch_program.h"
#include "tests/support/program_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_x11.h"

#include <X11/Xlib.h>

namespace fs = std::filesystem;
namespace ui = zel::test::ui;
using zel::test::launch::kDeadline;
using zel::test::launch::waitFor;
using zel::test::launch::XServer;

namespace {

struct Point {
  int x, y;  // in the canvas of the example's window
};

// What the engine window must show.
enum class Engine { none, drawn, moving };

struct Example {
  const char *file;
  std::vector<Point> clicks;        // in order, each after the lines before it came
  std::vector<std::string> atLoad;  // console lines posted while it opens
  std::vector<std::string> afterClicks;  // one per click; empty for none
  Engine engine = Engine::none;
  bool lastClickOpensAWindow = false;  // a pop-up of its own
  // A key pressed with Ctrl and Shift after the clicks, and the window of
  // that name it shows.
  const char *chordKey = nullptr;
  const char *chordOpens = nullptr;
  // Clicks after the window opened, each with the line it must post anew
  // ("" for none). A point in the opened window counts from its bottom left
  // corner (its toolbar lies there, y negative); the others are the canvas's.
  struct Step {
    bool inOpened;
    Point at;
    const char *posts;
  };
  std::vector<Step> afterChord;
};

// gtest names a failing row by its file.
void PrintTo(const Example &e, std::ostream *os) { *os << e.file; }

// The console lines as the log keeps them: the text after "] [thread] ".
// A line expected with a leading "*" matches any line ending in the rest.
bool matches(const std::string &line, const std::string &expected) {
  if (!expected.empty() && expected[0] == '*') {
    const std::string tail = expected.substr(1);
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  }
  return line == expected;
}

std::vector<std::string> messagesOf(const std::vector<std::string> &log) {
  static const std::regex head(R"(^\[[^\]]*\] \[[0-9]+\] )");
  std::vector<std::string> out;
  for (const std::string &l : log) {
    std::smatch m;
    if (std::regex_search(l, m, head)) out.push_back(l.substr(m.length()));
  }
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return s;
}

// The screen point of the canvas's top left: the window's canvas sits at
// the document's "rect", the first rectangle of its top patcher.
Point canvasOrigin(const fs::path &document) {
  static const std::regex rect(R"("rect"\s*:\s*\[\s*([-0-9.]+)\s*,\s*([-0-9.]+))");
  const std::string text = zel::test::launch::textOf(document);
  std::smatch m;
  if (!std::regex_search(text, m, rect)) return {0, 0};
  return {(int)std::stod(m[1]), (int)std::stod(m[2])};
}

// Lit pixels of the engine window: neither its black erase colour nor the
// screen's.
long litPixels(const ui::Pixels &p) {
  long n = 0;
  for (uint32_t c : p.rgb)
    if (((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) > 60) ++n;
  return n;
}

// The top-level windows X shows now.
int viewableTopLevels() {
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) return -1;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int n = 0;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable) ++n;
    }
    if (children) XFree(children);
  }
  XCloseDisplay(dpy);
  return n;
}

const Example kExamples[] = {
    {"hello.zelpat", {}, {"1"}, {}},
    {"messages.zelpat", {{50, 40}, {110, 40}}, {}, {"8", "15"}},
    {"subpatcher.zelpat", {}, {"42"}, {}},
    {"dict-and-array.zelpat", {}, {"colour red", "*= [ 1, 9, 3, 5 ]"}, {}},
    {"midi-without-device.zelpat", {}, {"144", "60", "100", "60 100"}, {}},
    {"colour-and-chooser.zelpat", {{280, 155}, {60, 50}}, {}, {"green"}, Engine::none, true},
    {"markup.zelpat", {{45, 40}}, {}, {"hello"}},
    {"web-page.zelpat", {{70, 215}}, {"loaded \"A page in a patcher\""}, {"clicked 1"}},
    {"torus.zelpat", {{510, 260}}, {}, {}, Engine::drawn},
    {"torus-spinning.zelpat", {}, {}, {}, Engine::moving},
    {"parameters.zelpat", {{245, 41}, {345, 41}}, {}, {"", "*= \"blue\""}, Engine::none, false, "p",
     "Parameter Objects in parameters"},
    // red, "snapshot", blue, "restore"; then in the Parameters window, which
    // each click in the patcher leaves in the background: blue, Take
    // Snapshot, red, Restore Snapshot.
    {"snapshots.zelpat",
     {{100, 41}, {72, 91}, {245, 41}, {150, 91}},
     {},
     {"", "", "", "*= \"red\""},
     Engine::none,
     false,
     "p",
     "Parameter Objects in snapshots",
     {{false, {245, 41}, ""}, {true, {16, -18}, ""}, {false, {100, 41}, ""}, {true, {47, -18}, "*= \"blue\""}}},
};

class Examples : public testing::TestWithParam<Example> {
 protected:
  static void SetUpTestSuite() { server = new XServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 20)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
  }

  // The example's folder copied whole, so what it keeps beside itself and
  // the files it names (a page) are the test's.
  fs::path copyExamples() {
    const fs::path to = fs::path(tmp.path()) / "examples";
    fs::copy(fs::path(ZEL_SOURCE_DIR) / "examples", to, fs::copy_options::recursive);
    return to;
  }

  void start(const fs::path &document) {
    const fs::path home = fs::path(tmp.path()) / "home", run = fs::path(tmp.path()) / "run";
    fs::create_directories(home);
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    zel::test::writeStartupTourShown(home / "data");
    home_ = home;
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
      setenv("TMPDIR", tmp.path().c_str(), 1);
      unsetenv("ZEL_LOGGING");
      if (!freopen("/dev/null", "w", stdout) || !freopen((fs::path(tmp.path()) / "stderr.txt").c_str(), "w", stderr))
        _exit(126);
      execl(ZEL_PROGRAM, ZEL_PROGRAM, document.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
  }

  std::vector<std::string> messages() const {
    return messagesOf(zel::test::launch::linesOf(zel::test::launch::logFileBelow(home_)));
  }
  bool posted(const std::string &expected) const { return count(expected) > 0; }
  long count(const std::string &expected) const {
    long n = 0;
    for (const std::string &m : messages())
      if (matches(m, expected)) ++n;
    return n;
  }

  static inline XServer *server = nullptr;
  zel::test::TempFolder tmp;
  pid_t pid_ = -1;
  fs::path home_;
};

TEST_P(Examples, OpensAndShowsWhatItsRowPromises) {
  const Example &e = GetParam();
  ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server->display().c_str(), 1);
  const fs::path document = copyExamples() / e.file;
  ASSERT_TRUE(fs::exists(document));
  start(document);

  unsigned long window = 0;
  ASSERT_TRUE(waitFor([&] { return (window = ui::findWindowNamed(e.file)) != 0 && ui::isViewable(window); }))
      << "the window " << e.file;
  for (const std::string &line : e.atLoad) EXPECT_TRUE(waitFor([&] { return posted(line); })) << "at load: " << line;
  // Let it paint before it is clicked.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  const Point origin = canvasOrigin(document);
  for (size_t i = 0; i < e.clicks.size(); ++i) {
    const bool last = i + 1 == e.clicks.size();
    const int before = viewableTopLevels();
    ui::xtestClick(origin.x + e.clicks[i].x, origin.y + e.clicks[i].y);
    if (last && e.lastClickOpensAWindow)
      EXPECT_TRUE(waitFor([&] { return viewableTopLevels() > before; })) << "a window opens at the last click";
    if (i < e.afterClicks.size() && !e.afterClicks[i].empty())
      EXPECT_TRUE(waitFor([&] { return posted(e.afterClicks[i]); })) << "after click " << i << ": " << e.afterClicks[i];
  }

  if (e.chordKey) {
    ui::setInputFocus(window);
    ui::xtestChord(e.chordKey, true, true);
    unsigned long shown = 0;
    EXPECT_TRUE(waitFor([&] { return (shown = ui::findWindowNamed(e.chordOpens)) != 0 && ui::isViewable(shown); }))
        << "the key showed no window " << e.chordOpens;
    int left = 0, top = 0;
    const bool placed = shown && ui::rootOrigin(shown, left, top);
    const int bottom = placed ? top + ui::windowPixels(shown).height : 0;
    if (!e.afterChord.empty()) ASSERT_TRUE(placed) << "where the window lies";
    // Let it paint before it is clicked.
    if (!e.afterChord.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (size_t i = 0; i < e.afterChord.size(); ++i) {
      const Example::Step &step = e.afterChord[i];
      const long before = *step.posts ? count(step.posts) : 0;
      if (step.inOpened)
        ui::xtestClick(left + step.at.x, bottom + step.at.y);
      else
        ui::xtestClick(origin.x + step.at.x, origin.y + step.at.y);
      if (*step.posts)
        EXPECT_TRUE(waitFor([&] { return count(step.posts) > before; }))
            << "after step " << i << " past the window: " << step.posts;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }

  if (e.engine != Engine::none) {
    unsigned long engine = 0;
    ASSERT_TRUE(waitFor([&] { return (engine = ui::findWindowNamed("foo")) != 0 && ui::isViewable(engine); }))
        << "the engine window";
    EXPECT_TRUE(waitFor([&] { return litPixels(ui::windowPixels(engine)) > 500; })) << "the torus drawn";
    if (e.engine == Engine::moving) {
      // Drawn anew without a click: two pictures some frames apart differ.
      const ui::Pixels first = ui::windowPixels(engine);
      EXPECT_TRUE(waitFor([&] { return ui::windowPixels(engine).rgb != first.rgb; }, 10)) << "the torus turns";
    }
  }

  for (const std::string &m : messages())
    EXPECT_EQ(lower(m).find("no such object"), std::string::npos) << m;
}

INSTANTIATE_TEST_SUITE_P(, Examples, testing::ValuesIn(kExamples), [](const testing::TestParamInfo<Example> &info) {
  std::string name;
  for (const char *p = info.param.file; *p && *p != '.'; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
  return name;
});

// Every patcher in the folder has its row above, so a new example cannot be
// left out of the table.
TEST(ExamplesFolder, EveryPatcherHasARow) {
  std::set<std::string> rows;
  for (const Example &e : kExamples) rows.insert(e.file);
  for (const auto &entry : fs::directory_iterator(fs::path(ZEL_SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".zelpat") EXPECT_TRUE(rows.count(entry.path().filename().string())) << entry.path();
}

}  // namespace
