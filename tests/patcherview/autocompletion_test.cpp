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
    nametab_add(gensym("print"), gensym("print"), nullptr, nullptr);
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

// Typing the start of a class name in a new object box proposes it, Tab
// completes it and a click elsewhere makes the box.
TEST_F(ObjectBoxTyping, TypingPriProposesPrintAndTabCompletesIt) {
  t_object *box = nullptr;
  BoxComponent *b = editing(&box);
  ASSERT_NE(b, nullptr);
  if (!editsThroughController(box)) GTEST_SKIP() << "patchers here were made before the editing layer's controller";
  t_object *p = jbox_get_patcher(box);
  TextfieldComponent *field = b->getTextField();
  type("pri");
  settle();
  AutoCompletionComponent *list = field->getAutoCompletion();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->listBoxVisible());
  std::vector<std::string> rows;
  for (int i = 0; i < list->getNumRows(); ++i) rows.push_back(list->getRowText(i).toStdString());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "print"), rows.end());
  juce::TextEditor *ed = field->getEditor();
  EXPECT_EQ(ed->getText(), "print");
  EXPECT_EQ(ed->getHighlightedRegion(), juce::Range<int>(3, 5));
  // Right under the editor, past the field's bottom margin.
  double bottom = 0;
  textfield_get_textmargins(jbox_get_textfield(box), nullptr, nullptr, nullptr, &bottom);
  EXPECT_EQ(list->getScreenPosition(),
            ed->getScreenPosition().translated(0, ed->getHeight() + juce::roundToInt(bottom)));
  EXPECT_EQ(list->getActualText(), "");
  EXPECT_TRUE(key(juce::KeyPress::tabKey));
  EXPECT_EQ(ed->getCaretPosition(), 5);
  ui::click(canvas(), {300, 250});
  settle();
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  t_object *now = jpatcher_get_firstobject(p);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(textOf(now), "print");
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
