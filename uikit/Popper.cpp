#include "uikit/Popper.h"

#include "uikit/ObjectComponent.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"

namespace {

// The view of the object's box in its patcher's first view, or null: the
// object's box is its "#B" entry, or the object itself for a box class.
juce::Component *boxViewOf(t_object *object) {
  t_object *box = nullptr;
  object_obex_lookup(object, ps_pound_B, &box);
  return zel::uikit::boxComponentOf(box ? box : object, nullptr);
}

}  // namespace

Popper::~Popper() {
  cancelPendingUpdate();
  delete popup_.getComponent();
}

void Popper::show(t_object *object, const juce::String &text) {
  {
    const juce::ScopedLock hold(lock_);
    object_ = object;
    text_ = text;
  }
  triggerAsyncUpdate();
}

void Popper::forget() {
  const juce::ScopedLock hold(lock_);
  object_ = nullptr;
}

PopupComponent *Popper::makePopup(t_object *object) {
  juce::Component *box = object ? boxViewOf(object) : nullptr;
  if (!box) return nullptr;
  popup_ = new PopupComponent(box);
  return popup_.getComponent();
}

void Popper::handleAsyncUpdate() {
  t_object *object = nullptr;
  juce::String text;
  {
    const juce::ScopedLock hold(lock_);
    object = object_;
    text = text_;
  }
  if (!object) return;
  PopupComponent *popup = popup_.getComponent();
  if (!popup) popup = makePopup(object);
  if (!popup) return;
  if (!popup->isOnDesktop())
    popup->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
  popup->showAt(popup->getBoxComponent(), text);
}
