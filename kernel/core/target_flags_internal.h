// The target flags the program started the kernel with (s_zel_target_flags):
// the editor paths of the message debugger and the outlet cache act only
// with 0x01 or 0x20. 0 until kernel start-up sets them.
#pragma once

#include <atomic>

namespace zel::core {

extern std::atomic<long> g_targetFlags;
inline long targetFlags() { return g_targetFlags.load(std::memory_order_relaxed); }
void setTargetFlags(long flags);

}  // namespace zel::core
