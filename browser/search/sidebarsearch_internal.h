// What the sidebar search's files share: the script runner box.
#pragma once

#include "zel/zel.h"

namespace zel::search {

// Registers "node.script" in the box name space (once).
void nodescript_initclass();

}  // namespace zel::search
