// Counts every call of the kernel allocator: malloc, calloc and realloc
// wrap glibc's. It defines those functions, so only the one source file of
// a benchmark program includes it. It also keeps the bytes held (by
// malloc_usable_size, as free wraps glibc's too) and their peak, so a
// benchmark can report what a structure keeps and what its making needs.
// Blocks the kernel carves from a region's chunks are no calls of malloc;
// the chunks' bytes are counted as held instead, whole.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>

#include "kernel/sys/sysmem_internal.h"

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);
extern "C" void *__libc_memalign(size_t, size_t);

namespace zel_bench {
inline std::atomic<long> g_allocations{0};
inline std::atomic<long> g_liveBytes{0};
inline std::atomic<long> g_peakBytes{0};
// The calls so far; a benchmark reads it before and after its loop.
inline long allocations() { return g_allocations.load(); }
// The bytes held now, and the most held since the last resetPeak.
inline long liveBytes() { return g_liveBytes.load() + zel::sysmem::regionBytes(); }
inline long peakBytes() { return g_peakBytes.load(); }
inline void resetPeak() { g_peakBytes.store(liveBytes()); }

inline void *counted(void *p) {
  if (!p) return p;
  long now = g_liveBytes.fetch_add((long)malloc_usable_size(p), std::memory_order_relaxed) +
             (long)malloc_usable_size(p) + zel::sysmem::regionBytes();
  long peak = g_peakBytes.load(std::memory_order_relaxed);
  while (now > peak && !g_peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return p;
}
inline void uncounted(void *p) {
  if (p) g_liveBytes.fetch_sub((long)malloc_usable_size(p), std::memory_order_relaxed);
}
}  // namespace zel_bench

extern "C" void *malloc(size_t n) {
  zel_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return zel_bench::counted(__libc_malloc(n));
}
extern "C" void *calloc(size_t n, size_t m) {
  zel_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return zel_bench::counted(__libc_calloc(n, m));
}
extern "C" void *realloc(void *p, size_t n) {
  zel_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  const long before = p ? (long)malloc_usable_size(p) : 0;
  void *q = __libc_realloc(p, n);
  // A failed realloc leaves the old block in place.
  if (!q && n) return nullptr;
  zel_bench::g_liveBytes.fetch_sub(before, std::memory_order_relaxed);
  return zel_bench::counted(q);
}
extern "C" void free(void *p) {
  zel_bench::uncounted(p);
  __libc_free(p);
}
// Aligned blocks are freed through free as well, so they are counted too.
extern "C" void *memalign(size_t alignment, size_t n) {
  zel_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return zel_bench::counted(__libc_memalign(alignment, n));
}
extern "C" void *aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
extern "C" int posix_memalign(void **out, size_t alignment, size_t n) {
  void *p = memalign(alignment, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
