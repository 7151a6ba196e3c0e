// Cords on the canvas: the named entries of the cords being drawn (a
// ConnectGesture does the drawing), clicks and corner drags on cords, the
// hover state of inlets, outlets and cords, and the cord under the mouse.
// Every change of the model goes through the patcher's controller.
#include <algorithm>
#include <cmath>

#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/ConnectGesture.h"
#include "patcherview/SegmentDragGesture.h"
#include "patcherview/PatcherComponent_mouse_internal.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/host/wiretap.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;
namespace gs = zel::patcherview::gesture;


// ---- the cords being drawn (thin entries to the connect gesture)

ConnectGesture *PatcherComponent::getConnectGesture() const {
  // Null when no gesture is active or the active one is of another kind, so callers test the
  // result first.
  return dynamic_cast<ConnectGesture *>(activeGesture());
}

// Reuses a running connect gesture, so that a further cord joins the ones already being drawn
// instead of replacing their gesture.
ConnectGesture &PatcherComponent::connectGestureForStart() {
  if (auto *c = dynamic_cast<ConnectGesture *>(gesture_.get())) return *c;
  auto made = std::make_unique<ConnectGesture>(gestureHost());
  // Taken before the move, which empties made but leaves the gesture at its address; c stays valid
  // as long as startGesture keeps the object.
  auto &c = *made;
  startGesture(std::move(made));
  return c;
}

bool PatcherComponent::hasPendingLines() const {
  auto *c = getConnectGesture();
  return c && c->hasPending();
}

bool PatcherComponent::isSegmentedConnection() const {
  auto *c = getConnectGesture();
  return c && c->isSegmented();
}

std::vector<t_object *> PatcherComponent::getPendingLines() const {
  std::vector<t_object *> out;
  if (auto *c = getConnectGesture())
    for (auto &p : c->getPending()) out.push_back(p.cord);
  return out;
}

// While a handle is set, getPatchLineForMouseEvent answers with its cord wherever the mouse is;
// null ends that.
void PatcherComponent::setDraggedHandle(PatchlineHandleComponent *handle) { press_.draggedHandle = handle; }

void PatcherComponent::forgetLine(t_object *cord) {
  if (auto *c = getConnectGesture()) c->forget(cord);
}

// Creates the connect gesture if need be; the other entries do nothing without one.
t_object *PatcherComponent::startConnecting(t_object *box, long index, bool fromOutlet) {
  return connectGestureForStart().start(box, index, fromOutlet);
}

void PatcherComponent::insertPendingLineEndpoint(t_object *cord, const juce::Point<int> &p) {
  if (auto *c = getConnectGesture()) c->insertEndpoint(cord, p);
}

void PatcherComponent::updatePendingLinesEndpoint(const juce::Point<int> &p) {
  if (auto *c = getConnectGesture()) c->follow(p);
}

void PatcherComponent::updateHighlightedInletOrOutlet(double x, double y) {
  if (auto *c = getConnectGesture()) c->highlightTarget(x, y);
}

void PatcherComponent::finishPendingLine(const juce::MouseEvent &e) {
  if (auto *c = getConnectGesture()) c->finish(e);
}

void PatcherComponent::abandonPendingLine(bool immediate) {
  if (auto *c = getConnectGesture()) c->abandon(immediate);
}

void PatcherComponent::addMousePositionToHistory(const juce::MouseEvent &e) {
  const auto c = contentToPatcher(contentPosition(e));
  auto &h = hover_.mouseHistory;
  // Newest position first, in patcher coordinates; the eleventh insertion drops the oldest.
  h.insert(h.begin(), juce::Point<float>((float)c.x, (float)c.y));
  if (h.size() > 10) h.resize(10);
}

// ---- the hover state

void PatcherComponent::updateMouseNearParameters(long hit, juce::Component *component, long detail) {
  // Silent only when hit, component and detail are all unchanged. A change of detail alone, on the
  // same inlet hit and component, still sends an exit and an enter.
  if (hit == hover_.hoverHit && component == hover_.hoverComponent.getComponent() && detail == hover_.hoverDetail) return;
  auto tell = [&](long kind, bool enter) {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
      auto &l = **it;
      switch (kind) {
        case HIT_INLET: enter ? l.mouseEnterInletArea(this) : l.mouseExitInletArea(this); break;
        case HIT_OUTLET: enter ? l.mouseEnterOutletArea(this) : l.mouseExitOutletArea(this); break;
        case HIT_LINE: enter ? l.mouseEnterLine(this) : l.mouseExitLine(this); break;
        case HIT_LINE_LOCKED: enter ? l.mouseEnterLineLocked(this) : l.mouseExitLineLocked(this); break;
        default: break;
      }
    }
  };
  // The exit goes out while hover_ still holds the old target and the enter once it holds the new
  // one, so a listener that reads the hover state sees the one it is being told about.
  tell(hover_.hoverHit, false);
  hover_.hoverHit = hit;
  hover_.hoverComponent = component;
  hover_.hoverDetail = detail;
  tell(hit, true);
}

// ---- the cord under the mouse

PatchlineComponent *PatcherComponent::getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment) {
  // During a handle drag the cord comes from the handle, not from the position, as the mouse may
  // have left the cord; no segment is reported.
  if (auto *h = press_.draggedHandle.getComponent()) {
    if (segment) *segment = -1;
    return h->getPatchlineComponent();
  }
  return getPatchLineAt(contentPosition(e), segment);
}

PatchlineComponent *PatcherComponent::getPatchLineAt(juce::Point<int> p, int *segment) {
  // Set before the early returns, so that a miss leaves -1 and not the caller's old value.
  if (segment) *segment = -1;
  if (!cordLayer_->isVisible()) return nullptr;
  // The square grows with the zoom: at 1.0, 3.5 rounds to 4 and it reaches from p - 2 to p + 2; at
  // 2.0 it is 7 wide. At 0.1 the rounding gives 0, which is raised to 1 so that the square is
  // never empty.
  int s = juce::roundToInt(getZoomFactor() * 3.5);
  if (s < 2) s = 1;
  const juce::Rectangle<int> square(p.x - s / 2, p.y - s / 2, s, s);
  const ConnectGesture *connect = getConnectGesture();
  // Cords still being drawn are passed over, so that a loose end following the mouse does not hide
  // the cord beneath it.
  auto pending = [&](PatchlineComponent *c) { return connect && connect->isPending(c->getObject()); };
  auto test = [&](PatchlineComponent *c) {
    if (!c || !c->isVisible() || pending(c)) return false;
    int seg = -1;
    // The cord tests in its own coordinates: for a cord view at (100, 50), a square at (108, 58)
    // becomes (8, 8).
    if (!c->intersects(square.translated(-c->getX(), -c->getY()), &seg)) return false;
    if (segment) *segment = seg;
    return true;
  };
  // Selected cords come first, so where cords cross, the selected one gets the click. A failed
  // cast gives null, which test rejects.
  for (auto *c : selectedLines_.getItemArray())
    if (auto *cord = dynamic_cast<PatchlineComponent *>(c); test(cord)) return cord;
  for (auto &c : cordViews_)
    if (test(c.get())) return c.get();
  return nullptr;
}

// ---- pending cords

// ---- clicks and corner drags on cords

void PatcherComponent::handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, int segment) {
  if (!cord) return;
  // The press is recorded before the listeners hear of it, so they can read which cord and segment
  // were hit.
  press_.hit = HIT_LINE;
  press_.hitDetail = segment;
  press_.mods = e.mods;
  press_.component = cord;
  notifyListeners(&PatcherComponentListener::mouseDownOverLine);
  // Segments count from 0, and a Command click on segment 1 removes index 0. Segment 0 has no such
  // index and falls through to ordinary selection.
  if (gs::command(e.mods) && segment > 0) {
    if (controller_) jpatchercontroller_removesegment(controller_, cord->getObject(), segment - 1);
    return;
  }
  const bool context = gs::contextClick(e.mods);
  if (gs::shift(e.mods)) {
    // Shift adds to the selection without clearing it. A cord that was already selected stays so
    // here, and lineSelectedAtPress is left alone.
    if (!cord->isSelected()) {
      selectedLines_.addToSelection(cord);
      press_.lineSelectedAtPress = selectedLines_.getNumSelected() > 0;
    }
    if (context) press_.contextClickPending = !press_.contextClickPending;
    return;
  }
  // Clicking an unselected cord replaces the selection of boxes and cords; clicking a selected one
  // keeps it all.
  if (!cord->isSelected()) {
    selectedBoxes_.deselectAll();
    selectedLines_.deselectAll();
    clearGroupIndividualSelection();
  }
  selectedLines_.addToSelection(cord);
  if (context) {
    press_.contextClickPending = !press_.contextClickPending;
    return;
  }
  // Only inner segments can be dragged, since the first and last are tied to a box. With 3
  // midpoints there are segments 0 to 3, of which 1 and 2 qualify.
  if (segment > 0 && segment < jpatchline_get_nummidpoints(cord->getObject())) {
    auto gesture = std::make_unique<SegmentDragGesture>(gestureHost(), cord, segment);
    auto &drag = *gesture;
    startGesture(std::move(gesture));
    // Begins only after startGesture, when the gesture is already installed in the canvas.
    drag.begin();
  }
}

void PatcherComponent::handleDragPatchline(const juce::MouseEvent &e) {
  // The type test also proves that gesture_ is not null.
  if (isDraggingSegment()) gesture_->drag(e);
}

bool PatcherComponent::isDraggingSegment() const { return dynamic_cast<SegmentDragGesture *>(gesture_.get()); }
