// Quitting with unsaved edits, played on the real program: Ctrl+Q asks the
// edited patcher's own save question, where Escape cancels the whole quit
// and Save saves and quits; a SIGTERM never waits on a question, saves
// nothing and leaves the edits in the crash-recovery log, saying so in the
// program's log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "tests/app/launch/launch_files.h"
#include "tests/app/launch/example_suite.h"
#include "tests/app/launch/launch_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_x11.h"

#include <X11/Xlib.h>

namespace fs = std::filesystem;
namespace ui = zel::test::ui;
using zel::test::launch::Program;
using zel::test::launch::textOf;
using zel::test::launch::waitFor;

namespace {

// Writes the window's pixels as a PPM file into ZEL_UI_SNAPSHOTS, when set.
void keep(unsigned long window, const char *name) {
  const char *folder = std::getenv("ZEL_UI_SNAPSHOTS");
  if (!folder || !window) return;
  const ui::Pixels p = ui::windowPixels(window);
  std::ofstream out(fs::path(folder) / (std::string(name) + ".ppm"), std::ios::binary);
  out << "P6\n" << p.width << " " << p.height << "\n255\n";
  for (uint32_t c : p.rgb) out << (char)(c >> 16) << (char)(c >> 8 & 0xFF) << (char)(c & 0xFF);
}

constexpr const char *kQuestion = "Save changes to hello.zelpat before closing?";

size_t boxCount(const std::string &document) {
  size_t n = 0;
  for (size_t at = document.find("\"box\""); at != std::string::npos; at = document.find("\"box\"", at + 1)) ++n;
  return n;
}

class Quitting : public zel::test::launch::ExampleSuite {
 protected:
  void SetUp() override {
    ExampleSuite::SetUp();
    original = textOf(file);
  }

  // Edits the shown patcher as a person does: unlock, and type a new box
  // on the empty canvas; true once its title carries the edited mark.
  bool edit(unsigned long window, const std::string &name) {
    ui::setInputFocus(window);
    ui::xtestChord("e", true);
    // A double click on the empty right of the canvas opens a new box there.
    int x = 0, y = 0;
    if (!ui::rootOrigin(window, x, y)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ui::xtestClick(x + 300, y + 200, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ui::xtestType("+ 2");
    ui::xtestChord("Return", false);
    return waitFor([&] { return ui::windowName(window) == "*" + name; });
  }

  // Opens the example and edits it.
  unsigned long openAndEdit(Program &zel) {
    zel.start({file.string()});
    const unsigned long window = awaitWindow("hello.zelpat");
    if (!window) return 0;
    // Keys count once the start-up has ended and the window is drawn.
    if (!waitFor([&] { return zel.log().find("<- zel_startup: ") != std::string::npos; })) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return edit(window, "hello.zelpat") ? window : 0;
  }

  std::string original;
};

TEST_F(Quitting, CtrlQAsksTheEditedPatcherAndEscapeCancelsTheQuit) {
  Program zel(fs::path(tmp.path()) / "zel", false);
  const unsigned long window = openAndEdit(zel);
  ASSERT_NE(window, 0u) << zel.err();

  ui::xtestChord("q", true);
  unsigned long question = awaitWindow(kQuestion);
  ASSERT_NE(question, 0u) << "Ctrl+Q asked nothing; running: " << zel.running();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  keep(question, "quit-question");
  ui::setInputFocus(question);
  ui::xtestChord("Escape", false);
  ASSERT_TRUE(waitFor([] { return ui::findWindowNamed(kQuestion) == 0; }));
  // Cancelled: the program runs on with the window and its edit.
  EXPECT_FALSE(waitFor([&] { return !zel.running(); }, 2.0));
  EXPECT_EQ(ui::windowName(window), "*hello.zelpat");
  EXPECT_EQ(textOf(file), original);

  // Asked again, Return is Save: the file is written and the program ends.
  ui::setInputFocus(window);
  ui::xtestChord("q", true);
  question = awaitWindow(kQuestion);
  ASSERT_NE(question, 0u);
  ui::setInputFocus(question);
  ui::xtestChord("Return", false);
  EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
  EXPECT_GT(boxCount(textOf(file)), boxCount(original));
  EXPECT_NE(textOf(file).find("\"+ 2\""), std::string::npos);
}

// With or without the question on the screen, a SIGTERM ends the program
// at once without saving, and the edits wait in the crash-recovery log.
TEST_F(Quitting, SigtermSavesNothingAndKeepsTheEditsInTheRecoveryLog) {
  for (bool questionShown : {false, true}) {
    SCOPED_TRACE(questionShown ? "question shown" : "no question");
    Program zel(fs::path(tmp.path()) / (questionShown ? "asked" : "plain"), false);
    const unsigned long window = openAndEdit(zel);
    ASSERT_NE(window, 0u) << zel.err();
    if (questionShown) {
      ui::xtestChord("q", true);
      ASSERT_NE(awaitWindow(kQuestion), 0u);
    }
    zel.signal(SIGTERM);
    ASSERT_EQ(zel.exitStatus(), 0) << zel.err();
    EXPECT_EQ(textOf(file), original);
    const std::string log = zel.log();
    EXPECT_NE(log.find("SIGTERM: quitting without saving"), std::string::npos) << log;
    const std::string kept = "the unsaved changes of hello.zelpat are kept in ";
    const size_t at = log.find(kept);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string recovery = log.substr(at + kept.size(), log.find('\n', at) - at - kept.size());
    EXPECT_NE(textOf(recovery).find("\"undostack\""), std::string::npos) << recovery;
    fs::remove(recovery);
  }
}

// The next start offers the edits a SIGTERM left: Escape puts the offer
// off to the start after, where Return recovers them into the edited
// document's window while its file stays as it was.
TEST_F(Quitting, TheNextStartOffersTheEditsASigtermLeftAndRecoversThem) {
  const fs::path root = fs::path(tmp.path()) / "zel";
  std::string recovery;
  {
    Program zel(root, false);
    const unsigned long window = openAndEdit(zel);
    ASSERT_NE(window, 0u) << zel.err();
    zel.signal(SIGTERM);
    ASSERT_EQ(zel.exitStatus(), 0) << zel.err();
    const std::string log = zel.log();
    const std::string kept = "the unsaved changes of hello.zelpat are kept in ";
    const size_t at = log.find(kept);
    ASSERT_NE(at, std::string::npos) << log;
    recovery = log.substr(at + kept.size(), log.find('\n', at) - at - kept.size());
  }
  constexpr const char *kOffer = "Recover unsaved changes?";
  {
    Program later(root, false);
    later.start({});
    const unsigned long offer = awaitWindow(kOffer);
    ASSERT_NE(offer, 0u) << later.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keep(offer, "recovery-offer");
    ui::setInputFocus(offer);
    ui::xtestChord("Escape", false);
    ASSERT_TRUE(waitFor([&] { return ui::findWindowNamed(kOffer) == 0; }));
    EXPECT_EQ(ui::findWindowNamed("hello.zelpat"), 0u);
    EXPECT_EQ(ui::findWindowNamed("*hello.zelpat"), 0u);
    EXPECT_TRUE(fs::exists(recovery));
    later.signal(SIGTERM);
    ASSERT_EQ(later.exitStatus(), 0) << later.err();
  }
  Program again(root, false);
  again.start({});
  const unsigned long offer = awaitWindow(kOffer);
  ASSERT_NE(offer, 0u) << again.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ui::setInputFocus(offer);
  ui::xtestChord("Return", false);
  const unsigned long window = awaitWindow("*hello.zelpat");
  ASSERT_NE(window, 0u) << again.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  keep(window, "recovered");
  EXPECT_EQ(textOf(file), original);
  EXPECT_TRUE(fs::exists(recovery));
  again.signal(SIGTERM);
  EXPECT_EQ(again.exitStatus(), 0);
}

}  // namespace

namespace {

// Ctrl+N opens empty, unlocked, untitled patchers one after the other; the
// first save of one asks for a file name in the save dialog.
TEST_F(Quitting, CtrlNOpensUntitledPatchersWhoseFirstSaveAsksForAName) {
  Program zel(fs::path(tmp.path()) / "zel", false);
  zel.start({file.string()});
  const unsigned long window = awaitWindow("hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  ASSERT_TRUE(waitFor([&] { return zel.log().find("<- zel_startup: ") != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ui::setInputFocus(window);
  ui::xtestChord("n", true);
  const unsigned long first = awaitWindow("Untitled1");
  ASSERT_NE(first, 0u) << zel.log();
  ui::setInputFocus(first);
  ui::xtestChord("n", true);
  const unsigned long second = awaitWindow("Untitled2");
  ASSERT_NE(second, 0u);
  keep(second, "untitled2");
  // Unlocked: a double click on its empty canvas opens a box to type in.
  ui::setInputFocus(second);
  int x = 0, y = 0;
  ASSERT_TRUE(ui::rootOrigin(second, x, y));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ui::xtestClick(x + 200, y + 150, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ui::xtestType("+ 2");
  ui::xtestChord("Return", false);
  ASSERT_TRUE(waitFor([&] { return ui::windowName(second) == "*Untitled2"; })) << ui::windowName(second);
  ui::xtestChord("s", true);
  const unsigned long dialog = awaitWindow("Save As");
  ASSERT_NE(dialog, 0u) << "the first save asked for no name";
  ui::setInputFocus(dialog);
  ui::xtestChord("Escape", false);
  ASSERT_TRUE(waitFor([] { return ui::findWindowNamed("Save As") == 0; }));
  EXPECT_EQ(ui::windowName(second), "*Untitled2") << "a cancelled save cleaned the window";
  // The unedited one closes without a question.
  ui::setInputFocus(first);
  ui::xtestChord("w", true);
  EXPECT_TRUE(waitFor([] { return ui::findWindowNamed("Untitled1") == 0; }));
  EXPECT_EQ(ui::findWindowNamed("Save changes to Untitled1 before closing?"), 0u);
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
}

// A document opened in one run is listed by File > Open Recent in the next,
// and choosing it opens it again.
TEST_F(Quitting, OpenRecentListsTheDocumentsOfEarlierRuns) {
  const fs::path root = fs::path(tmp.path()) / "zel";
  {
    Program zel(root, false);
    zel.start({file.string()});
    const unsigned long window = awaitWindow("hello.zelpat");
    ASSERT_NE(window, 0u) << zel.err();
    ASSERT_TRUE(waitFor([&] { return zel.log().find("<- zel_startup: ") != std::string::npos; }));
    ui::setInputFocus(window);
    ui::xtestChord("q", true);
    ASSERT_EQ(zel.exitStatus(), 0) << zel.err();
  }
  const std::string kept =
      textOf(root / "home" / "data" / "Tarvo" / "Zel" / "Settings" / "recentitems.txt");
  EXPECT_NE(kept.find(file.string()), std::string::npos) << kept;
  // The next run (a copy of its own, whose helpers cannot hold the first
  // copy busy) starts with the same settings on no file; a start-up item
  // chooses the entry by its path, as the menu does by its item.
  const fs::path next = fs::path(tmp.path()) / "next";
  Program again(next, false);
  const fs::path settings = next / "home" / "data" / "Tarvo" / "Zel" / "Settings";
  fs::create_directories(settings);
  std::ofstream(settings / "recentitems.txt") << kept;
  std::ofstream(next / "bin" / "resources" / "init" / "recent.txt") << "zel recentbyname " << file.string() << ";\n";
  again.start({});
  const unsigned long reopened = awaitWindow("hello.zelpat");
  EXPECT_NE(reopened, 0u) << again.log();
  // For a person to look at: File > Open Recent, opened by the pointer.
  int x = 0, y = 0;
  if (std::getenv("ZEL_UI_SNAPSHOTS") && reopened && ui::rootOrigin(reopened, x, y)) {
    ui::setInputFocus(reopened);
    ui::xtestClick(x + 70, y + 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ui::xtestGlide(x + 70, y + 30, x + 100, y + 80);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    if (Display *d = XOpenDisplay(nullptr)) {
      keep(DefaultRootWindow(d), "open-recent-menu");
      XCloseDisplay(d);
    }
  }
  again.signal(SIGTERM);
  EXPECT_EQ(again.exitStatus(), 0);
}

}  // namespace

namespace {

// Zel > About in the program: its window opens and nothing is posted as an
// error on the way (no box of a missing class).
TEST_F(Quitting, TheAboutWindowOpensWithoutErrors) {
  Program zel(fs::path(tmp.path()) / "about", false);
  std::ofstream(fs::path(tmp.path()) / "about" / "bin" / "resources" / "init" / "about.txt") << "zel about;\n";
  zel.start({"--log", "trace"});
  ASSERT_TRUE(waitFor([&] { return zel.log().find("<- zel_startup: ") != std::string::npos; })) << zel.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  zel.signal(SIGTERM);
  ASSERT_EQ(zel.exitStatus(), 0);
  std::string log = zel.log();
  for (char &c : log) c = (char)std::tolower((unsigned char)c);
  for (const char *missing : {"comment", "textbutton", "svgcolor"})
    EXPECT_EQ(log.find(std::string(missing) + ": no such object"), std::string::npos) << missing;
  EXPECT_EQ(log.find("no such object"), std::string::npos) << log;
}

}  // namespace

namespace {

// Two edited patchers: the quit asks each in turn; Save in the first and
// Cancel in the second keep the program running, the first saved and the
// second still edited.
TEST_F(Quitting, CancelInAnyQuestionCancelsTheWholeQuit) {
  // The second window stands beside the first.
  const fs::path other = docs / "other.zelpat";
  std::string text = original;
  const std::string rect = "\"rect\" : [ 100.0,";
  ASSERT_NE(text.find(rect), std::string::npos);
  text.replace(text.find(rect), rect.size(), "\"rect\" : [ 650.0,");
  std::ofstream(other) << text;
  const std::string otherOriginal = textOf(other);
  Program zel(fs::path(tmp.path()) / "two", false);
  zel.start({file.string(), other.string()});
  const unsigned long a = awaitWindow("hello.zelpat"), b = awaitWindow("other.zelpat");
  ASSERT_NE(a, 0u) << zel.err();
  ASSERT_NE(b, 0u) << zel.err();
  ASSERT_TRUE(waitFor([&] { return zel.log().find("<- zel_startup: ") != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(edit(a, "hello.zelpat"));
  ASSERT_TRUE(edit(b, "other.zelpat"));

  ui::xtestChord("q", true);
  // Either window may be asked first: Save in that one, Cancel in the other.
  const auto question = [](const std::string &name) { return "Save changes to " + name + " before closing?"; };
  std::string answered;  // the document whose question got Save
  unsigned long w = 0;
  waitFor([&] {
    for (const char *name : {"hello.zelpat", "other.zelpat"})
      if ((w = ui::findWindowNamed(question(name))) != 0) return answered = name, true;
    return false;
  });
  ASSERT_FALSE(answered.empty()) << "Ctrl+Q asked nothing";
  ui::setInputFocus(w);
  ui::xtestChord("Return", false);
  const std::string second = question(answered == "hello.zelpat" ? "other.zelpat" : "hello.zelpat");
  const unsigned long w2 = awaitWindow(second);
  ASSERT_NE(w2, 0u) << "the second edited window was not asked; running " << zel.running() << "\n"
                    << zel.err() << zel.log().substr(zel.log().size() > 3000 ? zel.log().size() - 3000 : 0);
  ui::setInputFocus(w2);
  ui::xtestChord("Escape", false);
  ASSERT_TRUE(waitFor([&] { return ui::findWindowNamed(second) == 0; }));
  EXPECT_FALSE(waitFor([&] { return !zel.running(); }, 2.0)) << "the quit went on";
  const fs::path saved = docs / answered, kept = answered == "hello.zelpat" ? other : file;
  EXPECT_NE(textOf(saved).find("\"+ 2\""), std::string::npos);
  EXPECT_EQ(textOf(kept), kept == file ? original : otherOriginal);
  const std::string keptName = kept.filename().string();
  EXPECT_NE(ui::findWindowNamed("*" + keptName), 0u);
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0);
}

}  // namespace
