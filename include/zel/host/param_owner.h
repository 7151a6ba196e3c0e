// What the owner's side of a parameter offers the rest of the program: whether
// a parameter attribute shows for the record (the parameters window greys
// the others). Never included by plug-ins. Main thread only.
#pragma once

#include "zel/host/param_object.h"

namespace zel::parameters {

long param_object_display_enabled(t_param_object *x, t_symbol *name);

}  // namespace zel::parameters
