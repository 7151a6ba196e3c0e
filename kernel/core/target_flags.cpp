// The kernel's target flags, set once at start-up and read by any thread.

#include "kernel/core/target_flags_internal.h"

#include <atomic>

namespace zel::core {

std::atomic<long> g_targetFlags{0};

void setTargetFlags(long flags) { g_targetFlags.store(flags, std::memory_order_relaxed); }

}  // namespace zel::core
