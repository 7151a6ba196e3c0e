// Typing boxes in a real window: a double click opens a new object box for
// typing, Return makes the object; inserting a box at a point; the keys
// that end an edit, and what ending one hands on.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "objects/message/internals.h"
#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/TextfieldComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/patcherview/gesture/key_heard.h"
#include "tests/patcherview/gesture/program_text.h"
#include "zel/host/msgdebug.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/object_attr.h"
#include "zel/patcherview.h"
#include "zel/preferences.h"
#include "zel/textfield.h"

namespace zel::test::gesture {
namespace {

namespace nb = zel::patcherview::neighbours;

class Typing : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    // The built-in classes, so that typed object boxes hold real objects.
    zel_internals_init();
    text_ = std::make_unique<ProgramText>();
    preferences_setlong("patchingmechanics", 0);
  }
  void TearDown() override {
    GestureTest::TearDown();
    text_.reset();
    preferences_setlong("patchingmechanics", 1);
  }
  // Frees the view, its client and the patcher, for the next row.
  void reset() {
    GestureTest::TearDown();
    client_ = nullptr;
    view_ = nullptr;
    patcher_ = nullptr;
    preferences_setlong("patchingmechanics", 0);
  }
  // Shows the patcher unlocked in a window that has the input focus.
  void showFocused() {
    show();
    auto *top = canvas().getTopLevelComponent();
    ui::setInputFocus(ui::xWindowOf(*top));
    ui::pumpUntil([&] { return top->getPeer() && top->getPeer()->isFocused(); }, 5000);
  }
  std::vector<t_object *> objectBoxes() {
    std::vector<t_object *> out;
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b))
      if (object_classname(b) == gensym("newobj")) out.push_back(b);
    return out;
  }
  static std::string textOf(t_object *box) {
    t_object *field = jbox_get_textfield(box);
    char *t = nullptr;
    if (field) object_method(field, gensym("gettextptr"), &t, nullptr);
    return t ? t : "";
  }
  juce::TextEditor *editorOf(t_object *b) {
    auto *tf = viewOf(b) ? viewOf(b)->getTextField() : nullptr;
    return tf ? tf->getEditor() : nullptr;
  }
  // Keys through the window's peer, to whatever has the keyboard focus.
  bool key(int code, int mods = 0, juce::juce_wchar ch = 0) {
    return ui::keyPress(canvas(), juce::KeyPress(code, juce::ModifierKeys(mods), ch));
  }
  void type(const std::string &s) {
    for (char c : s) key(c == ' ' ? juce::KeyPress::spaceKey : (int)c, 0, (juce::juce_wchar)c);
  }
  void doubleClick(double x, double y) {
    click(x, y);
    click(x, y);
  }
  t_object *insertAt(double x, double y) {
    return patcherview_inserttextobj_autocomplete(viewObject(), 0, nullptr, t_pt{x, y}, 0);
  }
  // An object box typed and entered at the point, not selected.
  t_object *typedBox(double x, double y, const std::string &text) {
    t_object *b = insertAt(x, y);
    if (!b) return nullptr;
    type(text);
    key(juce::KeyPress::returnKey);
    settle();
    const auto boxes = objectBoxes();
    canvas().getSelectedBoxSet().deselectAll();
    return boxes.empty() ? nullptr : boxes.back();
  }

  std::unique_ptr<ProgramText> text_;
};

TEST_F(Typing, ADoubleClickOpensAnObjectBoxThatReturnMakesIntoItsObjectAndTwoUndosTakeBack) {
  patcher();
  showFocused();
  doubleClick(200, 150);
  auto boxes = objectBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  double x = 0, y = 0;
  jbox_get_patching_position(boxes[0], &x, &y);
  EXPECT_DOUBLE_EQ(x, 200);
  EXPECT_DOUBLE_EQ(y, 150);
  juce::TextEditor *ed = editorOf(boxes[0]);
  ASSERT_NE(ed, nullptr);
  EXPECT_TRUE(ed->isEmpty());
  EXPECT_TRUE(ed->hasKeyboardFocus(false));
  EXPECT_TRUE(selectedBoxes().empty());

  type("+ 1");
  EXPECT_EQ(ed->getText(), "+ 1");
  key(juce::KeyPress::returnKey);
  settle();
  boxes = objectBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  t_object *made = boxes[0];
  EXPECT_EQ(textOf(made), "+ 1");
  ASSERT_NE(jbox_get_object(made), nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(made)), gensym("+"));
  EXPECT_EQ(jbox_numinlets(made), 2);
  EXPECT_EQ(jbox_numoutlets(made), 1);
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{made});
  EXPECT_EQ(editorOf(made), nullptr);
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);

  jpatchercontroller_undo(controller());
  settle();
  boxes = objectBoxes();
  ASSERT_EQ(boxes.size(), 1u) << "the first undo takes back the text";
  EXPECT_EQ(textOf(boxes[0]), "");
  jpatchercontroller_undo(controller());
  settle();
  EXPECT_TRUE(objectBoxes().empty()) << "the second removes the box";
  EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

TEST_F(Typing, InsertingAtAPointWritesItWithTwoDecimalsAndOpensAnEmptyEditor) {
  patcher();
  showFocused();
  t_object *b = insertAt(10.257, 20);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(objectBoxes(), std::vector<t_object *>{b});
  double x = 0, y = 0;
  jbox_get_patching_position(b, &x, &y);
  EXPECT_DOUBLE_EQ(x, 10.26);
  EXPECT_DOUBLE_EQ(y, 20);
  juce::TextEditor *ed = editorOf(b);
  ASSERT_NE(ed, nullptr);
  EXPECT_TRUE(ed->isEmpty());
  EXPECT_EQ(canvas().getCurrentEditBox(), viewOf(b));
  // A second insertion ends the first edit; the untouched box stays empty.
  t_atom text;
  atom_setsym(&text, gensym("metro 10"));
  t_object *second = patcherview_inserttextobj_autocomplete(viewObject(), 1, &text, t_pt{100, 100}, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(editorOf(b), nullptr);
  ASSERT_NE(editorOf(second), nullptr);
  EXPECT_EQ(editorOf(second)->getText(), "metro 10");
  EXPECT_EQ(editorOf(second)->getCaretPosition(), 8);
}

TEST_F(Typing, WithShiftAndPatchingMechanicsTheInsertedBoxIsConnectedToTheSelectedBox) {
  struct Row {
    const char *what;
    long mechanics;
    bool shift, presentation;
    size_t cords;
  } rows[] = {
      {"shift, mechanics on", 1, true, false, 1},
      {"no shift", 1, false, false, 0},
      {"mechanics off", 0, true, false, 0},
      {"in presentation", 1, true, true, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    patcher();
    t_object *source = box(100, 40, 60, 20, 1, 1, R"(,"presentation":1)");
    showFocused();
    object_attr_setlong(viewObject(), gensym("presentation"), row.presentation);
    settle();
    t_atom a;
    atom_setobj(&a, source);
    canvas().setSelectedBoxes(1, &a);
    ASSERT_EQ(selectedBoxes().size(), 1u);
    preferences_setlong("patchingmechanics", row.mechanics);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(row.shift ? SHIFT : 0);
    t_object *b = insertAt(100, 120);
    juce::ModifierKeys::currentModifiers = {};
    ASSERT_NE(b, nullptr);
    const auto made = cords();
    ASSERT_EQ(made.size(), row.cords);
    if (!made.empty()) {
      EXPECT_EQ(jpatchline_get_box1(made[0]), source);
      EXPECT_EQ(jpatchline_get_box2(made[0]), b);
    }
    reset();
  }
}

// A view freed while a typed box is still open leaves the model as it is:
// the box is not made again beneath the canvas that is going.
TEST_F(Typing, FreeingTheViewWhileABoxIsEditedKeepsTheBoxAndMakesNothing) {
  patcher();
  showFocused();
  t_object *b = insertAt(40, 40);
  ASSERT_NE(b, nullptr);
  const t_atom_long serial = jpatchercontroller_topserialnumber(controller());
  type("+ 5");
  t_object *held = jbox_get_object(b);
  freeobject(&view_->ob);
  view_ = nullptr;
  EXPECT_EQ(objectBoxes(), std::vector<t_object *>{b});
  EXPECT_EQ(jbox_get_object(b), held);
  EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), serial);
}

// ---- keys in the editor

TEST_F(Typing, ShiftReturnEndsLikeReturnThenPassesShiftNToTheCanvasWithPatchingMechanics) {
  for (long mechanics : {0L, 1L}) {
    SCOPED_TRACE(mechanics);
    patcher();
    showFocused();
    preferences_setlong("patchingmechanics", mechanics);
    ASSERT_NE(insertAt(50, 50), nullptr);
    type("+ 2");
    KeyHeard heard;
    key(juce::KeyPress::returnKey, SHIFT);
    settle();
    const auto boxes = objectBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(textOf(boxes[0]), "+ 2");
    EXPECT_EQ(editorOf(boxes[0]), nullptr);
    EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{boxes[0]});
    // The canvas reports each key it is given to the kernel's key objects.
    bool shiftN = false;
    for (const std::string &line : heard.lines) shiftN |= line.rfind("down 78 ", 0) == 0;
    EXPECT_EQ(shiftN, mechanics == 1);
    reset();
  }
}

TEST_F(Typing, TabEndsTheEditWithoutSelecting) {
  patcher();
  showFocused();
  ASSERT_NE(insertAt(50, 50), nullptr);
  type("t");
  key(juce::KeyPress::tabKey);
  settle();
  const auto boxes = objectBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(textOf(boxes[0]), "t");
  EXPECT_EQ(editorOf(boxes[0]), nullptr);
  EXPECT_TRUE(selectedBoxes().empty());
}

TEST_F(Typing, AnEditThatChangesNothingRecordsNoUndoStep) {
  patcher();
  showFocused();
  t_object *b = typedBox(50, 50, "+ 3");
  ASSERT_NE(b, nullptr);
  const t_atom_long serial = jpatchercontroller_topserialnumber(controller());
  t_object *held = jbox_get_object(b);
  ASSERT_TRUE(viewOf(b)->beginEdit(nullptr));
  key(juce::KeyPress::returnKey);
  settle();
  EXPECT_EQ(objectBoxes(), std::vector<t_object *>{b}) << "the box is not made again";
  EXPECT_EQ(jbox_get_object(b), held);
  EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), serial);
}

// A second click on a selected box opens its text for typing and leaves
// nothing selected; a press on another box ends the edit, which remakes
// the object from the new text, and selects the pressed box.
TEST_F(Typing, ASecondClickEditsTheBoxWithNothingSelectedAndAPressElsewhereEndsTheEdit) {
  patcher();
  showFocused();
  preferences_setlong("selecttextonclick_patching", 0);
  t_object *b = typedBox(50, 50, "+ 1");
  t_object *other = typedBox(50, 150, "t b");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(other, nullptr);
  auto centre = [](t_object *box) {
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return juce::Point<double>(r.x + r.width / 2, r.y + r.height / 2);
  };
  const auto at = centre(b), elsewhere = centre(other);
  click(at.x, at.y);
  settle();
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{b});
  EXPECT_EQ(editorOf(b), nullptr) << "the first click only selects";
  click(at.x, at.y);
  settle();
  juce::TextEditor *ed = editorOf(b);
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(canvas().getCurrentEditBox(), viewOf(b));
  EXPECT_TRUE(selectedBoxes().empty());
  ed->selectAll();
  type("* 7");
  click(elsewhere.x, elsewhere.y);
  settle();
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{other});
  std::vector<std::string> texts;
  for (t_object *box : objectBoxes()) texts.push_back(textOf(box));
  EXPECT_THAT(texts, testing::UnorderedElementsAre("* 7", "t b"));
  for (t_object *box : objectBoxes()) {
    ASSERT_NE(jbox_get_object(box), nullptr);
    if (textOf(box) == "* 7") EXPECT_EQ(object_classname(jbox_get_object(box)), gensym("*"));
  }
}

// Locking the view while a box is edited ends the edit: what was typed
// becomes the box's object, and no editor stays open in the locked view.
TEST_F(Typing, LockingTheViewWhileABoxIsEditedEndsTheEditAndKeepsTheText) {
  patcher();
  showFocused();
  ASSERT_NE(insertAt(50, 50), nullptr);
  type("+ 2");
  object_attr_setlong(viewObject(), gensym("locked"), 1);
  settle();
  if (!patcherview_get_locked(viewObject())) GTEST_SKIP() << "this program's views keep their lock";
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  const auto boxes = objectBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(editorOf(boxes[0]), nullptr);
  EXPECT_EQ(textOf(boxes[0]), "+ 2");
  ASSERT_NE(jbox_get_object(boxes[0]), nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(boxes[0])), gensym("+"));
}

// While the message debugger steps through a trace it holds execution:
// Delete leaves the selected box and a click on it opens no editor.
TEST_F(Typing, WhileTheDebuggerStepsDeleteAndTextEditingWait) {
  patcher();
  showFocused();
  preferences_setlong("selecttextonclick_patching", 0);
  t_object *b = typedBox(50, 50, "+ 1");
  ASSERT_NE(b, nullptr);
  t_rect r{};
  jbox_get_patching_rect(b, &r);
  click(r.x + r.width / 2, r.y + r.height / 2);
  settle();
  ASSERT_EQ(selectedBoxes(), std::vector<t_object *>{b});
  zel::msgdebug::state().stepping.store(1);
  click(r.x + r.width / 2, r.y + r.height / 2);
  settle();
  EXPECT_EQ(editorOf(b), nullptr);
  key(juce::KeyPress::deleteKey);
  settle();
  zel::msgdebug::state().stepping.store(0);
  EXPECT_EQ(objectBoxes(), std::vector<t_object *>{b});
  key(juce::KeyPress::deleteKey);
  settle();
  EXPECT_TRUE(objectBoxes().empty()) << "once it goes on, Delete deletes";
}

}  // namespace
}  // namespace zel::test::gesture
