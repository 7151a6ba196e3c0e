// The text of box views in a real window: what a loaded patcher's boxes
// show, and editing a box's text in place (begin, type, end or Escape).

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/core/interfaces.h"
#include "patcheredit/jpatchercontroller.h"
#include "zel/jpatchline.h"
#include "kernel/core/object_method_internal.h"
#include "app/zelapp_interfaces.h"
#include "objects/message/internals.h"
#include "app/ZelLookAndFeel.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/TextfieldComponent.h"
#include "tests/patcherview/canvas_testing.h"
#include "zel/eventcontext.h"
#include "zel/jgraphics_color.h"
#include "zel/textfield.h"

namespace juce {
using GetTypefaceForFont = Typeface::Ptr (*)(const Font &);
extern GetTypefaceForFont juce_getTypefaceForFont;
}  // namespace juce

namespace zel::test::canvas {
namespace {

std::string fixture(const char *name) {
  const char *root = std::getenv("ZEL_TEST_FIXTURES");
  std::ifstream in(std::string(root ? root : "tests/fixtures") + "/patchers/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string textOf(t_object *box) {
  t_object *field = jbox_get_textfield(box);
  char *t = nullptr;
  if (field) object_method(field, gensym("gettextptr"), &t, nullptr);
  return t ? t : "";
}

t_object *boxById(t_object *p, const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }

// A user-interface box with a text field: it counts "enter" and
// "entertext", and its key filter refuses "z" and turns "a" into "b".
struct UiTextBox {
  t_jbox box;
};
long &enters() {
  static long n = 0;
  return n;
}
long &entertexts() {
  static long n = 0;
  return n;
}
t_class *makeTextBoxClass(const char *name) {
  t_class *k = class_new(
      name, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
        auto *x = static_cast<UiTextBox *>(object_alloc(class_findbyname(gensym("box"), s)));
        if (jbox_new(&x->box.ob, boxflag_textfield, argc, argv) != KERR_NONE) {
          freeobject(&x->box.ob);
          return nullptr;
        }
        x->box.object = &x->box.ob;
        jbox_ready(&x->box.ob);
        return x;
      }),
      zel::asMethod(+[](UiTextBox *x) { jbox_free(&x->box.ob); }), sizeof(UiTextBox), nullptr, atomtype_gimme, 0);
  jbox_initclass(k, boxflag_textfield);
  class_addmethod(k, zel::asMethod(+[](UiTextBox *) { ++enters(); }), "enter", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](UiTextBox *) { ++entertexts(); }), "entertext", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](UiTextBox *, t_object *, long *code, long *, long *character) -> t_atom_long {
                    if (*character == 'z') return 0;
                    if (*character == 'a') *code = *character = 'b';
                    return 1;
                  }),
                  "keyfilter", atomtype_cant, 0);
  class_register(gensym("box"), k);
  return k;
}

t_class *uiTextBoxClass() {
  static t_class *c = makeTextBoxClass("tcuibox");
  return c;
}

// The class of the name the in-box editor treats as a comment; this
// system has no comment box of its own yet.
t_class *commentClass() {
  static t_class *c = [] {
    t_class *found = class_findbyname(gensym("box"), gensym("comment"));
    return found ? found : makeTextBoxClass("comment");
  }();
  return c;
}

class BoxTexts : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // The built-in classes, so that object boxes hold real objects, and the
    // editing layer, so that patchers get a real controller to commit through.
    zel_internals_init();
    jpatchercontroller_initclass();
  }
  // The fixture's patcher, unlocked, shown in a window.
  t_object *loaded() {
    const std::string json = fixture("box_texts.zelpat");
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    if (p) patchers_.push_back(p);
    return p;
  }
  TextfieldComponent *textOfView(t_object *box) {
    BoxComponent *b = viewOf(box);
    return b ? b->getTextField() : nullptr;
  }
  // The window's pixels at the canvas.
  juce::Image shot() { return ui::snapshot(canvas()); }
  // The rectangle of a box's text component, in canvas pixels.
  juce::Rectangle<int> textArea(t_object *box) {
    TextfieldComponent *t = textOfView(box);
    return canvas().getLocalArea(t, t->getLocalBounds());
  }
  // The fixture in an unlocked view whose window has the input focus, and
  // the view of its "+ 10" box.
  BoxComponent *shownWithFocus(t_object **patcher) {
    t_object *p = loaded();
    *patcher = p;
    view(p);
    setLong("locked", 0);
    settle();
    ui::setInputFocus(ui::xWindowOf(*window_));
    ui::pumpUntil([&] { return window_->getPeer() && window_->getPeer()->isFocused(); }, 5000);
    return viewOf(boxById(p, "obj-1"));
  }
  // Keys through the window, to whatever has the keyboard focus.
  void type(const juce::String &s) {
    for (auto c : s) {
      const int code = c == ' ' ? juce::KeyPress::spaceKey : (int)c;
      ui::keyPress(canvas(), juce::KeyPress(code, {}, c));
    }
  }
  // A user-interface text box in a locked view whose window has the focus
  // (or an unlocked one, its field editing unlocked).
  BoxComponent *lockedUiBox(t_object **box, bool locked = true, const char *cls = "tcuibox") {
    uiTextBoxClass();
    commentClass();
    enters() = entertexts() = 0;
    t_object *p = patcher();
    *box = boxOfClass(p, cls, 40, 40, 120, 40, R"(,"text":"ab")");
    if (!locked) object_attr_setlong(jbox_get_textfield(*box), gensym("editwhenunlocked"), 1);
    view(p);
    setLong("locked", locked);
    settle();
    ui::setInputFocus(ui::xWindowOf(*window_));
    ui::pumpUntil([&] { return window_->getPeer() && window_->getPeer()->isFocused(); }, 5000);
    return viewOf(*box);
  }
  // Whether the patcher commits edits through the editing layer's
  // controller. A program registers that class before it makes patchers;
  // in a test program where earlier cases made patchers first, patchers
  // keep the least controller, which has no text edits.
  static bool editsThroughController(t_object *p) {
    t_object *c = jpatcher_get_controller(p);
    return c && zgetfn(c, gensym("entertext"));
  }
  static long cordCount(t_object *p) {
    long n = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
    return n;
  }
};

TEST_F(BoxTexts, LoadedBoxesPaintTheirTextInTheTextColourInsideTheTextArea) {
  t_object *p = loaded();
  ASSERT_NE(p, nullptr);
  view(p);
  settle();
  ui::saveSnapshotIfAsked(canvas(), "box_texts");
  const juce::Image img = shot();
  for (const char *id : {"obj-1", "obj-2"}) {
    t_object *box = boxById(p, id);
    ASSERT_NE(box, nullptr) << id;
    ASSERT_NE(textOfView(box), nullptr) << id;
    const juce::Rectangle<int> area = textArea(box);
    ASSERT_FALSE(area.isEmpty()) << id;
    // The box's fill, in its left margin, away from the frame.
    const juce::Colour fill = img.getPixelAt(area.getX() - 2, area.getCentreY());
    double tc[4] = {0, 0, 0, 1};
    object_attr_getdouble_array(box, gensym("textcolor"), 4, tc);
    const juce::Colour text = juce::Colour::fromFloatRGBA((float)tc[0], (float)tc[1], (float)tc[2], 1);
    auto distance = [](juce::Colour a, juce::Colour b) {
      return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
             std::abs(a.getBlue() - b.getBlue());
    };
    // Small text is anti-aliased: its pixels lean towards the text colour
    // and the darkest come close to it.
    int differs = 0, towardsText = 0, nearest = 1000;
    for (int y = area.getY(); y < area.getBottom(); ++y)
      for (int x = area.getX(); x < area.getRight(); ++x) {
        const juce::Colour c = img.getPixelAt(x, y);
        differs += c != fill;
        towardsText += distance(c, text) < distance(c, fill);
        nearest = std::min(nearest, distance(c, text));
      }
    EXPECT_GT(differs, 20) << id;
    EXPECT_GT(towardsText, 10) << id;
    EXPECT_LT(nearest, 90) << id;
  }
}

TEST_F(BoxTexts, BeginEditOnAnUnlockedBoxOpensAnEditorWithTheBoxTextOverTheTextArea) {
  t_object *p = nullptr;
  BoxComponent *b = shownWithFocus(&p);
  ASSERT_NE(b, nullptr);
  TextfieldComponent *t = b->getTextField();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getEditor(), nullptr);
  // The text area: the box inside the field's margins, less 3 of the right.
  EXPECT_EQ(t->getBounds(), juce::Rectangle<int>(7 + 4, 7 + 4, 80 - 4 - 1, 22 - 8));
  ASSERT_TRUE(b->beginEdit(nullptr));
  juce::TextEditor *ed = t->getEditor();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->getText(), "+ 10");
  EXPECT_EQ(ed->getParentComponent(), t);
  EXPECT_EQ(ed->getBounds(), t->getLocalBounds());
  EXPECT_EQ(ed->getHighlightedRegion(), juce::Range<int>(0, 4));
  EXPECT_TRUE(ed->hasKeyboardFocus(false));
  t_object *field = jbox_get_textfield(b->getObject());
  EXPECT_EQ(object_attr_getlong(field, gensym("isediting")), 1);
  EXPECT_EQ(object_attr_getobj(field, gensym("editview")), &view_->ob);
  EXPECT_EQ(canvas().getCurrentEditBox(), b);
  EXPECT_FALSE(b->canSelect());
  // Beginning again keeps the same editor.
  b->beginEdit(nullptr);
  EXPECT_EQ(t->getEditor(), ed);
  // Beginning another box's edit ends this one.
  BoxComponent *other = viewOf(boxById(p, "obj-2"));
  ASSERT_TRUE(other->beginEdit(nullptr));
  EXPECT_EQ(t->getEditor(), nullptr);
  EXPECT_EQ(canvas().getCurrentEditBox(), other);
  other->endEdit();
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  EXPECT_EQ(object_attr_getlong(field, gensym("isediting")), 0);
}

// The boxes as the program shows them: its look-and-feel answers which
// typeface draws a font (looked up afresh, as in a program that made its
// look-and-feel first), and its text field service fits boxes to their text.
class ProgramBoxTexts : public BoxTexts {
 protected:
  void SetUp() override {
    BoxTexts::SetUp();
    hook_ = juce::juce_getTypefaceForFont;
    lookAndFeel_ = std::make_unique<ZelLookAndFeel>();
    juce::Desktop::getInstance().setDefaultLookAndFeel(lookAndFeel_.get());
    juce::Typeface::clearTypefaceCache();
    set_textfield_interface(&zelapp::textfield);
  }
  void TearDown() override {
    BoxTexts::TearDown();
    set_textfield_interface(nullptr);
    juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);
    lookAndFeel_.reset();
    juce::juce_getTypefaceForFont = hook_;
    juce::Typeface::clearTypefaceCache();
  }
  // The rows of a box's inside that hold text ink, from the box's top, and
  // whether all ink lies in the text area.
  struct Ink {
    int top = -1, bottom = -1, left = 1 << 20;
    bool insideTextArea = true;
  };
  // Looks inside the box's frame, or only in its text area (an unlocked
  // view also draws inlets, outlets and the grid there).
  Ink inkOf(const juce::Image &img, t_object *box, bool textAreaOnly = false) {
    BoxComponent *b = viewOf(box);
    const int m = b->getMarginForScreen();
    const juce::Rectangle<int> rect = canvas().getLocalArea(b, b->getLocalBounds().reduced(m));
    const juce::Rectangle<int> area = textArea(box), inside = textAreaOnly ? area : rect.reduced(2);
    const juce::Colour fill = img.getPixelAt(rect.getX() + 2, rect.getCentreY());
    Ink ink;
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
      for (int x = inside.getX(); x < inside.getRight(); ++x) {
        const juce::Colour c = img.getPixelAt(x, y);
        const int d = std::abs(c.getRed() - fill.getRed()) + std::abs(c.getGreen() - fill.getGreen()) +
                      std::abs(c.getBlue() - fill.getBlue());
        if (d < 90) continue;
        if (ink.top < 0) ink.top = y - rect.getY();
        ink.bottom = y - rect.getY();
        ink.left = std::min(ink.left, x - rect.getX());
        ink.insideTextArea = ink.insideTextArea && area.contains(x, y);
      }
    return ink;
  }
  juce::GetTypefaceForFont hook_ = nullptr;
  std::unique_ptr<ZelLookAndFeel> lookAndFeel_;
};

// "print" reaches below the baseline where "+ 10" does not: with a typeface
// that has no descent the text sits on the bottom of its area and the
// descender of "p" is cut away.
TEST_F(ProgramBoxTexts, TextSitsInsideItsBoxWithDescendersShown) {
  t_object *p = loaded();
  ASSERT_NE(p, nullptr);
  // What showing a patcher does first: its boxes fit their text.
  jpatcher_update_boxes_before_vis(p);
  view(p);
  settle();
  ui::saveSnapshotIfAsked(canvas(), "program_box_texts");
  const juce::Image img = shot();
  const Ink plus = inkOf(img, boxById(p, "obj-1")), print = inkOf(img, boxById(p, "obj-2"));
  ASSERT_GE(plus.top, 0);
  ASSERT_GE(print.top, 0);
  EXPECT_TRUE(plus.insideTextArea);
  EXPECT_TRUE(print.insideTextArea);
  EXPECT_GE(print.bottom - plus.bottom, 2);
}

// Opening the editor leaves the text where the box painted it: the same
// rows and the same left edge, so nothing jumps as editing begins.
TEST_F(ProgramBoxTexts, TheEditorShowsTheTextWhereTheBoxPaintedIt) {
  t_object *p = loaded();
  ASSERT_NE(p, nullptr);
  jpatcher_update_boxes_before_vis(p);
  view(p);
  setLong("locked", 0);
  settle();
  t_object *box = boxById(p, "obj-2");
  const Ink painted = inkOf(shot(), box, true);
  ASSERT_GE(painted.top, 0);
  BoxComponent *b = viewOf(box);
  ASSERT_TRUE(b->beginEdit(nullptr));
  juce::TextEditor *ed = b->getTextField()->getEditor();
  ASSERT_NE(ed, nullptr);
  // Without the selection's highlight and the caret, only the text shows.
  ed->setCaretPosition(ed->getTotalNumChars());
  ed->setCaretVisible(false);
  settle();
  ui::saveSnapshotIfAsked(canvas(), "editing");
  const Ink edited = inkOf(shot(), box, true);
  ASSERT_GE(edited.top, 0);
  EXPECT_NEAR(edited.top, painted.top, 1);
  EXPECT_NEAR(edited.bottom, painted.bottom, 1);
  EXPECT_NEAR(edited.left, painted.left, 1);
}

// How a user ends an edit of a retyped object box: Return, or a click on
// the empty canvas, which takes the keyboard focus from the editor.
enum class EndBy { returnKey, clickAway };

class Retyped : public BoxTexts, public ::testing::WithParamInterface<EndBy> {};

TEST_P(Retyped, TheObjectBoxIsRemadeFromItsTextAndShowsTheNewText) {
  t_object *p = nullptr;
  BoxComponent *b = shownWithFocus(&p);
  ASSERT_NE(b, nullptr);
  if (!editsThroughController(p)) GTEST_SKIP() << "patchers here were made before the editing layer's controller";
  const juce::Rectangle<int> area = textArea(b->getObject());
  const juce::Image before = shot().getClippedImage(area);
  ASSERT_TRUE(b->beginEdit(nullptr));
  ASSERT_TRUE(b->getTextField()->getEditor()->hasKeyboardFocus(false));
  type("* 3");
  // Every key reaches the box's text field at once.
  EXPECT_EQ(textOf(boxById(p, "obj-1")), "* 3");
  ASSERT_NE(b->getTextField()->getEditor(), nullptr);
  if (GetParam() == EndBy::returnKey)
    ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::returnKey));
  else
    ui::click(canvas(), {300, 250});
  settle();
  // The box keeps its id; what it holds is made anew from the text, and its
  // cord to "print" survives.
  t_object *box = boxById(p, "obj-1");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(textOf(box), "* 3");
  t_object *held = jbox_get_object(box);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(object_classname(held), gensym("*"));
  EXPECT_EQ(cordCount(p), 1);
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  BoxComponent *now = viewOf(box);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->getTextField()->getEditor(), nullptr);
  // The view paints the new text where the old one was.
  const juce::Image after = shot().getClippedImage(textArea(box));
  ASSERT_EQ(after.getBounds(), before.getBounds());
  int changed = 0;
  for (int y = 0; y < after.getHeight(); ++y)
    for (int x = 0; x < after.getWidth(); ++x) changed += after.getPixelAt(x, y) != before.getPixelAt(x, y);
  EXPECT_GT(changed, 20);
}

INSTANTIATE_TEST_SUITE_P(EndingTheEdit, Retyped, ::testing::Values(EndBy::returnKey, EndBy::clickAway),
                         [](const auto &info) { return info.param == EndBy::returnKey ? "Return" : "ClickAway"; });

TEST_F(BoxTexts, EndEditWithoutAChangeKeepsTheObject) {
  t_object *p = nullptr;
  BoxComponent *b = shownWithFocus(&p);
  ASSERT_NE(b, nullptr);
  t_object *box = b->getObject();
  t_object *held = jbox_get_object(box);
  ASSERT_TRUE(b->beginEdit(nullptr));
  b->endEdit();
  settle();
  EXPECT_EQ(boxById(p, "obj-1"), box);
  EXPECT_EQ(jbox_get_object(box), held);
  EXPECT_EQ(textOf(box), "+ 10");
}

// Escape goes to the editor alone: it collapses the selection and leaves
// the edit open; nothing is committed until the edit ends.
TEST_F(BoxTexts, EscapeCollapsesTheSelectionAndKeepsEditing) {
  t_object *p = nullptr;
  BoxComponent *b = shownWithFocus(&p);
  ASSERT_NE(b, nullptr);
  t_object *held = jbox_get_object(b->getObject());
  ASSERT_TRUE(b->beginEdit(nullptr));
  juce::TextEditor *ed = b->getTextField()->getEditor();
  ASSERT_TRUE(ed->hasKeyboardFocus(false));
  ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::escapeKey));
  settle();
  ASSERT_EQ(b->getTextField()->getEditor(), ed);
  EXPECT_TRUE(ed->getHighlightedRegion().isEmpty());
  EXPECT_EQ(ed->getText(), "+ 10");
  EXPECT_EQ(jbox_get_object(b->getObject()), held);
}

TEST_F(BoxTexts, LockingTheViewEndsTheEdit) {
  t_object *p = nullptr;
  BoxComponent *b = shownWithFocus(&p);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->beginEdit(nullptr));
  setLong("locked", 1);
  settle();
  BoxComponent *now = viewOf(boxById(p, "obj-1"));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->getTextField()->getEditor(), nullptr);
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
}

// A text box that edits unlocked commits through the controller, which
// calls its "enter"; a box freed while edited gets nothing entered.
class EditedUnlocked : public BoxTexts {
 protected:
  void run(bool freed) {
    t_object *box = nullptr;
    BoxComponent *b = lockedUiBox(&box, false);
    ASSERT_NE(b, nullptr);
    if (!freed && !editsThroughController(jbox_get_patcher(box)))
      GTEST_SKIP() << "patchers here were made before the editing layer's controller";
    ASSERT_TRUE(b->getTextField()->getEditWhenUnlocked());
    ASSERT_TRUE(b->beginEdit(nullptr));
    ASSERT_TRUE(b->getTextField()->getEditor()->hasKeyboardFocus(false));
    type("xy");
    if (freed) {
      freeobject(box);
      settle();
      EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
      EXPECT_EQ(enters(), 0);
    } else {
      b->endEdit();
      EXPECT_EQ(enters(), 1);
      EXPECT_EQ(textOf(box), "xy");
    }
  }
};

TEST_F(EditedUnlocked, EndingTheEditEntersTheText) { run(false); }
TEST_F(EditedUnlocked, ABoxFreedWhileEditedIsNotEnteredAndTakesItsViewAlong) { run(true); }

TEST_F(BoxTexts, ALockedUserInterfaceBoxEndsInItsEnterMethodBetweenKeyMessageNotices) {
  t_object *box = nullptr;
  BoxComponent *b = lockedUiBox(&box);
  ASSERT_NE(b, nullptr);
  attachClient();
  ASSERT_TRUE(b->beginEdit(nullptr));
  ASSERT_TRUE(b->getTextField()->getEditor()->hasKeyboardFocus(false));
  type("cd");
  EXPECT_EQ(textOf(box), "cd");
  ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::tabKey));
  settle();
  EXPECT_EQ(b->getTextField()->getEditor(), nullptr);
  EXPECT_EQ(enters(), 1);
  EXPECT_EQ(entertexts(), 0);
  EXPECT_EQ(heardCount("keymessage_begin"), 1);
  EXPECT_EQ(heardCount("keymessage_end"), 1);
  // Ending without a change calls "entertext" alone.
  ASSERT_TRUE(b->beginEdit(nullptr));
  b->endEdit();
  EXPECT_EQ(enters(), 1);
  EXPECT_EQ(entertexts(), 1);
}

TEST_F(BoxTexts, TheKeyFilterRefusesOrRewritesKeysAndShiftReturnEndsWhereReturnIsALine) {
  t_object *box = nullptr;
  BoxComponent *b = lockedUiBox(&box);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->beginEdit(nullptr));
  juce::TextEditor *ed = b->getTextField()->getEditor();
  ASSERT_TRUE(ed->hasKeyboardFocus(false));
  type("azc");
  EXPECT_EQ(ed->getText(), "bc");
  // The field wants return: Return types a line, Shift+Return ends.
  ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::returnKey));
  ASSERT_EQ(b->getTextField()->getEditor(), ed);
  EXPECT_EQ(ed->getText(), "bc\n");
  ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
  settle();
  EXPECT_EQ(b->getTextField()->getEditor(), nullptr);
  EXPECT_EQ(enters(), 1);
  EXPECT_EQ(textOf(box), "bc\n");
}

TEST_F(BoxTexts, SettingsChangedWhileEditingReachTheEditorAndAHiddenFieldPaintsNothing) {
  t_object *box = nullptr;
  BoxComponent *b = lockedUiBox(&box);
  ASSERT_NE(b, nullptr);
  t_object *field = jbox_get_textfield(box);
  ASSERT_TRUE(b->beginEdit(nullptr));
  juce::TextEditor *ed = b->getTextField()->getEditor();
  EXPECT_FALSE(ed->isReadOnly());
  EXPECT_TRUE(b->canCutOrCopyTextEditing());
  object_attr_setlong(field, gensym("readonly"), 1);
  EXPECT_TRUE(ui::pumpUntil([&] { return ed->isReadOnly(); }, 5000));
  ed->setCaretPosition(0);
  EXPECT_FALSE(b->canCutOrCopyTextEditing());
  b->endEdit();
  settle();
  const juce::Rectangle<int> area = textArea(box);
  auto pixelsUnlikeFill = [&] {
    const juce::Image img = shot();
    const juce::Colour fill = img.getPixelAt(area.getX() - 2, area.getCentreY());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
      for (int x = area.getX(); x < area.getRight(); ++x) n += img.getPixelAt(x, y) != fill;
    return n;
  };
  EXPECT_GT(pixelsUnlikeFill(), 20);
  object_attr_setlong(field, gensym("visible"), 0);
  b->getTextField()->repaint();
  settle();
  EXPECT_EQ(pixelsUnlikeFill(), 0);
}


// Text from the system's text input during a key event goes through the
// key handling one character at a time (the key filter turns "a" into "b"
// and refuses "z"); pasted text is inserted as it is.
TEST_F(BoxTexts, TextTypedPastTheKeyHandlerIsRedispatchedAndPastedTextIsNot) {
  t_object *box = nullptr;
  BoxComponent *b = lockedUiBox(&box);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->beginEdit(nullptr));
  juce::TextEditor *ed = b->getTextField()->getEditor();
  ed->selectAll();
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CODE_KEYBOARD, 0, nullptr);
  ed->insertTextAtCaret("azc");
  eventcontext_end();
  EXPECT_EQ(ed->getText(), "bc");
  ed->insertTextAtCaret("az");
  EXPECT_EQ(ed->getText(), "bcaz");
  EXPECT_EQ(textOf(box), "bcaz");
}

// With "editonclick" and "selectallonedit" a click opens the editor with
// the whole text selected when the button goes up; a drag keeps the
// selection the drag made.
TEST_F(BoxTexts, AClickSelectsTheWholeTextOnReleaseUnlessTheMouseWasDragged) {
  t_object *box = nullptr;
  BoxComponent *b = lockedUiBox(&box);
  ASSERT_NE(b, nullptr);
  t_object *field = jbox_get_textfield(box);
  textfield_set_editonclick(field, 1);
  textfield_set_selectallonedit(field, 1);
  b->getTextField()->updateMouseInterception();
  settle();
  const juce::Rectangle<int> area = textArea(box);
  const juce::Point<int> at = area.getCentre(), left{area.getX() + 1, area.getCentreY()};
  for (bool dragged : {false, true}) {
    SCOPED_TRACE(dragged);
    ui::mouseDown(canvas(), at);
    if (dragged) {
      ui::mouseMove(canvas(), at.translated(-1, 0), juce::ModifierKeys::leftButtonModifier);
      ui::mouseMove(canvas(), left, juce::ModifierKeys::leftButtonModifier);
    }
    ui::mouseUp(canvas(), dragged ? left : at);
    settle();
    juce::TextEditor *ed = b->getTextField()->getEditor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->getHighlightedRegion() == juce::Range<int>(0, ed->getTotalNumChars()), !dragged);
    b->endEdit();
    settle();
  }
}

// The editor sits inside the text margins; a right margin of 3 or more
// gives 3 back to the text.
TEST_F(BoxTexts, ARightMarginOfTwoStaysTwoAndOneOfFiveCountsAsTwo) {
  t_object *box = nullptr;
  BoxComponent *b = lockedUiBox(&box);
  ASSERT_NE(b, nullptr);
  t_object *field = jbox_get_textfield(box);
  double bx = 0, by = 0, bw = 0, bh = 0;
  b->getBoundsCanvasRelative(bx, by, bw, bh);
  const double m = b->getMargin();
  for (const auto &[right, counted] : {std::pair<double, double>{2, 2}, {5, 2}, {0, 0}}) {
    SCOPED_TRACE(right);
    textfield_set_textmargins(field, 1, 1, right, 1);
    double x = 0, y = 0, w = 0, h = 0;
    b->getTextField()->getBoundsCanvasRelative(x, y, w, h);
    EXPECT_DOUBLE_EQ(x, bx + m + 1);
    EXPECT_DOUBLE_EQ(w, bw - (1 + counted + 2 * m));
  }
}

// The editor's font is the box's (Courier when the box names none) at
// zoom x size x the drawing API's font scale.
TEST_F(BoxTexts, TheEditorFontIsTheBoxFontAtZoomTimesSizeTimesTheFontScale) {
  t_object *box = nullptr;
  BoxComponent *b = lockedUiBox(&box);
  ASSERT_NE(b, nullptr);
  const struct {
    const char *name, *want;
    double zoom;
  } rows[] = {{"Arial", "Arial", 1}, {"", "Courier", 2}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.want);
    object_attr_setsym(box, gensym("fontname"), gensym(row.name));
    object_attr_setfloat(box, gensym("fontsize"), 13);
    object_attr_setfloat(&view_->ob, gensym("zoomfactor"), row.zoom);
    settle();
    ASSERT_TRUE(b->beginEdit(nullptr));
    juce::TextEditor *ed = b->getTextField()->getEditor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->getFont().getTypefaceName(), row.want);
    const juce::Font expected = juce::Font(row.want, 12.0f, juce::Font::plain)
                                    .withPointHeight((float)(row.zoom * 13 * jgraphics_getfontscale()));
    EXPECT_FLOAT_EQ(ed->getFont().getHeight(), expected.getHeight());
    b->endEdit();
    settle();
  }
}


// In a comment whose field does not want return, Shift+Return types the
// line that Return would not; Return ends the edit.
TEST_F(BoxTexts, ShiftReturnInACommentThatWantsNoReturnTypesANewLine) {
  t_object *box = nullptr;
  BoxComponent *b = lockedUiBox(&box, false, "comment");
  ASSERT_NE(b, nullptr);
  t_object *field = jbox_get_textfield(box);
  textfield_set_wantsreturn(field, 0);
  ASSERT_TRUE(b->beginEdit(nullptr));
  juce::TextEditor *ed = b->getTextField()->getEditor();
  ASSERT_TRUE(ed->hasKeyboardFocus(false));
  ed->setCaretPosition(ed->getTotalNumChars());
  ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
  ASSERT_EQ(b->getTextField()->getEditor(), ed);
  EXPECT_EQ(ed->getText(), "ab\n");
  ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::returnKey));
  settle();
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr) << "Return ends the edit";
}

}  // namespace
}  // namespace zel::test::canvas
