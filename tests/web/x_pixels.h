// Pixels of a foreign X window (a JUCE snapshot does not hold them).
#pragma once

#include <cstdint>

namespace zel::test::web {
// The window's pixel as opaque ARGB, 0 when it cannot be read.
uint32_t windowPixel(unsigned long window, int x, int y);
}  // namespace zel::test::web
