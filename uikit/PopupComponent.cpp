#include "uikit/PopupComponent.h"

namespace {

constexpr int kFadeOutMs = 250;
constexpr int kTimeOutMs = 1500;

}  // namespace

PopupComponent::PopupComponent(juce::Component *boxView) : box_(boxView) {
  setInterceptsMouseClicks(true, false);
  indicator = std::make_unique<ActivityIndicator>(*this, juce::Colour(255, 230, 128), juce::Colour(153, 153, 153));
  setFadeTimes(0, kFadeOutMs);
  timeOut = kTimeOutMs;
  setShowArrow(true);
  arrowDistance = 1;
}
