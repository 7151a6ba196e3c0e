// What projects and dependency lists share beside their own files.
// Main thread only.
#pragma once

#include "zel/zel.h"

namespace zel::projects::links {

// Evaluates a file-usage list with "#CX" bound to the collector; the
// previous binding comes back afterwards, so collections may nest.
void evalFileUsage(t_binbuf *list, t_object *collector);

}  // namespace zel::projects::links
