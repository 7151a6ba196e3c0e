// The hint of one inlet or outlet: never visible itself, it owns the
// lifetime of the bubble it shows on the desktop.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/MyBubbleMessageComponent.h"

class PatcherComponent;

class AssistanceComponent : public juce::Component {
 public:
  explicit AssistanceComponent(PatcherComponent *canvas);
  ~AssistanceComponent() override;
  // Shows the hint of the inlet or outlet under the pointer, if any.
  void show();
  MyBubbleMessageComponent *getBubble() const;

 private:
  PatcherComponent *canvas_;
  juce::Component::SafePointer<MyBubbleMessageComponent> bubble_;
};
