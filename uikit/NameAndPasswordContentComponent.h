// The content of the name-and-password dialog: a title, a name and a
// password field, an optional "Remember Me" box, Cancel and Connect. It
// writes what is typed into texts of its caller's frame; the caller copies
// them out only when the dialog was confirmed.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class NameAndPasswordContentComponent : public juce::Component,
                                        public juce::Button::Listener,
                                        public juce::TextEditor::Listener {
 public:
  static constexpr int width = 430, height = 220;

  /** The check box shows only when its text is not empty. */
  NameAndPasswordContentComponent(const juce::String &title, const juce::String &nameLabel,
                                  const juce::String &passwordLabel, const juce::String &name,
                                  const juce::String &password, const juce::String &checkText, bool checked,
                                  const juce::String &cancelText, const juce::String &connectText);
  ~NameAndPasswordContentComponent() override;

  /** Where the texts and the check box's state go (remember may be null). */
  void setTargets(std::string *name, std::string *password, char *remember);

  void resized() override;
  void buttonClicked(juce::Button *) override;
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;

  juce::Label titleLabel, nameLabel, passwordLabel;
  juce::TextEditor nameEditor, passwordEditor;
  juce::ToggleButton rememberButton;
  juce::TextButton cancelButton, connectButton;

 private:
  void finish(int result);

  std::string *name_ = nullptr, *password_ = nullptr;
  char *remember_ = nullptr;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NameAndPasswordContentComponent)
};
