// One press-drag-release on the canvas as an object: the canvas's press
// handler makes the gesture the hit test chooses, forwards each drag step of
// that press to it and hands it the release; losing the focus cancels it.
// Nothing of a gesture outlives its object; the transaction it makes is its
// own (ControllerTransaction). Cords being drawn keep their gesture past the
// release until they end. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BoxesGesture;

class CanvasGesture {
 public:
  virtual ~CanvasGesture() = default;

  /** One drag step of the press the gesture began with. */
  virtual void drag(const juce::MouseEvent &e) = 0;
  /** The release: what the gesture commits, it commits here. */
  virtual void end(const juce::MouseEvent &e) = 0;
  /** Abandons the gesture before its release (the window lost the focus). */
  virtual void cancel() = 0;
  /** Whether the drag steps run in a locked view too (scrolling by hand). */
  virtual bool dragsWhenLocked() const { return false; }
  /** Whether the gesture holds an open controller transaction. */
  virtual bool holdsTransaction() const { return false; }
  /** The move or resize of boxes this is, or null (no cast on paths the
      canvas's paint and steps take). */
  virtual BoxesGesture *asBoxesGesture() { return nullptr; }
};
