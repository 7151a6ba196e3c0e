/*
 * Holds what toolbar controls share: the links to item, control object and definition, a clamped
 * value, and colours that follow window and enabled state. Views and hover events are routed
 * through the item, and each of these paths copes with a null item. The control object points back
 * at its component, so the destructor has to run while that object still exists.
 */
#include "patcherframe/ToolbarControlComponent.h"

#include "uikit/theme.h"
#include "zel/host/jgraphics.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "patcherframe/patcherframe_links_internal.h"
#include "zel/symbol.h"

using zel::uikit::themeColour;

t_object *toolbarcontrol_currentview(PatcherToolbarItemComponent *item) {
  return item ? item->getActivePatcherview() : nullptr;
}

ToolbarControlComponent::ToolbarControlComponent(PatcherToolbarItemComponent *i, t_object *c, _jcontrol *d)
    : item_(i), control_(c), definition_(d) {}

ToolbarControlComponent::~ToolbarControlComponent() {
  // A queue element or notification still pending must not find it.
  auto *x = reinterpret_cast<t_toolbarcontrol *>(control_);
  // The comparison leaves the pointer alone if the object already refers to another component.
  if (x && x->component == this) x->component = nullptr;
}

void ToolbarControlComponent::setValue(int v) {
  v = juce::jlimit(0, maximumValue, v);
  // Compared after clamping, so 200 sent to a control already at 127 causes no repaint.
  if (v == value) return;
  value = v;
  repaint();
}

bool ToolbarControlComponent::windowLooksActive() const {
  // The toolbar is the reference when there is an item; a control without one is judged by its own
  // window.
  const juce::Component &anchor = item_ ? static_cast<const juce::Component &>(item_->getToolbar()) : *this;
  return zel::patcherframe::windowLooksActive(anchor);
}

void ToolbarControlComponent::getEnabledColors(juce::Colour &on, juce::Colour &off) const {
  if (windowLooksActive() && isEnabled()) {
    on = themeColour("toolbar_enabled_on", juce::Colours::black);
    off = themeColour("toolbar_enabled_off", juce::Colours::black);
    return;
  }
  on = off = themeColour("toolbar_disabled_inactive", juce::Colours::black);
}

t_object *ToolbarControlComponent::getCurrentPatcherView() const { return toolbarcontrol_currentview(item_); }

t_object *ToolbarControlComponent::getFramePatcherView() const {
  return item_ ? item_->getToolbar().getFrame().getPatcherView() : nullptr;
}

void ToolbarControlComponent::mouseEnter(const juce::MouseEvent &e) {
  // The event is converted to the item's coordinates, since the item handles it as its own.
  if (item_) item_->mouseEnter(e.getEventRelativeTo(item_));
}

void ToolbarControlComponent::mouseExit(const juce::MouseEvent &e) {
  if (item_) item_->mouseExit(e.getEventRelativeTo(item_));
}
