// The hooks the application sets in the project object at start-up (the
// content folder sees no tools), which it offers the rest of the program
// but not plug-ins (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/zel_types.h"

namespace zel::projects {

// Shows the inspector of the target (the project window's item inspector).
using InspectorHook = void (*)(t_object *target);
void setInspectorHook(InspectorHook hook);

}  // namespace zel::projects
