// Cord hover: the cord under the pointer is marked, a multichannel cord
// shows its channel count, and the inner segments of a cord with mid points
// show a resize cursor.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/PatcherComponentListener.h"

class PatcherComponent;
class PatchlineComponent;

class PatchlinePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  explicit PatchlinePatcherComponentListener(PatcherComponent &canvas) : canvas_(&canvas) {}
  ~PatchlinePatcherComponentListener() override;
  void mouseEnterLine(PatcherComponent *canvas) override;
  void mouseExitLine(PatcherComponent *canvas) override;
  void freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) override;
  void mouseEnterOutletArea(PatcherComponent *) override { handleMouseExitLine(); }
  void mouseEnterInletArea(PatcherComponent *) override { handleMouseExitLine(); }
  void mouseEnterBox(t_object *) override { handleMouseExitLine(); }
  void mouseDownOverLine(PatcherComponent *) override {}
  void mouseUpOverLine(PatcherComponent *) override {}
  void timerCallback() override { handleMouseExitLine(); }
  void handleMouseExitLine();
  PatchlineComponent *getHoveredLine() const;

 private:
  PatcherComponent *canvas_;
  juce::Component::SafePointer<PatchlineComponent> hovered_;
};
