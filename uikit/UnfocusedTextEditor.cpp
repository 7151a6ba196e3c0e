#include "uikit/UnfocusedTextEditor.h"

UnfocusedTextEditor::UnfocusedTextEditor(const juce::String &name) : juce::TextEditor(name) {
  setWantsKeyboardFocus(false);
}

void UnfocusedTextEditor::mouseDown(const juce::MouseEvent &e) {
  if (!hasKeyboardFocus(false)) {
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
  }
  juce::TextEditor::mouseDown(e);
}

void UnfocusedTextEditor::focusLost(FocusChangeType cause) {
  setWantsKeyboardFocus(false);
  juce::TextEditor::focusLost(cause);
}
