// The name-and-password dialog. What is typed lives in texts of this frame
// while the dialog runs; they reach the caller's buffers only when the user
// confirms, and are wiped before returning. Nothing here posts or logs them.
#include <algorithm>
#include <cstring>

#include "uikit/NameAndPasswordContentComponent.h"
#include "uikit/NativeDialogWindow.h"
#include "uikit/jdialog.h"

namespace zel::uikit::dialogs {
namespace {

juce::String bufferText(const char *buffer) {
  return buffer ? juce::String::fromUTF8(buffer, (int)strnlen(buffer, JDIALOG_FILENAME_CHARS - 1)) : juce::String();
}

}  // namespace

void wipe(std::string &text) {
  volatile char *p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

}  // namespace zel::uikit::dialogs

using namespace zel::uikit::dialogs;

extern "C" {

long jdialog_getnameandpasswordandremember(char *name, char *password, char *remember) {
  JUCE_ASSERT_MESSAGE_THREAD
  std::string typedName, typedPassword;
  char rememberLocal = remember ? *remember : 0;
  NameAndPasswordContentComponent content("enter name and password", "Name:", "Password:", bufferText(name),
                                          bufferText(password), remember ? "Remember Me" : "", rememberLocal != 0,
                                          "Cancel", "Connect");
  content.setSize(NameAndPasswordContentComponent::width, NameAndPasswordContentComponent::height);
  content.setTargets(&typedName, &typedPassword, &rememberLocal);
  const int result =
      NativeDialogWindow::showModalDialog({}, &content, nullptr, juce::Colours::white, false, false, false);
  content.setTargets(nullptr, nullptr, nullptr);
  const bool confirmed = result != 0;
  if (confirmed) {
    copyUtf8Bounded(name, JDIALOG_FILENAME_CHARS, typedName.c_str());
    copyUtf8Bounded(password, JDIALOG_FILENAME_CHARS, typedPassword.c_str());
    if (remember) *remember = rememberLocal;
  }
  wipe(typedName);
  wipe(typedPassword);
  return confirmed ? 1 : 0;
}

long jdialog_getnameandpassword(char *name, char *password) {
  return jdialog_getnameandpasswordandremember(name, password, nullptr);
}

}  // extern "C"
