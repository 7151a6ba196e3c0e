/*
 * Takes mouse-downs on the area it covers, leaving none to child components, and forwards each to
 * its owner when it has one.
 */
#include "patcherframe/PatcherFrameClickScreenComponent.h"

#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

PatcherFrameClickScreenComponent::PatcherFrameClickScreenComponent(PatcherFrameComponent &f, t_object *o)
    : frame_(f), owner_(o) {
  setInterceptsMouseClicks(true, false);
}

void PatcherFrameClickScreenComponent::mouseDown(const juce::MouseEvent &) {
  if (owner_) object_method(owner_, ps_clickinscreen);
}
