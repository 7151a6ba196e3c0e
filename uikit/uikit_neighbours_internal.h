// What the toolkit needs of parts of the system that are not built yet, each
// in its least form (uikit_neighbours.cpp). When the part arrives, its body
// replaces the least form here; callers stay as they are.
//
//   patcher views and canvases   none exist: no views, no box views
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::uikit::neighbours {

// The patcher that holds a box, or null.
t_object *jbox_get_patcher(t_object *box);
// A patcher's first view and the view after a view, or null.
t_object *jpatcher_get_firstview(t_object *patcher);
t_object *patcherview_get_nextview(t_object *view);
// The screen position of a canvas point of a view; false when the view
// cannot say.
bool patcherview_canvas_to_screen(t_object *view, double cx, double cy, long *sx, long *sy);
// The box's rectangle in a view (its presentation or patching rectangle);
// false when it has none.
bool jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *rect);
// The object of a box view, or null when the component is no box view.
t_object *box_object_of_component(juce::Component *c);
// The patcher whose canvas holds the component, or null.
t_object *patcher_of_content_component(juce::Component *c);

}  // namespace zel::uikit::neighbours

// The Clue window and its texts (not built yet): the texts tests set are
// answered, the last text written is kept.
namespace zel::uikit::neighbours {
// The title and text of the Clue entry, or false when there is none.
bool jclue_getmessage(t_symbol *category, t_symbol *name, t_symbol **title, t_symbol **text);
void jclue_writetext(long kind, const char *title, const char *text);
void jclue_clear();
void setClueMessage(t_symbol *category, t_symbol *name, t_symbol *title, t_symbol *text);
// What the Clue window shows now (empty texts when cleared).
std::pair<std::string, std::string> clueShown();
}  // namespace zel::uikit::neighbours
