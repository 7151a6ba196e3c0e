#include "uikit/NameAndPasswordContentComponent.h"

#include "uikit/jdialog.h"

namespace {

constexpr int kLabelRight = 170, kFieldX = 180, kFieldWidth = 230, kRowHeight = 25;

void placeLabel(juce::Label &l, int y) {
  const int text = l.getFont().getStringWidth(l.getText());
  l.setBounds(kLabelRight - text, y, text + 5, kRowHeight);
}

}  // namespace

NameAndPasswordContentComponent::NameAndPasswordContentComponent(
    const juce::String &title, const juce::String &nameText, const juce::String &passwordText,
    const juce::String &name, const juce::String &password, const juce::String &checkText, bool checked,
    const juce::String &cancelText, const juce::String &connectText)
    : titleLabel({}, title),
      nameLabel({}, nameText),
      passwordLabel({}, passwordText),
      nameEditor("name"),
      passwordEditor("password", (juce::juce_wchar)0x2022),
      rememberButton(checkText),
      cancelButton(cancelText),
      connectButton(connectText) {
  // The dialog is white whatever the look: its texts are black.
  for (juce::Label *l : {&titleLabel, &nameLabel, &passwordLabel}) l->setColour(juce::Label::textColourId, juce::Colours::black);
  rememberButton.setColour(juce::ToggleButton::textColourId, juce::Colours::black);
  rememberButton.setColour(juce::ToggleButton::tickColourId, juce::Colours::black);
  rememberButton.setColour(juce::ToggleButton::tickDisabledColourId, juce::Colours::grey);
  nameLabel.setJustificationType(juce::Justification::centredRight);
  passwordLabel.setJustificationType(juce::Justification::centredRight);
  for (juce::Component *c : std::initializer_list<juce::Component *>{&titleLabel, &nameLabel, &passwordLabel,
                                                                     &nameEditor, &passwordEditor, &cancelButton,
                                                                     &connectButton})
    addAndMakeVisible(c);
  if (checkText.isNotEmpty()) addAndMakeVisible(rememberButton);
  rememberButton.setToggleState(checked, juce::dontSendNotification);
  nameEditor.addListener(this);
  passwordEditor.addListener(this);
  rememberButton.addListener(this);
  cancelButton.addListener(this);
  connectButton.addListener(this);
  // Set after listening, so that the targets start with the texts.
  nameEditor.setText(name, false);
  passwordEditor.setText(password, false);
}

NameAndPasswordContentComponent::~NameAndPasswordContentComponent() {
  // The editors' own copy of the password goes with them; empty it first.
  passwordEditor.removeListener(this);
  passwordEditor.clear();
}

void NameAndPasswordContentComponent::setTargets(std::string *name, std::string *password, char *remember) {
  name_ = name;
  password_ = password;
  remember_ = remember;
  textEditorTextChanged(nameEditor);
  textEditorTextChanged(passwordEditor);
  if (remember_) *remember_ = rememberButton.getToggleState() ? 1 : 0;
}

void NameAndPasswordContentComponent::resized() {
  titleLabel.setBounds(50, 24, getWidth() - 100, 46);
  placeLabel(nameLabel, 75);
  placeLabel(passwordLabel, 105);
  nameEditor.setBounds(kFieldX, 75, kFieldWidth, kRowHeight);
  passwordEditor.setBounds(kFieldX, 105, kFieldWidth, kRowHeight);
  rememberButton.setBounds(108, 140, 300, 18);
  cancelButton.setBounds(237, 180, 79, 23);
  connectButton.setBounds(330, 180, 79, 23);
}

void NameAndPasswordContentComponent::finish(int result) {
  // The editors tell their listeners of a change later, through the message
  // queue: a text typed just before Connect must not be lost.
  if (result) {
    textEditorTextChanged(nameEditor);
    textEditorTextChanged(passwordEditor);
  }
  if (auto *w = findParentComponentOfClass<juce::DialogWindow>()) w->exitModalState(result);
}

void NameAndPasswordContentComponent::buttonClicked(juce::Button *b) {
  if (b == &rememberButton) {
    if (remember_) *remember_ = rememberButton.getToggleState() ? 1 : 0;
  } else if (b == &connectButton) {
    finish(1);
  } else if (b == &cancelButton) {
    finish(0);
  }
}

void NameAndPasswordContentComponent::textEditorTextChanged(juce::TextEditor &e) {
  std::string *to = e.getName() == "password" ? password_ : name_;
  if (!to) return;
  zel::uikit::dialogs::wipe(*to);
  *to = e.getText().toStdString();
}

void NameAndPasswordContentComponent::textEditorReturnKeyPressed(juce::TextEditor &) { finish(1); }
void NameAndPasswordContentComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { finish(0); }
