// The object box's services for its completion list ("autocompletion",
// "autocompletion_query", "tokenmode", "replacenametext"), added to the class
// "newobj" by the box hook.
#pragma once

#include "zel/zel.h"

namespace zel::patcheredit {

void addObjectBoxCompletion(t_class *c);

}  // namespace zel::patcheredit
