// Test hooks of the kernel allocator. Not part of the host API.
#pragma once

#include <cstdint>

namespace zel::sysmem {

// Makes the next `count` system allocations of this layer fail, so tests can
// show that a failure leaves every structure as it was. 0 turns it off.
void failNextAllocations(int count);

}  // namespace zel::sysmem
