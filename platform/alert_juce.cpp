// The alert window: JUCE's AlertWindow with the message as its title, the
// explanation as its text and up to three buttons, each enabled or not,
// run in a modal loop on the message thread. The first button answers to
// Return, the Cancel button to Escape.

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/alert_internal.h"

namespace zel::platform {
namespace {

void enableButton(juce::AlertWindow &w, const juce::String &text, bool enabled) {
  for (juce::Component *child : w.getChildren())
    if (auto *b = dynamic_cast<juce::TextButton *>(child); b && b->getButtonText() == text) b->setEnabled(enabled);
}

}  // namespace

int showAlertWindow(const AlertRequest &r) {
  // Without a message loop there is no one to answer: as if dismissed.
  if (!juce::MessageManager::getInstanceWithoutCreating()) return 0;
  JUCE_ASSERT_MESSAGE_THREAD
  juce::AlertWindow w(juce::String::fromUTF8(r.message.c_str()), juce::String::fromUTF8(r.explanation.c_str()),
                      juce::MessageBoxIconType::NoIcon);
  for (int i = 0; i < r.buttonCount(); ++i) {
    juce::String text = juce::String::fromUTF8(r.buttons[i].c_str());
    const juce::KeyPress key = i == 0                    ? juce::KeyPress(juce::KeyPress::returnKey)
                               : i == r.cancelButton() ? juce::KeyPress(juce::KeyPress::escapeKey)
                                                       : juce::KeyPress();
    w.addButton(text, i + 1, key);
    enableButton(w, text, r.enabled[i]);
  }
  return w.runModalLoop();
}

}  // namespace zel::platform
