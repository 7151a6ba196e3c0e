// Counts every call of the kernel allocator: malloc, calloc and realloc
// wrap glibc's. It defines those functions, so only the one source file of
// a benchmark program includes it.
#pragma once

#include <atomic>
#include <cstddef>

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

namespace zel_bench {
inline std::atomic<long> g_allocations{0};
// The calls so far; a benchmark reads it before and after its loop.
inline long allocations() { return g_allocations.load(); }
}  // namespace zel_bench

extern "C" void *malloc(size_t n) {
  zel_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
  zel_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
extern "C" void *realloc(void *p, size_t n) {
  zel_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
