// A small modal window in which the user edits a longer text of an on-screen
// component (typically a box's text): a prompt, a multi-line editor, "OK"
// and "Cancel". It floats 25 pixels below and right of its owner and follows
// the owner when it moves. The caller runs the modal loop (1 after OK, 0
// after Cancel), reads the text and deletes the window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ModalEditorComponent : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener {
 public:
  ModalEditorComponent(juce::Component *window, const juce::String &text, const juce::String &prompt,
                       bool returnEndsEditing);
  ~ModalEditorComponent() override;

  void resized() override;
  void paint(juce::Graphics &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void buttonClicked(juce::Button *) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;

  juce::TextEditor editor;
  juce::TextButton okButton, cancelButton;
  juce::Label promptLabel;

 private:
  juce::Component *window_;
  juce::Point<int> windowAtPress_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModalEditorComponent)
};

class ModalEditorWindow : public juce::ResizableWindow, public juce::ComponentMovementWatcher {
 public:
  static constexpr int kWidth = 418, kHeight = 260;

  ModalEditorWindow(juce::Component *owner, const juce::String &text, const juce::String &prompt,
                    bool returnEndsEditing);
  ~ModalEditorWindow() override;

  void getEditorText(juce::String &out) const;
  ModalEditorComponent *getEditorComponent() const { return content_; }

  /** The window's bounds for an owner whose top-left is at that screen
      point: 25 pixels off, kept inside the display's user area. */
  static juce::Rectangle<int> placeFor(juce::Point<int> ownerTopLeft, juce::Rectangle<int> userArea);
  /** True for a modal editor window. */
  static bool isModalEditorWindow(const juce::Component *c);

  void paint(juce::Graphics &) override;
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override {}
  void componentVisibilityChanged() override {}

 private:
  juce::Component *owner_;
  ModalEditorComponent *content_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModalEditorWindow)
};
