// What the mapping code takes from the parts around it.

#include "parameters/mapping/parameter_map_links_internal.h"

#include "zel/host/jpatcher.h"

namespace zel::mapping::links {

long in_zeltilde(t_object *patcher) { return patcher ? ::jpatcher_is_in_zeltilde(patcher) : 0; }

}  // namespace zel::mapping::links
