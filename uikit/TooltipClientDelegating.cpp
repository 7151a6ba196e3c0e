#include "uikit/TooltipClientDelegating.h"

namespace {

constexpr int kDelayWithoutDelegateMs = 1000;

}  // namespace

juce::String TooltipClientDelegating::getTooltip() { return delegate_ ? delegate_->getTooltip() : juce::String(); }

int TooltipClientDelegating::getDelayBeforeTipAppears() {
  return delegate_ ? delegate_->getDelayBeforeTipAppears() : kDelayWithoutDelegateMs;
}

void TooltipClientDelegating::updateTooltipBounds(const juce::String &tip, juce::Point<int> screenPosition,
                                                  juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds) {
  if (delegate_) delegate_->updateTooltipBounds(tip, screenPosition, parentArea, bounds);
}
