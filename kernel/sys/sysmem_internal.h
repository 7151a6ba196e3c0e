// Kernel-side helpers of the allocator. Not part of the host API.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "zel/host/sysmem_region.h"
#include "zel/sysmem.h"

// Defined in a build under AddressSanitizer, ThreadSanitizer or
// MemorySanitizer, whose allocators and checks differ from the plain ones.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZEL_SANITIZED 1
#endif
#endif

namespace zel::sysmem {

// Maps every page that [start, start + bytes) touches, writable, in one
// call, so that memory about to be written all over takes no page fault per
// page; the contents stay as they are. With `huge`, the range is first
// offered huge pages, for memory that is kept: where it spans one, one page
// is set up instead of 512. False when nothing was mapped (no such call on
// this system, or a range that is not all mapped memory).
bool mapPages(void *start, size_t bytes, bool huge = false) noexcept;

// Region and OutsideRegion: zel/host/sysmem_region.h.
constexpr size_t kRegionBlockMax = 64 * 1024;
constexpr uintptr_t kRegionChunkBytes = uintptr_t(1) << 21;

// The bytes of the chunks regions hold now: those with blocks in use or a
// thread carving from them (not the few kept warm once given back).
long regionBytes() noexcept;
// Lets go of the chunk this thread keeps (outside any region) and gives the
// warm ones' pages back: for measures of what a making needs and keeps.
void letGoRegionChunks() noexcept;

namespace detail {
extern std::atomic<uintptr_t> g_regionBase;
extern std::atomic<uintptr_t> g_regionSpan;

// What a thread keeps of its region blocks, so that making or freeing one
// takes no locked step: the frees of a chunk's blocks not yet taken from
// the chunk's count, and, while a region is open here, the chunk it carves.
struct ThreadBlocks {
  uintptr_t freedChunk;
  int64_t freedThere;
  char *next;
  char *end;
  void *chunk;
  int64_t carved;
  int regions;
  int outside;
};
extern __thread ThreadBlocks t_blocks __attribute__((tls_model("initial-exec")));
// Takes the frees the thread left pending from their chunk's count.
void settleFrees(ThreadBlocks &t) noexcept;
// Starts counting the thread's frees in another chunk.
void giveBackElsewhere(ThreadBlocks &t, uintptr_t chunk) noexcept;
// Carves from a fresh chunk when the thread's own has no room left.
void *carveFromNewChunk(ThreadBlocks &t, size_t bytes) noexcept;

// How far ahead of the carving its memory is asked for, to be written: the
// blocks carved next land there, and a document's read writes some 18
// bytes of records per byte of text, whose first writes to each line would
// otherwise wait in turn. Of 1, 2 and 4 kB, 2 kB read bench/json_bench's
// text fastest (1 and 4 kB within the noise of it); asking for nothing
// took twice as long.
constexpr size_t kCarveAhead = 2048;

// Asks for the lines that the block [from, to) brings into the stretch
// kCarveAhead ahead, so each line of a chunk is asked for once (for a
// write, where the processor's instructions tell reads and writes apart).
inline void askAhead(const char *from, const char *to) noexcept {
  uintptr_t line = (reinterpret_cast<uintptr_t>(from) + kCarveAhead) & ~uintptr_t(63);
  for (const uintptr_t last = reinterpret_cast<uintptr_t>(to) + kCarveAhead; line < last; line += 64)
    __builtin_prefetch(reinterpret_cast<const char *>(line), 1, 3);
}

// Room of `bytes` (a block's header included) carved for this thread, or
// null when no region is open here, it is too large, or no chunk is left.
inline void *carve(ThreadBlocks &t, size_t bytes) noexcept {
  if (t.regions == 0 || t.outside > 0 || bytes > kRegionBlockMax) return nullptr;
  bytes = (bytes + 15) & ~size_t(15);
  if ((size_t)(t.end - t.next) < bytes) return carveFromNewChunk(t, bytes);
  char *room = t.next;
  t.next += bytes;
  ++t.carved;
  if ((size_t)(t.end - t.next) > kCarveAhead) askAhead(room, t.next);
  return room;
}

// Frees the room of a carved block, by its header's address. The chunk's
// count is taken down when the thread next frees in another chunk, opens a
// region or ends: a thread holds back at most one chunk.
inline void giveBack(void *header) noexcept {
  ThreadBlocks &t = t_blocks;
  const uintptr_t chunk = reinterpret_cast<uintptr_t>(header) & ~(kRegionChunkBytes - 1);
  if (chunk == t.freedChunk)
    ++t.freedThere;
  else
    giveBackElsewhere(t, chunk);
}

inline bool carved(const void *header) {
  return reinterpret_cast<uintptr_t>(header) - g_regionBase.load(std::memory_order_relaxed) <
         g_regionSpan.load(std::memory_order_relaxed);
}
}  // namespace detail

// Frees a kernel block or handle when a std::unique_ptr lets it go.
struct BlockFree {
  void operator()(void *p) const { sysmem_freeptr(p); }
};
struct HandleFree {
  void operator()(char **h) const { sysmem_freehandle(h); }
};

template <typename T>
using Block = std::unique_ptr<T, BlockFree>;
using Handle = std::unique_ptr<char *, HandleFree>;

}  // namespace zel::sysmem
