// The frame's message bar and save-by-name bar operations.
#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/SaveByNameComponent.h"
#include "zel/atom.h"
#include "zel/console.h"
#include "zel/host/patcher_links.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace {

t_object *patcherOf(t_object *view) {
  return view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
}

juce::String utf8(const char *text) { return text ? juce::String::fromUTF8(text) : juce::String(); }

}  // namespace

// Shows the patcher's first error in the message bar, or empties the bar when there is none, then
// lets the container slide to match.
void PatcherFrameComponent::updateObtrusiveErrors() {
  t_object *patcher = patcherOf(patcherView);
  if (!patcher || !messageBar) return;
  t_object *object = nullptr, *owner = nullptr;
  const char *message = nullptr, *linkText = nullptr, *hyperlink = nullptr;
  long param = 0;
  t_symbol *key = nullptr;
  // A result other than 0 means no error to show. The outputs are cleared then, so that setMessage
  // receives empty texts and a null key rather than leftovers.
  if (jpatcher_get_obtrusiveerror(patcher, 0, &object, &message, &owner, &param, &linkText, &hyperlink, &key) != 0) {
    object = nullptr;
    message = linkText = hyperlink = nullptr;
    key = nullptr;
  }
  t_symbol *cls = object ? object_classname(object) : nullptr;
  const juce::String title = cls ? utf8(cls->s_name) : juce::String();
  const bool hidden = messageBar->setMessage(title, utf8(message), utf8(linkText), utf8(hyperlink), key, {});
  // setMessage answers whether the bar is hidden. The container is told only of a real change, so
  // an update that leaves the bar showing starts no second slide. A bar without height leaves the
  // container as it was.
  if (messageBar->getHeight() > 0 && messageBarContainer && messageBarContainer->isShown() != !hidden)
    messageBarContainer->setShown(!hidden, messageBarSlideMs);
  layout(0);
}

// Asks for the first error again instead of keeping the object from the last update, so a click
// acts on the error that is current now and does nothing once it is gone.
void PatcherFrameComponent::messageBarClicked(MessageBarComponent &) {
  t_object *patcher = patcherOf(patcherView);
  t_object *object = nullptr;
  if (!patcher || jpatcher_get_obtrusiveerror(patcher, 0, &object, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr) != 0 || !object)
    return;
  t_object *owning = object_patcher(object);
  if (!owning) return;
  // An object directly in this frame's patcher is handled by the frame's own view. One in another
  // patcher has to be revealed first, and the view that this returns gets the message.
  t_object *receiver = owning == patcher ? patcherView : zel::patcher::links::object_reveal(object, 1);
  if (!receiver) return;
  t_atom a;
  atom_setobj(&a, object);
  object_method(receiver, ps_tinge, (void *)1, &a, nullptr, (void *)1, (void *)1, (void *)0, (void *)0);
}

void PatcherFrameComponent::messageBarClearButtonClicked(MessageBarComponent &) {
  if (t_object *patcher = patcherOf(patcherView)) jpatcher_clear_obtrusiveerror(patcher, 0);
}

void PatcherFrameComponent::messageBarLinkButtonClicked(MessageBarComponent &, juce::Button *button) {
  auto *link = dynamic_cast<juce::HyperlinkButton *>(button);
  t_object *patcher = patcherOf(patcherView);
  if (!link || !patcher) return;
  // The strings stay in locals because the raw pointers passed below are valid only as long as
  // these live.
  const juce::String text = link->getButtonText(), url = link->getURL().toString(false);
  jpatcher_obtrusiveerror_linkclicked(patcher, text.toRawUTF8(), url.toRawUTF8());
}

// The order matters: the bar knows its saver and has handed out its count slot before it is
// activated.
void PatcherFrameComponent::showSaveByName(t_object *saver) {
  if (!saveByNameComponent || !saver) return;
  saveByNameComponent->setSaver(saver);
  object_method(saver, ps_getcount, saveByNameComponent->countSlot());
  saveByNameComponent->activate(true);
}
