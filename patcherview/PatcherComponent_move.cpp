// Moving and resizing boxes on the canvas: the named entries that begin,
// step and end a MoveBoxesGesture or a SizeBoxesGesture (the press on a box
// makes its own; the arrow keys, the scaling tool and scripts come here),
// the aspect rule of a resize and the drag-over feedback badges.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/MoveBoxesGesture.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/SizeBoxesGesture.h"
#include "patcherview/patcherview_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

// The canvas has one slot, gesture_, for whatever gesture is under way, and the entries here find,
// make, step and finish a move or a resize in it. A begin must come first: a step without a
// gesture of its own kind does nothing, while an end without one still tidies up the canvas. The
// aspect rule is plain arithmetic on the caller's edges and keeps no state. The feedback pass
// compares the gesture's boxes with the others in the patcher, and remembers between calls which
// boxes carry a badge.
t_symbol *PatcherComponent::getRectAttribute() const {
  return gensym(getPresentation() ? "presentation_rect" : "patching_rect");
}

// ---- the gestures' entries

BoxesGesture *PatcherComponent::getBoxesGesture() const {
  CanvasGesture *gesture = activeGesture();
  return gesture ? gesture->asBoxesGesture() : nullptr;
}

MoveBoxesGesture *PatcherComponent::getMoveGesture() const {
  BoxesGesture *boxes = getBoxesGesture();
  // movesBoxes() tells the two kinds of boxes gesture apart, which is what the static casts here
  // and in getSizeGesture rest on.
  return boxes && boxes->movesBoxes() ? static_cast<MoveBoxesGesture *>(boxes) : nullptr;
}

SizeBoxesGesture *PatcherComponent::getSizeGesture() const {
  BoxesGesture *boxes = getBoxesGesture();
  return boxes && !boxes->movesBoxes() ? static_cast<SizeBoxesGesture *>(boxes) : nullptr;
}

template <class Gesture, class... Args>
Gesture &PatcherComponent::gestureForBegin(Args &&...args) {
  // A gesture of the wanted kind is used again, even one the press made. The constructor arguments
  // are then ignored, so callers must also pass what matters to begin.
  if (auto *g = dynamic_cast<Gesture *>(gesture_.get())) return *g;
  auto made = std::make_unique<Gesture>(gestureHost(), false, std::forward<Args>(args)...);
  // The reference is taken before ownership moves on; the gesture itself stays where it is on the
  // heap, so the reference remains valid.
  auto &g = *made;
  startGesture(std::move(made));
  return g;
}

// A gesture a named entry made goes with its end; a press's own stays for
// the rest of the press.
void PatcherComponent::dropEndedGesture(const BoxesGesture *gesture) {
  if (gesture && !gesture->isByPress() && gesture_.get() == gesture) gesture_.reset();
}

void PatcherComponent::beginMoveSelectedBoxes(bool notify) {
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled)) return;
  long n = 0;
  t_atom *av = nullptr;
  // The atom array belongs to this method and is freed on both paths. It goes right after the
  // begin call, so the gesture must not hold on to it.
  if (getSelectedBoxes(&n, &av) != KERR_NONE || n <= 0) {
    sysmem_freeptr(av);
    return;
  }
  beginMoveBoxes(n, av, str_tr("Move"), notify);
  sysmem_freeptr(av);
}

void PatcherComponent::beginMoveBoxes(long count, t_atom *boxes, const char *name, bool notify) {
  gestureForBegin<MoveBoxesGesture>().begin(count, boxes, name, notify);
}

void PatcherComponent::moveBoxes(double dx, double dy) {
  if (auto *move = getMoveGesture()) move->step(dx, dy);
}

void PatcherComponent::endMoveBoxes(bool cancel) {
  if (auto *move = getMoveGesture()) {
    // finish comes first, because dropEndedGesture may destroy the gesture that move points to.
    move->finish(cancel);
    dropEndedGesture(move);
    return;
  }
  // No move: what its end shows and tells still happens.
  if (view_) object_notify(view_, ps_endmoveboxes, nullptr);
  // With no boxes passed nothing is collected, so the pass takes away badges the last one left on
  // boxes lying under a moved one, provided some box in the patcher still understands the
  // question.
  updateDragoverFeedback({}, true);
  suspendBounds_ = 0;
  for (auto *child : hideWhenDraggingLayer_->getChildren()) child->setVisible(true);
  for (auto *c : selectedLines_.getItemArray()) c->repaint();
}

void PatcherComponent::beginSizeSelectedBoxes(bool notify, SizingCode mode) {
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled)) return;
  long n = 0;
  t_atom *av = nullptr;
  if (getSelectedBoxes(&n, &av) != KERR_NONE || n <= 0) {
    sysmem_freeptr(av);
    return;
  }
  beginSizeBoxes(n, av, notify, mode);
  sysmem_freeptr(av);
}

void PatcherComponent::beginSizeBoxes(long count, t_atom *boxes, bool notify, SizingCode mode) {
  // The mode is given twice because a gesture used again skips its constructor and learns the mode
  // only from begin.
  gestureForBegin<SizeBoxesGesture>(mode).begin(count, boxes, notify, mode);
}

void PatcherComponent::sizeBoxes(double dx, double dy) {
  if (auto *size = getSizeGesture()) size->step(dx, dy);
}

void PatcherComponent::endSizeBoxes() {
  if (auto *size = getSizeGesture()) {
    size->finish();
    dropEndedGesture(size);
    return;
  }
  for (auto *child : hideWhenDraggingLayer_->getChildren()) child->setVisible(true);
  updateDragoverFeedback({}, true);
  suspendBounds_ = 0;
}

// A press makes its gesture before any drag, so having one does not mean that boxes are moving.
// mouseUp relies on this difference to tell a click from a drag.
bool PatcherComponent::isMovingBoxes() const {
  auto *move = getMoveGesture();
  return move && move->isRunning();
}

bool PatcherComponent::isSizingBoxes() const {
  auto *size = getSizeGesture();
  return size && size->isRunning();
}

SizingCode PatcherComponent::getSizingCode() const {
  auto *size = getSizeGesture();
  return size ? size->getCode() : SizingCode::None;
}

const std::vector<MovingBox> &PatcherComponent::getMovingBoxes() const {
  // The result is a reference, so the empty case needs a vector that outlives the call.
  static const std::vector<MovingBox> none;
  auto *boxes = getBoxesGesture();
  return boxes ? boxes->getBoxes() : none;
}

MovingBox *PatcherComponent::findMovingBox(const BoxComponent *view) const {
  BoxesGesture *boxes = getBoxesGesture();
  return boxes ? boxes->findBox(view) : nullptr;
}

PatchlineComponent *PatcherComponent::getDragoverCord() const {
  auto *move = getMoveGesture();
  return move ? move->getDragoverCord() : nullptr;
}

// ---- the aspect rule

void PatcherComponent::constrainAspectRatio(int mode, double &left, double &top, double &right, double &bottom,
                                            const t_rect &start) {
  constrainAspectRatio(sizingCodeOf(mode), left, top, right, bottom, start);
}

// Adjusts the edges in place so that the rectangle keeps the width to height ratio of the start
// rectangle s. The dragged edges are expected to be in the arguments already.
void PatcherComponent::constrainAspectRatio(SizingCode mode, double &left, double &top, double &right, double &bottom,
                                            const t_rect &s) {
  const double x = s.x, y = s.y, w = s.width, h = s.height;
  // Without a width or a height there is no ratio to keep, and the divisions below would be by
  // zero.
  if (w == 0 || h == 0) return;
  switch (mode) {
    case SizingCode::Right:
    case SizingCode::Left: {
      // The height follows the width and grows equally above and below. From 100 by 50 at 0, 0
      // with right at 200, half is (200 * 50 / 100 - 50) / 2 = 25, so top is -25 and bottom 75:
      // 200 by 100.
      const double half = ((right - left) * h / w - h) / 2;
      top = y - half;
      bottom = y + h + half;
      return;
    }
    case SizingCode::Top:
    case SizingCode::Bottom: {
      // The same rule turned round: 100 by 50 with bottom at 100 gives half = 50, so left is -50
      // and right 150.
      const double half = ((bottom - top) * w / h - w) / 2;
      left = x - half;
      right = x + w + half;
      return;
    }
    case SizingCode::TopLeft:
    case SizingCode::TopRight:
    case SizingCode::BottomRight:
    case SizingCode::BottomLeft: {
      // The side that has grown more in proportion leads, and the other is stretched to match.
      // From 100 by 50 at 0, 0, a bottom right corner at 120, 100 gives -120 * 50 + 100 * 100 =
      // 4000, above 0, so the height leads and right becomes 100 * 100 / 50 = 200.
      bool heightLeads = false;
      if (mode == SizingCode::TopLeft) heightLeads = (x - left) * h + (top - y) * w < 0;
      if (mode == SizingCode::TopRight) heightLeads = (x - right) * (-h) + (top - (y + h)) * w < 0;
      if (mode == SizingCode::BottomRight) heightLeads = (x - right) * h + (bottom - y) * w > 0;
      if (mode == SizingCode::BottomLeft) heightLeads = (x - left) * (-h) + (bottom - (y + h)) * w > 0;
      const bool leftCorner = mode == SizingCode::TopLeft || mode == SizingCode::BottomLeft, topCorner = mode == SizingCode::TopLeft || mode == SizingCode::TopRight;
      // Only an edge belonging to the dragged corner is recomputed, so the opposite corner stays
      // fixed.
      if (heightLeads) {
        if (leftCorner)
          left = right - w * (bottom - top) / h;
        else
          right = left + w * (bottom - top) / h;
      } else {
        if (topCorner)
          top = bottom - h * (right - left) / w;
        else
          bottom = top + h * (right - left) / w;
      }
      return;
    }
    default:
      return;
  }
}

// ---- drag-over feedback

namespace {

// Owns the badge component, so erasing the entry also takes the badge off the canvas. The box
// pointer serves as the key for finding it.
struct Badge {
  t_object *box;
  std::unique_ptr<DragoverFeedbackBadgeComponent> badge;
};

// The boxes showing a badge, for the whole program.
std::vector<Badge> &badges() {
  static std::vector<Badge> list;
  return list;
}

}  // namespace

// Asks in both directions: whether an object under a moving box accepts it, which puts a badge on
// the moving box, and whether the moving box's object accepts a box beneath it, which puts the
// badge on that one. With final set, no questions are asked and the badges are only removed.
void PatcherComponent::updateDragoverFeedback(const std::vector<MovingBox> &gestureBoxes, bool final) {
  long n = 0;
  t_atom *all = nullptr;
  {
    // The boxes whose objects understand the question.
    std::vector<t_atom> boxes;
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) {
      t_atom a;
      atom_setobj(&a, b);
      boxes.push_back(a);
    }
    n = (long)boxes.size();
    if (n == 0) return;
    all = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(n * (long)sizeof(t_atom))));
    std::copy(boxes.begin(), boxes.end(), all);
    // Narrows the array in place and sets n to the number left, which is why n is tested again
    // afterwards.
    jpatcher_understands(patcher_, ps_testdragoverfeedback, &n, all);
  }
  if (n <= 0) {
    sysmem_freeptr(all);
    return;
  }
  auto understands = [&](t_object *b) {
    for (long i = 0; i < n; ++i)
      if (atom_getobj(&all[i]) == b) return true;
    return false;
  };
  auto find = [&](t_object *b) {
    auto &l = badges();
    return std::find_if(l.begin(), l.end(), [&](const Badge &x) { return x.box == b; });
  };
  auto drop = [&](t_object *b) {
    auto it = find(b);
    if (it == badges().end()) return;
    badges().erase(it);
  };
  // A box has at most one badge: an existing one is only put back in place, even if another object
  // asked for it this time.
  auto show = [&](BoxComponent *on, t_object *other) {
    auto it = find(on->getObject());
    if (it != badges().end() && it->badge) {
      it->badge->updateComponentBounds();
      return;
    }
    if (it != badges().end()) badges().erase(it);
    addDragoverFeedbackBadge(on, other);
  };
  t_symbol *attr = getRectAttribute();
  std::vector<t_object *> collected;
  for (auto &entry : gestureBoxes) {
    BoxComponent *v = entry.view.getComponent();
    // A box deleted during the gesture leaves a null view and is passed over.
    if (!v) continue;
    t_object *moving = v->getObject();
    t_rect r{};
    jbox_get_rect_for_view(moving, view_, &r);
    long m = n;
    // The intersection call narrows its array too, so each moving box needs a fresh copy of the
    // full list.
    std::vector<t_atom> hits(all, all + n);
    jpatcher_rectintersectsboxrect(patcher_, &r, attr, &m, hits.data());
    bool answered = false;
    for (long i = 0; i < m && !final; ++i) {
      t_object *other = static_cast<t_object *>(atom_getobj(&hits[(size_t)i]));
      if (other == moving) continue;
      t_object *o = jbox_get_object(other);
      if (o && object_method(o, ps_testdragoverfeedback, moving)) {
        show(v, other);
        answered = true;
      }
    }
    // The moving box loses its badge as soon as no object beneath it accepts it any more.
    if (final || !answered) drop(moving);
    if (final || !understands(moving)) continue;
    // This direction starts from all boxes, since here the moving box's object answers and the
    // others need not understand the question.
    std::vector<t_atom> near;
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) {
      t_atom a;
      atom_setobj(&a, b);
      near.push_back(a);
    }
    long k = (long)near.size();
    jpatcher_rectintersectsboxrect(patcher_, &r, attr, &k, near.data());
    for (long i = 0; i < k; ++i) {
      t_object *other = static_cast<t_object *>(atom_getobj(&near[(size_t)i]));
      if (other == moving) continue;
      t_object *o = jbox_get_object(moving);
      BoxComponent *ov = boxComponentFromBox(other);
      if (o && ov && object_method(o, ps_testdragoverfeedback, other)) {
        show(ov, moving);
        collected.push_back(other);
      }
    }
  }
  // Boxes that got a badge in the previous pass but not in this one lose it now; those in both
  // keep theirs without being rebuilt. In a final pass collected is empty, so they all go.
  static std::vector<t_object *> previous;
  for (t_object *b : previous)
    if (std::find(collected.begin(), collected.end(), b) == collected.end()) drop(b);
  previous = collected;
  sysmem_freeptr(all);
}

void PatcherComponent::addDragoverFeedbackBadge(BoxComponent *view, t_object *object) {
  if (!view) return;
  auto badge = std::make_unique<DragoverFeedbackBadgeComponent>(view, object, 16);
  badge->setComponentID(juce::String::formatted("%p_dofbadge", view->getObject()));
  patchingToolsLayer_->addAndMakeVisible(badge.get());
  badge->updateComponentBounds();
  badge->repaint();
  // The layer only shows the badge; the list owns it. Moving the pointer into the list does not
  // move the component, so the layer's child stays valid.
  badges().push_back({view->getObject(), std::move(badge)});
}
