// The object registry's test seam. Included by tests and by
// object_register.cpp only.
#pragma once

namespace zel::registration {

// Whether the pointer map holds the object.
bool inPointerMap(void *x);

}  // namespace zel::registration
