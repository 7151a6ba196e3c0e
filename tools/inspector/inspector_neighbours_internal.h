// What the inspector box takes of the inspector controller until it lands:
// the controller's show-header setting.
#pragma once

#include "zel/zel_types.h"

namespace zel::inspector::neighbours {

// The owning controller's "showheader" answer when it has one; the column
// header shows otherwise (the controller's setting starts on).
bool controllerShowsHeader(t_object *controller);

}  // namespace zel::inspector::neighbours
