#include "patcherframe/PatcherFrameBarContainerComponent.h"

#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/patcherframe_links_internal.h"

PatcherFrameBarContainerComponent::PatcherFrameBarContainerComponent(PatcherFrameComponent &f,
                                                                     juce::Component &above, juce::Component *b)
    : frame(f) {
  left = std::make_unique<ComponentPositioner>(*frame.getLeftToolbar(), *this, 1, false);
  top = std::make_unique<ComponentPositioner>(above, *this, 3, true);
  right = std::make_unique<ComponentPositioner>(*frame.getRightToolbar(), *this, 0, false);
  setBarComponent(b);
}

PatcherFrameBarContainerComponent::~PatcherFrameBarContainerComponent() {
  left.reset();
  top.reset();
  right.reset();
}

void PatcherFrameBarContainerComponent::setBarComponent(juce::Component *b) {
  if (bar && !b) snapshot = createComponentSnapshot(getLocalBounds(), true, 1.0f);
  if (bar) removeChildComponent(bar);
  bar = b;
  if (bar) {
    snapshot = juce::Image();
    setSize(getWidth(), bar->getHeight());
    addAndMakeVisible(bar);
  }
  top->setOffset(shown ? 0 : -getHeight());
  top->updateBounds();
  resized();
  left->updateBounds();
  top->updateBounds();
  right->updateBounds();
}

void PatcherFrameBarContainerComponent::setShown(bool show, int milliseconds) {
  if (show == shown) return;
  shown = show;
  const juce::Rectangle<int> before = getBounds();
  top->setOffset(show ? 0 : -getHeight());
  top->updateBounds();
  const juce::Rectangle<int> after = getBounds();
  setBounds(before);
  zel::patcherframe::slideTo(*this, after, milliseconds);
}

void PatcherFrameBarContainerComponent::paint(juce::Graphics &g) {
  if (!bar && snapshot.isValid()) g.drawImageAt(snapshot, 0, 0);
}

void PatcherFrameBarContainerComponent::resized() {
  if (bar) bar->setBounds(getLocalBounds());
}
