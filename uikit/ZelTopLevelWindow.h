// The JUCE window a window object shows: a document window with the native
// title bar whose content is the owner's component (never owned). Its look
// (floating, plain border, HUD, title-bar buttons, opacity, menu bar) is
// realised by re-creating the native window; real full screen survives
// that. It holds one of six cascade slots until it is moved or hidden.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/PatcherBoundsConstrainer.h"
#include "zel/zel_types.h"

struct t_jwind;

class ZelTopLevelWindow : public juce::DocumentWindow, private juce::AsyncUpdater {
 public:
  ZelTopLevelWindow(t_jwind *windowObject, t_object *owner);
  ~ZelTopLevelWindow() override;

  //==============================================================================
  void setName(const juce::String &name) override;
  void paint(juce::Graphics &) override {}
  void moved() override;
  void broughtToFront() override;
  void fullScreenChanged(bool entered) override;
  void activeWindowStatusChanged() override;
  int getDesktopWindowStyleFlags() const override;
  void recreateDesktopWindow() override;
  juce::BorderSize<int> getBorderThickness() override { return {}; }
  void closeButtonPressed() override;

  //==============================================================================
  /** Shows the owner's component (asked anew) and brings the window to front. */
  void makeVisible();
  /** Hides the window, drops the content and the cascade slot. */
  void makeInvisible();
  void updateComponent();
  void updateTitle();
  void updateDirty();
  void updateBackgroundColor();
  void setProxyIcon();
  void setFloating(bool shouldFloat);
  void setPlainBorder(bool plain);
  void setHud(bool shouldBeHud);
  void setTitleBarButtons(bool zoom, bool close, bool minimise);
  /** While disabled, recreations wait; enabling runs one that waited. */
  void setRecreateDisabled(bool disabled);
  void setReallyFullScreen(bool fullScreen);
  void setTopmost(bool topmost);
  bool isFullScreen() const;
  void moveIfOffDisplay();
  /** Places the window around content bounds in screen coordinates, lower
      when its top would be above the display it is on. */
  void setBoundsForContent(juce::Rectangle<int> content);
  /** The window bounds that put the content at this rectangle. */
  juce::Rectangle<int> getBoundsForContentComponentBounds(juce::Rectangle<int> content) const;
  /** The owner's "bgcolor", opaque unless the window may be transparent. */
  juce::Colour getOwnerBackgroundColor() const;
  bool wantsMenu() const;
  void updateUserWantsMenu();
  /** Puts the application menu bar on the window, or takes it off. */
  void refreshMenuBar() { applyMenuBar(); }
  bool externalEditorEnabled() const;
  /** Brings the window to front with keyboard focus (and raises it on a
      server without window manager). */
  void bringToFrontWithFocus();

  //==============================================================================
  bool isFloating() const { return floating; }
  bool hasPlainBorder() const { return plainBorder; }
  bool isHud() const { return hud; }
  bool wantsZoom() const { return hasZoom; }
  bool wantsClose() const { return hasClose; }
  bool wantsMinimise() const { return hasMinimise; }
  bool isDocumentEditedShown() const { return documentEditedShown; }
  /** Puts the edited state into the native title where the peer has no
      edited hint of its own. */
  void showEditedInTitle();
  bool wantsReallyFullScreen() const { return reallyFullScreen; }
  /** The heights the content-to-window conversion takes off. */
  int titleHeight() const;
  int menuHeight() const;
  t_jwind *getWindowObject() const { return windowObject; }
  t_object *getOwner() const { return ownerObject; }
  void forgetOwner() { ownerObject = nullptr; }
  PatcherBoundsConstrainer &getPatcherConstrainer() { return constrainer; }
  /** The number of native windows made so far (the first one counts). */
  int getNativeWindowCount() const { return nativeWindows_; }

  /** The application menu bar each window that wants a menu carries (Linux has
      no global menu bar); null until the menus exist. */
  static void setApplicationMenuBarModel(juce::MenuBarModel *model);
  /** The key mappings that run the bar's shortcuts in each window with a bar. */
  static void setApplicationMenuKeys(juce::KeyListener *keys);
  static juce::MenuBarModel *getApplicationMenuBarModel();
  /** Takes the menu bar off every window (and off windows made later) until
      shown again; the windows keep their content where it was. */
  static void setApplicationMenuBarHidden(bool hidden);
  static bool isApplicationMenuBarHidden();
  /** How many windows hold each cascade slot. */
  static int cascadeCount(int slot);

 private:
  void handleAsyncUpdate() override;
  void releaseCascadeSlot();
  void applyActivation(bool active);
  void retryFocus(int triesLeft);
  void applyTitleBar();
  void applyMenuBar();
  juce::Component *ownerComponent(const char *message) const;

  t_jwind *windowObject;
  t_object *ownerObject;
  PatcherBoundsConstrainer constrainer;
  int cascadeSlot = 127;
  bool documentEditedShown = false, floating = false, plainBorder = false, hud = false;
  bool reallyFullScreen = false, recreatePending = false, recreateDisabled = false;
  bool hasZoom = true, hasClose = true, hasMinimise = true;
  int nativeTitleBarHeight = 0;
  int nativeWindows_ = 0;
  juce::KeyListener *menuKeys_ = nullptr;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelTopLevelWindow)
};
