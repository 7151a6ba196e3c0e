// The least forms of dataview_neighbours_internal.h.
#include "dataview/dataview_neighbours_internal.h"

namespace zel::dataview::neighbours {

juce::Component *photogrid_new(t_object *, t_object *, t_object *) { return new juce::Component("photogrid"); }

void photogrid_refresh(juce::Component *) {}

}  // namespace zel::dataview::neighbours
