// Dragging a middle segment of a cord.
#include "patcherview/SegmentDragGesture.h"

#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"

// Moves a cord's segment step by step through the controller. begin opens a transaction if there
// is a controller, and resetting it in end or cancel closes it. A cord deleted during the drag is
// skipped, as it is held by a safe pointer.
SegmentDragGesture::SegmentDragGesture(GestureHost &host, PatchlineComponent *cord, int segment)
    : canvas_(host.canvas()), host_(host), cord_(cord), segment_(segment) {}

void SegmentDragGesture::begin() {
  if (t_object *controller = canvas_.getController())
    transaction_.emplace(controller, ps_movesegment, ControllerTransaction::Name::Localized);
}

void SegmentDragGesture::drag(const juce::MouseEvent &e) {
  canvas_.setSuspendBounds(true);
  const auto p = canvas_.contentPosition(e);
  // Both points are converted before subtracting, so the step is in patcher units. The last
  // position must be read here, before it is replaced below.
  const auto a = canvas_.contentToPatcher(host_.hover().lastMousePosition), b = canvas_.contentToPatcher(p);
  t_object *controller = canvas_.getController();
  if (auto *cord = cord_.getComponent(); cord && controller)
    jpatchercontroller_movesegment(controller, cord->getObject(), firstMove_ ? 1 : 0, segment_, b.x - a.x, b.y - a.y);
  firstMove_ = false;
  host_.setLastMousePosition(p);
  canvas_.addMousePositionToHistory(e);
}

void SegmentDragGesture::end(const juce::MouseEvent &) { transaction_.reset(); }

// Losing the focus keeps the steps made so far.
void SegmentDragGesture::cancel() {
  transaction_.reset();
  canvas_.setSuspendBounds(false);
}
