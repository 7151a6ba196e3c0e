// The Linux side of the thread layer: thread names, stack bounds and the
// real-time policy that stands for the time-constraint policy elsewhere.
//
// Real time is SCHED_FIFO where the system permits it; where it does not
// (no CAP_SYS_NICE, no RLIMIT_RTPRIO) the thread keeps normal priority and
// the call still succeeds, since the program runs correctly either way.

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/sys/systhread_internal.h"
#include "zel/post.h"

namespace {

// The platform keeps 15 characters and the terminating zero.
constexpr size_t kNameBytes = 16;
// Below the kernel's threaded interrupt handlers (50), so devices are still
// served while the timer or audio thread spins.
constexpr int kRealtimePriority = 40;
// What an unlimited stack limit counts as: the usual default soft limit.
constexpr size_t kUnlimitedStackBytes = 8u << 20;
constexpr double kMaxNanosecondsAsDouble = 18446744073709549568.0;  // largest double below 2^64

std::atomic<bool> g_toldNoRealtime{false};

}  // namespace

namespace zel::systhread {

bool currentStackBounds(StackBounds *out) {
  if (!out) return false;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
  void *addr = nullptr;
  size_t size = 0;
  int err = pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  if (err != 0 || !addr || size == 0) return false;
  char *high = static_cast<char *>(addr) + size;
  if (gettid() == getpid()) {
    // The initial thread's stack grows on demand up to the soft limit,
    // which the platform already applies; without a limit it reports the
    // whole gap below the stack.
    rlimit lim;
    if (getrlimit(RLIMIT_STACK, &lim) == 0 && lim.rlim_cur == RLIM_INFINITY &&
        size > kUnlimitedStackBytes) {
      size = kUnlimitedStackBytes;
    }
  }
  out->low = high - size;
  out->size = size;
  return true;
}

}  // namespace zel::systhread

extern "C" {

void systhread_set_name(const char *name) {
  if (!name) return;
  char shortName[kNameBytes];
  std::strncpy(shortName, name, kNameBytes - 1);
  shortName[kNameBytes - 1] = '\0';
  pthread_setname_np(pthread_self(), shortName);
}

t_atom_ulong milliseconds_to_nanoseconds(double ms) {
  double ns = ms * 1000000.0;
  if (!(ns > 0.0)) return 0;
  if (ns >= kMaxNanosecondsAsDouble) return (t_atom_ulong)kMaxNanosecondsAsDouble;
  return (t_atom_ulong)ns;
}

long mach_set_realtime(t_atom_ulong, t_atom_ulong, t_atom_ulong) {
  // The period, computation and constraint have no counterpart in SCHED_FIFO.
  sched_param param;
  std::memset(&param, 0, sizeof param);
  param.sched_priority = kRealtimePriority;
  int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  if (err == 0) return 0;
  if (err == EPERM) {
    if (!g_toldNoRealtime.exchange(true)) {
      cpost("mach_set_realtime: real-time scheduling not permitted, using normal priority\n");
    }
    return 0;
  }
  std::fputs("set_realtime() failed.\n", stdout);
  std::fflush(stdout);
  return -1;
}

void mach_dump_realtime_constraints(const char *) {}

}  // extern "C"
