// Named shared memory: a record of the mapping over the platform's objects
// (sysipc_posix.cpp).

#include "kernel/sys/sysprocess_internal.h"
#include "zel/sysmem.h"

using namespace zel::sysipc;

// size is the mapped length, which closing needs again to unmap the same range.
struct _sysshmem {
  int64_t size;
  void *address;
  int64_t fd;
};

extern "C" {

// A positive size goes to shmCreate, and zero opens an existing object by name. *mem stays null
// unless every step succeeds.
long sysshmem_alloc(t_sysshmem *mem, const char *name, t_ptr_size size, long flags) {
  if (!mem) return -1;
  *mem = nullptr;
  if (!name || size < 0) return -1;
  bool readOnly = flags & SYSSHMEM_READONLY;
  int fd = size > 0 ? shmCreate(name, (uint64_t)size, readOnly) : shmOpen(name, readOnly);
  if (fd < 0) return -1;
  // The size is asked of the object rather than taken from the caller, since an open passes 0. A
  // result of zero or less counts as failure.
  int64_t mapped = shmSize(fd);
  void *address = mapped > 0 ? shmMap(fd, (uint64_t)mapped, readOnly) : nullptr;
  auto *x = address ? static_cast<t_sysshmem>(sysmem_newptrclear(sizeof(_sysshmem))) : nullptr;
  // Reached when either the mapping or the record failed; only a mapping that was made is undone,
  // then the descriptor is closed.
  if (!x) {
    if (address) shmUnmap(address, (uint64_t)mapped);
    shmCloseFd(fd);
    return -1;
  }
  x->size = mapped;
  x->address = address;
  x->fd = fd;
  *mem = x;
  return 0;
}

long sysshmem_open(t_sysshmem *mem, const char *name, long flags) { return sysshmem_alloc(mem, name, 0, flags); }

// The record is freed even when unmapping or closing fails, so the handle must not be used again
// after a -1.
long sysshmem_close(t_sysshmem mem) {
  if (!mem) return -1;
  bool ok = shmUnmap(mem->address, (uint64_t)mem->size);
  if (mem->fd != 0 && !shmCloseFd((int)mem->fd)) ok = false;
  sysmem_freeptr(mem);
  return ok ? 0 : -1;
}

t_ptr_size sysshmem_getsize(t_sysshmem mem) { return mem ? (t_ptr_size)mem->size : 0; }

void *sysshmem_getptr(t_sysshmem mem) { return mem ? mem->address : nullptr; }

}  // extern "C"
