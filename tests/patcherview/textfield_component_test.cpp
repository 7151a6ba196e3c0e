// The text of box views in a real window: what a loaded patcher's boxes
// show, and editing a box's text in place (begin, type, end or Escape).

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "patcheredit/jpatchercontroller.h"
#include "zel/jpatchline.h"
#include "objects/message/internals.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/TextfieldComponent.h"
#include "tests/patcherview/canvas_testing.h"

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

class BoxTexts : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // The built-in classes, so that object boxes hold real objects.
    zel_internals_init();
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

TEST_F(BoxTexts, TypingAndReturnRetypeTheObjectBoxThroughTheController) {
  t_object *p = nullptr;
  BoxComponent *b = shownWithFocus(&p);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->beginEdit(nullptr));
  ASSERT_TRUE(b->getTextField()->getEditor()->hasKeyboardFocus(false));
  type("+ 20");
  // Every key reaches the box's text field at once.
  EXPECT_EQ(textOf(boxById(p, "obj-1")), "+ 20");
  ASSERT_NE(b->getTextField()->getEditor(), nullptr);
  ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::returnKey));
  settle();
  t_object *box = boxById(p, "obj-1");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(textOf(box), "+ 20");
  t_object *held = jbox_get_object(box);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(object_classname(held), gensym("+"));
  EXPECT_EQ(cordCount(p), 1);
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  BoxComponent *now = viewOf(box);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->getTextField()->getEditor(), nullptr);
}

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

}  // namespace
}  // namespace zel::test::canvas
