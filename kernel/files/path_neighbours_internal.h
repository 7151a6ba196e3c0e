// What the path code needs of parts of the system that are not built yet,
// each in its least form (path_neighbours.cpp). When the part arrives, its
// body replaces the least form here; callers stay as they are. What the path
// code takes from built parts is in path_links_internal.h.
//
//   packages                 none beyond ".zlo" and ".component"
#pragma once

#include "kernel/files/pathobject_internal.h"

namespace zel::files::neighbours {

// least form until the format table lists packages: no folder is a package
// beyond the suffixes the file reference knows (".zlo", ".component").
bool fileformat_ispackage(FileRef &ref, t_fourcc &type);

}  // namespace zel::files::neighbours
