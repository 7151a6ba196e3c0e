// Lights up the inlet or outlet under the pointer on its box view.
#include "patcherview/BoxIOComponentListener.h"

#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"

namespace {

BoxComponent *boxUnderPointer(PatcherComponent *canvas) {
  return canvas ? dynamic_cast<BoxComponent *>(canvas->getHover().hoverComponent.getComponent()) : nullptr;
}

void hilite(PatcherComponent *canvas, bool outlet) {
  if (juce::ModifierKeys::currentModifiers.isCommandDown()) return;
  if (auto *box = boxUnderPointer(canvas)) box->setHilitedInletOutlet((int)canvas->getHover().hoverDetail, outlet);
}

// The canvas still names the box being left, so its light goes even with
// Command held.
void unhilite(PatcherComponent *canvas, bool outlet) {
  if (auto *box = boxUnderPointer(canvas)) box->setHilitedInletOutlet(-1, outlet);
}

}  // namespace

void BoxIOComponentListener::mouseEnterOutletArea(PatcherComponent *canvas) { hilite(canvas, true); }
void BoxIOComponentListener::mouseExitOutletArea(PatcherComponent *canvas) { unhilite(canvas, true); }
void BoxIOComponentListener::mouseEnterInletArea(PatcherComponent *canvas) { hilite(canvas, false); }
void BoxIOComponentListener::mouseExitInletArea(PatcherComponent *canvas) { unhilite(canvas, false); }
