// Commands, menu definitions and the interface definition file, seen
// through the native menus they build and the messages receivers get.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tests/uikit/jmenu_testing.h"
#include "uikit/sysmenu.h"
#include "zel/path.h"

using namespace zel::test::menus;
using namespace zel::uikit::menus;
using zel::test::TempFolder;

namespace {

// Shared ground for the tests that read interface definitions. Each test starts with the GUI
// running, the menu system initialised and a receiver named "tgt", which definitions can name as
// their "target". What that receiver hears is checked through target->heard, and its replies to
// enabling questions are set through target->answers. The plain TESTs that need native menus make
// the first two calls themselves, in the same order.
class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::ui::startGui();
    jmenu_init();
    target = newReceiver("tgt");
  }
  void TearDown() override { freeMenuTestObjects(); }
  // Both lookups go through gensym because the tables are keyed by symbol. An unknown name gives
  // null, so tests that dereference the result rely on the definition having been read first.
  _jmenu *menu(const char *id) { return jmenu_lookup(gensym(id)); }
  _jcommand *command(const char *name) { return jcommand_lookup(gensym(name)); }
  // The item of the command in the menu, or null.
  _jmenuitem *itemOf(_jmenu *m, const char *name) {
    // The comparison is by command pointer and the first match wins. For a command that stands
    // several times in the menu, such as an enumerating one with two names, this is the first of
    // its items. The name has to be a defined command: for an unknown one command() is null, and
    // an item without a command would match.
    for (_jmenuitem *item : *m->items)
      if (item->command == command(name)) return item;
    return nullptr;
  }
  Receiver *target = nullptr;
};

std::vector<std::string> consoleTexts(zel::test::TestConsole &console) {
  std::vector<std::string> out;
  for (auto &line : console.lines()) out.push_back(line.text);
  return out;
}

// ---- shortcuts

TEST(Shortcut, GrammarTable) {
  // What the parser must give for each text. Kind 0 means no shortcut, 1 a character key and 2 a
  // function key, whose number is in function while key is 16 in both function rows. Modifiers add
  // up: shift is 1, alt or opt 2, ctrl 4, so "opt shift F5" gives 2 + 1 = 3. A lone "F" is a
  // letter, but "F0" and "Fx" are no shortcuts at all. Letters keep the case they were written in.
  struct Row {
    const char *text;
    int kind, key, function, modifiers, glyph;
  };
  const Row rows[] = {
      {"shift n", 1, 'n', 0, 1, 0},  {"opt shift F5", 2, 16, 5, 3, 0}, {"shift F", 1, 'F', 0, 1, 0},
      {"F12", 2, 16, 12, 0, 0},      {"F0", 0, 0, 0, 0, 0},            {"Fx", 0, 0, 0, 0, 0},
      {"ctrl del", 1, 9, 0, 4, 23},  {"alt delete", 1, 9, 0, 2, 23},   {"", 0, 0, 0, 0, 0},
      {"N", 1, 'N', 0, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    t_jmenushortcut k;
    jmenu_parseshortcut(gensym(r.text), &k);
    EXPECT_EQ(k.kind, r.kind);
    // For text that is no shortcut only the kind is checked. k has no initialiser in this loop, so
    // its other fields carry no expectation in that case.
    if (r.kind == 0) continue;
    EXPECT_EQ(k.key, r.key);
    EXPECT_EQ(k.function, r.function);
    EXPECT_EQ(k.modifiers, r.modifiers);
    EXPECT_EQ(k.glyph, r.glyph);
  }
}

TEST_F(Menus, TheMenuBarRegistersALetterLowerCasedWithCtrlAndTheFirstKeyStays) {
  ZelMenuModel *model = jm_getbar();
  // The arguments are id, kind, key, modifiers and function number. 'N' with modifiers 1 has to
  // come back as 'n' with shift, plus the command modifier that the model adds for a letter. The
  // second call uses the same id with 'Q' and must not replace the first key.
  model->defineKeyPress(0x7001, 1, 'N', 1, 0);
  model->defineKeyPress(0x7001, 1, 'Q', 0, 0);
  model->defineKeyPress(0x7002, 2, 16, 0, 5);
  const juce::KeyPress k = model->getKeyPress(0x7001);
  EXPECT_EQ(k.getKeyCode(), 'n');
  EXPECT_EQ(k.getModifiers(), juce::ModifierKeys(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
  EXPECT_EQ(model->getKeyPress(0x7002).getKeyCode(), juce::KeyPress::F5Key);
}

TEST_F(Menus, TheDeleteShortcutIsTheDeleteKeyAlone) {
  ZelMenuModel *model = jm_getbar();
  t_jmenushortcut del{};
  jmenu_parseshortcut(gensym("del"), &del);
  // A parsed shortcut is handed over field by field, modifiers before the function number. Unlike
  // a letter, the delete key must not gain the command modifier, so the expected modifiers are
  // empty.
  model->defineKeyPress(0x7003, del.kind, del.key, del.modifiers, del.function);
  const juce::KeyPress k = model->getKeyPress(0x7003);
  EXPECT_EQ(k.getKeyCode(), juce::KeyPress::deleteKey);
  EXPECT_EQ(k.getModifiers(), juce::ModifierKeys());
}

// ---- reading

TEST_F(Menus, ReadingBuildsCommandsMenusAndTheBarInOrderAndKeepsTheDictionary) {
  // The enumerator has to exist before the file is read, because reading already asks it for
  // names: "one" and "two" are in the File menu as soon as readFixture returns.
  auto *enumer = newEnumerator({"one", "two"});
  ASSERT_EQ(readFixture("menus.json"), 0);
  EXPECT_NE(command("open"), nullptr);
  // "-", "open", then the enumerated items; the placeholder of "templates".
  EXPECT_EQ(texts(menu("filemenu")->native), (std::vector<std::string>{"-", "Open", "one", "two", "Templates"}));
  // "commands_mac" loses to "commands"; "commands_runtime" wins over it.
  EXPECT_EQ(texts(menu("editmenu")->native), (std::vector<std::string>{"Copy", "-", "Dark", "Quiet", "Play"}));
  EXPECT_EQ(texts(menu("runmenu")->native), (std::vector<std::string>{"Copy", "standin", "Nowhere"}));
  t_dictionary *kept = jmenu_interface_getdictionary();
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(dictionary_hasentry(kept, gensym("menubar")));
  EXPECT_EQ(enumer->fills, 2);  // "recentfiles" and "templates"
}

TEST_F(Menus, AMissingFileGivesMinusOneAnotherTypeZeroAndNoInterfaceNothing) {
  TempFolder folder;
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  // The file is written only so that path_frompathname can turn the folder into a path id. Its
  // content is not read; the call after it asks for a different name in the same folder.
  ASSERT_TRUE(folder.write("x.json", "{}"));
  ASSERT_EQ(path_frompathname(folder.file("x.json").c_str(), &path, name), 0);
  EXPECT_EQ(jmenu_interface_fromfile("absent.json", path), -1);
  const std::string commands = R"({"interface": {"commands": [{"message": "typed"}]}})";
  // A file of another type counts as no error, hence 0 and not -1. The content is a valid
  // interface, so the missing command shows that the file was passed over because of its type.
  EXPECT_EQ(readInterface(folder, commands, "other.dat"), 0);
  EXPECT_EQ(command("typed"), nullptr);
  EXPECT_EQ(jmenu_interface_getdictionary(), nullptr);
  // Commands count only inside the top-level "interface" object. Without it no command is made and
  // no dictionary is kept.
  readInterface(folder, R"({"commands": [{"message": "outside"}]})");
  EXPECT_EQ(command("outside"), nullptr);
  EXPECT_EQ(jmenu_interface_getdictionary(), nullptr);
}

TEST_F(Menus, ElementsThatAreNoObjectsAreSkippedAndADuplicateNameIsLoggedLastWins) {
  TempFolder folder;
  zel::test::LogCapture log;
  // The number, the string and the object without "message" are passed over without failing the
  // read, which still returns 0. Of the two "twice" entries the later one decides the label.
  ASSERT_EQ(readInterface(folder, R"({"interface": {"commands": [
      3, "text", {"message": "twice", "label": "First"}, {"label": "no name"},
      {"message": "twice", "label": "Second"}]}})"),
            0);
  EXPECT_NE(log.take().find("jcommand_new: duplicate command for twice"), std::string::npos);
  ASSERT_NE(command("twice"), nullptr);
  EXPECT_STREQ(command("twice")->label->s_name, "Second");
}

// Menus hold the command itself: a second reading of its name updates it
// in place, so the menu read before it shows the new label and nothing of
// the first reading is left unowned.
TEST_F(Menus, ACommandReadAgainIsUpdatedWhereMenusAlreadyHoldIt) {
  TempFolder folder;
  zel::test::LogCapture log;
  ASSERT_EQ(readInterface(folder, R"({"interface": {"commands": [{"message": "again", "label": "Old"}],
      "menus": [{"id": "holder", "commands": ["again"]}]}})"),
            0);
  _jcommand *first = command("again");
  ASSERT_NE(first, nullptr);
  // The second file has no menus on purpose, so anything still found in "holder" comes from the
  // first reading. Flags 16 makes the command start checked, which shows up as state 1.
  ASSERT_EQ(readInterface(folder, R"({"interface": {"commands": [{"message": "again", "label": "New", "flags": 16}]}})"), 0);
  EXPECT_EQ(command("again"), first) << "the same command, updated";
  EXPECT_STREQ(first->label->s_name, "New");
  EXPECT_EQ(first->state, 1);
  ASSERT_NE(first->menus, nullptr);
  // Exactly one menu: the update must neither drop the link to "holder" nor add it a second time.
  ASSERT_EQ(first->menus->size(), 1u) << "the menu that held it still does";
  bool held = false;
  for (_jmenuitem *item : *first->menus->front()->items) held |= item->command == first;
  EXPECT_TRUE(held);
}

// ---- ids

TEST_F(Menus, EditCommandsTakeTheStandardIdsAndOthersCountFrom0x1101) {
  TempFolder folder;
  readInterface(folder, R"({"interface": {
      "commands": [{"message": "first"}, {"message": "cut"}, {"message": "copy"}, {"message": "paste"},
                   {"message": "selectall"}, {"message": "undo"}, {"message": "redo"}, {"message": "second"},
                   {"message": "quit"}, {"message": "checked", "flags": 16}],
      "menus": [{"id": "a", "commands": ["first", "cut", "copy", "paste", "selectall", "undo", "redo", "checked"]},
                {"id": "b", "commands": ["copy", "second", "quit"]}]}})");
  // Edit commands have fixed ids and use up no number of the running count. In menu "a" the count
  // gives 0x1101 to "first" and 0x1102 to "checked", the six between them taking none. In menu "b"
  // "copy" takes none either, so "second" gets 0x1103.
  const std::vector<std::pair<const char *, long>> ids = {{"first", 0x1101}, {"cut", 0x1003},   {"copy", 0x1004},
                                                          {"paste", 0x1005}, {"selectall", 0x1006}, {"undo", 0x1008},
                                                          {"redo", 0x1009}};
  for (auto &[name, id] : ids) {
    SCOPED_TRACE(name);
    EXPECT_EQ(itemOf(menu("a"), name)->id, id);
  }
  EXPECT_EQ(itemOf(menu("b"), "copy")->id, 0x1004);
  // "copy" stands in both menus with the same id, so the id alone does not tell the two items
  // apart. The lookup answers with the item of the menu read last.
  EXPECT_EQ(jmenuitem_fromid(0x1004), itemOf(menu("b"), "copy"));
  EXPECT_EQ(itemOf(menu("b"), "second")->id, 0x1103);
  short checked = 0;
  jm_getcheck(menu("a")->native, itemOf(menu("a"), "checked")->index, &checked);
  EXPECT_EQ(checked, 1);
  // Sets an id from outside the count. Afterwards jcommand_fromid must find the command under it,
  // which is why a taken id is refused below.
  jmenu_command_setid(gensym("quit"), 0x71756974);
  EXPECT_EQ(command("quit")->id, 0x71756974);
  EXPECT_EQ(jcommand_fromid(0x71756974), command("quit"));
  jmenu_command_setid(gensym("second"), 0x71756974);  // taken: nothing changes
  EXPECT_EQ(command("second")->id, 0x1103);
}

TEST_F(Menus, IdsKeepGrowingWhenEnumeratedItemsAreRebuilt) {
  auto *enumer = newEnumerator({"x"});
  readFixture("menus.json");
  // The id is saved as a number and not as an item pointer, because invalidating replaces the
  // enumerated items. The item has to be looked up again afterwards.
  const t_atom_long before = itemOf(menu("filemenu"), "recentfiles")->id;
  jmenu_command_invalidate(gensym("recentfiles"), nullptr, nullptr);
  _jmenuitem *after = itemOf(menu("filemenu"), "recentfiles");
  ASSERT_NE(after, nullptr);
  // The rebuilt item takes a fresh, higher id, so an id kept from before the rebuild does not name
  // the new item.
  EXPECT_GT(after->id, before);
  // Two fills come from reading the fixture, for "recentfiles" and "templates", and one from the
  // invalidation, which must not enumerate "templates" again.
  EXPECT_EQ(enumer->fills, 3);
}

// ---- enabling and running

TEST_F(Menus, UpdatecommandMinusOneKeepsTheStoredFlagZeroDisablesOtherEnables) {
  readFixture("menus.json");
  _jmenu *edit = menu("editmenu");
  _jmenuitem *copy = itemOf(edit, "copy");
  // Reads the native item on every call, so each check sees what the last update or enable call
  // did to the menu and not a remembered value.
  auto enabled = [&] { return jm_getitem(edit->native, copy->index)->enabled; };
  (*target->answers)["copy"] = 0;
  // The update asks the target about the command. The 0 it answers is also stored, which the next
  // step depends on.
  jmenu_update(edit, nullptr);
  EXPECT_EQ(enabled(), 0);
  target->answers->erase("copy");  // -1: the stored flag (now 0) holds
  jmenu_update(edit, nullptr);
  EXPECT_EQ(enabled(), 0);
  (*target->answers)["copy"] = 7;
  jmenu_update(edit, nullptr);
  EXPECT_EQ(enabled(), 1);
  // Enabling by name reaches the native item at once, with no jmenu_update in between. An unknown
  // command name gives -1.
  jmenu_command_enable(gensym("copy"), 0);
  EXPECT_EQ(enabled(), 0);
  EXPECT_EQ(jmenu_command_enable(gensym("nosuch"), 1), -1);
}

TEST_F(Menus, AChosenItemRunsInACommandContextWithTheWindowAndItsId) {
  readFixture("menus.json");
  Receiver *window = newReceiver();
  const long id = (long)itemOf(menu("filemenu"), "open")->id;
  // The window passed here has to come back as the object of the context that the target sees
  // while it handles the message. The id is appended to the message itself, as in "open 4353" for
  // id 0x1101.
  EXPECT_EQ(jmenu_process(id, &window->ob), 0);
  ASSERT_EQ(target->heard->size(), 1u);
  const Heard &h = target->heard->front();
  EXPECT_EQ(h.message, "open " + std::to_string(id));
  EXPECT_EQ(h.contextKind, 2);
  EXPECT_EQ(h.contextCode, 256);
  EXPECT_EQ(h.contextObject, &window->ob);
  // The target window is set only for the time of the call, so nothing may be left once the choice
  // has been processed.
  EXPECT_EQ(jmenu_gettargetwind(), nullptr);
  // An id that belongs to no item is refused with -1, the same answer as for an item whose target
  // does not exist.
  EXPECT_EQ(jmenu_process(0x7fff, nullptr), -1);
  // No receiver: nothing sent.
  EXPECT_EQ(jmenu_process((long)itemOf(menu("runmenu"), "nowhere")->id, nullptr), -1);
}

TEST_F(Menus, TargetsOwnerAndWindowReachTheWindowsObjects) {
  TempFolder folder;
  readInterface(folder, R"({"interface": {
      "commands": [{"message": "own", "target": "owner"}, {"message": "win", "target": "window"}],
      "menus": [{"id": "m", "commands": ["own", "win"]}]}})");
  Receiver *window = newReceiver();
  Receiver *owner = newReceiver();
  // The "owner" target is found through the window's associated object, while "window" means the
  // window itself. Each receiver must therefore hear exactly one of the two messages.
  window->assoc = &owner->ob;
  jmenu_process((long)itemOf(menu("m"), "own")->id, &window->ob);
  jmenu_process((long)itemOf(menu("m"), "win")->id, &window->ob);
  EXPECT_EQ(messages(owner).size(), 1u);
  EXPECT_EQ(messages(window).size(), 1u);
  EXPECT_EQ(messages(window)[0].rfind("win ", 0), 0u);
  // With no window there is nothing to find the owner from, so the message cannot be sent and the
  // result is -1.
  EXPECT_EQ(jmenu_process((long)itemOf(menu("m"), "own")->id, nullptr), -1);
}

TEST_F(Menus, ToggleSendsTheOppositeOfTheCheckMarkAndThenOptionsdirty) {
  // Bound to the symbol "zel", where "optionsdirty" is sent. The binding is removed by hand at the
  // end of the test, so that later tests do not reach this receiver through the symbol.
  Receiver *app = newReceiver("zel");
  readFixture("menus.json");
  _jmenu *edit = menu("editmenu");
  jmenu_process((long)itemOf(edit, "dark")->id, nullptr);  // starts checked (flag 0x10)
  jmenu_process((long)itemOf(edit, "quiet")->id, nullptr);  // flag 0x2: no optionsdirty
  // The value sent is the state wanted, not the one shown: "dark" was checked and sends 0, "quiet"
  // was unchecked and sends 1.
  EXPECT_EQ(messages(target), (std::vector<std::string>{"dark 0", "quiet 1"}));
  EXPECT_EQ(messages(app), (std::vector<std::string>{"optionsdirty"}));
  // From a toolbar without a menu item: nothing.
  target->heard->clear();
  jmenuitem_process(command("dark"), nullptr, 0, nullptr);
  EXPECT_TRUE(target->heard->empty());
  gensym("zel")->s_thing = nullptr;
}

TEST_F(Menus, AnItemShowingTheInverseLabelSendsInvmsgAndTheLabelComesBackOnRefresh) {
  readFixture("menus.json");
  _jmenu *edit = menu("editmenu");
  _jmenuitem *play = itemOf(edit, "play");
  // Inverting changes the shown text at once. From then on a choice follows the label, so the same
  // item with the same id sends "stop" instead of "play".
  jmenu_command_invert(gensym("play"), 1);
  EXPECT_EQ(texts(edit->native).back(), "Stop");
  jmenu_process((long)play->id, nullptr);
  EXPECT_EQ(messages(target).back(), "stop " + std::to_string(play->id));
  // The refresh takes the inversion back, so whoever wants the inverse label has to set it again
  // after each update.
  jmenu_update(edit, nullptr);
  EXPECT_EQ(texts(edit->native).back(), "Play");
  jmenu_process((long)play->id, nullptr);
  EXPECT_EQ(messages(target).back(), "play " + std::to_string(play->id));
}

TEST_F(Menus, EnumeratedItemsSendTextIdArgumentAndValue) {
  newEnumerator({"a", "b"});
  readFixture("menus.json");
  _jmenu *file = menu("filemenu");
  // The items vector counts from 0: the separator, "open", "a", then "b" at 3. The native menu
  // counts from 1, so the same item has index 4 there.
  _jmenuitem *b = (*file->items)[3];
  b->value = 9;
  jmenu_process((long)b->id, nullptr);
  command("recentfiles")->argument = gensym("arg");
  jmenu_process((long)b->id, nullptr);
  const std::string id = std::to_string(b->id);
  // The order is command, item text, id, argument, value. An unset argument is left out and no
  // placeholder is sent, so the value moves up by one. The argument is read from the command when
  // the item is chosen, which is why setting it after reading still counts.
  EXPECT_EQ(messages(target), (std::vector<std::string>{"recentfiles b " + id + " 9", "recentfiles b " + id + " arg 9"}));
}

TEST_F(Menus, SetstateWhileAChoiceIsPendingChangesNothing) {
  readFixture("menus.json");
  _jmenu *edit = menu("editmenu");
  // Marks a choice as pending. The state must stay as it is until the matching call with 0, and
  // setstate reports the refusal with -1.
  jmenu_inhibitupdates(1);
  EXPECT_EQ(jmenu_command_setstate(gensym("quiet"), 1), -1);
  jmenu_inhibitupdates(0);
  // Starts at 1 so that the 0 expected below can only come from jm_getcheck having written it.
  short checked = 1;
  jm_getcheck(edit->native, itemOf(edit, "quiet")->index, &checked);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(jmenu_command_setstate(gensym("quiet"), 1), 0);
  jm_getcheck(edit->native, itemOf(edit, "quiet")->index, &checked);
  EXPECT_EQ(checked, 1);
  long state = 0;
  jmenu_command_getstate(gensym("quiet"), &state);
  EXPECT_EQ(state, 1);
}

TEST_F(Menus, AttributeValuesKeepCheckMarksInStep) {
  TempFolder folder;
  readInterface(folder, R"({"interface": {
      "commands": [{"message": "size", "attributes": [{"name": "current", "type": "name"},
                                                      {"name": "position", "type": "index"}]}],
      "menus": [{"id": "sizes", "commands": ["size", "size", "size"]}]}})");
  _jmenu *m = menu("sizes");
  // The three items stand for one command and would all show the same text, so they get different
  // texts in the native menu. Native indexes start at 1.
  jm_settext(m->native, 1, "10");
  jm_settext(m->native, 2, "12");
  jm_settext(m->native, 3, "14");
  auto checks = [&] {
    std::string s;
    for (long i = 1; i <= 3; ++i) s += jm_getitem(m->native, i)->checked ? '1' : '0';
    return s;
  };
  // A "name" attribute marks the item whose text equals its value. Going from "12" to "14" clears
  // the second mark and sets the third, so "010" becomes "001".
  object_attr_setsym(command("size"), gensym("current"), gensym("12"));
  EXPECT_EQ(checks(), "010");
  object_attr_setsym(command("size"), gensym("current"), gensym("14"));
  EXPECT_EQ(checks(), "001");
  // An "index" attribute counts from 0, so 0 means the first item. It must leave the mark of the
  // "name" attribute alone, which gives "101" and not "100".
  object_attr_setlong(command("size"), gensym("position"), 0);
  EXPECT_EQ(checks(), "101");
}

// ---- menus

TEST_F(Menus, AnEnumeratingCommandWithFlag8FillsAGeneratedSubmenuReplacedOnTheNextEnumeration) {
  newEnumerator({"t1"});
  readFixture("menus.json");
  _jmenu *file = menu("filemenu");
  _jmenuitem *holder = itemOf(file, "templates");
  ASSERT_NE(holder, nullptr);
  // The id of a generated submenu is built from the menu's id, the command's name and "_submenu",
  // which makes it possible to look it up like any other menu.
  _jmenu *first = jmenu_lookup(gensym("filemenu_templates_submenu"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(holder->submenu, first);
  EXPECT_EQ(texts(first->native), (std::vector<std::string>{"t1"}));
  jmenu_command_invalidate(gensym("templates"), file, nullptr);
  // The submenu is looked up again because the first one has been replaced. The item that holds it
  // stays the same object, but both its submenu pointer and the native item's must point to the
  // new one.
  _jmenu *second = jmenu_lookup(gensym("filemenu_templates_submenu"));
  EXPECT_EQ(itemOf(file, "templates"), holder);
  EXPECT_EQ(holder->submenu, second);
  EXPECT_EQ(jm_getitem(file->native, holder->index)->submenu, second->native);
  EXPECT_EQ(texts(second->native), (std::vector<std::string>{"t1"}));
}

TEST_F(Menus, RemovingItemsInTheMiddleRenumbersTheLaterOnes) {
  auto *enumer = newEnumerator({"e1", "e2"});
  TempFolder folder;
  readInterface(folder, R"({"interface": {
      "commands": [{"message": "a"}, {"message": "list", "enumtarget": "enumer", "enummsg": "fill"},
                   {"message": "b"}, {"message": "c"}],
      "menus": [{"id": "m", "commands": ["a", "list", "b", "c"]}]}})");
  _jmenu *m = menu("m");
  EXPECT_EQ(texts(m->native), (std::vector<std::string>{"", "e1", "e2", "", ""}));
  // With no names left, the next enumeration removes "e1" and "e2" and puts nothing in their
  // place. "b" moves from 4 to 2 and "c" from 5 to 3.
  enumer->names->clear();
  jmenu_command_invalidate(gensym("list"), m, nullptr);
  ASSERT_EQ(jm_itemcount(m->native), 3);
  // Checks by the new number. If the stored indexes were not renumbered along with the native
  // items, later calls for "c" would still aim at 5, which no longer exists.
  jmenu_checkitem(m, 3, 1);
  EXPECT_EQ(jm_getitem(m->native, 3)->checked, 1);
  EXPECT_EQ((*m->items)[2]->command, command("c"));
  EXPECT_EQ((*m->items)[2]->index, 3);
}

TEST_F(Menus, AnUndefinedNameIsReportedAndSkipped) {
  zel::test::TestConsole console;
  TempFolder folder;
  readInterface(folder, R"({"interface": {"commands": [{"message": "a"}],
                            "menus": [{"id": "m", "commands": ["a", "ghost", "a"]}]}})");
  // Both "a" entries remain: a bad name drops only itself, and the same command may stand in a
  // menu twice.
  EXPECT_EQ(jm_itemcount(menu("m")->native), 2);
  const auto lines = consoleTexts(console);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("jmenu: ghost: reference to undefined command or submenu"), std::string::npos);
}

TEST_F(Menus, FolderMenusShowListedFilesSkipDotsAndEmptySubfoldersAndStopAtLoops) {
  fileformat_init();
  TempFolder folder;
  for (const char *sub : {"songs/empty", "songs/deep"}) std::filesystem::create_directories(folder.file(sub));
  folder.write("songs/a.txt", "x");
  folder.write("songs/.hidden.txt", "x");
  // The length is given because the content starts with a zero byte, where a plain C string would
  // end. The bytes are not text, so a listing of TEXT files leaves this one out.
  folder.write("songs/b.dat", std::string("\x00\x01\xff", 3));
  // The only file in this folder is not listed either, so the folder would give an empty submenu
  // and is left out.
  folder.write("songs/empty/c.dat", std::string("\x00\x01\xff", 3));
  folder.write("songs/deep/d.txt", "x");
  // A link from "deep" back to its own parent. Following it would list "songs" inside itself
  // without end, so "deep" may show only its text file.
  ASSERT_EQ(symlink(folder.file("songs").c_str(), folder.file("songs/deep/loop").c_str()), 0);
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.file("songs/a.txt").c_str(), &path, name), 0);
  TempFolder other;
  readInterface(other, R"({"interface": {"commands": [{"message": "files"}], "menus": [{"id": "m"}]}})");
  _jmenu *m = menu("m");
  t_hashtab *table = hashtab_new(0);
  jmenu_enumerate_path(m, command("files"), path, 0x7, nullptr, 1, table, "k");  // kind 1 lists TEXT
  std::vector<std::string> top = texts(m->native);
  // The order in which a folder's entries are read is not fixed, so the texts are sorted before
  // comparing.
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"a...", "deep"}));
  _jmenu *deep = nullptr;
  for (_jmenuitem *item : *m->items)
    if (item->submenu) deep = item->submenu;
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(texts(deep->native), (std::vector<std::string>{"d..."}));
  long type = 0;
  char file[MAX_FILENAME_CHARS];
  short where = 0;
  const _jmenuitem *first = (*m->items)[0];
  // The table filled during the enumeration leads from an item's id back to the file and its
  // folder. An id that was never entered gives a nonzero result.
  EXPECT_EQ(jmenu_enumerate_getfile(table, (long)first->id, &type, file, &where, nullptr), 0);
  EXPECT_EQ(where, path);
  EXPECT_NE(jmenu_enumerate_getfile(table, 0x7ffff, &type, file, &where, nullptr), 0);
  freeobject(reinterpret_cast<t_object *>(table));
}

TEST_F(Menus, AProxyPopupShowsTheNamesAndAnswersTheChosenIndex) {
  Receiver *owner = newReceiver();
  EXPECT_EQ(jmenu_proxy_popup(1, nullptr, &owner->ob, 0, 0), -1);  // no window
  Receiver *window = newReceiver();
  owner->wind = &window->ob;
  t_symbol *names[] = {gensym("a"), gensym("-"), gensym("(b"), gensym("c")};
  std::vector<std::string> seen;
  // The handler stands in for the user: it gets the finished JUCE menu and returns the id of the
  // chosen item, or 0 for no choice.
  jm_setpopuphandler([&](const juce::PopupMenu &m) {
    seen = shown(m);
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
      if (it.getItem().text == "c") return it.getItem().itemID;
    return 0;
  });
  // The answer is an index into names, counted from 0 with the separator included, so "c" is 3. A
  // leading "(" disables an item and is not shown, so "(b" appears as a disabled "b".
  EXPECT_EQ(jmenu_proxy_popup(4, names, &owner->ob, 10, 10), 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "-", "b (off)", "c"}));
  jm_setpopuphandler([](const juce::PopupMenu &) { return 0; });
  EXPECT_EQ(jmenu_proxy_popup(4, names, &owner->ob, 10, 10), -1);
  // The handler is set for the whole menu system and not for this test, so it has to be taken out
  // again.
  jm_setpopuphandler(nullptr);
}

// ---- the menu bar model

TEST_F(Menus, TheBarShowsTheApplicationMenuFirstAsZelAndSkipsUnderscoreLists) {
  readFixture("menus.json");
  ZelMenuModel *model = jm_getbar();
  EXPECT_EQ(model->getMenuBarNames(), juce::StringArray({"Zel", "File", "Edit", "Run"}));
  EXPECT_FALSE(model->getMenuBarNames().contains("<apple>"));
  TempFolder folder;
  readInterface(folder, R"({"interface": {"menus": [{"id": "hidden", "label": "Hidden"}],
                            "menubar": {"_menus": ["hidden"]}}})");
  t_dictionary *bar = nullptr;
  dictionary_getdictionary(jmenu_interface_getdictionary(), gensym("menubar"), reinterpret_cast<t_object **>(&bar));
  t_object *hidden = jmenubar_fromdictionary(bar, nullptr, gensym("_menus"));
  ASSERT_NE(hidden, nullptr);
  jm_insertmenu(menu("hidden")->native, -1);
  EXPECT_EQ(model->getNumMenus(), 3);
  // The object made by jmenubar_fromdictionary belongs to the caller, so the test frees it.
  freeobject(hidden);
}

// Reading the interface again frees the bar the first read made (the
// sanitizer run sees a leak otherwise) and shows the menus once.
TEST_F(Menus, ReadingTheInterfaceAgainReplacesTheBar) {
  ASSERT_EQ(readFixture("menus.json"), 0);
  ASSERT_NE(jmenu_interface_getmenubar(), nullptr);
  const juce::StringArray once = jm_getbar()->getMenuBarNames();
  ASSERT_EQ(readFixture("menus.json"), 0);
  EXPECT_NE(jmenu_interface_getmenubar(), nullptr);
  EXPECT_EQ(jm_getbar()->getMenuBarNames(), once) << jm_getbar()->getMenuBarNames().joinIntoString(",");
}

TEST_F(Menus, ConvertedMenusShowShortcutsFromTheItemsFlagsAndPlainItemsInPopups) {
  readFixture("menus.json");
  ZelMenuModel *model = jm_getbar();
  // The key mappings asked below belong to the command manager, which takes over the default keys
  // when the commands are registered. Without this step it would have no key for 0x1004.
  model->getCommandManager().registerAllCommandsForTarget(model);
  _jmenu *edit = menu("editmenu");
  jm_setitem(edit->native, itemOf(edit, "copy")->index, 0);
  // The last argument chooses between the menu bar (false) and a popup (true). The converted menu
  // is kept in a variable because the JUCE iterator refers to its items and does not copy them.
  const juce::PopupMenu bar = jm_jucemenu(edit->native, model, false);
  juce::PopupMenu::MenuItemIterator it(bar);
  ASSERT_TRUE(it.next());
  EXPECT_EQ(it.getItem().text, "Copy");
  EXPECT_EQ(it.getItem().itemID, 0x1004);
  EXPECT_FALSE(it.getItem().isEnabled);
  // An item tied to the command manager gets its shortcut text and its enabled state through it.
  // Popup items carry no manager and no shortcut text, as checked at the end.
  EXPECT_NE(it.getItem().commandManager, nullptr);
  const auto keys = model->getCommandManager().getKeyMappings()->getKeyPressesAssignedToCommand(0x1004);
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(keys[0], juce::KeyPress('c', juce::ModifierKeys::commandModifier, 'c'));
  const juce::PopupMenu popup = jm_jucemenu(edit->native, model, true);
  juce::PopupMenu::MenuItemIterator p(popup);
  ASSERT_TRUE(p.next());
  EXPECT_EQ(p.getItem().commandManager, nullptr);
  EXPECT_TRUE(p.getItem().shortcutKeyDescription.isEmpty());
}

TEST(LowLevelMenu, OutOfRangeIndexesAndFallbackIdsStayInTheirRange) {
  zel::test::ui::startGui();
  jmenu_init();
  t_jm *m = jm_new(nullptr, "m");
  jm_appenditem(m, "plain");
  // Native indexes run from 1 to the item count, so with one item 0, 2 and -1 are all out of
  // range. The calls must leave the menu as it is, which the text check below confirms.
  jm_setitem(m, 0, 0);
  jm_checkitem(m, 2, 1);
  jm_settext(m, -1, "x");
  // Filled beforehand so that the empty string proves that jm_gettext writes the buffer even for
  // an index that does not exist.
  char buf[8] = "junk";
  jm_gettext(m, 5, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  short c = 1;
  EXPECT_EQ(jm_getcheck(m, 9, &c), 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(texts(m), (std::vector<std::string>{"plain"}));
  jm_settext(m, 1, std::string(2000, 'x').c_str());
  jm_gettext(m, 1, buf, sizeof buf);
  EXPECT_STREQ(buf, "xxxxxxx");  // bounded by the caller's buffer
  std::set<int> ids;
  // The item has no command, so each conversion gives it a fallback id. Many rounds show that the
  // ids vary and still stay between kFirstBogusId and kLastBogusId.
  for (int i = 0; i < 1200; ++i) {
    const juce::PopupMenu converted = jm_jucemenu(m, nullptr, true);
    juce::PopupMenu::MenuItemIterator it(converted);
    ASSERT_TRUE(it.next());
    const int id = it.getItem().itemID;
    EXPECT_GE(id, kFirstBogusId);
    EXPECT_LE(id, kLastBogusId);
    ids.insert(id);
  }
  EXPECT_GT(ids.size(), 1u);
  jm_delete(m);
}

TEST(LowLevelMenu, TheModelRefusesAHundredAndFirstMenuAndShutdownRemovesIt) {
  zel::test::ui::startGui();
  jmenu_init();
  zel::test::TestConsole console;
  ZelMenuModel *model = jm_getbar();
  std::vector<t_jm *> made;
  // The model takes 100 menus. The last round of this loop is refused with a single console line,
  // and the count stays at 100.
  for (int i = 0; i < 101; ++i) {
    made.push_back(jm_new(nullptr, ("M" + std::to_string(i)).c_str()));
    jm_insertmenu(made.back(), 0);
  }
  EXPECT_EQ(model->getNumMenus(), 100);
  EXPECT_EQ(console.lines().size(), 1u);
  jm_shutdown();
  EXPECT_EQ(jm_current(), nullptr);
  // Shutdown removes the model but not the menus given to it. They still belong to the test,
  // including the refused one.
  for (t_jm *m : made) jm_delete(m);
}

// ---- toolbars

TEST_F(Menus, ToolbarItemsStandForCommandsMenusAndControls) {
  zel::test::TestConsole console;
  TempFolder folder;
  readInterface(folder, R"({"interface": {
      "commands": [{"message": "both"}, {"message": "gate", "target": "tgt"}],
      "menus": [{"id": "both", "commands": ["gate"]}, {"id": "nodefault", "defaultcommand": "absent", "flags": 8}],
      "controls": [{"id": "knob", "classname": "dial", "length": 5}, {"id": "knob", "classname": "slider",
                    "enabler": "gate"}, {"id": "nameless"}],
      "commandgroups": [{"id": "g", "commands": ["both"]}],
      "toolbars": [{"id": "main", "commands": ["both", "nodefault", "knob", "nothing"]}, {"id": "empty", "commands": []}],
      "toolbargroups": [{"id": "grp", "toolbar": "main"}, {"toolbar": "noid"}]}})");
  std::vector<_jtoolbaritem *> items;
  // The lambda captures nothing so that it can be passed as a plain function pointer; the vector
  // travels through the void pointer. Returning 0 lets the walk go on to the next item.
  jtoolbar_funall(jtoolbar_lookup(gensym("main")), [](_jtoolbaritem *i, void *d) {
    static_cast<std::vector<_jtoolbaritem *> *>(d)->push_back(i);
    return 0L;
  }, &items);
  // "nothing" names no command, menu or control, yet it still takes up an item of the toolbar.
  ASSERT_EQ(items.size(), 4u);
  // A name is tried as a command before it is tried as a menu, so "both" ends up with no menu
  // although one of that id exists.
  EXPECT_EQ(items[0]->command, command("both"));
  EXPECT_EQ(items[0]->menu, nullptr);
  EXPECT_EQ(items[1]->menu, menu("nodefault"));
  EXPECT_EQ(items[1]->command, nullptr);
  // The default command of this menu is not defined, so a click has nothing to run and is reported
  // on the console.
  jtoolbaritem_processclick(items[1], nullptr, nullptr, 0, 0, 0);
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0].text, "click, but no command object!");
  _jcontrol *knob = jcontrol_lookup(gensym("knob"));
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->classname, gensym("slider"));
  EXPECT_EQ(items[2]->control, knob);
  (*target->answers)["gate"] = 0;
  // The control has no receiver of its own here: its status comes from the "gate" command, whose
  // target answers 0. Starting at 1 shows that the value was really written.
  long enabled = 1;
  jtoolbaritem_getstatus(items[2], nullptr, nullptr, &enabled);
  EXPECT_EQ(enabled, 0);
  _jcommand *gate = command("gate");
  // Defines "gate" anew while the control points to it. The command must be updated in place, or
  // the control's enabler would point to an object that is gone.
  jcommand_new(gensym("gate"), nullptr, gensym("unbound"), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(knob->enablercommand, gate);
  // A control needs a class name and a toolbar at least one entry; definitions lacking these make
  // nothing that can be looked up.
  EXPECT_EQ(jcontrol_lookup(gensym("nameless")), nullptr);
  EXPECT_EQ(jtoolbar_lookup(gensym("empty")), nullptr);
  EXPECT_EQ(jcommandgroup_contains(gensym("g"), gensym("both")), 1);
  EXPECT_EQ(jcommandgroup_contains(gensym("nogroup"), gensym("both")), 0);
  EXPECT_NE(jtoolbargroup_lookup(gensym("grp")), nullptr);
}

// ---- the shipped file

TEST_F(Menus, TheShippedInterfaceFileLoadsCleanly) {
  zel::test::TestConsole console;
  zel::test::LogCapture log;
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  // The interface file is found relative to the fixtures folder, so without the environment
  // variable the test has to run from the folder that contains "tests".
  const std::string file = std::string(fixtures ? fixtures : "tests/fixtures") + "/../../resources/interfaces/zelinterface.json";
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
  ASSERT_EQ(jmenu_interface_fromfile(name, path), 0);
  EXPECT_TRUE(console.lines().empty());
  const std::string logged = log.take();
  // A duplicate definition is logged under this name, so finding it means that the file defines
  // some command twice. The log is passed on as the failure text to show which one.
  EXPECT_EQ(logged.find("jcommand_new"), std::string::npos) << logged;
  jmenu_command_setid(gensym("quit"), 0x71756974);
  jmenu_command_setid(gensym("about"), 0x61626f75);
  jmenu_command_setid(gensym("preferences"), 0x70726566);
  EXPECT_EQ(jcommand_fromid(0x71756974), command("quit"));
  EXPECT_EQ(jcommand_fromid(0x61626f75), command("about"));
  EXPECT_EQ(jcommand_fromid(0x70726566), command("preferences"));
  EXPECT_NE(menu("modifymenu"), nullptr);
  ASSERT_NE(menu("boxinletmenu"), nullptr);
  // Each item of the inlet menu is a section that asks the view for its items.
  ASSERT_EQ(menu("boxinletmenu")->items->size(), 2u);
  for (_jmenuitem *item : *menu("boxinletmenu")->items) {
    ASSERT_NE(item->command, nullptr);
    EXPECT_FALSE(isEmpty(item->command->enummsg)) << item->command->message->s_name;
  }
  // Every menu the file defines for the bar is in it, Help last.
  EXPECT_EQ(jm_getbar()->getMenuBarNames(),
            juce::StringArray({"Zel", "File", "Edit", "Options", "Debug", "Extras", "Window", "Help"}));
  // The key of Preferences is Ctrl+, (the file escapes the comma, which a
  // plain JSON "," would read back as a comma atom, not as a text).
  EXPECT_EQ(command("preferences")->shortcut.kind, 1);
  EXPECT_EQ(command("preferences")->shortcut.key, ',');
  EXPECT_NE(menu("patchercontextmenu_box"), nullptr) << "the box context menu";
}

}  // namespace

namespace {

TEST_F(Menus, AWatchedFolderThatChangesIsEnumeratedAgain) {
  auto *enumer = newEnumerator({"f"});
  TempFolder folder;
  TempFolder watched;
  ASSERT_TRUE(watched.write("a.txt", "x"));
  readInterface(folder, R"({"interface": {
      "commands": [{"message": "folder", "enumtarget": "enumer", "enummsg": "fill"}],
      "menus": [{"id": "m", "commands": ["folder"]}]}})");
  // The file name serves only to get the path id of the folder around it, which is what the
  // command watches.
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(watched.file("a.txt").c_str(), &path, name), 0);
  jcommand_watchpath(command("folder"), path, nullptr);
  EXPECT_EQ(jcommand_iswatchingpath(command("folder"), path), 1);
  // Reading the definition has already filled the menu, so the checks count from here and not from
  // zero.
  const long before = enumer->fills;
  // What the kernel's watcher sends a second after the folder changed.
  t_object *watcher = command("folder")->pathwatchers->front();
  // Sends the notification directly, so the test need not wait for the watcher. The path id is
  // widened through intptr_t because the message takes its arguments in pointer size.
  object_method(watcher, gensym("filechanged"), const_cast<char *>(""), (void *)(intptr_t)path);
  EXPECT_EQ(enumer->fills, before + 1);
  EXPECT_EQ(texts(menu("m")->native), (std::vector<std::string>{"f"}));
  jmenu_inhibitupdates(1);  // a choice is pending: the items stay
  object_method(watcher, gensym("filechanged"), const_cast<char *>(""), (void *)(intptr_t)path);
  jmenu_inhibitupdates(0);
  // Checked after updates are allowed again: the change reported while the choice was pending is
  // not enumerated on release either.
  EXPECT_EQ(enumer->fills, before + 1);
}

}  // namespace
