// The name table's part in installing a plug-in class. Not part of the host
// API.
#pragma once

#include "zel/nametab.h"

namespace zel::nametab {

// Adds every object name listed for the file (its plug-in suffix dropped)
// as an alias of the class being set up (nametab_makealias). The loader
// calls it before the class is installed.
void aliasListedNames(t_symbol *file);

}  // namespace zel::nametab
