// Named semaphores over the platform's (sysipc_posix.cpp).

#include "kernel/sys/sysprocess_internal.h"

using namespace zel::sysipc;

namespace {

t_syssem handleOf(void *sem) { return static_cast<t_syssem>(sem); }

}  // namespace

extern "C" {

// The third argument is ignored. On failure *sem is left null, provided sem itself is not null.
long syssem_create(t_syssem *sem, const char *name, long, long value) {
  if (!sem) return -1;
  *sem = nullptr;
  // Checked before the cast to unsigned: 2147483647 is accepted, 2147483648 is refused.
  if (!name || value < 0 || value > (long)0x7fffffff) return -1;
  *sem = handleOf(semCreate(name, (unsigned)value));
  return *sem ? 0 : -1;
}

long syssem_open(t_syssem *sem, const char *name) {
  if (!sem) return -1;
  *sem = name ? handleOf(semOpen(name)) : nullptr;
  return *sem ? 0 : -1;
}

// Closing a null handle counts as success, whereas wait, trywait and post return -1 for one.
long syssem_close(t_syssem sem) { return !sem || semClose(sem) ? 0 : -1; }
long syssem_wait(t_syssem sem) { return sem && semWait(sem) ? 0 : -1; }
long syssem_trywait(t_syssem sem) { return sem && semTryWait(sem) ? 0 : -1; }
long syssem_post(t_syssem sem) { return sem && semPost(sem) ? 0 : -1; }

}  // extern "C"
