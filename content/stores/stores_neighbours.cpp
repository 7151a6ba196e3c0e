// Least forms of what the content stores need from parts not built yet.

#include "content/stores/stores_neighbours_internal.h"

namespace zel::stores::neighbours {

std::string patcherview_exportimage_base64(t_object *, t_object *, const std::vector<t_object *> &) { return ""; }

}  // namespace zel::stores::neighbours
