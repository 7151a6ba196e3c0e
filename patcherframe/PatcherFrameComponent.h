// The frame a patcher view puts in its window around the canvas: four
// toolbars, the find and message bars, the side drawer with its divider and
// an optional click screen take their places around the canvas; the frame
// converts between canvas and frame bounds, and grows or shrinks the window,
// animated, as those parts come and go, keeping the canvas still on the
// screen (or gives and takes the space from the canvas when the window
// cannot change). It knows the canvas only as a FramedCanvas and talks to
// the view by message. Message thread only.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/DividerComponent.h"
#include "patcherframe/MessageBarComponent.h"
#include "patcherframe/patcherframe_links_internal.h"
#include "uikit/FindComponent.h"
#include "uikit/FrameConversions.h"
#include "zel/zel_types.h"

class DrawerComponent;
class FramedCanvas;
class PatcherFrameBarContainerComponent;
class PatcherFrameClickScreenComponent;
class PatcherFrameComponentFocusContainer;
class SaveByNameComponent;
class PatcherTabbedComponent;

class PatcherFrameComponent : public juce::Component,
                              public juce::ComponentListener,
                              public MessageBarComponentListener,
                              public juce::ChangeListener,
                              public DividerComponentListener,
                              public zel::uikit::FrameConversions {
 public:
  /** Milliseconds of the frame's own animations. */
  static constexpr int windowAnimationMs = 200, findBarSlideMs = 150, messageBarSlideMs = 250;
  /** A drawer narrower than this at the end of a drag closes. */
  static constexpr int minimumDrawerWidth = 50;

  /** Asks the view for its canvas ("patchercomponent"); without a view the
      frame holds no canvas. */
  explicit PatcherFrameComponent(t_object *patcherView = nullptr);
  ~PatcherFrameComponent() override;

  //==============================================================================
  void setToolbarMode(int mode, bool animate);
  int getToolbarMode() const { return toolbarMode; }
  /** Places everything around the content; a non-zero width first gives the
      drawer that width. */
  void layout(int drawerWidth);

  /** The canvas rectangle inside a frame of these bounds. */
  juce::Rectangle<int> getPatcherComponentBoundsForPatcherFrameComponentBounds(
      juce::Rectangle<int> frame) const override;
  /** The frame rectangle needed around a canvas rectangle. */
  juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> canvas) const override;
  /** The content widened by the side toolbars and extended by the top and
      bottom toolbars and the bars. */
  juce::Rectangle<int> getBoundsForPatcherAndVisibleBars() const;

  void updateWindowBounds();
  void cancelCurrentWindowAnimation();
  void changeListenerCallback(juce::ChangeBroadcaster *source) override;

  //==============================================================================
  /** The canvas of the current tab's view, else of the frame's own view. */
  juce::Component *getActivePatcherComponent() const;
  /** The current tab's view, else the frame's own view. */
  t_object *getCurrentTabPatcherView() const;
  /** The first item of the toolbars (bottom, top, left, right) running the
      command; null while the toolbars have no items. */
  juce::Component *getToolbarItemForCommand(t_symbol *command) const;
  bool anyTopBarsHaveFocus() const;

  void setFindVisible(bool show, bool selectAllVisible);
  void openDrawer(juce::Component *content);
  /** Closes an open drawer; the window shrinks back or the canvas takes the
      space back, and the drawer and divider hide when that ends. */
  void closeDrawer();
  void dividerBarDragStart() override;
  void dividerBarDragged(int width, int height) override;
  void dividerBarDragStop(juce::Rectangle<int> dragStartBounds) override;

  void addClickScreen(t_object *owner, juce::BorderSize<int> border);
  void removeClickScreen();
  void sizeClickScreen();

  /** Shows the patcher's first obtrusive error in the message bar, or
      slides the bar away when there is none to show. */
  void updateObtrusiveErrors();
  /** Tinges the first error's object, in this window or the one that
      reveals it. */
  void messageBarClicked(MessageBarComponent &bar) override;
  void messageBarClearButtonClicked(MessageBarComponent &bar) override;
  /** A link runs only on its own click: a "zel:" link becomes a message to
      the application object. */
  void messageBarLinkButtonClicked(MessageBarComponent &bar, juce::Button *button) override;
  /** Follows the patcher's tab list: the first entry puts the tabbed
      component in the canvas's place, the last one gone puts the canvas back. */
  void updateTabs();
  /** Serves the saver with the save-by-name bar; a saver still served
      hears "cleanup" first. */
  void showSaveByName(t_object *saver);

  //==============================================================================
  void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
  void resized() override;
  void paint(juce::Graphics &) override {}

  //==============================================================================
  t_object *getPatcherView() const { return patcherView; }
  juce::Component *getPatcherComponent() const { return patcherComponent.getComponent(); }
  /** The tabbed component while the patcher has tabs, else the canvas. */
  juce::Component *getContentComponent() const;
  /** The tabs while the patcher shows some, else null. */
  PatcherTabbedComponent *getTabbedComponent() const;
  PatcherToolbarComponent *getBottomToolbar() const { return bottomToolbar.get(); }
  PatcherToolbarComponent *getTopToolbar() const { return topToolbar.get(); }
  PatcherToolbarComponent *getLeftToolbar() const { return leftToolbar.get(); }
  PatcherToolbarComponent *getRightToolbar() const { return rightToolbar.get(); }
  PatcherFrameComponentFocusContainer *getFocusContainer() const { return focusContainer.get(); }
  PatcherFrameBarContainerComponent *getFindBarContainer() const { return findBarContainer.get(); }
  PatcherFrameBarContainerComponent *getMessageBarContainer() const { return messageBarContainer.get(); }
  FindComponent *getFindComponent() const { return findComponent.get(); }
  MessageBarComponent *getMessageBar() const { return messageBar.get(); }
  SaveByNameComponent *getSaveByNameComponent() const { return saveByNameComponent.get(); }
  DrawerComponent *getDrawer() const { return drawer.get(); }
  DividerComponent *getDivider() const { return divider.get(); }
  PatcherFrameClickScreenComponent *getClickScreen() const { return clickScreen.get(); }
  bool isDrawerOpen() const { return drawerOpen; }
  bool isAnimatingWindowBounds() const { return animatingWindowBounds; }
  bool isAnimatingPatcherBounds() const { return animatingPatcherBounds; }
  /** The toolbar or drawer whose change the next layout or window update is for. */
  void setAnimatedComponent(juce::Component *c) { animatedComponent = c; }
  juce::Component *getAnimatedComponent() const { return animatedComponent; }
  /** Whether the user is dragging the window's size now. */
  bool isWindowBeingResized() const;
  /** Whether a bar shows directly under the top toolbar. */
  bool showsBarUnderTopToolbar() const;
  /** The height of the first bar under the top toolbar when it shows, or of
      every shown one. */
  int barHeightUnderTopToolbar(bool allShown) const;
  bool isFullScreen() const { return peerIsFullScreen(); }

 protected:
  /** Whether the user is dragging the window's size (the peer's answer). */
  virtual bool isUserSizing(juce::ComponentPeer &peer) const;

 private:
  struct Insets {
    int top = 0, left = 0, right = 0, bottom = 0, bars = 0;
  };
  int thicknessOf(const PatcherToolbarComponent *t) const;
  Insets insets() const;
  FramedCanvas *framedCanvas() const;
  juce::Component *topLevel() const;
  bool peerIsFullScreen() const;
  bool updateKioskMode();
  juce::Rectangle<int> contentBounds(Insets &in, int &drawerWidth, int dividerWidth, bool open,
                                     bool drawerSizing) const;
  void layoutToolbars(const Insets &in, juce::Rectangle<int> content);
  void placeToolbar(PatcherToolbarComponent *t, juce::Rectangle<int> bounds);
  void animateWindowTo(juce::Rectangle<int> frameScreenBounds);
  void startClosingDrawer();
  void hideUnpinnedToolbars();
  void removeTabs();

  t_object *patcherView;
  juce::Component::SafePointer<juce::Component> tabbedComponent;
  juce::Component::SafePointer<juce::Component> patcherComponent;
  std::unique_ptr<MessageBarComponent> messageBar;
  std::unique_ptr<FindComponent> findComponent;
  std::unique_ptr<PatcherFrameComponentFocusContainer> focusContainer;
  std::unique_ptr<PatcherToolbarComponent> bottomToolbar, topToolbar, leftToolbar, rightToolbar;
  int toolbarMode = PatcherToolbarComponent::toolbarsFixed;
  std::unique_ptr<DividerComponent> divider;
  std::unique_ptr<DrawerComponent> drawer;
  bool animatingWindowBounds = false;
  bool animatingPatcherBounds = false;
  juce::Component *animatedComponent = nullptr;
  bool drawerOpen = false;
  bool inKioskMode = false;
  bool toolbarModeChanged = false;
  juce::Rectangle<int> savedPatcherScreenBounds;
  bool resizePatcherInsteadOfWindow = false;
  juce::Point<int> viewPositionBeforeDrawer, viewPositionAfterDrawer;
  bool drawerMovedView_ = false;
  std::unique_ptr<PatcherFrameClickScreenComponent> clickScreen;
  std::unique_ptr<SaveByNameComponent> saveByNameComponent;
  juce::BorderSize<int> clickScreenBorder;
  std::unique_ptr<PatcherFrameBarContainerComponent> findBarContainer, messageBarContainer;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherFrameComponent)
};
