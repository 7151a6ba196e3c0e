// The Edit menu in a patcher window: cut, copy, paste, clear, duplicate,
// undo, redo and lock through the window's keys and the view's commands,
// with the bytes on the X clipboard, and the rules that enable them.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>

#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/TextfieldComponent.h"
#include "patcherview/patcherview_commands.h"
#include "tests/patcherview/view/view_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/temp_folder.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jwind_internal.h"
#include "zel/attribute.h"
#include "zel/jmenu.h"
#include "zel/jpatchline.h"
#include "zel/jsonreader.h"
#include "zel/loader.h"
#include "zel/systemclip.h"

namespace {

using namespace zel::test::view;
namespace ui = zel::test::ui;

// Looks up the id of a folder for the file calls that take a path id. A path that does not resolve
// gives 0, so no error is reported here.
short folderId(const std::string &folder) {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  return path_frompathname(folder.c_str(), &path, name) == 0 ? path : 0;
}

std::string clipboardText() { return juce::SystemClipboard::getTextFromClipboard().toStdString(); }

// Puts the text as another part of the program does, through JUCE.
void put(const std::string &text) {
  juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(text.c_str()));
  // The text read back is dropped. This read and the pump after it both finish before the caller
  // asks a view about the clipboard.
  juce::SystemClipboard::getTextFromClipboard();
  ui::pump(40);
}

// Parses JSON text into a dictionary, or gives null when the text is not a JSON object. The reader
// is freed before the result is returned, so the dictionary stands on its own, and the caller
// frees it with freeobject.
t_dictionary *parsed(const std::string &text) {
  t_jsonreader *r = jsonreader_new();
  t_atom v;
  // The atom starts as a long so that a parse which stores nothing fails the type check below. The
  // parser's own error result is not looked at.
  atom_setlong(&v, 0);
  jsonreader_parse(r, text.c_str(), &v);
  freeobject(reinterpret_cast<t_object *>(r));
  return v.a_type == atomtype_obj ? static_cast<t_dictionary *>(atom_getobj(&v)) : nullptr;
}

// Gives the length of the array under the key, or -1 when the dictionary is null or the key holds
// no array. A missing array can thus be told from an empty one, which gives 0.
long arraySize(t_dictionary *d, const char *key) {
  t_object *array = nullptr;
  if (!d || dictionary_getatomarray(d, gensym(key), &array) != KERR_NONE || !array) return -1;
  return (long)atomarray_getsize(reinterpret_cast<t_atomarray *>(array));
}

// The smallest box a patcher can hold. The box header must stay the first member, because the
// object calls receive its address and hand it back as a Cell.
struct Cell {
  t_jbox box;
};

// What the cells were sent by the Edit menu: "bcopy" and the view.
std::vector<std::pair<std::string, t_object *>> &cellHeard() {
  // The list lives as long as the program, so entries from an earlier test are still in it. A test
  // that counts them clears it first.
  static std::vector<std::pair<std::string, t_object *>> heard;
  return heard;
}

// A box object counting its loadbangs.
long &loadbangs() {
  // Also kept from test to test; the test that reads it sets it to 0 just before the step it
  // measures.
  static long n = 0;
  return n;
}

// Registers the "pvcell" class on the first call and returns the same class afterwards. It has to
// run before any JSON that names the class is turned into boxes.
t_class *cellClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "pvcell", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          // The class is found again by the name the constructor was called with, since a lambda
          // used as a plain function pointer cannot capture k.
          auto *x = static_cast<Cell *>(object_alloc(class_findbyname(gensym("box"), s)));
          // A box that cannot be set up is freed and null is returned, so no half-built cell
          // reaches the patcher.
          if (jbox_new(&x->box.ob, zel::patcher::boxClassFlags(class_findbyname(gensym("box"), s)), argc, argv) !=
              KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          // The cell is its own object: the box does not wrap a second one.
          x->box.object = &x->box.ob;
          // This outlet is number 0, the source end of the cord that twoJoined makes. It exists
          // before the box is declared ready.
          outlet_new(&x->box.ob, nullptr);
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](Cell *x) { jbox_free(&x->box.ob); }), sizeof(Cell), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin);
    // The two edit messages change nothing and note only their name and the view they were given.
    // A test can then tell that the message reached the box while the clipboard stayed as it was.
    // The type atomtype_cant lets the view pointer arrive as a raw argument and not as an atom.
    class_addmethod(k, zel::asMethod(+[](Cell *, t_object *view) { cellHeard().push_back({"bcut", view}); }), "bcut",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Cell *, t_object *view) { cellHeard().push_back({"bcopy", view}); }),
                    "bcopy", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Cell *) { ++loadbangs(); }), "loadbang", 0);
    // The "box" namespace is also where the constructor above looks the class up, so the two names
    // must agree.
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// The application object with the one preference a paste reads.
struct PasteApp {
  // The object header comes first, because its address is what gets stored as the application
  // object.
  t_object ob;
  long loadbangonpaste;
};

t_class *pasteAppClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvpasteapp", nullptr, nullptr, sizeof(PasteApp), nullptr, 0);
    // The attribute is bound to the field by its offset, so a change made by name shows up
    // directly in loadbangonpaste.
    class_addattr(k, attr_offset_new("loadbangonpaste", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(PasteApp, loadbangonpaste)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The fixture for the tests below. It loads the real menu description, so that keys pressed in a
// window and the texts of menu items go through the menus the program uses. A test usually builds
// a patcher with twoJoined, acts through key, send or marquee, and then compares box ids, counts
// and the clipboard.
class EditMenu : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
    // The resources are found relative to the fixtures:
    // "tests/fixtures/../../resources/interfaces" is "resources/interfaces". Without the variable
    // the tests therefore have to run from the folder that holds both "tests" and "resources".
    const std::string interfaces = std::string(fixtures ? fixtures : "tests/fixtures") + "/../../resources/interfaces";
    zel::uikit::menus::jmenu_init();
    // The menu description is read between jmenu_init and jmenu_startup. A failure here keeps the
    // test body from running, but TearDown still runs.
    ASSERT_EQ(jmenu_interface_fromfile("zelinterface.json", folderId(interfaces)), 0);
    jmenu_startup();
  }
  void TearDown() override {
    // The views and patchers go first, while the menus they refer to still exist.
    ViewTest::TearDown();
    jm_shutdown();
  }
  // An unlocked patcher with two placeholder boxes joined by a cord, shown.
  t_patcherview *twoJoined() {
    t_object *p = patcher();
    a = cell(p, "obj-1", 100, 100);
    b = cell(p, "obj-2", 100, 200);
    connect(p, a, b);
    // Unlocking comes before the view is made, so the canvas takes editing gestures from the
    // start.
    object_attr_setlong(p, gensym("locked"), 0);
    t_patcherview *v = shown(p);
    // Keys and mouse events are sent to the window, so it has to be on screen first. A null view
    // is passed on for the test's own check.
    if (v) ui::pumpUntil([&] { return windowOf(v)->isShowing(); });
    return v;
  }
  // A box of one inlet and one outlet at a fixed size.
  static t_object *cell(t_object *p, const char *id, double x, double y) {
    // Registers the class that the JSON below names.
    cellClass();
    char json[256];
    std::snprintf(json, sizeof json, R"({"box":{"zelclass":"pvcell","id":"%s","patching_rect":[%g,%g,60,30]}})", id,
                  x, y);
    return zel::test::newObjectFromJson(p, json);
  }
  static ZelTopLevelWindow *windowOf(t_patcherview *v) { return reinterpret_cast<t_jwind *>(v->window)->window; }
  static juce::Component &content(t_patcherview *v) { return *v->canvas->getContentComponent(); }
  // Turns patcher coordinates into content pixels through the view's own zoom controller. Tests
  // can then give positions in the same numbers as patching_rect.
  static juce::Point<int> at(t_patcherview *v, double x, double y) {
    return v->canvas->getZoomController().canvasToContent(x, y);
  }
  // A press on empty canvas, a drag in steps with the button held, a release.
  static void marquee(t_patcherview *v, double x1, double y1, double x2, double y2) {
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // The pointer is brought to the starting point before the button goes down.
    ui::mouseMove(content(v), at(v, x1, y1));
    ui::mouseDown(content(v), at(v, x1, y1), left);
    // Sends the drag as four equal steps, the last one at the end point. From 80, 80 to 180, 240
    // they are 105, 120, then 130, 160, then 155, 200, then 180, 240.
    for (int i = 1; i <= 4; ++i)
      ui::mouseDown(content(v), at(v, x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4), left);
    ui::mouseUp(content(v), at(v, x2, y2));
    settle();
  }
  static void key(t_patcherview *v, char c, int mods = juce::ModifierKeys::commandModifier) {
    // The character serves as both the key code and the text of the key. The press goes to the
    // window and not to the view, so the path from key to command is tested as well.
    ui::keyPress(*windowOf(v), juce::KeyPress(c, mods, (juce::juce_wchar)c));
    settle();
  }
  // Asks the view whether a command can be used now. The answer is the method's return value,
  // which comes back as a pointer and is narrowed to a long; the scratch value is not read.
  static long enabled(t_patcherview *v, const char *command) {
    t_atom_long scratch = 0;
    return (long)(intptr_t)object_method(&v->ob, gensym("updatecommand"), gensym(command), &scratch);
  }
  // A command as the command layer sends it.
  static void send(t_patcherview *v, const char *command) {
    t_atom rv;
    // The message goes straight to the view, past the window's keys. A test can thus see what the
    // command itself does when it is sent at a bad moment.
    object_method_typed(&v->ob, gensym(command), 0, nullptr, &rv);
    settle();
  }
  static long boxCount(t_object *p) {
    long n = 0;
    for (t_object *x = jpatcher_get_firstobject(p); x; x = jbox_get_nextobject(x)) ++n;
    return n;
  }
  static long cordCount(t_object *p) {
    long n = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
    return n;
  }
  // The ids come in the patcher's own box order, so comparing two of these lists checks the order
  // as well as the names.
  static std::vector<std::string> ids(t_object *p) {
    std::vector<std::string> out;
    for (t_object *x = jpatcher_get_firstobject(p); x; x = jbox_get_nextobject(x)) out.push_back(jbox_get_id(x)->s_name);
    return out;
  }
  static long selectedBoxes(t_patcherview *v) {
    long n = 0;
    t_atom *atoms = nullptr;
    // The canvas allocates the array and the caller has to free it.
    v->canvas->getSelectedBoxes(&n, &atoms);
    sysmem_freeptr(atoms);
    return n;
  }
  // Replaces the selection and does not add to it. An empty list leaves nothing selected.
  static void select(t_patcherview *v, std::vector<t_object *> boxes) {
    std::vector<t_atom> atoms;
    for (t_object *x : boxes) atoms.push_back(obj(x));
    v->canvas->setSelectedBoxes((long)atoms.size(), atoms.data());
  }
  // Finds the text an item shows at present. It goes from the command to the menus that hold it,
  // and from there to the first matching item that has a native menu. The answer is "?" when there
  // is no such item, so that case differs from an item with empty text.
  static std::string itemText(const char *command) {
    _jcommand *c = jcommand_lookup(gensym(command));
    if (!c || !c->menus) return "?";
    for (_jmenu *m : *c->menus)
      for (_jmenuitem *item : *m->items)
        if (item->command == c && item->menu && item->menu->native)
          if (t_jm *shown = jm_getitem(item->menu->native, item->index)) return shown->text ? shown->text->s_name : "";
    return "?";
  }
  // An object box with a text, "obj-9".
  static t_object *words(t_patcherview *v) {
    // The cells are made without a text, so tests that edit text use this box. It lies at 300,
    // 300, clear of both cells and of the marquees.
    t_object *made = zel::test::newObjectFromJson(
        v->patcher, R"({"box":{"zelclass":"newobj","text":"hello world","id":"obj-9","patching_rect":[300,300,80,20]}})");
    settle();
    return made;
  }
  // The upper and the lower cell, set by twoJoined. The patcher owns them, so the pointers must
  // not be used once their box has been cut or cleared.
  t_object *a = nullptr;
  t_object *b = nullptr;
};

TEST_F(EditMenu, CopyPasteUndoAndRedoThroughTheWindowsKeys) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  t_object *p = v->patcher;
  // The cells cover 100 to 160 across and 100 to 230 down, so this marquee encloses both.
  marquee(v, 80, 80, 180, 240);
  ASSERT_EQ(selectedBoxes(v), 2);
  // Replaces whatever the clipboard held, so text from an earlier copy cannot pass for the result
  // of this one.
  put("nothing yet");
  key(v, 'c');
  t_dictionary *d = parsed(clipboardText());
  ASSERT_NE(d, nullptr) << clipboardText();
  EXPECT_EQ(arraySize(d, "boxes"), 2);
  // The cord is copied too, as both of its ends are in the selection.
  EXPECT_EQ(arraySize(d, "lines"), 1);
  EXPECT_TRUE(dictionary_hasentry(d, gensym("appversion")));
  EXPECT_TRUE(dictionary_hasentry(d, gensym("styles")));
  t_symbol *space = nullptr;
  dictionary_getsym(d, gensym("classnamespace"), &space);
  EXPECT_EQ(space, gensym("box"));
  freeobject(reinterpret_cast<t_object *>(d));

  // Taken before the paste, so that the new boxes can be picked out by their ids.
  const std::vector<std::string> before = ids(p);
  key(v, 'v');
  ASSERT_EQ(boxCount(p), 4);
  EXPECT_EQ(cordCount(p), 2);
  std::vector<std::string> pasted;
  for (const std::string &id : ids(p))
    if (std::find(before.begin(), before.end(), id) == before.end()) pasted.push_back(id);
  ASSERT_EQ(pasted.size(), 2u);
  std::vector<double> ys;
  for (const std::string &id : pasted) {
    t_object *x = jpatcher_getboxfromid(p, gensym(id.c_str()));
    t_rect r;
    jbox_get_patching_rect(x, &r);
    // The paste moves the copies by 15 both ways: 100 becomes 115 across, and 100 and 200 become
    // 115 and 215 down.
    EXPECT_EQ(r.x, 115);
    ys.push_back(r.y);
    EXPECT_TRUE(v->canvas->boxComponentFromBox(x)->isSelected()) << id;
  }
  // Sorted so that the check does not depend on the order in which the boxes were pasted.
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(ys, (std::vector<double>{115, 215}));
  // Two and not four: the pasted boxes replace the originals as the selection.
  EXPECT_EQ(selectedBoxes(v), 2);

  // A single undo takes back both boxes and their cord, so the paste counts as one step.
  key(v, 'z');
  EXPECT_EQ(ids(p), before);
  EXPECT_EQ(cordCount(p), 1);
  key(v, 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
  // The boxes brought back are looked up by id and not by pointer. Redo has to restore the same
  // ids, not merely the same number of boxes.
  std::vector<std::string> again = ids(p);
  EXPECT_EQ(again.size(), 4u);
  for (const std::string &id : pasted) EXPECT_NE(std::find(again.begin(), again.end(), id), again.end()) << id;
  EXPECT_EQ(cordCount(p), 2);
}

TEST_F(EditMenu, CutDuplicateAndClearFromTheKeys) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  t_object *p = v->patcher;
  select(v, {a});
  key(v, 'd');
  EXPECT_EQ(boxCount(p), 3) << "duplicate";
  // Selects the original again, because duplicating leaves the copy selected. The count goes from
  // 2 to 3, then to 2 after the cut and to 1 after the clear.
  select(v, {a});
  key(v, 'x');
  EXPECT_EQ(boxCount(p), 2) << "cut";
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-1")), nullptr);
  select(v, {b});
  send(v, "clr");
  settle();
  EXPECT_EQ(boxCount(p), 1) << "clear";
}

// The rectangle of the one box made since the ids were taken.
std::vector<double> rectOfNew(t_object *p, const std::vector<std::string> &before) {
  // Stays empty when there is no new box, so a comparison with four numbers then fails.
  std::vector<double> r;
  for (t_object *x = jpatcher_get_firstobject(p); x; x = jbox_get_nextobject(x)) {
    if (std::find(before.begin(), before.end(), jbox_get_id(x)->s_name) != before.end()) continue;
    EXPECT_TRUE(r.empty()) << "one new box";
    double rect[4] = {0, 0, 0, 0};
    // The rectangle is read as four doubles in the order x, y, width, height, which lets a test
    // compare it with a plain list.
    jbox_get_patching_rect(x, reinterpret_cast<t_rect *>(rect));
    r.assign(rect, rect + 4);
  }
  return r;
}

TEST_F(EditMenu, DuplicatingTwiceWithoutMovingCascadesBy15EachTime) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  t_object *p = v->patcher;
  // The marquee ends at 150 down, above the second cell at 200, so it takes in only the first.
  marquee(v, 80, 80, 180, 150);
  ASSERT_EQ(selectedBoxes(v), 1);
  std::vector<std::string> before = ids(p);
  key(v, 'd');
  EXPECT_EQ(rectOfNew(p, before), (std::vector<double>{115, 115, 60, 30}));
  EXPECT_EQ(selectedBoxes(v), 1) << "the copy is selected";
  // Taken again so that the first copy now counts as old and only the second is reported.
  before = ids(p);
  key(v, 'd');
  // The second copy starts from the first, which is still selected: 115 and 15 make 130.
  EXPECT_EQ(rectOfNew(p, before), (std::vector<double>{130, 130, 60, 30}));
  EXPECT_EQ(boxCount(p), 4);
}

// The copies dragged 40 right sit 55 right of and 15 below the box they
// copy; the next copies repeat that distance from the moved ones.
TEST_F(EditMenu, DuplicatingCopiesThatWereDraggedRepeatsTheDistance) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  t_object *p = v->patcher;
  select(v, {a});
  std::vector<std::string> before = ids(p);
  key(v, 'd');
  ASSERT_EQ(rectOfNew(p, before), (std::vector<double>{115, 115, 60, 30}));
  before = ids(p);
  const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
  // The press lands on the middle of the copy: 115 and half of 60 is 145, and 115 and half of 30
  // is 130.
  ui::mouseMove(content(v), at(v, 145, 130));
  ui::mouseDown(content(v), at(v, 145, 130), left);
  for (int i = 1; i <= 4; ++i) ui::mouseDown(content(v), at(v, 145 + 10 * i, 130), left);
  ui::mouseUp(content(v), at(v, 185, 130));
  settle();
  t_object *moved = nullptr;
  // Among the ids taken after the duplicate, the one that is neither of the first two cells
  // belongs to the copy.
  for (const std::string &id : before)
    if (id != "obj-1" && id != "obj-2") moved = jpatcher_getboxfromid(p, gensym(id.c_str()));
  ASSERT_NE(moved, nullptr);
  double r[4] = {0, 0, 0, 0};
  jbox_get_patching_rect(moved, reinterpret_cast<t_rect *>(r));
  ASSERT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{155, 115, 60, 30})) << "dragged 40 right";
  ASSERT_EQ(selectedBoxes(v), 1);
  key(v, 'd');
  // The copy stands at 155, 115 and its source at 100, 100, so the distance is 55 and 15. Added to
  // 155 and 115 that gives 210 and 130, and once more gives 265 and 145.
  EXPECT_EQ(rectOfNew(p, before), (std::vector<double>{210, 130, 60, 30}));
  before = ids(p);
  key(v, 'd');
  EXPECT_EQ(rectOfNew(p, before), (std::vector<double>{265, 145, 60, 30})) << "and again from the new copies";
}

TEST_F(EditMenu, DuplicatingWhileABoxsTextIsEditedEndsTheEditingAndCopiesThatBox) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  t_object *p = v->patcher;
  ASSERT_NE(words(v), nullptr);
  // The plain cell is selected before the editing starts. A copy of it would land at 115, 115,
  // while a copy of the edited box lands at 315, 315, so the position tells which box was used.
  select(v, {a});
  t_atom id = sym("obj-9");
  object_method_typed(&v->ob, gensym("begineditbox"), 1, &id, nullptr);
  settle();
  ASSERT_NE(v->canvas->getCurrentEditBox(), nullptr);
  const std::vector<std::string> before = ids(p);
  // As X delivers Ctrl+D: the key 'd' with the control character 4.
  ui::keyPress(*windowOf(v), juce::KeyPress('d', juce::ModifierKeys::commandModifier, (juce::juce_wchar)4));
  settle();
  EXPECT_EQ(v->canvas->getCurrentEditBox(), nullptr) << "the editing ended";
  const std::vector<double> r = rectOfNew(p, before);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], 315);
  EXPECT_EQ(r[1], 315);
  for (t_object *x = jpatcher_get_firstobject(p); x; x = jbox_get_nextobject(x))
    if (std::find(before.begin(), before.end(), jbox_get_id(x)->s_name) == before.end()) {
      EXPECT_EQ(object_classname(x), gensym("newobj"));
      t_object *field = jbox_get_textfield(x);
      ASSERT_NE(field, nullptr);
      // Reads the text from the copy's own field, to show that the words were carried over along
      // with the box.
      const char *text = static_cast<const char *>(object_method(field, gensym("getptr")));
      EXPECT_STREQ(text ? text : "", "hello world");
    }
  EXPECT_EQ(boxCount(p), 4) << "only the edited box was copied";
}

TEST_F(EditMenu, UndoIsDisabledWithAnEmptyStackAndNamesTheTopStep) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  // The view is asked about the command before the item's text is read, here and after the paste.
  // The plain "Undo" then stands for an empty stack and "Undo Paste" for the step on top.
  EXPECT_EQ(enabled(v, "undo"), 0);
  EXPECT_EQ(itemText("undo"), "Undo");
  select(v, {a});
  key(v, 'c');
  key(v, 'v');
  EXPECT_EQ(enabled(v, "undo"), 1);
  EXPECT_EQ(itemText("undo"), "Undo Paste");
  EXPECT_EQ(enabled(v, "redo"), 0);
}

TEST_F(EditMenu, EnableRulesOfTheCanvas) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  select(v, {a});
  EXPECT_EQ(enabled(v, "copy"), 1);
  EXPECT_EQ(enabled(v, "cut"), 1);
  EXPECT_EQ(enabled(v, "copyattributes"), 1);
  EXPECT_EQ(enabled(v, "clr"), 1);
  select(v, {a, b});
  EXPECT_EQ(enabled(v, "copyattributes"), 0) << "the copy rule answers 2";
  EXPECT_EQ(enabled(v, "transform_object"), 1) << "both of one class";
  // A box that is not a "pvcell", so the next selection mixes two classes.
  t_object *other = box(v->patcher, 300, 100, 40, 20);
  settle();
  select(v, {a, other});
  EXPECT_EQ(enabled(v, "transform_object"), 0);
  select(v, {});
  EXPECT_EQ(enabled(v, "copy"), 0);
  EXPECT_EQ(enabled(v, "clr"), 0);

  put("{\"attributes\" : {\"color\" : 1}}");
  EXPECT_EQ(enabled(v, "paste"), 0) << "attributes alone do not paste on the canvas";
  // An empty list of boxes is enough to enable paste, so the rule does not depend on how many
  // boxes the clipboard holds.
  put("{\"boxes\" : []}");
  EXPECT_EQ(enabled(v, "paste"), 1);
}

TEST_F(EditMenu, WhileABoxsTextIsEdited) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(words(v), nullptr);
  t_atom id = sym("obj-9");
  object_method_typed(&v->ob, gensym("begineditbox"), 1, &id, nullptr);
  settle();
  ASSERT_NE(v->canvas->getCurrentEditBox(), nullptr);
  t_atom caret;
  // Placing the caret leaves no text highlighted, which is why cut and copy are off below. Clear
  // and duplicate do not need a highlight.
  atom_setlong(&caret, 0);
  object_method_typed(&v->ob, gensym("seteditboxcaretposition"), 1, &caret, nullptr);
  EXPECT_EQ(enabled(v, "cut"), 0);
  EXPECT_EQ(enabled(v, "copy"), 0);
  EXPECT_EQ(enabled(v, "clr"), 1);
  EXPECT_EQ(enabled(v, "dup"), 1);
  // The same text is refused by the canvas when no box is being edited. Here it counts as ordinary
  // text, and the answers for the two clipboards are the reverse of the canvas's.
  put("{\"attributes\" : {\"color\" : 1}}");
  EXPECT_EQ(enabled(v, "paste"), 1) << "text pastes into the box";
  put("{\"boxes\" : []}");
  EXPECT_EQ(enabled(v, "paste"), 0) << "a fragment does not";
}

TEST_F(EditMenu, TextEditMessages) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(words(v), nullptr);
  select(v, {a});
  // No box has this id. The request must neither start an edit nor disturb the selection.
  t_atom missing = sym("obj-99");
  object_method_typed(&v->ob, gensym("begineditbox"), 1, &missing, nullptr);
  EXPECT_EQ(v->canvas->getCurrentEditBox(), nullptr);
  EXPECT_EQ(selectedBoxes(v), 1) << "the selection stays";

  t_atom id = sym("obj-9");
  object_method_typed(&v->ob, gensym("begineditbox"), 1, &id, nullptr);
  settle();
  BoxComponent *edited = v->canvas->getCurrentEditBox();
  ASSERT_NE(edited, nullptr);
  // Starting an edit empties the selection, unlike the failed request above.
  EXPECT_EQ(selectedBoxes(v), 0);
  juce::TextEditor *ed = edited->getTextField()->getEditor();
  ASSERT_NE(ed, nullptr);
  t_atom caret;
  atom_setlong(&caret, 2);
  object_method_typed(&v->ob, gensym("seteditboxcaretposition"), 1, &caret, nullptr);
  EXPECT_EQ(ed->getCaretPosition(), 2);
  t_atom region[2];
  atom_setlong(region, 0);
  // An end of -1 stands for the end of the text, so the whole of it is highlighted.
  atom_setlong(region + 1, -1);
  object_method_typed(&v->ob, gensym("seteditboxhighlightedregion"), 2, region, nullptr);
  EXPECT_EQ(ed->getHighlightedRegion(), juce::Range<int>(0, ed->getTotalNumChars()));
  // Without this check, an editor with no text would also pass the comparison above.
  EXPECT_GT(ed->getTotalNumChars(), 0);
}

TEST_F(EditMenu, AFocusedDialogTextFieldDisablesCopyAndPaste) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  select(v, {a});
  put("{\"boxes\" : []}");
  // Both commands are on before the field takes the focus, so the zeros below come from the focus
  // and not from the selection or the clipboard.
  ASSERT_EQ(enabled(v, "copy"), 1);
  ASSERT_EQ(enabled(v, "paste"), 1);
  juce::TextEditor field;
  ui::showOnDesktop(field, {600, 600, 200, 30});
  field.grabKeyboardFocus();
  ui::pumpUntil([&] { return field.hasKeyboardFocus(false); });
  EXPECT_EQ(enabled(v, "copy"), 0);
  EXPECT_EQ(enabled(v, "paste"), 0);
}

TEST_F(EditMenu, ALockedViewWithoutAFocusedBoxDisablesCut) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  select(v, {a});
  ASSERT_EQ(enabled(v, "cut"), 1);
  object_attr_setlong(v->patcher, gensym("locked"), 1);
  settle();
  // Locking empties the selection, so the box is selected again. The answer 0 then does not come
  // from an empty selection.
  select(v, {a});
  EXPECT_EQ(enabled(v, "cut"), 0);
  long decided = 0;
  // Asks the focused-box rule directly. It sets decided to 1 even though no box has the focus, so
  // it settles the answer itself.
  patcherview_focusedbox_menu_enable(&v->ob, gensym("bcut"), &decided);
  EXPECT_EQ(decided, 1);
}

TEST_F(EditMenu, ACommandDuringATransactionDoesNothing) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  t_object *p = v->patcher;
  select(v, {a});
  t_object *controller = jpatcher_get_controller(p);
  jpatchercontroller_begintransaction(controller, "drag");
  // Read after the transaction has begun, so an update caused by beginning it is not counted.
  const t_atom_long updates = v->commandupdates;
  send(v, "dup");
  EXPECT_EQ(boxCount(p), 2);
  EXPECT_EQ(v->commandupdates, updates) << "no update scheduled";
  jpatchercontroller_endtransaction(controller);
  // The same command works once the transaction has ended, which shows that the transaction was
  // what held it back.
  send(v, "dup");
  EXPECT_EQ(boxCount(p), 3);
  EXPECT_GT(v->commandupdates, updates);
}

// An owner that handles "copy" successfully but leaves the result 0.
struct QuietOwner {
  t_object ob;
  long heard;
};

t_class *quietOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvquietowner", nullptr, nullptr, sizeof(QuietOwner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](QuietOwner *x, t_symbol *, long, t_atom *, t_atom *rv) -> t_zel_err {
                      ++x->heard;
                      // The method succeeds, but the 0 in the result says that the owner did not
                      // take the command.
                      if (rv) atom_setlong(rv, 0);
                      return KERR_NONE;
                    }),
                    "copy", atomtype_gimmeback, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(EditMenu, AnOwnerLeavingTheResultZeroDoesNotStopTheView) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  auto *owner = static_cast<QuietOwner *>(object_alloc(quietOwnerClass()));
  // The owner is attached by hand, and detached again before it is freed, so the view never holds
  // a pointer to a freed object.
  v->owner = &owner->ob;
  select(v, {a});
  put("before");
  send(v, "copy");
  EXPECT_EQ(owner->heard, 1);
  EXPECT_NE(clipboardText(), "before") << "the view's own copy ran";
  v->owner = nullptr;
  freeobject(&owner->ob);
}

TEST_F(EditMenu, LockTogglesEditingAndEmptiesTheSelection) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  object_attr_setlong(v->patcher, gensym("locked"), 1);
  settle();
  ASSERT_EQ(v->locked, 1);
  marquee(v, 80, 80, 180, 240);
  EXPECT_EQ(selectedBoxes(v), 0) << "a locked canvas takes no marquee";
  key(v, 'e');
  EXPECT_EQ(v->locked, 0);
  marquee(v, 80, 80, 180, 240);
  EXPECT_EQ(selectedBoxes(v), 2);
  key(v, 'e');
  EXPECT_EQ(v->locked, 1);
  EXPECT_EQ(selectedBoxes(v), 0);
  // With "noedit" set, the lock command itself is no longer available.
  object_attr_setlong(v->patcher, gensym("noedit"), 1);
  EXPECT_EQ(enabled(v, "lock"), 0);
}

// A document opened the way the application opens files starts locked;
// "lock" (Ctrl+E) is what makes its canvas take editing gestures.
TEST_F(EditMenu, APatcherOpenedFromAFileStartsLockedAndLockUnlocksIt) {
  // The file names "pvcell", so the class has to be registered before the file is loaded.
  cellClass();
  zel::test::TempFolder folder;
  ASSERT_TRUE(folder.write("opened.zelpat", R"({"patcher":{"rect":[50,50,600,500],"boxes":[)"
                                            R"({"box":{"zelclass":"pvcell","id":"obj-1","patching_rect":[100,100,60,30]}},)"
                                            R"({"box":{"zelclass":"pvcell","id":"obj-2","patching_rect":[100,200,60,30]}}],)"
                                            R"("lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}}]}})"));
  auto *p = static_cast<t_object *>(fileload("opened.zelpat", folderId(folder.path())));
  ASSERT_NE(p, nullptr);
  object_method(p, gensym("vis"));  // as the Open command and the recent files do
  settle();
  auto *v = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(p));
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->canvas, nullptr);
  ui::pumpUntil([&] { return windowOf(v)->isShowing(); });
  settle();
  // The view's own flag and the patcher's attribute are checked together, here and after
  // unlocking, because the two have to agree.
  EXPECT_EQ(v->locked, 1);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  marquee(v, 80, 80, 180, 240);
  EXPECT_EQ(selectedBoxes(v), 0) << "the opened document takes no marquee";
  EXPECT_EQ(enabled(v, "lock"), 1);
  key(v, 'e');
  EXPECT_EQ(v->locked, 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 0);
  marquee(v, 80, 80, 180, 240);
  EXPECT_EQ(selectedBoxes(v), 2);
  key(v, 'd');
  EXPECT_EQ(boxCount(p), 4) << "an unlocked document edits";
  key(v, 'e');
  EXPECT_EQ(v->locked, 1);
  EXPECT_EQ(selectedBoxes(v), 0);
  // This patcher did not come from the fixture's helper, so the test frees it itself.
  freeobject(p);
  settle();
}

TEST_F(EditMenu, WithTextBeingEditedTheCommandsActOnTheText) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(words(v), nullptr);
  t_atom id = sym("obj-9");
  object_method_typed(&v->ob, gensym("begineditbox"), 1, &id, nullptr);
  settle();
  t_atom region[2];
  atom_setlong(region, 0);
  // The range from 0 to 5 covers "hello" in "hello world".
  atom_setlong(region + 1, 5);
  object_method_typed(&v->ob, gensym("seteditboxhighlightedregion"), 2, region, nullptr);
  put("before");
  send(v, "copy");
  EXPECT_EQ(clipboardText(), "hello");
  const long boxes = boxCount(v->patcher);
  send(v, "cut");
  EXPECT_EQ(boxCount(v->patcher), boxes) << "no box is cut";
  juce::TextEditor *ed = v->canvas->getCurrentEditBox()->getTextField()->getEditor();
  EXPECT_EQ(ed->getText(), " world");
  // The cut left the caret at the start of " world", so pasting "hello" there restores the full
  // text.
  send(v, "paste");
  EXPECT_EQ(ed->getText(), "hello world");
  EXPECT_EQ(boxCount(v->patcher), boxes);
}

TEST_F(EditMenu, AFocusedBoxOfALockedViewGetsTheBoxMessage) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  object_attr_setlong(v->patcher, gensym("locked"), 1);
  settle();
  BoxComponent *view = v->canvas->boxComponentFromBox(a);
  ASSERT_NE(view, nullptr);
  // A JUCE component has to accept keyboard focus before it can take it.
  view->setWantsKeyboardFocus(true);
  view->grabKeyboardFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return view->hasKeyboardFocus(false); }));
  EXPECT_EQ(enabled(v, "copy"), 1) << "the box has a method of the name";
  cellHeard().clear();
  put("before");
  send(v, "copy");
  ASSERT_EQ(cellHeard().size(), 1u);
  // The view turns the "copy" command into the box message "bcopy" and passes itself along.
  EXPECT_EQ(cellHeard()[0].first, "bcopy");
  EXPECT_EQ(cellHeard()[0].second, &v->ob);
  EXPECT_EQ(clipboardText(), "before") << "the selection is not copied";
}

TEST_F(EditMenu, AContextualPastePlacesTheClipboardAtTheRightClick) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  select(v, {a, b});
  send(v, "copy");
  ui::mouseDown(content(v), at(v, 300.4, 250.6), juce::ModifierKeys::rightButtonModifier);
  ui::mouseUp(content(v), at(v, 300.4, 250.6));
  settle();
  const std::vector<std::string> before = ids(v->patcher);
  // With whole coordinates switched on, the click at 300.4, 250.6 has to give a corner at 300,
  // 251.
  object_attr_setchar(v->patcher, gensym("integercoordinates"), 1);
  // This argument asks for a paste at the last right click, in place of the usual offset of 15.
  t_atom arg = sym("contextualpaste");
  t_atom rv;
  object_method_typed(&v->ob, gensym("paste"), 1, &arg, &rv);
  settle();
  // The smallest x and y of the new boxes give the top left corner of the pasted group. That
  // corner, and not each single box, is what lands on the click.
  double left = 1e9, top = 1e9;
  long made = 0;
  for (const std::string &id : ids(v->patcher)) {
    if (std::find(before.begin(), before.end(), id) != before.end()) continue;
    t_rect r;
    jbox_get_patching_rect(jpatcher_getboxfromid(v->patcher, gensym(id.c_str())), &r);
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    ++made;
  }
  EXPECT_EQ(made, 2);
  EXPECT_EQ(left, 300);
  EXPECT_EQ(top, 251);
}

TEST_F(EditMenu, EveryCommandIsRefusedWhileMappingIsEnabled) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  select(v, {a});
  v->ismappingenabled = 1;
  // A known text, so that a copy which was not refused would show on the clipboard.
  put("before");
  send(v, "copy");
  send(v, "cut");
  send(v, "dup");
  send(v, "clr");
  v->ismappingenabled = 0;
  EXPECT_EQ(clipboardText(), "before");
  EXPECT_EQ(boxCount(v->patcher), 2);
}

TEST_F(EditMenu, NewFromTheClipboardMakesAnUntitledDirtyPatcher) {
  auto *app = static_cast<PasteApp *>(object_alloc(pasteAppClass()));
  // The symbol "zel" carries the application object. The old one is kept and put back before the
  // test's own is freed.
  t_object *wasApp = gensym("zel")->s_thing;
  gensym("zel")->s_thing = &app->ob;
  {
    t_patcherview *v = twoJoined();
    ASSERT_NE(v, nullptr);
    select(v, {a, b});
    send(v, "copy");
  }
  // Set to 0 after the source patcher is built, so only the new patcher's boxes are counted: two
  // boxes, two loadbangs.
  loadbangs() = 0;
  t_object *clip = static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard")));
  ASSERT_NE(clip, nullptr);
  object_method(clip, gensym("newfrom"));
  freeobject(clip);
  settle();
  // The new patcher is reached through the front window and its view, so this also checks that it
  // was brought to the front.
  t_object *front = jwind_gettopwindow();
  t_object *view = front ? jwind_getassoc(front) : nullptr;
  t_object *p = view ? patcherview_get_patcher(view) : nullptr;
  ASSERT_NE(p, nullptr);
  // Handed to the fixture, which frees it with the other patchers.
  patchers_.push_back(p);
  EXPECT_EQ(boxCount(p), 2);
  EXPECT_EQ(cordCount(p), 1);
  EXPECT_EQ(loadbangs(), 2) << "the pasted objects got their loadbang";
  EXPECT_EQ(app->loadbangonpaste, 0) << "the preference is put back";
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 0);
  EXPECT_NE(jpatchercontroller_haschanges(jpatcher_get_controller(p)), 0) << "closing asks to save it";
  EXPECT_NE(patcherview_get_visible(view), 0);
  t_symbol *name = object_attr_getsym(p, gensym("name"));
  ASSERT_NE(name, nullptr);
  // Only the start of the name is compared, so whatever follows "Untitled" does not matter.
  EXPECT_EQ(std::string(name->s_name).rfind("Untitled", 0), 0u) << name->s_name;
  EXPECT_STREQ(jpatchercontroller_topundoname(jpatcher_get_controller(p)), "New From Clipboard");
  gensym("zel")->s_thing = wasApp;
  freeobject(&app->ob);
}

// An owner that takes "showmappings" and says so.
struct MappingOwner {
  t_object ob;
  t_object *heardFor;
  long heard;
};

t_class *mappingOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvmappingowner", nullptr, nullptr, sizeof(MappingOwner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](MappingOwner *x, t_symbol *, long, t_atom *, t_atom *rv) -> t_zel_err {
                      ++x->heard;
                      // A result of 1 says that the owner took the command, unlike the quiet owner
                      // above.
                      if (rv) atom_setlong(rv, 1);
                      return KERR_NONE;
                    }),
                    "showmappings", atomtype_gimmeback, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(EditMenu, ShowMappingsSentToATabViewActsOnTheMainView) {
  t_object *p = patcher();
  t_patcherview *main = make(p);
  t_patcherview *tab = make(p);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(tab, nullptr);
  TestWindow *w = testWindow();
  // The tab is placed in a window whose associated view is the main one. That link is how a
  // command sent to the tab can find the main view.
  w->assoc = &main->ob;
  // The tab's own window comes back before the view is freed.
  t_object *own = tab->window;
  tab->window = &w->ob;
  auto *mainOwner = static_cast<MappingOwner *>(object_alloc(mappingOwnerClass()));
  auto *tabOwner = static_cast<MappingOwner *>(object_alloc(mappingOwnerClass()));
  main->owner = &mainOwner->ob;
  tab->owner = &tabOwner->ob;
  const t_atom_long mainUpdates = main->commandupdates;
  send(tab, "showmappings");
  EXPECT_EQ(mainOwner->heard, 1);
  EXPECT_EQ(tabOwner->heard, 0);
  EXPECT_GT(main->commandupdates, mainUpdates) << "the main view's update";
  tab->window = own;
  main->owner = tab->owner = nullptr;
  freeobject(&mainOwner->ob);
  freeobject(&tabOwner->ob);
}

TEST_F(EditMenu, AHiddenCommandShowsOnlyThroughTheToolbarAdditionsWithTheLists) {
  t_object *p = patcher();
  t_patcherview *v = make(p);
  ASSERT_NE(v, nullptr);
  t_atom hidden = sym("dup");
  ASSERT_NE(jcommandgroup_new(gensym("patchereditor_hidden"), 1, &hidden), nullptr);
  // The patcher's own lists now disagree with the defaults: they add the hidden "dup" and remove
  // the ordinary "copy".
  object_method(p, gensym("includetoolbaritem"), gensym("dup"));
  object_method(p, gensym("excludetoolbaritem"), gensym("copy"));
  // The last argument says whether the patcher's lists count. With 0 only the hidden group
  // decides; with 1 the lists override it for "dup" and "copy", while "paste", which is in
  // neither, stays visible.
  auto visible = [&](const char *command, long uselists) {
    return (long)(intptr_t)object_method(&v->ob, gensym("toolbarcommandvisible"), gensym(command),
                                         (void *)(intptr_t)uselists);
  };
  EXPECT_EQ(visible("dup", 0), 0);
  EXPECT_EQ(visible("dup", 1), 1) << "the additions show it";
  EXPECT_EQ(visible("copy", 0), 1);
  EXPECT_EQ(visible("copy", 1), 0) << "the exclusions hide it";
  EXPECT_EQ(visible("paste", 1), 1);
}

TEST_F(EditMenu, TheReferenceItemNamesTheOneSelectedBox) {
  t_patcherview *v = twoJoined();
  ASSERT_NE(v, nullptr);
  // The Edit menu's "undo" item stands in for the Reference item.
  select(v, {a});
  EXPECT_EQ(patcherview_referenceitem_enable(&v->ob, gensym("undo"), "Reference"), 1);
  EXPECT_EQ(itemText("undo"), "Open pvcell Reference");
  select(v, {a, b});
  // The item is still enabled for two boxes but its text is not rewritten. The text seen below is
  // left from the call with one box, so the order of the two halves matters.
  EXPECT_EQ(patcherview_referenceitem_enable(&v->ob, gensym("undo"), "Reference"), 1);
  EXPECT_EQ(itemText("undo"), "Open pvcell Reference") << "two boxes leave the text";
}

}  // namespace
