// The message debugger's state, which the application's alerts and
// main-thread handlers read and set (never included by plug-ins or by
// zel/zel.h).
#pragma once

#include <atomic>

namespace zel::msgdebug {

// g_zel_trace, g_msg_debug_wantabort, g_msg_debug_intraceloop and the
// other debugger bytes.
struct State {
  std::atomic<char> trace{0};
  std::atomic<char> stepping{0};
  std::atomic<char> wantAbort{0};
  std::atomic<char> inTraceLoop{0};
  std::atomic<char> ignoreBreaks{0};
  std::atomic<char> autoStep{0};
  std::atomic<long> autoStepInterval{2000};
  std::atomic<long> nextStepTime{0};
  // g_zel_quit: the application is quitting.
  std::atomic<char> quitting{0};
};
// Constant-initialised, so the check on every delivery is one load; named
// plainly so that the outlets' short road can read its first byte by name.
extern State g_state asm("zel_msgdebug_state");
inline State &state() { return g_state; }

inline bool tracing() { return g_state.trace.load(std::memory_order_relaxed) != 0; }

}  // namespace zel::msgdebug
