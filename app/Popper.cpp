#include "app/Popper.h"

#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/obex.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

// The view of the object's box in its patcher's first view, or null: the
// object's box is its "#B" entry, or the object itself for a box class.
BoxComponent *boxViewOf(t_object *object) {
  t_object *box = nullptr;
  object_obex_lookup(object, ps_pound_B, &box);
  if (!box) box = object;
  t_object *patcher = jbox_get_patcher(box);
  t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
  if (!view || !zgetfn(view, ps_patchercomponent)) return nullptr;
  PatcherComponent *canvas = nullptr;
  object_method(view, ps_patchercomponent, &canvas);
  return canvas ? canvas->boxComponentFromBox(box) : nullptr;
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
  BoxComponent *box = object ? boxViewOf(object) : nullptr;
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
  popup->showAt(static_cast<juce::Component *>(popup->getBoxComponent()), text);
}
