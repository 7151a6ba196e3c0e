// Regions: blocks carved in order from shared chunks.
//
// A large document read into records makes hundreds of thousands of small
// blocks that live and die together; each a system allocation of its own
// costs more to make and far more to free than the records' own work. While
// a Region lives, a thread's blocks are carved one after another from a
// chunk of 2 MB, which the thread keeps for its next region. Each keeps the
// block header, so it is checked, sized and freed as any block, one by
// one, from any thread; a chunk goes back once every block carved from it
// has been freed and its thread has let it go.
//
// Chunks lie in one reservation of address space, so a block is told to be
// carved by its address alone. A chunk's count of live blocks starts at a
// large bias while a thread carves from it: the carver counts what it
// carves locally and settles the bias when it lets the chunk go, so carving
// takes no locked step, and only the free of the chunk's last block can
// bring the count to zero.

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/threadcount_internal.h"

namespace zel::sysmem {
using detail::ThreadBlocks;

namespace {

constexpr size_t kChunkBytes = kRegionChunkBytes;
constexpr uintptr_t kChunkMask = kChunkBytes - 1;
// Address space set aside on the first region; only the chunks taken are
// ever made writable.
constexpr size_t kReserveBytes = size_t(16) << 30;
constexpr int64_t kCarving = int64_t(1) << 60;
// Chunks given back and kept as they are, for the next region: up to
// 64 MB, what a large document's records take, since pages given back
// cost the next read a fault and a clearing each. The others' pages go
// back to the system.
constexpr size_t kKeptFree = 32;

struct Chunk {
  std::atomic<int64_t> live;
  char pad[56];
};
static_assert(sizeof(Chunk) == 64, "a chunk's blocks start on a line of their own");

std::once_flag g_reserveOnce;
char *g_firstChunk = nullptr;
size_t g_chunkCount = 0;
std::atomic<size_t> g_fresh{0};  // chunks handed out at least once
std::atomic<long> g_bytes{0};

// Chunks given back: warm ones keep their pages, cold ones gave them to the
// system. g_bytes counts the chunks taken and not yet given back.
std::mutex g_freeLock;
std::vector<Chunk *> g_warm;
std::vector<Chunk *> g_cold;

void reserve() {
  const size_t bytes = kReserveBytes + kChunkBytes;
  void *p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + kChunkMask) & ~kChunkMask;
  g_firstChunk = reinterpret_cast<char *>(start);
  g_chunkCount = kReserveBytes / kChunkBytes;
  // Given back under the lock, where nothing may fail.
  g_cold.reserve(g_chunkCount);
  g_warm.reserve(kKeptFree);
  detail::g_regionBase.store(start, std::memory_order_release);
  detail::g_regionSpan.store(g_chunkCount * kChunkBytes, std::memory_order_release);
}

void letGoAll();

bool available() {
#ifdef ZEL_SANITIZED
  // The sanitizers' allocators are what find stale and foreign blocks.
  return false;
#else
  std::call_once(g_reserveOnce, [] {
    reserve();
    // A thread that ends gives back what it held of its chunks' counts.
    zel::threadcount::atThreadEnd(letGoAll);
  });
  return g_chunkCount > 0;
#endif
}

Chunk *takeChunk() {
  {
    std::lock_guard<std::mutex> hold(g_freeLock);
    std::vector<Chunk *> &given = g_warm.empty() ? g_cold : g_warm;
    if (!given.empty()) {
      Chunk *c = given.back();
      given.pop_back();
      g_bytes.fetch_add((long)kChunkBytes, std::memory_order_relaxed);
      return c;
    }
  }
  size_t index = g_fresh.fetch_add(1, std::memory_order_relaxed);
  if (index >= g_chunkCount) {
    g_fresh.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
  }
  char *start = g_firstChunk + index * kChunkBytes;
  if (mprotect(start, kChunkBytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
  // A chunk is a huge page where the system offers them: a tree's records
  // are spread over all of it, and its pages would each fault and take a
  // TLB entry of their own.
  madvise(start, kChunkBytes, MADV_HUGEPAGE);
  g_bytes.fetch_add((long)kChunkBytes, std::memory_order_relaxed);
  return reinterpret_cast<Chunk *>(start);
}

// Gives the chunk's pages back to the system and files it cold (the lock held).
void makeCold(Chunk *c) {
  if (madvise(c, kChunkBytes, MADV_FREE) != 0) madvise(c, kChunkBytes, MADV_DONTNEED);
  g_cold.push_back(c);
}

void giveChunkBack(Chunk *c) {
  g_bytes.fetch_sub((long)kChunkBytes, std::memory_order_relaxed);
  std::lock_guard<std::mutex> hold(g_freeLock);
  if (g_warm.size() < kKeptFree)
    g_warm.push_back(c);
  else
    makeCold(c);
}

// Settles what the thread carved from its chunk and lets the chunk go.
void letGo(ThreadBlocks &t) {
  auto *c = static_cast<Chunk *>(t.chunk);
  if (!c) return;
  t.chunk = nullptr;
  t.next = t.end = nullptr;
  const int64_t settle = t.carved - kCarving;
  t.carved = 0;
  if (c->live.fetch_add(settle, std::memory_order_acq_rel) + settle == 0) giveChunkBack(c);
}

// Settles all the calling thread holds back and lets its chunk go.
void letGoAll() {
  detail::settleFrees(detail::t_blocks);
  letGo(detail::t_blocks);
}

}  // namespace

namespace detail {
std::atomic<uintptr_t> g_regionBase{0};
std::atomic<uintptr_t> g_regionSpan{0};

void *carveFromNewChunk(ThreadBlocks &t, size_t bytes) noexcept {
  letGo(t);
  Chunk *c = takeChunk();
  if (!c) return nullptr;
  c->live.store(kCarving, std::memory_order_relaxed);
  t.chunk = c;
  t.next = reinterpret_cast<char *>(c + 1) + bytes;
  t.end = reinterpret_cast<char *>(c) + kChunkBytes;
  t.carved = 1;
  return c + 1;
}

void giveBackElsewhere(ThreadBlocks &t, uintptr_t chunk) noexcept {
  settleFrees(t);
  t.freedChunk = chunk;
  t.freedThere = 1;
}

void settleFrees(ThreadBlocks &t) noexcept {
  if (!t.freedChunk) return;
  auto *c = reinterpret_cast<Chunk *>(t.freedChunk);
  const int64_t n = t.freedThere;
  t.freedChunk = 0;
  t.freedThere = 0;
  if (c->live.fetch_sub(n, std::memory_order_acq_rel) == n) giveChunkBack(c);
}
__thread ThreadBlocks t_blocks __attribute__((tls_model("initial-exec"))) = {};
}  // namespace detail

Region::Region(bool open) noexcept : open_(open && available()) {
  if (!open_) return;
  detail::settleFrees(detail::t_blocks);
  ++detail::t_blocks.regions;
}

// The thread keeps its chunk for its next region, so that the records of
// several documents share chunks; it lets it go when it ends.
Region::~Region() {
  if (open_) --detail::t_blocks.regions;
}

OutsideRegion::OutsideRegion() noexcept { ++detail::t_blocks.outside; }
OutsideRegion::~OutsideRegion() { --detail::t_blocks.outside; }

long regionBytes() noexcept { return g_bytes.load(std::memory_order_relaxed); }

void letGoRegionChunks() noexcept {
  if (detail::t_blocks.regions > 0) return;
  letGoAll();
  std::lock_guard<std::mutex> hold(g_freeLock);
  for (Chunk *c : g_warm) makeCold(c);
  g_warm.clear();
}

}  // namespace zel::sysmem
