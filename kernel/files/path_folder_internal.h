// The whole file reference of a listing's next item, for kernel code that
// works below names and types.
#pragma once

#include "kernel/files/pathobject_internal.h"
#include "zel/path_folder.h"

namespace zel::files {

// Copies the next item out (no type is computed). 1, or 0 when none is left.
short path_foldernextfileref(t_folderstate *x, FileRef &out);

}  // namespace zel::files
