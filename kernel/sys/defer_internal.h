// What the scheduler's purge needs to know of deferred and scheduled calls.
// Not part of the host API.
#pragma once

#include "zel/defer.h"
#include "zel/qelem.h"

// Kernel start-up's step "defer_init".
void defer_init(void);

namespace zel::defer {

// True when the element runs a deferred call; its argument is the record
// (an object whose destructor frees the call and the element).
bool isDeferredCall(const t_qelem *q);

// True when a clock with this function runs a scheduled call; its argument
// is the record (an object whose destructor frees the call and the clock).
bool isScheduledCall(method clockFn);

}  // namespace zel::defer
