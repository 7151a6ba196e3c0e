// The text of a box on one canvas: a component over the box's text area
// that, while idle, asks the box's text field to paint itself, and while
// editing holds a text editor. The edit ends in the patcher's controller
// (boxes edited unlocked: one undoable text entry, which may rebuild the
// box) or in the object's own "enter". Main thread only.
#pragma once

#include <memory>

#include "patcherview/AutoCompletionComponent.h"
#include "patcherview/ZoomableComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"

class BoxComponent;
class TextfieldComponent;

// The editor inside a text component: its keys pass the box's key filter
// and the completion window; text typed past the key handler (the system's
// text input) is turned back into key presses.
class TextfieldTextEditor : public juce::TextEditor {
 public:
  TextfieldTextEditor(BoxComponent *box, TextfieldComponent *host);
  ~TextfieldTextEditor() override;

  void insertTextAtCaret(const juce::String &text) override;
  void mouseDown(const juce::MouseEvent &e) override;
  bool keyPressed(const juce::KeyPress &key) override;
  // Replaces the whole text as one change, never re-typed key by key, and
  // tells the host at once.
  void replaceAllText(const juce::String &text);
  // The letters and digits around index i; empty when neither the
  // character there nor the one before it is one.
  juce::String getWordAtIndex(int i) const;

 private:
  BoxComponent *box_;
  TextfieldComponent *host_;
  int depth_ = 0;
};

class TextfieldComponent : public ZoomableComponent, public juce::TextEditor::Listener {
 public:
  explicit TextfieldComponent(BoxComponent *box);
  ~TextfieldComponent() override;

  // Set by the box view from the field's "editwhenunlocked".
  void setEditWhenUnlocked(bool on) { editWhenUnlocked_ = on; }
  bool getEditWhenUnlocked() const { return editWhenUnlocked_; }

  bool isEditing() const { return editor_ != nullptr; }
  juce::TextEditor *getEditor() const { return editor_.get(); }
  void beginEdit(const juce::KeyPress *key);
  // May replace the box (an object box rebuilds from its text), and so
  // delete this component and its box view.
  void endEdit();
  // Ends an edit without handing the text on (the box is going).
  void abandonEdit();
  bool editorKeyPressed(const juce::KeyPress &key);
  void editorMouseDown();
  void editorMouseDown(const juce::MouseEvent &) { editorMouseDown(); }
  bool canCutOrCopy() const;
  // A setting of the field or its text changed.
  void somethingChanged();
  void updateMouseInterception();
  void showAutocompletion();
  AutoCompletionComponent *getAutoCompletion() const { return completion_.get(); }

  // ---- juce::Component and zoomable
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void resized() override;

  // ---- juce::TextEditor::Listener
  void textEditorTextChanged(juce::TextEditor &) override {}
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override;

  // ---- for the editor
  BoxComponent *getBoxComponent() const { return box_; }
  t_object *getTextField() const { return field_; }
  // Reports a change of the editor's text once, synchronously: the editor
  // calls it after every insertion and key.
  void editorTextMaybeChanged();
  // Creates the completion window when the box offers completion.
  void createAutoCompletion();

 private:
  void createEditor();
  // Deletes the editor and the completion window and clears the edit box.
  void closeEditor(bool giveFocusBack);
  void applySettings();
  void applyFont();
  void applyColours();
  void loadText(bool withView);
  void textEditorTextChangedSync();
  void textEditorSelectionChanged();
  t_object *view() const;

  BoxComponent *box_;
  std::unique_ptr<TextfieldTextEditor> editor_;
  t_object *field_ = nullptr;
  bool loading_ = false;
  bool changed_ = false;
  bool editWhenUnlocked_ = false;
  bool beganByClick_ = false;
  std::unique_ptr<AutoCompletionComponent> completion_;
  juce::String lastText_;
  juce::Range<int> lastSelection_;
};
