// One object's pop-up: any thread stores the latest text under the lock and
// asks for an update; the main thread shows it in the popper's bubble,
// reusing the bubble while it is open. The bubble deletes itself at its
// time-out; the popper only keeps a weak reference to it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/PopupComponent.h"
#include "zel/zel_types.h"

class Popper : public juce::AsyncUpdater {
 public:
  Popper() = default;
  /** Main thread: deletes the bubble when it is still open. */
  ~Popper() override;

  /** Any thread. */
  void show(t_object *object, const juce::String &text);
  /** Any thread: forgets the object, so a pending update shows nothing. */
  void forget();
  void handleAsyncUpdate() override;
  PopupComponent *getPopup() const { return popup_.getComponent(); }

 private:
  PopupComponent *makePopup(t_object *object);

  juce::CriticalSection lock_;
  t_object *object_ = nullptr;
  juce::String text_;
  juce::Component::SafePointer<PopupComponent> popup_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Popper)
};
