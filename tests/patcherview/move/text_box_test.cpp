// Boxes that show text: Return starts editing a single selected box, typed
// letters only with "autoboxedit_patching".
#include <string>

#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/TextfieldComponent.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/support/json_fixture.h"

namespace zel::test::gesture {
namespace {

struct TextBox {
  t_jbox box;
};

t_class *textBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "mvtext", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          t_class *own = class_findbyname(gensym("box"), s);
          auto *x = static_cast<TextBox *>(object_alloc(own));
          if (jbox_new(&x->box.ob, zel::patcher::boxClassFlags(own), argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TextBox *x) { jbox_free(&x->box.ob); }), sizeof(TextBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_textfield | boxflag_fontattr);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class TextBoxTest : public GestureTest {
 protected:
  t_object *textBox(double x, double y, double w) {
    textBoxClass();
    if (!patcher_) patcher();
    t_object *b = newObjectFromJson(patcher_, R"({"box":{"zelclass":"mvtext","text":"hello","patching_rect":[)" +
                                                  std::to_string(x) + "," + std::to_string(y) + "," +
                                                  std::to_string(w) + ",20]}}");
    if (b && jbox_get_textfield(b)) object_attr_setlong(jbox_get_textfield(b), gensym("editwhenunlocked"), 1);
    return b;
  }
  bool key(int code, int mods = 0, juce::juce_wchar ch = 0) {
    return ui::keyPress(content(), juce::KeyPress(code, juce::ModifierKeys(mods), ch, false, 0));
  }
  void select(t_object *b) {
    t_atom a;
    atom_setobj(&a, b);
    canvas().setSelectedBoxes(1, &a);
  }
  bool editing(t_object *b) {
    auto *tf = viewOf(b) ? viewOf(b)->getTextField() : nullptr;
    return tf && tf->isEditing();
  }
  double rect(t_object *b, int i) {
    double r[4] = {0, 0, 0, 0};
    jbox_getrect(b, gensym("patching_rect"), r);
    return r[i];
  }
};

TEST_F(TextBoxTest, ReturnStartsEditingAndALetterOnlyWithAutoEdit) {
  t_object *b = textBox(100, 100, 80);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(jbox_get_textfield(b), nullptr);
  show();
  const struct {
    int code;
    juce::juce_wchar ch;
    long autoedit;
    bool edits;
  } rows[] = {{'q', 'q', 0, false}, {'q', 'q', 1, true}, {juce::KeyPress::returnKey, 0, 0, true}};
  for (const auto &row : rows) {
    preferences_setlong("autoboxedit_patching", row.autoedit);
    select(b);
    ASSERT_EQ(selectedBoxes().size(), 1u);
    content().grabKeyboardFocus();
    ui::pump(20);
    key(row.code, 0, row.ch);
    ui::pump(20);
    EXPECT_EQ(editing(b), row.edits) << row.code << " " << row.autoedit;
    if (row.edits) EXPECT_TRUE(selectedBoxes().empty());
    if (editing(b)) viewOf(b)->endEdit();
    ui::pump(20);
  }
  preferences_setlong("autoboxedit_patching", 0);
}

}  // namespace
}  // namespace zel::test::gesture
