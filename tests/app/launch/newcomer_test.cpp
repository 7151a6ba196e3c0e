// A newcomer's first session, played on the real program: Zel opens a copy
// of the example patcher on an X server of the test's own, and XTest plays
// the person's keys and pointer: unlock, move a box and undo it, type a new
// box, draw a cord, save. The saved file is then read back, and opened again
// by fresh copies of the program. Every step waits for what a person would
// see (the window's pixels, its title, the file) with a deadline.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <juce_core/juce_core.h>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/launch/launch_files.h"
#include "tests/app/launch/example_suite.h"
#include "tests/app/launch/launch_program.h"
#include "tests/app/launch/launch_screen.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_x11.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;
namespace ui = zel::test::ui;
using zel::test::launch::linesOf;
using zel::test::launch::textOf;

namespace {

using zel::test::launch::kDeadline;
using zel::test::launch::Program;
using zel::test::launch::waitFor;

using zel::test::launch::Box;
using zel::test::launch::Cord;
using zel::test::launch::Document;
using zel::test::launch::Rect;
using zel::test::launch::Screen;
using zel::test::launch::boxWithText;
using zel::test::launch::readDocument;

// The two ends of a cord on the canvas: from the middle of outlet 0 at the
// bottom left of its source box to inlet 0 at the top left of its
// destination (a port is about 18 pixels wide).
constexpr int kPortMiddle = 9;
void cordEnds(const Box &from, const Box &to, int &x0, int &y0, int &x1, int &y1) {
  x0 = from.rect.x + kPortMiddle;
  y0 = from.rect.y + from.rect.h;
  x1 = to.rect.x + kPortMiddle;
  y1 = to.rect.y;
}

// The document's boxes and cords are all on the screen.
bool shows(const Screen &screen, const Document &doc) {
  const ui::Pixels p = screen.pixels();
  for (const auto &b : doc.boxes)
    if (!screen.boxAt(p, b.rect)) return false;
  for (const auto &c : doc.cords) {
    const Box *from = nullptr, *to = nullptr;
    for (const auto &b : doc.boxes) {
      if (b.id == c.from) from = &b;
      if (b.id == c.to) to = &b;
    }
    if (!from || !to) return false;
    int x0, y0, x1, y1;
    cordEnds(*from, *to, x0, y0, x1, y1);
    if (!screen.cordBetween(p, x0, y0, x1, y1)) return false;
  }
  return true;
}

Rect shifted(const Rect &r, int dx, int dy) { return {r.x + dx, r.y + dy, r.w, r.h}; }
Rect inside(const Rect &r) { return {r.x + 2, r.y + 2, r.w - 4, r.h - 4}; }

// One X server for the suite: the test's X connection opens once, to it.
class Newcomer : public zel::test::launch::ExampleSuite {};

TEST_F(Newcomer, EditsSavesAndReopensTheExamplePatcher) {
  const Document original = readDocument(textOf(file));
  ASSERT_EQ(original.boxes.size(), 3u);
  const Box *plus = boxWithText(original, "+ 1");
  ASSERT_NE(plus, nullptr);

  // The file's own permissions, which the save keeps.
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  Program zel(fs::path(tmp.path()) / "first", false);
  zel.start({"--log", "trace", file.string()});
  const unsigned long window = awaitWindow("hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  Screen screen(window);
  // The three boxes and the two cords, where the file puts them.
  ASSERT_TRUE(waitFor([&] { return screen.locateCanvas() && shows(screen, original); }))
      << (screen.keep("opened"), "the example is not shown as its file describes it");

  ui::setInputFocus(window);
  // Unlocked, the canvas changes (the box ports show); the drag tells.
  const ui::Pixels locked = screen.pixels();
  ui::xtestChord("e", true);
  EXPECT_TRUE(waitFor([&] { return screen.pixels().rgb != locked.rgb; }))
      << (screen.keep("unlocked"), "Ctrl+E changed nothing");

  // A drag moves "+ 1" to the right, Ctrl+Z puts it back.
  const Rect moved = shifted(plus->rect, 150, 0);
  ASSERT_TRUE(screen.empty(moved)) << (screen.keep("unlocked"), "no room to move the box to");
  screen.keep("before-drag");
  ui::xtestDrag(screen.rootX(plus->rect.x + 10), screen.rootY(plus->rect.y + 11), screen.rootX(moved.x + 10),
                screen.rootY(moved.y + 11));
  ASSERT_TRUE(waitFor([&] { return screen.boxAt(moved) && screen.empty(inside(plus->rect)); }))
      << (screen.keep("dragged"), "the drag did not move the box");
  // Edited, the title carries the mark; undone back to the file's state,
  // it does not.
  EXPECT_TRUE(waitFor([&] { return ui::windowName(window) == "*hello.zelpat"; })) << ui::windowName(window);
  ui::xtestChord("z", true);
  ASSERT_TRUE(waitFor([&] { return screen.boxAt(plus->rect) && screen.empty(inside(moved)); }))
      << (screen.keep("undone"), "Ctrl+Z did not put the box back");
  EXPECT_TRUE(waitFor([&] { return ui::windowName(window) == "hello.zelpat"; })) << ui::windowName(window);

  // A double click on the empty canvas, "+ 2" and Return make a box there.
  const int newX = 200, newY = 40;
  ASSERT_TRUE(screen.empty({newX - 10, newY - 10, 120, 50}));
  ui::xtestClick(screen.rootX(newX), screen.rootY(newY), 2);
  ASSERT_TRUE(waitFor([&] { return !screen.empty({newX - 10, newY - 10, 120, 50}); }))
      << (screen.keep("doubleclicked"), "the double click opened no new box");
  ui::xtestType("+ 2");
  ui::xtestChord("Return", false);
  screen.keep("typed");

  // The new box's left edge and top are the first inked column and row
  // near the double click.
  auto findNewBox = [&](Rect &r) {
    const ui::Pixels p = screen.pixels();
    Rect area{newX - 10, newY - 10, 120, 50};
    int left = -1, top = -1;
    for (int x = area.x; x < area.x + area.w && left < 0; ++x)
      if (screen.inked(p, {x, area.y, 1, area.h})) left = x;
    for (int y = area.y; y < area.y + area.h && top < 0; ++y)
      if (screen.inked(p, {area.x, y, area.w, 1})) top = y;
    if (left < 0 || top < 0) return false;
    r = {left, top, 0, 0};
    return true;
  };
  Rect added;
  ASSERT_TRUE(waitFor([&] { return findNewBox(added); }));

  // A drag from the outlet of "+ 1" to the left inlet of the new box adds a
  // cord.
  const int outX = plus->rect.x + kPortMiddle, outY = plus->rect.y + plus->rect.h - 2;
  const int inX = added.x + kPortMiddle, inY = added.y + 2;
  ASSERT_FALSE(screen.cordBetween(screen.pixels(), outX, outY + 2, inX, inY)) << (screen.keep("uncorded"), "");
  ui::xtestDrag(screen.rootX(outX), screen.rootY(outY), screen.rootX(inX), screen.rootY(inY));
  ASSERT_TRUE(waitFor([&] { return screen.cordBetween(screen.pixels(), outX, outY + 2, inX, inY); }))
      << (screen.keep("corded"), "no cord from the outlet to the new box");

  EXPECT_TRUE(waitFor([&] { return ui::windowName(window) == "*hello.zelpat"; })) << ui::windowName(window);
  const std::string before = textOf(file);
  ui::xtestChord("s", true);
  ASSERT_TRUE(waitFor([&] { return textOf(file) != before && readDocument(textOf(file)).boxes.size() == 4; }))
      << (screen.keep("saved"), "Ctrl+S did not rewrite the file");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << std::oct << (st.st_mode & 07777);
  const Document saved = readDocument(textOf(file));
  EXPECT_EQ(saved.problem, "");
  ASSERT_EQ(saved.boxes.size(), 4u);
  for (const auto &b : saved.boxes) EXPECT_EQ(b.zelclass, "newobj") << b.id;
  // The last box made is written first; the ones read keep the file's order.
  EXPECT_EQ(saved.boxes.front().text, "+ 2");
  for (size_t i = 1; i < saved.boxes.size(); ++i) {
    EXPECT_EQ(saved.boxes[i].text, original.boxes[i - 1].text);
    EXPECT_EQ(saved.boxes[i].id, original.boxes[i - 1].id);
  }
  // The undone move left "+ 1" where it was.
  const Box *savedPlus = boxWithText(saved, "+ 1");
  ASSERT_NE(savedPlus, nullptr);
  EXPECT_EQ(savedPlus->rect.x, plus->rect.x);
  EXPECT_EQ(savedPlus->rect.y, plus->rect.y);
  ASSERT_EQ(saved.cords.size(), 3u);
  const Cord added_cord{savedPlus->id, saved.boxes.front().id, 0, 0};
  EXPECT_NE(std::find(saved.cords.begin(), saved.cords.end(), added_cord), saved.cords.end());
  for (const auto &c : original.cords)
    EXPECT_NE(std::find(saved.cords.begin(), saved.cords.end(), c), saved.cords.end()) << c.from << " " << c.to;

  // Saved, the window shows no edited mark.
  EXPECT_TRUE(waitFor([&] { return ui::windowName(window) == "hello.zelpat"; })) << ui::windowName(window);

  // Nothing is left unsaved, so quitting asks nothing.
  ui::xtestChord("q", true);
  EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
  const std::string log = zel.log();
  EXPECT_NE(log.find("-> jboxview_init()"), std::string::npos);
  EXPECT_NE(log.find("<- chooser_initclass(): "), std::string::npos);

  // Opened again, the window shows the four boxes and the three cords.
  Program again(fs::path(tmp.path()) / "again", false);
  again.start({file.string()});
  const unsigned long reopened = awaitWindow("hello.zelpat");
  ASSERT_NE(reopened, 0u) << again.err();
  Screen second(reopened);
  EXPECT_TRUE(waitFor([&] { return second.locateCanvas() && shows(second, saved); }))
      << (second.keep("reopened"), "the reopened file does not show what was saved");
  ui::setInputFocus(reopened);
  ui::xtestChord("q", true);
  EXPECT_EQ(again.exitStatus(), 0) << again.err();
}

// The second example as a newcomer tries it: its two message boxes are
// clicked in the locked window, and each sum reaches the console (whose
// lines the program log keeps).
TEST_F(Newcomer, ClicksTheMessageBoxesOfTheSecondExampleAndTheSumsArePrinted) {
  const fs::path messages = docs / "messages.zelpat";
  fs::copy_file(fs::path(ZEL_SOURCE_DIR) / "examples" / "messages.zelpat", messages);
  const Document doc = readDocument(textOf(messages));
  const Box *three = boxWithText(doc, "3"), *ten = boxWithText(doc, "10");
  ASSERT_NE(three, nullptr);
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(three->zelclass, "message");

  Program zel(fs::path(tmp.path()) / "messages", false);
  zel.start({"--log", "info", messages.string()});
  const unsigned long window = awaitWindow("messages.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  Screen screen(window);
  ASSERT_TRUE(waitFor([&] { return screen.locateCanvas() && shows(screen, doc); }))
      << (screen.keep("messages"), "the example is not shown as its file describes it");
  ui::setInputFocus(window);
  // A printed line is logged as its text alone.
  auto printed = [&](const std::string &text) {
    const std::string log = zel.log(), tail = "] " + text + "\n";
    for (size_t at = log.find(tail); at != std::string::npos; at = log.find(tail, at + 1))
      if (at > 0 && log[at - 1] != '[') return true;
    return false;
  };
  EXPECT_FALSE(printed("8"));
  ui::xtestClick(screen.rootX(three->rect.x + 12), screen.rootY(three->rect.y + 11));
  EXPECT_TRUE(waitFor([&] { return printed("8"); })) << zel.log();
  ui::xtestClick(screen.rootX(ten->rect.x + 12), screen.rootY(ten->rect.y + 11));
  EXPECT_TRUE(waitFor([&] { return printed("15"); })) << zel.log();

  // Clicks change nothing to save: quitting asks nothing.
  ui::xtestChord("q", true);
  EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
}

// Ctrl+, opens the preferences, which show no menu bar of their own; Ctrl+W
// closes them again, as it closes any window.
TEST_F(Newcomer, PreferencesOpenWithCtrlCommaAndCloseWithCtrlW) {
  Program zel(fs::path(tmp.path()) / "preferences", false);
  zel.start({file.string()});
  const unsigned long window = awaitWindow("hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  ui::setInputFocus(window);
  ui::xtestChord("comma", true);
  const unsigned long preferences = awaitWindow("Preferences");
  ASSERT_NE(preferences, 0u) << "Ctrl+, opened no preferences window";
  ui::setInputFocus(preferences);
  ui::xtestChord("w", true);
  EXPECT_TRUE(waitFor([&] { return ui::findWindowNamed("Preferences") == 0; })) << "Ctrl+W left them open";
  EXPECT_NE(ui::findWindowNamed("hello.zelpat"), 0u);
  ui::setInputFocus(window);
  ui::xtestChord("q", true);
  EXPECT_EQ(zel.exitStatus(), 0) << zel.err();
}

// The screen's pixels inside a rectangle of root coordinates differ.
bool changedWithin(const ui::Pixels &before, const ui::Pixels &after, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (before.at(i, j) != after.at(i, j)) return true;
  return false;
}

// In the unlocked window a right click on a box opens the box's menu at the
// pointer; its first item, Cut, takes the box away, and the title shows the
// change.
TEST_F(Newcomer, ARightClickOnABoxOpensItsMenuWhoseCutTakesTheBox) {
  const Document original = readDocument(textOf(file));
  const Box *plus = boxWithText(original, "+ 1");
  ASSERT_NE(plus, nullptr);
  Program zel(fs::path(tmp.path()) / "contextmenu", false);
  zel.start({file.string()});
  const unsigned long window = awaitWindow("hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  Screen screen(window);
  ASSERT_TRUE(waitFor([&] { return screen.locateCanvas() && shows(screen, original); }));
  ui::setInputFocus(window);
  const ui::Pixels locked = screen.pixels();
  ui::xtestChord("e", true);
  ASSERT_TRUE(waitFor([&] { return screen.pixels().rgb != locked.rgb; })) << "Ctrl+E did not unlock";

  const int x = screen.rootX(plus->rect.x + 10), y = screen.rootY(plus->rect.y + 11);
  ui::xtestMoveTo(x, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const ui::Pixels before = ui::screenPixels();
  ui::xtestButton(3, true);
  ui::xtestButton(3, false);
  // The menu opens beside the pointer, over the canvas right of the box.
  ASSERT_TRUE(waitFor([&] { return changedWithin(before, ui::screenPixels(), x + 60, y + 4, 40, 30); }))
      << (screen.keep("contextmenu"), "no menu opened");
  // A hand comes to rest on the item before it clicks.
  ui::xtestGlide(x, y, x + 30, y + 12);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ui::xtestClick(x + 30, y + 12);
  EXPECT_TRUE(waitFor([&] { return screen.empty(inside(plus->rect)); }))
      << (screen.keep("after-cut"), "the box is still there");
  EXPECT_TRUE(waitFor([&] { return ui::windowName(window) == "*hello.zelpat"; })) << ui::windowName(window);
  // Left unsaved on purpose: the test ends the program itself.
}

// A window saved near the top of the screen opens with its menu bar on the
// screen, where a person can reach it.
TEST_F(Newcomer, AWindowSavedNearTheTopOpensWithItsMenuBarOnTheScreen) {
  std::string text = textOf(file);
  const std::string rect = "\"rect\" : [ 100.0, 100.0, 480.0, 320.0 ]";
  const size_t at = text.find(rect);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, rect.size(), "\"rect\" : [ 100.0, 40.0, 480.0, 320.0 ]");
  const fs::path high = docs / "high.zelpat";
  std::ofstream(high) << text;
  Program zel(fs::path(tmp.path()) / "high", false);
  zel.start({high.string()});
  const unsigned long window = awaitWindow("high.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  int x = 0, y = -1;
  ASSERT_TRUE(waitFor([&] { return ui::isViewable(window) && ui::rootOrigin(window, x, y); }));
  EXPECT_GE(y, 0) << "the window's top is above the screen";
  // The menu bar's first title answers a click: its menu opens.
  const ui::Pixels before = ui::screenPixels();
  ui::xtestClick(x + 20, y + 10);
  EXPECT_TRUE(waitFor([&] { return changedWithin(before, ui::screenPixels(), x + 4, y + 30, 60, 40); }));
}

// File > Open (Ctrl+O) on a package archive installs the package into the
// user's Packages folder and says so in the console.
TEST_F(Newcomer, OpeningAPackageArchiveInstallsIt) {
  const fs::path archive = docs / "p.zelpack";
  ASSERT_TRUE(zel::test::writeZip(archive.string(), {zel::test::fileEntry("package-info.json", R"({"name":"Pkg"})"),
                                                     zel::test::fileEntry("help/a.txt", "a")}));
  Program zel(fs::path(tmp.path()) / "package", false);
  zel.start({"--log", "info", file.string()});
  const unsigned long window = awaitWindow("hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  ui::setInputFocus(window);
  ui::xtestChord("o", true);
  const unsigned long panel = awaitWindow("Open");
  ASSERT_NE(panel, 0u) << "Ctrl+O opened no panel";
  int x = 0, y = 0;
  ASSERT_TRUE(ui::rootOrigin(panel, x, y));
  const ui::Pixels p = ui::windowPixels(panel);
  // The name field runs along the panel's foot, above its buttons.
  ui::xtestClick(x + p.width / 2, y + p.height - 82);
  ui::xtestType(archive.string());
  ui::xtestChord("Return", false);  // into the archive's folder, its name in the field
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ui::xtestChord("Return", false);
  const fs::path installed = zel.home() / "Documents" / "Zel" / "Packages" / "Pkg" / "help" / "a.txt";
  EXPECT_TRUE(waitFor([&] { return fs::exists(installed); })) << zel.log();
  EXPECT_TRUE(waitFor([&] { return zel.log().find("package installer: installed 'p.zelpack'") != std::string::npos; }))
      << zel.log();
}

// The console's bottom toolbar shows its four commands as icons, and its
// first start says nothing about MIDI drivers a new user has no use for.
TEST_F(Newcomer, TheConsoleShowsItsToolbarIconsAndNoDriverError) {
  Program zel(fs::path(tmp.path()) / "console", false);
  zel.start({"--log", "info", file.string()});
  const unsigned long console = awaitWindow("Zel Console");
  ASSERT_NE(console, 0u) << zel.err();
  // Each icon inks the strip along the window's foot in a colour of its
  // own; an empty strip is one flat colour.
  auto iconColours = [&] {
    const ui::Pixels p = ui::windowPixels(console);
    std::vector<uint32_t> seen;
    for (int y = p.height - 22; y < p.height - 4; ++y)
      for (int x = 4; x < 120; ++x)
        if (std::find(seen.begin(), seen.end(), p.at(x, y)) == seen.end()) seen.push_back(p.at(x, y));
    return seen.size();
  };
  EXPECT_TRUE(waitFor([&] { return iconColours() > 3; })) << "the toolbar strip is empty";
  for (const std::string &line : linesOf(zel::test::launch::logFileBelow(zel.home())))
    if (line.find("No midi driver") != std::string::npos)
      EXPECT_EQ(line.find("error]"), std::string::npos) << "a console error: " << line;
}

// Started on the saved kind of file with a start-up item that quits, the
// program reads it without complaint, says who it is and ends with 0.
TEST_F(Newcomer, QuitsThroughItsStartupItem) {
  Program zel(fs::path(tmp.path()) / "quitting", true);
  zel.start({"--log", "info", file.string()});
  ASSERT_EQ(zel.exitStatus(), 0) << zel.err();
  const std::string log = zel.log();
  const size_t at = log.find("Zel is starting: Version 8.6.0 (");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_NE(line.find(") (x64 linux)"), std::string::npos) << line;
  EXPECT_EQ(log.find("No such object"), std::string::npos) << log;
  EXPECT_NE(log.find("Zel is quitting"), std::string::npos) << log;
}

}  // namespace
