// What the canvas needs of parts of the system that are not built yet, each
// in its least form (patcherview_neighbours.cpp). When the part arrives its
// body replaces the least form here; callers stay as they are.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_types.h"

// least form until the drag-and-drop issue: a drop target that names its
// receiver and reference and refuses every drag.
class DragRecipient : public juce::DragAndDropTarget,
                      public juce::FileDragAndDropTarget,
                      public juce::TextDragAndDropTarget,
                      public juce::Timer {
 public:
  ~DragRecipient() override = default;
  virtual t_object *getDragReceiver() = 0;
  virtual t_object *getDragReference() = 0;

  bool isInterestedInDragSource(const SourceDetails &) override { return false; }
  void itemDropped(const SourceDetails &) override {}
  bool isInterestedInFileDrag(const juce::StringArray &) override { return false; }
  void filesDropped(const juce::StringArray &, int, int) override {}
  bool isInterestedInTextDrag(const juce::String &) override { return false; }
  void textDropped(const juce::String &, int, int) override {}
  void timerCallback() override {}
};

// least form until the parameter mapping of the view: an overlay that is
// never shown.
class ParameterMappingOverlay : public juce::Component {
 public:
  ParameterMappingOverlay() { setInterceptsMouseClicks(false, false); }
  void enableMapping(bool enabled, t_symbol *kind, juce::Colour colour);
  void updateVisibility(bool) {}
  bool isMappingEnabled() const { return enabled_; }

 private:
  bool enabled_ = false;
};

class PatcherComponent;

namespace zel::patcherview::neighbours {

// least form until i35: a theme colour by name, the fallback when the
// theme has none.
juce::Colour theme_colour(const char *name, juce::Colour fallback);

// least form until i33: the box's rectangle in a view (its presentation
// rectangle when the view is in presentation mode); false without a box.
bool jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *rect);
// least form until i33: the box in front of this one in the patcher's
// order, or null.
t_object *jbox_get_nextobject(t_object *box);
// least form until i33: the patcher's boxes, back-most first.
std::vector<t_object *> patcher_boxes(t_object *patcher);

// least form until i28: a box from an atom: an object atom of the
// patcher's, or a symbol naming a box by scripting name, else by box id.
t_object *jpatcher_boxfromatom(t_object *patcher, t_atom *atom);

// least form until the editing controller: the rectangle enclosing the
// listed boxes (all boxes when count is 0) not hidden in the view; an
// empty patcher gives (0, 0, 0, 0). -1 for a null patcher or output.
long jpatcher_boxspan(t_object *patcher, t_object *view, long count, t_atom *boxes, t_rect *out);
// least form until the editing controller: no box shows a contained view.
bool jboxview_display_containingview(t_object *box);

// least form until the tool windows: the colour panel hears nothing, and a
// workspace restore runs only when a test says so.
void colorpanel_notify_selection_changed(PatcherComponent *canvas);
long zelworkspace_inside_restore();
void set_inside_restore_for_testing(bool inside);

// least form until the application's "buffercordstoimage": off.
bool buffer_cords_to_image();

// The host colour table's entry 42, "freeze_color".
juce::Colour freeze_colour();

// Defines a preference through the application's service table.
t_object *preferences_define(const char *name, const char *type, const char *label, const char *category,
                             method get, method set);


// least form until i51: the graphics context a view is painting with, set
// by the painting view around its paint and null outside it.
t_jgraphics *patcherview_get_jgraphics(t_object *view);
void patcherview_set_jgraphics(t_object *view, t_jgraphics *g);

// least form until the patcher animator: one animator per patcher, made on
// first use, that calls each task's object "animate" (record, finished,
// progress) every 33 ms on the main thread until the task's duration has
// passed; it goes when its last task ends.
t_object *jpatcheranimator_get(t_object *patcher);
void jpatcheranimator_addtask(t_object *animator, t_object *owner, void *record, double duration);
void jpatcheranimator_canceltasks(t_object *animator, t_object *owner);
// The animators' tick, as their clocks run it (for tests that drive time).
void jpatcheranimator_tick_all();

// least form until the watchpoint tools: a watch tap on an outlet, with an
// id (the requested one when free, else the lowest free one below 1000) and
// flags; freeing it removes it.
t_object *wiretap_new(void *outlet, t_object *source, t_object *destination, t_object *inlet, t_object *patcher,
                      t_object *cord, long id, long flags);
void wiretap_remove(t_object *tap);
long wiretap_get_id(t_object *tap);
long wiretap_get_flags(t_object *tap);
void wiretap_set_flags(t_object *tap, long flags);

}  // namespace zel::patcherview::neighbours
