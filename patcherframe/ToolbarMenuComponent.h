// The component of a menu-like toolbar control: a control component that
// draws and pops up a BasicMenu of its own.
#pragma once

#include "patcherframe/BasicMenu.h"
#include "patcherframe/ToolbarControlComponent.h"

class ToolbarMenuComponent : public ToolbarControlComponent, public BasicMenu {
 public:
  ToolbarMenuComponent(PatcherToolbarItemComponent *item, t_object *control, _jcontrol *definition);

  /** The menu in the off colour of getEnabledColors. */
  void paint(juce::Graphics &g) override;
  /** Hides the item's caption, then pops up the menu for the current view. */
  void mouseDown(const juce::MouseEvent &e) override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarMenuComponent)
};
