// The exported pop-up service over Popper. A popper is deleted on the main
// thread only: freed elsewhere, it first forgets its object (so a pending
// update shows nothing for an object being freed) and the deletion is handed
// to the main thread.
#include "zel/popup.h"

#include "uikit/Popper.h"

extern "C" {

void *popup_new(void) { return new Popper(); }

void popup_free(void *popper) {
  auto *p = static_cast<Popper *>(popper);
  if (!p) return;
  // Without a message manager no bubble can exist to be deleted.
  auto *mm = juce::MessageManager::getInstanceWithoutCreating();
  if (!mm || mm->isThisTheMessageThread()) {
    delete p;
    return;
  }
  p->forget();
  juce::MessageManager::callAsync([p] { delete p; });
}

void popup_show(void *popper, t_object *x, const char *text) {
  if (auto *p = static_cast<Popper *>(popper)) p->show(x, juce::String::fromUTF8(text ? text : ""));
}

}  // extern "C"
