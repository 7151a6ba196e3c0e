// A rounded search field: an inner text editor over a rounded background,
// with an optional magnifying glass on the left, an optional clear button
// on the right (shown while there is text) and a hint while it is empty.
// A focus ring in the highlight colour shows while the editor has focus.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What users of a field implement; the field keeps one and calls nothing. */
class ClearableTextEditorListener {
 public:
  virtual ~ClearableTextEditorListener() = default;
};

class ClearableTextEditor : public juce::Component, public juce::TextEditor::Listener {
 public:
  /** The width at each side that the glass and the clear button take. */
  static constexpr int sideWidth = 18;

  /** unfocused: the inner editor is an UnfocusedTextEditor. */
  explicit ClearableTextEditor(bool unfocused = false);
  ~ClearableTextEditor() override;

  juce::TextEditor &getEditor() const { return *editor_; }

  //==============================================================================
  void setTextColour(juce::Colour);
  void setEmptyTextColour(juce::Colour);
  void setEmptyText(const juce::String &);
  void setHighlightBackgroundColour(juce::Colour);
  void setBackgroundColour(juce::Colour c) { background_ = c; }
  void setMagnifyingGlassColour(juce::Colour c) { glass_ = c; }
  void setHasClearButton(bool);
  void setHasMagnifyingGlass(bool on) { hasGlass_ = on; }
  void addClearableTextEditorListener(ClearableTextEditorListener *l) { listener_ = l; }

  /** Shows or hides the clear button for the editor's text now (after a
      change made without notification). */
  void updateClearButton();
  bool hasClearButton() const { return hasClear_; }
  bool isClearButtonShown() const { return clearShown_; }
  /** The clear button's 12-pixel box. */
  juce::Rectangle<int> getClearButtonArea() const;

  //==============================================================================
  void mouseDown(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;
  void focusOfChildComponentChanged(FocusChangeType) override;
  void resized() override;
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override {}
  void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override {}

 private:
  std::unique_ptr<juce::TextEditor> editor_;
  ClearableTextEditorListener *listener_ = nullptr;
  bool hasClear_ = false, clearShown_ = false, hasGlass_ = false, clearPressed_ = false;
  juce::Colour background_{0xffffffff}, glass_, emptyText_, highlight_;
  juce::String emptyTextHint_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClearableTextEditor)
};
