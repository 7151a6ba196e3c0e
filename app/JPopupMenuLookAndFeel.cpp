#include "app/JPopupMenuLookAndFeel.h"

JPopupMenuLookAndFeel::JPopupMenuLookAndFeel() : menuFont_(ZelLookAndFeel::getPopupMenuFont()) {}

void JPopupMenuLookAndFeel::getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator,
                                                      int standardMenuItemHeight, int &idealWidth,
                                                      int &idealHeight) {
  ZelLookAndFeel::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
  if (fixedWidth_ != 0 && fixedWidth_ > idealWidth) idealWidth = fixedWidth_;
}
