// What the canvas needs of parts of the system that are not built yet, each
// in its least form (patcherview_neighbours*.cpp). When the part arrives its
// body replaces the least form here; callers stay as they are.
//
//   deferred painting      the limit of deferred paint rectangles is kept;
//                          no window peer reads it
//   keys and focus         which box views take keys and focus, and how a
//                          key reaches the box's object
//   hover tracking         a point on a box's frame zone
//   reference pages        no class has reference information
#pragma once

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcheredit/jboxview.h"
#include "patcherview/ZoomableComponent.h"
#include "uikit/DragRecipient.h"
#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/jpatcher_bulk.h"
#include "zel/host/refpage_hooks.h"
#include "zel/zel_types.h"

#include "patcherview/AlignmentGuideComponent.h"

#include "patcherview/ParameterMappingOverlay.h"

class PatcherComponent;
class PatcherFrameComponent;

namespace zel::patcherview::neighbours {

// least form until the toolkit's peer patch: the desktop-wide limit of
// deferred paint rectangles is kept here, and no peer reads it yet.
void set_max_deferred_paint_rects(int n);
int max_deferred_paint_rects();
}  // namespace zel::patcherview::neighbours

class BoxComponent;

namespace zel::patcherview::neighbours {

// least form until the canvas's keys and focus: a box is operated for keys
// and focus while the view is locked, the box is in use or an unlocked
// interaction runs.
bool canvas_mouse_operated(PatcherComponent &canvas, BoxComponent *box);
// least form until the canvas's keys and focus: a box view takes keys and
// focus exactly when it is operated as above; a key goes to an object's
// method for the selector with (view, key code, modifier bits with the
// repeat flag, character), between "keymessage_begin" and
// "keymessage_end" notifications of the view.
bool canvas_send_key(PatcherComponent &canvas, t_object *object, const juce::KeyPress &key, t_symbol *selector);
}  // namespace zel::patcherview::neighbours

#include "patcherview/SizingHandle.h"

namespace zel::patcherview::neighbours {

// least form until the canvas's hover tracking: a press-free point on the
// box's frame zone (within 3 units of its edge).
bool canvas_hover_on_frame(PatcherComponent &canvas, BoxComponent *box, const juce::MouseEvent &e);

// The class's reference information, through the documentation's bound
// look-up (none while nothing is bound).
inline t_object *refpage_class_info(t_symbol *cls, t_symbol *space) { return refpagehooks::classInfo(space, cls); }

}  // namespace zel::patcherview::neighbours

class PatchlineComponent;
class PatchlineHandleComponent;
#include "patcherview/InspectorButtonComponent.h"

#include "patcherview/DragoverFeedbackBadgeComponent.h"

