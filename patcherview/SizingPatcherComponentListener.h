// Move and size feedback: snaps the boxes of a gesture to other boxes, to a
// cord that can be made straight and to the grid, draws guides where they
// snapped and reports the change in a layout bubble or the Clue window.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/PatcherComponentListener.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "uikit/MyBubbleMessageComponent.h"

class PatcherComponent;

class SizingPatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  // Edge flags of snapBoxes.
  enum { EDGE_LEFT = 1, EDGE_TOP = 2, EDGE_RIGHT = 4, EDGE_BOTTOM = 8, EDGE_WHOLE = 16 };
  static constexpr int kGuideLingerMs = 950;
  // The edges a drag with the sizing code moves.
  static int edgesForSizingMode(int mode);

  explicit SizingPatcherComponentListener(PatcherComponent &canvas) : canvas_(&canvas) {}
  ~SizingPatcherComponentListener() override;
  void moveBoxBegin(PatcherComponent *canvas, bool mouse) override;
  void movedBox(PatcherComponent *canvas) override;
  void moveBoxEnd(PatcherComponent *canvas) override;
  void sizeBoxBegin(PatcherComponent *canvas, bool mouse) override;
  void sizedBox(PatcherComponent *canvas) override;
  void sizeBoxEnd(PatcherComponent *canvas) override;
  void sizeOpenRectBegin(PatcherComponent *canvas) override;
  void sizedOpenRect(PatcherComponent *canvas) override;
  void sizeOpenRectEnd(PatcherComponent *canvas) override;
  void timerCallback() override;

  void makeAssistanceComponent();
  void snapBoxes(PatcherComponent *canvas, long count, t_atom *boxes, t_object *reference, int edges);
  void showAt(PatcherComponent *canvas, t_rect *rect, const char *text);
  // All boxes of the patcher (the caller frees the array), kept in place
  // when their rectangle meets the box's grown by 10 on every side.
  static void getNearBoxes(t_object *patcher, bool presentation, t_object *box, long *count, t_atom **boxes);

  MyBubbleMessageComponent *getLayoutBubble() const;
  AlignmentGuideComponent *getVerticalGuide() const { return vGuide_.get(); }
  AlignmentGuideComponent *getHorizontalGuide() const { return hGuide_.get(); }
  bool isMouseGesture() const { return mouse_; }

 private:
  void beginGesture(bool mouse);
  void endGesture();
  void deleteLayoutBubble();
  void deleteGuides();
  void fadeGuides();
  // Shows a step's text in the bubble beside the rectangle, else in the
  // Clue window under the headline.
  void report(PatcherComponent *canvas, t_rect *span, const char *headline, const char *text);

  juce::Component::SafePointer<MyBubbleMessageComponent> bubble_;
  PatcherComponent *canvas_;
  bool mouse_ = false;
  std::unique_ptr<AlignmentGuideComponent> vGuide_, hGuide_;
  int lingerMs_ = kGuideLingerMs;
};
