// Making patch cords on the canvas: pending cords that follow the mouse,
// the inlet or outlet they would connect to, finishing and abandoning them,
// reconnecting cords by their end handles, clicks and corner drags on cords,
// the hover state of inlets, outlets and cords, and the cord under the
// mouse. Every change of the model goes through the patcher's controller.
#include <algorithm>
#include <cmath>

#include "patcher/jbox_internal.h"
#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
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

namespace {

// The fixed end of a pending cord: its source box and outlet (drawn from an
// outlet) or its destination box and inlet.
struct End {
  t_object *box;
  long number;
};

End fixedEnd(t_object *cord, bool fromOutlet) {
  if (fromOutlet) return {jpatchline_get_box1(cord), jpatchline_get_outletnum(cord)};
  return {jpatchline_get_box2(cord), jpatchline_get_inletnum(cord)};
}

double ioX(t_object *box, t_object *view, long index, bool outlet) {
  double r[4] = {0, 0, 0, 0};
  jbox_ioplacement(box, view, index, r, nullptr, outlet ? 1 : 0);
  return r[0];
}

bool hasBox(const std::vector<t_atom> &atoms, long n, t_object *box) {
  for (long i = 0; i < n; ++i)
    if (atom_getobj(&atoms[(size_t)i]) == box) return true;
  return false;
}

}  // namespace

std::vector<t_object *> PatcherComponent::getPendingLines() const {
  std::vector<t_object *> out;
  for (auto &p : g_.pendingLines) out.push_back(p.cord);
  return out;
}

void PatcherComponent::setDraggedHandle(PatchlineHandleComponent *handle) { g_.draggedHandle = handle; }

void PatcherComponent::forgetLine(t_object *cord) {
  auto &v = g_.pendingLines;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const PatcherGesture::Pending &p) { return p.cord == cord; }), v.end());
}

void PatcherComponent::addMousePositionToHistory(const juce::MouseEvent &e) {
  const auto c = contentToPatcher(contentPosition(e));
  auto &h = g_.mouseHistory;
  h.insert(h.begin(), juce::Point<float>((float)c.x, (float)c.y));
  if (h.size() > 10) h.resize(10);
}

// ---- the hover state

void PatcherComponent::updateMouseNearParameters(long hit, juce::Component *component, long detail) {
  if (hit == g_.hoverHit && component == g_.hoverComponent.getComponent() && detail == g_.hoverDetail) return;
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
  tell(g_.hoverHit, false);
  g_.hoverHit = hit;
  g_.hoverComponent = component;
  g_.hoverDetail = detail;
  tell(hit, true);
}

// ---- the cord under the mouse

PatchlineComponent *PatcherComponent::getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment) {
  if (auto *h = g_.draggedHandle.getComponent()) {
    if (segment) *segment = -1;
    return h->getPatchlineComponent();
  }
  return getPatchLineAt(contentPosition(e), segment);
}

PatchlineComponent *PatcherComponent::getPatchLineAt(juce::Point<int> p, int *segment) {
  if (segment) *segment = -1;
  if (!cordLayer_->isVisible()) return nullptr;
  int s = juce::roundToInt(getZoomFactor() * 3.5);
  if (s < 2) s = 1;
  const juce::Rectangle<int> square(p.x - s / 2, p.y - s / 2, s, s);
  auto pending = [&](PatchlineComponent *c) {
    return std::any_of(g_.pendingLines.begin(), g_.pendingLines.end(),
                       [&](const PatcherGesture::Pending &q) { return q.cord == c->getObject(); });
  };
  auto test = [&](PatchlineComponent *c) {
    if (!c || !c->isVisible() || pending(c)) return false;
    int seg = -1;
    if (!c->intersects(square.translated(-c->getX(), -c->getY()), &seg)) return false;
    if (segment) *segment = seg;
    return true;
  };
  for (auto *c : selectedLines_.getItemArray())
    if (auto *cord = dynamic_cast<PatchlineComponent *>(c); test(cord)) return cord;
  for (auto &c : cordViews_)
    if (test(c.get())) return c.get();
  return nullptr;
}

// ---- pending cords

t_object *PatcherComponent::startConnecting(t_object *box, long index, bool fromOutlet) {
  suspendBounds_ = 1;
  t_atom av[5];
  atom_setobj(av, patcher_);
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
  g_.connectingFromOutlet = fromOutlet;
  if (!cord) return nullptr;
  g_.pendingLines.push_back({cord, index});
  notifyListeners(&PatcherComponentListener::mouseConnectBegin);
  jpatchline_set_straightthresh(cord, g_.segmentedConnection ? 5.0 : 0.0);
  const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
  const auto p = content_->getLocalPoint(nullptr, screen);
  const auto c = contentToPatcher(p);
  jpatchline_insertsegment(cord, fromOutlet ? -1 : 0, c.x, c.y);
  updatePendingLinesEndpoint(p);
  return cord;
}

void PatcherComponent::insertPendingLineEndpoint(t_object *cord, const juce::Point<int> &p) {
  if (!cord) return;
  const auto c = contentToPatcher(p);
  jpatchline_insertsegment(cord, g_.connectingFromOutlet ? -1 : 0, c.x, c.y);
}

void PatcherComponent::updatePendingLinesEndpoint(const juce::Point<int> &p) {
  if (g_.pendingLines.empty()) return;
  const auto c = contentToPatcher(p);
  const long free = g_.connectingFromOutlet ? -1 : 0;
  // Every step below may free cords; work on a copy.
  const auto pending = g_.pendingLines;
  for (auto &q : pending) {
    t_object *ref = nullptr;
    if (auto *bv = dynamic_cast<BoxComponent *>(g_.hoverComponent.getComponent()))
      ref = bv->getObject();
    else
      ref = g_.handleEndBox;
    if (ref) {
      if (g_.connectingFromOutlet && jbox_numinlets(ref) > 1)
        g_.fanOutSpacing = ioX(ref, view_, 1, false) - ioX(ref, view_, 0, false);
      else if (jbox_numoutlets(ref) >= 2)
        g_.fanOutSpacing = ioX(ref, view_, 1, true) - ioX(ref, view_, 0, true);
      else
        g_.fanOutSpacing = 40;
    }
    const double offset = g_.fanOut ? (double)(q.index - g_.handleEndIndex) * g_.fanOutSpacing : 0.0;
    jpatchline_setmidpoint(q.cord, free, c.x + offset, c.y);
    if (g_.movingConnections) {
      t_atom one;
      atom_setlong(&one, 1);
      object_method_typed(q.cord, ps_straighten, 1, &one, nullptr);
    }
  }
  updateHighlightedInletOrOutlet(c.x, c.y);
}

namespace {

using PendingCords = std::vector<PatcherGesture::Pending>;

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
  c.boxes.resize(all.size() + 1);
  for (size_t i = 0; i < all.size(); ++i) atom_setobj(&c.boxes[i], all[i]);
  c.n = (long)all.size();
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
  const juce::Point<double> N(history.front().x, history.front().y), O(history.back().x, history.back().y);
  const auto d = N - O;
  if (d.x * d.x + d.y * d.y < 16) return;
  const double len = std::sqrt(d.x * d.x + d.y * d.y);
  const juce::Point<double> u(d.x / len, d.y / len);
  const auto E = N + u * 200.0;
  const auto Nb = N - u * (50 * u.x * u.x + 30 * u.y * u.y);
  auto v = E - Nb;
  const double vl = std::sqrt(v.x * v.x + v.y * v.y);
  if (vl > 0) v = v / vl;
  const auto F = Nb + v * 200.0;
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
  const double edge = fromOutlet ? fr.y + fr.height : fr.y;
  const bool hadHit = hitBox && hasBox(c.boxes, c.n, hitBox);
  jpatcher_boxverticalposition(patcher, edge > y, fromOutlet, &c.n, c.boxes.data(), edge);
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
    const long k = number + (fanOut ? q.index - handleEndIndex : 0);
    const End e = fixedEnd(q.cord, fromOutlet);
    const bool ok = k >= 0 && (fromOutlet ? jbox_outletcanconnecttoinlet(target, e.box, e.number, k)
                                          : jbox_outletcanconnecttoinlet(e.box, target, k, e.number));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void PatcherComponent::updateHighlightedInletOrOutlet(double x, double y) {
  if (g_.pendingLines.empty()) return;
  const bool fromOutlet = g_.connectingFromOutlet;
  const End fixed = fixedEnd(g_.pendingLines.front().cord, fromOutlet);

  long kind = 0, hitDetail = 0;
  t_object *hitBox = nullptr;
  jpatcher_hittest(patcher_, view_, &kind, &hitBox, &hitDetail, x, y);
  if (hitBox && hitBox == fixed.box) {
    updateMouseNearParameters(HIT_BOX, boxComponentFromBox(hitBox), 0);
    return;
  }

  Candidates c = boxesAround(patcher_, x, y, g_.segmentedConnection);
  keepAheadOfPointer(patcher_, view_, fixed, fromOutlet, g_.mouseHistory, c);
  keepConnectable(patcher_, g_.pendingLines, fromOutlet, c);
  t_object *target = nullptr;
  long number = -1;
  nearestEnd(patcher_, view_, fixed, fromOutlet, hitBox, x, y, c, &target, &number);
  if (target && !allCanConnect(g_.pendingLines, fromOutlet, g_.fanOut, g_.handleEndIndex, target, number))
    target = nullptr;
  if (target)
    updateMouseNearParameters(fromOutlet ? HIT_INLET : HIT_OUTLET, boxComponentFromBox(target), number);
  else
    updateMouseNearParameters(kind, nullptr, -1);
}

void PatcherComponent::finishPendingLine(const juce::MouseEvent &e) {
  pressHandled_ = true;
  auto *targetView = dynamic_cast<BoxComponent *>(g_.hoverComponent.getComponent());
  const bool valid = targetView && (g_.hoverHit == HIT_INLET || g_.hoverHit == HIT_OUTLET);
  const bool fromOutlet = g_.connectingFromOutlet;
  bool made = false, samePlace = false;
  End restart{nullptr, -1};
  t_dictionary *formatting = nullptr;
  if (valid) {
    t_object *target = targetView->getObject();
    if (g_.movingConnections && g_.draggedHandle && target == g_.handleEndBox && g_.hoverDetail == g_.handleEndIndex) {
      // Dropped where they were: the move is no edit.
      if (controller_) jpatchercontroller_canceltransaction(controller_, 0);
      g_.transactionOpen = false;
      samePlace = true;
    }
    const bool shift = gs::shift(e.mods);
    if (shift && !g_.pendingLines.empty()) {
      const End f = fixedEnd(g_.pendingLines.front().cord, fromOutlet);
      if (f.box && f.number >= 0) {
        restart = f;
        formatting = jpatchline_getformatting(g_.pendingLines.front().cord);
      }
    }
    std::vector<PatcherGesture::Pending> failed;
    while (!g_.pendingLines.empty()) {
      const auto q = g_.pendingLines.front();
      g_.pendingLines.erase(g_.pendingLines.begin());
      const long number = g_.hoverDetail + (g_.fanOut ? q.index - g_.handleEndIndex : 0);
      PatchlineComponent *cv = lineComponentFromLine(q.cord);
      if (!restart.box && cv) selectedLines_.addToSelection(cv);
      long result = -1;
      if (samePlace)
        result = (long)(t_ptr_int)object_method(q.cord, ps_completeconnection, target, (void *)(t_ptr_int)number);
      else if (controller_)
        result = jpatchercontroller_completeconnection(controller_, q.cord, target, number);
      if (result == 0) {
        made = true;
      } else {
        if (cv) selectedLines_.deselect(cv);
        failed.push_back(q);
      }
    }
    // Cords that did not connect are freed with the others.
    g_.pendingLines = failed;
  }
  if (!made && !samePlace && g_.transactionOpen && controller_)
    jpatchercontroller_renametransaction_localized(controller_, ps_removeline);
  abandonPendingLine(false);
  if (restart.box) {
    if (t_object *cord = startConnecting(restart.box, restart.number, fromOutlet)) {
      if (formatting) jpatchline_applyformatting(cord, formatting);
      g_.connectionRestarted = true;
    }
  }
  if (formatting) object_free(formatting);
}

void PatcherComponent::abandonPendingLine(bool immediate) {
  pressHandled_ = true;
  const bool had = !g_.pendingLines.empty();
  const long ms = immediate ? 0 : (juce::ModifierKeys::getCurrentModifiers().isShiftDown() ? 2000 : 125);
  while (!g_.pendingLines.empty()) {
    t_object *cord = g_.pendingLines.front().cord;
    g_.pendingLines.erase(g_.pendingLines.begin());
    // An immediate abandon leaves nothing on the canvas to retract.
    if (immediate)
      object_free(cord);
    else
      jpatchline_free_animated(cord, ms);
  }
  notifyListeners(&PatcherComponentListener::mouseConnectEnd);
  if (g_.transactionOpen) {
    g_.transactionOpen = false;
    if (controller_) {
      jpatchercontroller_setpatcherview(controller_, view_);
      if (had && g_.movingConnections && immediate)
        jpatchercontroller_canceltransaction(controller_, 1);
      else
        jpatchercontroller_endtransaction(controller_);
      jpatchercontroller_setpatcherview(controller_, nullptr);
    }
  }
  for (auto *c : hideWhenDraggingLayer_->getChildren()) c->setVisible(true);
  g_.fanOut = false;
  g_.movingConnections = false;
  g_.connectionRestarted = false;
  g_.handleEndBox = nullptr;
  g_.fanOutSpacing = 0;
  suspendBounds_ = 0;
}

// ---- reconnecting by a handle

void PatcherComponent::handleDragConnection(const juce::MouseEvent &e) {
  if (g_.fanOut) return;
  for (auto *c : hideWhenDraggingLayer_->getChildren())
    if (!c->isMouseButtonDown(true)) c->setVisible(false);
  auto *hoverCord = dynamic_cast<PatchlineComponent *>(g_.hoverComponent.getComponent());
  auto *handle = g_.draggedHandle.getComponent();
  if (!hoverCord || !handle) return;
  const bool destination = !handle->isStartHandle();
  const bool option = gs::option(e.mods);
  g_.fanOut = true;
  g_.movingConnections = !option;
  if (!g_.transactionOpen && controller_) {
    jpatchercontroller_begintransaction_localized(controller_, option ? ps_dupconnection : ps_movelines);
    g_.transactionOpen = true;
  }
  g_.fanOutSpacing = 0;
  g_.segmentedConnection = false;
  PatchlineComponent *handleCord = handle->getPatchlineComponent();
  t_object *hc = handleCord ? handleCord->getObject() : nullptr;
  g_.handleEndBox = hc ? (destination ? jpatchline_get_box2(hc) : jpatchline_get_box1(hc)) : nullptr;
  g_.handleEndIndex = hc ? (destination ? jpatchline_get_inletnum(hc) : jpatchline_get_outletnum(hc)) : -1;

  const bool mapping = view_ && object_attr_getchar(view_, ps_ismappingenabled);
  std::vector<t_atom> removed;
  if (!mapping && g_.handleEndBox) {
    juce::Array<SelectableComponent *> selected(selectedLines_.getItemArray());
    if (option) selectedLines_.deselectAll();
    // Deselecting frees the cords' handles but the one under the pointer.
    handle = g_.draggedHandle.getComponent();
    const auto mouse = contentToPatcher(contentPosition(e));
    for (auto *s : selected) {
      t_object *old = s->getObject();
      if ((destination ? jpatchline_get_box2(old) : jpatchline_get_box1(old)) != g_.handleEndBox) continue;
      long mc = 0;
      t_atom *mv = nullptr;
      long tapId = 0, tapFlags = 0;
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
      t_object *cord = destination ? startConnecting(jpatchline_get_box1(old), jpatchline_get_outletnum(old), true)
                                   : startConnecting(jpatchline_get_box2(old), jpatchline_get_inletnum(old), false);
      if (cord) {
        g_.pendingLines.back().index = endNumber;
        PatchlineComponent *nv = lineComponentFromLine(cord);
        if (endNumber == g_.handleEndIndex && nv && handle && handle->getPatchlineComponent() != nv)
          nv->movePatchlineHandleComponentToThisLine(handle);
        if (nv) selectedLines_.addToSelection(nv);
        if (t_symbol *type = jpatchline_gettype(old)) object_attr_setsym(cord, ps_defpaintmethod, type);
        if (!option && mc > 0 && mv) {
          std::vector<t_atom> points;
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
      sysmem_freeptr(mv);
    }
  }
  if (!removed.empty() && controller_) jpatchercontroller_removelines(controller_, (long)removed.size(), removed.data());
  updatePendingLinesEndpoint(contentPosition(e));
}

// ---- clicks and corner drags on cords

void PatcherComponent::handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, int segment) {
  if (!cord) return;
  g_.pressHit = HIT_LINE;
  g_.pressHitDetail = segment;
  pressMods_ = e.mods;
  pressed_ = cord;
  notifyListeners(&PatcherComponentListener::mouseDownOverLine);
  if (gs::command(e.mods) && segment > 0) {
    if (controller_) jpatchercontroller_removesegment(controller_, cord->getObject(), segment - 1);
    return;
  }
  const bool context = gs::contextClick(e.mods);
  if (gs::shift(e.mods)) {
    if (!cord->isSelected()) {
      selectedLines_.addToSelection(cord);
      g_.lineSelectedAtPress = selectedLines_.getNumSelected() > 0;
    }
    if (context) g_.contextClickPending = !g_.contextClickPending;
    return;
  }
  if (!cord->isSelected()) {
    selectedBoxes_.deselectAll();
    selectedLines_.deselectAll();
    clearGroupIndividualSelection();
  }
  selectedLines_.addToSelection(cord);
  if (context) {
    g_.contextClickPending = !g_.contextClickPending;
    return;
  }
  if (segment > 0 && segment < jpatchline_get_nummidpoints(cord->getObject())) {
    g_.draggedSegmentLine = cord;
    g_.draggedSegment = segment;
    if (!g_.transactionOpen && controller_) {
      jpatchercontroller_begintransaction_localized(controller_, ps_movesegment);
      g_.transactionOpen = true;
    }
    g_.segmentFirstMove = true;
  }
}

void PatcherComponent::handleDragPatchline(const juce::MouseEvent &e) {
  suspendBounds_ = 1;
  auto *cord = g_.draggedSegmentLine.getComponent();
  const auto p = contentPosition(e);
  const auto a = contentToPatcher(g_.lastMousePosition), b = contentToPatcher(p);
  if (cord && controller_)
    jpatchercontroller_movesegment(controller_, cord->getObject(), g_.segmentFirstMove ? 1 : 0, g_.draggedSegment,
                                   b.x - a.x, b.y - a.y);
  g_.segmentFirstMove = false;
  g_.lastMousePosition = p;
  addMousePositionToHistory(e);
}
