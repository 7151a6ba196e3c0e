// A patcher scripting its own window and hearing its own life, played on
// the real program: at load, thispatcher moves, sizes and retitles the
// window and answers its folder; active reports the window gaining and
// losing the focus as another window comes and goes; closing the window
// bangs closebang once, after which nothing more is heard.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/launch/example_suite.h"
#include "tests/app/launch/launch_files.h"
#include "tests/app/launch/launch_program.h"
#include "tests/support/ui_x11.h"

namespace fs = std::filesystem;
namespace ui = zel::test::ui;
using zel::test::launch::Program;
using zel::test::launch::waitFor;

namespace {

class PatcherServices : public zel::test::launch::ExampleSuite {
 protected:
  void SetUp() override {
    ExampleSuite::SetUp();
    fs::copy_file(fs::path(ZEL_SOURCE_DIR) / "tests" / "fixtures" / "patchers" / "scripted_window.zelpat", patcher);
  }

  static int printed(const Program &zel, const std::string &text) {
    return zel::test::launch::printedLines(zel, text);
  }

  fs::path patcher = docs / "scripted_window.zelpat";
};

TEST_F(PatcherServices, ThispatcherScriptsItsWindowAndTheLifecycleBoxesHearIt) {
  Program zel(fs::path(tmp.path()) / "zel", false);
  zel.start({patcher.string()});
  // "title Scripted" renamed the window; "window size" placed it.
  const unsigned long window = awaitWindow("Scripted");
  ASSERT_NE(window, 0u) << zel.log();
  ASSERT_TRUE(waitFor([&] { return zel.log().find("<- zel_startup: ") != std::string::npos; }));
  int x = 0, y = 0;
  ASSERT_TRUE(waitFor([&] { return ui::rootOrigin(window, x, y) && x == 150; })) << "x " << x;
  EXPECT_EQ(ui::windowPixels(window).width, 500) << "window size 150 160 650 500 is 500 wide";
  EXPECT_EQ(ui::findWindowNamed("scripted_window.zelpat"), 0u) << "the old title stayed";
  // "path" answers the patcher's folder out of the right outlet.
  EXPECT_TRUE(waitFor([&] { return zel.log().find(docs.filename().string() + "/\n") != std::string::npos; }))
      << zel.log();

  // The window opened active; a new window takes the focus, and back.
  EXPECT_TRUE(waitFor([&] { return printed(zel, "101") >= 1; })) << zel.log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ui::setInputFocus(window);
  ui::xtestChord("n", true);
  const unsigned long other = awaitWindow("Untitled1");
  ASSERT_NE(other, 0u);
  EXPECT_TRUE(waitFor([&] { return printed(zel, "100") == 1; })) << zel.log();
  const int activeBefore = printed(zel, "101");
  ui::setInputFocus(window);
  EXPECT_TRUE(waitFor([&] { return printed(zel, "101") == activeBefore + 1; })) << zel.log();

  // Closing the window frees the patcher: closebang bangs once.
  EXPECT_EQ(printed(zel, "bang"), 0);
  ui::xtestChord("w", true);
  EXPECT_TRUE(waitFor([&] { return ui::findWindowNamed("Scripted") == 0; }));
  EXPECT_TRUE(waitFor([&] { return printed(zel, "bang") == 1; })) << zel.log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(printed(zel, "bang"), 1);
  EXPECT_EQ(zel.log().find("doesn't understand"), std::string::npos) << zel.log();
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
}

}  // namespace
