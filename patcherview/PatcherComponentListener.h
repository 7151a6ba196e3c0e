// Gesture listeners of a canvas; every operation does nothing by default.
#pragma once

#include "patcherview/patcherview_neighbours_internal.h"

// Gives a canvas one interface for reporting mouse, move, resize and cord events to whoever
// watches it. The bodies are empty, so a listener overrides just the operations it needs and
// ignores the rest. The canvas walks its list of listeners and passes itself as the first
// argument, except for entering and leaving a box. On a hover change the exit call for the old
// target comes before the enter call for the new one.
class PatcherComponent;
class PatchlineComponent;

class PatcherComponentListener {
 public:
  // Virtual, so deleting a listener through a pointer to this base runs the derived destructor.
  virtual ~PatcherComponentListener() = default;
  virtual void mouseEnterOutletArea(PatcherComponent *) {}
  virtual void mouseExitOutletArea(PatcherComponent *) {}
  virtual void mouseEnterInletArea(PatcherComponent *) {}
  virtual void mouseExitInletArea(PatcherComponent *) {}
  virtual void mouseConnectBegin(PatcherComponent *) {}
  virtual void mouseConnectEnd(PatcherComponent *) {}
  // Gets the box rather than the canvas.
  virtual void mouseEnterBox(t_object *) {}
  virtual void mouseExitBox(t_object *) {}
  virtual void mouseMoveOverBox(PatcherComponent *) {}
  virtual void mouseDownOverBox(PatcherComponent *) {}
  virtual void mouseDragOnBox(PatcherComponent *) {}
  virtual void mouseUpOverBox(PatcherComponent *) {}
  virtual void mouseEnterLine(PatcherComponent *) {}
  virtual void mouseMoveOverLine(PatcherComponent *) {}
  virtual void mouseDownOverLine(PatcherComponent *) {}
  virtual void mouseUpOverLine(PatcherComponent *) {}
  virtual void mouseExitLine(PatcherComponent *) {}
  virtual void mouseEnterLineLocked(PatcherComponent *) {}
  virtual void mouseExitLineLocked(PatcherComponent *) {}
  virtual void moveBoxBegin(PatcherComponent *, bool) {}
  virtual void movedBox(PatcherComponent *) {}
  virtual void moveBoxEnd(PatcherComponent *) {}
  virtual void sizeBoxBegin(PatcherComponent *, bool) {}
  virtual void sizedBox(PatcherComponent *) {}
  virtual void sizeBoxEnd(PatcherComponent *) {}
  virtual void freeingLine(PatcherComponent *, PatchlineComponent *) {}
  virtual void sizeOpenRectBegin(PatcherComponent *) {}
  virtual void sizedOpenRect(PatcherComponent *) {}
  virtual void sizeOpenRectEnd(PatcherComponent *) {}
  virtual void lineWatchpointGotMessage(PatcherComponent *, PatchlineComponent *) {}
};
