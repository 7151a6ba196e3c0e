// Least forms of the patcher view and canvas for the toolkit: until box
// views, canvases and the view object exist there is nothing to find.
#include "uikit/uikit_neighbours_internal.h"

namespace zel::uikit::neighbours {

t_object *jbox_get_patcher(t_object *) { return nullptr; }
t_object *jpatcher_get_firstview(t_object *) { return nullptr; }
t_object *patcherview_get_nextview(t_object *) { return nullptr; }
bool patcherview_canvas_to_screen(t_object *, double, double, long *, long *) { return false; }
bool jbox_get_rect_for_view(t_object *, t_object *, t_rect *) { return false; }
t_object *box_object_of_component(juce::Component *) { return nullptr; }
t_object *patcher_of_content_component(juce::Component *) { return nullptr; }

}  // namespace zel::uikit::neighbours
