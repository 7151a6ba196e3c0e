// The tabs of a patcher window whose patcher shows subpatchers as tabs: one
// tab per entry of the patcher's tab list, each showing the canvas of a
// patcher view of that entry's patcher that shares the window (the frame's
// own view for the root entry). A tab's view survives rebuilding while its
// entry stays listed. Message thread only.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PatcherTabbedComponent;

/** One tab: the entry it shows and the view made for it. */
struct TabData {
  /** Makes the entry's view (none for the root entry: the owner view). */
  TabData(t_object *ownerView, t_object *entry);
  ~TabData();
  /** The same entry of the same patcher (an entry made again at a freed
      one's address is another tab). */
  bool shows(t_object *entry) const;

  t_object *ownerView;
  t_object *entry;
  t_object *tabPatcher;
  t_object *patcherView;
  juce::Component *content = nullptr;
  juce::WeakReference<juce::Component> lastFocused;
  bool stale = false;

  JUCE_DECLARE_NON_COPYABLE(TabData)
};

/** A tab button; the "?" tab opens the see-also menu as it is pressed. */
class PatcherTabBarButton : public juce::TabBarButton {
 public:
  PatcherTabBarButton(const juce::String &name, juce::TabbedButtonBar &bar, PatcherTabbedComponent &owner);
  bool isSeeAlso() const { return seeAlso_; }
  void clicked(const juce::ModifierKeys &modifiers) override;

 private:
  PatcherTabbedComponent &owner;
  bool seeAlso_;
};

/** Context clicks on the empty part of the tab bar. */
class TabbedButtonBarMouseListener : public juce::MouseListener {
 public:
  TabbedButtonBarMouseListener(PatcherTabbedComponent &owner, juce::TabbedButtonBar &bar);
  ~TabbedButtonBarMouseListener() override;
  void mouseDown(const juce::MouseEvent &e) override;

 private:
  PatcherTabbedComponent &owner;
  juce::TabbedButtonBar &bar_;
};

class PatcherTabbedComponent : public juce::TabbedComponent, public juce::FocusChangeListener {
 public:
  static constexpr int tabBarDepth = 26;
  static constexpr int seeAlsoMenuStyleValue = 24;

  explicit PatcherTabbedComponent(t_object *patcherView);
  ~PatcherTabbedComponent() override;

  /** Rebuilds the tabs from the patcher's tab list, keeping the views of
      entries still listed and the current tab when its view stays. */
  void updateTabs();
  void addPatchertabIfNeededElseUpdateName(t_object *entry);
  void activateCurrentTabPatcherview();
  void showSeeAlsoMenu(juce::Button &button, const juce::String &name);
  /** The view shown in the tab, or null. */
  t_object *getPatcherViewOfTab(int index) const;
  /** The index of the first tab showing the view, or -1. */
  int findTabOfPatcherView(t_object *view) const;
  t_object *getPatcherView() const { return patcherView; }
  t_object *getHolder() const { return holder; }
  int getNumTabData() const { return tabData.size(); }

  void paint(juce::Graphics &g) override;
  void currentTabChanged(int index, const juce::String &name) override;
  juce::TabBarButton *createTabButton(const juce::String &name, int index) override;
  void globalFocusChanged(juce::Component *focused) override;

 private:
  TabData *dataOfContent(juce::Component *content) const;
  TabData *currentData() const;

  t_object *holder = nullptr;
  t_object *patcherView;
  juce::OwnedArray<TabData> tabData;
  std::unique_ptr<TabbedButtonBarMouseListener> mouseListener;
  bool seeAlsoMenuShowing = false;
  bool rebuilding_ = false;  // no activation while tabs come and go

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherTabbedComponent)
};
