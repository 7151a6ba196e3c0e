// The key layout's test seam. Included by tests and by
// parameter_map_keylayout_xkb.cpp only.
#pragma once

namespace zel::mapping {

// Forgets the tables so the next question builds them again.
void parameter_map_keylayout_reset();

}  // namespace zel::mapping
