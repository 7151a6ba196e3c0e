// The boxes of a move or resize, their start rectangles and transaction.
#include "patcherview/BoxesGesture.h"

#include <cmath>

#include "zel/host/jbox.h"
#include "zel/jbox.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jpatcher_geometry.h"
#include "zel/host/symbols.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"

// Keeps the boxes of a running move or resize with their start rectangles and closes the gesture
// in one place. record fills boxes_ and index_ together, findBox looks entries up while the
// gesture runs, and finishBoxes hands the start rectangles over, empties both and ends the
// transaction. Views are held weakly, so one deleted in mid-gesture is passed over.
BoxesGesture::~BoxesGesture() = default;

MovingBox *BoxesGesture::findBox(const BoxComponent *view) {
  if (!view) return nullptr;
  // Boxes given as A, B, C are stored as C, B, A. Once A is found at 2, B is tried at 1 and C at 0
  // without a search.
  if (lastFound_ > 0 && lastFound_ <= boxes_.size() && boxes_[lastFound_ - 1].view.getComponent() == view)
    return &boxes_[--lastFound_];
  auto it = index_.find(view);
  // A view that went may have left its address to a new one.
  if (it == index_.end() || boxes_[it->second].view.getComponent() != view) return nullptr;
  lastFound_ = it->second;
  return &boxes_[it->second];
}

void BoxesGesture::record(long count, t_atom *boxes) {
  t_symbol *attr = canvas_.getRectAttribute();
  for (long i = count; i-- > 0;) {
    t_object *box = boxes[i].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&boxes[i])) : nullptr;
    BoxComponent *view = box ? canvas_.boxComponentFromBox(box) : nullptr;
    double r[4];
    if (!view || jbox_getrect(box, attr, r) != KERR_NONE) continue;
    MovingBox entry;
    entry.view = view;
    entry.start = {r[0], r[1], r[2], r[3]};
    // The index is taken before the append, so it names the new entry.
    index_[view] = boxes_.size();
    boxes_.push_back(entry);
    view->repaint();
  }
}

std::vector<t_atom> BoxesGesture::liveBoxAtoms() const {
  std::vector<t_atom> boxes;
  for (auto &b : boxes_)
    if (auto *v = b.view.getComponent()) {
      t_atom a;
      atom_setobj(&a, v->getObject());
      boxes.push_back(a);
    }
  return boxes;
}

double BoxesGesture::toWholePixels(double v, double zoom, bool wholeUnits) {
  // At zoom 2, 10.3 becomes 21 pixels and thus 10.5, which whole units round on to 11. A zoom of
  // zero or less skips the pixel step.
  if (zoom > 0) v = std::round(v * zoom) / zoom;
  return wholeUnits ? std::round(v) : v;
}

bool BoxesGesture::selectedBoxes(long &count, t_atom *&atoms) {
  count = 0;
  atoms = nullptr;
  t_object *view = canvas_.getView();
  if (view && object_attr_getlong(view, ps_ismappingenabled)) return false;
  if (canvas_.getSelectedBoxes(&count, &atoms) != KERR_NONE || count <= 0) {
    sysmem_freeptr(atoms);
    atoms = nullptr;
    return false;
  }
  // From here the caller owns the atoms and must free them.
  return true;
}

juce::Point<double> BoxesGesture::trackPointer(const juce::MouseEvent &e) {
  const auto p = canvas_.contentPosition(e), press = canvas_.getPressPosition();
  if (!dragStarted_) {
    dragStarted_ = true;
    dragDistance_ = 0;
    lastDragPoint_ = press;
  }
  // This sums the path, not the offset: 30 pixels out and 30 back add 60, while the returned
  // travel is zero.
  dragDistance_ += lastDragPoint_.getDistanceFrom(p);
  lastDragPoint_ = p;
  const auto now = canvas_.contentToPatcher(p), then = canvas_.contentToPatcher(press);
  return {now.x - then.x, now.y - then.y};
}

void BoxesGesture::showHideWhenDragging(juce::Component *layer, bool show) {
  if (!layer) return;
  // When hiding, a child that holds the mouse button stays visible, such as a tool being dragged.
  for (auto *child : layer->getChildren())
    if (show || !child->isMouseButtonDown()) child->setVisible(show);
}

void BoxesGesture::finishBoxes(bool cancel) {
  t_object *patcher = canvas_.getPatcher(), *view = canvas_.getView(), *controller = canvas_.getController();
  std::vector<t_atom> boxes = liveBoxAtoms();
  t_rect span{0, 0, 0, 0};
  if (!boxes.empty()) jpatcher_boxspan(patcher, view, (long)boxes.size(), boxes.data(), &span);
  t_symbol *attr = canvas_.getRectAttribute();
  // Read before the transaction closes; the start rectangles are handed over while it is still
  // open.
  const bool open = holdsTransaction();
  for (size_t i = boxes_.size(); i-- > 0;) {
    BoxComponent *v = boxes_[i].view.getComponent();
    if (!v) continue;
    const t_rect &s = boxes_[i].start;
    const double start[4] = {s.x, s.y, s.width, s.height};
    if (controller && open)
      jpatchercontroller_finishmoveorsizebox(controller, v->getObject(), attr, start, boxes_[i].startFontSize);
    v->repaint();
  }
  boxes_.clear();
  index_.clear();
  lastFound_ = 0;
  if (transaction_) {
    if (cancel)
      transaction_->cancel(true);
    else
      transaction_->end();
    transaction_.reset();
  }
  canvas_.setSuspendBounds(false);
  if (boxes.empty() || !view) return;
  t_rect visible{0, 0, 0, 0};
  zel::patcherview::patcherview_visiblecanvasrect(zel::patcherview::asView(view), &visible);
  // Partial overlap is enough, but touching edges don't count: a span ending at 200 misses a view
  // starting at 200 and is scrolled to.
  const bool meets = span.x < visible.x + visible.width && visible.x < span.x + span.width &&
                     span.y < visible.y + visible.height && visible.y < span.y + span.height;
  if (meets)
    canvas_.doUpdateBounds(false);
  else
    canvas_.scrollViewportToShow(&span, true);
}
