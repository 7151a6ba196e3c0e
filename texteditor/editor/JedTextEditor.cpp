/*
 * Ties a document to its owner: each insertion or deletion ends in updateDirty(), which sets the
 * owner's "dirty" from the document's save point. The annotation component is built on the
 * document and the tokeniser, so it is destroyed before both.
 */
#include "texteditor/editor/JedTextEditor.h"

#include "texteditor/editor/jed_syntax.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

JedTextEditor::JedTextEditor(t_object *owner)
    : owner_(owner),
      tokeniser_(createTokeniserFromType(owner)),
      annotations_(std::make_unique<JedCodeAnnotationComponent>(document_, tokeniser_.get())) {
  // Lines break with LF alone, as normalize() leaves them.
  document_.setNewLineCharacters("\n");
  getCodeEditor().setOwner(owner);
  document_.addListener(this);
}

JedTextEditor::~JedTextEditor() {
  document_.removeListener(this);
  annotations_.reset();
  tokeniser_.reset();
}

std::unique_ptr<juce::CodeTokeniser> JedTextEditor::createTokeniserFromType(t_object *owner) {
  return zel::jed::createTokeniserForSyntax(owner ? object_attr_getsym(owner, ps_syntax) : nullptr);
}

void JedTextEditor::setText(const juce::String &text, bool, bool reset) {
  document_.replaceAllContent(text);
  if (reset) {
    document_.clearUndoHistory();
    document_.setSavePoint();
    // The replacement above has already marked the owner dirty through the listener, and setting
    // the save point changes no text, so the flag is cleared by hand.
    if (owner_) object_attr_setlong(owner_, ps_dirty, 0);
  }
  caretToStart();
}

void JedTextEditor::normalize() {
  // The whole content is rewritten, not a zero-terminated copy of it.
  const juce::String before = document_.getAllContent();
  // Pairs go first; otherwise each CR LF would turn into two line ends.
  const juce::String after = before.replace("\r\n", "\n").replaceCharacter('\r', '\n');
  if (after != before) document_.replaceAllContent(after);
  caretToStart();
}

void JedTextEditor::updateDirty() {
  if (owner_) object_attr_setlong(owner_, ps_dirty, document_.hasChangedSinceSavePoint() ? 1 : 0);
}

void JedTextEditor::caretToStart() { getCodeEditor().moveCaretTo(juce::CodeDocument::Position(document_, 0), false); }
