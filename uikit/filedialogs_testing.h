// The file dialogs' test seam: stand-in panels, and back to a new run.
// Included by tests and by fileutils.cpp only.
#pragma once

#include "uikit/fileutils_internal.h"

namespace zel::uikit::filedialogs {

// Puts these panels in place of the real ones (null: the real ones again).
void setPanels(const Panels *panels);
// Forgets settings and memory.
void reset();

}  // namespace zel::uikit::filedialogs
