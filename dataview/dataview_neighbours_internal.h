// What the data view needs of parts not built yet, each in its least form
// (dataview_neighbours.cpp). When a part arrives its body replaces the least
// form here; callers stay as they are. What the data view takes from built
// parts is in dataview_links_internal.h.
//
//   drag-list photo grid   an empty component that shows nothing
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

namespace zel::dataview::neighbours {

// least form until the drag list's photo grid: an empty component (the
// caller owns it) that shows nothing; refreshing it does nothing.
juce::Component *photogrid_new(t_object *draglist, t_object *client, t_object *view);
void photogrid_refresh(juce::Component *grid);

}  // namespace zel::dataview::neighbours
