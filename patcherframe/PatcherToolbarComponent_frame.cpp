// The toolbar operations that hang on the frame: which view decides the
// items, the progress line, the dynamic bounds, revealing and hiding, and
// hiding a revealed toolbar when its window is not in front.
#include "zel/host/jgraphics.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemFactory.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

// With no view, toolbarChanged() falls back to ps_ and updateTimer() takes it that no transaction
// is open.
t_object *PatcherToolbarComponent::deciderView() const { return frame.getCurrentTabPatcherView(); }

void PatcherToolbarComponent::toolbarChanged() {
  t_object *view = deciderView();
  t_symbol *id = view ? object_attr_getsym(view, ps_toolbarid) : nullptr;
  toolbarId = id ? id : ps_;
  // The old items may still be on the stack (a click that rebuilt the
  // toolbar); juce::Toolbar deletes them here, and every item guards itself.
  clear();
  pin.reset();
  // init() makes the factory only once, so the old one has to be gone first or the new id would
  // bring no new items.
  factory_.reset();
  init();
  // An empty toolbar counts as pinned, which keeps the hover logic off it.
  if (getNumItems() == 0) pinned = revealed = true;
  // During construction the frame sets the visibility itself.
  if (!patcherListener_) return;
  const bool wasVisible = isVisible();
  setVisible(getNumItems() > 0);
  if (wasVisible != isVisible()) frame.layout(0);
  resized();
}

void PatcherToolbarComponent::updateTimer() {
  t_object *view = deciderView();
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  const bool inTransaction =
      patcher && jpatchercontroller_insidetransaction(jpatcher_get_controller(patcher)) != 0;
  // A toolbar without a parent is its own top-level component and can't be in front.
  const bool front = isVisible() && getTopLevelComponent() != this && zel::patcherframe::windowLooksActive(*this);
  if (front) {
    // In front, the hide check below is reached only while a transaction is open.
    if (!inTransaction) return;
  } else if (!inTransaction && factory_) {
    factory_->updateToolbar();
  } else if (!inTransaction) {
    noteItemRefresh();
  }
  const int mode = frame.getToolbarMode();
  // Fixed mode keeps the toolbar, pinnable mode only a pinned one, off never: mode 2 with pinned
  // false gives kept = false.
  const bool kept = !(mode == toolbarsOff || (!pinned && mode != toolbarsFixed));
  if (revealed && holdCount == 0 && !kept) hideDynamicToolbar();
}

void PatcherToolbarComponent::addProgressBar() {
  progress_ = std::make_unique<ToolbarProgressComponent>(*this, "toolbar_active_unique");
  addAndMakeVisible(*progress_);
  progress_->layoutInToolbar();
}

// Works in frame coordinates and from the revealed flag, so callers set the flag first. With an
// area bottom of 600 and t = 34, the bottom toolbar sits at y 566 when revealed and at 600, just
// outside the area, when hidden.
juce::Rectangle<int> PatcherToolbarComponent::getBoundsForDynamicLayout() const {
  const juce::Rectangle<int> a = frame.getBoundsForPatcherAndVisibleBars();
  const int t = isVerticalPosition() ? getWidth() : getHeight();
  switch (position) {
    case bottomPosition:
      return {a.getX(), revealed ? a.getBottom() - t : a.getBottom(), a.getWidth(), t};
    case topPosition:
      return {a.getX(), revealed ? a.getY() : a.getY() - t - frame.barHeightUnderTopToolbar(false), a.getWidth(), t};
    case leftPosition:
      return {revealed ? a.getX() : a.getX() - t, a.getY(), t, a.getHeight()};
    default:
      return {revealed ? a.getRight() - t : a.getRight(), a.getY(), t, a.getHeight()};
  }
}

void PatcherToolbarComponent::showDynamicToolbar(bool animate) {
  if (revealed || !isVisible()) return;
  if (!findParentComponentOfClass<juce::TopLevelWindow>() || !isWindowActive()) return;
  // Set before the bounds are computed, or the toolbar would slide to its hidden place.
  revealed = true;
  if (animate)
    zel::patcherframe::slideTo(*this, getBoundsForDynamicLayout(), slideMs);
  else
    setBounds(getBoundsForDynamicLayout());
  toFront(false);
}

// Checks nothing itself: pin, mode and hold count are up to the caller.
void PatcherToolbarComponent::hideDynamicToolbar() {
  revealed = false;
  zel::patcherframe::slideTo(*this, getBoundsForDynamicLayout(), slideMs);
}

bool PatcherToolbarComponent::isScreenPositionInActivationArea(juce::Point<int> screen) const {
  if (frame.getToolbarMode() != toolbarsPinnable || pinned) return false;
  // With the area's left edge at 0, a hidden left toolbar of 34 spans x -34 to 0, grown -38 to 4;
  // the intersection below cuts that to a strip from -4 to 4.
  juce::Rectangle<int> r = getBoundsForDynamicLayout().expanded(activationMargin);
  if (position == topPosition) r.setHeight(r.getHeight() + frame.barHeightUnderTopToolbar(revealed));
  const juce::Rectangle<int> area = frame.getBoundsForPatcherAndVisibleBars().expanded(activationMargin);
  return r.getIntersection(area).contains(frame.getLocalPoint(nullptr, screen));
}

//==============================================================================
void PatcherToolbarPatcherComponentMouseListener::activateIfMouseEventIsInRange(const juce::MouseEvent &e) {
  // One timer serves both directions, and pendingReveal_ says which one is waiting.
  PatcherFrameComponent &frame = toolbar.getFrame();
  if (toolbar.isPinned() || frame.isAnimatingWindowBounds() || toolbar.isBeingAnimated()) return;
  if (toolbar.isScreenPositionInActivationArea(e.getScreenPosition())) {
    if (toolbar.isRevealed()) {
      // The mouse came back in time, so a waiting hide is dropped.
      stopTimer();
      return;
    }
    // No reveal during a drag with the left button. A running timer is left alone, since
    // restarting it on each move would put off the reveal until the mouse rests.
    if (e.mods.isLeftButtonDown() || isTimerRunning()) return;
    pendingReveal_ = true;
    startTimer(revealDelayMs);
    return;
  }
  if (!toolbar.isRevealed() || isTimerRunning()) return;
  auto *focused = juce::Component::getCurrentlyFocusedComponent();
  // Keyboard focus inside the toolbar keeps it open.
  if (focused && (focused == &toolbar || toolbar.isParentOf(focused))) return;
  if (frame.anyTopBarsHaveFocus()) return;
  pendingReveal_ = false;
  startTimer(hideDelayMs);
}

void PatcherToolbarPatcherComponentMouseListener::timerCallback() {
  // JUCE timers repeat, and this one must fire once.
  stopTimer();
  if (pendingReveal_) {
    // The mouse may have left the edge during the delay, so its position is read afresh.
    const juce::Point<int> mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    if (toolbar.isScreenPositionInActivationArea(mouse)) toolbar.showDynamicToolbar(true);
    return;
  }
  const int mode = toolbar.getFrame().getToolbarMode();
  // Pin, mode and hold count may have changed while the timer ran, so they are checked again here.
  const bool hides = mode == PatcherToolbarComponent::toolbarsOff ||
                     (!toolbar.isPinned() && mode != PatcherToolbarComponent::toolbarsFixed);
  if (toolbar.isRevealed() && hides && toolbar.getHoldCount() == 0) toolbar.hideDynamicToolbar();
}

void PatcherToolbarPatcherComponentMouseListener::updateHover(const juce::MouseEvent &e) {
  toolbar.setHover(toolbar.getScreenBounds().contains(e.getScreenPosition()));
}

void PatcherToolbarPatcherComponentMouseListener::mouseMove(const juce::MouseEvent &e) {
  activateIfMouseEventIsInRange(e);
}

void PatcherToolbarPatcherComponentMouseListener::mouseEnter(const juce::MouseEvent &e) {
  updateHover(e);
  activateIfMouseEventIsInRange(e);
}

// Starts no hide; that waits for a later move or enter event outside the activation area.
void PatcherToolbarPatcherComponentMouseListener::mouseExit(const juce::MouseEvent &e) { updateHover(e); }

void PatcherToolbarPatcherComponentMouseListener::componentMovedOrResized(juce::Component &, bool, bool resized) {
  PatcherFrameComponent &frame = toolbar.getFrame();
  if (!resized || frame.getToolbarMode() != PatcherToolbarComponent::toolbarsPinnable ||
      frame.isAnimatingWindowBounds())
    return;
  // A resize hides at once, without the delay, and slides to bounds taken from the new size.
  if (toolbar.isRevealed() && !toolbar.isPinned() && toolbar.getHoldCount() == 0) toolbar.hideDynamicToolbar();
}
