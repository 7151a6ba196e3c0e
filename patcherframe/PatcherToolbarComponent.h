// The four toolbars of a patcher window frame, one per edge. Items come from
// the interface definition file through the item factory; a toolbar of the
// pinnable mode is either pinned in its own strip or slides in over the
// canvas when the mouse comes near its edge. The pin, the edit menu (remove
// and add items for one patcher), the background and the bottom toolbar's
// progress line live here too. Message thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/ToolbarCaptionComponent.h"
#include "zel/zel_types.h"

class PatcherFrameComponent;
class PatcherToolbarComponent;
class PatcherToolbarItemComponent;
class PatcherToolbarItemFactory;
struct _jtoolbaritem;

/** The thin progress line along the bottom toolbar. */
class ToolbarProgressComponent : public juce::Component {
 public:
  static constexpr int lineHeight = 3;
  ToolbarProgressComponent(juce::Component &owner, const char *colourName);
  /** Clamps to 0..1; repaints when it changed. */
  void setProgress(float p);
  float getProgress() const { return progress_; }
  const juce::String &getColourName() const { return colourName_; }
  /** Repaints when the name changes. */
  void setColourName(const juce::String &name) {
    if (name == colourName_) return;
    colourName_ = name;
    repaint();
  }
  juce::Component &getOwner() const { return owner; }
  /** Lays itself out inside its toolbar. */
  void layoutInToolbar();
  void paint(juce::Graphics &g) override;
  /** A rounded track and the fraction of it as the bar: the named theme
      colour (an empty name: cyan on sky blue) at 0.9, the track 0.4
      brighter at 0.8. Toolbar buttons draw their progress with it too. */
  static void paintBar(juce::Graphics &g, juce::Rectangle<float> track, float fraction, const juce::String &colourName);

 private:
  juce::Component &owner;
  juce::String colourName_;
  float progress_ = 0.0f;
};

/** The triangle on the toolbar's canvas edge that pins and unpins it. */
class PatcherToolbarPinComponent : public juce::Component, public ToolbarCaptionContainer {
 public:
  explicit PatcherToolbarPinComponent(PatcherToolbarComponent &toolbar);
  void paint(juce::Graphics &g) override;
  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &e) override;
  /** Shows the pin's caption ("Unpin toolbar" or "Pin toolbar"). */
  void expand();

 private:
  PatcherToolbarComponent &toolbar;
};

/** Reveals an unpinned toolbar when the mouse comes near its edge of the
    canvas and hides it again when the mouse leaves. */
class PatcherToolbarPatcherComponentMouseListener : public juce::MouseListener,
                                                    public juce::ComponentListener,
                                                    public juce::Timer {
 public:
  static constexpr int revealDelayMs = 150, hideDelayMs = 400;
  explicit PatcherToolbarPatcherComponentMouseListener(PatcherToolbarComponent &toolbar) : toolbar(toolbar) {}
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
  void timerCallback() override;
  void activateIfMouseEventIsInRange(const juce::MouseEvent &e);
  bool isRevealPending() const { return isTimerRunning() && pendingReveal_; }
  bool isHidePending() const { return isTimerRunning() && !pendingReveal_; }

 private:
  void updateHover(const juce::MouseEvent &e);
  PatcherToolbarComponent &toolbar;
  bool pendingReveal_ = false;
};

/** The context click on the toolbar or its items opens the edit menu. */
class PatcherToolbarEditorMouseListener : public juce::MouseListener {
 public:
  explicit PatcherToolbarEditorMouseListener(PatcherToolbarComponent &toolbar) : toolbar(toolbar) {}
  void mouseDown(const juce::MouseEvent &e) override;

 private:
  PatcherToolbarComponent &toolbar;
};

class PatcherToolbarComponent : public juce::Toolbar {
 public:
  enum Position { bottomPosition = 0, topPosition = 1, leftPosition = 2, rightPosition = 3 };
  enum PatcherToolbarMode { toolbarsOff = 0, toolbarsFixed = 1, toolbarsPinnable = 2 };
  static constexpr int thickness = 34, activationMargin = 4, slideMs = 250;
  static constexpr int removeItemId = 5000;

  /** Runs a popup menu and answers the chosen id (0 for none); a test may
      put its own chooser in place of the modal menu (toolbarmenu_testing.h). */
  static int runPopup(const juce::PopupMenu &menu, const juce::PopupMenu::Options &options);

  PatcherToolbarComponent(PatcherFrameComponent &frame, Position position);
  ~PatcherToolbarComponent() override;

  PatcherFrameComponent &getFrame() const { return frame; }
  Position getPosition() const { return position; }
  bool isVerticalPosition() const { return position == leftPosition || position == rightPosition; }
  t_symbol *getToolbarId() const { return toolbarId; }
  bool isPinned() const { return pinned; }
  void setPinned(bool p) { pinned = p; }
  bool isRevealed() const { return revealed; }
  void setRevealed(bool r) { revealed = r; }
  int getHoldCount() const { return holdCount; }
  void setHoldCount(int c) { holdCount = c; }
  /** Raising and lowering come in pairs; the count never goes below 0. */
  void raiseHoldCount() { ++holdCount; }
  void lowerHoldCount() {
    if (holdCount > 0) --holdCount;
  }
  ToolbarProgressComponent *getProgressComponent() const { return progress_.get(); }
  PatcherToolbarItemFactory *getFactory() const { return factory_.get(); }
  PatcherToolbarPinComponent *getPin() const { return pin.get(); }
  PatcherToolbarPatcherComponentMouseListener &getPatcherMouseListener() const { return *patcherListener_; }
  bool isHovering() const { return hover; }
  void setHover(bool h);
  int64_t getLastItemExit() const { return lastItemExit; }
  void setLastItemExit(int64_t ms) { lastItemExit = ms; }
  /** The current view: the frame's current tab's, else its own. */
  t_object *getCurrentPatcherView() const;
  /** The nearest top-level window is active, the active non-floating
      window, or floating. */
  bool isWindowActive() const;
  /** Whether the toolbar is sliding now. */
  bool isBeingAnimated() const;

  /** Makes the factory and adds its default items, once. */
  void init();
  void toolbarChanged();
  void updateTimer();
  void addProgressBar();
  bool getPatcherToolbarPinnedAttribute() const;

  juce::Rectangle<int> getBoundsForDynamicLayout() const;
  void showDynamicToolbar(bool animate);
  void hideDynamicToolbar();
  bool isScreenPositionInActivationArea(juce::Point<int> screen) const;
  /** A pin click: flips this toolbar (Alt: all four to the opposite). */
  void pinClicked(bool allToolbars);
  void setAllToolbarsPinned(bool pinned);
  void positionPin();
  int findMidpointSpaceBetweenIcons() const;

  void showEditMenu(juce::Point<int> screen, PatcherToolbarItemComponent *item);
  std::vector<_jtoolbaritem *> getItemsToAdd() const;
  bool itemEligible(_jtoolbaritem *item, long filterState) const;

  void resized() override;
  void moved() override;
  void mouseDown(const juce::MouseEvent &) override {}
  void paint(juce::Graphics &g) override;

  /** How often the items were refreshed (the factory's update). */
  int getItemRefreshCount() const { return itemRefreshes_; }
  void noteItemRefresh() { ++itemRefreshes_; }

 private:
  void applyPinned(bool newState);
  t_object *deciderView() const;

  PatcherFrameComponent &frame;
  t_symbol *toolbarId = nullptr;
  Position position;
  std::unique_ptr<PatcherToolbarItemFactory> factory_;
  bool pinned = true, revealed = true;
  int holdCount = 0;
  std::unique_ptr<PatcherToolbarPatcherComponentMouseListener> patcherListener_;
  bool windowActive = false;
  std::unique_ptr<PatcherToolbarPinComponent> pin;
  bool hover = false;
  std::unique_ptr<PatcherToolbarEditorMouseListener> editorListener_;
  int64_t lastItemExit = 0;
  std::unique_ptr<ToolbarProgressComponent> progress_;
  int itemRefreshes_ = 0;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherToolbarComponent)
};
