// Lights up the inlet or outlet under the pointer on its box view.
#pragma once

#include "patcherview/PatcherComponentListener.h"

class PatcherComponent;

class BoxIOComponentListener : public PatcherComponentListener {
 public:
  explicit BoxIOComponentListener(PatcherComponent &) {}
  void mouseEnterOutletArea(PatcherComponent *canvas) override;
  void mouseExitOutletArea(PatcherComponent *canvas) override;
  void mouseEnterInletArea(PatcherComponent *canvas) override;
  void mouseExitInletArea(PatcherComponent *canvas) override;
};
