#include "patcherframe/PatcherFrameComponent.h"

juce::Rectangle<int> PatcherFrameComponent::getPatcherComponentBoundsForPatcherFrameComponentBounds(
    juce::Rectangle<int> frame) const {
  return frame;
}

juce::Rectangle<int> PatcherFrameComponent::getBoundsForPatcherComponentBounds(juce::Rectangle<int> canvas) const {
  return canvas;
}
