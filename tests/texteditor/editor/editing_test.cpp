// The code editor as a person types in it: Return and its indentation, the
// system's keys, pasting (compressed patcher text as its JSON), the change
// messages of caret moves, line-ending normalisation, the owner's "dirty",
// tab conversion, token extents and the theme's colours on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/texteditor/editor/editor_testing.h"
#include "texteditor/editor/JedTextEditor.h"
#include "zel/compression.h"
#include "zel/syntax.h"
#include "zel/systemclip.h"

namespace zel::test::jed {
namespace {

using Position = juce::CodeDocument::Position;

// Fixture in which each test works on one JedTextEditor, shown in the base fixture's window and
// bound to its owner object. What the editor does shows up in three places: the document text, the
// owner's fields such as "dirty", and the base's list of messages.
class Editing : public EditorTest {
 protected:
  // The syntax goes into the owner before the editor is built on it, so the editor can find it
  // from the start. Text is set with reset on, which leaves the caret at 0, the undo history empty
  // and the owner's "dirty" at 0; tests that need another caret position move it afterwards.
  JedTextEditor &open(const char *syntax, const juce::String &text, int w = 600, int h = 300) {
    setSyntax(syntax);
    editor = std::make_unique<JedTextEditor>(&owner->ob);
    editor->setText(text, false, true);
    show(editor->getAnnotationComponent(), w, h);
    code().grabKeyboardFocus();
    ui::pumpUntil([this] { return code().hasKeyboardFocus(true); });
    return *editor;
  }
  JedCodeEditorComponent &code() { return editor->getCodeEditor(); }
  juce::String text() { return editor->getDocument().getAllContent(); }
  void caretAt(int line, int index) { code().moveCaretTo(Position(editor->getDocument(), line, index), false); }
  // Returns whether the key was handled. The short pump lets messages posted by the key arrive, so
  // callers can check results straight away.
  bool press(const juce::KeyPress &key) {
    const bool handled = ui::keyPress(code(), key);
    ui::pump(20);
    return handled;
  }
  // The order matters: the window lets go of the editor's component before the editor is
  // destroyed, and the editor goes before the base frees the owner it was built on.
  void TearDown() override {
    window.removeAllChildren();
    editor.reset();
    EditorTest::TearDown();
  }
  std::unique_ptr<JedTextEditor> editor;
};

const juce::KeyPress kReturn(juce::KeyPress::returnKey);

TEST_F(Editing, ReturnKeepsTheIndentationAndAddsOneAfterABrace) {
  // The index counts characters, a tab as one, so 10 is the end of "\t\tif (a) {". In the rows
  // with a syntax, the new line gets the old indentation plus one tab per open brace, but none
  // when text follows the caret, as in "foo| bar". In "} {{" the leading closing brace cancels
  // nothing, so two tabs are added. With an empty syntax no indentation is added at all.
  struct Row {
    const char *syntax, *text;
    int line, index;
    const char *expected;
  } rows[] = {
      {".js", "\t\tif (a) {", 0, 10, "\t\tif (a) {\n\t\t\t"},
      {".js", "\t\tfoo bar", 0, 5, "\t\tfoo\n bar"},
      {".js", "\tfoo   ", 0, 4, "\tfoo\n\t   "},
      {".js", "a {\nb", 0, 3, "a {\n\t\nb"},
      {".js", "} {{", 0, 4, "} {{\n\t\t"},
      {".lua", "\tx = 1", 0, 6, "\tx = 1\n\t"},
      {"", "\t\tif (a) {", 0, 10, "\t\tif (a) {\n"},
      {"", "\tfoo   ", 0, 4, "\tfoo\n   "},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.syntax) + " " + r.text);
    // The window outlives the rows, so the previous editor has to leave it and be destroyed before
    // the next one opens.
    window.removeAllChildren();
    editor.reset();
    open(r.syntax, r.text);
    caretAt(r.line, r.index);
    EXPECT_TRUE(press(kReturn));
    EXPECT_EQ(text(), juce::String(r.expected));
  }
}

TEST_F(Editing, SystemKeysGoToTheOwnerAndTheListeners) {
  open(".js", "text");
  struct Counting : JedCodeEditorComponent::JedListener {
    Counting(std::vector<int> &order, int id) : order(order), id(id) {}
    void evaluate() override { order.push_back(id); }
    // Both listeners write into the same vector, which makes the order between them visible and
    // not just the number of calls.
    std::vector<int> &order;
    int id;
  };
  std::vector<int> order;
  Counting first(order, 1), second(order, 2);
  code().addJedListener(&first);
  code().addJedListener(&second);
  EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0)));
  EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::returnKey,
                                   juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
  EXPECT_EQ(order, (std::vector<int>{2, 1, 2, 1})) << "last added first, other modifiers allowed";
  EXPECT_EQ(text(), "text") << "no line break";
  // The listeners are locals and the editor lives until TearDown, so they must be removed before
  // they go out of scope.
  code().removeJedListener(&first);
  code().removeJedListener(&second);

  press(juce::KeyPress(juce::KeyPress::escapeKey));
  EXPECT_EQ(messages, (std::vector<std::string>{"finddoneclicked"}));
  messages.clear();

  // The length 6 leaves out the terminating null. The caret is still at 0, so the paste lands
  // before "text" and leaves the caret behind it; the second paste therefore goes in at 6.
  systemclip_puttext("pasted", 6);
  EXPECT_TRUE(press(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0)));
  EXPECT_EQ(messages, (std::vector<std::string>{"paste"}));
  // The owner's "paste" method casts this pointer back to JedCodeEditorComponent and calls
  // handlePaste on it, so the key only inserts text by way of the owner.
  EXPECT_EQ(owner->pasted, static_cast<void *>(&code()));
  EXPECT_EQ(text(), "pastedtext");
  EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0)));
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(text(), "pastedpastedtext");
  messages.clear();
  press(juce::KeyPress('v', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
  EXPECT_TRUE(messages.empty()) << "Command-Shift-V is no paste key";
}

TEST_F(Editing, ACaretMoveByKeyBroadcastsOneChange) {
  open(".js", "one\ntwo");
  struct Listener : juce::ChangeListener {
    void changeListenerCallback(juce::ChangeBroadcaster *) override { ++count; }
    int count = 0;
  } listener;
  code().addChangeListener(&listener);
  press(juce::KeyPress(juce::KeyPress::rightKey));
  EXPECT_EQ(listener.count, 1);
  // From index 1 the first Left reaches 0 and broadcasts; the second finds the caret already
  // there, so the total rises from 1 to 2.
  press(juce::KeyPress(juce::KeyPress::leftKey));
  press(juce::KeyPress(juce::KeyPress::leftKey));
  EXPECT_EQ(listener.count, 2) << "at the start the second Left moves nothing";
  code().removeChangeListener(&listener);
}

TEST_F(Editing, PasteInsertsCompressedPatcherTextAsItsJson) {
  open(".js", "\t\tx {");
  // Index 5 is the end of a line with two tabs and an open brace, where re-indenting would show at
  // once in the pasted lines.
  caretAt(0, 5);
  const char json[] = "{\n\t\"patcher\" : {\n\t\t\"boxes\" : [  ]\n\t}\n}\n";
  t_handle h = sysmem_newhandle(0);
  ASSERT_EQ(compression_compressjson(json, (t_ptr_size)std::strlen(json), h), KERR_NONE);
  // Taking the length with strlen relies on the compressor leaving null-terminated text in the
  // handle.
  systemclip_puttext(*h, (t_ptr_size)std::strlen(*h));
  sysmem_freehandle(h);
  code().handlePaste();
  EXPECT_EQ(text(), juce::String("\t\tx {") + json) << "pasted lines keep their own indentation";

  const std::string fake = "<pre><code>\r----------begin_zel5_patcher----------\r"
                           "9999.not.compressed\r-----------end_zel5_patcher-----------\r</code></pre>\r";
  // Makes sure the markers alone are recognised as compressed text, so the paste below really
  // reaches the failing decompression and not the plain text path.
  ASSERT_TRUE(compression_istextcompressedjson(fake.c_str(), (t_ptr_size)fake.size()));
  editor->setText("", false, true);
  systemclip_puttext(fake.c_str(), (t_ptr_size)fake.size());
  code().handlePaste();
  EXPECT_EQ(text(), juce::String(fake)) << "text that fails to decompress goes in unchanged";

  editor->setText("abcdef", false, true);
  // The end is exclusive: 1 to 4 selects "bcd", which leaves "a" and "ef" around the pasted text.
  code().setHighlightedRegion({1, 4});
  systemclip_puttext("\tX\n\t\tY", 6);
  code().handlePaste();
  EXPECT_EQ(text(), "a\tX\n\t\tYef") << "the selection is replaced, nothing re-indented";
}

TEST_F(Editing, NormalizeLeavesLfBreaksAndKeepsHistory) {
  open(".js", "a\r\nb\rc\nd");
  editor->normalize();
  EXPECT_EQ(text(), "a\nb\nc\nd");
  EXPECT_EQ(code().getCaretPos().getPosition(), 0);
  EXPECT_TRUE(editor->getDocument().hasChangedSinceSavePoint()) << "the save point stays where it was";
  EXPECT_EQ(owner->dirty, 1);
  while (editor->getDocument().getUndoManager().canUndo()) editor->getDocument().undo();
  EXPECT_EQ(text(), "a\r\nb\rc\nd") << "the normalisation can be undone";
  EXPECT_FALSE(editor->getDocument().hasChangedSinceSavePoint());

  editor->setText("one\ntwo", false, true);
  editor->normalize();
  EXPECT_FALSE(editor->getDocument().getUndoManager().canUndo()) << "nothing to change, nothing recorded";
  EXPECT_EQ(owner->dirty, 0);
}

TEST_F(Editing, SetTextWithResetMakesTheOwnerCleanAndTypingDirty) {
  open(".js", "saved");
  // A value that is neither 0 nor 1 proves that setText writes "dirty" itself, even though the new
  // text equals the old.
  owner->dirty = 5;
  editor->setText("saved", false, true);
  EXPECT_EQ(owner->dirty, 0);
  EXPECT_FALSE(editor->getDocument().getUndoManager().canUndo());
  EXPECT_EQ(code().getCaretPos().getPosition(), 0);
  caretAt(0, 5);
  press(juce::KeyPress('x', 0, 'x'));
  EXPECT_EQ(text(), "savedx");
  EXPECT_EQ(owner->dirty, 1);
  press(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0));
  EXPECT_EQ(text(), "saved");
  EXPECT_EQ(owner->dirty, 0) << "back at the save point";

  editor->setText("other", false, false);
  EXPECT_EQ(owner->dirty, 1) << "without reset the replacement is a change";
  EXPECT_TRUE(editor->getDocument().getUndoManager().canUndo());
}

TEST_F(Editing, TabsBecomeBlanksToTheNextStop) {
  // Stops lie at multiples of the width. In "ab\tc\td" with width 4 the first tab starts at column
  // 2 and gives two blanks, the second at column 5 and gives three. A tab already on a stop, as
  // after "abcd", gives a full four. Widths of 0 and below act as 1.
  struct Row {
    const char *text;
    int width;
    const char *expected;
  } rows[] = {{"a\tb", 4, "a   b"},   {"\tx", 4, "    x"},   {"ab\tc\td", 4, "ab  c   d"},
              {"abcd\te", 4, "abcd    e"}, {"a\tb", 0, "a b"},   {"a\t\tb", -3, "a  b"},
              {"no tabs", 4, "no tabs"}, {"\t", 8, "        "}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(convertTabs(r.text, r.width), juce::String(r.expected));
  }
}

TEST_F(Editing, TokenExtentCoversNamesAndNumbers) {
  open(".js", "x = obj.field + 12.5;");
  juce::CodeDocument &doc = editor->getDocument();
  // The dot ends the name at 4 to 7 but belongs to the number at 16 to 20. On the "=" at 2 the
  // extent stays empty.
  struct Row {
    int at, start, end;
  } rows[] = {{4, 4, 7}, {8, 8, 13}, {16, 16, 20}, {2, 2, 2}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.at);
    // Both positions start at the same index; detectToken moves them outwards in place.
    Position start(doc, r.at), end(doc, r.at);
    code().detectToken(start, end);
    EXPECT_EQ(start.getPosition(), r.start);
    EXPECT_EQ(end.getPosition(), r.end);
  }
}

// Pixels of a colour within a small distance, in the component's snapshot.
int pixelsNear(const juce::Image &image, juce::Rectangle<int> area, juce::Colour c, int distance = 40) {
  int n = 0;
  for (int y = area.getY(); y < area.getBottom(); ++y)
    for (int x = area.getX(); x < area.getRight(); ++x) {
      const juce::Colour p = image.getPixelAt(x, y);
      // The distance is the sum of the three channel differences, alpha ignored. For pure green
      // with the limit 40, a pixel of (10, 240, 10) differs by 35 and counts. Smoothed glyph edges
      // may fall outside, so callers ask for a few pixels and not an exact number.
      if (std::abs(p.getRed() - c.getRed()) + std::abs(p.getGreen() - c.getGreen()) +
              std::abs(p.getBlue() - c.getBlue()) < distance)
        ++n;
    }
  return n;
}

TEST_F(Editing, ALineIsDrawnInItsTokensColoursAndThemeChangesApply) {
  setColour("jed_js_keyword", juce::Colour(0xff00ff00));
  setColour("jed_js_identifier", juce::Colour(0xff0000ff));
  setColour("jed_js_corefunction", juce::Colour(0xffff00ff));
  open(".js", "function paintedName");
  const int lineH = code().getLineHeight();
  const auto firstLine = juce::Rectangle<int>(0, 0, 600, lineH);
  juce::Image shot = ui::snapshot(code());
  EXPECT_GT(pixelsNear(shot, firstLine, juce::Colour(0xff00ff00)), 5) << "the keyword";
  EXPECT_GT(pixelsNear(shot, firstLine, juce::Colour(0xff0000ff)), 5) << "the identifier";
  EXPECT_EQ(pixelsNear(shot, firstLine, juce::Colour(0xffff00ff)), 0);

  // The editor is not told about the new token; a plain repaint has to be enough to recolour a
  // line that was already drawn.
  syntax_addtoken(gensym(".js"), "paintedName", 0);
  code().repaint();
  ui::pump(100);
  shot = ui::snapshot(code());
  EXPECT_GT(pixelsNear(shot, firstLine, juce::Colour(0xffff00ff)), 5) << "a core function from the next repaint";
  EXPECT_EQ(pixelsNear(shot, firstLine, juce::Colour(0xff0000ff)), 0);

  // Read before the theme changes, to show that updateColors sets the caret colour on this
  // component and not in the look and feel all components share.
  const juce::Colour sharedCaret =
      juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::CaretComponent::caretColourId);
  setColour("jed_background", juce::Colour(0xffc08020));
  setColour("jed_defaulttext", juce::Colour(0xff30c0e0));
  code().updateColors();
  EXPECT_EQ(code().findColour(juce::CaretComponent::caretColourId), juce::Colour(0xff30c0e0));
  EXPECT_EQ(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::CaretComponent::caretColourId), sharedCaret)
      << "other text fields keep their caret";
  shot = ui::snapshot(code());
  EXPECT_EQ(code().findColour(juce::CodeEditorComponent::backgroundColourId), juce::Colour(0xffc08020));
  // Far right on the fifth line, where a one-line document draws no text, so the background must
  // match exactly.
  EXPECT_EQ(shot.getPixelAt(590, lineH * 4), juce::Colour(0xffc08020));
}

}  // namespace
}  // namespace zel::test::jed

namespace zel::test::jed {
namespace {

TEST_F(Editing, TheSelectionHasItsOwnColourWithoutTheKeyboardFocus) {
  open(".js", "selected words here");
  code().setColour(juce::CodeEditorComponent::highlightColourId, juce::Colour(0xffff0000));
  code().setColour(juce::CodeEditorComponent::unfocusedHighlightColourId, juce::Colour(0xff00ff00));
  // Characters 0 to 14 are "selected words". The highlight is a flat fill, hence the tighter
  // distance of 10 and the higher count of 50 below.
  code().setHighlightedRegion({0, 14});
  ui::pump(20);
  const auto line = juce::Rectangle<int>(0, 0, 600, code().getLineHeight());
  // The colour depends on the focus, so a wrong focus state stops the test here instead of showing
  // up as a wrong colour.
  ASSERT_TRUE(code().hasKeyboardFocus(true));
  juce::Image shot = ui::snapshot(code());
  EXPECT_GT(pixelsNear(shot, line, juce::Colour(0xffff0000), 10), 50);
  EXPECT_EQ(pixelsNear(shot, line, juce::Colour(0xff00ff00), 10), 0);
  code().giveAwayKeyboardFocus();
  ui::pump(20);
  ASSERT_FALSE(code().hasKeyboardFocus(true));
  shot = ui::snapshot(code());
  EXPECT_EQ(pixelsNear(shot, line, juce::Colour(0xffff0000), 10), 0);
  EXPECT_GT(pixelsNear(shot, line, juce::Colour(0xff00ff00), 10), 50);
}

}  // namespace
}  // namespace zel::test::jed
