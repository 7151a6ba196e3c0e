// The target flags the program started the kernel with (s_zel_target_flags):
// the editor paths of the message debugger and the outlet cache act only
// with 0x01 or 0x20. 0 until kernel start-up sets them.
#pragma once

namespace zel::core {

long targetFlags();
void setTargetFlags(long flags);

}  // namespace zel::core
