// The box scaling tool's toggle: the same command removes a tool of its
// mode, otherwise a new tool replaces the shown one around the selection.

#include "patcherview/BoxScalingComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/zel.h"

void PatcherComponent::handle_scale_menu(int mode) {
  if (scalingComponent_ && scalingComponent_->getScaleMode() == mode) {
    scalingComponent_.reset();
    return;
  }
  selectedBoxes_.updateSelectionForView();
  long n = 0;
  t_atom *boxes = nullptr;
  getSelectedBoxes(&n, &boxes);
  sysmem_freeptr(boxes);
  if (n < 1) return;
  scalingComponent_.reset();
  scalingComponent_ =
      std::make_unique<BoxScalingComponent>(this, static_cast<BoxScalingComponent::Mode>(mode), 0, nullptr, true);
}

int PatcherComponent::getScaleMode() const { return scalingComponent_ ? (int)scalingComponent_->getScaleMode() : -1; }
