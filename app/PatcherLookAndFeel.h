// The look-and-feel of the patcher canvas's viewport: the application's,
// with scroll bars that fade out when the user's scroll-bar mode asks. One
// instance, made by the first canvas and deleted when JUCE shuts down.
#pragma once

#include "app/ZelLookAndFeel.h"

class PatcherLookAndFeel : public ZelLookAndFeel, public juce::DeletedAtShutdown {
 public:
  PatcherLookAndFeel() = default;

  /** 11 for bars that fade, else 15. */
  int getDefaultScrollbarWidth() override;
  /** From the preference "setscrollbarmode", read at each call: 0 fades
      after 700 ms; 1 never; 2 follows the system. */
  int getScrollbarFadeOutTime() override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherLookAndFeel)
};
