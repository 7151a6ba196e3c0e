// The two-button alert that answers through a callback, the cancelling of
// every modal component, and the text dialogs: an AlertWindow with an
// optional 200 x 24 entry field and an optional check box, run modally.
#include <cstring>

#include "uikit/jdialog.h"
#include "uikit/theme.h"
#include "zel/external.h"
#include "zel/sysmem.h"

namespace zel::uikit::dialogs {
namespace {

constexpr int kFieldWidth = 200, kFieldHeight = 24;
constexpr juce::juce_wchar kBullet = 0x2022;

// Calls the plain callback with the alert's result; JUCE's modal manager
// owns and deletes it.
class DialogCallback : public juce::ModalComponentManager::Callback {
 public:
  DialogCallback(void *target, t_jdialog_callback fn) : target_(target), fn_(fn) {}
  void modalStateFinished(int result) override {
    if (fn_) fn_(target_, result);
  }

 private:
  void *target_;
  t_jdialog_callback fn_;
};

juce::String utf8(const char *s) { return s ? juce::String::fromUTF8(s) : juce::String(); }

// The buttons the flags ask for, each with its result: 1, then 2 for
// "No", then 0 for Cancel.
void addButtons(juce::AlertWindow &w, long flags, const char *firstButton) {
  const bool yesNo = (flags & (JDIALOG_FLAG_YESNO | JDIALOG_FLAG_YESNOONLY)) != 0;
  const bool cancel = !(flags & (JDIALOG_FLAG_NOCANCEL | JDIALOG_FLAG_YESNOONLY));
  juce::String first = firstButton && *firstButton ? utf8(firstButton) : utf8(str_tr(yesNo ? "Yes" : "OK"));
  w.addButton(first, 1, juce::KeyPress(juce::KeyPress::returnKey));
  if (yesNo) w.addButton(utf8(str_tr("No")), 2);
  if (cancel) w.addButton(utf8(str_tr("Cancel")), 0, juce::KeyPress(juce::KeyPress::escapeKey));
}

}  // namespace

char *newTextBlock(const juce::String &text) {
  const char *s = text.toRawUTF8();
  const size_t n = std::strlen(s) + 1;
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)n));
  if (out) std::memcpy(out, s, n);
  return out;
}

long showTextDialog(const char *message, const char *text, const char *checkTitle, long flags, char **out,
                    char *state, const char *firstButton) {
  JUCE_ASSERT_MESSAGE_THREAD
  const bool field = !(flags & JDIALOG_FLAG_NOFIELD);
  juce::AlertWindow w({}, utf8(message), juce::MessageBoxIconType::NoIcon);
  if (!field) w.addTextBlock(utf8(text));
  // Custom components without names: the alert would title each with its name.
  juce::TextEditor editor({}, (flags & JDIALOG_FLAG_PASSWORD) ? kBullet : 0);
  if (field) {
    editor.setSize(kFieldWidth, kFieldHeight);
    editor.setText(utf8(text), false);
    editor.setSelectAllWhenFocused(true);
    editor.setEscapeAndReturnKeysConsumed(false);
    w.addCustomComponent(&editor);
  }
  juce::ToggleButton check(utf8(checkTitle));
  check.setName({});
  if ((flags & JDIALOG_FLAG_CHECKBOX) && checkTitle) {
    check.setToggleState(state && *state, juce::dontSendNotification);
    check.setSize(kFieldWidth, kFieldHeight);
    check.changeWidthToFitText();
    check.setSize(juce::jmax(kFieldWidth, check.getWidth()), kFieldHeight);
    w.addCustomComponent(&check);
  }
  addButtons(w, flags, firstButton);
  if (state) *state = 0;
  w.setVisible(true);
  if (field) {
    juce::Component::SafePointer<juce::TextEditor> focus(&editor);
    juce::MessageManager::callAsync([focus] {
      if (focus && focus->isShowing()) focus->grabKeyboardFocus();
    });
  }
  const int result = w.runModalLoop();
  if (state && check.getToggleState() && check.getParentComponent()) *state = 1;
  if (result == 1 && field && out) *out = newTextBlock(editor.getText());
  return result;
}

}  // namespace zel::uikit::dialogs

using namespace zel::uikit::dialogs;

extern "C" {

long jdialog_show2button_async(void *target, const char *title, const char *message, const char *button1,
                               const char *button2, t_jdialog_callback cb, void **outcomponent) {
  JUCE_ASSERT_MESSAGE_THREAD
  auto &laf = juce::LookAndFeel::getDefaultLookAndFeel();
  // A colour the theme lacks would be transparent black, which leaves the
  // alert's text unreadable: the look keeps its own then.
  if (auto c = zel::uikit::findThemeColour("inspector_background")) laf.setColour(juce::AlertWindow::backgroundColourId, *c);
  if (auto c = zel::uikit::findThemeColour("zelwindow_posttext")) laf.setColour(juce::AlertWindow::textColourId, *c);
  // Made here rather than through showOkCancelBox, so that the caller gets
  // this alert even when another modal component lies above it.
  juce::AlertWindow *alert = laf.createAlertWindow(utf8(title), utf8(message), utf8(button1), utf8(button2), {},
                                                   juce::MessageBoxIconType::NoIcon, 2, nullptr);
  if (outcomponent) *outcomponent = alert;
  alert->enterModalState(true, new DialogCallback(target, cb), true);
  return 0;
}

void jdialog_cancel_async(void) {
  JUCE_ASSERT_MESSAGE_THREAD
  juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

long jdialog_showtext(const char *message, const char *text, long flags, char **outtext) {
  if (jdialog_getsuppress()) return 0;
  if (const PanelFunctions *p = installedPanels(); p && p->textDialog)
    return p->textDialog(message, text, nullptr, flags & ~(long)JDIALOG_FLAG_CHECKBOX, outtext, nullptr);
  return showTextDialog(message, text, nullptr, flags & ~(long)JDIALOG_FLAG_CHECKBOX, outtext, nullptr, nullptr);
}

long jdialog_showtext_withtoggle(const char *message, const char *text, const char *checkboxtitle, long flags,
                                 char **outtext, char *state) {
  if (jdialog_getsuppress()) return 0;
  if (checkboxtitle) flags |= JDIALOG_FLAG_CHECKBOX;
  if (const PanelFunctions *p = installedPanels(); p && p->textDialog)
    return p->textDialog(message, text, checkboxtitle, flags, outtext, state);
  return showTextDialog(message, text, checkboxtitle, flags, outtext, state, nullptr);
}

}  // extern "C"
