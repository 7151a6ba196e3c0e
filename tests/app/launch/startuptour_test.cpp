// The start-up tour on the real program: a fresh settings folder launches
// with the tour's window, which turns the preference off in the settings
// file; the next launch on the same home shows no tour.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/launch/example_suite.h"
#include "tests/app/launch/launch_files.h"
#include "tests/app/launch/launch_program.h"
#include "tests/support/program_settings.h"
#include "tests/support/ui_x11.h"

namespace fs = std::filesystem;
namespace ui = zel::test::ui;
using zel::test::launch::Program;
using zel::test::launch::textOf;
using zel::test::launch::waitFor;

namespace {

constexpr const char *kTourWindow = "Welcome to Zel";
constexpr const char *kTourAsked = "<- zel_startuptour(): ";

class StartupTour : public zel::test::launch::ExampleSuite {
 protected:
  static bool asked(const Program &zel) { return zel.log().find(kTourAsked) != std::string::npos; }
  static std::string settings(const Program &zel) {
    return textOf(zel::test::settingsFolder(zel.home() / "data") / "zelpreferences.zelpref");
  }
};

TEST_F(StartupTour, AFreshSettingsFolderShowsTheTourOnceAndTheNextLaunchNone) {
  const fs::path root = fs::path(tmp.path()) / "zel";
  {
    Program zel(root, false, true);
    zel.start({});
    const unsigned long tour = awaitWindow(kTourWindow);
    ASSERT_NE(tour, 0u) << "no tour window\n" << zel.err();
    EXPECT_TRUE(waitFor([&] { return asked(zel); }));
    // Shown once: the preference is off in the file at once.
    EXPECT_TRUE(waitFor([&] { return settings(zel).find("\"startuptour\" : 0") != std::string::npos; }))
        << settings(zel);
    zel.signal(SIGTERM);
    EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
  }
  {
    Program zel(root, false, true);
    fs::remove(zel::test::launch::logFileBelow(zel.home()));
    zel.start({file.string()});
    ASSERT_NE(awaitWindow("hello.zelpat"), 0u) << zel.err();
    // The tour window would be made while the tour is asked for.
    ASSERT_TRUE(waitFor([&] { return asked(zel); })) << zel.log();
    EXPECT_EQ(ui::findWindowNamed(kTourWindow), 0u);
    zel.signal(SIGTERM);
    EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
  }
}

// The settings every other launch test gives its program: no tour at all.
TEST_F(StartupTour, SettingsThatCountTheTourAsShownLaunchWithoutIt) {
  Program zel(fs::path(tmp.path()) / "quiet", false);
  zel.start({file.string()});
  ASSERT_NE(awaitWindow("hello.zelpat"), 0u) << zel.err();
  ASSERT_TRUE(waitFor([&] { return asked(zel); })) << zel.log();
  EXPECT_EQ(ui::findWindowNamed(kTourWindow), 0u);
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
}

}  // namespace
