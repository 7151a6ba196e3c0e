// Drawing patch cords from an outlet or inlet, or by a cord's end handle.
#include "patcherview/ConnectGesture.h"

#include <algorithm>
#include <cmath>

#include "zel/host/jbox.h"
#include "zel/jbox.h"
#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherComponent_mouse_internal.h"
#include "patcherview/patcherview_links_internal.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/host/wiretap.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "zel/symbol.h"

namespace pvlinks = zel::patcherview::links;
namespace gs = zel::patcherview::gesture;

namespace {

// The fixed end of a pending cord: its source box and outlet (drawn from an
// outlet) or its destination box and inlet.
struct End {
  t_object *box;
  long number;
};

// Maps the drawing direction to the end that stays put. Box1 and the outlet number are a cord's
// source, box2 and the inlet number its destination, so a cord drawn from an inlet is fixed at
// box2.
End fixedEnd(t_object *cord, bool fromOutlet) {
  if (fromOutlet) return {jpatchline_get_box1(cord), jpatchline_get_outletnum(cord)};
  return {jpatchline_get_box2(cord), jpatchline_get_inletnum(cord)};
}

// Only the x of the placement is returned; follow() subtracts two of these to get the distance
// between neighbouring inlets or outlets.
double ioX(t_object *box, t_object *view, long index, bool outlet) {
  double r[4] = {0, 0, 0, 0};
  jbox_ioplacement(box, view, index, r, nullptr, outlet ? 1 : 0);
  return r[0];
}

// Takes the count separately because the filters shrink n without resizing the vector; entries
// from n on are stale and must not match.
bool hasBox(const std::vector<t_atom> &atoms, long n, t_object *box) {
  for (long i = 0; i < n; ++i)
    if (atom_getobj(&atoms[(size_t)i]) == box) return true;
  return false;
}

using PendingCords = std::vector<ConnectGesture::Pending>;

// The boxes a free cord end at (x, y) could reach: first those whose
// rectangle meets a square around the point (small while drawing a
// segmented cord); boxes[0, n) are the ones still in the running.
struct Candidates {
  std::vector<t_atom> boxes;
  long n = 0;
};

Candidates boxesAround(t_object *patcher, double x, double y, bool segmented) {
  const auto all = pvlinks::patcher_boxes(patcher);
  Candidates c;
  // The extra slot keeps the array non-empty even for a patcher without boxes.
  c.boxes.resize(all.size() + 1);
  for (size_t i = 0; i < all.size(); ++i) atom_setobj(&c.boxes[i], all[i]);
  c.n = (long)all.size();
  // The point is the middle of the square: at x = 300 a segmented cord looks from 299 to 301, any
  // other from 200 to 400.
  const double side = segmented ? 2.0 : 200.0;
  const t_rect square{x - side / 2, y - side / 2, side, side};
  jpatcher_rectintersectsboxrect(patcher, &square, ps_patching_rect, &c.n, c.boxes.data());
  return c;
}

// A pointer moving at least 4 pixels keeps the boxes with a free inlet (or
// outlet) ahead of it: in the wedge of two lines from just behind the newest
// point, around the direction of travel.
void keepAheadOfPointer(t_object *patcher, t_object *view, const End &fixed, bool fromOutlet,
                        const std::vector<juce::Point<float>> &history, Candidates &c) {
  if (c.n <= 0 || history.size() < 2) return;
  // The history runs from newest to oldest, so the front is where the pointer is now and d points
  // in the direction of travel.
  const juce::Point<double> N(history.front().x, history.front().y), O(history.back().x, history.back().y);
  const auto d = N - O;
  // Compares squares, 16 being 4 times 4. This also guarantees a nonzero length for the division
  // below.
  if (d.x * d.x + d.y * d.y < 16) return;
  const double len = std::sqrt(d.x * d.x + d.y * d.y);
  const juce::Point<double> u(d.x / len, d.y / len);
  const auto E = N + u * 200.0;
  // The wedge's apex lies behind the pointer, 50 back for horizontal travel, 30 for vertical and
  // 40 on a diagonal. The squares of u's parts add up to 1, so they blend the two distances.
  const auto Nb = N - u * (50 * u.x * u.x + 30 * u.y * u.y);
  auto v = E - Nb;
  const double vl = std::sqrt(v.x * v.x + v.y * v.y);
  if (vl > 0) v = v / vl;
  const auto F = Nb + v * 200.0;
  // Each line runs from the apex to a point 20 forward and 200 sideways, which makes the wedge
  // almost a half plane. Moving right with N at (100, 100), Nb is (50, 100), F is (250, 100), L1
  // is (70, 300) and L2 is (70, -100).
  const auto L1 = Nb + v * 20.0 + juce::Point<double>(-v.y, v.x) * 200.0;
  const auto L2 = Nb + v * 20.0 + juce::Point<double>(v.y, -v.x) * 200.0;
  const double line1[4] = {Nb.x, Nb.y, L1.x, L1.y}, line2[4] = {Nb.x, Nb.y, L2.x, L2.y};
  if (fromOutlet)
    jpatcher_hasconnectableinletbetweenlines(patcher, view, fixed.box, fixed.number, &c.n, c.boxes.data(), F.x, F.y,
                                             line1, line2);
  else
    jpatcher_hasconnectableoutletbetweenlines(patcher, view, fixed.box, fixed.number, &c.n, c.boxes.data(), F.x, F.y,
                                              line1, line2);
}

// Drops the cords' own fixed boxes, locked background boxes, and the boxes
// some pending cord could not connect to.
void keepConnectable(t_object *patcher, const PendingCords &pending, bool fromOutlet, Candidates &c) {
  if (c.n <= 0) return;
  // Several cords dragged together may start at different boxes, so every fixed box is excluded,
  // not just the first. The same box may be listed more than once.
  std::vector<t_atom> excluded;
  for (auto &q : pending) {
    t_atom a;
    atom_setobj(&a, fixedEnd(q.cord, fromOutlet).box);
    excluded.push_back(a);
  }
  jpatcher_excludeboxes(patcher, (long)excluded.size(), excluded.data(), &c.n, c.boxes.data());
  if (c.n > 0 && object_attr_getlong(patcher, ps_bglocked)) {
    t_atom zero;
    atom_setlong(&zero, 0);
    jpatcher_queryattr(patcher, ps_background, 0, 0, 1, &zero, &c.n, c.boxes.data());
  }
  // Each pass narrows the same array, so what remains can take all the pending cords, not just one
  // of them. An empty result ends the loop early.
  for (auto &q : pending) {
    if (c.n <= 0) break;
    const End e = fixedEnd(q.cord, fromOutlet);
    if (fromOutlet)
      jpatcher_outletcanconnect(patcher, e.box, e.number, &c.n, c.boxes.data());
    else
      jpatcher_inletcanconnect(patcher, e.box, e.number, &c.n, c.boxes.data());
  }
}

// The inlet (or outlet) nearest the point among the boxes on the far side of
// the fixed box's edge; the box under the point stays a candidate.
void nearestEnd(t_object *patcher, t_object *view, const End &fixed, bool fromOutlet, t_object *hitBox, double x,
                double y, Candidates &c, t_object **target, long *number) {
  if (c.n <= 0) return;
  t_rect fr{0, 0, 0, 0};
  jbox_get_rect_for_view(fixed.box, view, &fr);
  // Outlets are measured from the bottom of the fixed box and inlets from its top.
  const double edge = fromOutlet ? fr.y + fr.height : fr.y;
  // Looked up before the vertical filter, which may drop the box under the pointer. A box that the
  // earlier filters removed is not here any more and so is not brought back.
  const bool hadHit = hitBox && hasBox(c.boxes, c.n, hitBox);
  jpatcher_boxverticalposition(patcher, edge > y, fromOutlet, &c.n, c.boxes.data(), edge);
  // Reuses the slot just past the boxes in the running; the vertical filter has made room by
  // dropping this very box.
  if (hadHit && !hasBox(c.boxes, c.n, hitBox)) atom_setobj(&c.boxes[(size_t)c.n++], hitBox);
  if (c.n <= 0) return;
  if (fromOutlet)
    jpatcher_nearestinlet(patcher, view, c.n, c.boxes.data(), target, number, x, y);
  else
    jpatcher_nearestoutlet(patcher, view, c.n, c.boxes.data(), target, number, x, y);
}

// Whether every pending cord can end at the target: at the number found, or
// fanned out from it.
bool allCanConnect(const PendingCords &pending, bool fromOutlet, bool fanOut, long handleEndIndex, t_object *target,
                   long number) {
  for (auto &q : pending) {
    // With the handle at inlet 2 and the target at inlet 1, a cord whose own number is 4 goes to 1
    // + 4 - 2 = 3. One whose number is 0 would go to -1, and that alone refuses the target for
    // all.
    const long k = number + (fanOut ? q.index - handleEndIndex : 0);
    const End e = fixedEnd(q.cord, fromOutlet);
    // The box with the inlet comes first, then the box with the outlet, the outlet number and the
    // inlet number. The two branches therefore swap both the boxes and the numbers.
    const bool ok = k >= 0 && (fromOutlet ? jbox_outletcanconnecttoinlet(target, e.box, e.number, k)
                                          : jbox_outletcanconnecttoinlet(e.box, target, k, e.number));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Makes a cord with one open end, adds it to the pending ones and puts its free end at the
// pointer. Returns null, with nothing added, when the cord could not be made.
t_object *ConnectGesture::start(t_object *box, long index, bool fromOutlet) {
  // Stays in force while cords are pending; abandon() lifts it, also at the end of a successful
  // finish().
  canvas_.setSuspendBounds(true);
  // The arguments are the patcher, the source box and outlet, then the destination box and inlet.
  // The open end is given as a null box and number -1.
  t_atom av[5];
  atom_setobj(av, canvas_.getPatcher());
  if (fromOutlet) {
    atom_setobj(av + 1, box);
    atom_setlong(av + 2, index);
    atom_setobj(av + 3, nullptr);
    atom_setlong(av + 4, -1);
  } else {
    atom_setobj(av + 1, nullptr);
    atom_setlong(av + 2, -1);
    atom_setobj(av + 3, box);
    atom_setlong(av + 4, index);
  }
  auto *cord = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatchline, 5, av));
  // One direction serves all pending cords, and follow() below already reads it.
  fromOutlet_ = fromOutlet;
  if (!cord) return nullptr;
  pending_.push_back({cord, index});
  host_.notifyListeners(&PatcherComponentListener::mouseConnectBegin);
  jpatchline_set_straightthresh(cord, segmented_ ? 5.0 : 0.0);
  // The pointer is read from the desktop because start() is given no event; finish() and
  // reconnectFromHandle() call it too.
  const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
  const auto p = canvas_.getContentComponent()->getLocalPoint(nullptr, screen);
  const auto c = canvas_.contentToPatcher(p);
  // The free end is itself a midpoint: the last one (-1) when drawing from an outlet, the first
  // one (0) when drawing from an inlet. follow() moves the point inserted here.
  jpatchline_insertsegment(cord, fromOutlet ? -1 : 0, c.x, c.y);
  follow(p);
  return cord;
}

// The point that followed the pointer so far stays behind as a corner, and the new one becomes the
// free end.
void ConnectGesture::insertEndpoint(t_object *cord, const juce::Point<int> &p) {
  if (!cord) return;
  const auto c = canvas_.contentToPatcher(p);
  jpatchline_insertsegment(cord, fromOutlet_ ? -1 : 0, c.x, c.y);
}

// Moves every free end and then looks for the target under the pointer. With nothing pending it
// does nothing, so callers need not check.
void ConnectGesture::follow(const juce::Point<int> &p) {
  if (pending_.empty()) return;
  const auto c = canvas_.contentToPatcher(p);
  const long free = fromOutlet_ ? -1 : 0;
  // Every step below may free cords; work on a copy.
  const auto pending = pending_;
  for (auto &q : pending) {
    t_object *ref = nullptr;
    if (auto *bv = dynamic_cast<BoxComponent *>(host_.hover().hoverComponent.getComponent()))
      ref = bv->getObject();
    else
      ref = handleEndBox_;
    // The spacing comes from the hovered box, or else from the box the handle was taken from. With
    // neither, the last spacing stays.
    if (ref) {
      if (fromOutlet_ && jbox_numinlets(ref) > 1)
        fanOutSpacing_ = ioX(ref, canvas_.getView(), 1, false) - ioX(ref, canvas_.getView(), 0, false);
      else if (jbox_numoutlets(ref) >= 2)
        fanOutSpacing_ = ioX(ref, canvas_.getView(), 1, true) - ioX(ref, canvas_.getView(), 0, true);
      else
        fanOutSpacing_ = 40;
    }
    // The handle's own cord is right at the pointer and the others keep their distance in numbers.
    // With the handle at 1 and a spacing of 40, the cord numbered 3 is drawn 80 to the right.
    const double offset = fanOut_ ? (double)(q.index - handleEndIndex_) * fanOutSpacing_ : 0.0;
    jpatchline_setmidpoint(q.cord, free, c.x + offset, c.y);
    if (movingConnections_) {
      t_atom one;
      atom_setlong(&one, 1);
      object_method_typed(q.cord, ps_straighten, 1, &one, nullptr);
    }
  }
  // Passes the pointer's own position without any fan-out offset, so the target is chosen for the
  // handle's cord and the others are counted from it.
  highlightTarget(c.x, c.y);
}

// Picks the inlet or outlet for the current pointer position and reports it through
// updateMouseNearParameters(). Nothing is connected here; finish() acts on the hover state.
void ConnectGesture::highlightTarget(double x, double y) {
  if (pending_.empty()) return;
  const bool fromOutlet = fromOutlet_;
  const End fixed = fixedEnd(pending_.front().cord, fromOutlet);

  long kind = 0, hitDetail = 0;
  t_object *hitBox = nullptr;
  jpatcher_hittest(canvas_.getPatcher(), canvas_.getView(), &kind, &hitBox, &hitDetail, x, y);
  // Over the cords' own box the hit is reported as a plain box, which finish() does not accept as
  // a place to connect.
  if (hitBox && hitBox == fixed.box) {
    canvas_.updateMouseNearParameters(HIT_BOX, canvas_.boxComponentFromBox(hitBox), 0);
    return;
  }

  // The filters narrow one candidate list in turn, so nearestEnd() chooses only among boxes that
  // passed them all.
  Candidates c = boxesAround(canvas_.getPatcher(), x, y, segmented_);
  keepAheadOfPointer(canvas_.getPatcher(), canvas_.getView(), fixed, fromOutlet, host_.hover().mouseHistory, c);
  keepConnectable(canvas_.getPatcher(), pending_, fromOutlet, c);
  t_object *target = nullptr;
  long number = -1;
  nearestEnd(canvas_.getPatcher(), canvas_.getView(), fixed, fromOutlet, hitBox, x, y, c, &target, &number);
  // The nearest inlet may suit the first cord while a fanned-out neighbour has nowhere to go; then
  // no target is shown at all.
  if (target && !allCanConnect(pending_, fromOutlet, fanOut_, handleEndIndex_, target, number))
    target = nullptr;
  if (target)
    canvas_.updateMouseNearParameters(fromOutlet ? HIT_INLET : HIT_OUTLET, canvas_.boxComponentFromBox(target), number);
  else
    canvas_.updateMouseNearParameters(kind, nullptr, -1);
}

// Connects what it can to the hovered inlet or outlet, then lets abandon() retract the rest and
// close the step. Without a valid target every cord is retracted. With Shift a new cord starts
// from the same fixed end afterwards.
void ConnectGesture::finish(const juce::MouseEvent &e) {
  auto *targetView = dynamic_cast<BoxComponent *>(host_.hover().hoverComponent.getComponent());
  const bool valid = targetView && (host_.hover().hoverHit == HIT_INLET || host_.hover().hoverHit == HIT_OUTLET);
  const bool fromOutlet = fromOutlet_;
  bool made = false, samePlace = false;
  End restart{nullptr, -1};
  t_dictionary *formatting = nullptr;
  if (valid) {
    t_object *target = targetView->getObject();
    if (movingConnections_ && host_.press().draggedHandle && target == handleEndBox_ &&
        host_.hover().hoverDetail == handleEndIndex_) {
      // Dropped where they were: the move is no edit.
      if (transaction_)
        transaction_->cancel(false);
      else if (canvas_.getController())
        jpatchercontroller_canceltransaction(canvas_.getController(), 0);
      transaction_.reset();
      samePlace = true;
    }
    // The fixed end and the formatting are taken before the loop below empties the list and hands
    // the cords over.
    const bool shift = gs::shift(e.mods);
    if (shift && !pending_.empty()) {
      const End f = fixedEnd(pending_.front().cord, fromOutlet);
      if (f.box && f.number >= 0) {
        restart = f;
        formatting = jpatchline_getformatting(pending_.front().cord);
      }
    }
    std::vector<Pending> failed;
    while (!pending_.empty()) {
      // The entry is copied and removed first, so isPending() is already false for this cord while
      // it is being connected.
      const auto q = pending_.front();
      pending_.erase(pending_.begin());
      const long number = host_.hover().hoverDetail + (fanOut_ ? q.index - handleEndIndex_ : 0);
      PatchlineComponent *cv = canvas_.lineComponentFromLine(q.cord);
      // With a restart coming, the finished cords are not added to the selection.
      if (!restart.box && cv) canvas_.getSelectedLineSet().addToSelection(cv);
      long result = -1;
      // On this path the transaction is already closed, so the cord is completed directly and not
      // through the controller. A result of 0 means connected; without a controller the -1 stays
      // and the cord counts as failed.
      if (samePlace)
        result = (long)(t_ptr_int)object_method(q.cord, ps_completeconnection, target, (void *)(t_ptr_int)number);
      else if (canvas_.getController())
        result = jpatchercontroller_completeconnection(canvas_.getController(), q.cord, target, number);
      if (result == 0) {
        made = true;
      } else {
        if (cv) canvas_.getSelectedLineSet().deselect(cv);
        failed.push_back(q);
      }
    }
    // Cords that did not connect are freed with the others.
    pending_ = failed;
  }
  // When a move connects nothing, what is left of the step is the removal of the old cords, so it
  // takes that name before abandon() closes it.
  if (!made && !samePlace && holdsTransaction()) transaction_->rename(ps_removeline);
  // Must come before the restart: abandon() clears the pending cords, the transaction and
  // restarted_, all of which the new cord needs fresh. It leaves segmented_ alone, so the new cord
  // is drawn the same way.
  abandon(false);
  if (restart.box) {
    if (t_object *cord = start(restart.box, restart.number, fromOutlet)) {
      if (formatting) jpatchline_applyformatting(cord, formatting);
      restarted_ = true;
    }
  }
  if (formatting) object_free(formatting);
}

// The common way out for finished, dropped and cancelled cords: frees what is still pending, tells
// the listeners, closes the step and resets the drag state.
void ConnectGesture::abandon(bool immediate) {
  const bool had = !pending_.empty();
  // The retraction takes 125 ms, or 2000 ms while Shift is held.
  const long ms = immediate ? 0 : (juce::ModifierKeys::getCurrentModifiers().isShiftDown() ? 2000 : 125);
  // Each cord leaves the list before it is freed, so nothing called from the freeing finds it
  // still pending.
  while (!pending_.empty()) {
    t_object *cord = pending_.front().cord;
    pending_.erase(pending_.begin());
    // An immediate abandon leaves nothing on the canvas to retract.
    if (immediate)
      object_free(cord);
    else
      jpatchline_free_animated(cord, ms);
  }
  host_.notifyListeners(&PatcherComponentListener::mouseConnectEnd);
  // Only a move interrupted with cords still in the air is rolled back, which brings the old cords
  // back. Dropping moved cords on empty canvas passes immediate as false and keeps their removal
  // as the edit.
  if (holdsTransaction()) closeTransaction(had && movingConnections_ && immediate);
  transaction_.reset();
  for (auto *c : canvas_.getHideWhenDraggingLayer()->getChildren()) c->setVisible(true);
  fanOut_ = false;
  movingConnections_ = false;
  restarted_ = false;
  handleEndBox_ = nullptr;
  fanOutSpacing_ = 0;
  canvas_.setSuspendBounds(false);
}

// ---- reconnecting by a handle

void ConnectGesture::reconnectFromHandle(const juce::MouseEvent &e) {
  // drag() comes here on each step as long as nothing is pending, also when no cord could be
  // started. The flag set below makes the setup run once per gesture.
  if (fanOut_) return;
  // The component that holds the pressed button stays visible; abandon() shows all the others
  // again.
  for (auto *c : canvas_.getHideWhenDraggingLayer()->getChildren())
    if (!c->isMouseButtonDown(true)) c->setVisible(false);
  auto *hoverCord = dynamic_cast<PatchlineComponent *>(host_.hover().hoverComponent.getComponent());
  auto *handle = host_.press().draggedHandle.getComponent();
  if (!hoverCord || !handle) return;
  const bool destination = !handle->isStartHandle();
  const bool option = gs::option(e.mods);
  fanOut_ = true;
  movingConnections_ = !option;
  // Opened before any cord is started or removed, so that the removal and the new connections form
  // one undo step.
  if (!holdsTransaction() && canvas_.getController())
    transaction_.emplace(canvas_.getController(), option ? ps_dupconnection : ps_movelines,
                         ControllerTransaction::Name::Localized);
  fanOutSpacing_ = 0;
  segmented_ = false;
  PatchlineComponent *handleCord = handle->getPatchlineComponent();
  t_object *hc = handleCord ? handleCord->getObject() : nullptr;
  handleEndBox_ = hc ? (destination ? jpatchline_get_box2(hc) : jpatchline_get_box1(hc)) : nullptr;
  handleEndIndex_ = hc ? (destination ? jpatchline_get_inletnum(hc) : jpatchline_get_outletnum(hc)) : -1;

  // While mapping is enabled no cord is replaced or copied, and the follow() at the end finds
  // nothing pending.
  const bool mapping = canvas_.getView() && object_attr_getchar(canvas_.getView(), ps_ismappingenabled);
  std::vector<t_atom> removed;
  if (!mapping && handleEndBox_) {
    // A copy of the list, because the loop below changes the selection it was taken from.
    juce::Array<SelectableComponent *> selected(canvas_.getSelectedLineSet().getItemArray());
    if (option) canvas_.getSelectedLineSet().deselectAll();
    // Deselecting frees the cords' handles but the one under the pointer.
    handle = host_.press().draggedHandle.getComponent();
    const auto mouse = canvas_.contentToPatcher(canvas_.contentPosition(e));
    for (auto *s : selected) {
      t_object *old = s->getObject();
      // Only selected cords that end at the handle's box, on the same side, come along; the rest
      // stay connected.
      if ((destination ? jpatchline_get_box2(old) : jpatchline_get_box1(old)) != handleEndBox_) continue;
      long mc = 0;
      t_atom *mv = nullptr;
      long tapId = 0, tapFlags = 0;
      // A copied cord does not take over midpoints or the wiretap, and its original is not
      // removed.
      if (!option) {
        object_attr_getvalueof(old, ps_midpoints, &mc, &mv);
        if (t_object *tap = jpatchline_get_wiretap(old)) {
          tapId = ::wiretap_get_id(tap);
          tapFlags = ::wiretap_get_flags(tap);
        }
        t_atom a;
        atom_setobj(&a, old);
        removed.push_back(a);
      }
      const long endNumber = destination ? jpatchline_get_inletnum(old) : jpatchline_get_outletnum(old);
      // The new cord is drawn from the end that stays: a handle at the destination means drawing
      // from the old outlet, a handle at the source means drawing backwards from the old inlet.
      t_object *cord = destination ? start(jpatchline_get_box1(old), jpatchline_get_outletnum(old), true)
                                   : start(jpatchline_get_box2(old), jpatchline_get_inletnum(old), false);
      if (cord) {
        // start() recorded the number at the fixed end; the fan-out needs the number at the end
        // being dragged.
        pending_.back().index = endNumber;
        PatchlineComponent *nv = canvas_.lineComponentFromLine(cord);
        // The pressed handle moves over to the new cord with the same end number, so it no longer
        // depends on the old cord.
        if (endNumber == handleEndIndex_ && nv && handle && handle->getPatchlineComponent() != nv)
          nv->movePatchlineHandleComponentToThisLine(handle);
        if (nv) canvas_.getSelectedLineSet().addToSelection(nv);
        if (t_symbol *type = jpatchline_gettype(old)) object_attr_setsym(cord, ps_defpaintmethod, type);
        if (!option && mc > 0 && mv) {
          std::vector<t_atom> points;
          // The free end must be the outermost point on the dragged side. With an old midpoint
          // (10, 20) and the pointer at (50, 60), the list is 50 60 10 20 for a dragged source and
          // 10 20 50 60 for a dragged destination.
          if (!destination) {
            points.resize(2);
            atom_setfloat(&points[0], mouse.x);
            atom_setfloat(&points[1], mouse.y);
          }
          points.insert(points.end(), mv, mv + mc);
          if (destination) {
            t_atom xy[2];
            atom_setfloat(xy, mouse.x);
            atom_setfloat(xy + 1, mouse.y);
            points.insert(points.end(), xy, xy + 2);
          }
          object_attr_setvalueof(cord, ps_midpoints, (long)points.size(), points.data());
        }
        if (t_dictionary *f = jpatchline_getformatting(old)) {
          jpatchline_applyformatting(cord, f);
          object_free(f);
        }
        if (tapId != 0 || tapFlags != 0)
          object_method(cord, ps_addwiretap, (void *)(t_ptr_int)tapId, (void *)(t_ptr_int)tapFlags);
      }
      // The midpoint array was allocated for this round of the loop, so it is freed here whether
      // or not a cord was made.
      sysmem_freeptr(mv);
    }
  }
  // The old cords go only after the loop, which still reads their ends, type, formatting and
  // wiretap, and they go in one call.
  if (!removed.empty() && canvas_.getController())
    jpatchercontroller_removelines(canvas_.getController(), (long)removed.size(), removed.data());
  follow(canvas_.contentPosition(e));
}

// The transaction is used unchecked, so the caller must have seen holdsTransaction() return true.
// The view is set on the controller only around the closing call.
void ConnectGesture::closeTransaction(bool rollback) {
  // The controller tells this view's clients of the step it closes.
  t_object *controller = canvas_.getController();
  jpatchercontroller_setpatcherview(controller, canvas_.getView());
  if (rollback)
    transaction_->cancel(true);
  else
    transaction_->end();
  jpatchercontroller_setpatcherview(controller, nullptr);
  transaction_.reset();
}

ConnectGesture::~ConnectGesture() = default;

bool ConnectGesture::isPending(t_object *cord) const {
  return std::any_of(pending_.begin(), pending_.end(), [&](const Pending &q) { return q.cord == cord; });
}

// Only drops the entry and frees nothing; the cord itself is left to the caller.
void ConnectGesture::forget(t_object *cord) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const Pending &p) { return p.cord == cord; }),
                 pending_.end());
}

// ---- presses and releases while cords are pending

// A press on the empty canvas while cords are drawn: Option takes back the
// last segment of a segmented cord, a press over an inlet or outlet ends the
// cords there, another press drops them, or adds a segment to a segmented
// cord.
void ConnectGesture::pressOnCanvas(const juce::MouseEvent &e, juce::Point<int> p) {
  // Needs at least one pending cord; the first one is read without a check.
  t_object *first = pending_.front().cord;
  const auto &hover = host_.hover();
  auto *hoverBoxView = dynamic_cast<BoxComponent *>(hover.hoverComponent.getComponent());
  if (segmented_ && gs::option(e.mods)) {
    const long n = jpatchline_get_nummidpoints(first);
    // One midpoint is the free end at the pointer, so there is a corner to take back only from two
    // on.
    if (n >= 2) {
      t_atom a;
      // Names the point next to the free end. Of three midpoints drawn from an outlet, 2 is the
      // free end and 1 goes; drawn from an inlet, 0 is the free end and again 1 goes.
      atom_setlong(&a, fromOutlet_ ? n - 2 : 1);
      object_method_typed(first, ps_removesegment, 1, &a, nullptr);
    }
  } else if (!gs::command(e.mods) && hoverBoxView && (hover.hoverHit == HIT_INLET || hover.hoverHit == HIT_OUTLET)) {
    host_.setPressEndedCords(true);
    finish(e);
  } else if (!segmented_) {
    host_.setPressEndedCords(true);
    abandon(false);
  } else {
    const auto c = canvas_.contentToPatcher(p);
    jpatchline_insertsegment(first, fromOutlet_ ? -1 : 0, c.x, c.y);
  }
}

// Like a press on the canvas, except that Command or a press on the box in use drops the cords at
// once, without animation.
void ConnectGesture::pressOnBox(const juce::MouseEvent &e, BoxComponent *box) {
  host_.setPressEndedCords(true);
  if (gs::command(e.mods) || box == canvas_.getCurrentUseBox()) {
    abandon(true);
    return;
  }
  const auto p = canvas_.getPressPosition();
  // Brings the hover state up to this press before it is read below; otherwise the target could be
  // that of an earlier pointer position.
  follow(p);
  const auto &hover = host_.hover();
  auto *target = dynamic_cast<BoxComponent *>(hover.hoverComponent.getComponent());
  if (target && (hover.hoverHit == HIT_INLET || hover.hoverHit == HIT_OUTLET)) {
    finish(e);
  } else if (segmented_) {
    // Takes back the flag set on entry, since the cord only gains a corner and goes on.
    host_.setPressEndedCords(false);
    insertEndpoint(pending_.front().cord, p);
  } else {
    abandon(false);
  }
}

bool ConnectGesture::releaseOnCanvas(const juce::MouseEvent &e) {
  if (pending_.empty()) return false;
  // A segmented or restarted cord stays for the next click.
  const bool keep = (segmented_ || restarted_) && !gs::command(e.mods);
  if (keep) return false;
  if (gs::command(e.mods))
    abandon(false);
  else
    finish(e);
  return true;
}

void ConnectGesture::releaseOnBox(const juce::MouseEvent &e) {
  // A click without a drag leaves the cord pending, so it can be drawn by two clicks as well as by
  // one drag.
  if (!pending_.empty() && e.mouseWasDraggedSinceMouseDown() && !segmented_ && !restarted_) finish(e);
}

// ---- the gesture's steps

void ConnectGesture::drag(const juce::MouseEvent &e) {
  // Pending cords take precedence; the handle matters only until reconnectFromHandle() has started
  // its cords, after which the same drag moves them.
  if (!pending_.empty())
    follow(canvas_.contentPosition(e));
  else if (host_.press().draggedHandle)
    reconnectFromHandle(e);
}

// A release that leaves no cord pending closes what the press opened.
void ConnectGesture::end(const juce::MouseEvent &) {
  if (transaction_) transaction_->end();
  transaction_.reset();
}

void ConnectGesture::cancel() {
  // An idle gesture skips abandon(), which would otherwise announce the end of a connection to the
  // listeners.
  if (!pending_.empty() || holdsTransaction()) abandon(true);
}
