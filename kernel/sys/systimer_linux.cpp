// The timer's host clock on Linux: CLOCK_MONOTONIC, which never jumps with
// the wall clock.

#include <ctime>

#include "kernel/sys/systimer_internal.h"

namespace zel::systimer {

int64_t hostNanoseconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace zel::systimer
