// The Watchpoints window's box and patcher, for the window's own tests.
#pragma once

#include "zel/zel_types.h"

namespace zel::tools::wiretap {

// The current viewer box, its data view and the window's patcher (null
// when there is none).
t_object *currentViewer();
t_object *viewerDataview(t_object *viewer);
t_object *windowPatcher();

}  // namespace zel::tools::wiretap
