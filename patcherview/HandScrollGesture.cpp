// Scrolling the canvas by hand.
#include "patcherview/HandScrollGesture.h"

#include "patcherview/PatcherComponent.h"

// Keeps the last total offset to get single steps, then subtracts each: a drag 30 pixels right
// lowers the view's x by 30.
void HandScrollGesture::drag(const juce::MouseEvent &e) {
  const auto offset = e.getOffsetFromDragStart();
  const auto change = offset - offset_;
  offset_ = offset;
  if (change.isOrigin()) return;
  host_.setViewPositionOrTarget(host_.viewPosition() - change);
}
