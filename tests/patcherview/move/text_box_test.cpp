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

class TextBoxTest : public GestureTest {
 protected:
  bool key(int code, int mods = 0, juce::juce_wchar ch = 0) {
    return ui::keyPress(content(), juce::KeyPress(code, juce::ModifierKeys(mods), ch, false, 0));
  }
  void select(t_object *b) {
    t_atom a;
    atom_setobj(&a, b);
    canvas().setSelectedBoxes(1, &a);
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
