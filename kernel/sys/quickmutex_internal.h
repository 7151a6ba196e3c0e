// A mutex for locks held a few steps at a time and seldom contended, such
// as a list's: taking it and giving it back when free costs one atomic
// operation each and no call, where a system mutex costs a call and its own
// checks. A thread that finds it held sleeps in the system until woken.
#pragma once

#include <atomic>

namespace zel::sys {

class QuickMutex {
 public:
  QuickMutex() = default;
  QuickMutex(const QuickMutex &) = delete;
  QuickMutex &operator=(const QuickMutex &) = delete;

  void lock() noexcept {
    int seen = kFree;
    if (!state_.compare_exchange_strong(seen, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
      lockContended(seen);
  }
  bool try_lock() noexcept {
    int seen = kFree;
    return state_.compare_exchange_strong(seen, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void unlock() noexcept {
    if (state_.fetch_sub(1, std::memory_order_release) != kHeld) unlockContended();
  }

 private:
  // Held with waiters: the holder wakes one when it lets go.
  static constexpr int kFree = 0, kHeld = 1, kWaited = 2;
  void lockContended(int seen) noexcept;
  void unlockContended() noexcept;
  std::atomic<int> state_{kFree};
};

}  // namespace zel::sys
