// Helpers shared by the content stores (collections, snippets, prototypes
// and the object categories). Their test seam is stores_testing.h.
#pragma once

#include <cstdint>
#include <vector>

#include "zel/zel.h"

namespace zel::stores {

constexpr t_fourcc fourcc(const char *t) {
  return (t_fourcc)(((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
                    ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3]);
}

// False (with one warning naming the caller) for a collection name that
// would reach outside its folder as a file name.
bool collectionNameIsSafe(t_symbol *name, const char *what);

}  // namespace zel::stores
