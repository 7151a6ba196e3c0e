// The menubar box on the program's menu bar: its menus put up in place of
// the standard ones and taken down again, choices made through the bar's
// model coming out of the box, and item state changed on the bar at once.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/message/internals.h"
#include "objects/message/menubar_internal.h"
#include "patcheredit/menubar_menus.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"
#include "zel/jmenu.h"
#include "zel/sysmenu.h"

namespace zel::test {
namespace {

// Turns a folder's full path into a path ID, with 0 when the path can't be resolved. The name
// buffer is required by the call, but its content is not used here.
short folderId(const std::string &folder) {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  return path_frompathname(folder.c_str(), &path, name) == 0 ? path : 0;
}

// The log is a function-local static and so lasts across tests; SetUp empties it.
std::vector<std::string> &heard() {
  static std::vector<std::string> log;
  return log;
}
// Records every number out of any outlet it is corded to.
struct Ear {
  t_object ob;
  long outlet;
};
// Makes one listener per outlet, all of one class registered on first use. Each number is logged
// as "outlet value", so a 9 from outlet 5 becomes "5 9".
t_object *ear(long outlet) {
  static t_class *c = [] {
    t_class *k = class_new("mbwtest_ear", nullptr, nullptr, sizeof(Ear), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Ear *x, t_atom_long v) {
                      heard().push_back(std::to_string(x->outlet) + " " + std::to_string((long long)v));
                    }),
                    "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *e = static_cast<Ear *>(object_alloc(c));
  e->outlet = outlet;
  return &e->ob;
}

class MenubarWindow : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ui::startGui();
    const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
    // The fixtures folder may come from the environment; without it the path is relative to the
    // working directory, and tests/fixtures/../../resources/interfaces comes down to
    // resources/interfaces.
    const std::string interfaces = std::string(fixtures ? fixtures : "tests/fixtures") + "/../../resources/interfaces";
    zel::uikit::menus::jmenu_init();
    ASSERT_EQ(jmenu_interface_fromfile("zelinterface.json", folderId(interfaces)), 0);
    jmenu_startup();
    menubar_initclass();
    // Taken after the menus have been started and before any box puts its own up, so it is the bar
    // that must be back once a box is taken down.
    standard_ = sysmenu_getbar();
    heard().clear();
  }
  void TearDown() override {
    // Boxes go before the ears their outlets are corded to, and both go before the menu system is
    // shut down, because a box that is still up takes its menus down as it is freed.
    for (t_object *x : boxes_) freeobject(x);
    for (t_object *e : ears_) freeobject(e);
    jm_shutdown();
    EditTest::TearDown();
  }
  // Builds a box from its arguments, feeds it the script, then cords an ear to each outlet. The
  // ears come last, so nothing sent out while the script runs is logged. The box joins boxes_,
  // which TearDown frees.
  t_object *menubar(const std::string &args, const std::vector<std::string> &script) {
    std::vector<t_atom> a = atomsOf(args);
    auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("menubar"), (long)a.size(), a.data()));
    EXPECT_NE(x, nullptr);
    if (!x) return nullptr;
    boxes_.push_back(x);
    for (const std::string &m : script) send(x, m);
    for (long i = 0; i < outlet_count(x); ++i) {
      t_object *e = ear(i);
      ears_.push_back(e);
      outlet_add(outlet_nth(x, i), e);
    }
    return x;
  }
  static std::vector<t_atom> atomsOf(const std::string &text) {
    long n = 0;
    t_atom *atoms = nullptr;
    std::vector<t_atom> out;
    // atom_setparse allocates the atom array; its atoms are copied into the vector and the array
    // is freed below. Empty text gives an empty vector.
    if (!text.empty() && atom_setparse(&n, &atoms, text.c_str()) == 0) out.assign(atoms, atoms + n);
    if (atoms) sysmem_freeptr(atoms);
    return out;
  }
  // The first atom is the message name and the rest are its arguments, so the text must hold at
  // least one word.
  static void send(t_object *x, const std::string &text) {
    std::vector<t_atom> a = atomsOf(text);
    object_method_typed(x, atom_getsym(a.data()), (long)a.size() - 1, a.data() + 1, nullptr);
  }
  // Sends 1 or 0 and then lets queued work and the message loop run until the box reports the
  // wanted state or the time limit passes. It does not fail by itself; the callers check the bar
  // afterwards.
  static void up(t_object *x, long on) {
    object_method(x, gensym("int"), (void *)(t_ptr_int)on);
    auto *rec = reinterpret_cast<zel::message::menubar::Menubar *>(x);
    drain();
    ui::pumpUntil([&] { return (rec->installed != 0) == (on != 0); }, 1000);
  }
  static std::vector<std::string> titles() {
    // The bar is fetched on each call because putting a box's menus up replaces the model; a
    // pointer kept from before would show the wrong bar.
    ZelMenuModel *bar = sysmenu_getbar();
    std::vector<std::string> out;
    for (const juce::String &s : bar->getMenuBarNames()) out.push_back(s.toStdString());
    return out;
  }
  // The menu of the bar with the title, converted as it opens.
  static juce::PopupMenu menu(const std::string &title) {
    ZelMenuModel *bar = sysmenu_getbar();
    const juce::StringArray names = bar->getMenuBarNames();
    const int i = names.indexOf(juce::String(title));
    // A title that isn't on the bar gives an empty menu, so lookups in it find nothing instead of
    // failing here.
    return i < 0 ? juce::PopupMenu() : bar->getMenuForIndex(i, names[i]);
  }
  struct Entry {
    std::string text;
    int id;
    bool enabled, ticked;
  };
  static std::vector<Entry> entries(const std::string &title) {
    std::vector<Entry> out;
    juce::PopupMenu m = menu(title);
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
      const auto &item = it.getItem();
      // Separators are left out, so positions in the result count real items and a test can index
      // them directly.
      if (item.isSeparator) continue;
      out.push_back({item.text.toStdString(), item.itemID, item.isEnabled, item.isTicked});
    }
    return out;
  }
  // The result points into the list passed in, so it stays valid only while that list does; null
  // means that no entry has the text.
  static const Entry *find(const std::vector<Entry> &list, const std::string &text) {
    for (const Entry &e : list)
      if (e.text == text) return &e;
    return nullptr;
  }
  // Picks an item the way the menu bar does: the item's ID and the index of its top-level menu go
  // to the model. A missing item fails with the texts that were there, and the assertion returns
  // from this helper, not from the calling test.
  static void choose(const std::string &title, const std::string &text) {
    const std::vector<Entry> list = entries(title);
    const Entry *e = find(list, text);
    std::string shown;
    for (const Entry &l : list) shown += "[" + l.text + "]";
    ASSERT_NE(e, nullptr) << title << " / " << text << " in " << shown;
    ZelMenuModel *bar = sysmenu_getbar();
    bar->menuItemSelected(e->id, bar->getMenuBarNames().indexOf(juce::String(title)));
  }

  ZelMenuModel *standard_ = nullptr;
  std::vector<t_object *> boxes_, ears_;
};

// Menus 5 and 6 are the box's own; "file" and "saveas" act on the File menu. In the second Tools
// item the leading parenthesis makes it disabled and "/S" is cut from the text, so it appears as a
// disabled "Slow". The last entry must stay "end", since a test inserts before it.
const std::vector<std::string> kScript{"about About My Patch",      "saveas 4",       "file 1 Render",
                                       "menutitle 5 Tools",   "item 5 1 Fast",  "item 5 2 \"(Slow/S\"",
                                       "menutitle 6 Extras2", "item 6 9 Nine",  "end"};

TEST_F(MenubarWindow, OneBarUpAndTheStandardOneBack) {
  const std::vector<std::string> standardTitles = titles();
  t_object *x = menubar("6 0", kScript);
  up(x, 1);
  std::vector<std::string> t = titles();
  // The application menu may lead; then the box's menus.
  if (!t.empty() && t.front() == "Zel") t.erase(t.begin());
  EXPECT_EQ(t, (std::vector<std::string>{"File", "Edit", "Tools", "Extras2", "Window", "Help"}));
  EXPECT_NE(sysmenu_getbar(), standard_);
  // While its menus are up, the box is bound to this symbol; once they are down the binding must
  // be null.
  EXPECT_EQ(gensym("closetarget")->s_thing, x);
  const std::vector<Entry> tools = entries("Tools");
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].text, "Fast");
  EXPECT_TRUE(tools[0].enabled);
  EXPECT_EQ(tools[1].text, "Slow");
  EXPECT_FALSE(tools[1].enabled);
  EXPECT_NE(find(entries("File"), "Render"), nullptr);
  {
    // The bar as a window draws it: one title per menu, left to right.
    juce::MenuBarComponent bar(sysmenu_getbar());
    ui::showOnDesktop(bar, {40, 40, 480, 24});
    ui::pump(50);
    ui::saveSnapshotIfAsked(bar, "menubar_box_bar");
    const juce::Image shot = ui::snapshot(bar);
    EXPECT_EQ(shot.getWidth(), 480);
    bar.setModel(nullptr);
  }
  up(x, 0);
  EXPECT_EQ(sysmenu_getbar(), standard_);
  EXPECT_EQ(titles(), standardTitles);
  EXPECT_EQ(gensym("closetarget")->s_thing, nullptr);
  // Freeing the box while its menus are up takes them down.
  up(x, 1);
  // The box is freed by hand next, so it leaves the list first and TearDown does not free it
  // again.
  boxes_.clear();
  freeobject(x);
  EXPECT_EQ(sysmenu_getbar(), standard_);
  EXPECT_EQ(titles(), standardTitles);
}

TEST_F(MenubarWindow, ASecondBoxPutsItsMenusUpInPlaceOfTheFirst) {
  t_object *a = menubar("6 0", kScript);
  t_object *b = menubar("5 0", {"about B", "menutitle 5 Bee", "item 5 1 One", "end"});
  up(a, 1);
  up(b, 1);
  EXPECT_FALSE(reinterpret_cast<zel::message::menubar::Menubar *>(a)->installed);
  std::vector<std::string> t = titles();
  if (!t.empty() && t.front() == "Zel") t.erase(t.begin());
  EXPECT_EQ(t, (std::vector<std::string>{"File", "Edit", "Bee", "Window", "Help"}));
  EXPECT_EQ(gensym("closetarget")->s_thing, b);
  // Taking the second box down restores the standard bar, not the menus of the first box, which
  // were already taken down when the second went up.
  up(b, 0);
  EXPECT_EQ(sysmenu_getbar(), standard_);
}

TEST_F(MenubarWindow, ChoicesComeOutOfTheirMenusOutlets) {
  t_object *x = menubar("6 0", kScript);
  up(x, 1);
  choose("Tools", "Fast");
  choose("Extras2", "Nine");
  choose("File", "Save");
  choose("File", "Save As...");
  choose("File", "Render");
  choose("Help", "About My Patch");
  // The first number is the outlet and the second the item. Menu 5 comes out of outlet 4 and menu
  // 6 out of outlet 5, counted from 0; File is outlet 1, where Save As gives the 4 set by "saveas
  // 4"; the about item comes out of outlet 0.
  EXPECT_EQ(heard(), (std::vector<std::string>{"4 1", "5 9", "1 3", "1 4", "1 1", "0 1"}));
  up(x, 0);
}

TEST_F(MenubarWindow, AppendedItemsAndItemStateOnTheBar) {
  t_object *x = menubar("6 0", kScript);
  send(x, "append 5 3 Passing");
  send(x, "appendpermanent 5 4 Staying");
  up(x, 1);
  auto texts = [] {
    std::vector<std::string> out;
    for (const Entry &e : entries("Tools")) out.push_back(e.text);
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"Fast", "Slow", "Passing", "Staying"}));
  send(x, "checkitem 5 1 1");
  send(x, "enableitem 5 2 1");
  // Entries are copies, so they are read again to see the change. Item 1 is at index 0, and item
  // 2, "Slow", began disabled.
  std::vector<Entry> tools = entries("Tools");
  EXPECT_TRUE(tools[0].ticked);
  EXPECT_TRUE(tools[1].enabled);
  // Rebuilt: the passing item is gone, the permanent one stays.
  up(x, 0);
  up(x, 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Fast", "Slow", "Staying"}));
  // Appended while up: on the bar at once.
  send(x, "append 6 5 Now");
  EXPECT_NE(find(entries("Extras2"), "Now"), nullptr);
  up(x, 0);
}

TEST_F(MenubarWindow, CloseFollowsTheCloseItem) {
  for (const char *close : {"closeitem", "closeitem 0"}) {
    SCOPED_TRACE(close);
    std::vector<std::string> script = kScript;
    // Placed just before "end", so the message is still part of the script.
    script.insert(script.end() - 1, close);
    t_object *x = menubar("6 0", script);
    up(x, 1);
    const Entry *c = nullptr;
    // The list has its own variable because the entry found below points into it.
    const std::vector<Entry> file = entries("File");
    c = find(file, "Close");
    ASSERT_NE(c, nullptr);
    // Both scripts give the File menu a Close item; the argument 0 leaves it there but disabled,
    // and the box then answers enableclose with null.
    EXPECT_EQ(c->enabled, std::string(close) == "closeitem");
    EXPECT_EQ(object_method(gensym("closetarget")->s_thing, gensym("enableclose")) != nullptr,
              std::string(close) == "closeitem");
    up(x, 0);
  }
}

struct EditorAnswer {
  // 0 stands for an accepted edit, which hands back the text; any other value is a cancel.
  long result = -1;
  std::string text;
  std::string shown;  // what the editor was given
  std::string title;
};
EditorAnswer &editorAnswer() {
  static EditorAnswer a;
  return a;
}
// Stands in for the script editor. A plain function has no captures, so its answer and what it was
// shown pass through editorAnswer().
long fakeEditor(t_object *, t_object *, const char *title, const char *text, long, char **out) {
  EditorAnswer &a = editorAnswer();
  a.shown = text ? text : "";
  a.title = title ? title : "";
  if (a.result == 0 && out) {
    *out = static_cast<char *>(sysmem_newptr((t_ptr_size)a.text.size() + 1));
    // The copy includes the terminating zero, hence size plus one; on a cancel the output pointer
    // is left untouched.
    std::memcpy(*out, a.text.c_str(), a.text.size() + 1);
  }
  return a.result;
}

TEST_F(MenubarWindow, EditingTheScriptRebuildsTheMenusAndDirtiesThePatcher) {
  // The editor hook is a global, so the old one is kept and put back at the end of the test.
  zel::patcheredit::ScriptEditor was = zel::patcheredit::editScript;
  zel::patcheredit::editScript = fakeEditor;
  // The box is made inside a patcher, not with menubar(), because the test needs a patcher whose
  // changed state can be watched.
  t_object *p = make(doc(box("newobj", "menubar 6 0", "obj-1")));
  ASSERT_NE(p, nullptr);
  t_object *x = jbox_get_object(jpatcher_get_firstobject(p));
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(object_classname(x), gensym("menubar"));
  for (const std::string &m : kScript) send(x, m);
  send(x, "append 5 3 Passing");
  EXPECT_EQ(reinterpret_cast<zel::message::menubar::Menubar *>(x)->patcher, p) << "its patcher";
  // Loading and the messages above may have marked the patcher as changed, so the flag is cleared
  // to make the later checks mean something.
  jpatcher_set_dirty(p, 0);
  up(x, 1);
  // Cancelled: nothing changes.
  editorAnswer() = {-1, "", "", ""};
  object_method(x, gensym("dblclick"));
  EXPECT_EQ(editorAnswer().title, "menubar script");
  // A search limited to position 0 is a starts-with test: the script shown must begin with the
  // about line, and the next check says it holds no "#N" line.
  EXPECT_EQ(editorAnswer().shown.rfind("#X about \"About My Patch\";\n", 0), 0u) << editorAnswer().shown;
  EXPECT_EQ(editorAnswer().shown.find("#N"), std::string::npos);
  EXPECT_FALSE(jpatcher_get_dirty(p));
  EXPECT_NE(find(entries("Tools"), "Passing"), nullptr);
  // Accepted with a new script: rebuilt at once, the appended item gone.
  editorAnswer() = {0, "#X about Other;\n#X menutitle 5 Gear;\n#X item 5 1 Up;\n#X end;\n", "", ""};
  object_method(x, gensym("dblclick"));
  EXPECT_TRUE(jpatcher_get_dirty(p));
  std::vector<std::string> t = titles();
  if (!t.empty() && t.front() == "Zel") t.erase(t.begin());
  EXPECT_EQ(t, (std::vector<std::string>{"File", "Edit", "Gear", "Window", "Help"}));
  std::vector<Entry> gear = entries("Gear");
  ASSERT_EQ(gear.size(), 1u);
  EXPECT_EQ(gear[0].text, "Up");
  // The symbol that the script's lines are addressed to must be unbound once the script has been
  // read.
  EXPECT_EQ(gensym("#X")->s_thing, nullptr);
  up(x, 0);
  zel::patcheredit::editScript = was;
}

}  // namespace
}  // namespace zel::test
