// Construction, the toolbar mode and thicknesses, the layout and the two
// conversions. Widths and heights the layout hands out never go below 0,
// so a canvas narrower than the drawer that squeezes it gets 0, not less.
#include "patcherframe/PatcherFrameComponent.h"

#include <algorithm>

#include "patcherframe/DrawerComponent.h"
#include "patcherframe/FramedCanvas.h"
#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameClickScreenComponent.h"
#include "patcherframe/PatcherFrameComponentFocusContainer.h"
#include "patcherframe/PatcherTabbedComponent.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "patcherframe/SaveByNameComponent.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace {

using Toolbar = PatcherToolbarComponent;

// The desktop's animator is shared by the whole application, so its change messages can also stem
// from animations that are not the frame's.
juce::ComponentAnimator &animator() { return juce::Desktop::getInstance().getAnimator(); }

}  // namespace

// Builds the parts in dependency order: the focus container is the parent of the rest, and the bar
// containers fetch the side toolbars from the frame while they are built, so the toolbars must
// exist by then. The listeners on the canvas and the animator are added last, when every part a
// callback could reach is in place.
PatcherFrameComponent::PatcherFrameComponent(t_object *view) : patcherView(view) {
  setWantsKeyboardFocus(false);
  focusContainer = std::make_unique<PatcherFrameComponentFocusContainer>(*this);
  addAndMakeVisible(*focusContainer);
  juce::Component *canvas = nullptr;
  // The view answers through the pointer argument. If it leaves that untouched, canvas stays null
  // and the frame works without one.
  if (view) object_method(view, ps_patchercomponent, &canvas);
  patcherComponent = canvas;
  if (canvas) focusContainer->addAndMakeVisible(canvas);
  setToolbarMode(view && object_attr_getchar(view, ps_toolbarvisible) ? 2 : 0, false);

  bottomToolbar = std::make_unique<Toolbar>(*this, Toolbar::bottomPosition);
  topToolbar = std::make_unique<Toolbar>(*this, Toolbar::topPosition);
  leftToolbar = std::make_unique<Toolbar>(*this, Toolbar::leftPosition);
  rightToolbar = std::make_unique<Toolbar>(*this, Toolbar::rightPosition);
  // addChildComponent, unlike addAndMakeVisible, leaves a toolbar hidden. The loop further down
  // shows those that have items by then.
  for (Toolbar *t : {bottomToolbar.get(), topToolbar.get(), leftToolbar.get(), rightToolbar.get()}) {
    t->setVisible(false);
    focusContainer->addChildComponent(t);
  }
  saveByNameComponent = std::make_unique<SaveByNameComponent>(*this);
  findComponent = std::make_unique<FindComponent>(true);
  // The chain of neighbours sets the stacking: the find bar hangs under the top toolbar, and the
  // message bar under the find bar's container, so it follows when that one moves.
  findBarContainer = std::make_unique<PatcherFrameBarContainerComponent>(*this, *topToolbar, findComponent.get());
  messageBar = std::make_unique<MessageBarComponent>();
  messageBar->addListener(this);
  messageBarContainer =
      std::make_unique<PatcherFrameBarContainerComponent>(*this, *findBarContainer, messageBar.get());
  for (Toolbar *t : {bottomToolbar.get(), topToolbar.get(), leftToolbar.get(), rightToolbar.get()})
    t->setVisible(t->getNumItems() > 0);
  focusContainer->addAndMakeVisible(*messageBarContainer);
  focusContainer->addAndMakeVisible(*findBarContainer);
  // Back to front: content, left, right, message bar, find bar, top, bottom.
  for (juce::Component *c : {static_cast<juce::Component *>(leftToolbar.get()),
                             static_cast<juce::Component *>(rightToolbar.get()),
                             static_cast<juce::Component *>(messageBarContainer.get()),
                             static_cast<juce::Component *>(findBarContainer.get()),
                             static_cast<juce::Component *>(topToolbar.get()),
                             static_cast<juce::Component *>(bottomToolbar.get())})
    c->toFront(false);
  bottomToolbar->addProgressBar();
  if (canvas) canvas->addComponentListener(this);
  animator().addChangeListener(this);
}

PatcherFrameComponent::~PatcherFrameComponent() {
  // No animation of ours may outlive the frame, nor reach it with a message.
  animator().removeChangeListener(this);
  // Passing true lets the window jump to the end of its animation, so it is not left at a size
  // halfway. The content's animation is just stopped where it is.
  if (animatingWindowBounds) animator().cancelAnimation(topLevel(), true);
  if (auto *c = getContentComponent()) animator().cancelAnimation(c, false);
  messageBar->removeListener(this);
  // The canvas is not owned by the frame, so it is only detached, and only if it still sits in the
  // focus container; while tabs are shown it was taken out of there.
  if (auto *c = patcherComponent.getComponent()) {
    c->removeComponentListener(this);
    if (c->getParentComponent() == focusContainer.get()) focusContainer->removeChildComponent(c);
  }
  if (auto *t = getTabbedComponent()) {
    // The tab views and their canvases go with the tabs, before the toolbars they talk to.
    t->removeComponentListener(this);
    // Cleared before the delete, so that getContentComponent and getTabbedComponent no longer hand
    // out the tabs while they are being destroyed.
    tabbedComponent = nullptr;
    delete t;
  }
  // The bar containers go before the toolbars their positioners were built on, and before the find
  // component and message bar, which they hold as plain pointers.
  findBarContainer.reset();
  messageBarContainer.reset();
  saveByNameComponent.reset();
  clickScreen.reset();
  drawer.reset();
  divider.reset();
  bottomToolbar.reset();
  topToolbar.reset();
  leftToolbar.reset();
  rightToolbar.reset();
  focusContainer.reset();
  findComponent.reset();
  messageBar.reset();
}

//==============================================================================
void PatcherFrameComponent::setToolbarMode(int mode, bool animate) {
  cancelCurrentWindowAnimation();
  // Pinnable toolbars are granted only to views with one of these two toolbar ids. Any other view,
  // or no view, gets fixed toolbars instead, so getToolbarMode can differ from the mode asked for.
  if (mode == Toolbar::toolbarsPinnable) {
    t_symbol *id = patcherView ? object_attr_getsym(patcherView, ps_toolbarid) : nullptr;
    const bool pinnable = id == ps_patchereditor || id == ps_treloeditor9;
    mode = pinnable ? Toolbar::toolbarsPinnable : Toolbar::toolbarsFixed;
  }
  toolbarMode = mode;
  // A full-screen window cannot grow or shrink, so the parts are placed anew at once, even when
  // animation was asked for. Otherwise, without animate, only the mode is stored and the caller
  // has to see to the layout.
  if (peerIsFullScreen()) return layout(0);
  if (!animate) return;
  // Must be set before the window update, since thicknessOf and contentBounds read it while the
  // window is animating.
  toolbarModeChanged = true;
  updateWindowBounds();
}

// Gives the room a toolbar takes from the content, not its size. A hidden toolbar, or one whose
// orientation does not fit its position, takes none. During a window animation the toolbar
// concerned counts in full whatever the mode; otherwise a pinnable toolbar 30 thick counts 30 when
// pinned and 0 when not.
int PatcherFrameComponent::thicknessOf(const Toolbar *t) const {
  if (!t || !t->isVisible() || t->isVertical() != t->isVerticalPosition()) return 0;
  const int full = t->isVerticalPosition() ? t->getWidth() : t->getHeight();
  if (animatingWindowBounds && (toolbarModeChanged || animatedComponent == t)) return full;
  switch (toolbarMode) {
    case Toolbar::toolbarsOff:
      return 0;
    case Toolbar::toolbarsFixed:
      return full;
    default:
      return t->isPinned() ? full : 0;
  }
}

// Sums up what surrounds the content, with the bars kept apart from the top toolbar because kiosk
// mode drops the toolbars but not the bars. With a find bar of 24 and a message bar of 20, bars is
// 44, or 20 when the find bar overlaps the canvas.
PatcherFrameComponent::Insets PatcherFrameComponent::insets() const {
  Insets in;
  in.top = thicknessOf(topToolbar.get());
  in.left = thicknessOf(leftToolbar.get());
  in.right = thicknessOf(rightToolbar.get());
  in.bottom = thicknessOf(bottomToolbar.get());
  // An unpinned top toolbar lets the find bar overlap the canvas.
  const bool findHidden = topToolbar && toolbarMode != Toolbar::toolbarsOff && !topToolbar->isPinned();
  if (findBarContainer && !findHidden) in.bars += findBarContainer->getVisibleHeight();
  if (messageBarContainer) in.bars += messageBarContainer->getVisibleHeight();
  return in;
}

// Both members are SafePointers, so a component deleted elsewhere reads as null here; callers have
// to expect null.
juce::Component *PatcherFrameComponent::getContentComponent() const {
  if (auto *t = tabbedComponent.getComponent()) return t;
  return patcherComponent.getComponent();
}

FramedCanvas *PatcherFrameComponent::framedCanvas() const {
  return dynamic_cast<FramedCanvas *>(patcherComponent.getComponent());
}

bool PatcherFrameComponent::peerIsFullScreen() const {
  auto *peer = getPeer();
  return peer && peer->isFullScreen();
}

bool PatcherFrameComponent::isUserSizing(juce::ComponentPeer &peer) const { return peer.isUserSizing(); }

bool PatcherFrameComponent::isWindowBeingResized() const {
  auto *peer = getPeer();
  return peer && isUserSizing(*peer);
}

bool PatcherFrameComponent::showsBarUnderTopToolbar() const { return barHeightUnderTopToolbar(false) > 0; }

// Unlike insets, this counts a shown find bar even when it overlaps the canvas under an unpinned
// top toolbar.
int PatcherFrameComponent::barHeightUnderTopToolbar(bool allShown) const {
  const int find = findBarContainer ? findBarContainer->getVisibleHeight() : 0;
  if (!allShown) return find;
  return find + (messageBarContainer ? messageBarContainer->getVisibleHeight() : 0);
}

//==============================================================================
bool PatcherFrameComponent::updateKioskMode() {
  auto *kiosk = juce::Desktop::getInstance().getKioskModeComponent();
  const bool k = kiosk && (kiosk == this || kiosk->isParentOf(this));
  // Visibility is touched only when kiosk mode begins or ends. On leaving it, the divider and
  // drawer come back only if the drawer is open.
  if (k != inKioskMode) {
    if (divider) divider->setVisible(!k && drawerOpen);
    if (drawer) drawer->setVisible(!k && drawerOpen);
    inKioskMode = k;
  }
  return k;
}

juce::Rectangle<int> PatcherFrameComponent::contentBounds(Insets &in, int &W, int D, bool open,
                                                          bool drawerSizing) const {
  // Chooses who gives way when the widths do not add up: the side insets during a window
  // animation, the drawer when the patcher is animated or the drawer is being sized, and otherwise
  // the content. The insets and W are changed for the caller as well.
  juce::Component *content = getContentComponent();
  const int F = getWidth(), H = getHeight();
  const juce::Rectangle<int> r = content ? content->getBounds() : juce::Rectangle<int>();
  int w = r.getWidth(), h = r.getHeight();
  if (animatingWindowBounds) {
    // The window is on its way: the content keeps its size.
    if (open) {
      // The width left over goes to the toolbar being animated, so it grows with the window. With
      // W 200, D 10, no right inset and content 760 wide, a frame of 985 gives a left inset of 15,
      // and one of 1000 gives 30. After a mode change both sides share the rest equally.
      if (animatedComponent == leftToolbar.get())
        in.left = F - (W + D + in.right + w);
      else if (animatedComponent == rightToolbar.get())
        in.right = F - (W + D + in.left + w);
      else if (toolbarModeChanged)
        in.left = in.right = (int)((F - (W + D + w)) * 0.5);
    }
  } else if (animatingPatcherBounds || drawerSizing) {
    // The content keeps its width and the drawer takes the rest, unless a
    // user resize would make the drawer too narrow.
    const int c = F - (in.right + D + in.left + w);
    // With a frame of 600, content 500, D 10 and no side toolbars, the drawer gets 90.
    W = c;
    // Below the minimum the drawer stops shrinking and the content gives way. If the frame is 550
    // and the content 500, c is 40; a drawer now 60 wide keeps its 60 and the content drops to
    // 480.
    if (!animatingPatcherBounds && c <= minimumDrawerWidth - 1 && drawer && c < drawer->getWidth()) {
      W = drawer->getWidth();
      w = F - in.left - in.right - (open ? W + D : 0);
    }
    h = H - (in.bottom + in.bars + in.top);
  } else {
    // The ordinary case: a frame of 800 with a left toolbar of 30, a drawer of 200 and a divider
    // of 10 leaves 560, or 770 with the drawer closed.
    w = F - in.left - in.right - (open ? W + D : 0);
    h = H - (in.bottom + in.bars + in.top);
  }
  // c above can be negative when the content is wider than the frame, so the drawer width needs
  // the limit as much as the content does.
  W = std::max(0, W);
  return {in.left, in.top + in.bars, std::max(0, w), std::max(0, h)};
}

void PatcherFrameComponent::layout(int drawerWidth) {
  // Everything below is placed inside the focus container, so without it there is nothing to do.
  if (!focusContainer) return;
  Insets in = insets();
  const int D = divider ? divider->getWidth() : 0;
  juce::Component *content = getContentComponent();
  int W = 0;
  if (drawer) {
    if (drawerWidth) drawer->setSize(drawerWidth, drawer->getHeight());
    W = drawerWidth ? drawerWidth : drawer->getWidth();
  }
  focusContainer->setBounds(getLocalBounds());
  const bool kiosk = updateKioskMode();
  // The bars keep their share in kiosk mode; only the toolbars stop counting.
  if (kiosk) in.top = in.left = in.right = in.bottom = 0;
  const bool open = drawerOpen && !kiosk;

  bool drawerSizing = false;
  // Holding the command key (Ctrl on Windows) while dragging the window's edge resizes an open
  // drawer instead of the content. The key is read in real time, so pressing or releasing it in
  // mid-drag takes effect at the next layout.
  if (auto *peer = getPeer(); peer && open && isUserSizing(*peer))
    drawerSizing = juce::ModifierKeys::getCurrentModifiersRealtime().isCommandDown();

  // This call may change in and W, so the divider, drawer and toolbars must be placed after it,
  // from the changed values.
  const juce::Rectangle<int> c = contentBounds(in, W, D, open, drawerSizing);
  if (content) content->setBounds(c);
  if (animatingWindowBounds && animatedComponent != drawer.get() && content) {
    // Keep the content where it was on the screen while the window moves.
    const juce::Point<int> d = content->getScreenPosition() - savedPatcherScreenBounds.getPosition();
    // If the window has moved 30 to the left, d.x is -30: the container goes to x 30 and gets 30
    // narrower, which puts the content back at its screen position while the container's right
    // edge stays.
    const auto fc = focusContainer->getBounds();
    focusContainer->setBounds(-d.x, -d.y, fc.getWidth() + d.x, fc.getHeight() + d.y);
  }
  // With the drawer closed the content and side insets normally fill the frame, so the divider and
  // drawer come to lie just beyond its right edge.
  const int H = getHeight(), dividerX = in.left + c.getWidth() + in.right;
  if (divider) divider->setBounds(dividerX, 0, D, H);
  if (drawer) drawer->setBounds(dividerX + D, 0, W, H);
  if (drawerSizing && drawer) drawer->storeWidth(drawer->getWidth());
  layoutToolbars(in, c);
}

void PatcherFrameComponent::placeToolbar(Toolbar *t, juce::Rectangle<int> bounds) {
  // An unpinned toolbar that is revealed at the moment is left alone, so a layout does not push it
  // back out of view.
  if (!t || !(t->isPinned() || !t->isRevealed())) return;
  // A running animation would go on moving the toolbar away from the bounds set next.
  animator().cancelAnimation(t, false);
  t->setBounds(bounds);
}

void PatcherFrameComponent::layoutToolbars(const Insets &in, juce::Rectangle<int> c) {
  // Places the toolbars in the focus container's coordinates, around the content rectangle c. All
  // four toolbars must exist, as their sizes are read without a check.
  const auto fc = focusContainer->getBounds();
  const bool fromLeft = animatedComponent && (animatedComponent == leftToolbar.get() || animatedComponent == drawer.get());
  // When the container is shifted for the left toolbar or the drawer, this undoes the shift for
  // the top and bottom toolbars: a container at x 30 gives -30, which is the frame's left edge.
  const int o = fromLeft ? -fc.getX() : 0;
  const int span = in.left + c.getWidth() + in.right;
  // A pinned toolbar under animation is placed from the container's own position rather than
  // against the content. The left one, for example, gets x -30 in a container at x 30 and so stays
  // at the frame's edge.
  auto pinnedAnimated = [this](Toolbar *t) { return animatedComponent == t && t->isPinned(); };
  Toolbar *b = bottomToolbar.get(), *t = topToolbar.get(), *l = leftToolbar.get(), *r = rightToolbar.get();
  const int bh = b->getHeight(), th = t->getHeight();
  placeToolbar(b, {o, pinnedAnimated(b) ? fc.getY() + fc.getHeight() - bh : c.getBottom(), span, bh});
  // An unpinned toolbar has no inset, so this puts it outside the frame: with th 30 and a message
  // bar of 20 the content starts at 20, and the toolbar lands at 20 - 50 = -30.
  placeToolbar(t, {o, pinnedAnimated(t) ? -fc.getY() : c.getY() - (th + in.bars), span, th});
  // The side toolbars reach from the top toolbar's upper edge to the bottom toolbar's lower edge.
  // With th 30, bars 20, content 400 high and bh 25 that makes 475.
  const int sideY = c.getY() - (th + in.bars), sideH = th + in.bars + c.getHeight() + bh;
  placeToolbar(l, {pinnedAnimated(l) ? -fc.getX() : c.getX() - l->getWidth(), sideY, l->getWidth(), sideH});
  placeToolbar(r, {pinnedAnimated(r) ? fc.getX() + fc.getWidth() - r->getWidth() : c.getRight(), sideY,
                   r->getWidth(), sideH});
}

//==============================================================================
juce::Rectangle<int> PatcherFrameComponent::getPatcherComponentBoundsForPatcherFrameComponentBounds(
    juce::Rectangle<int> f) const {
  // A frame of 800 by 600 at 0,0 with left 30, top 30, bottom 25, divider 10 and drawer 200 gives
  // a canvas at 30,30 of 560 by 545. The drawer counts only when open and visible, so not in kiosk
  // mode.
  const Insets in = insets();
  int x = f.getX() + in.left;
  int right = std::max(x, f.getRight() - in.right);
  const int y = f.getY() + in.top + in.bars;
  const int bottom = std::max(y, f.getBottom() - in.bottom);
  if (drawerOpen) {
    if (divider && divider->isVisible()) {
      right -= divider->getWidth();
      x = std::min(x, right);
    }
    if (drawer && drawer->isVisible()) {
      right -= drawer->getWidth();
      // In a frame too narrow for the drawer, x follows right to the left, so the width ends at 0
      // rather than negative. In a frame 150 wide, right drops to -60 and x goes with it.
      x = std::min(x, right);
    }
  }
  return {x, y, right - x, bottom - y};
}

// Reverses the conversion above by adding the same insets and drawer: the canvas at 30,30 of 560
// by 545 gives 800 by 600 at 0,0 again. A canvas that was cut to 0 there does not lead back to the
// frame it came from. A part given new room in one conversion needs it in the other too.
juce::Rectangle<int> PatcherFrameComponent::getBoundsForPatcherComponentBounds(juce::Rectangle<int> c) const {
  const Insets in = insets();
  int x = c.getX() - in.left;
  int right = std::max(x, c.getRight() + in.right);
  const int y = c.getY() - (in.top + in.bars);
  const int bottom = std::max(y, c.getBottom() + in.bottom);
  if (drawerOpen) {
    if (divider && divider->isVisible()) {
      right += divider->getWidth();
      x = std::min(x, right);
    }
    if (drawer && drawer->isVisible()) {
      right += drawer->getWidth();
      x = std::min(x, right);
    }
  }
  return {x, y, right - x, bottom - y};
}

// Leaves out the divider and drawer, and works from the content's present bounds, in its parent's
// coordinates. Without content the result is an empty rectangle.
juce::Rectangle<int> PatcherFrameComponent::getBoundsForPatcherAndVisibleBars() const {
  juce::Component *content = getContentComponent();
  if (!content) return {};
  const Insets in = insets();
  const auto c = content->getBounds();
  return {c.getX() - in.left, c.getY() - (in.top + in.bars), c.getWidth() + in.left + in.right,
          c.getHeight() + in.top + in.bars + in.bottom};
}

//==============================================================================
void PatcherFrameComponent::componentMovedOrResized(juce::Component &c, bool, bool wasResized) {
  // The layout itself resizes the content and so comes back here. That ends by itself, because
  // setting bounds equal to the present ones sends no notification. Mere moves are ignored.
  if (wasResized && (&c == patcherComponent.getComponent() || &c == tabbedComponent.getComponent())) layout(0);
}

void PatcherFrameComponent::resized() {
  resizePatcherInsteadOfWindow = false;
  layout(0);
  if (clickScreen) sizeClickScreen();
}

juce::Component *PatcherFrameComponent::getActivePatcherComponent() const {
  if (auto *t = getTabbedComponent())
    if (auto *c = t->getCurrentContentComponent()) return c;
  if (!patcherView) return nullptr;
  // The view is asked each time instead of using the stored patcherComponent, so the answer is the
  // canvas it has now. This is also reached when there are tabs but the current one has no
  // content.
  juce::Component *canvas = nullptr;
  object_method(patcherView, ps_patchercomponent, &canvas);
  return canvas;
}

t_object *PatcherFrameComponent::getCurrentTabPatcherView() const {
  if (auto *t = getTabbedComponent())
    if (t_object *v = t->getPatcherViewOfTab(t->getCurrentTabIndex())) return v;
  return patcherView;
}

PatcherTabbedComponent *PatcherFrameComponent::getTabbedComponent() const {
  return dynamic_cast<PatcherTabbedComponent *>(tabbedComponent.getComponent());
}

juce::Component *PatcherFrameComponent::getToolbarItemForCommand(t_symbol *command) const {
  if (!command) return nullptr;
  // An item matches by its own name or by its command's message. Symbols are compared by address,
  // so the argument must be a symbol from the symbol table.
  for (const auto *t : {bottomToolbar.get(), topToolbar.get(), leftToolbar.get(), rightToolbar.get()})
    for (int i = 0; t && i < t->getNumItems(); ++i)
      if (auto *item = dynamic_cast<PatcherToolbarItemComponent *>(t->getItemComponent(i)))
        if (_jtoolbaritem *d = item->getDefinition();
            d && (d->name == command || (d->command && d->command->message == command)))
          return item;
  return nullptr;
}

bool PatcherFrameComponent::anyTopBarsHaveFocus() const {
  auto *focused = juce::Component::getCurrentlyFocusedComponent();
  if (!focused) return false;
  // Only the find and message bars count, whether the focus is on a container or on something
  // within it. Focus in the top toolbar gives false.
  for (juce::Component *c : {static_cast<juce::Component *>(findBarContainer.get()),
                             static_cast<juce::Component *>(messageBarContainer.get())})
    if (c && (c == focused || c->isParentOf(focused))) return true;
  return false;
}

void PatcherFrameComponent::updateTabs() {
  juce::Component *canvas = patcherComponent.getComponent();
  t_object *patcher = patcherView ? static_cast<t_object *>(object_attr_getobj(patcherView, ps_patcher)) : nullptr;
  t_linklist *list = patcher ? jpatcher_get_tablist(patcher) : nullptr;
  // A missing view, patcher or list counts as no tabs, so tabs still showing are then removed.
  const long n = list ? (long)linklist_getsize(list) : 0;
  if (auto *t = getTabbedComponent()) {
    if (n == 0) return removeTabs();
    return t->updateTabs();
  }
  if (n == 0) return;
  auto tabs = std::make_unique<PatcherTabbedComponent>(patcherView);
  tabs->setTabBarDepth(PatcherTabbedComponent::tabBarDepth);
  tabs->addComponentListener(this);
  // The canvas's place among the children is kept for the tabs, since adding them at the front
  // would cover the toolbars and bars.
  const int index = canvas ? focusContainer->getIndexOfChildComponent(canvas) : 0;
  if (canvas) focusContainer->removeChildComponent(canvas);
  focusContainer->addAndMakeVisible(tabs.get(), index);
  // The SafePointer does not own the tabs, so from here on removeTabs or the destructor has to
  // delete them.
  tabbedComponent = tabs.release();
  // The tabbed component is now the content, so this gives it its bounds before it fills in its
  // tabs.
  resized();
  getTabbedComponent()->updateTabs();
}

void PatcherFrameComponent::removeTabs() {
  // Takes ownership back, so the tabs are deleted by the end of this method. The member is cleared
  // at once, which makes the canvas the content again for anything called during the removal.
  std::unique_ptr<PatcherTabbedComponent> tabs(getTabbedComponent());
  tabbedComponent = nullptr;
  if (!tabs) return;
  tabs->clearTabs();
  // Read before the tabs are taken out, so that the canvas returns to the same depth behind the
  // toolbars and bars.
  const int index = focusContainer->getIndexOfChildComponent(tabs.get());
  focusContainer->removeChildComponent(tabs.get());
  if (auto *canvas = patcherComponent.getComponent()) {
    focusContainer->addAndMakeVisible(canvas, index);
    canvas->setVisible(true);
  }
  tabs->removeComponentListener(this);
  tabs.reset();
  // The canvas may still have the bounds from before the tabs came, so it has to be laid out
  // again.
  resized();
}
