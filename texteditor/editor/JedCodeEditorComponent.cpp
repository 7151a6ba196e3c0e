/*
 * Extends JUCE's code editor with theme colours, pasting through an owner object, automatic
 * indenting and notices to listeners. Paste keys go to the owner as a message, while handlePaste
 * does the actual insertion from the clipboard. Painting doubles as the point where changes are
 * noticed: paint compares the first line, font and count of added names with the last ones seen,
 * then tells the listeners or tokenises again.
 */
#include "texteditor/editor/JedCodeEditorComponent.h"

#include <cstring>
#include <memory>

#include "texteditor/editor/CodeColourScheme.h"
#include "texteditor/editor/SyntaxNames.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/compression.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// A handle is a pointer to a pointer, so the unique_ptr holds a char ** and *h gives the bytes.
struct HandleDeleter {
  void operator()(char **h) const { sysmem_freehandle(h); }
};
using Handle = std::unique_ptr<char *, HandleDeleter>;

struct ObjectDeleter {
  void operator()(void *o) const { freeobject(static_cast<t_object *>(o)); }
};

// The clipboard's text, zero-terminated; empty when there is none.
juce::String clipboardText() {
  std::unique_ptr<void, ObjectDeleter> clip(object_new(ps_nobox, ps_clipboard));
  if (!clip) return {};
  Handle h(sysmem_newhandle(0));
  if (!h) return {};
  void *out = h.get();
  object_method(clip.get(), ps_getdata, &out, (void *)1);
  // Must come before strlen, which relies on the closing zero. The text pointer refers into the
  // handle and is valid just while h lives; the returned strings are copies.
  if (sysmem_nullterminatehandle(h.get()) != KERR_NONE) return {};
  const char *text = *h;
  const size_t length = std::strlen(text);
  if (compression_istextcompressedjson(text, (t_ptr_size)length)) {
    Handle json(sysmem_newhandle(0));
    // A text that only looks compressed decodes to nothing: it goes in as it is.
    if (json && compression_decompressjson(text, (t_ptr_size)length, json.get()) == KERR_NONE &&
        sysmem_handlesize(json.get()) > 0 && (*json)[0] != 0)
      return juce::String::fromUTF8(*json);
  }
  return juce::String::fromUTF8(text, (int)length);
}

// The dot is included for numbers such as 1.5; detectToken decides when it ends a token instead.
bool isTokenChar(juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '.'; }
bool isWordLetter(juce::juce_wchar c) { return juce::CharacterFunctions::isLetter(c) || c == '_'; }

}  // namespace

// namesSeen_ starts at the present count, so the first paint does not tokenise again for names
// already known.
JedCodeEditorComponent::JedCodeEditorComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser)
    : juce::CodeEditorComponent(document, tokeniser), tokeniser_(tokeniser), namesSeen_(zel::jed::namesAdded) {
  setLookAndFeel(&juce::LookAndFeel::getDefaultLookAndFeel());
  // The false keeps real tab characters in the text, which insertNewLine counts and writes.
  setTabSize(4, false);
  updateColors();
}

JedCodeEditorComponent::~JedCodeEditorComponent() { setLookAndFeel(nullptr); }

void JedCodeEditorComponent::updateColors() {
  const juce::Colour text = zel::uikit::truncatedThemeColour("jed_defaulttext", true);
  const juce::Colour hilite = zel::uikit::truncatedThemeColour("jed_hilite", true);
  setColour(backgroundColourId, zel::uikit::truncatedThemeColour("jed_background", true));
  setColour(defaultTextColourId, text);
  setColour(lineNumberBackgroundId, zel::uikit::truncatedThemeColour("toolbar_background_active", true));
  setColour(lineNumberTextId, zel::uikit::truncatedThemeColour("jed_linenumber_text", true));
  setColour(highlightColourId, hilite);
  // The same colour as with focus, so a selection looks alike when the focus moves elsewhere.
  setColour(unfocusedHighlightColourId, hilite);
  // On the editor, not on the shared look-and-feel: the caret finds it
  // through its parent, and other text fields keep their own.
  setColour(juce::CaretComponent::caretColourId, text);
  if (tokeniser_) setColourScheme(tokeniser_->getDefaultColourScheme());
  repaint();
}

void JedCodeEditorComponent::sendToOwner(const char *message, bool withThis) {
  // Without an owner the message is dropped.
  if (!owner_) return;
  t_atom a, result;
  atom_setobj(&a, this);
  atom_setlong(&result, 0);
  // With a result atom: an owner's command method (a text editor's "paste")
  // takes its arguments only so.
  object_method_typed(owner_, gensym(message), withThis ? 1 : 0, withThis ? &a : nullptr, &result);
}

bool JedCodeEditorComponent::keyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  // Mouse buttons are masked out because the Shift+Insert test compares the flags for equality,
  // and a held button would spoil it.
  const int mods = key.getModifiers().withoutMouseButtons().getRawFlags();
  if ((code != 0 && key == juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0)) ||
      (code == juce::KeyPress::insertKey && mods == juce::ModifierKeys::shiftModifier)) {
    sendToOwner("paste", true);
    // Reported as handled so that the base class does not paste as well.
    return true;
  }
  if (code == juce::KeyPress::returnKey && key.getModifiers().isCommandDown()) {
    // Taken before the base class sees the key, so evaluating adds no line break.
    listeners_.call([](JedListener &l) { l.evaluate(); });
    return true;
  }
  // The base class may move the caret in many ways; comparing its position before and after
  // catches them without listing keys. A key that leaves it in place sends no change message.
  const int before = getCaretPos().getPosition();
  const bool handled = juce::CodeEditorComponent::keyPressed(key);
  if (code == juce::KeyPress::escapeKey) sendToOwner("finddoneclicked", false);
  if (getCaretPos().getPosition() != before) sendChangeMessage();
  return handled;
}

void JedCodeEditorComponent::handlePaste() {
  const juce::String text = clipboardText();
  if (text.isNotEmpty()) insertTextAtCaret(text);
}

bool JedCodeEditorComponent::whitespaceUntilEnd() const {
  const auto caret = getCaretPos();
  const juce::String line = getDocument().getLine(caret.getLineNumber());
  const int index = caret.getIndexInLine();
  // Covers an empty last line, where there is no character to look at.
  if (index >= line.length()) return true;
  for (auto p = line.getCharPointer() + index; !p.isEmpty(); ++p)
    if (!juce::CharacterFunctions::isWhitespace(*p)) return false;
  return true;
}

void JedCodeEditorComponent::insertNewLine(const juce::String &newLineText) {
  if (!tokeniser_) {
    insertTextAtCaret(newLineText);
    return;
  }
  const auto caret = getCaretPos();
  const juce::String line = getDocument().getLine(caret.getLineNumber());
  // In the middle of code the line is simply split. Indenting is for a caret with nothing but
  // blanks after it, or one at or past the line's last character.
  if (!whitespaceUntilEnd() && caret.getIndexInLine() < line.length() - 1) {
    insertTextAtCaret(newLineText);
    return;
  }
  // The new indent is the line's leading tabs plus one for each '{' on it: a line of one tab and
  // "if (x) {" gives 1 + 1 = 2 tabs. Leading spaces are not counted.
  int tabs = 0;
  for (auto p = line.getCharPointer(); *p == '\t'; ++p) ++tabs;
  for (auto p = line.getCharPointer(); !p.isEmpty(); ++p)
    if (*p == '{') ++tabs;
  insertTextAtCaret(newLineText + juce::String::repeatedString("\t", tabs));
}

// Grows the token forward from end, then back from there, so the start passed in is ignored. A dot
// belongs to the token until a letter or underscore has been met in that direction: "1.5" is taken
// whole, while in "foo.bar" a position inside "bar" gives just "bar".
void JedCodeEditorComponent::detectToken(juce::CodeDocument::Position &start, juce::CodeDocument::Position &end) {
  bool letter = false;
  for (juce::juce_wchar c = end.getCharacter(); isTokenChar(c) && (c != '.' || !letter); c = end.getCharacter()) {
    letter = letter || isWordLetter(c);
    end.moveBy(1);
  }
  start = end;
  // Reset because the dot rule is applied afresh for the backward walk.
  letter = false;
  while (start.getPosition() > 0) {
    // Looks at the character before start without moving it, so a character that ends the token
    // stays outside.
    const juce::juce_wchar c = start.movedBy(-1).getCharacter();
    if (!isTokenChar(c) || (c == '.' && letter)) break;
    letter = letter || isWordLetter(c);
    start.moveBy(-1);
  }
}

void JedCodeEditorComponent::paint(juce::Graphics &g) {
  setColour(lineNumberBackgroundId, zel::jed::toolbarBackgroundFor(*this));
  if (getFirstLineOnScreen() != lastFirstLine_) {
    // Stored before the listeners are called, so the same change is not announced again by a later
    // paint.
    lastFirstLine_ = getFirstLineOnScreen();
    listeners_.call([](JedListener &l) { l.codeEditorFirstLineChanged(); });
  }
  if (getFont() != lastFont_) {
    lastFont_ = getFont();
    listeners_.call([](JedListener &l) { l.codeEditorFontChanged(); });
  }
  // JUCE keeps each line's tokens until its text changes; names added since
  // colour them anew.
  if (namesSeen_ != zel::jed::namesAdded) {
    // Done ahead of the base class's painting, so this pass already shows the new colours. The
    // range 0 to -1 means the whole document.
    namesSeen_ = zel::jed::namesAdded;
    if (tokeniser_) retokenise(0, -1);
  }
  juce::CodeEditorComponent::paint(g);
}

juce::String convertTabs(const juce::String &text, int tabWidth) {
  // At least 1, as the width is a divisor below.
  const int width = juce::jmax(1, tabWidth);
  juce::String out;
  out.preallocateBytes(text.getNumBytesAsUTF8() + 16);
  int column = 0;
  for (auto p = text.getCharPointer(); !p.isEmpty(); ++p, ++column) {
    if (*p != '\t') {
      out += juce::String::charToString(*p);
      continue;
    }
    // Fills up to the next tab stop, not by a fixed amount: with width 4, a tab at column 1 gives
    // 3 blanks and one at column 4 gives 4.
    const int blanks = width - (column % width);
    out += juce::String::repeatedString(" ", blanks);
    // One less than the blanks because the loop adds the last step itself: from column 1, 1 + 2
    // and then 1 more makes 4.
    column += blanks - 1;
  }
  return out;
}
