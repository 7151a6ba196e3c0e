// The allocator's test seam: planned allocation failures and the count of
// live blocks, so tests can show that a failure leaves every structure as it
// was and frees what it made. Included by tests and by sysmem.cpp only.
#pragma once

namespace zel::sysmem {

// Planned failures hit only the calling thread's allocations.
// Makes the next `count` system allocations of this layer fail. 0 turns it
// off.
void failNextAllocations(int count);
// Lets `skip` system allocations through and makes the next one fail, so
// tests can fail each step of a longer operation in turn; -1 turns it off.
// Answers the count it replaces: -1 once the planned failure has happened.
int failAllocationAfter(int skip);
// The pointer blocks and handles allocated and not yet freed.
long long liveAllocations();

}  // namespace zel::sysmem
