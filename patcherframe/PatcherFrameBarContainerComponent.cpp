/*
 * Keeps a bar, or a picture of one just removed, placed against the neighbours above, left and
 * right. Exchanging the bar takes over its height and updates all three positioners, while showing
 * or hiding changes only the top offset and animates between the two places. The bar is held as a
 * plain pointer and is never deleted here.
 */
#include "patcherframe/PatcherFrameBarContainerComponent.h"

#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/patcherframe_links_internal.h"

PatcherFrameBarContainerComponent::PatcherFrameBarContainerComponent(PatcherFrameComponent &f,
                                                                     juce::Component &above, juce::Component *b)
    : frame(f) {
  left_ = std::make_unique<ComponentPositioner>(*frame.getLeftToolbar(), *this, 1, false);
  top_ = std::make_unique<ComponentPositioner>(above, *this, 3, true);
  right_ = std::make_unique<ComponentPositioner>(*frame.getRightToolbar(), *this, 0, false);
  setBarComponent(b);
}

PatcherFrameBarContainerComponent::~PatcherFrameBarContainerComponent() {
  left_.reset();
  top_.reset();
  right_.reset();
}

void PatcherFrameBarContainerComponent::setBarComponent(juce::Component *b) {
  // The picture has to be taken while the bar is still a child, or the bar would be absent from
  // it.
  if (bar && !b) snapshot = createComponentSnapshot(getLocalBounds(), true, 1.0f);
  if (bar) removeChildComponent(bar);
  bar = b;
  if (bar) {
    snapshot = juce::Image();
    setSize(getWidth(), bar->getHeight());
    addAndMakeVisible(bar);
  }
  top_->setOffset(shown ? 0 : -getHeight());
  top_->updateBounds();
  resized();
  left_->updateBounds();
  top_->updateBounds();
  right_->updateBounds();
}

void PatcherFrameBarContainerComponent::setShown(bool show, int milliseconds) {
  if (show == shown) return;
  shown = show;
  const juce::Rectangle<int> before = getBounds();
  top_->setOffset(show ? 0 : -getHeight());
  top_->updateBounds();
  const juce::Rectangle<int> after = getBounds();
  // updateBounds has already jumped to the target, so the old place is restored for the slide to
  // start from. A bar 24 high goes from offset -24 to 0.
  setBounds(before);
  zel::patcherframe::slideTo(*this, after, milliseconds);
}

void PatcherFrameBarContainerComponent::paint(juce::Graphics &g) {
  if (!bar && snapshot.isValid()) g.drawImageAt(snapshot, 0, 0);
}

void PatcherFrameBarContainerComponent::resized() {
  if (bar) bar->setBounds(getLocalBounds());
}
