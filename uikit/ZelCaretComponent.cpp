#include "uikit/ZelCaretComponent.h"

void ZelCaretComponent::setCaretPosition(const juce::Rectangle<int> &area) {
  juce::CaretComponent::setCaretPosition(area);
  setBounds(area.getX(), area.getY(), 1, area.getHeight());
}
