// The menus as the application prepares them: start-up from the
// "interfaces" folder, the enabled and ticked states a person sees in a
// menu of the bar with and without a front window, the Window menu of open
// patcher windows and the choice of one of them, the paste-from list and the
// listed colours. Menus are read as JUCE builds them for the menu bar.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/interface.h"
#include "app/leastforms.h"
#include "app/zelobj_internal.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/path_internal.h"
#include "platform/keystate_internal.h"
#include "platform/keystate_testing.h"
#include "tests/content/projects/projects_testing.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"
#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jdialog.h"
#include "uikit/jwind_internal.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace {

namespace fs = std::filesystem;

// The fixture the menus start from. Menus name their commands by message, and "-" stands for a
// separator. The bar lists four menus, which open() can reach; the box, colour and clippings menus
// are outside it, so the cases fetch those with jmenu_lookup. Commands with an "enumtarget" have
// their items filled by sending "enummsg" to the object bound to that name. "Default Template" has
// to stay the last fixed item of the Window menu, because listed() takes what follows it as the
// window list.
const char *const kInterface = R"({"interface": {
  "commands": [
    {"message": "about", "label": "About Zel", "target": "zel"},
    {"message": "new", "label": "New Patcher", "target": "zel", "shortcut": "N"},
    {"message": "preferences", "label": "Preferences...", "target": "zel"},
    {"message": "quit", "label": "Quit", "target": "zel"},
    {"message": "undo", "label": "Undo", "target": "owner"},
    {"message": "redo", "label": "Redo", "target": "owner"},
    {"message": "cut", "label": "Cut", "target": "owner"},
    {"message": "copy", "label": "Copy", "target": "owner"},
    {"message": "paste", "label": "Paste", "target": "owner"},
    {"message": "selectall", "label": "Select All", "target": "owner"},
    {"message": "clear", "label": "Clear", "target": "owner"},
    {"message": "close", "label": "Close", "target": "window"},
    {"message": "zoomwindow", "label": "Zoom", "target": "window"},
    {"message": "selectwindow", "label": "Select Window", "target": "window"},
    {"message": "showmatrixprobe", "label": "Matrix Probe", "target": "zel"},
    {"message": "snaptogrid", "label": "Snap to Grid", "target": "zel", "flags": 1},
    {"message": "helpinlockedpatchers", "label": "Help in Locked Patchers", "target": "zel", "flags": 1},
    {"message": "default_template", "label": "Default Template", "target": "zel", "flags": 1},
    {"message": "window", "label": "Windows", "target": "zel", "enumtarget": "zel", "enummsg": "listwindows"},
    {"message": "pastefrom_box", "label": "Paste From", "target": "zel", "enumtarget": "menutest_counter",
     "enummsg": "fill"},
    {"message": "colors", "label": "Colours", "target": "zel", "enumtarget": "zel", "enummsg": "listcolors"},
    {"message": "clippings_box", "label": "Clippings", "target": "zel", "enumtarget": "zel",
     "enummsg": "listclippings_box"}
  ],
  "menus": [
    {"id": "applemenu", "label": "<apple>", "commands": ["about", "-", "preferences", "-", "quit"]},
    {"id": "filemenu", "label": "File", "commands": ["new"]},
    {"id": "editmenu", "label": "Edit", "commands": ["undo", "redo", "-", "cut", "copy", "paste", "clear", "selectall"]},
    {"id": "windowmenu", "label": "Window", "commands": ["close", "zoomwindow", "selectwindow", "showmatrixprobe",
                                                          "snaptogrid", "helpinlockedpatchers", "default_template",
                                                          "-", "window"]},
    {"id": "patchercontextmenu_box", "label": "Box", "commands": ["pastefrom_box"]},
    {"id": "colormenu", "label": "Colours", "commands": ["colors"]},
    {"id": "clipmenu", "label": "Clippings", "commands": ["clippings_box"]}
  ],
  "menubar": {"id": "testbar", "menus_runtime": ["applemenu", "filemenu", "editmenu", "windowmenu"]}
}})";

// Counts how often the paste-from list is filled.
struct Counter {
  // The header comes first because the same memory is used as a t_object by the kernel and as a
  // Counter here.
  t_object ob;
  // Raised by "fill". The counter outlives a single case, so the cases compare it with a value
  // they noted at their start, not with zero.
  long fills;
};
// Made by the first SetUp and kept for the rest of the process, as is the binding to
// "menutest_counter".
t_class *g_counterClass = nullptr;
Counter *g_counter = nullptr;

// An object bound to "closetarget" or "menubar": answers "enableclose" and
// records "windowmenuindex".
struct Stand {
  t_object ob;
  // The answer to "enableclose", set by a case before it opens the menu.
  long enableclose;
  // Lies in memory that comes from object_alloc, so it is constructed and destroyed by hand.
  std::vector<long> indexes;
};
t_class *g_standClass = nullptr;

// The caller owns the stand. Where it is bound to a symbol, the symbol is cleared before the stand
// is freed, so that no lookup reaches a dead object.
Stand *newStand() {
  if (!g_standClass) {
    // The free method ends the list the stand was made with.
    g_standClass = class_new("menuteststand", nullptr,
                             zel::asMethod(+[](Stand *s) { s->indexes.~vector(); }), sizeof(Stand), nullptr, 0);
    // The number travels in the pointer-sized return value of an untyped method.
    class_addmethod(g_standClass, zel::asMethod(+[](Stand *s) -> void * { return (void *)(intptr_t)s->enableclose; }),
                    "enableclose", atomtype_cant, 0);
    class_addmethod(g_standClass, zel::asMethod(+[](Stand *s, long index) { s->indexes.push_back(index); }),
                    "windowmenuindex", atomtype_cant, 0);
    class_register(gensym("nobox"), g_standClass);
  }
  auto *s = static_cast<Stand *>(object_alloc(g_standClass));
  // object_alloc runs no C++ constructor, so the list has to be built in place before
  // "windowmenuindex" can append to it.
  new (&s->indexes) std::vector<long>();
  return s;
}

// A key source with Option held or not.
class Keys : public zel::platform::KeySource {
 public:
  bool option = false;
  bool read(zel::platform::KeySnapshot &out) override {
    // Clears the snapshot first, so that Option is the one key that can read as held.
    out = {};
    out.down[zel::platform::kVkOption] = option;
    return true;
  }
  // Counts as being in front whatever really has the focus on the desktop, so the key state does
  // not depend on how the tests are run.
  bool foreground() override { return true; }
};

// A copy of the fields a case looks at, so that it outlives the PopupMenu it was read from. The id
// is what interface_process takes when the item is chosen.
struct Item {
  std::string text;
  bool enabled, ticked;
  int id;
};

// The kernel as the program starts it, with the patcher classes.
void startKernel() {
  // The patcher classes are registered in the callback handed to the scratch kernel; the GUI
  // starts after that, and m_obj_init comes last.
  zel::test::startKernelInScratchHome(0x21, [] {
    jpatcher_initclass();
    parameter_init();
    jpatcher_api_init();
  });
  zel::test::ui::startGui();
  m_obj_init();
}

// Starts the kernel and the fixture menus, and undoes after each case what the cases change
// globally: the key source, the bound symbols, the edit menu override, the front window and the
// open patchers. The menus themselves are loaded once and shared by the cases of the process.
class MenuState : public testing::Test {
 protected:
  void SetUp() override {
    startKernel();
    if (!g_counterClass) {
      g_counterClass = class_new("menutestcounter", nullptr, nullptr, sizeof(Counter), nullptr, 0);
      // Takes the menu and the command but adds no items: the cases need to know when the list is
      // asked for, not what is in it.
      class_addmethod(g_counterClass, zel::asMethod(+[](Counter *c, _jmenu *, _jcommand *) { ++c->fills; }), "fill",
                      atomtype_cant, 0);
      class_register(gensym("nobox"), g_counterClass);
      g_counter = static_cast<Counter *>(object_alloc(g_counterClass));
      // Binding the object to the symbol named as "enumtarget" in the fixture is what lets the
      // "fill" message reach it.
      gensym("menutest_counter")->s_thing = &g_counter->ob;
    }
    loadInterfaces();
    // The source is a member of the fixture, so TearDown has to take it out again before the
    // fixture is destroyed.
    zel::platform::setKeySource(&keys);
  }
  // Also cleans up after a case that stopped at a failed ASSERT before its own unbinding. The
  // front window is cleared before the patchers are freed, so that the application does not keep a
  // window that goes away with its patcher.
  void TearDown() override {
    zel::platform::setKeySource(nullptr);
    gensym("closetarget")->s_thing = nullptr;
    gensym("menubar")->s_thing = nullptr;
    interface_editmenuoverride_enable(0);
    object_attr_setobj(app(), gensym("activewindow"), nullptr);
    for (t_object *p : patchers) object_free(p);
    patchers.clear();
    // Lets messages left over from closing the windows run before the next case starts.
    zel::test::ui::pump(50);
  }
  // The object bound to "zel", which the fixture commands name as their target.
  static t_object *app() { return gensym("zel")->s_thing; }

  // Writes the fixture folder once and starts the menus from it.
  static void loadInterfaces() {
    // The search path and the menus belong to the process, not to a case. The flag is set before
    // the work, so a failed load is reported once and not tried again.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    // Static, because the search path keeps pointing at this folder after the first case has
    // ended.
    static zel::test::TempFolder root;
    const fs::path folder = fs::path(root.path()) / "interfaces";
    // Creates the "interfaces" folder along with its subfolder, so the files below have somewhere
    // to go.
    fs::create_directories(folder / "themes");
    std::ofstream(folder / "zelinterface.json") << kInterface;
    std::ofstream(folder / "zelcolors.json") << R"({"colors": [{"id": "menutest_colour", "oncolor": [0.1, 0.2, 0.3, 1.0]}]})";
    std::ofstream(folder / "themes" / "plain.zeltheme") << R"({"colors": []})";
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
    // Has to come before interface_init, which looks for a folder called "interfaces" in the
    // search path and gives no commands or menus without one.
    ASSERT_EQ(path_addpath(id, 1, 0), 0);
    interface_init();
    jmenu_startup();
  }

  // A patcher shown in its window, titled.
  t_object *openPatcher(const char *title, juce::Rectangle<int> r = {100, 100, 300, 200}) {
    // With the default rectangle the text becomes "@defrect 100 100 300 200": left, top, width,
    // height.
    t_dictionary *d = dictionary_sprintf("@defrect %d %d %d %d", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    t_atom a;
    // The dictionary goes in as the single argument and is freed straight after the patcher is
    // made, so it must not be used past that point.
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    freeobject(reinterpret_cast<t_object *>(d));
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    // Recorded before the window is asked for, so that TearDown frees the patcher even when no
    // window appears.
    patchers.push_back(p);
    // Null leaves the title as the patcher made it, while "" sets an empty one; the untitled case
    // depends on that difference.
    if (title) object_attr_setsym(p, gensym("title"), gensym(title));
    object_method(p, gensym("vis"));
    // The window may come up only after messages have run. The result of the wait is not checked
    // here, so a case that needs the window asserts windowOf itself.
    zel::test::ui::pumpUntil([&] { return windowOf(p) != nullptr; });
    return p;
  }
  static t_object *viewOf(t_object *patcher) { return jpatcher_get_firstview(patcher); }
  // Goes from the patcher to its first view and asks that for its window. Null for a null patcher
  // and for one that has no view yet, which is what lets openPatcher poll it.
  static t_object *windowOf(t_object *patcher) {
    t_object *v = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    return v ? static_cast<t_object *>(object_method(v, gensym("getwind"))) : nullptr;
  }

  // The items of a menu of the bar, as JUCE gets them when the menu opens.
  std::vector<Item> open(const char *title) {
    ZelMenuModel *bar = jm_getbar();
    const juce::StringArray names = bar->getMenuBarNames();
    const int index = names.indexOf(title);
    // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal form.
    EXPECT_GE(index, 0) << title;
    // The enabled and ticked states are worked out as the menu is built. The result is therefore a
    // snapshot, and a case calls open() again after each change it wants to see.
    const juce::PopupMenu menu = bar->getMenuForIndex(index, title);
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
      const auto &i = it.getItem();
      // Leaving separators out means that a position in the result is not the item's position in
      // the menu.
      if (i.isSeparator) continue;
      items.push_back({i.text.toStdString(), i.isEnabled, i.isTicked, i.itemID});
    }
    return items;
  }
  // Takes the first item with exactly this text. A missing item fails the case and gives a blank
  // one, disabled and unticked with id 0; the recorded failure keeps an EXPECT_FALSE on it from
  // passing unnoticed.
  static Item find(const std::vector<Item> &items, const std::string &text) {
    for (const Item &i : items)
      if (i.text == text) return i;
    ADD_FAILURE() << "no item " << text;
    return {};
  }

  // Sends a message with one integer argument to the application, as a typed message, and ignores
  // what it returns.
  void send(const char *selector, long value) {
    t_atom a;
    atom_setlong(&a, value);
    object_method_typed(app(), gensym(selector), 1, &a, nullptr);
  }

  std::vector<t_object *> patchers;
  Keys keys;
};

TEST_F(MenuState, FixedIdsAndTheSnapFlagSymbolAfterStartUp) {
  EXPECT_EQ(zel::uikit::menus::jcommand_fromid(0x71756974), jcommand_lookup(gensym("quit")));
  EXPECT_EQ(zel::uikit::menus::jcommand_fromid(0x61626F75), jcommand_lookup(gensym("about")));
  EXPECT_EQ(zel::uikit::menus::jcommand_fromid(0x70726566), jcommand_lookup(gensym("preferences")));
  // The symbol holds the address of the flag variable itself and not an object, hence the cast.
  // Nothing may send a message to it.
  EXPECT_EQ(gensym("g_zel_snaptogrid")->s_thing, reinterpret_cast<t_object *>(&g_zel_snaptogrid));
  // The colours, the commands and the themes all came from the folder.
  EXPECT_NE(jmenu_lookup(gensym("windowmenu")), nullptr);
  t_jrgba c{}, off{};
  EXPECT_EQ(jcolor_getcolor(gensym("menutest_colour"), &c, &off), KERR_NONE);
  // The second number of "oncolor" in the fixture, so the file was read and its channels kept in
  // order.
  EXPECT_DOUBLE_EQ(c.green, 0.2);
}

// The stand answers 1, so "Close" would come out enabled if it were asked. Being disabled shows
// that the missing window decides first.
TEST_F(MenuState, WithoutAFrontWindowOwnerAndWindowCommandsAreDisabled) {
  // A close target that would enable "close" is not asked without a window.
  Stand *closer = newStand();
  closer->enableclose = 1;
  gensym("closetarget")->s_thing = &closer->ob;
  object_attr_setobj(app(), gensym("activewindow"), nullptr);
  const std::vector<Item> edit = open("Edit");
  for (const char *name : {"Undo", "Redo", "Cut", "Copy", "Paste", "Clear", "Select All"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(find(edit, name).enabled);
  }
  const std::vector<Item> window = open("Window");
  EXPECT_FALSE(find(window, "Close").enabled);
  EXPECT_FALSE(find(window, "Select Window").enabled);
  EXPECT_FALSE(find(window, "Zoom").enabled);
  object_free(&closer->ob);
}

// The editor edition makes new patchers: File > New Patcher is never greyed,
// with a patcher window in front or without one.
TEST_F(MenuState, NewPatcherIsEnabledWithAndWithoutAFrontWindow) {
  object_attr_setobj(app(), gensym("activewindow"), nullptr);
  EXPECT_TRUE(find(open("File"), "New Patcher").enabled) << "no front window";
  t_object *p = openPatcher("front");
  ASSERT_NE(windowOf(p), nullptr);
  object_attr_setobj(app(), gensym("activewindow"), windowOf(p));
  EXPECT_TRUE(find(open("File"), "New Patcher").enabled) << "a patcher window in front";
}

// First the window in front answers for itself and "Close" is enabled. Once a target is bound its
// answer takes over: 0 greys the item although the same window is still in front, and 1 enables it
// again.
TEST_F(MenuState, CloseFollowsTheCloseTargetWhenOneIsBound) {
  t_object *p = openPatcher("front");
  ASSERT_NE(windowOf(p), nullptr);
  object_attr_setobj(app(), gensym("activewindow"), windowOf(p));
  EXPECT_TRUE(find(open("Window"), "Close").enabled) << "the window says it can close";
  Stand *closer = newStand();
  gensym("closetarget")->s_thing = &closer->ob;
  closer->enableclose = 0;
  EXPECT_FALSE(find(open("Window"), "Close").enabled);
  closer->enableclose = 1;
  EXPECT_TRUE(find(open("Window"), "Close").enabled);
  EXPECT_TRUE(find(open("Window"), "Zoom").enabled);
  // Unbound before the stand is freed, so that the symbol does not point at freed memory.
  gensym("closetarget")->s_thing = nullptr;
  object_free(&closer->ob);
}

// The override enables a fixed choice of edit commands. "Clear" is not among them, and "Close"
// goes grey although a patcher window is in front, which would enable it otherwise. TearDown lifts
// the override.
TEST_F(MenuState, WhileASavePanelShowsTheEditCommandsStayEnabled) {
  t_object *p = openPatcher("front");
  object_attr_setobj(app(), gensym("activewindow"), windowOf(p));
  interface_editmenuoverride_enable(1);
  const std::vector<Item> edit = open("Edit");
  for (const char *name : {"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(find(edit, name).enabled);
  }
  EXPECT_FALSE(find(edit, "Clear").enabled);
  EXPECT_FALSE(find(open("Window"), "Close").enabled);
}

// The tick follows whether anything is bound to the receiver's symbol at the moment the menu is
// opened. A plain stand will do, since it has no method that concerns the probe, and unbinding it
// takes the tick away again.
TEST_F(MenuState, MatrixProbeIsTickedExactlyWhileItsReceiverIsBound) {
  EXPECT_FALSE(find(open("Window"), "Matrix Probe").ticked);
  Stand *probe = newStand();
  gensym("__rvx_matrix_probe_receive")->s_thing = &probe->ob;
  EXPECT_TRUE(find(open("Window"), "Matrix Probe").ticked);
  gensym("__rvx_matrix_probe_receive")->s_thing = nullptr;
  EXPECT_FALSE(find(open("Window"), "Matrix Probe").ticked);
  object_free(&probe->ob);
}

// The value is set by a message to the application and not through the menu, so the tick has to be
// read from the preference when the menu opens.
TEST_F(MenuState, APreferenceThatIsACommandShowsItsValueAsTheTick) {
  send("snaptogrid", 1);
  EXPECT_TRUE(find(open("Window"), "Snap to Grid").ticked);
  send("snaptogrid", 0);
  EXPECT_FALSE(find(open("Window"), "Snap to Grid").ticked);
}

// Two kinds of preference. An integer one drives the tick: 1 shows it and 0 removes it. For one
// that holds a symbol, the state last given to the command stays. zel_updatecommand answers -1 for
// both.
TEST_F(MenuState, LongPreferencesTickTheirCommandAndSymbolOnesLeaveItAlone) {
  preferences_setlong("helpinlockedpatchers", 1);
  EXPECT_TRUE(find(open("Window"), "Help in Locked Patchers").ticked);
  preferences_setlong("helpinlockedpatchers", 0);
  EXPECT_FALSE(find(open("Window"), "Help in Locked Patchers").ticked);
  EXPECT_EQ(zel_updatecommand(app(), gensym("helpinlockedpatchers"), nullptr), -1);
  // A symbol value says nothing about the tick.
  for (long state : {1L, 0L}) {
    SCOPED_TRACE(state);
    // Set by hand and then read through a fresh opening. Both states are tried, because an
    // unticked item alone would look the same if opening the menu had cleared it.
    jmenu_command_setstate(gensym("default_template"), state);
    EXPECT_EQ(find(open("Window"), "Default Template").ticked, state == 1);
    EXPECT_EQ(zel_updatecommand(app(), gensym("default_template"), nullptr), -1);
  }
}

// Counts fills: the first update after a database change asks for the list and the second reuses
// it, which gives start + 1. The next change makes the list stale again, so two more updates give
// start + 2.
TEST_F(MenuState, ThePasteFromListIsRebuiltOnceUntilTheDatabaseChanges) {
  _jmenu *box = jmenu_lookup(gensym("patchercontextmenu_box"));
  ASSERT_NE(box, nullptr);
  // Marks the list as stale whatever earlier cases left behind, so that the first update below is
  // certain to fill it.
  zel_handle_dbupdated(app());
  const long start = g_counter->fills;
  zel_updatemenu(app(), box->native);
  zel_updatemenu(app(), box->native);
  EXPECT_EQ(g_counter->fills, start + 1);
  // The same notice as above, sent this time as a message, so the route through the application
  // object is covered too.
  object_method(app(), gensym("dbupdated"));
  zel_updatemenu(app(), box->native);
  zel_updatemenu(app(), box->native);
  EXPECT_EQ(g_counter->fills, start + 2);
}

TEST_F(MenuState, ListedColoursAreSeventeenEmptyItems) {
  _jmenu *colours = jmenu_lookup(gensym("colormenu"));
  ASSERT_NE(colours, nullptr);
  // Makes the command list its items anew in this menu before the menu is read.
  jmenu_command_invalidate(gensym("colors"), colours, nullptr);
  // Built directly, since this menu is not part of the bar and open() cannot find it. Separators
  // are not skipped in the loop below, so the count takes in each entry.
  const juce::PopupMenu menu = jm_jucemenu(colours->native, jm_getbar(), false);
  std::vector<std::string> texts;
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) texts.push_back(it.getItem().text.toStdString());
  EXPECT_EQ(texts, std::vector<std::string>(17, ""));
}

// Every item text of a menu and its submenus, submenus as "name/".
void collect(const juce::PopupMenu &menu, const std::string &prefix, std::vector<std::string> &out) {
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
    const auto &i = it.getItem();
    if (i.subMenu) {
      out.push_back(prefix + i.text.toStdString() + "/");
      collect(*i.subMenu, prefix + i.text.toStdString() + "/", out);
    } else {
      out.push_back(prefix + i.text.toStdString());
    }
  }
}

// Three listings of one folder. The first shows one clipping. The second is asked for inside a key
// event, after a file was added, and must leave the items as they were. The third, outside the
// event, shows both files.
TEST_F(MenuState, ClippingsListedWhileAKeyPressIsHandledKeepTheirOldItems) {
  // The user's snippets folder with one clipping.
  ASSERT_NE(std::getenv("HOME"), nullptr);
  // HOME is the scratch home that startKernel set up, so the clippings are written there.
  const fs::path snippets = fs::path(std::getenv("HOME")) / "Documents" / zel::files::path_userfoldername() / "snippets";
  fs::create_directories(snippets);
  std::ofstream(snippets / "first.zelpat") << R"({"patcher": {"boxes": [], "lines": []}})";
  _jmenu *clips = jmenu_lookup(gensym("clipmenu"));
  ASSERT_NE(clips, nullptr);
  jmenu_command_invalidate(gensym("clippings_box"), clips, nullptr);
  std::vector<std::string> before;
  collect(jm_jucemenu(clips->native, jm_getbar(), false), "", before);
  // The listed name is the file name without its suffix.
  ASSERT_EQ(before, (std::vector<std::string>{"User Snippets/", "User Snippets/first"}));
  std::ofstream(snippets / "second.zelpat") << R"({"patcher": {"boxes": [], "lines": []}})";
  _jcommand *command = jcommand_lookup(gensym("clippings_box"));
  // Opens the span in which a key press counts as being handled. It has to be closed with
  // eventcontext_end, or later listings would still be treated as part of the key press.
  eventcontext_begin(1, 0, 'v', nullptr);
  // The message the fixture gives as "enummsg", sent by hand so that the request falls inside the
  // key event.
  object_method(app(), gensym("listclippings_box"), clips, command);
  eventcontext_end();
  std::vector<std::string> during;
  collect(jm_jucemenu(clips->native, jm_getbar(), false), "", during);
  EXPECT_EQ(during, before);
  jmenu_command_invalidate(gensym("clippings_box"), clips, nullptr);
  std::vector<std::string> after;
  collect(jm_jucemenu(clips->native, jm_getbar(), false), "", after);
  EXPECT_EQ(after, (std::vector<std::string>{"User Snippets/", "User Snippets/first", "User Snippets/second"}));
  // Removed so that another case listing clippings does not find these files.
  fs::remove_all(snippets);
}

// An update during a key press does not fill the list, and it does not use up the stale mark
// either: the count stays at start, and the next update outside the event brings it to start + 1.
TEST_F(MenuState, APasteFromMenuOpenedByAKeyKeepsItsListUntilTheNextOpening) {
  _jmenu *box = jmenu_lookup(gensym("patchercontextmenu_box"));
  ASSERT_NE(box, nullptr);
  zel_handle_dbupdated(app());
  const long start = g_counter->fills;
  eventcontext_begin(1, 0, 'c', nullptr);
  zel_updatemenu(app(), box->native);
  eventcontext_end();
  EXPECT_EQ(g_counter->fills, start);
  zel_updatemenu(app(), box->native);
  EXPECT_EQ(g_counter->fills, start + 1);
}

// The texts of the Window menu after its fixed items.
std::vector<std::string> listed(const std::vector<Item> &items) {
  std::vector<std::string> out;
  bool after = false;
  for (const Item &i : items) {
    if (after) out.push_back(i.text);
    if (i.text == "Default Template") after = true;
  }
  return out;
}

// "b" is opened before "a", so the expected order can come from the titles and not from the order
// of opening. The third patcher has a window as well, but its view says it is not to be listed.
TEST_F(MenuState, TheWindowMenuListsVisibleWindowsByTitle) {
  t_object *b = openPatcher("b", {100, 100, 200, 150});
  t_object *a = openPatcher("a", {150, 150, 200, 150});
  t_object *hidden = openPatcher("c hidden", {200, 200, 200, 150});
  ASSERT_TRUE(b && a && hidden);
  object_attr_setlong(viewOf(hidden), gensym("listwindow"), 0);
  object_attr_setobj(app(), gensym("activewindow"), windowOf(a));
  EXPECT_EQ(listed(open("Window")), (std::vector<std::string>{"a", "b"}));
}

// "<" comes before the letters in character order, so the untitled window leads the list although
// it was opened second.
TEST_F(MenuState, AWindowWithoutATitleIsListedAsUntitledAndSortsByThatText) {
  t_object *b = openPatcher("b");
  t_object *untitled = openPatcher("");
  t_object *a = openPatcher("a");
  ASSERT_TRUE(a && b && untitled);
  // Makes sure the title really is empty, so that "<untitled>" in the menu is text supplied by the
  // list.
  ASSERT_EQ(object_attr_getsym(viewOf(untitled), gensym("title")), gensym(""));
  object_attr_setobj(app(), gensym("activewindow"), windowOf(a));
  EXPECT_EQ(listed(open("Window")), (std::vector<std::string>{"<untitled>", "a", "b"}));
}

TEST_F(MenuState, AnOwnerWithoutATitleSortsAsUntitled) {
  // An owner without a title attribute, looked at as the list looks at it.
  t_object *stand = &newStand()->ob;
  t_object *item = windowitem_new(stand, nullptr);
  t_object *titled = openPatcher("<untitlee>");
  t_object *other = windowitem_new(viewOf(titled), nullptr);
  // "<untitled>" sorts before "<untitlee>" and after "<untitlea>".
  EXPECT_EQ(windowitem_comparetitles(item, other), 1);
  EXPECT_EQ(windowitem_comparetitles(other, item), 0);
  // The items go before the stand that one of them was made from.
  object_free(item);
  object_free(other);
  object_free(stand);
}

// Follows a choice from the menu to its effects: the id of the item goes through
// interface_process, the object bound to "menubar" is told the index, and the window comes to the
// front and onto the main display.
TEST_F(MenuState, ChoosingAWindowWithOptionBringsItToTheMainDisplayAndReports) {
  t_object *b = openPatcher("b", {100, 100, 200, 150});
  t_object *a = openPatcher("a", {150, 150, 200, 150});
  ASSERT_TRUE(a && b);
  Stand *menubar = newStand();
  gensym("menubar")->s_thing = &menubar->ob;
  object_attr_setobj(app(), gensym("activewindow"), windowOf(a));
  const std::vector<Item> items = open("Window");
  const Item chosen = find(items, "b");
  // Off the display, so that moving it to the main display shows.
  ZelTopLevelWindow *shown = reinterpret_cast<t_jwind *>(windowOf(b))->window;
  shown->setTopLeftPosition(2600, 1400);
  zel::test::ui::pump(50);
  ASSERT_FALSE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.intersects(
      shown->getBounds()));
  // Set after the menu was opened and before the choice, so it is the key state at the moment of
  // choosing that counts.
  keys.option = true;
  const short result = interface_process(chosen.id, windowOf(a));
  EXPECT_EQ(result, 0);
  ASSERT_EQ(menubar->indexes.size(), 1u);
  _jmenuitem *item = zel::uikit::menus::jmenuitem_fromid(chosen.id);
  ASSERT_NE(item, nullptr);
  // Compared with the index the menu item itself carries, since the position in items is shifted
  // by the dropped separators.
  EXPECT_EQ(menubar->indexes[0], item->index);
  // Coming to the front may take some messages, so the case waits for it instead of checking once.
  EXPECT_TRUE(zel::test::ui::pumpUntil([&] { return jwind_gettopwindow() == windowOf(b); }));
  // Asks for the top left corner alone, so a window reaching past the edge of the display still
  // passes.
  EXPECT_TRUE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.contains(
      shown->getBounds().getTopLeft()));
  gensym("menubar")->s_thing = nullptr;
  object_free(&menubar->ob);
}

// The counterpart of the case with Option: the window still comes to the front, but its position
// must be exactly the one it was given.
TEST_F(MenuState, ChoosingAWindowWithoutOptionLeavesItWhereItIs) {
  t_object *b = openPatcher("b", {100, 100, 200, 150});
  t_object *a = openPatcher("a", {150, 150, 200, 150});
  ASSERT_TRUE(a && b);
  object_attr_setobj(app(), gensym("activewindow"), windowOf(a));
  const Item chosen = find(open("Window"), "b");
  ZelTopLevelWindow *shown = reinterpret_cast<t_jwind *>(windowOf(b))->window;
  shown->setTopLeftPosition(2600, 1400);
  zel::test::ui::pump(50);
  keys.option = false;
  EXPECT_EQ(interface_process(chosen.id, windowOf(a)), 0);
  EXPECT_TRUE(zel::test::ui::pumpUntil([&] { return jwind_gettopwindow() == windowOf(b); }));
  EXPECT_EQ(shown->getPosition(), juce::Point<int>(2600, 1400));
}

// The id is taken while the window is open and used after it has closed. The case passes when
// nothing is reported to "menubar", which a real choice would do.
TEST_F(MenuState, AWindowMenuItemOfAClosedWindowDoesNothing) {
  t_object *a = openPatcher("a");
  t_object *b = openPatcher("b");
  Stand *menubar = newStand();
  gensym("menubar")->s_thing = &menubar->ob;
  object_attr_setobj(app(), gensym("activewindow"), windowOf(a));
  const Item chosen = find(open("Window"), "b");
  // Taken out of the list before it is freed here, or TearDown would free it a second time.
  patchers.erase(std::find(patchers.begin(), patchers.end(), b));
  object_free(b);
  zel::test::ui::pump(50);
  interface_selectwindow_fromcmd(chosen.id);
  EXPECT_TRUE(menubar->indexes.empty());
  gensym("menubar")->s_thing = nullptr;
  object_free(&menubar->ob);
}

// The patcher of the shown window titled so, or null.
t_object *shownPatcher(const char *title) {
  for (long i = 0; i < jwind_getcount(); ++i) {
    t_object *w = jwind_getat(i);
    t_object *owner = w ? jwind_getowner(w) : nullptr;
    auto *p = owner ? static_cast<t_object *>(object_attr_getobj(owner, gensym("patcher"))) : nullptr;
    if (p && jpatcher_get_title(p) == gensym(title)) return p;
  }
  return nullptr;
}

// The address contains spaces and words that look like attributes. Pasted into the text of a box
// it would be split up, setting a title and a presentation flag. It has to come back whole as
// "url", with neither of those set.
TEST_F(MenuState, AWebPageAddressIsOneValueOfItsBoxWhateverItHolds) {
  const char *address = "https://x.test/?q=1 @title Evil @presentation 1";
  t_atom a;
  atom_setsym(&a, gensym(address));
  object_method_typed(app(), gensym("openweb"), 1, &a, nullptr);
  t_object *p = nullptr;
  // The assignment inside the condition keeps the patcher that ended the wait. It is then handed
  // to patchers so that TearDown frees it.
  ASSERT_TRUE(zel::test::ui::pumpUntil([&] { return (p = shownPatcher("Web Page")) != nullptr; }));
  patchers.push_back(p);
  EXPECT_EQ(shownPatcher("Evil"), nullptr);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  t_object *box = jpatcher_get_firstobject(p);
  ASSERT_NE(box, nullptr);
  t_dictionary *d = dictionary_new();
  // Reads the box through what it would save, so the check covers the stored value and not just
  // what is displayed.
  object_method(box, gensym("appendtodictionary"), d);
  t_symbol *url = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("url"), &url), KERR_NONE);
  EXPECT_EQ(url, gensym(address));
  // Starts at 0 and the lookup's result is ignored, so a missing key counts as not being in
  // presentation.
  t_atom_long presentation = 0;
  dictionary_getlong(d, gensym("presentation"), &presentation);
  EXPECT_EQ(presentation, 0);
  freeobject(reinterpret_cast<t_object *>(d));
}

// Starts the kernel without loading menus. Its cases need a process whose search path has no
// "interfaces" folder yet; once a MenuState case has added one they skip themselves.
class InterfaceStart : public testing::Test {
 protected:
  void SetUp() override { startKernel(); }
};

// An open dialog the test answers: what it was asked, and the file it
// chooses (none: cancelled).
class AnsweringDialog : public zel::DefaultDialogInterface {
 public:
  std::vector<uint32_t> keys;
  // One list per call of open_dialog, noted before the answer is decided, so that a cancelled
  // dialog is recorded as well.
  std::vector<std::vector<std::string>> typeLists;
  // Left empty, it makes the dialog answer 1, which is cancelled. Otherwise the name, path and
  // type below are handed back with 0.
  std::string name;
  short path = 0;
  t_fourcc type = 0;
  short open_dialog(char *outName, short *outPath, t_fourcc *outType, const t_fourcc *typelist,
                    short count) override {
    std::vector<std::string> types;
    for (short i = 0; i < count; ++i) {
      const t_fourcc t = typelist[i];
      // Splits the code from its highest byte down, so 0x4A534F4E reads as "JSON".
      types.push_back({(char)(t >> 24), (char)(t >> 16 & 0xff), (char)(t >> 8 & 0xff), (char)(t & 0xff)});
    }
    typeLists.push_back(types);
    if (name.empty()) return 1;
    // Bounded by MAX_PATH_CHARS, so the buffer passed in has to be at least that long.
    std::snprintf(outName, MAX_PATH_CHARS, "%s", name.c_str());
    *outPath = path;
    *outType = type;
    return 0;
  }
  void dialog_setkey(uint32_t key) override { keys.push_back(key); }
};

// Packs four characters with the first in the highest byte: "mopn" gives 0x6D6F706E. The array of
// five admits just four characters and the closing null. The step through uint8_t keeps a negative
// char from spreading its sign over the higher bytes.
constexpr t_fourcc fourcc(const char (&s)[5]) {
  return (t_fourcc)((uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
                    (uint32_t)(uint8_t)s[3]);
}

class OpenFromMenu : public MenuState {
 protected:
  // The base comes first, because turning the folder into a path id needs the running kernel. The
  // previous dialog interface is kept so that TearDown can put it back.
  void SetUp() override {
    MenuState::SetUp();
    was = zel::get_dialog_interface();
    set_dialog_interface(&dialog);
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &dialog.path, scratch), 0);
  }
  void TearDown() override {
    // The answering dialog is a member of the fixture, so the old one is restored before the
    // member is destroyed.
    set_dialog_interface(was);
    MenuState::TearDown();
  }
  AnsweringDialog dialog;
  interface_dialog *was = nullptr;
  zel::test::TempFolder folder;
  char scratch[MAX_FILENAME_CHARS];
};

// No name is set, so the dialog is cancelled and nothing is loaded, yet the key and the offered
// types are recorded. The order of the types is part of what is checked.
TEST_F(OpenFromMenu, TheDialogRemembersItsFolderUnderItsKeyAndOffersTheDocumentTypes) {
  object_method_typed(app(), gensym("open"), 0, nullptr, nullptr);
  EXPECT_EQ(dialog.keys, (std::vector<uint32_t>{fourcc("mopn")}));
  ASSERT_EQ(dialog.typeLists.size(), 1u);
  EXPECT_EQ(dialog.typeLists[0], (std::vector<std::string>{"JSON", "zelb", "TEXT", "KelX", "mPrj", "mZip", "mLsn",
                                                            "mPak", "zl@c", "tzdv", "mSnp"}));
}

TEST_F(OpenFromMenu, AProjectIsLoadedAndNothingIsShown) {
  // A project lies in a folder of its own name.
  short songFolder = 0;
  ASSERT_EQ(path_createfolder(dialog.path, "song", &songFolder), 0);
  std::ofstream(folder.path() + "/song/song.zelproj") << R"({"name": "song"})";
  dialog.path = songFolder;
  dialog.name = "song.zelproj";
  dialog.type = fourcc("mPrj");
  // Noted before the project is opened and compared at the end, so windows left from elsewhere do
  // not matter.
  const long windows = jwind_getcount();
  object_method_typed(app(), gensym("open"), 0, nullptr, nullptr);
  zel::test::ui::pump(100);
  EXPECT_EQ(zel::test::openProjectNames(), std::vector<std::string>{"song"});
  // Closed here because TearDown frees patchers and knows nothing of open projects.
  zel::test::closeOpenProjects();
  EXPECT_EQ(jwind_getcount(), windows);
}

TEST_F(OpenFromMenu, APatcherIsLoadedByItsTypeAndShownInItsWindow) {
  folder.write("tune.zelpat", R"({"patcher": {"rect": [40, 60, 320, 240], "boxes": [], "lines": []}})");
  dialog.name = "tune.zelpat";
  dialog.type = fourcc("JSON");
  object_method_typed(app(), gensym("jopen"), 0, nullptr, nullptr);
  t_object *shown = nullptr;
  // Found by file name and folder id together; the window may need some messages before it is
  // there.
  EXPECT_TRUE(zel::test::ui::pumpUntil([&] { return (shown = loader_findtoplevelwindow("tune.zelpat", dialog.path)); }));
  if (shown) patchers.push_back(shown);
}

// The files opened in the watched folders, in the order they were opened.
std::vector<std::string> openedFiles(int fd) {
  std::vector<std::string> names;
  // Aligned because the bytes are read in place as inotify_event records.
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
      // Opening a folder gives events too. Those are skipped, as are events that carry no name.
      if (!(e->mask & IN_ISDIR) && e->len) names.push_back(e->name);
      // Records vary in length: a 16-byte header and then len bytes of name, so with a len of 16
      // the next one starts 32 bytes on.
      at += (ssize_t)sizeof(inotify_event) + e->len;
    }
  }
  return names;
}

// Gets the reading order in two ways: from the kernel's record of opened files, and from a colour
// defined in two files, where the value 0.7 of the theme has to replace the 0.1 read earlier.
TEST_F(InterfaceStart, TheFolderGivesColoursThenCommandsThenThemes) {
  short found = 0;
  if (path_sysnameinpath("interfaces", &found) == 0)
    GTEST_SKIP() << "this process already has an interfaces folder (run the case on its own)";
  zel::test::TempFolder root;
  const fs::path folder = fs::path(root.path()) / "interfaces";
  fs::create_directories(folder / "themes");
  std::ofstream(folder / "zelinterface.json") << kInterface;
  std::ofstream(folder / "zelcolors.json") << R"({"colors": [{"id": "menutest_order", "oncolor": [0.1, 0.2, 0.3, 1.0]}]})";
  // The default theme gives the colour another value: read last, it wins.
  std::ofstream(folder / "themes" / "default.zeltheme")
      << R"({"colors": [{"id": "menutest_order", "oncolor": [0.7, 0.7, 0.7, 1.0]}]})";
  // The watches are set up after the fixture files are written, since writing opens them too and
  // would show up in the record.
  const int fd = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  inotify_add_watch(fd, folder.c_str(), IN_OPEN);
  inotify_add_watch(fd, (folder / "themes").c_str(), IN_OPEN);
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
  ASSERT_EQ(path_addpath(id, 1, 0), 0);
  interface_init();
  std::vector<std::string> opened = openedFiles(fd);
  close(fd);
  // Joins repeats that follow each other, so a file opened twice in a row counts once. Going back
  // to an earlier file would still show as a further entry.
  opened.erase(std::unique(opened.begin(), opened.end()), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"zelcolors.json", "zelinterface.json", "default.zeltheme"}));
  EXPECT_NE(jcommand_lookup(gensym("quit")), nullptr);
  t_jrgba on{}, off{};
  ASSERT_EQ(jcolor_getcolor(gensym("menutest_order"), &on, &off), KERR_NONE);
  EXPECT_DOUBLE_EQ(on.red, 0.7);
}

// With no folder to be found, start-up has to return instead of stopping the program, leave a
// message in the console and define neither menus nor commands.
TEST_F(InterfaceStart, WithoutAnInterfacesFolderThereAreNoMenus) {
  short found = 0;
  if (path_sysnameinpath("interfaces", &found) == 0)
    GTEST_SKIP() << "this process already has an interfaces folder (run the case on its own)";
  // Set up before interface_init, so that it is there when the message is written.
  zel::test::TestConsole console;
  interface_init();
  bool said = false;
  for (const auto &line : console.lines())
    if (line.text == "no interfaces folder, you are in serious trouble!") said = true;
  EXPECT_TRUE(said);
  EXPECT_EQ(jmenu_lookup(gensym("windowmenu")), nullptr);
  EXPECT_EQ(jcommand_lookup(gensym("quit")), nullptr);
}

}  // namespace
