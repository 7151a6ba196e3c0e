// The canvas's part in placing duplicates: it remembers the span of the
// boxes it duplicated last, and before the next duplication tells the
// patcher and the controller to repeat the distance the user moved the
// copies by. A selection change forgets the span (selectionChanged).

#include "zel/host/jpatcher.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcherview/DuplicateOffset.h"
#include "patcherview/PatcherComponent.h"
#include "zel/object.h"
#include "zel/preferences.h"

namespace {

// The part of the canvas the viewport shows, in patcher coordinates.
t_rect visibleArea(PatcherComponent &canvas) {
  const auto area = canvas.getViewport() ? canvas.getViewport()->getViewArea() : juce::Rectangle<int>();
  const auto tl = canvas.getZoomController().contentToCanvas(area.getX(), area.getY());
  const auto br = canvas.getZoomController().contentToCanvas(area.getRight(), area.getBottom());
  return t_rect{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}

}  // namespace

t_rect PatcherComponent::visibleCanvasRect() { return visibleArea(*this); }

bool PatcherComponent::applyDuplicateOffset(const t_rect &span) {
  if (!hasDuplicateOffset_ || !controller_) return false;
  const bool constrain = preferences_getlong("constrainduplicates") != 0;
  const t_rect visible = visibleCanvasRect();
  double dx = 0, dy = 0;
  if (!duplicateOffsetFor(span, lastDuplicateSpan_, constrain, &visible, dx, dy)) return false;
  jpatcher_setoffset(patcher_, dx, dy);
  jpatchercontroller_disableoffset(controller_, 1);
  return true;
}

void PatcherComponent::rememberDuplicateSpan(const t_rect &span) {
  lastDuplicateSpan_ = span;
  hasDuplicateOffset_ = true;
}
