// The canvas's own mouse handling: presses, drags and releases on the empty
// canvas (selection, marquee, hand and automatic scrolling, sizing the open
// rectangle, a new object box on double click), hover over cords and the
// open rectangle's edges, and pinching.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/ConnectGesture.h"
#include "patcherview/HandScrollGesture.h"
#include "patcherview/MarqueeGesture.h"
#include "patcherview/OpenRectGesture.h"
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
  // The event may have been delivered to a box view or a cord, so its position is converted to the
  // content component, where positions from different senders can be compared.
  return e.getEventRelativeTo(content_.get()).getPosition();
}

juce::Point<double> PatcherComponent::contentToPatcher(juce::Point<int> p) const {
  return zoom_->contentToCanvas(p.x, p.y);
}

void PatcherComponent::notifyListeners(void (PatcherComponentListener::*fn)(PatcherComponent *)) {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) ((**it).*fn)(this);
}

bool PatcherComponent::isTransactionOpen() const {
  const CanvasGesture *gesture = activeGesture();
  return gesture && gesture->holdsTransaction();
}

namespace {

// Watches the window's focus while cords are pending or a transaction is
// open, and ends the gesture when a focused window loses it.
class DeactivationWatch : public juce::Timer {
 public:
  explicit DeactivationWatch(PatcherComponent &canvas) : canvas_(canvas) {}
  // Takes the present focus as the starting point, so that only a loss after this call counts; a
  // window that never had the focus never cancels anything. Calling it again while the timer runs
  // just refreshes that starting point.
  void watch() {
    auto *peer = canvas_.getPeer();
    focused_ = peer && peer->isFocused();
    if (!isTimerRunning()) startTimer(50);
  }
  void timerCallback() override {
    const bool holding = canvas_.hasPendingLines() || canvas_.isTransactionOpen();
    // The timer also keeps running while a mouse button is down with nothing held yet, because the
    // drag may still open a transaction. It stops itself once both are over, and the next press
    // starts it again.
    if (!holding && !canvas_.isMouseButtonDownAnywhere()) {
      stopTimer();
      return;
    }
    auto *peer = canvas_.getPeer();
    const bool focused = peer && peer->isFocused();
    const bool lost = focused_ && !focused;
    // Stored before cancelling, so one loss of focus is acted on once and not at every later tick.
    focused_ = focused;
    if (lost && holding) canvas_.cancelGesture();
  }

 private:
  PatcherComponent &canvas_;
  bool focused_ = false;
};

}  // namespace

// Records who pressed, with which pointer and keys, before the caller decides what the press does.
// It must come first in a press, since it drops a leftover gesture and clears flags that the
// release reads.
void PatcherComponent::beginMouseDown(const juce::MouseEvent &e, juce::Component *component) {
  if (!deactivationWatch_) deactivationWatch_ = std::make_unique<DeactivationWatch>(*this);
  static_cast<DeactivationWatch &>(*deactivationWatch_).watch();
  press_.active = true;
  press_.component = component;
  // The type and index identify the pointer; mouseDrag and mouseUp ignore events from a different
  // one while this press lasts.
  press_.sourceType = gs::sourceType(e.source);
  press_.sourceIndex = e.source.getIndex();
  press_.mods = e.mods;
  // Cords still being drawn take this press; any other gesture is over.
  if (!hasPendingLines()) gesture_.reset();
  press_.endedCords = false;
  press_.lineSelectedAtPress = false;
}

// Ends the press but leaves its hit, position, keys and lockedAtPress as they are, so a caller
// that needs the hit cleared does that itself, as mouseUp does.
void PatcherComponent::clearPress() {
  press_.component = nullptr;
  press_.active = false;
  press_.sourceIndex = -1;
}

// False when no gesture runs or the running one is no marquee; otherwise the band is filled in by
// the gesture itself.
bool PatcherComponent::getMarquee(juce::Rectangle<int> &rect) const {
  auto *marquee = dynamic_cast<const MarqueeGesture *>(gesture_.get());
  return marquee && marquee->getBand(rect);
}

const OpenRectGesture *PatcherComponent::getOpenRectGesture() const {
  return dynamic_cast<const OpenRectGesture *>(gesture_.get());
}

void PatcherComponent::startGesture(std::unique_ptr<CanvasGesture> gesture) {
  // The old gesture is moved out before it is cancelled, so anything its cancel() calls back finds
  // gesture_ empty, while ending_ still points to the one being wound up. The new gesture is
  // installed only after that.
  if (auto old = std::move(gesture_)) {
    ending_ = old.get();
    old->cancel();
    ending_ = nullptr;
  }
  gesture_ = std::move(gesture);
}

void PatcherComponent::endGesture(const juce::MouseEvent &e) {
  // As in startGesture, gesture_ is already empty while end() runs. The local pointer keeps the
  // object alive until the function returns, after ending_ has been cleared, so ending_ is not
  // left dangling.
  auto gesture = std::move(gesture_);
  if (!gesture) return;
  ending_ = gesture.get();
  gesture->end(e);
  ending_ = nullptr;
}

void PatcherComponent::setCurrentUseBox(BoxComponent *box) {
  if (currentUseBox_ == box) return;
  BoxComponent *old = currentUseBox_;
  // Set before the repaints are asked for, so both the box that loses the use and the one that
  // gains it are drawn from the new state.
  currentUseBox_ = box;
  if (old) old->repaint();
  if (box) box->repaint();
}

// Null clears the learning focus. The reveal message goes to the view only when asked for, but the
// mapping overlay is repainted either way because it may still show the former box.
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
    hover_.deleter.reset();
    return;
  }
  juce::Component *layer = getPatchingToolsLayer();
  const auto p = e.getEventRelativeTo(layer).getPosition();
  const int side = PatchlineDeleterComponent::kSide;
  // The old deleter is destroyed before the next one is built. The new one is centred on the
  // pointer by taking half its side from both coordinates, in the coordinates of the tools layer
  // it is added to.
  hover_.deleter.reset();
  hover_.deleter = std::make_unique<PatchlineDeleterComponent>(this, cord, p.x - side / 2, p.y - side / 2);
  layer->addAndMakeVisible(hover_.deleter.get());
  hover_.deleter->setBounds(p.x - side / 2, p.y - side / 2, side, side);
}

void PatcherComponent::deleteLineDeleter() { hover_.deleter.reset(); }

// Winds up the running gesture through cancel() instead of end(), with the same hand-over through
// ending_. DeactivationWatch calls it when the window loses the focus; without a gesture it does
// nothing.
void PatcherComponent::cancelGesture() {
  auto gesture = std::move(gesture_);
  if (!gesture) return;
  ending_ = gesture.get();
  gesture->cancel();
  ending_ = nullptr;
}

// ---- the open rectangle

bool PatcherComponent::canSizeOpenRect(const juce::MouseEvent &e, bool &canWidth, bool &canHeight, bool &isDevice) {
  // Both directions are allowed unless the view's owner answers cansizeopenrect and changes these
  // values.
  long widthOk = 1, heightOk = 1;
  t_object *owner = view_ && object_attr_get(view_, ps_owner)
                       ? static_cast<t_object *>(object_attr_getobj(view_, ps_owner))
                       : nullptr;
  if (owner && zgetfn(owner, ps_cansizeopenrect))
    object_method(owner, ps_cansizeopenrect, &widthOk, &heightOk);
  // An owner that refuses the height is taken for a device, whose size comes from the device
  // attributes instead of openrect.
  isDevice = heightOk == 0;
  double W = 0, H = 0;
  if (patcher_) {
    if (isDevice) {
      W = object_attr_getfloat(patcher_, ps_devicewidth);
      H = object_attr_getfloat(patcher_, ps_deviceheight);
    } else {
      long n = 0;
      t_atom *av = nullptr;
      // Width and height are the third and fourth atoms. If the attribute fails or is shorter,
      // both sizes stay 0 and no edge can be caught.
      if (object_attr_getvalueof(patcher_, ps_openrect, &n, &av) == KERR_NONE && n >= 4) {
        W = atom_getfloat(av + 2);
        H = atom_getfloat(av + 3);
      }
      sysmem_freeptr(av);
    }
  }
  const auto p = contentToPatcher(contentPosition(e));
  // The pointer must be within 2 patcher units of an edge and not more than 2 past the end of the
  // other side. With a size of 400 by 300, the point (401, 299) catches both edges, which is the
  // corner, while (401, 350) catches none. A size below 1 in the other direction sets no limit
  // there.
  canWidth = widthOk && W > 0 && std::abs(p.x - W) <= 2 && (H < 1 || p.y < H + 2);
  canHeight = heightOk && H != 0 && std::abs(p.y - H) <= 2 && (W < 1 || p.x < W + 2);
  return canWidth || canHeight;
}

void PatcherComponent::updateOpenRectCursor(const juce::MouseEvent &e) {
  // The flags alone choose the cursor, so away from the edges this also puts the normal cursor
  // back.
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
  // Moves the view only if the running gesture is a hand scroll; other gestures are left alone.
  if (dynamic_cast<HandScrollGesture *>(gesture_.get())) gesture_->drag(e);
}

void PatcherComponent::handleDragAutoScroll(const juce::MouseEvent &e) {
  const auto p = e.getEventRelativeTo(viewport_.get()).getPosition();
  const int W = viewport_->getMaximumVisibleWidth(), H = viewport_->getMaximumVisibleHeight();
  // Inside the visible area there is nothing to scroll, and no repeat is asked for.
  if (!(p.x < 1 || p.x >= W || p.y < 1 || p.y >= H)) return;
  // Asks JUCE to repeat the drag event every 50 ms, so that scrolling goes on while the pointer
  // rests outside the view.
  beginDragAutoRepeat(50);
  const int ex = p.x < 0 ? p.x : (p.x > W ? p.x - W : 0);
  const int ey = p.y < 0 ? p.y : (p.y > H ? p.y - H : 0);
  // At most 100 a step in every direction, past the left and top edges too.
  const int dx = std::clamp(ex / 5, -100, 100), dy = std::clamp(ey / 5, -100, 100);
  if (dx == 0 && dy == 0) return;
  auto target = viewPosition() + juce::Point<int>(dx, dy);
  // The far limit is applied before the near one. Content smaller than the view gives a negative
  // limit here, which the next lines turn into 0.
  target.x = std::min(target.x, content_->getWidth() - viewport_->getViewWidth());
  target.y = std::min(target.y, content_->getHeight() - viewport_->getViewHeight());
  if (target.x < 1) target.x = 0;
  if (target.y < 1) target.y = 0;
  setViewPositionOrTarget(target);
}

// ---- marquee selection

void PatcherComponent::repaintDragRect() {
  juce::Rectangle<int> band;
  // The area is one pixel larger on each side than the band, to take in its outline. A band of no
  // size is skipped, but one that is flat in a single direction is still repainted.
  if (getMarquee(band) && !(band.getWidth() == 0 && band.getHeight() == 0))
    content_->repaint(band.getX() - 1, band.getY() - 1, band.getWidth() + 2, band.getHeight() + 2);
}

// Rebuilds the selection of boxes, cords or both from what the rectangle touches; a null rectangle
// touches everything eligible. A locked canvas keeps its selection.
void PatcherComponent::selectWithin(bool boxes, bool cords, const juce::Rectangle<int> *rect, bool toggle) {
  if (getLocked()) return;
  const bool presentation = getPresentation();
  auto taken = [&](juce::Component &c, bool touched) {
    if (!toggle) return touched;
    // The comparison is with the state stored at the start of the drag, not the current one, so
    // repeated calls during a drag do not flip an item back and forth. An item selected at the
    // start is dropped while the band touches it and comes back when the band leaves it.
    const bool before = (bool)c.getProperties().getWithDefault(PROP_SELECTED_AT_DRAG_START, false);
    return touched != before;
  };
  if (boxes) {
    const bool bglocked = patcher_ && object_attr_getlong(patcher_, ps_bglocked) != 0;
    juce::Array<SelectableComponent *> wanted;
    for (auto &v : boxViews_) {
      auto *b = reinterpret_cast<t_jbox *>(v->getObject());
      // A box in the background counts only while its layer is visible and the background is not
      // locked.
      const bool candidate = b->background ? (backgroundLayer_->isVisible() && !bglocked) : boxLayer_->isVisible();
      if (!candidate || !v->isVisible()) continue;
      if (presentation && !b->presentation) continue;
      bool touched = true;
      if (rect) {
        const auto area = v->getBounds().reduced(v->getMarginForScreen());
        // The view's margin is taken off first, so touching only the margin around a box does not
        // select it. Sharing just an edge, or having an empty area, does not count either.
        const auto common = area.getIntersection(*rect);
        touched = area.getWidth() > 0 && area.getHeight() > 0 && common.getWidth() > 0 && common.getHeight() > 0;
      }
      // One member taken is enough to bring in its whole group, even members outside the band,
      // unless the group individual selection makes handleBoxGroup take the box alone.
      if (taken(*v, touched)) addBoxOrGroup(v.get(), wanted);
    }
    selectedBoxes_.setSelectedComponents(wanted);
  }
  // In presentation, or with the cord layer hidden, the cords are passed over and their present
  // selection stays.
  if (cords && !presentation && cordLayer_->isVisible()) {
    juce::Array<SelectableComponent *> wanted;
    for (auto &c : cordViews_) {
      if (!c->isVisible()) continue;
      // The cord tests against its own coordinates. For a cord view at (200, 50), a band starting
      // at (210, 60) is passed as starting at (10, 10).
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
  // A point at exactly (0, 0), also when snapping or rounding led there, is replaced by the centre
  // of the visible canvas. That centre is not snapped or rounded again.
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
  // A second pointer pressed during a press is ignored, so it cannot overwrite the state the first
  // one's release depends on.
  if (press_.active) return;
  beginMouseDown(e, this);
  if (content_->isShowing()) content_->grabKeyboardFocus();
  press_.contextClickPending = false;
  const auto p = contentPosition(e);
  press_.position = p;
  hover_.lastMousePosition = p;
  hover_.mouseHistory.clear();
  addMousePositionToHistory(e);
  setCurrentUseBox(nullptr);
  learningFocus_ = nullptr;
  viewport_->getMappingOverlay().repaint();

  if (getLocked()) {
    // Remembered because mouseUp chooses its short way out by the state at the press, even if the
    // lock has changed since. A locked press leaves the selection alone and can only start a hand
    // scroll.
    press_.lockedAtPress = true;
    if (gs::shift(e.mods) && gs::command(e.mods)) startGesture(std::make_unique<HandScrollGesture>(gestureHost()));
    return;
  }
  press_.lockedAtPress = false;
  // Sent for unlocked presses only; mouseUp answers it with enddrag.
  if (view_) object_notify(view_, ps_startdrag, nullptr);

  // Cords being drawn get the click before cords or edges under the pointer are looked for, so a
  // click over an existing cord still goes to the drawing.
  if (auto *connect = getConnectGesture(); connect && connect->hasPending()) {
    connect->pressOnCanvas(e, p);
    return;
  }

  int segment = -1;
  if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment)) {
    handleClickOnPatchline(e, cord, segment);
    // A cord's end handle pressed: its drag reconnects the selected cords.
    if (press_.draggedHandle && !gesture_) startGesture(std::make_unique<ConnectGesture>(gestureHost()));
    return;
  }
  // Shift and context clicks keep the selected boxes, so that they can be added to or acted on.
  if (!gs::shift(e.mods) && !gs::contextClick(e.mods)) {
    selectedBoxes_.deselectAll();
    clearGroupIndividualSelection();
  }
  // Tried before the cords are deselected, so a press on an edge of the open rectangle drops the
  // selected boxes but keeps the selected cords.
  if (beginOpenRectSize(e)) return;
  if (!gs::shift(e.mods)) {
    if (!gs::contextClick(e.mods)) selectedLines_.deselectAll();
  }
  if (gs::shift(e.mods) && gs::command(e.mods))
    startGesture(std::make_unique<HandScrollGesture>(gestureHost()));
  else
    startGesture(std::make_unique<MarqueeGesture>(gestureHost(), p));
}

// A press on an edge of the open rectangle (or of the device area) starts
// sizing it, as one undoable step; false elsewhere.
bool PatcherComponent::beginOpenRectSize(const juce::MouseEvent &e) {
  bool w = false, h = false, device = false;
  if (!canSizeOpenRect(e, w, h, device)) return false;
  auto gesture = std::make_unique<OpenRectGesture>(gestureHost(), w, h, device);
  // The reference is taken before ownership moves to the canvas. begin() has to wait until
  // startGesture has installed the gesture and wound up any former one.
  auto &sizing = *gesture;
  startGesture(std::move(gesture));
  sizing.begin();
  return true;
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!press_.active || gs::sourceType(e.source) != press_.sourceType || e.source.getIndex() != press_.sourceIndex)
    return;
  if (isCurrentlyBlockedByAnotherModalComponent()) return;
  // Such a gesture gets the drag before the lock and mapping tests, and without automatic
  // scrolling or the check for an unchanged position.
  if (gesture_ && gesture_->dragsWhenLocked()) {
    gesture_->drag(e);
    return;
  }
  if (getLocked() || (view_ && object_attr_getchar(view_, ps_ismappingenabled))) return;
  // Scrolling comes before the position is read, because it can move the content under a resting
  // pointer. The content position then differs from the last one, and the gesture goes on growing
  // with the scroll.
  handleDragAutoScroll(e);
  const auto p = contentPosition(e);
  if (p == hover_.lastMousePosition) return;
  if (gesture_) gesture_->drag(e);
  hover_.lastMousePosition = p;
  addMousePositionToHistory(e);
}

void PatcherComponent::mouseUp(const juce::MouseEvent &e) {
  if (!press_.active || gs::sourceType(e.source) != press_.sourceType || e.source.getIndex() != press_.sourceIndex)
    return;
  // No enddrag is sent here, since a locked press sent no startdrag. Cords still pending keep
  // their gesture.
  if (press_.lockedAtPress) {
    clearPress();
    if (!hasPendingLines()) gesture_.reset();
    return;
  }
  const bool context = gs::contextClick(e.mods) || gs::contextClick(press_.mods);
  if (auto *connect = getConnectGesture(); connect && connect->hasPending()) {
    // When this returns false the drawing goes on, and the rest of the release runs with the
    // gesture left in place.
    if (connect->releaseOnCanvas(e)) {
      clearPress();
      // Shift restarts a cord from the same outlet: that one stays.
      if (!connect->hasPending()) gesture_.reset();
      if (view_) object_notify(view_, ps_enddrag, nullptr);
      return;
    }
  } else {
    endGesture(e);
  }
  // Has to run before the hit is cleared below. The cord is deselected only if lineSelectedAtPress
  // is not set, a flag that beginMouseDown clears for each press.
  if (gs::shift(e.mods) && press_.hit == HIT_LINE) {
    auto *cord = dynamic_cast<PatchlineComponent *>(press_.component.getComponent());
    if (cord && cord->isSelected() && !press_.lineSelectedAtPress) selectedLines_.deselect(cord);
  }
  // Kept in a local because the context click test further down still needs it after the press has
  // been cleared.
  const long hit = press_.hit;
  press_.previousHit = press_.hit;
  press_.hit = HIT_NOTHING;
  press_.hitDetail = 0;
  // Bounds updates held back during the press are released first, then the one that was waiting is
  // carried out.
  suspendBounds_ = 0;
  press_.lineSelectedAtPress = false;
  if (view_) object_notify(view_, ps_enddrag, nullptr);
  if (boundsPending_) doUpdateBounds(false);
  clearPress();

  const bool pending = hasPendingLines();
  if (context && !pending && hit == HIT_NOTHING) {
    // mouseDown sets this to false, so a context click begun on the empty canvas leaves it true
    // after the release.
    press_.contextClickPending = !press_.contextClickPending;
    return;
  }
  // With Command held the hover state is not refreshed, unless this press ended cords being drawn.
  if (gs::command(e.mods) && !press_.endedCords) return;
  int segment = -1;
  PatchlineComponent *cord = !pending ? getPatchLineForMouseEvent(e, &segment) : nullptr;
  if (cord) {
    updateMouseNearParameters(HIT_LINE, cord, segment);
    notifyListeners(&PatcherComponentListener::mouseUpOverLine);
  } else {
    updateMouseNearParameters(HIT_NOTHING, nullptr, -1);
  }
}

void PatcherComponent::mouseMove(const juce::MouseEvent &e) {
  // Pointers that cannot hover, such as touches, leave no hover state behind, and during a press
  // the drag handling owns the position.
  if (!e.source.canHover() || press_.active) return;
  const auto p = contentPosition(e);
  hover_.lastMousePosition = p;
  addMousePositionToHistory(e);
  // The mouse on the inspector button itself keeps it.
  if (!hover_.inspectorButton || e.originalComponent != hover_.inspectorButton.get()) hover_.inspectorButton.reset();
  // While cords are being drawn the pointer only leads their loose ends; hover over cords and
  // edges is not updated.
  if (auto *connect = getConnectGesture(); connect && connect->hasPending()) {
    connect->follow(p);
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
  hover_.deleter.reset();
  // Reached only when no cord is under the pointer, so a cord takes precedence over an edge of the
  // open rectangle.
  if (!locked) updateOpenRectCursor(e);
}

void PatcherComponent::mouseEnter(const juce::MouseEvent &) {}

void PatcherComponent::mouseExit(const juce::MouseEvent &e) {
  if (press_.active || !e.source.canHover()) return;
  // Moving onto a view of the canvas is no leave.
  if (content_->getScreenBounds().contains(e.getScreenPosition())) return;
  updateMouseNearParameters(HIT_NOTHING, nullptr, -1);
  hover_.deleter.reset();
}

void PatcherComponent::mouseMagnify(const juce::MouseEvent &, float scale) {
  // The running value is kept; nothing zooms the view with it.
  if (getLocked() || !view_) return;
  const auto now = juce::Time::getMillisecondCounter();
  // Steps less than 1500 ms apart build on the running value; after a longer pause the view's zoom
  // factor is the base again. Two steps of 1.1 from 1.5 give 1.65 and then 1.815.
  const double base = now - pinchTime_ > 1500 || pinchZoom_ <= 0 ? object_attr_getfloat(view_, ps_zoomfactor)
                                                                 : pinchZoom_;
  double value = base * scale;
  // From a base of 1 or more the value cannot fall below 1: 1.2 times 0.8 would be 0.96 and
  // becomes 1. A step from 1 must reach 1.01 to count, while a base below 1 is not held back.
  if (base >= 1 && value < 1.01) value = 1.0;
  pinchZoom_ = value;
  pinchTime_ = now;
}
