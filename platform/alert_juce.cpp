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

// Return and Escape answer on their press only. As button shortcuts they
// would also count their release, so one press could answer the question
// that the first answer brings up next.
class Alert : public juce::AlertWindow {
 public:
  Alert(const AlertRequest &r)
      : juce::AlertWindow(juce::String::fromUTF8(r.message.c_str()), juce::String::fromUTF8(r.explanation.c_str()),
                          juce::MessageBoxIconType::NoIcon),
        returnAnswer_(r.enabled[0] ? 1 : 0),
        escapeAnswer_(r.cancelButton() >= 0 && r.enabled[r.cancelButton()] ? r.cancelButton() + 1 : 0) {}

  bool keyPressed(const juce::KeyPress &key) override {
    if (key.isKeyCode(juce::KeyPress::returnKey) && returnAnswer_) {
      exitModalState(returnAnswer_);
      return true;
    }
    if (key.isKeyCode(juce::KeyPress::escapeKey)) {
      exitModalState(escapeAnswer_);
      return true;
    }
    return juce::AlertWindow::keyPressed(key);
  }

 private:
  const int returnAnswer_, escapeAnswer_;
};

int showAlertWindow(const AlertRequest &r) {
  // Without a message loop there is no one to answer: as if dismissed.
  if (!juce::MessageManager::getInstanceWithoutCreating()) return 0;
  JUCE_ASSERT_MESSAGE_THREAD
  Alert w(r);
  for (int i = 0; i < r.buttonCount(); ++i) {
    juce::String text = juce::String::fromUTF8(r.buttons[i].c_str());
    w.addButton(text, i + 1);
    enableButton(w, text, r.enabled[i]);
  }
  return w.runModalLoop();
}

}  // namespace zel::platform
