// A last focused component that exists but is not showing falls back to the
// canvas, so the window never ends up without keyboard focus.
#include "patcherframe/PatcherFrameComponentFocusContainer.h"

#include "patcherframe/FramedCanvas.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

// The container takes no clicks itself but lets its children have them. The listener registered
// here must be removed again in the destructor, since the desktop outlives this object.
PatcherFrameComponentFocusContainer::PatcherFrameComponentFocusContainer(PatcherFrameComponent &f) : frame(f) {
  setInterceptsMouseClicks(false, true);
  setWantsKeyboardFocus(true);
  juce::Desktop::getInstance().addFocusChangeListener(this);
}

PatcherFrameComponentFocusContainer::~PatcherFrameComponentFocusContainer() {
  juce::Desktop::getInstance().removeFocusChangeListener(this);
}

// Only descendants are remembered. Focus that goes to the container itself, to another part of the
// window or to nothing leaves the memory alone, which is what lets focusGained hand the focus
// back.
void PatcherFrameComponentFocusContainer::globalFocusChanged(juce::Component *focused) {
  if (focused && focused != this && isParentOf(focused)) lastFocused = focused;
}

void PatcherFrameComponentFocusContainer::focusGained(FocusChangeType) {
  if (auto *last = lastFocused.getComponent()) {
    if (last->isShowing()) return last->grabKeyboardFocus();
  }
  focusCanvas();
}

// Scrolled content that exists but is not showing ends the search without a grab; the canvas
// itself takes the focus only when there is no such content.
void PatcherFrameComponentFocusContainer::focusCanvas() {
  juce::Component *canvas = frame.getActivePatcherComponent();
  if (!canvas) return;
  auto *framed = dynamic_cast<FramedCanvas *>(canvas);
  if (juce::Component *content = framed ? framed->getFramedContentComponent() : nullptr) {
    if (content->isShowing()) content->grabKeyboardFocus();
    return;
  }
  canvas->grabKeyboardFocus();
}

void PatcherFrameComponentFocusContainer::focusOfChildComponentChanged(FocusChangeType) {
  juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
  if (!focused || (focused != this && !isParentOf(focused))) return;
  t_object *view = frame.getCurrentTabPatcherView();
  if (!view) return;
  // Focus moving between two children also arrives here, so the activation is sent only while the
  // view reads as inactive.
  if (object_attr_getlong(view, ps_active) == 0) object_method(view, ps_activate, (void *)(intptr_t)1);
}
