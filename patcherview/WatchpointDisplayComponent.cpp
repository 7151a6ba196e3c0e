// The bubble with a watchpoint's last message, beside the cord's badge.
#include "patcherview/PatchlineComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/host/wiretap.h"
#include "zel/jpatchline.h"

namespace nb = zel::patcherview::neighbours;

const juce::Colour WatchpointDisplayComponent::litColour = juce::Colour::fromRGB(255, 230, 128);
const juce::Colour WatchpointDisplayComponent::unlitColour = juce::Colour::fromRGB(153, 153, 153);

WatchpointDisplayComponent::WatchpointDisplayComponent(PatchlineComponent *cord) : cord_(cord) {
  indicator = std::make_unique<ActivityIndicator>(*this, litColour, unlitColour);
  setFadeTimes(0, kFadeOutMs);
  timeOut = kDisplayMs;
  // The pointer resting on it keeps it (bubbles take no mouse by default).
  setInterceptsMouseClicks(true, false);
}

void WatchpointDisplayComponent::show() {
  t_object *tap = jpatchline_get_wiretap(cord_->getObject());
  if (!tap) return;
  const char *text = ::wiretap_get_lastmessage(tap);
  PatchlineBadgeComponent *badge = cord_->getBadge();
  if (!text || !*text || !badge) return;
  if (!isOnDesktop())
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
  showAt(badge, juce::String::fromUTF8(text));
  // Every message keeps it up for the whole display time again.
  if (!mouseOver && isVisible()) startTimer(timeOut);
}
