// The canvas's own mouse handling: presses, drags and releases on the empty
// canvas (selection, marquee, hand and automatic scrolling, sizing the open
// rectangle, a new object box on double click), hover over cords and the
// open rectangle's edges, and pinching.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "patcher/jbox_internal.h"
#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherComponent_mouse_internal.h"
#include "patcherview/patcherview_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"

namespace nb = zel::patcherview::neighbours;
namespace gs = zel::patcherview::gesture;

// ---- small services

juce::Point<int> PatcherComponent::contentPosition(const juce::MouseEvent &e) const {
  return e.getEventRelativeTo(content_.get()).getPosition();
}

juce::Point<double> PatcherComponent::contentToPatcher(juce::Point<int> p) const {
  return zoom_->contentToCanvas(p.x, p.y);
}

void PatcherComponent::notifyListeners(void (PatcherComponentListener::*fn)(PatcherComponent *)) {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) ((**it).*fn)(this);
}

void PatcherComponent::endTransaction() {
  if (!g_.transactionOpen) return;
  g_.transactionOpen = false;
  if (controller_) jpatchercontroller_endtransaction(controller_);
}

namespace {

// Watches the window's focus while cords are pending or a transaction is
// open, and ends the gesture when a focused window loses it.
class DeactivationWatch : public juce::Timer {
 public:
  explicit DeactivationWatch(PatcherComponent &canvas) : canvas_(canvas) {}
  void watch() {
    auto *peer = canvas_.getPeer();
    focused_ = peer && peer->isFocused();
    if (!isTimerRunning()) startTimer(50);
  }
  void timerCallback() override {
    const auto &g = canvas_.getGesture();
    if (g.pendingLines.empty() && !g.transactionOpen && !canvas_.isMouseButtonDownAnywhere()) {
      stopTimer();
      return;
    }
    auto *peer = canvas_.getPeer();
    const bool focused = peer && peer->isFocused();
    const bool lost = focused_ && !focused;
    focused_ = focused;
    if (lost && (!g.pendingLines.empty() || g.transactionOpen)) canvas_.cancelGesture();
  }

 private:
  PatcherComponent &canvas_;
  bool focused_ = false;
};

}  // namespace

void PatcherComponent::beginMouseDown(const juce::MouseEvent &e, juce::Component *component) {
  if (!g_.deactivationWatch) g_.deactivationWatch = std::make_unique<DeactivationWatch>(*this);
  static_cast<DeactivationWatch &>(*g_.deactivationWatch).watch();
  dragging_ = true;
  pressed_ = component;
  g_.pressSourceType = gs::sourceType(e.source);
  pressSourceIndex_ = e.source.getIndex();
  pressMods_ = e.mods;
  pressHandled_ = false;
  g_.pressEndedCords = false;
  g_.lineSelectedAtPress = false;
}

void PatcherComponent::clearPress() {
  pressed_ = nullptr;
  dragging_ = false;
  pressSourceIndex_ = -1;
}

bool PatcherComponent::getMarquee(juce::Rectangle<int> &rect) const {
  if (!g_.marqueeActive) return false;
  rect = g_.marqueeRect;
  return true;
}

void PatcherComponent::setCurrentUseBox(BoxComponent *box) {
  if (currentUseBox_ == box) return;
  BoxComponent *old = currentUseBox_;
  currentUseBox_ = box;
  if (old) old->repaint();
  if (box) box->repaint();
}

void PatcherComponent::setLearningFocusBox(BoxComponent *box, bool reveal) {
  learningFocus_ = box;
  if (box && reveal && view_) {
    t_atom a;
    atom_setobj(&a, box->getObject());
    object_method_typed(view_, ps_reveal, 1, &a, nullptr);
  }
  viewport_->getMappingOverlay().repaint();
}

bool PatcherComponent::getLockedLineEdit() const {
  return patcher_ && object_attr_getchar(patcher_, ps_lockededit) != 0;
}

void PatcherComponent::lockedLineEditMouseMove(const juce::MouseEvent &e) {
  int segment = -1;
  PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment);
  if (!cord) {
    g_.deleter.reset();
    return;
  }
  juce::Component *layer = getPatchingToolsLayer();
  const auto p = e.getEventRelativeTo(layer).getPosition();
  const int side = PatchlineDeleterComponent::kSide;
  g_.deleter.reset();
  g_.deleter = std::make_unique<PatchlineDeleterComponent>(this, cord, p.x - side / 2, p.y - side / 2);
  layer->addAndMakeVisible(g_.deleter.get());
  g_.deleter->setBounds(p.x - side / 2, p.y - side / 2, side, side);
}

void PatcherComponent::deleteLineDeleter() { g_.deleter.reset(); }

void PatcherComponent::cancelGesture() {
  if (!g_.pendingLines.empty() || g_.transactionOpen) abandonPendingLine(true);
  endTransaction();
  g_.draggedSegmentLine = nullptr;
  g_.marqueeActive = false;
  g_.handScrolling = false;
}

// ---- the open rectangle

bool PatcherComponent::canSizeOpenRect(const juce::MouseEvent &e, bool &canWidth, bool &canHeight, bool &isDevice) {
  long widthOk = 1, heightOk = 1;
  t_object *owner = view_ && object_attr_get(view_, ps_owner)
                       ? static_cast<t_object *>(object_attr_getobj(view_, ps_owner))
                       : nullptr;
  if (owner && zgetfn(owner, ps_cansizeopenrect))
    object_method(owner, ps_cansizeopenrect, &widthOk, &heightOk);
  isDevice = heightOk == 0;
  double W = 0, H = 0;
  if (patcher_) {
    if (isDevice) {
      W = object_attr_getfloat(patcher_, ps_devicewidth);
      H = object_attr_getfloat(patcher_, ps_deviceheight);
    } else {
      long n = 0;
      t_atom *av = nullptr;
      if (object_attr_getvalueof(patcher_, ps_openrect, &n, &av) == KERR_NONE && n >= 4) {
        W = atom_getfloat(av + 2);
        H = atom_getfloat(av + 3);
      }
      sysmem_freeptr(av);
    }
  }
  const auto p = contentToPatcher(contentPosition(e));
  canWidth = widthOk && W > 0 && std::abs(p.x - W) <= 2 && (H < 1 || p.y < H + 2);
  canHeight = heightOk && H != 0 && std::abs(p.y - H) <= 2 && (W < 1 || p.x < W + 2);
  return canWidth || canHeight;
}

void PatcherComponent::openRectStep(const juce::MouseEvent &e) {
  const auto a = contentToPatcher(pressPosition_), b = contentToPatcher(contentPosition(e));
  const t_rect &r = g_.openRectAtPress;
  const double w = g_.openRectWidth ? std::max(5.0, r.width + (b.x - a.x)) : r.width;
  const double h = g_.openRectHeight ? std::max(5.0, r.height + (b.y - a.y)) : r.height;
  if (g_.openRectDevice) {
    t_atom v;
    atom_setfloat(&v, w);
    jpatchercontroller_setpatcherattr(controller_, ps_devicewidth, 1, &v);
  } else {
    t_atom v[4];
    atom_setfloat(v, r.x);
    atom_setfloat(v + 1, r.y);
    atom_setfloat(v + 2, w);
    atom_setfloat(v + 3, h);
    jpatchercontroller_setpatcherattr(controller_, ps_openrect, 4, v);
  }
  notifyListeners(&PatcherComponentListener::sizedOpenRect);
}

void PatcherComponent::updateOpenRectCursor(const juce::MouseEvent &e) {
  bool w = false, h = false, device = false;
  canSizeOpenRect(e, w, h, device);
  auto cursor = juce::MouseCursor::NormalCursor;
  if (w && h)
    cursor = juce::MouseCursor::BottomRightCornerResizeCursor;
  else if (w)
    cursor = juce::MouseCursor::RightEdgeResizeCursor;
  else if (h)
    cursor = juce::MouseCursor::BottomEdgeResizeCursor;
  content_->setMouseCursor(cursor);
}

// ---- scrolling

void PatcherComponent::handleDragScroll(const juce::MouseEvent &e) {
  const auto offset = e.getOffsetFromDragStart();
  const auto change = offset - g_.handScrollOffset;
  g_.handScrollOffset = offset;
  if (change.isOrigin()) return;
  setViewPositionOrTarget(viewPosition() - change);
}

void PatcherComponent::handleDragAutoScroll(const juce::MouseEvent &e) {
  const auto p = e.getEventRelativeTo(viewport_.get()).getPosition();
  const int W = viewport_->getMaximumVisibleWidth(), H = viewport_->getMaximumVisibleHeight();
  if (!(p.x < 1 || p.x >= W || p.y < 1 || p.y >= H)) return;
  beginDragAutoRepeat(50);
  const int ex = p.x < 0 ? p.x : (p.x > W ? p.x - W : 0);
  const int ey = p.y < 0 ? p.y : (p.y > H ? p.y - H : 0);
  // At most 100 a step in every direction, past the left and top edges too.
  const int dx = std::clamp(ex / 5, -100, 100), dy = std::clamp(ey / 5, -100, 100);
  if (dx == 0 && dy == 0) return;
  auto target = viewPosition() + juce::Point<int>(dx, dy);
  target.x = std::min(target.x, content_->getWidth() - viewport_->getViewWidth());
  target.y = std::min(target.y, content_->getHeight() - viewport_->getViewHeight());
  if (target.x < 1) target.x = 0;
  if (target.y < 1) target.y = 0;
  setViewPositionOrTarget(target);
}

// ---- marquee selection

void PatcherComponent::repaintDragRect() {
  const auto &r = g_.marqueeRect;
  if (r.getWidth() == 0 && r.getHeight() == 0) return;
  content_->repaint(r.getX() - 1, r.getY() - 1, r.getWidth() + 2, r.getHeight() + 2);
}

void PatcherComponent::marqueeStep(const juce::MouseEvent &e) {
  const auto p = contentPosition(e), a = pressPosition_;
  const juce::Rectangle<int> rect(std::min(a.x, p.x), std::min(a.y, p.y), std::abs(p.x - a.x) + 1,
                                  std::abs(p.y - a.y) + 1);
  if (!g_.marqueeActive) {
    g_.marqueeActive = true;
    for (auto &v : boxViews_) v->getProperties().remove(PROP_SELECTED_AT_DRAG_START);
    for (auto &v : cordViews_) v->getProperties().remove(PROP_SELECTED_AT_DRAG_START);
    for (auto *c : selectedBoxes_.getItemArray()) c->getProperties().set(PROP_SELECTED_AT_DRAG_START, true);
    for (auto *c : selectedLines_.getItemArray()) c->getProperties().set(PROP_SELECTED_AT_DRAG_START, true);
  } else {
    repaintDragRect();
  }
  g_.marqueeRect = rect;
  g_.lastMarqueeRect = rect;
  repaintDragRect();
  selectWithin(true, gs::option(e.mods), &rect, gs::shift(e.mods));
}

void PatcherComponent::selectWithin(bool boxes, bool cords, const juce::Rectangle<int> *rect, bool toggle) {
  if (getLocked()) return;
  const bool presentation = getPresentation();
  auto taken = [&](juce::Component &c, bool touched) {
    if (!toggle) return touched;
    const bool before = (bool)c.getProperties().getWithDefault(PROP_SELECTED_AT_DRAG_START, false);
    return touched != before;
  };
  if (boxes) {
    const bool bglocked = patcher_ && object_attr_getlong(patcher_, ps_bglocked) != 0;
    juce::Array<SelectableComponent *> wanted;
    for (auto &v : boxViews_) {
      auto *b = reinterpret_cast<t_jbox *>(v->getObject());
      const bool candidate = b->background ? (backgroundLayer_->isVisible() && !bglocked) : boxLayer_->isVisible();
      if (!candidate || !v->isVisible()) continue;
      if (presentation && !b->presentation) continue;
      bool touched = true;
      if (rect) {
        const auto area = v->getBounds().reduced(v->getMarginForScreen());
        const auto common = area.getIntersection(*rect);
        touched = area.getWidth() > 0 && area.getHeight() > 0 && common.getWidth() > 0 && common.getHeight() > 0;
      }
      if (taken(*v, touched)) addBoxOrGroup(v.get(), wanted);
    }
    selectedBoxes_.setSelectedComponents(wanted);
  }
  if (cords && !presentation && cordLayer_->isVisible()) {
    juce::Array<SelectableComponent *> wanted;
    for (auto &c : cordViews_) {
      if (!c->isVisible()) continue;
      const bool touched = !rect || c->intersects(rect->translated(-c->getX(), -c->getY()), nullptr);
      if (taken(*c, touched)) wanted.add(c.get());
    }
    selectedLines_.setSelectedComponents(wanted);
  }
}

// ---- a new object box

void PatcherComponent::showObjectPalette(const juce::MouseEvent &e) {
  auto p = contentToPatcher(contentPosition(e));
  double x = p.x, y = p.y;
  if (view_ && object_attr_getchar(view_, ps_gridsnap)) jpatcher_snappointtogrid(patcher_, &x, &y);
  if (patcher_ && object_attr_getchar(patcher_, ps_integercoordinates)) {
    // std::round takes halves away from zero.
    x = std::round(x);
    y = std::round(y);
  }
  if (x == 0 && y == 0) {
    t_rect r{0, 0, 0, 0};
    if (auto *v = zel::patcherview::asView(view_)) zel::patcherview::patcherview_visiblecanvasrect(v, &r);
    x = r.x + r.width / 2;
    y = r.y + r.height / 2;
  }
  patcherview_inserttextobj_autocomplete(view_, 0, nullptr, t_pt{x, y}, 0);
}

// ---- JUCE callbacks of the canvas

void PatcherComponent::mouseDown(const juce::MouseEvent &e) {
  if (dragging_) return;
  beginMouseDown(e, this);
  if (content_->isShowing()) content_->grabKeyboardFocus();
  g_.contextClickPending = false;
  const auto p = contentPosition(e);
  pressPosition_ = p;
  g_.lastMousePosition = p;
  g_.mouseHistory.clear();
  addMousePositionToHistory(e);
  g_.marqueeRect = {p.x, p.y, 0, 0};
  setCurrentUseBox(nullptr);
  learningFocus_ = nullptr;
  viewport_->getMappingOverlay().repaint();

  if (getLocked()) {
    g_.lockedAtPress = true;
    if (gs::shift(e.mods) && gs::command(e.mods)) {
      g_.handScrolling = true;
      g_.handScrollOffset = {};
    }
    return;
  }
  g_.lockedAtPress = false;
  if (view_) object_notify(view_, ps_startdrag, nullptr);

  if (!g_.pendingLines.empty()) {
    pressWhileConnectingOnCanvas(e, p);
    return;
  }

  int segment = -1;
  if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment)) {
    handleClickOnPatchline(e, cord, segment);
    return;
  }
  if (!gs::shift(e.mods) && !gs::contextClick(e.mods)) {
    selectedBoxes_.deselectAll();
    clearGroupIndividualSelection();
  }
  if (beginOpenRectSize(e)) return;
  if (!gs::shift(e.mods)) {
    if (!gs::contextClick(e.mods)) selectedLines_.deselectAll();
  } else if (gs::command(e.mods)) {
    g_.handScrolling = true;
    g_.handScrollOffset = {};
  }
}

// A press on the empty canvas while cords are drawn: Option takes back the
// last segment of a segmented cord, a press over an inlet or outlet ends the
// cords there, another press drops them, or adds a segment to a segmented
// cord.
void PatcherComponent::pressWhileConnectingOnCanvas(const juce::MouseEvent &e, juce::Point<int> p) {
  t_object *first = g_.pendingLines.front().cord;
  auto *hoverBoxView = dynamic_cast<BoxComponent *>(g_.hoverComponent.getComponent());
  if (g_.segmentedConnection && gs::option(e.mods)) {
    const long n = jpatchline_get_nummidpoints(first);
    if (n >= 2) {
      t_atom a;
      atom_setlong(&a, g_.connectingFromOutlet ? n - 2 : 1);
      object_method_typed(first, ps_removesegment, 1, &a, nullptr);
    }
  } else if (!gs::command(e.mods) && hoverBoxView && (g_.hoverHit == HIT_INLET || g_.hoverHit == HIT_OUTLET)) {
    g_.pressEndedCords = true;
    finishPendingLine(e);
  } else if (!g_.segmentedConnection) {
    g_.pressEndedCords = true;
    abandonPendingLine(false);
  } else {
    const auto c = contentToPatcher(p);
    jpatchline_insertsegment(first, g_.connectingFromOutlet ? -1 : 0, c.x, c.y);
  }
}

// A press on an edge of the open rectangle (or of the device area) starts
// sizing it, as one undoable step; false elsewhere.
bool PatcherComponent::beginOpenRectSize(const juce::MouseEvent &e) {
  bool w = false, h = false, device = false;
  if (!canSizeOpenRect(e, w, h, device)) return false;
  g_.openRectWidth = w;
  g_.openRectHeight = h;
  g_.openRectDevice = device;
  g_.openRectAtPress = {0, 0, 0, 0};
  long n = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(patcher_, ps_openrect, &n, &av) == KERR_NONE && n >= 4)
    g_.openRectAtPress = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  sysmem_freeptr(av);
  if (device) {
    g_.openRectAtPress.width = object_attr_getfloat(patcher_, ps_devicewidth);
    g_.openRectAtPress.height = object_attr_getfloat(patcher_, ps_deviceheight);
  }
  if (controller_) {
    jpatchercontroller_begintransaction_localized(
        controller_, device ? gensym("Change Device Width") : gensym("Change Initial Window Position"));
    g_.transactionOpen = true;
  }
  notifyListeners(&PatcherComponentListener::sizeOpenRectBegin);
  return true;
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!dragging_ || gs::sourceType(e.source) != g_.pressSourceType || e.source.getIndex() != pressSourceIndex_)
    return;
  if (isCurrentlyBlockedByAnotherModalComponent()) return;
  if (g_.handScrolling) {
    handleDragScroll(e);
    return;
  }
  if (getLocked() || (view_ && object_attr_getchar(view_, ps_ismappingenabled))) return;
  handleDragAutoScroll(e);
  const auto p = contentPosition(e);
  if (p == g_.lastMousePosition) return;
  if (!g_.pendingLines.empty())
    updatePendingLinesEndpoint(p);
  else if (g_.draggedSegmentLine)
    handleDragPatchline(e);
  else if (g_.draggedHandle)
    handleDragConnection(e);
  else if (g_.openRectWidth || g_.openRectHeight)
    openRectStep(e);
  else if (g_.pressHit == HIT_NOTHING)
    marqueeStep(e);
  g_.lastMousePosition = p;
  addMousePositionToHistory(e);
}

void PatcherComponent::mouseUp(const juce::MouseEvent &e) {
  if (!dragging_ || gs::sourceType(e.source) != g_.pressSourceType || e.source.getIndex() != pressSourceIndex_)
    return;
  if (g_.lockedAtPress) {
    clearPress();
    g_.handScrolling = false;
    return;
  }
  const bool marquee = g_.marqueeActive;
  g_.marqueeActive = false;
  const bool context = gs::contextClick(e.mods) || gs::contextClick(pressMods_);
  if (!g_.pendingLines.empty()) {
    const bool keep = (g_.segmentedConnection || g_.connectionRestarted) && !gs::command(e.mods);
    if (!keep) {
      if (gs::command(e.mods))
        abandonPendingLine(false);
      else
        finishPendingLine(e);
      clearPress();
      g_.handScrolling = false;
      if (view_) object_notify(view_, ps_enddrag, nullptr);
      return;
    }
  } else if (g_.transactionOpen) {
    endTransaction();
  } else if (!marquee && !gs::anyKey(e.mods) && g_.pressHit == HIT_NOTHING && g_.previousPressHit == HIT_NOTHING &&
             e.getNumberOfClicks() == 2 &&
             e.getLengthOfMousePress() < juce::MouseEvent::getDoubleClickTimeout()) {
    showObjectPalette(e);
  }
  if (gs::shift(e.mods) && g_.pressHit == HIT_LINE) {
    auto *cord = dynamic_cast<PatchlineComponent *>(pressed_.getComponent());
    if (cord && cord->isSelected() && !g_.lineSelectedAtPress) selectedLines_.deselect(cord);
  }
  if (marquee && gs::command(e.mods)) handle_scale_menu(0);
  if (g_.openRectWidth || g_.openRectHeight) {
    g_.openRectWidth = g_.openRectHeight = false;
    notifyListeners(&PatcherComponentListener::sizeOpenRectEnd);
  }
  const long hit = g_.pressHit;
  g_.previousPressHit = g_.pressHit;
  g_.pressHit = HIT_NOTHING;
  g_.pressHitDetail = 0;
  g_.draggedSegmentLine = nullptr;
  g_.draggedSegment = 0;
  suspendBounds_ = 0;
  g_.lineSelectedAtPress = false;
  g_.handScrolling = false;
  const auto last = g_.lastMarqueeRect;
  if (!last.isEmpty()) content_->repaint(last.expanded(1));
  g_.lastMarqueeRect = {};
  if (view_) object_notify(view_, ps_enddrag, nullptr);
  if (boundsPending_) doUpdateBounds(false);
  clearPress();

  if (context && g_.pendingLines.empty() && hit == HIT_NOTHING) {
    g_.contextClickPending = !g_.contextClickPending;
    return;
  }
  if (gs::command(e.mods) && !g_.pressEndedCords) return;
  int segment = -1;
  PatchlineComponent *cord = g_.pendingLines.empty() ? getPatchLineForMouseEvent(e, &segment) : nullptr;
  if (cord) {
    updateMouseNearParameters(HIT_LINE, cord, segment);
    notifyListeners(&PatcherComponentListener::mouseUpOverLine);
  } else {
    updateMouseNearParameters(HIT_NOTHING, nullptr, -1);
  }
}

void PatcherComponent::mouseMove(const juce::MouseEvent &e) {
  if (!e.source.canHover() || dragging_) return;
  const auto p = contentPosition(e);
  g_.lastMousePosition = p;
  addMousePositionToHistory(e);
  // The mouse on the inspector button itself keeps it.
  if (!g_.inspectorButton || e.originalComponent != g_.inspectorButton.get()) g_.inspectorButton.reset();
  if (!g_.pendingLines.empty()) {
    updatePendingLinesEndpoint(p);
    return;
  }
  const bool locked = getLocked();
  int segment = -1;
  if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment)) {
    updateMouseNearParameters(locked ? HIT_LINE_LOCKED : HIT_LINE, cord, segment);
    if (!locked) notifyListeners(&PatcherComponentListener::mouseMoveOverLine);
    // The deleter shows over the hovered cord (the hover test above has
    // found it already).
    if (locked && getLockedLineEdit()) lockedLineEditMouseMove(e);
    return;
  }
  updateMouseNearParameters(HIT_NOTHING, nullptr, -1);
  g_.deleter.reset();
  if (!locked) updateOpenRectCursor(e);
}

void PatcherComponent::mouseEnter(const juce::MouseEvent &) {}

void PatcherComponent::mouseExit(const juce::MouseEvent &e) {
  if (dragging_ || !e.source.canHover()) return;
  // Moving onto a view of the canvas is no leave.
  if (content_->getScreenBounds().contains(e.getScreenPosition())) return;
  updateMouseNearParameters(HIT_NOTHING, nullptr, -1);
  g_.deleter.reset();
}

void PatcherComponent::mouseMagnify(const juce::MouseEvent &, float scale) {
  // The running value is kept; nothing zooms the view with it.
  if (getLocked() || !view_) return;
  const auto now = juce::Time::getMillisecondCounter();
  const double base = now - g_.pinchTime > 1500 || g_.pinchZoom <= 0
                          ? object_attr_getfloat(view_, ps_zoomfactor)
                          : g_.pinchZoom;
  double value = base * scale;
  if (base >= 1 && value < 1.01) value = 1.0;
  g_.pinchZoom = value;
  g_.pinchTime = now;
}
