#include "patcherframe/ToolbarMenuComponent.h"

ToolbarMenuComponent::ToolbarMenuComponent(PatcherToolbarItemComponent *i, t_object *c, _jcontrol *d)
    : ToolbarControlComponent(i, c, d), BasicMenu(this, c, toolbarcontrol_currentview(i)) {}

void ToolbarMenuComponent::paint(juce::Graphics &g) {
  juce::Colour on, off;
  getEnabledColors(on, off);
  paintMenu(g, off);
}

void ToolbarMenuComponent::mouseDown(const juce::MouseEvent &e) {
  mouseExit(e);
  // The view kept since construction may have gone with its tab: the menu
  // targets the one the item shows now.
  setPatcherView(getCurrentPatcherView());
  mouseDownMenu(e);
}
