// A document with its tokeniser and its code editor (inside the annotation
// component), for one owner object: a text editor or a code box. The owner
// hears of every change through its "dirty" attribute.
#pragma once

#include <memory>

#include <juce_gui_extra/juce_gui_extra.h>

#include "texteditor/editor/JedCodeAnnotationComponent.h"
#include "zel/zel_types.h"

class JedTextEditor : public juce::CodeDocument::Listener {
 public:
  /** The tokeniser follows the owner's "syntax" attribute. */
  explicit JedTextEditor(t_object *owner);
  ~JedTextEditor() override;

  /** The tokeniser of the owner's "syntax"; null for plain text. */
  static std::unique_ptr<juce::CodeTokeniser> createTokeniserFromType(t_object *owner);

  //==============================================================================
  t_object *getOwner() const { return owner_; }
  juce::CodeDocument &getDocument() { return document_; }
  juce::CodeTokeniser *getTokeniser() const { return tokeniser_.get(); }
  JedCodeAnnotationComponent &getAnnotationComponent() const { return *annotations_; }
  JedCodeEditorComponent &getCodeEditor() const { return annotations_->getEditor(); }

  /** Replaces the whole text; with reset the undo history goes, the save
      point is set and the owner is clean. The caret goes to the start. */
  void setText(const juce::String &text, bool unused, bool reset);
  /** Every CR LF and lone CR becomes LF; the change can be undone. */
  void normalize();

  void codeDocumentTextInserted(const juce::String &, int) override { updateDirty(); }
  void codeDocumentTextDeleted(int, int) override { updateDirty(); }

 private:
  void updateDirty();
  void caretToStart();

  t_object *owner_;
  juce::CodeDocument document_;
  std::unique_ptr<juce::CodeTokeniser> tokeniser_;
  std::unique_ptr<JedCodeAnnotationComponent> annotations_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedTextEditor)
};
