// Growing and shrinking the window as toolbars, bars and the drawer come and
// go, keeping the canvas still on the screen, or animating the canvas when
// the window cannot change (full screen, no room beside it).
#include <algorithm>

#include "patcherframe/DrawerComponent.h"
#include "patcherframe/FramedCanvas.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "uikit/ZelTopLevelWindow.h"

namespace {

// Below this much room right of the window the drawer squeezes the canvas.
constexpr int kMinimumDrawerRoom = 290;
// The drawer keeps this far from the usable area's right edge.
constexpr int kDrawerRoomMargin = 10;

juce::ComponentAnimator &animator() { return juce::Desktop::getInstance().getAnimator(); }

void animateBounds(juce::Component &c, juce::Rectangle<int> bounds, int ms) {
  animator().animateComponent(&c, bounds, 1.0f, ms, false, 1.0, 1.0);
}

}  // namespace

juce::Component *PatcherFrameComponent::topLevel() const {
  return const_cast<PatcherFrameComponent *>(this)->getTopLevelComponent();
}

// Works out the content's new screen bounds, fits them to the usable monitor area, then animates
// either the window or, in full screen or without enough room, the canvas inside it.
void PatcherFrameComponent::updateWindowBounds() {
  juce::Component *content = getContentComponent();
  if (!content) return;
  int S = drawer ? drawer->getStoredWidth() : 0;
  auto *peer = getPeer();
  juce::Rectangle<int> A = getParentMonitorArea();
  if (peer) {
    if (auto f = peer->getFrameSizeIfPresent()) A = f->subtractedFrom(A);
  }
  const bool forDrawer = drawer && animatedComponent == drawer.get();
  // The drawer grows the window to the right only, so the area is cut to start at the frame's left
  // edge; its right edge stays.
  if (forDrawer) A = A.withLeft(getScreenX()).withWidth(std::max(0, A.getRight() - getScreenX()));
  animatingPatcherBounds = false;

  if (peer && peer->isFullScreen()) {
    resizePatcherInsteadOfWindow = true;
  } else if (drawerOpen && forDrawer) {
    // Room is what is left of the area beyond the frame. With 420 free, a drawer of 450 is cut to
    // 410. With 200 free, one of 250 squeezes the canvas instead, while one of 150 fits as it is.
    const int room = A.getRight() - (getScreenX() + getWidth());
    if (S > room - kDrawerRoomMargin) {
      if (room < kMinimumDrawerRoom) {
        resizePatcherInsteadOfWindow = true;
      } else {
        S = room - kDrawerRoomMargin;
        drawer->setSize(S, drawer->getHeight());
      }
    }
  }
  // Taken before the drawer's width is touched below, so it is where the canvas stands on the
  // screen now.
  savedPatcherScreenBounds = content->getScreenBounds();
  if (resizePatcherInsteadOfWindow && drawerOpen && drawer) drawer->setSize(0, drawer->getHeight());

  juce::Rectangle<int> Q = getBoundsForPatcherComponentBounds(savedPatcherScreenBounds);
  if (Q.getWidth() > A.getWidth()) {
    // The window would be wider than the area even at its best position, so the drawer has to take
    // its width from the canvas.
    if (forDrawer) resizePatcherInsteadOfWindow = true;
    Q.setWidth(A.getWidth());
  }
  if (Q.getHeight() > A.getHeight()) Q.setHeight(A.getHeight());
  const juce::Point<int> before = Q.getPosition();
  // The size already fits the area, so pulling the right and bottom edges in cannot push the left
  // and top out again. For an area from 0 to 1000, bounds at 900 with width 300 move to 700, and
  // the saved canvas bounds move by the same -200.
  Q.setPosition(std::max(Q.getX(), A.getX()), std::max(Q.getY(), A.getY()));
  if (Q.getRight() > A.getRight()) Q.setX(A.getRight() - Q.getWidth());
  if (Q.getBottom() > A.getBottom()) Q.setY(A.getBottom() - Q.getHeight());
  savedPatcherScreenBounds += Q.getPosition() - before;

  if (resizePatcherInsteadOfWindow) {
    juce::Rectangle<int> r = content->getBounds();
    const int extra = (divider ? divider->getWidth() : 0) + (drawer ? drawer->getWidth() : 0);
    // Opening takes S from the canvas: 900 becomes 600 for a drawer of 300. Closing gives back
    // what divider and drawer occupy: with 6 and 300, a canvas of 594 returns to 900.
    r.setWidth(std::max(0, drawerOpen ? r.getWidth() - S : r.getWidth() + extra));
    animatingPatcherBounds = true;
    animateBounds(*content, r, windowAnimationMs);
    return;
  }
  animatingWindowBounds = true;
  animateWindowTo(Q);
}

// The bounds passed in are those of the content, so title, menu and border are added around them.
// With a title of 22, no menu and a border of 1, the bounds 100, 100, 800, 600 become 99, 77, 802,
// 624. Another kind of top-level component gets them unchanged.
void PatcherFrameComponent::animateWindowTo(juce::Rectangle<int> q) {
  juce::Component *top = topLevel();
  if (auto *w = dynamic_cast<ZelTopLevelWindow *>(top)) {
    const int t = w->titleHeight(), m = w->menuHeight();
    const juce::BorderSize<int> b = w->getBorderThickness();
    q = {q.getX() - b.getLeft(), q.getY() - (t + m + b.getTop()), q.getWidth() + b.getLeftAndRight(),
         std::max(0, q.getHeight() + t + m) + b.getTopAndBottom()};
  }
  animateBounds(*top, q, windowAnimationMs);
}

// Jumps the running animation to its final bounds. The animator's change message is then sent at
// once, so that its listeners have finished before the caller sets up the next change.
void PatcherFrameComponent::cancelCurrentWindowAnimation() {
  if (animatingWindowBounds) {
    animator().cancelAnimation(topLevel(), true);
  } else if (animatingPatcherBounds) {
    if (auto *c = getContentComponent()) animator().cancelAnimation(c, true);
  } else {
    return;
  }
  animator().sendSynchronousChangeMessage();
}

void PatcherFrameComponent::changeListenerCallback(juce::ChangeBroadcaster *) {
  if (!animatingWindowBounds && !animatingPatcherBounds) return;
  auto &a = animator();
  // The animator serves the whole desktop, so its message may concern something else. The flags
  // stay until neither the window nor the canvas nor the tabs are moving.
  if (a.isAnimating(topLevel()) || a.isAnimating(patcherComponent.getComponent()) ||
      (tabbedComponent && a.isAnimating(tabbedComponent.getComponent())))
    return;
  animatingWindowBounds = animatingPatcherBounds = toolbarModeChanged = false;
  animatedComponent = nullptr;
  // Only now may a closed drawer disappear; until here it was part of the slide.
  if (!drawerOpen) {
    if (divider) divider->setVisible(false);
    if (drawer) drawer->setVisible(false);
  }
  layout(0);
  FramedCanvas *canvas = framedCanvas();
  if (!canvas) return;
  if (!drawerOpen) {
    // Only a scroll the drawer made is undone, and only once.
    if (drawerMovedView_ && canvas->getFramedViewPosition() == viewPositionAfterDrawer) {
      canvas->setFramedViewPosition(viewPositionBeforeDrawer);
      canvas->doUpdateBounds(false);
    }
    drawerMovedView_ = false;
  } else if (resizePatcherInsteadOfWindow) {
    // Both positions are kept so that closing can tell whether the view has been scrolled since:
    // it goes back only from exactly the position recorded after the scroll.
    viewPositionBeforeDrawer = canvas->getFramedViewPosition();
    canvas->scrollSelectedObjectsIntoView(false);
    viewPositionAfterDrawer = canvas->getFramedViewPosition();
    drawerMovedView_ = true;
  }
}
