// The waiting half of QuickMutex: a futex on the state word.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "kernel/sys/quickmutex_internal.h"

namespace zel::sys {
namespace {

int *word(std::atomic<int> &state) { return reinterpret_cast<int *>(&state); }

}  // namespace

static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex waits on the state word itself");

void QuickMutex::lockContended(int seen) noexcept {
  // Mark the mutex waited for, then sleep while it stays held that way.
  if (seen != kWaited) seen = state_.exchange(kWaited, std::memory_order_acquire);
  while (seen != kFree) {
    syscall(SYS_futex, word(state_), FUTEX_WAIT_PRIVATE, kWaited, nullptr, nullptr, 0);
    seen = state_.exchange(kWaited, std::memory_order_acquire);
  }
}

void QuickMutex::unlockContended() noexcept {
  state_.store(kFree, std::memory_order_release);
  syscall(SYS_futex, word(state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace zel::sys
