// What packages need of parts not built yet, in least forms. Deferred
// installs and removals wait for the install operations: each answers -1, so
// the "packages_install" folder stays in place and nothing deferred is lost.
#pragma once

#include "zel/zel.h"

namespace zel::packages::neighbours {

inline long packages_remove_deferred(t_symbol *) { return -1; }
inline long packages_install_deferred(t_symbol *) { return -1; }

}  // namespace zel::packages::neighbours
