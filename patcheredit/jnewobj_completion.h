// The object box's text services for its completion list ("tokenmode",
// "replacenametext"), added to the class "newobj" by the box hook.
#pragma once

#include "zel/zel.h"

namespace zel::patcheredit {

void addObjectBoxCompletion(t_class *c);

}  // namespace zel::patcheredit
