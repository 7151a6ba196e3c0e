// The text-entry alert: JUCE's AlertWindow with an optional 200 x 24 field
// (a password character for secure entry), an optional check box and the
// buttons the flags ask for. The field's text is selected once, when the
// alert first shows; that is the alert's own state, so an alert opened from
// inside another dialog's loop selects its own field.
#include "platform/cocoa_utils.h"
#include "uikit/jdialog.h"
#include "zel/external.h"
#include "zel/jdialog.h"

namespace zel::platform {
namespace {

constexpr int kFieldWidth = 200, kFieldHeight = 24;
constexpr juce::juce_wchar kBullet = 0x2022;
enum { kCancel = 0, kDefault = 1, kOther = 2 };

juce::String utf8(const char *s) { return s ? juce::String::fromUTF8(s) : juce::String(); }

// Return and Escape answer on their press only, as the advise alert does.
class TextAlert : public juce::AlertWindow {
 public:
  TextAlert(const char *message, const char *informative, bool cancel)
      : juce::AlertWindow(utf8(message), utf8(informative), juce::MessageBoxIconType::NoIcon), cancel_(cancel) {}

  // Made the field of this alert, to be selected on first showing.
  void setField(juce::TextEditor *field) { pending_ = field; }

  bool keyPressed(const juce::KeyPress &key) override {
    if (key.isKeyCode(juce::KeyPress::returnKey)) {
      exitModalState(kDefault);
      return true;
    }
    if (key.isKeyCode(juce::KeyPress::escapeKey) && cancel_) {
      exitModalState(kCancel);
      return true;
    }
    return juce::AlertWindow::keyPressed(key);
  }

  void visibilityChanged() override {
    juce::AlertWindow::visibilityChanged();
    if (!isVisible() || !pending_) return;
    juce::Component::SafePointer<juce::TextEditor> field(pending_);
    pending_ = nullptr;
    juce::MessageManager::callAsync([field] {
      if (!field || !field->isShowing()) return;
      field->grabKeyboardFocus();
      field->selectAll();
    });
  }

 private:
  const bool cancel_;
  juce::TextEditor *pending_ = nullptr;
};

}  // namespace
}  // namespace zel::platform

using namespace zel::platform;

long cocoa_utils_textdialog(const char *message, const char *text, const char *checkTitle, long flags,
                            char **outText, char *state) {
  if (outText) *outText = nullptr;
  const bool yesNo = (flags & (JDIALOG_FLAG_YESNO | JDIALOG_FLAG_YESNOONLY)) != 0;
  const bool cancel = !(flags & (JDIALOG_FLAG_NOCANCEL | JDIALOG_FLAG_YESNOONLY));
  const bool field = !(flags & JDIALOG_FLAG_NOFIELD);
  const bool check = (flags & JDIALOG_FLAG_CHECKBOX) != 0;
  const bool startsOn = state && *state;
  if (state) *state = 0;
  if (!juce::MessageManager::getInstanceWithoutCreating()) return kCancel;
  JUCE_ASSERT_MESSAGE_THREAD

  TextAlert alert(message, "", cancel);
  if (!field) alert.addTextBlock(utf8(text));
  juce::TextEditor editor({}, (flags & JDIALOG_FLAG_PASSWORD) ? kBullet : 0);
  if (field) {
    editor.setSize(kFieldWidth, kFieldHeight);
    editor.setText(utf8(text), false);
    editor.setEscapeAndReturnKeysConsumed(false);
    // Custom components without names: the alert would title each with its name.
    alert.addCustomComponent(&editor);
    alert.setField(&editor);
  }
  juce::ToggleButton box(utf8(checkTitle));
  box.setName({});
  if (check) {
    box.setToggleState(startsOn, juce::dontSendNotification);
    box.setSize(kFieldWidth, kFieldHeight);
    box.changeWidthToFitText();
    box.setSize(juce::jmax(kFieldWidth, box.getWidth()), kFieldHeight);
    alert.addCustomComponent(&box);
  }
  alert.addButton(utf8(str_tr(yesNo ? "Yes" : "OK")), kDefault);
  if (yesNo) alert.addButton(utf8(str_tr("No")), kOther);
  if (cancel) alert.addButton(utf8(str_tr("Cancel")), kCancel);

  alert.setVisible(true);
  const int chosen = alert.runModalLoop();
  if (check && state) *state = box.getToggleState() ? 1 : 0;
  if (chosen == kDefault) {
    if (field && outText) *outText = zel::uikit::dialogs::newTextBlock(editor.getText());
    return kDefault;
  }
  return chosen == kOther && yesNo ? kOther : kCancel;
}
