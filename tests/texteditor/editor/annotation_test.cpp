// Errors and warnings over their lines: where marker and message panel sit
// as the text scrolls and the font changes, what the panel draws, the
// marker's toggle, lines that do not exist, and the dictionary form that
// text editors and code boxes hand over.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/texteditor/editor/editor_testing.h"
#include "texteditor/editor/JedTextEditor.h"

namespace zel::test::jed {
namespace {

// messagePixels looks for this red; another colour here needs other thresholds there.
const juce::Colour kMessage(0xffff0000);

class Annotations : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    setColour("zelwindow_posttext", kMessage);
    setColour("jed_background", juce::Colour(0xff202020));
    // Code text is drawn in greys whose red is 128, below the 150 that messagePixels asks for, so
    // letters of the code never count as message.
    setColour("jed_defaulttext", juce::Colour(0xff808080));
    setColour("jed_js_identifier", juce::Colour(0xff808080));
  }
  void open(const juce::String &text, int w = 600, int h = 300) {
    setSyntax(".js");
    // A test may call open twice. The window's child belongs to the old editor, so it leaves the
    // window before that editor is destroyed.
    window.removeAllChildren();
    editor.reset();
    editor = std::make_unique<JedTextEditor>(&owner->ob);
    editor->setText(text, false, true);
    show(editor->getAnnotationComponent(), w, h);
  }
  void TearDown() override {
    // The editor was built on the base fixture's owner, so it goes before the base class tears
    // down.
    window.removeAllChildren();
    editor.reset();
    EditorTest::TearDown();
  }
  JedCodeAnnotationComponent &annotations() { return editor->getAnnotationComponent(); }
  JedCodeEditorComponent &code() { return editor->getCodeEditor(); }
  // Paints the editor, as the screen would, so it tells its listeners.
  void repaintNow() {
    ui::snapshot(code());
    ui::pump(20);
  }
  // Red pixels of the message colour in the panel's area of the whole view.
  int messagePixels(JedCodeAnnotation &a) {
    const juce::Image shot = ui::snapshot(annotations());
    const auto area = a.getPanel().getBounds();
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
      for (int x = area.getX(); x < area.getRight(); ++x) {
        const juce::Colour p = shot.getPixelAt(x, y);
        // The limits are loose to take in smoothed letter edges. Over the 0x20 background a pixel
        // 60% covered by the red has red 166 and counts; one half covered has about 143 and does
        // not.
        if (p.getRed() > 150 && p.getGreen() < 110 && p.getBlue() < 110) ++n;
      }
    return n;
  }
  static juce::String lines(int n) {
    juce::String s;
    for (int i = 1; i <= n; ++i) s << "line " << i << "\n";
    return s;
  }
  std::unique_ptr<JedTextEditor> editor;
};

TEST_F(Annotations, FollowTheirLineAsTheTextScrollsAndTheFontChanges) {
  open(lines(60));
  JedCodeAnnotation *first = annotations().addAnnotation(JedCodeAnnotation::error, "bad", 1, -1);
  JedCodeAnnotation *third = annotations().addAnnotation(JedCodeAnnotation::warning, "odd", 3, 2);
  const int h = code().getLineHeight();
  EXPECT_TRUE(first->getMarker().isVisible());
  EXPECT_TRUE(first->getPanel().isVisible());
  const auto c = code().getCharacterBounds(juce::CodeDocument::Position(editor->getDocument(), 0, 0));
  // The panel begins at the x of the line's first character and runs to the right edge of the 600
  // pixel view, so its width is what the character's x leaves over.
  EXPECT_EQ(first->getPanel().getBounds(), juce::Rectangle<int>(c.getX(), 0, 600 - c.getX(), c.getHeight()));
  EXPECT_EQ(first->getMarker().getBounds(), juce::Rectangle<int>(4, 0, h, c.getHeight()));
  EXPECT_EQ(third->getPanel().getY(), 2 * h);

  code().scrollToLine(10);
  repaintNow();
  EXPECT_FALSE(first->getMarker().isVisible()) << "scrolled out of view";
  EXPECT_FALSE(first->getPanel().isVisible());
  EXPECT_FALSE(third->getPanel().isVisible());
  code().scrollToLine(0);
  repaintNow();
  EXPECT_TRUE(third->getPanel().isVisible());

  code().setFont(code().getFont().withHeight(code().getFont().getHeight() * 2));
  repaintNow();
  const int h2 = code().getLineHeight();
  // Without a taller line the position checks below would also pass for annotations that never
  // moved.
  ASSERT_GT(h2, h);
  EXPECT_EQ(third->getPanel().getY(), 2 * h2) << "moved with the text";
  EXPECT_EQ(third->getMarker().getHeight(), h2);
}

TEST_F(Annotations, LinesOutsideTheDocumentHideAndNothingLeavesTheEditor) {
  open(lines(5), 600, 200);
  // lines(5) ends in a line break, so the document has a sixth, empty line and 7 is the first
  // number past its end. INT_MIN tries the step to a zero-based line, where subtracting 1 does not
  // fit an int.
  for (int line : {0, -4, 7, 1000000, INT_MIN}) {
    SCOPED_TRACE(line);
    JedCodeAnnotation *a = annotations().addAnnotation(JedCodeAnnotation::error, "x", line, -1);
    EXPECT_FALSE(a->getMarker().isVisible());
    EXPECT_FALSE(a->getPanel().isVisible());
  }
  open(lines(200), 600, 200);
  for (int line = 1; line <= 200; ++line) annotations().addAnnotation(JedCodeAnnotation::error, "x", line, -1);
  // The tops cover the start, a small scroll, the middle and a place near the end, where few lines
  // are left to fill the view.
  for (int top : {0, 3, 150, 195}) {
    code().scrollToLine(top);
    repaintNow();
    int shown = 0;
    for (int i = 0; i < annotations().getNumAnnotations(); ++i) {
      JedCodeAnnotation *a = annotations().getAnnotation(i);
      if (!a->getPanel().isVisible()) continue;
      ++shown;
      EXPECT_TRUE(code().getBounds().contains(a->getPanel().getBounds())) << a->getLine();
      EXPECT_TRUE(code().getBounds().contains(a->getMarker().getBounds())) << a->getLine();
    }
    // The containment checks skip hidden panels, so at least one must have been visible for them
    // to mean anything.
    EXPECT_GT(shown, 0) << top;
  }
}

TEST_F(Annotations, TheMarkerTogglesItsPanelsMessage) {
  open("short line\n");
  JedCodeAnnotation *a = annotations().addAnnotation(JedCodeAnnotation::error, "unexpected token here", 1, -1);
  EXPECT_GT(messagePixels(*a), 20);
  EXPECT_FALSE(a->getPanel().hitTest(10, 5)) << "clicks go to the text";
  // The annotation starts open, as the count above shows, so this click closes it and the next one
  // opens it again.
  ui::click(a->getMarker(), a->getMarker().getLocalBounds().getCentre());
  ui::pump(20);
  EXPECT_FALSE(a->getMarker().isOpen());
  EXPECT_EQ(messagePixels(*a), 0);
  ui::click(a->getMarker(), a->getMarker().getLocalBounds().getCentre());
  ui::pump(20);
  EXPECT_GT(messagePixels(*a), 20);
}

TEST_F(Annotations, ALongLineLeavesNoRoomForTheMessageAndADescriptionReplacesIt) {
  // At more than 3 pixels a letter, 200 letters overrun the 600 pixel view. The panel then stays
  // visible with nothing drawn in it.
  open(juce::String::repeatedString("a", 200) + "\nb\nc\n", 600, 200);
  JedCodeAnnotation *longLine = annotations().addAnnotation(JedCodeAnnotation::error, "unexpected token", 1, -1);
  EXPECT_TRUE(longLine->getPanel().isVisible());
  EXPECT_EQ(messagePixels(*longLine), 0);

  JedCodeAnnotation *message = annotations().addAnnotation(JedCodeAnnotation::error, "i", 2, -1);
  JedCodeAnnotation *described = annotations().addAnnotation(JedCodeAnnotation::error, "i", 3, -1);
  described->setDescription("WWWW MMMM WWWW MMMM");
  // A single "i" covers few pixels and the description many. Were the message still drawn in its
  // place, both counts would be about equal and the factor of 4 would fail.
  EXPECT_GT(messagePixels(*described), 4 * messagePixels(*message));
}

TEST_F(Annotations, TheDictionaryFormReadsFiveKeysWithDefaults) {
  open(lines(10));
  t_dictionary *empty = dictionary_new();
  JedCodeAnnotation *a = annotation_component_add_annotation_to_editor(&annotations(), empty);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getType(), JedCodeAnnotation::error);
  EXPECT_EQ(a->getLine(), 1);
  EXPECT_EQ(a->getColumn(), -1);
  EXPECT_EQ(a->getMessage(), "");
  EXPECT_FALSE(a->hasDescription());
  // The dictionary remains the caller's, so the test frees what it made after each call.
  freeobject(reinterpret_cast<t_object *>(empty));

  // The type is matched with its case: "Warning" is not "warning" and falls back to error, the
  // same as a missing type.
  struct Row {
    const char *type;
    int expected;
  } rows[] = {{"warning", JedCodeAnnotation::warning}, {"Warning", JedCodeAnnotation::error},
              {"error", JedCodeAnnotation::error}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.type);
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym(r.type));
    dictionary_appendlong(d, gensym("line"), 4);
    dictionary_appendlong(d, gensym("col"), 2);
    dictionary_appendstring(d, gensym("msg"), "missing ;");
    dictionary_appendstring(d, gensym("description"), "a statement ends with ;");
    JedCodeAnnotation *b = annotation_component_add_annotation_to_editor(&annotations(), d);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getType(), r.expected);
    EXPECT_EQ(b->getLine(), 4);
    EXPECT_EQ(b->getColumn(), 2);
    EXPECT_EQ(b->getMessage(), "missing ;");
    EXPECT_TRUE(b->hasDescription());
    EXPECT_EQ(b->getDescription(), "a statement ends with ;");
    EXPECT_EQ(b->getPanel().getY(), 3 * code().getLineHeight());
    freeobject(reinterpret_cast<t_object *>(d));
  }
  t_dictionary *blank = dictionary_new();
  // An empty description counts as none, just like a missing key.
  dictionary_appendstring(blank, gensym("description"), "");
  EXPECT_FALSE(annotation_component_add_annotation_to_editor(&annotations(), blank)->hasDescription());
  freeobject(reinterpret_cast<t_object *>(blank));
  // The variable is given a new dictionary inside the call, which keeps a pointer for the free
  // below. A missing component or a missing dictionary gives null and adds nothing.
  EXPECT_EQ(annotation_component_add_annotation_to_editor(nullptr, blank = dictionary_new()), nullptr);
  freeobject(reinterpret_cast<t_object *>(blank));
  EXPECT_EQ(annotation_component_add_annotation_to_editor(&annotations(), nullptr), nullptr);
}

}  // namespace
}  // namespace zel::test::jed
