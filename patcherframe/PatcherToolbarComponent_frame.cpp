// The toolbar operations that hang on the frame: which view decides the
// items, the progress line, and hiding a revealed toolbar when its window
// is not in front. The rest of the toolbar is a least form.
#include "graphics/jgraphics_internal.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

PatcherToolbarComponent::PatcherToolbarComponent(PatcherFrameComponent &f, Position p) : frame(f), position(p) {
  setVertical(isVerticalPosition());
  setSize(isVerticalPosition() ? thickness : 0, isVerticalPosition() ? 0 : thickness);
  setWantsKeyboardFocus(false);
  toolbarId = gensym("");
  // Opaque, so the bars hidden behind the top toolbar never show through.
  juce::Colour background(0xff3a3d40);
  jcolor_getjucecolor(gensym("toolbar_background_active"), background);
  setColour(juce::Toolbar::backgroundColourId, background.withAlpha(1.0f));
}

PatcherToolbarComponent::~PatcherToolbarComponent() = default;

t_object *PatcherToolbarComponent::deciderView() const { return frame.getCurrentTabPatcherView(); }

void PatcherToolbarComponent::init() {
  // The item factory is not built yet: no items, so the toolbar stays hidden.
}

void PatcherToolbarComponent::toolbarChanged() {
  t_object *view = deciderView();
  t_symbol *id = view ? object_attr_getsym(view, gensym("toolbarid")) : nullptr;
  toolbarId = id ? id : gensym("");
  init();
}

void PatcherToolbarComponent::updateTimer() {
  t_object *view = deciderView();
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, gensym("patcher"))) : nullptr;
  const bool inTransaction =
      patcher && zel::patcherframe::controllerInsideTransaction(jpatcher_get_controller(patcher));
  const bool front = isVisible() && getTopLevelComponent() != this && zel::patcherframe::windowLooksActive(*this);
  if (front) {
    if (!inTransaction) return;
  } else if (!inTransaction) {
    ++itemRefreshes;
  }
  const int mode = frame.getToolbarMode();
  const bool kept = !(mode == toolbarsOff || (!pinned && mode != toolbarsFixed));
  if (revealed && holdCount == 0 && !kept) hideDynamicToolbar();
}

void PatcherToolbarComponent::addProgressBar() {
  progress = std::make_unique<ToolbarProgressComponent>(*this, "toolbar_active_unique");
  addAndMakeVisible(*progress);
  progress->setBounds(0, getHeight() - 2, getWidth(), 2);
}

juce::Rectangle<int> PatcherToolbarComponent::getBoundsForDynamicLayout() const {
  const juce::Rectangle<int> a = frame.getBoundsForPatcherAndVisibleBars();
  const int t = isVerticalPosition() ? getWidth() : getHeight();
  switch (position) {
    case bottomPosition:
      return {a.getX(), revealed ? a.getBottom() - t : a.getBottom(), a.getWidth(), t};
    case topPosition:
      return {a.getX(), revealed ? a.getY() : a.getY() - t, a.getWidth(), t};
    case leftPosition:
      return {revealed ? a.getX() : a.getX() - t, a.getY(), t, a.getHeight()};
    default:
      return {revealed ? a.getRight() - t : a.getRight(), a.getY(), t, a.getHeight()};
  }
}

void PatcherToolbarComponent::hideDynamicToolbar() {
  revealed = false;
  zel::patcherframe::slideTo(*this, getBoundsForDynamicLayout(), 250);
}
