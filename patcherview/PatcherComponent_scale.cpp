// The canvas's box scaling tool: at most one, toggled by the scale command
// and by a marquee drawn with command, and gone with any selection change.
// Message thread only.
#include "patcherview/BoxScalingComponent.h"
#include "patcherview/PatcherComponent.h"

void PatcherComponent::handle_scale_menu(long mode) {
  if (scalingComponent_ && (long)scalingComponent_->getScaleMode() == mode) {
    scalingComponent_.reset();
    return;
  }
  selectedBoxes_.updateSelectionForView();
  if (mode != BoxScalingComponent::MOVE_BELOW_RIGHT && selectedBoxes_.getNumSelected() == 0) return;
  if (mode < BoxScalingComponent::SCALE_OBJECTS || mode > BoxScalingComponent::MOVE_BELOW_RIGHT) return;
  // The tool in MOVE_BELOW_RIGHT selects what it takes, which drops the
  // shown one first.
  auto tool = std::make_unique<BoxScalingComponent>(this, (BoxScalingComponent::Mode)mode, 0, nullptr, true);
  scalingComponent_ = std::move(tool);
}

void PatcherComponent::dropScalingComponent() {
  // A tool still handling its own press goes once the press is over.
  if (scalingComponent_ && scalingComponent_->isMouseButtonDown()) {
    juce::MessageManager::callAsync(
        [tool = std::shared_ptr<BoxScalingComponent>(scalingComponent_.release())]() mutable { tool.reset(); });
    return;
  }
  scalingComponent_.reset();
}

int PatcherComponent::getScaleMode() const { return scalingComponent_ ? (int)scalingComponent_->getScaleMode() : -1; }
