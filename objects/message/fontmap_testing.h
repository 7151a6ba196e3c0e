// The font map's test seam. Included by tests and by fontmap.cpp only.
#pragma once

#include "zel/zel.h"

namespace zel::message {

// The font map's lists of {name, substitute, generic} entries (saved: the
// ones written to the file).
t_linklist *fontmapList(bool saved);

}  // namespace zel::message
