// The tab bar's drag callback: called once when a press on a tab has moved
// more than 2 pixels, with the tab's name and its left edge in the box, and
// again on the release with a null name.
#pragma once

#include "zel/zel_types.h"

namespace zel::inspector {

using TabDragFunction = void (*)(void *data, t_object *tabbox, t_symbol *name, double inset);

}  // namespace zel::inspector
