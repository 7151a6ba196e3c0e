// A tooltip client that answers for another one: its tip, its delay and its
// tip's bounds come from the delegate; without one it has no tip.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TooltipClientDelegating : public juce::TooltipClient {
 public:
  explicit TooltipClientDelegating(juce::TooltipClient *delegate = nullptr) : delegate_(delegate) {}

  void setTooltipDelegate(juce::TooltipClient *delegate) { delegate_ = delegate; }
  juce::TooltipClient *getTooltipDelegate() const { return delegate_; }

  juce::String getTooltip() override;
  /** The delegate's delay, or 1000 ms without one. */
  int getDelayBeforeTipAppears() override;
  void updateTooltipBounds(const juce::String &tip, juce::Point<int> screenPosition, juce::Rectangle<int> parentArea,
                           juce::Rectangle<int> &bounds) override;

 private:
  juce::TooltipClient *delegate_;
};
