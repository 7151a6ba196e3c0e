#include "uikit/NativeDialogWindow.h"

NativeDialogWindow::NativeDialogWindow(const juce::String &title, juce::Colour background, bool escapeKeyCloses)
    : juce::DialogWindow(title, background, escapeKeyCloses, true, 1.0f) {}

// Hiding a modal window cancels its loop with 0.
void NativeDialogWindow::closeButtonPressed() { setVisible(false); }

int NativeDialogWindow::showModalDialog(const juce::String &title, juce::Component *content,
                                        juce::Component *centreAround, juce::Colour background, bool escapeKeyCloses,
                                        bool resizable, bool cornerResizer) {
  JUCE_ASSERT_MESSAGE_THREAD
  NativeDialogWindow w(title, background, escapeKeyCloses);
  w.setUsingNativeTitleBar(true);
  w.setContentNonOwned(content, true);
  w.centreAroundComponent(centreAround, w.getWidth(), w.getHeight());
  w.setResizable(resizable, cornerResizer);
  w.setVisible(true);
  const int result = w.runModalLoop();
  w.clearContentComponent();
  return result;
}
