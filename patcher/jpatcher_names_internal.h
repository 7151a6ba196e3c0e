// What the name files share with the rest of the patcher.
#pragma once

#include "zel/symbol.h"

namespace zel::patcher {

// The name when taken() says it is free, else the first free "name[N]";
// the text is built in 512 bytes and a long name is cut to leave room.
t_symbol *uniqueName(t_symbol *name, bool (*taken)(t_symbol *name, void *arg), void *arg);

}  // namespace zel::patcher
