// Kernel-side calls of the thread layer. Not part of the host API.
#pragma once

#include <cstddef>

#include "zel/systhread.h"

namespace zel::systhread {

// Kernel start-up calls this on its own thread: from then on that thread is
// the main thread. Until then the thread that loaded the library counts.
void markMainThread();

// The scheduler marks a thread that polls it off the main thread; the mark
// is never cleared.
void markTimerThread();

// A key like systhread_key_create's, for kernel records that must be
// released when their thread ends: release(value) runs on the ending thread
// for each non-null value (threads of any origin, not only ours).
long keyCreateWithRelease(t_systhread_key *key, void (*release)(void *));

// The calling thread's stack: its lowest address and its size. The main
// thread's size is the soft stack limit (8 MiB when unlimited). False when
// the platform cannot tell.
struct StackBounds {
  char *low = nullptr;
  size_t size = 0;
};
bool currentStackBounds(StackBounds *out);

// A recursive mutex made in memory its owner keeps (kPlacedMutexBytes
// bytes, aligned as a pointer), for records that hold their own lock
// instead of a block of its own; used as any t_systhread_mutex, ended with
// endPlacedMutex (never systhread_mutex_free). Null when it cannot be made.
constexpr size_t kPlacedMutexBytes = 40;
t_systhread_mutex placeRecursiveMutex(void *at);
void endPlacedMutex(t_systhread_mutex mutex);

// The linear maps between portable priorities (-30..30) and a policy's
// range [min, max].
int portableToPlatformPriority(long portable, int min, int max);
long platformToPortablePriority(int platform, int min, int max);

}  // namespace zel::systhread
