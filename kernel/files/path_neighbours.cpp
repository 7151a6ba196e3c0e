// Least forms of the parts the path code calls that are not built yet (see
// path_neighbours_internal.h).

#include "kernel/files/path_neighbours_internal.h"

namespace zel::files::neighbours {

bool fileformat_ispackage(FileRef &, t_fourcc &type) {
  type = 0;
  return false;
}

}  // namespace zel::files::neighbours
