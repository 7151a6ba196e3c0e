// Guarded pointer blocks and relocatable handles.
//
// A pointer block is one allocation of size + 16 bytes: {size, guard} then the
// caller's bytes. The guard reads "GOOD" while the block lives and is cleared
// on release, so a stale or foreign pointer is reported instead of freed.
// Handles are a master-pointer record; the handle is the address of the
// record's first field and never moves, while the contents may.

#include "zel/sysmem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_failures.h"
#include "kernel/sys/sysmem_testing.h"
#include "kernel/sys/threadcount_internal.h"
#include "zel/post.h"

namespace {

constexpr int64_t kGuard = 0x474F4F44;  // "GOOD" as a big-endian four-character code
constexpr unsigned char kLockedBit = 0x80;
// Cleared blocks from this size on come from calloc: glibc serves them with
// fresh mappings (or fresh heap) that are zero already, so their pages are
// not written until used. Smaller ones are cleared here, since glibc's
// calloc passes by its per-thread cache of small blocks.
constexpr size_t kCallocFrom = 128 * 1024;

struct BlockHeader {
  int64_t size;
  int64_t guard;
};
static_assert(sizeof(BlockHeader) == 16, "plug-ins read the block header");

// Records of relocatable blocks: t_handle points at `data`.
struct HandleRecord {
  char *data;
  int64_t size;
  unsigned char state;
};

// Allocations to fail, for tests.
std::atomic<int> g_failCount{0};
// Allocations let through before one fails; -1 when none is planned.
std::atomic<int> g_failAfter{-1};
// Planned failures hit only the thread that planned them: the other threads
// of a test program (watchers, workers, the scheduler) allocate as usual.
std::atomic<std::thread::id> g_failThread{};

bool failurePlanned() {
  return g_failAfter.load(std::memory_order_relaxed) >= 0 || g_failCount.load(std::memory_order_relaxed) > 0;
}

bool injectedFailure() {
  if (!failurePlanned()) return false;
  if (std::this_thread::get_id() != g_failThread.load()) return false;
  int skip = g_failAfter.load(std::memory_order_relaxed);
  while (skip >= 0) {
    if (g_failAfter.compare_exchange_weak(skip, skip - 1)) return skip == 0;
  }
  int n = g_failCount.load(std::memory_order_relaxed);
  while (n > 0) {
    if (g_failCount.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

thread_local unsigned long t_failedAllocations = 0;

void *counted(void *p) {
  if (!p) ++t_failedAllocations;
  return p;
}

void *systemAlloc(size_t bytes) { return counted(injectedFailure() ? nullptr : std::malloc(bytes)); }

void *systemCalloc(size_t bytes) { return counted(injectedFailure() ? nullptr : std::calloc(1, bytes)); }

void *systemRealloc(void *p, size_t bytes) { return counted(injectedFailure() ? nullptr : std::realloc(p, bytes)); }

BlockHeader *headerOf(void *ptr) { return static_cast<BlockHeader *>(ptr) - 1; }

HandleRecord *recordOf(t_handle h) { return reinterpret_cast<HandleRecord *>(h); }

BlockHeader *started(BlockHeader *header, t_ptr_size size, bool clear) {
  header->size = size;
  header->guard = kGuard;
  zel::threadcount::add(zel::threadcount::kBlocks, 1);
  if (clear) std::memset(header + 1, 0, (size_t)size);
  return header + 1;
}

// A block of the system allocator: cleared large blocks come from calloc.
__attribute__((noinline)) void *newSystemBlock(t_ptr_size size, bool clear) {
  if (size <= 0) return nullptr;
  const size_t bytes = sizeof(BlockHeader) + (size_t)size;
  const bool zeroed = clear && bytes >= kCallocFrom;
  auto *header = static_cast<BlockHeader *>(zeroed ? systemCalloc(bytes) : systemAlloc(bytes));
  if (!header) {
    cpost("sysmem_newptr: unable to allocate block of size %d!\n", (int)size);
    return nullptr;
  }
  return started(header, size, clear && !zeroed);
}

// While a region is open on this thread the block is carved from its
// chunk; one too large for a chunk, with no chunk to be had, or made while
// a test plans a failure, is the system's.
inline void *newBlock(t_ptr_size size, bool clear) {
  zel::sysmem::detail::ThreadBlocks &t = zel::sysmem::detail::t_blocks;
  if (t.regions > 0 && size > 0 && !failurePlanned())
    if (void *room = zel::sysmem::detail::carve(t, sizeof(BlockHeader) + (size_t)size))
      return started(static_cast<BlockHeader *>(room), size, clear);
  return newSystemBlock(size, clear);
}

void *resizeBlock(void *ptr, t_ptr_uint newsize, bool clearGrowth) {
  int64_t oldsize = ptr ? headerOf(ptr)->size : 0;
  if (newsize == 0) {
    sysmem_freeptr(ptr);
    return nullptr;
  }
  void *fresh = newBlock((t_ptr_size)newsize, false);
  // A failed resize keeps the old block: the caller still owns valid data.
  if (!fresh) return nullptr;
  size_t keep = (size_t)(oldsize < (int64_t)newsize ? oldsize : (int64_t)newsize);
  if (ptr && keep) std::memcpy(fresh, ptr, keep);
  if (clearGrowth && (int64_t)newsize > oldsize)
    std::memset(static_cast<char *>(fresh) + oldsize, 0, (size_t)((int64_t)newsize - oldsize));
  sysmem_freeptr(ptr);
  return fresh;
}

// Sets a handle's size; false leaves contents and size as they were.
bool setHandleSize(HandleRecord *rec, int64_t newsize) {
  if (newsize < 0) return false;
  if (newsize == rec->size) return true;
  // Keep at least one byte allocated so an empty handle still has a master pointer.
  char *moved = static_cast<char *>(systemRealloc(rec->data, (size_t)(newsize ? newsize : 1)));
  if (!moved) return false;
  rec->data = moved;
  rec->size = newsize;
  return true;
}

}  // namespace

namespace zel::sysmem {
void failNextAllocations(int count) {
  g_failThread.store(std::this_thread::get_id());
  g_failCount.store(count < 0 ? 0 : count);
}
int failAllocationAfter(int skip) {
  g_failThread.store(std::this_thread::get_id());
  return g_failAfter.exchange(skip < 0 ? -1 : skip);
}
long long liveAllocations() { return zel::threadcount::total(zel::threadcount::kBlocks); }
unsigned long failedAllocations() { return t_failedAllocations; }

bool mapPages(void *start, size_t bytes, bool huge) noexcept {
#ifdef MADV_POPULATE_WRITE
  if (!start || bytes == 0) return false;
  const long page = sysconf(_SC_PAGESIZE);
  const uintptr_t mask = uintptr_t(page > 0 ? page : 4096) - 1;
  auto *first = reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(start) & ~mask);
  const size_t length = ((reinterpret_cast<uintptr_t>(start) + bytes + mask) & ~mask) -
                        reinterpret_cast<uintptr_t>(first);
  // Without transparent huge pages the offer is refused, and small pages do.
  if (huge) madvise(first, length, MADV_HUGEPAGE);
  // Before Linux 5.14 the call is refused and the pages fault as written.
  return madvise(first, length, MADV_POPULATE_WRITE) == 0;
#else
  (void)start;
  (void)bytes;
  (void)huge;
  return false;
#endif
}
}  // namespace zel::sysmem

extern "C" {

void *sysmem_newptr(t_ptr_size size) { return newBlock(size, false); }

void *sysmem_newptrclear(t_ptr_size size) { return newBlock(size, true); }

void sysmem_freeptr(void *ptr) {
  if (!ptr) return;
  BlockHeader *header = headerOf(ptr);
  if (header->guard != kGuard) {
    cpost("sysmem_freeptr: trying to free bad ptr %p\n", ptr);
    return;
  }
  header->guard = 0;
  zel::threadcount::add(zel::threadcount::kBlocks, -1);
  if (zel::sysmem::detail::carved(header)) {
    zel::sysmem::detail::giveBack(header);
    return;
  }
  std::free(header);
}

void *sysmem_resizeptr(void *ptr, t_ptr_uint newsize) { return resizeBlock(ptr, newsize, false); }

void *sysmem_resizeptrclear(void *ptr, t_ptr_uint newsize) { return resizeBlock(ptr, newsize, true); }

void sysmem_copyptr(const void *src, void *dst, t_ptr_size count) {
  if (src && dst && count > 0) std::memmove(dst, src, (size_t)count);
}

t_ptr_size sysmem_ptrsize(void *ptr) { return ptr ? headerOf(ptr)->size : 0; }

void *getbytes(t_ptr_size size) { return newBlock(size, false); }

void freebytes(void *ptr, t_ptr_size) { sysmem_freeptr(ptr); }

t_handle sysmem_newhandle(t_ptr_size size) {
  if (size < 0) return nullptr;
  auto *rec = static_cast<HandleRecord *>(systemAlloc(sizeof(HandleRecord)));
  if (!rec) return nullptr;
  rec->data = static_cast<char *>(systemAlloc((size_t)(size ? size : 1)));
  if (!rec->data) {
    std::free(rec);
    cpost("sysmem_newhandle: allocsize %lld is not equal to requested size %lld\n", 0LL, (long long)size);
    return nullptr;
  }
  rec->size = size;
  rec->state = 0;
  zel::threadcount::add(zel::threadcount::kBlocks, 1);
  return &rec->data;
}

t_handle sysmem_newhandleclear(t_ptr_size size) {
  t_handle h = sysmem_newhandle(size);
  if (h) {
    long was = sysmem_lockhandle(h, 1);
    if (size > 0) std::memset(*h, 0, (size_t)size);
    sysmem_lockhandle(h, was);
  }
  return h;
}

void sysmem_freehandle(t_handle h) {
  if (!h) return;
  HandleRecord *rec = recordOf(h);
  zel::threadcount::add(zel::threadcount::kBlocks, -1);
  std::free(rec->data);
  std::free(rec);
}

t_ptr_size sysmem_handlesize(t_handle h) { return h ? recordOf(h)->size : 0; }

t_zel_err sysmem_resizehandle(t_handle h, t_ptr_size newsize) {
  if (!h) return -1;
  HandleRecord *rec = recordOf(h);
  // A locked handle is unlocked around the resize so its contents may move.
  unsigned char locked = rec->state & kLockedBit;
  rec->state &= (unsigned char)~kLockedBit;
  bool ok = setHandleSize(rec, newsize);
  rec->state |= locked;
  if (!ok) {
    cpost("sysmem_resizehandle: allocsize %lld is not equal to requested size %lld\n",
          (long long)rec->size, (long long)newsize);
    return -1;
  }
  return 0;
}

long sysmem_lockhandle(t_handle h, long lock) {
  if (!h) return 0;
  HandleRecord *rec = recordOf(h);
  long was = rec->state & kLockedBit;
  if (lock)
    rec->state |= kLockedBit;
  else
    rec->state &= (unsigned char)~kLockedBit;
  return was;
}

void sysmem_hlock(t_handle h) { sysmem_lockhandle(h, 1); }

void sysmem_hunlock(t_handle h) { sysmem_lockhandle(h, 0); }

}  // extern "C"
