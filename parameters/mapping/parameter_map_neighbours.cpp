// What the mapping code takes from the parts around it.

#include "parameters/mapping/parameter_map_neighbours_internal.h"

#include "zel/host/jpatcher.h"

namespace zel::mapping::neighbours {

long in_zeltilde(t_object *patcher) { return patcher ? ::jpatcher_is_in_zeltilde(patcher) : 0; }

}  // namespace zel::mapping::neighbours
