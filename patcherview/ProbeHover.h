// What the signal and event probes share: the cord under the pointer, where
// the pointer is, and the bubbles they show (temporary, ignoring clicks and
// keys, fading out). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineComponent.h"
#include "uikit/MyBubbleMessageComponent.h"
#include "zel/jpatchline.h"

namespace zel::patcherview::probe {

constexpr int kBubbleWindowFlags = juce::ComponentPeer::windowIsTemporary |
                                   juce::ComponentPeer::windowIgnoresMouseClicks |
                                   juce::ComponentPeer::windowIgnoresKeyPresses;
constexpr int kFadeMs = 250;

inline PatchlineComponent *cordUnderPointer(PatcherComponent *canvas) {
  return canvas ? dynamic_cast<PatchlineComponent *>(canvas->getHover().hoverComponent.getComponent()) : nullptr;
}

inline bool isType(t_object *cord, t_symbol *type) { return jpatchline_istype(cord, type) != 0; }

// The pointer's last place on the canvas, on the screen.
inline juce::Point<int> pointerOnScreen(PatcherComponent *canvas) {
  return canvas->getContentComponent()->localPointToGlobal(canvas->getHover().lastMousePosition);
}

inline void fadeOut(MyBubbleContentComponent *bubble) {
  if (bubble) bubble->fadeOutAndDelete();
}

}  // namespace zel::patcherview::probe
