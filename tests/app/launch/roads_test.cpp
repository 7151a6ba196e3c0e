// The roads a newcomer walks, played on the real program with XTest: the
// inspector's search field, every menu over every kind of window, crash
// recovery of two edited windows, patchers whose object boxes name an
// interface class, Open Recent on a patcher already open, and the ways into
// the Parameters window and the file browser panel. Each step
// waits for what a person would see (windows, pixels, the log, the files).

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/launch/example_suite.h"
#include "tests/app/launch/launch_files.h"
#include "tests/app/launch/launch_menus.h"
#include "tests/app/launch/launch_program.h"
#include "tests/app/launch/launch_screen.h"
#include "tests/support/ui_x11.h"

namespace fs = std::filesystem;
namespace ui = zel::test::ui;
using zel::test::launch::Box;
using zel::test::launch::Document;
using zel::test::launch::Program;
using zel::test::launch::Rect;
using zel::test::launch::Screen;
using zel::test::launch::boxWithText;
using zel::test::launch::chooseRow;
using zel::test::launch::menuRows;
using zel::test::launch::openMenu;
using zel::test::launch::openSubmenu;
using zel::test::launch::printedLines;
using zel::test::launch::readDocument;
using zel::test::launch::textBands;
using zel::test::launch::textOf;
using zel::test::launch::waitFor;

namespace {

// The menus of the bar, as the interface file orders them.
enum Title : size_t { kZelMenu, kFileMenu, kEditMenu, kOptionsMenu, kDebugMenu, kExtrasMenu, kWindowMenu, kHelpMenu };
// Rows of those menus, counted from the top without separators.
constexpr size_t kAboutRow = 0;
constexpr size_t kOpenRecentRow = 2;
constexpr size_t kInspectorRow = 9;
constexpr size_t kParametersRow = 10;
constexpr size_t kFileBrowserRow = 11;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class Roads : public zel::test::launch::ExampleSuite {
 protected:
  // Starts the program and waits for the window of that name and the end of
  // the start-up; the window, else 0.
  unsigned long startOn(Program &zel, const std::vector<std::string> &args, const std::string &name) {
    zel.start(args);
    const unsigned long window = awaitWindow(name);
    if (!window || !waitFor([&] { return zel.log().find("<- zel_startup: ") != std::string::npos; })) return 0;
    pause(500);
    return window;
  }

  // Drags the box by dx to the right on the shown, unlocked canvas; true
  // once it is drawn there.
  static bool dragBox(Screen &screen, const Box &box, int dx) {
    const Rect to{box.rect.x + dx, box.rect.y, box.rect.w, box.rect.h};
    ui::xtestDrag(screen.rootX(box.rect.x + 10), screen.rootY(box.rect.y + 11), screen.rootX(to.x + 10),
                  screen.rootY(to.y + 11));
    return waitFor([&] { return screen.boxAt(to); });
  }

  // Opens the file with File > Open's dialog: its name typed into the
  // dialog's file field, then Return to take it and Return to open it.
  unsigned long openWithDialog(unsigned long window, const fs::path &path) {
    ui::setInputFocus(window);
    ui::xtestChord("o", true);
    const unsigned long dialog = awaitWindow("Open");
    if (!dialog) return 0;
    pause(300);
    ui::setInputFocus(dialog);
    int x = 0, y = 0;
    const ui::Pixels p = ui::windowPixels(dialog);
    if (!ui::rootOrigin(dialog, x, y)) return 0;
    // The file field runs along the dialog's bottom, above its buttons.
    ui::xtestClick(x + p.width / 2 + 40, y + p.height - 78);
    pause(200);
    ui::xtestType(path.string());
    ui::xtestChord("Return", false);
    pause(300);
    ui::xtestChord("Return", false);
    return awaitWindow(path.filename().string());
  }

  // A copy of the example beside it, its window to the right of the first.
  fs::path secondExample(const std::string &name) {
    std::string text = textOf(file);
    const std::string rect = "\"rect\" : [ 100.0,";
    text.replace(text.find(rect), rect.size(), "\"rect\" : [ 650.0,");
    const fs::path other = docs / name;
    std::ofstream(other) << text;
    return other;
  }
};

//==============================================================================
// Window > Inspector shows the selected box's attributes in the sidebar;
// typing in the sidebar's Search field keeps only the rows that match,
// and emptying it brings them all back.
TEST_F(Roads, TypingInTheInspectorsSearchFieldFiltersItsRows) {
  const Document doc = readDocument(textOf(file));
  const Box *plus = boxWithText(doc, "+ 1");
  ASSERT_NE(plus, nullptr);
  Program zel(fs::path(tmp.path()) / "inspector", false);
  const unsigned long window = startOn(zel, {file.string()}, "hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  Screen screen(window);
  ASSERT_TRUE(waitFor([&] { return screen.locateCanvas(); }));
  ui::setInputFocus(window);
  ui::xtestChord("e", true);
  pause(300);
  ui::xtestClick(screen.rootX(plus->rect.x + 20), screen.rootY(plus->rect.y + 11));
  pause(300);
  const int narrow = ui::windowPixels(window).width;

  const unsigned long menu = openMenu(window, kWindowMenu);
  ASSERT_NE(menu, 0u) << "the Window menu did not open";
  ASSERT_TRUE(chooseRow(menu, kInspectorRow));
  ASSERT_TRUE(waitFor([&] { return ui::windowPixels(window).width > narrow + 100; })) << "no sidebar opened";
  // The attribute rows, below the sidebar's toolbar and tabs and above its
  // bottom toolbar.
  auto rows = [&] {
    const ui::Pixels p = ui::windowPixels(window);
    return textBands(p, narrow + 6, 100, p.width - 20, p.height - 45).size();
  };
  // The sidebar fills its rows over several paints: count them once two
  // readings apart agree.
  size_t all = 0;
  ASSERT_TRUE(waitFor([&] {
    const size_t before = rows();
    pause(300);
    all = rows();
    return all >= 8 && all == before;
  })) << rows() << " rows in the inspector";

  int x = 0, y = 0;
  ASSERT_TRUE(ui::rootOrigin(window, x, y));
  ui::xtestClick(x + narrow + 40, y + 39);
  pause(300);
  ui::xtestType("font");
  EXPECT_TRUE(waitFor([&] { return rows() > 0 && rows() < all; }, 5.0)) << rows() << " rows of " << all;
  ASSERT_TRUE(zel.running()) << "the search ended the program\n" << zel.err();
  for (int i = 0; i < 4; ++i) ui::xtestChord("BackSpace", false);
  EXPECT_TRUE(waitFor([&] { return rows() == all; }, 5.0)) << rows() << " rows of " << all;
  ASSERT_TRUE(zel.running()) << zel.err();
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0);
}

//==============================================================================
// Each menu of the bar opens over each kind of window that carries the bar
// (a patcher, the console and the about window), shows its items and
// closes with Escape; the program runs on.
TEST_F(Roads, EveryMenuOpensOverEveryKindOfWindow) {
  Program zel(fs::path(tmp.path()) / "menus", false);
  const unsigned long patcher = startOn(zel, {file.string()}, "hello.zelpat");
  ASSERT_NE(patcher, 0u) << zel.err();
  const unsigned long console = awaitWindow("Zel Console");
  ASSERT_NE(console, 0u);
  // The window a row of the Zel menu shows (the about window has no name).
  auto fromZelMenu = [&](size_t row) {
    const unsigned long menu = openMenu(patcher, kZelMenu);
    if (!menu) return 0ul;
    const std::vector<unsigned long> before = ui::topLevelWindows();
    if (!chooseRow(menu, row)) return 0ul;
    unsigned long shown = 0;
    waitFor([&] { return (shown = zel::test::launch::newWindowAmong(before)) != 0; });
    pause(500);
    return shown;
  };
  auto everyMenuOpens = [&](const char *kind, unsigned long window) {
    for (size_t title : {kZelMenu, kFileMenu, kEditMenu, kOptionsMenu, kDebugMenu, kExtrasMenu, kWindowMenu, kHelpMenu}) {
      SCOPED_TRACE(std::string(kind) + ", menu " + std::to_string(title));
      ui::setInputFocus(window);
      const unsigned long menu = openMenu(window, title);
      EXPECT_NE(menu, 0u) << "no menu showed";
      ASSERT_TRUE(zel.running()) << "opening the menu ended the program\n" << zel.err();
      if (!menu) continue;
      ui::xtestChord("Escape", false);
      EXPECT_TRUE(waitFor([&] { return !ui::isViewable(menu); }, 5.0)) << "Escape left the menu open";
    }
  };
  // Each window opens where it leaves the menu bars of those before free.
  everyMenuOpens("patcher", patcher);
  everyMenuOpens("console", console);
  const unsigned long about = fromZelMenu(kAboutRow);
  ASSERT_NE(about, 0u) << "Zel > About Zel showed no window";
  everyMenuOpens("about", about);
  pause(300);
  ASSERT_TRUE(zel.running()) << zel.err();
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0);
}

//==============================================================================
// Two windows edited (one opened from the command line, one with File >
// Open), then a SIGTERM: the next start offers each document's edits, and
// recovering both puts each window's edit into its own document, as the
// saves show.
TEST_F(Roads, RecoveryRestoresEachWindowsEditsIntoItsOwnDocument) {
  const fs::path other = secondExample("other.zelpat");
  const Document doc = readDocument(textOf(file));
  const Box *plus = boxWithText(doc, "+ 1");
  ASSERT_NE(plus, nullptr);
  const fs::path root = fs::path(tmp.path()) / "recover";
  {
    Program zel(root, false);
    const unsigned long first = startOn(zel, {file.string()}, "hello.zelpat");
    ASSERT_NE(first, 0u) << zel.err();
    const unsigned long second = openWithDialog(first, other);
    ASSERT_NE(second, 0u) << "File > Open did not open " << other << "\n" << zel.err();
    pause(500);
    // The first window moves "+ 1" by 150, the second by 80.
    const struct {
      unsigned long window;
      int dx;
    } moves[] = {{first, 150}, {second, 80}};
    for (const auto &[window, dx] : moves) {
      Screen screen(window);
      ASSERT_TRUE(waitFor([&] { return screen.locateCanvas(); }));
      ui::setInputFocus(window);
      ui::xtestChord("e", true);
      pause(300);
      ASSERT_TRUE(dragBox(screen, *plus, dx)) << (screen.keep("recovery-drag"), "the drag moved nothing");
    }
    ASSERT_TRUE(waitFor([&] { return ui::windowName(first) == "*hello.zelpat"; })) << ui::windowName(first);
    ASSERT_TRUE(waitFor([&] { return ui::windowName(second) == "*other.zelpat"; })) << ui::windowName(second);
    pause(500);  // the logs are written from the main thread's queue
    zel.signal(SIGTERM);
    ASSERT_EQ(zel.exitStatus(), 0) << zel.err();
    const std::string log = zel.log();
    for (const char *name : {"hello.zelpat", "other.zelpat"})
      EXPECT_NE(log.find(std::string("the unsaved changes of ") + name + " are kept in "), std::string::npos)
          << name << "\n" << log;
  }

  Program later(root, false);
  later.start({});
  // One offer for each document, in either order: Return recovers it.
  constexpr const char *kOffer = "Recover unsaved changes?";
  for (int offer = 0; offer < 2; ++offer) {
    SCOPED_TRACE("offer " + std::to_string(offer));
    const unsigned long question = awaitWindow(kOffer);
    ASSERT_NE(question, 0u) << later.err();
    pause(300);
    ui::setInputFocus(question);
    ui::xtestChord("Return", false);
    ASSERT_TRUE(waitFor([&] { return !ui::isViewable(question); }));
  }
  const unsigned long first = awaitWindow("*hello.zelpat"), second = awaitWindow("*other.zelpat");
  ASSERT_NE(first, 0u) << later.log();
  ASSERT_NE(second, 0u) << later.log();
  pause(500);
  // Saved, each file holds its own window's move and only that.
  const struct {
    unsigned long window;
    fs::path path;
    int x;
  } expected[] = {{first, file, plus->rect.x + 150}, {second, other, plus->rect.x + 80}};
  for (const auto &e : expected) {
    const std::string name = e.path.filename().string();
    SCOPED_TRACE(name);
    ui::setInputFocus(e.window);
    ui::xtestChord("s", true);
    ASSERT_TRUE(waitFor([&] { return ui::windowName(e.window) == name; })) << ui::windowName(e.window);
    const Document saved = readDocument(textOf(e.path));
    const Box *moved = boxWithText(saved, "+ 1");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->rect.x, e.x);
    EXPECT_EQ(moved->rect.y, plus->rect.y);
  }
  later.signal(SIGTERM);
  EXPECT_EQ(later.exitStatus(), 0);
}

//==============================================================================
// A patcher whose object boxes name interface classes opens, with each box
// made as its class: nothing is reported corrupt, and saving writes each
// box as its class at its place. A box whose class cannot be made here
// (the web view, where no web engine runs) stays as its text, and the log
// says why.
TEST_F(Roads, APatcherWithInterfaceClassesInObjectBoxesOpens) {
  const struct {
    const char *text;
    int x, y;
  } boxes[] = {{"flonum", 40, 30}, {"colorwell", 40, 80}, {"chooser", 200, 30}, {"markup", 200, 160},
               {"jweb", 300, 250}};
  std::string text = "{ \"patcher\" : { \"fileversion\" : 1, \"rect\" : [ 100.0, 100.0, 480.0, 360.0 ], \"boxes\" : [ ";
  int id = 0;
  for (const auto &b : boxes) {
    text += std::string(id ? ", " : "");
    text += "{ \"box\" : { \"id\" : \"obj-" + std::to_string(++id) +
            "\", \"zelclass\" : \"newobj\", \"text\" : \"" + b.text + "\", \"numinlets\" : 1, \"numoutlets\" : 1, " +
            "\"patching_rect\" : [ " + std::to_string(b.x) + ".0, " + std::to_string(b.y) + ".0, 50.0, 22.0 ] } }";
  }
  text += " ], \"lines\" : [ ] } }";
  const fs::path patcherFile = docs / "interface.zelpat";
  std::ofstream(patcherFile) << text;

  Program zel(fs::path(tmp.path()) / "interface", false);
  const unsigned long window = startOn(zel, {"--log", "info", patcherFile.string()}, "interface.zelpat");
  ASSERT_NE(window, 0u) << "the patcher did not open\n" << zel.log();
  Screen screen(window);
  ASSERT_TRUE(waitFor([&] { return screen.locateCanvas(); }));
  const std::string log = zel.log();
  for (const char *line : {"corrupt object", "called on invalid object", "bad object", "No such object"})
    EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;

  ui::setInputFocus(window);
  ui::xtestChord("e", true);
  pause(300);
  // A change to save: a new box typed on the empty canvas.
  ui::xtestClick(screen.rootX(380), screen.rootY(60), 2);
  pause(300);
  ui::xtestType("+ 2");
  ui::xtestChord("Return", false);
  ASSERT_TRUE(waitFor([&] { return ui::windowName(window) == "*interface.zelpat"; })) << ui::windowName(window);
  ui::xtestChord("s", true);
  ASSERT_TRUE(waitFor([&] { return ui::windowName(window) == "interface.zelpat"; })) << ui::windowName(window);
  const Document saved = readDocument(textOf(patcherFile));
  const bool noWebEngine = zel.log().find("jweb: its box could not be made") != std::string::npos;
  for (const auto &b : boxes) {
    SCOPED_TRACE(b.text);
    const bool kept = noWebEngine && std::string(b.text) == "jweb";
    bool found = false;
    for (const Box &s : saved.boxes)
      found = found || ((kept ? s.zelclass == "newobj" && s.text == b.text : s.zelclass == b.text) &&
                        s.rect.x == b.x && s.rect.y == b.y);
    EXPECT_TRUE(found) << textOf(patcherFile);
  }
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0);
}

//==============================================================================
// File > Open Recent on a patcher already open brings its window forward:
// no second copy is loaded, so its loadbang does not print again.
TEST_F(Roads, OpenRecentOnAnOpenPatcherBringsItsWindowForward) {
  Program zel(fs::path(tmp.path()) / "recent", false);
  const unsigned long window = startOn(zel, {"--log", "info", file.string()}, "hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  ASSERT_TRUE(waitFor([&] { return printedLines(zel, "1") == 1; })) << zel.log();
  ui::setInputFocus(window);
  ui::xtestChord("n", true);
  const unsigned long untitled = awaitWindow("Untitled1");
  ASSERT_NE(untitled, 0u);
  ASSERT_TRUE(waitFor([&] { return ui::stackedAbove(untitled, window); }));
  pause(300);

  ui::setInputFocus(untitled);
  const unsigned long menu = openMenu(untitled, kFileMenu);
  ASSERT_NE(menu, 0u) << "the File menu did not open";
  const unsigned long recent = openSubmenu(menu, kOpenRecentRow);
  ASSERT_NE(recent, 0u) << "Open Recent showed no list";
  ASSERT_TRUE(chooseRow(recent, 0));
  EXPECT_TRUE(waitFor([&] { return ui::stackedAbove(window, untitled); }, 5.0)) << "the window was not brought forward";
  pause(1000);
  EXPECT_EQ(ui::windowsNamed("hello.zelpat").size(), 1u);
  EXPECT_EQ(printedLines(zel, "1"), 1) << "the patcher was loaded again";
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0);
}

//==============================================================================
// Window > Parameters opens the Parameters window of the front patcher's
// parameters; Ctrl+Shift+P brings the same window back rather than a
// second one. A patcher without parameters has none to show.
TEST_F(Roads, WindowParametersOpensTheParametersWindowOfTheFrontPatcher) {
  const fs::path parameters = docs / "parameters.zelpat";
  fs::copy_file(fs::path(ZEL_SOURCE_DIR) / "examples" / "parameters.zelpat", parameters);
  const std::string title = "Parameter Objects in parameters";
  Program zel(fs::path(tmp.path()) / "parameters", false);
  const unsigned long window = startOn(zel, {parameters.string()}, "parameters.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  ui::setInputFocus(window);
  const unsigned long menu = openMenu(window, kWindowMenu);
  ASSERT_NE(menu, 0u) << "the Window menu did not open";
  ASSERT_TRUE(chooseRow(menu, kParametersRow));
  unsigned long shown = 0;
  ASSERT_TRUE(waitFor([&] { return (shown = ui::findWindowNamed(title)) != 0 && ui::isViewable(shown); }, 10.0))
      << "Window > Parameters showed no window";
  // The table's header and the row of the parameter "colour".
  EXPECT_TRUE(waitFor([&] {
    const ui::Pixels p = ui::windowPixels(shown);
    return textBands(p, 30, 0, std::min(p.width, 400), p.height / 2).size() >= 2;
  })) << "the table shows no row";

  ui::setInputFocus(window);
  pause(300);
  ui::xtestChord("p", true, true);
  pause(1500);
  EXPECT_EQ(ui::windowsNamed(title).size(), 1u) << "the key made a second window";

  // hello.zelpat has no parameter: the key opens nothing for it.
  const fs::path other = secondExample("hello-again.zelpat");
  ui::setInputFocus(window);
  const unsigned long second = openWithDialog(window, other);
  ASSERT_NE(second, 0u);
  ui::setInputFocus(second);
  pause(300);
  ui::xtestChord("p", true, true);
  pause(1500);
  EXPECT_EQ(ui::findWindowNamed("Parameter Objects in hello-again"), 0u);
  ASSERT_TRUE(zel.running()) << zel.err();
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0);
}

//==============================================================================
// Window > File Browser > Objects opens the file browser panel over the
// left of the canvas, and choosing it again closes the panel.
TEST_F(Roads, WindowFileBrowserOpensAndClosesThePanel) {
  Program zel(fs::path(tmp.path()) / "browser", false);
  const unsigned long window = startOn(zel, {file.string()}, "hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  Screen screen(window);
  ASSERT_TRUE(waitFor([&] { return screen.locateCanvas(); }));
  pause(500);
  // The panel's background is not the canvas's: count the pixels of the
  // canvas's left part that differ from the canvas colour.
  const ui::Pixels before = ui::windowPixels(window);
  const uint32_t canvas = before.at(before.width - 20, before.height / 2);
  auto covered = [&] {
    const ui::Pixels p = ui::windowPixels(window);
    long n = 0;
    for (int y = 120; y < p.height - 60; y += 4)
      for (int x = 20; x < 300 && x < p.width; x += 4) n += p.at(x, y) != canvas;
    return n;
  };
  const long bare = covered();
  auto chooseObjects = [&] {
    ui::setInputFocus(window);
    const unsigned long menu = openMenu(window, kWindowMenu);
    if (!menu) return false;
    const unsigned long browser = openSubmenu(menu, kFileBrowserRow);
    return browser && chooseRow(browser, 0);
  };
  ASSERT_TRUE(chooseObjects()) << "Window > File Browser showed no submenu";
  EXPECT_TRUE(waitFor([&] { return covered() > bare + 1000; }, 10.0)) << "no panel over the canvas";
  ASSERT_TRUE(zel.running()) << zel.err();
  ASSERT_TRUE(chooseObjects());
  EXPECT_TRUE(waitFor([&] { return covered() < bare + 200; }, 10.0)) << "the panel stayed";
  ASSERT_TRUE(zel.running()) << zel.err();
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0);
}

//==============================================================================
// Ctrl+F in the console puts the cursor into its Search field: what is
// typed then keeps only the lines that hold it.
TEST_F(Roads, FindInTheConsoleSearchesItsLines) {
  Program zel(fs::path(tmp.path()) / "find", false);
  const unsigned long window = startOn(zel, {file.string()}, "hello.zelpat");
  ASSERT_NE(window, 0u) << zel.err();
  const unsigned long console = awaitWindow("Zel Console");
  ASSERT_NE(console, 0u);
  // The ink of the console's lines (light text on its dark striped rows),
  // below its top toolbar and above its bottom one.
  auto lines = [&] {
    const ui::Pixels p = ui::windowPixels(console);
    long n = 0;
    for (int y = 60; y < p.height - 45; ++y)
      for (int x = 10; x < p.width - 20; ++x) {
        const uint32_t c = p.at(x, y);
        n += ((c >> 16) & 0xff) > 170 || ((c >> 8) & 0xff) > 170 || (c & 0xff) > 170;
      }
    return n;
  };
  ASSERT_TRUE(waitFor([&] { return lines() > 20; })) << "the console shows no line";
  const long all = lines();
  ui::setInputFocus(console);
  pause(300);
  ui::xtestChord("f", true);
  pause(300);
  ui::xtestType("zzq");
  EXPECT_TRUE(waitFor([&] { return lines() == 0; }, 5.0)) << "lines without \"zzq\" still show";
  for (int i = 0; i < 3; ++i) ui::xtestChord("BackSpace", false);
  EXPECT_TRUE(waitFor([&] { return lines() == all; }, 5.0)) << "the lines did not come back";
  ASSERT_TRUE(zel.running()) << zel.err();
  zel.signal(SIGTERM);
  EXPECT_EQ(zel.exitStatus(), 0);
}

}  // namespace
