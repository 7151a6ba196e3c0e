// The compressed patcher text's test seam. Included by tests and by
// compression.cpp only.
#pragma once

#include <cstddef>

namespace zel::compression {

// The most bytes one decompression may inflate to; 0 puts back the default
// (1 GiB).
void setInflateLimit(size_t bytes);

}  // namespace zel::compression
