// The interface messages of "zel" as a person sees them: the menu bars of
// the patcher windows taken off and put back, the pointer hidden over a
// window (read back from the X server's cursor image) and shown again, and
// the console command left out of the menu bar's next build.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/interface.h"
#include "app/leastforms.h"
#include "app/zelobj_environment.h"
#include "app/zelobj_internal.h"
#include "tests/app/ui/xcursor_testing.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jwind_internal.h"
#include "zel/zel.h"

namespace {

namespace fs = std::filesystem;

// Both lists of the menu bar name the same two menus, so the bar is the same whichever one is
// read. The window menu holds "zelwindow" between two other commands: the last test takes that one
// out and needs the others there to show that they stay.
const char *const kInterface = R"({"interface": {
  "commands": [
    {"message": "about", "label": "About Zel", "target": "zel"},
    {"message": "close", "label": "Close", "target": "window"},
    {"message": "zelwindow", "label": "Console", "target": "zel"},
    {"message": "zoomwindow", "label": "Zoom", "target": "window"}
  ],
  "menus": [
    {"id": "applemenu", "label": "<apple>", "commands": ["about"]},
    {"id": "windowmenu", "label": "Window", "commands": ["close", "zelwindow", "zoomwindow"]}
  ],
  "menubar": {"id": "testbar", "menus_runtime": ["applemenu", "windowmenu"], "menus": ["applemenu", "windowmenu"]}
}})";

// SetUp calls this before each test. The configuration files must be on disk and their folder on
// the search path before interface_init runs, so that call stays last.
void startProgram() {
  zel::test::startKernelInScratchHome(0x21, [] {
    jpatcher_initclass();
    parameter_init();
    jpatcher_api_init();
  });
  zel::test::ui::startGui();
  m_obj_init();
  // Static, so later tests write the same files into the same folder again and the path id
  // registered for it keeps meaning one place.
  static zel::test::TempFolder root;
  const fs::path folder = fs::path(root.path()) / "interfaces";
  fs::create_directories(folder / "themes");
  // Each stream is a temporary that is closed at the end of its statement, so the files are
  // complete when they are read below.
  std::ofstream(folder / "zelinterface.json") << kInterface;
  std::ofstream(folder / "zelcolors.json") << R"({"colors": []})";
  std::ofstream(folder / "themes" / "plain.zeltheme") << R"({"colors": []})";
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
  ASSERT_EQ(path_addpath(id, 1, 0), 0);
  interface_init();
}

class EnvironmentUi : public testing::Test {
 protected:
  void SetUp() override { startProgram(); }
  // Closing a window leaves messages behind, and the pump lets them run before the next test
  // starts. The list needs no clearing, as gtest makes a new fixture object for each test.
  void TearDown() override {
    for (t_object *p : patchers) object_free(p);
    zel::test::ui::pump(50);
  }
  static t_object *app() { return gensym("zel")->s_thing; }
  // The pump after the message gives its delayed effects time to happen, so a caller can check the
  // result on the next line.
  void send(const char *selector, long argc = 0, t_atom *argv = nullptr) {
    typedmess(app(), gensym(selector), argc, argv);
    zel::test::ui::pump(50);
  }

  // The rectangle goes in as the patcher's "defrect" through a dictionary, passed as the one
  // creation argument. The result is null when no patcher was made or no window turned up in time.
  ZelTopLevelWindow *openWindow(juce::Rectangle<int> r) {
    t_dictionary *d = dictionary_sprintf("@defrect %d %d %d %d", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    // The dictionary is still ours after the creation. It is freed before the null check so that a
    // failed creation frees it too.
    freeobject(reinterpret_cast<t_object *>(d));
    if (!p) return nullptr;
    patchers.push_back(p);
    object_method(p, gensym("vis"));
    ZelTopLevelWindow *w = nullptr;
    // The condition stores the window in w on each poll, so w is set by the time the wait ends.
    zel::test::ui::pumpUntil([&] { return (w = windowOf(p)) != nullptr && w->isShowing(); });
    return w;
  }
  // Goes from the patcher to its first view, to that view's jwind, to the JUCE window. A missing
  // link gives null, which is normal while the window is still being made.
  static ZelTopLevelWindow *windowOf(t_object *patcher) {
    t_object *v = jpatcher_get_firstview(patcher);
    auto *wind = v ? static_cast<t_jwind *>(object_method(v, gensym("getwind"))) : nullptr;
    return wind ? wind->window : nullptr;
  }

  std::vector<t_object *> patchers;
};

using zel::test::xCursorVisible;

TEST_F(EnvironmentUi, MenuBarsComeOffEveryWindowAndBackWithTheContentInPlace) {
  jmenu_startup();
  ZelTopLevelWindow *first = openWindow({100, 100, 300, 200});
  ZelTopLevelWindow *second = openWindow({450, 100, 300, 200});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first->getMenuBarComponent(), nullptr);
  ASSERT_NE(second->getMenuBarComponent(), nullptr);
  // Taken in screen coordinates: if taking the bar off shifted the content up or resized it, the
  // comparisons below would show it.
  const juce::Rectangle<int> content = first->getContentComponent()->getScreenBounds();

  send("hidemenubar");
  EXPECT_EQ(first->getMenuBarComponent(), nullptr);
  EXPECT_EQ(second->getMenuBarComponent(), nullptr);
  EXPECT_EQ(first->getContentComponent()->getScreenBounds(), content);
  // A window opened while the bars are hidden has none either.
  ZelTopLevelWindow *third = openWindow({100, 400, 300, 200});
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->getMenuBarComponent(), nullptr);
  zel::test::ui::saveSnapshotIfAsked(*first, "environment_menubars_hidden");

  send("showmenubar");
  EXPECT_NE(first->getMenuBarComponent(), nullptr);
  // The third window was opened without a bar, so here it gets its first one rather than an old
  // one back.
  EXPECT_NE(third->getMenuBarComponent(), nullptr);
  EXPECT_EQ(first->getContentComponent()->getScreenBounds(), content);
}

TEST_F(EnvironmentUi, HiddenCursorStaysHiddenOverWindowsUntilShown) {
  ZelTopLevelWindow *w = openWindow({100, 100, 400, 300});
  ASSERT_NE(w, nullptr);
  const juce::Point<int> inside = w->getContentComponent()->getScreenBounds().getCentre();
  t_atom at[2];
  atom_setlong(at, inside.x);
  atom_setlong(at + 1, inside.y);
  // Puts the pointer in the middle of the window first. The asserts below make sure it is there
  // and visible, as otherwise the checks for a hidden pointer would prove nothing.
  send("pupdate", 2, at);
  zel::test::ui::pumpUntil([&] { return juce::Desktop::getMousePosition() == inside; });
  ASSERT_EQ(juce::Desktop::getMousePosition(), inside);
  ASSERT_TRUE(xCursorVisible());

  send("hidecursor");
  EXPECT_TRUE(zel::app::environment::cursorHidden());
  EXPECT_FALSE(xCursorVisible());
  // Moving over the window keeps it hidden; a second hide changes nothing.
  atom_setlong(at, inside.x + 30);
  // at[1] still holds the old y. The window is 400 wide, so 30 to the right of its centre is still
  // inside it.
  send("movecursor", 2, at);
  zel::test::ui::pump(100);
  EXPECT_FALSE(xCursorVisible());
  send("hidecursor");
  EXPECT_FALSE(xCursorVisible());

  // One show must undo both hides above: hides are not counted.
  send("showcursor");
  EXPECT_FALSE(zel::app::environment::cursorHidden());
  zel::test::ui::pumpUntil([] { return xCursorVisible(); });
  EXPECT_TRUE(xCursorVisible());
}

// 65536 + 300 is 0x1012C. Its low sixteen bits are 0x012C, which is 300, and 200 fits as it is.
TEST_F(EnvironmentUi, MovecursorTakesItsCoordinatesAsSixteenBitNumbers) {
  t_atom at[2];
  atom_setlong(at, 65536 + 300);  // 300 in the low sixteen bits
  atom_setlong(at + 1, 200);
  send("movecursor", 2, at);
  EXPECT_EQ(juce::Desktop::getMousePosition(), juce::Point<int>(300, 200));
}

TEST_F(EnvironmentUi, ConsoleCommandLeavesTheMenuAtTheNextBuildWhenAsked) {
  _jcommand *console = jcommand_lookup(gensym("zelwindow"));
  ASSERT_NE(console, nullptr);
  // The command must be in a menu now, or finding it in none at the end would say nothing.
  ASSERT_FALSE(console->menus->empty());
  t_atom a;
  atom_setlong(&a, 0);
  send("zelinwmenu", 1, &a);
  jmenu_startup();
  // Called by hand right after jmenu_startup, as the step that follows a build of the menu bar.
  // The request sent above takes effect between these two calls and the checks.
  zel::app::environment::menuBarBuilt();
  EXPECT_TRUE(console->menus->empty());
  _jmenu *window = jmenu_lookup(gensym("windowmenu"));
  ASSERT_NE(window, nullptr);
  for (_jmenuitem *item : *window->items) EXPECT_NE(item->command, console);
  // An empty menu would pass the loop above without a single comparison, so this check is needed
  // beside it.
  EXPECT_FALSE(window->items->empty()) << "the other commands stay";
}

}  // namespace
