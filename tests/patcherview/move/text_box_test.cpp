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

// Drives text editing in boxes in two ways: through key presses sent to the content component with
// a box selected, and through direct calls to the canvas that begin and end an edit. Both check
// that the box leaves the selection once it is being edited. A small kernel object attached to the
// view also counts how often the "editbox" attribute is reported as changed.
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
  // Each row sets the preference and selects the box anew, because an edit started by the row
  // before has emptied the selection.
  for (const auto &row : rows) {
    preferences_setlong("autoboxedit_patching", row.autoedit);
    select(b);
    ASSERT_EQ(selectedBoxes().size(), 1u);
    // The content component needs the keyboard focus before the key is sent; the pumps let focus
    // and edit changes settle.
    content().grabKeyboardFocus();
    ui::pump(20);
    key(row.code, 0, row.ch);
    ui::pump(20);
    EXPECT_EQ(editing(b), row.edits) << row.code << " " << row.autoedit;
    if (row.edits) {
      EXPECT_TRUE(selectedBoxes().empty());
    }
    // Ending the edit here keeps the next row from starting with the box already in editing.
    if (editing(b)) viewOf(b)->endEdit();
    ui::pump(20);
  }
  preferences_setlong("autoboxedit_patching", 0);
}

// Counts the view's "attr_modified" notifications for its "editbox".
struct EditboxWatcher {
  // The object header has to come first, since the kernel handles the watcher through a t_object
  // pointer.
  t_object ob;
  t_object *attr;
  long heard;
};

// The static local registers the class once, on the first call. The plus sign turns the
// captureless lambda into a plain function pointer for asMethod.
t_class *watcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("mveditboxwatcher", nullptr, nullptr, sizeof(EditboxWatcher), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](EditboxWatcher *x, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      // The notification's data is the attribute object, so comparing pointers
                      // filters out changes of the view's other attributes.
                      if (msg == gensym("attr_modified") && data == x->attr) ++x->heard;
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(TextBoxTest, EditingBeginsWithTheGivenTextAndEndingAnswersTheBoxsViewHere) {
  t_object *b = textBox(100, 100, 80);
  show();
  auto *w = static_cast<EditboxWatcher *>(object_alloc(watcherClass()));
  w->attr = object_attr_get(viewObject(), gensym("editbox"));
  w->heard = 0;
  ASSERT_NE(w->attr, nullptr);
  // The watcher hears the view only from here on. It is detached again before it is freed, so that
  // the view does not notify a dead object.
  object_attach_byptr_register(w, viewObject(), gensym("nobox"));
  EXPECT_EQ(canvas().endEditBox(), nullptr) << "nothing is being edited";
  select(b);
  canvas().beginEditBox(b, "xy");
  ui::pump(20);
  ASSERT_TRUE(editing(b));
  EXPECT_TRUE(selectedBoxes().empty());
  EXPECT_EQ(canvas().getCurrentEditBox(), viewOf(b));
  EXPECT_GE(w->heard, 1) << "the view's clients hear the edit box change";
  auto *tf = viewOf(b)->getTextField();
  ASSERT_NE(tf, nullptr);
  ASSERT_NE(tf->getEditor(), nullptr);
  EXPECT_TRUE(tf->getEditor()->getText().contains("xy"));
  // The count is taken again so that ending the edit has to produce a notification of its own.
  const long before = w->heard;
  EXPECT_EQ(canvas().endEditBox(), viewOf(b));
  ui::pump(20);
  EXPECT_FALSE(editing(b));
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  EXPECT_GT(w->heard, before);
  object_detach_byptr(w, viewObject());
  freeobject(&w->ob);
}

}  // namespace
}  // namespace zel::test::gesture
