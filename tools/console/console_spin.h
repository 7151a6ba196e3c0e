// Taking a lock that posting threads share: a short critical section is
// usually free again within a few hundred cycles, so a poster tries for a
// while before it sleeps in the kernel (a system call each way, and
// JUCE's critical sections hand over through the kernel's
// priority-inheritance path).
#pragma once

#include <mutex>

#include <juce_core/juce_core.h>

namespace zel::console {

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

template <typename Lock>
void lockSpinning(Lock &lock) {
  constexpr int kTries = 256;
  for (int i = 0; i < kTries; ++i) {
    if (lock.try_lock()) return;
    spinPause();
  }
  lock.lock();
}

// A juce::CriticalSection with the std lockable names, for lockSpinning.
struct CriticalSectionLockable {
  const juce::CriticalSection &section;
  bool try_lock() { return section.tryEnter(); }
  void lock() { section.enter(); }
  void unlock() { section.exit(); }
};

// Holds a critical section for a scope, taken with lockSpinning.
class SpinningScopedLock {
 public:
  explicit SpinningScopedLock(const juce::CriticalSection &section) : lockable_{section} {
    lockSpinning(lockable_);
  }
  ~SpinningScopedLock() { lockable_.unlock(); }
  SpinningScopedLock(const SpinningScopedLock &) = delete;
  SpinningScopedLock &operator=(const SpinningScopedLock &) = delete;

 private:
  CriticalSectionLockable lockable_;
};

}  // namespace zel::console
