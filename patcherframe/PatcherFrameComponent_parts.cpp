// The find bar, the drawer with its divider, and the click screen.
#include "patcherframe/DrawerComponent.h"
#include "patcherframe/FramedCanvas.h"
#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameClickScreenComponent.h"
#include "patcherframe/PatcherFrameComponent.h"

void PatcherFrameComponent::setFindVisible(bool show, bool selectAllVisible) {
  if (!findComponent) return;
  // Read before anything changes, because deactivating the find bar can move the focus and the
  // answer would be lost.
  auto *focused = juce::Component::getCurrentlyFocusedComponent();
  const bool hadFocus = focused && (focused == findComponent.get() || findComponent->isParentOf(focused));
  findComponent->setSelectAllVisible(selectAllVisible);
  // Made visible for hiding as well: the container does the showing and hiding by sliding, and the
  // component has to be drawn while it slides away.
  findComponent->setVisible(true);
  findComponent->activateFind(show);
  findBarContainer->setShown(show, findBarSlideMs);
  // The canvas gets the focus only if the find bar had it, so closing the bar from elsewhere does
  // not steal the focus from another component.
  if (!show && hadFocus) {
    if (auto *canvas = patcherComponent.getComponent()) {
      auto *framed = dynamic_cast<FramedCanvas *>(canvas);
      juce::Component *content = framed ? framed->getFramedContentComponent() : nullptr;
      if (content) {
        if (content->isShowing()) content->grabKeyboardFocus();
      } else {
        canvas->grabKeyboardFocus();
      }
    }
  }
  layout(0);
}

//==============================================================================
void PatcherFrameComponent::openDrawer(juce::Component *content) {
  // Drawer and divider are made on the first opening and kept. The drawer comes first, as the
  // divider is given a pointer to it.
  if (!drawer) {
    drawer = std::make_unique<DrawerComponent>(*this);
    addChildComponent(*drawer);
  }
  if (!divider) {
    divider = std::make_unique<DividerComponent>(drawer.get(), this);
    addChildComponent(*divider);
  }
  // A running slide is brought to its end first, so the new content is laid out from settled
  // bounds.
  cancelCurrentWindowAnimation();
  drawer->setContentComponent(content);
  layout(0);
  // An open drawer only swaps its content; the window keeps its size.
  if (drawerOpen) return;
  drawerOpen = true;
  // Each opening starts by assuming that the window can grow. updateWindowBounds sets this again
  // if the canvas has to be squeezed.
  resizePatcherInsteadOfWindow = false;
  divider->setVisible(true);
  drawer->setVisible(true);
  // updateWindowBounds recognises a drawer change by this pointer, so it has to be set before that
  // call.
  animatedComponent = drawer.get();
  drawer->setSize(drawer->getStoredWidth(), drawer->getHeight());
  updateWindowBounds();
}

void PatcherFrameComponent::closeDrawer() {
  if (!drawer || !drawerOpen) return;
  startClosingDrawer();
}

// The drawer stays visible while it slides; changeListenerCallback hides it after the animation.
// resizePatcherInsteadOfWindow is left as the opening set it, so a canvas that was squeezed is
// widened again instead of the window being shrunk.
void PatcherFrameComponent::startClosingDrawer() {
  cancelCurrentWindowAnimation();
  drawerOpen = false;
  animatedComponent = drawer.get();
  updateWindowBounds();
}

// Puts away toolbars that are only revealed for the moment; pinned ones and those with a hold
// count stay.
void PatcherFrameComponent::dividerBarDragStart() {
  if (drawer && !drawer->isResizable()) return;
  if (toolbarMode != PatcherToolbarComponent::toolbarsPinnable) return;
  for (PatcherToolbarComponent *t : {rightToolbar.get(), leftToolbar.get(), topToolbar.get(), bottomToolbar.get()})
    if (t->isShowing() && t->isRevealed() && !t->isPinned() && t->getHoldCount() == 0) t->hideDynamicToolbar();
}

void PatcherFrameComponent::dividerBarDragged(int width, int) {
  if (drawer && !drawer->isResizable()) return;
  // layout takes 0 as "keep the drawer's width", yet a drag may narrow the
  // drawer to nothing.
  if (width == 0 && drawer) drawer->setSize(0, drawer->getHeight());
  layout(width);
}

// A width of at least the minimum is stored for the next opening. A narrower one closes the drawer
// without being stored, so the drawer later returns at its former width.
void PatcherFrameComponent::dividerBarDragStop(juce::Rectangle<int>) {
  if (!drawer || !drawer->isResizable()) return;
  if (drawer->getWidth() >= minimumDrawerWidth)
    drawer->storeWidth(drawer->getWidth());
  else if (drawerOpen)
    startClosingDrawer();
}

//==============================================================================
void PatcherFrameComponent::addClickScreen(t_object *owner, juce::BorderSize<int> border) {
  // sizeClickScreen reads this border, so it is stored before the screen is made and sized.
  clickScreenBorder = border;
  clickScreen = std::make_unique<PatcherFrameClickScreenComponent>(*this, owner);
  sizeClickScreen();
  addAndMakeVisible(*clickScreen);
  clickScreen->toFront(false);
  setAlwaysOnTop(true);
}

void PatcherFrameComponent::removeClickScreen() { clickScreen.reset(); }

// A border side counts only as zero or not; the inset is the toolbar's own size. In a frame of 800
// by 600 with left and top set, toolbars 30 thick and 40 of visible bars, the screen lies at 30,
// 70 and measures 770 by 530.
void PatcherFrameComponent::sizeClickScreen() {
  if (!clickScreen) return;
  const juce::BorderSize<int> &b = clickScreenBorder;
  const int x = b.getLeft() ? leftToolbar->getWidth() : 0;
  int y = b.getTop() ? topToolbar->getHeight() : 0;
  const int w = getWidth() - x - (b.getRight() ? rightToolbar->getWidth() : 0);
  int h = getHeight() - y - (b.getBottom() ? bottomToolbar->getHeight() : 0);
  const int bars = findBarContainer->getVisibleHeight() + messageBarContainer->getVisibleHeight();
  y += bars;
  h -= bars;
  clickScreen->setBounds(x, y, std::max(0, w), std::max(0, h));
}
