// The toolbars' menu test seam: a chooser put in place of the modal menus
// the toolbars and their items run. Included by tests and by
// PatcherToolbarComponent.cpp only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct PatcherToolbarTesting {
  // Answers the chosen id (0 for none) for the menu it is given.
  using PopupRunner = std::function<int(const juce::PopupMenu &, const juce::PopupMenu::Options &)>;
  // Null puts the modal menu back.
  static void setPopupRunner(PopupRunner runner);
};
