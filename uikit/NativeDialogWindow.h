// A dialog window with the platform's title bar whose close button hides
// it, which ends its modal loop with 0.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NativeDialogWindow : public juce::DialogWindow {
 public:
  NativeDialogWindow(const juce::String &title, juce::Colour background, bool escapeKeyCloses);

  void closeButtonPressed() override;

  /** Shows the content (not owned) in a new window centred around the
      component (the screen when null) and runs its modal loop; the result
      is the modal result, 0 when closed. */
  static int showModalDialog(const juce::String &title, juce::Component *content, juce::Component *centreAround,
                             juce::Colour background, bool escapeKeyCloses, bool resizable, bool cornerResizer);

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NativeDialogWindow)
};
