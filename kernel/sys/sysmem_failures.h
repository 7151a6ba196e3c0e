// The allocator's count of failed allocations, for readers that tell a
// failure for want of memory from bad input. Not part of the host API.
#pragma once

namespace zel::sysmem {

// The system allocations that failed on the calling thread so far.
unsigned long failedAllocations();

}  // namespace zel::sysmem
