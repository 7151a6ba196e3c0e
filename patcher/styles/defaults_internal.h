// What the defaults object's files share: the folder of saved sets and the
// inspector's hooks of the class.
#pragma once

#include "zel/class.h"

namespace zel::styles {

// The support folder's "default-settings", found once; 0 without it.
short skinFolder();
// Sets the folder of saved sets (a fixture's copy in tests).
void setSkinFolder(short path);
void addInspectorHooks(t_class *c);

}  // namespace zel::styles
