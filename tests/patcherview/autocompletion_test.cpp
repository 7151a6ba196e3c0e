// Typing into an object box in a real window: the completion list under
// the editor, the keys it takes while it shows, and the width fix at the
// end of the edit with and without Option.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/interfaces.h"
#include "objects/message/internals.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/AutoCompletionComponent.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/TextfieldComponent.h"
#include "tests/patcherview/canvas_testing.h"
#include "zel/eventcontext.h"
#include "zel/nametab.h"
#include "zel/textfield.h"
#include "zel/userhistory.h"

namespace zel::test::canvas {
namespace {

std::string textOf(t_object *box) {
  t_object *field = jbox_get_textfield(box);
  char *t = nullptr;
  if (field) object_method(field, gensym("gettextptr"), &t, nullptr);
  return t ? t : "";
}

// A stand-in application object holding the "autofixwidth" preference.
struct Preferences {
  t_object ob;
  char autofixwidth;
};
t_object *newPreferences() {
  static t_class *c = [] {
    t_class *k = class_new("acprefs", nullptr, nullptr, sizeof(Preferences), nullptr, 0);
    class_addattr(k, attr_offset_new("autofixwidth", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(Preferences, autofixwidth)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

const char *const kNames[] = {"zqpack", "zqpak", "zqpanel"};

class ObjectBoxTyping : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    zel_internals_init();
    jpatchercontroller_initclass();
    for (const char *n : kNames) nametab_add(gensym(n), gensym("zqpackfile"), nullptr, nullptr);
    juce::ModifierKeys::currentModifiers = {};
    // The program's text field service, which fits boxes to their text.
    set_textfield_interface(&zelapp::textfield);
  }
  void TearDown() override {
    juce::ModifierKeys::currentModifiers = {};
    set_textfield_interface(nullptr);
    if (prefs_) {
      gensym("zel")->s_thing = savedZel_;
      freeobject(prefs_);
    }
    CanvasTest::TearDown();
  }
  // An unlocked view with one object box, its window focused and the box's
  // text open for editing (all of it selected).
  BoxComponent *editing(t_object **box, double width = 80) {
    t_object *p = patcher();
    *box = boxOfClass(p, "newobj", 30, 30, width, 22, R"(,"text":"+ 10")");
    view(p);
    setLong("locked", 0);
    settle();
    ui::setInputFocus(ui::xWindowOf(*window_));
    ui::pumpUntil([&] { return window_->getPeer() && window_->getPeer()->isFocused(); }, 5000);
    BoxComponent *b = viewOf(*box);
    if (!b || !b->beginEdit(nullptr)) return nullptr;
    return b->getTextField()->getEditor() ? b : nullptr;
  }
  void type(const juce::String &s) {
    for (auto c : s) {
      const int code = c == ' ' ? juce::KeyPress::spaceKey : (int)c;
      ui::keyPress(canvas(), juce::KeyPress(code, {}, c));
    }
  }
  bool key(int code) { return ui::keyPress(canvas(), juce::KeyPress(code)); }
  void preferAutofixwidth(long on) {
    if (!prefs_) {
      prefs_ = newPreferences();
      savedZel_ = gensym("zel")->s_thing;
      gensym("zel")->s_thing = prefs_;
    }
    object_attr_setlong(prefs_, gensym("autofixwidth"), on);
  }
  static bool editsThroughController(t_object *box) {
    t_object *c = jpatcher_get_controller(jbox_get_patcher(box));
    return c && zgetfn(c, gensym("entertext"));
  }
  static double widthOf(t_object *box) {
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(box, gensym("patching_rect"), 4, r);
    return r[2];
  }
  t_object *prefs_ = nullptr;
  t_object *savedZel_ = nullptr;
};

TEST_F(ObjectBoxTyping, TheListShowsTheMatchesUnderTheEditorAndTakesUpDownAndTab) {
  t_object *box = nullptr;
  BoxComponent *b = editing(&box);
  ASSERT_NE(b, nullptr);
  TextfieldComponent *field = b->getTextField();
  type("zqpa");
  settle();
  AutoCompletionComponent *list = field->getAutoCompletion();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->listBoxVisible());
  EXPECT_TRUE(list->isShowing());
  std::vector<std::string> rows;
  for (int i = 0; i < list->getNumRows(); ++i) rows.push_back(list->getRowName(i).toStdString());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"zqpack", "zqpak", "zqpanel"}));
  // Right under the editor, past the field's bottom margin, one row each.
  juce::TextEditor *ed = field->getEditor();
  const juce::Rectangle<int> under = ed->getScreenBounds(), shown = list->getScreenBounds();
  double bottom = 0;
  textfield_get_textmargins(jbox_get_textfield(box), nullptr, nullptr, nullptr, &bottom);
  EXPECT_EQ(shown.getX(), under.getX());
  EXPECT_EQ(shown.getY(), under.getBottom() + juce::roundToInt(bottom));
  EXPECT_GE(shown.getWidth(), b->getScreenBounds().getRight() - under.getX());
  EXPECT_EQ(shown.getHeight(), 3 * list->getListBox().getRowHeight() + 2);
  // Up and Down move the highlight and leave the text alone.
  EXPECT_EQ(list->getHighlightedRow(), -1);
  EXPECT_TRUE(key(juce::KeyPress::downKey));
  EXPECT_EQ(list->getHighlightedRow(), 0);
  EXPECT_TRUE(key(juce::KeyPress::downKey));
  EXPECT_TRUE(key(juce::KeyPress::downKey));
  EXPECT_TRUE(key(juce::KeyPress::downKey));
  EXPECT_EQ(list->getHighlightedRow(), 2) << "the last row stays highlighted";
  EXPECT_TRUE(key(juce::KeyPress::upKey));
  EXPECT_EQ(list->getHighlightedRow(), 1);
  EXPECT_EQ(list->getListBox().getSelectedRow(), 1);
  settle();
  ui::saveSnapshotIfAsked(*list, "completion_list");
  {
    // The highlighted row shows filled, the others on white.
    const juce::Image img = ui::snapshot(*list);
    const int h = list->getListBox().getRowHeight();
    const juce::Colour row0 = img.getPixelAt(3, 1 + h / 2), row1 = img.getPixelAt(3, 1 + h + h / 2);
    EXPECT_EQ(row0, juce::Colours::white);
    EXPECT_NE(row1, juce::Colours::white);
    EXPECT_GT(row1.getBlue(), row1.getRed());
  }
  EXPECT_EQ(ed->getText(), "zqpa");
  const juce::String chosen = list->getRowName(1);
  // Tab takes the row: its name replaces the typed one, the list goes and
  // the edit goes on with the caret after the name.
  EXPECT_TRUE(key(juce::KeyPress::tabKey));
  settle();
  ASSERT_EQ(field->getEditor(), ed);
  EXPECT_EQ(ed->getText(), chosen);
  EXPECT_EQ(ed->getCaretPosition(), chosen.length());
  EXPECT_EQ(textOf(box), chosen.toStdString());
  EXPECT_FALSE(list->listBoxVisible());
  EXPECT_FALSE(list->isOnDesktop());
  // Arguments close the list: the caret is no longer in the class name.
  type(" 1");
  EXPECT_FALSE(list->listBoxVisible());
  EXPECT_EQ(ed->getText(), chosen + " 1");
}

// Return with a highlighted row enters the completed text; Escape hides the
// list until the typed name changes.
TEST_F(ObjectBoxTyping, ReturnEntersTheHighlightedCompletionAndEscapeHidesTheList) {
  t_object *box = nullptr;
  BoxComponent *b = editing(&box);
  ASSERT_NE(b, nullptr);
  if (!editsThroughController(box)) GTEST_SKIP() << "patchers here were made before the editing layer's controller";
  t_object *p = jbox_get_patcher(box);
  TextfieldComponent *field = b->getTextField();
  type("zqpa");
  AutoCompletionComponent *list = field->getAutoCompletion();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->listBoxVisible());
  key(juce::KeyPress::escapeKey);
  EXPECT_FALSE(list->listBoxVisible());
  key(juce::KeyPress::leftKey);
  EXPECT_FALSE(list->listBoxVisible()) << "the same name brings no list back";
  key(juce::KeyPress::rightKey);
  type("n");
  ASSERT_TRUE(list->listBoxVisible());
  ASSERT_EQ(list->getNumRows(), 1);
  key(juce::KeyPress::downKey);
  key(juce::KeyPress::returnKey);
  settle();
  t_object *now = jpatcher_get_firstobject(p);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(textOf(now), "zqpanel");
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
}

// A click on a row takes it. The window system hands the focus to the
// clicked list window first (as X does for every click); the edit goes on
// and the editor gets the focus back.
TEST_F(ObjectBoxTyping, AClickOnARowTakesItAndTheEditKeepsTheFocus) {
  t_object *box = nullptr;
  BoxComponent *b = editing(&box);
  ASSERT_NE(b, nullptr);
  type("zqpa");
  AutoCompletionComponent *list = b->getTextField()->getAutoCompletion();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->listBoxVisible());
  ui::pumpUntil([&] { return ui::isViewable(ui::xWindowOf(*list)); }, 5000);
  const juce::String chosen = list->getRowName(2);
  const int h = list->getListBox().getRowHeight();
  list->getPeer()->toFront(true);
  const juce::Point<int> row{10, 1 + 2 * h + h / 2};
  ui::mouseMove(*list, row);
  ui::mouseDown(*list, row, juce::ModifierKeys::leftButtonModifier);
  // The row is taken as the button goes down and the list's window goes;
  // the button comes up over the canvas.
  ASSERT_FALSE(list->isOnDesktop());
  ui::mouseMove(canvas(), {300, 250});
  juce::Component::SafePointer<juce::TextEditor> ed(b->getTextField()->getEditor());
  ui::pumpUntil([&] { return !ed || (ed->hasKeyboardFocus(false) && window_->getPeer()->isFocused()); }, 5000);
  ASSERT_NE(ed.getComponent(), nullptr) << "the edit goes on";
  EXPECT_TRUE(ed->hasKeyboardFocus(false));
  EXPECT_TRUE(window_->getPeer()->isFocused()) << "the editor's window has the focus again";
  EXPECT_EQ(ed->getText(), chosen);
  EXPECT_FALSE(list->listBoxVisible());
  type(" 2");
  EXPECT_EQ(textOf(box), (chosen + " 2").toStdString());
}

// A name typed before comes first; Space with a row highlighted takes the
// row and goes on to the arguments.
TEST_F(ObjectBoxTyping, TheHistoryOrdersTheRowsAndSpaceTakesTheHighlightedOne) {
  userhistory_add(gensym("newobj"), gensym("zqpak"), gensym("object"), nullptr);
  userhistory_add(gensym("newobj"), gensym("zqpanel"), gensym("object"), nullptr);
  t_object *box = nullptr;
  BoxComponent *b = editing(&box);
  ASSERT_NE(b, nullptr);
  type("zqpa");
  AutoCompletionComponent *list = b->getTextField()->getAutoCompletion();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->listBoxVisible());
  ASSERT_EQ(list->getNumRows(), 3);
  EXPECT_EQ(list->getRowName(0), "zqpanel") << "the most recent first";
  EXPECT_EQ(list->getRowName(1), "zqpak");
  EXPECT_EQ(list->getRowName(2), "zqpack");
  key(juce::KeyPress::downKey);
  key(juce::KeyPress::downKey);
  type(" ");
  juce::TextEditor *ed = b->getTextField()->getEditor();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->getText(), "zqpak ");
  EXPECT_EQ(ed->getCaretPosition(), 6);
  EXPECT_FALSE(list->listBoxVisible());
  EXPECT_EQ(textOf(box), "zqpak ");
}

// Tab with no list ends the edit and, unlike Return, selects nothing.
TEST_F(ObjectBoxTyping, TabWithoutAListEndsTheEditWithoutSelecting) {
  t_object *box = nullptr;
  BoxComponent *b = editing(&box);
  ASSERT_NE(b, nullptr);
  if (!editsThroughController(box)) GTEST_SKIP() << "patchers here were made before the editing layer's controller";
  t_object *p = jbox_get_patcher(box);
  type("* 3");
  AutoCompletionComponent *list = b->getTextField()->getAutoCompletion();
  EXPECT_TRUE(!list || !list->listBoxVisible());
  key(juce::KeyPress::tabKey);
  settle();
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  t_object *now = jpatcher_get_firstobject(p);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(textOf(now), "* 3");
  EXPECT_EQ(canvas().getSelectedBoxSet().getNumSelected(), 0);
}

// What the list asks a completer, and in which event context.
struct Asked {
  long mode;
  t_atom_long contextClass, contextCode;
  std::string text;
};
std::vector<Asked> &asked() {
  static std::vector<Asked> a;
  return a;
}
t_object *newStandInCompleter() {
  static t_class *c = [] {
    t_class *k = class_new("acstandin", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, const char *, long, long *start) -> long {
                      if (start) *start = 0;
                      return 0;
                    }),
                    "tokenmode", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, const char *text, long mode, long *count, t_symbol ***,
                                         t_symbol ***, t_hashtab **, long *sort) -> long {
                      const t_eventcontext *ec = eventcontext_get();
                      asked().push_back({mode, ec ? ec->ec_class : -1, ec ? ec->ec_code : -1, text});
                      *count = 0;
                      *sort = 1;
                      return 0;
                    }),
                    "autocompletion_query", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// The list asks for the names beginning with the typed word, then for those
// holding it elsewhere (under 3 characters) or found otherwise, each time
// in a user-interface context of its own code.
TEST(AutoCompletionQueries, TheListAsksModeZeroThenOneOrTwoInsideItsOwnEventContext) {
  t_object *completer = newStandInCompleter();
  juce::TextEditor editor;
  AutoCompletionComponent list(nullptr, &editor, completer, 0);
  const struct {
    const char *text;
    std::vector<long> modes;
  } rows[] = {{"ab", {0, 1}}, {"abc", {0, 2}}, {"", {}}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    asked().clear();
    editor.setText(row.text, false);
    list.tryToComplete(false);
    std::vector<long> modes;
    for (const Asked &a : asked()) {
      modes.push_back(a.mode);
      EXPECT_EQ(a.contextClass, EVENTCONTEXT_CLASS_UI);
      EXPECT_EQ(a.contextCode, 773);
      EXPECT_EQ(a.text, row.text);
    }
    EXPECT_EQ(modes, row.modes);
    EXPECT_FALSE(list.listBoxVisible());
  }
  freeobject(completer);
}

// The width fix at the end of an edit: the field's own setting when the
// preference is on, off when it is off; Option held turns either round.
struct WidthFixCase {
  long preference;
  bool option, fixed;
};

class WidthFix : public ObjectBoxTyping, public ::testing::WithParamInterface<WidthFixCase> {};

TEST_P(WidthFix, OptionHeldAtTheEndOfTheEditInvertsTheWidthFix) {
  const WidthFixCase row = GetParam();
  preferAutofixwidth(row.preference);
  t_object *box = nullptr;
  BoxComponent *b = editing(&box, 200);
  ASSERT_NE(b, nullptr);
  if (!editsThroughController(box)) GTEST_SKIP() << "patchers here were made before the editing layer's controller";
  t_object *p = jbox_get_patcher(box);
  type("* 3");
  // The edit ends by a click on the empty canvas, Option held or not.
  const juce::ModifierKeys held(row.option ? juce::ModifierKeys::altModifier : 0);
  juce::ModifierKeys::currentModifiers = held;
  ui::click(canvas(), {300, 250}, held.withFlags(juce::ModifierKeys::leftButtonModifier));
  settle();
  juce::ModifierKeys::currentModifiers = {};
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  t_object *now = jpatcher_get_firstobject(p);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(textOf(now), "* 3");
  if (row.fixed)
    EXPECT_LT(widthOf(now), 100);
  else
    EXPECT_DOUBLE_EQ(widthOf(now), 200);
}

INSTANTIATE_TEST_SUITE_P(PreferenceAndOption, WidthFix,
                         ::testing::Values(WidthFixCase{1, false, true}, WidthFixCase{1, true, false},
                                           WidthFixCase{0, true, true}, WidthFixCase{0, false, false}),
                         [](const auto &info) {
                           return std::string(info.param.preference ? "PreferenceOn" : "PreferenceOff") +
                                  (info.param.option ? "WithOption" : "WithoutOption");
                         });

}  // namespace
}  // namespace zel::test::canvas
