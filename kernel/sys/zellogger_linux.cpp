// Linux side of the program log: the user's Application Support folder is
// the XDG data folder, the executable is found through /proc, and the pages
// of the worker's queue are mapped before the queue is built.

#include "kernel/sys/zellogger_internal.h"

#include <pwd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "kernel/sys/sysmem_internal.h"

namespace {

// The XDG base-directory rules ignore relative paths.
bool usable(const char *path) { return path && path[0] == '/'; }

std::string homeFolder() {
  const char *home = std::getenv("HOME");
  if (usable(home)) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      usable(found->pw_dir)) {
    return found->pw_dir;
  }
  return "";
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The sanitizers' allocators hold a freed block back, so the next block of
// its size is other memory.
#ifdef ZEL_SANITIZED
#define ZEL_LOG_FREED_BLOCKS_HELD 1
#endif

// glibc serves a block above its mapping threshold with a mapping of its
// own, which it unmaps when the block is freed; freeing one raises the
// threshold to its size, up to this.
constexpr size_t kHeapKeepsBlocksUpTo = size_t(32) << 20;

// A huge page covers an aligned span of this size, and only where the span
// lies wholly inside one mapping.
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

uintptr_t roundUp(uintptr_t value, uintptr_t to) { return (value + to - 1) & ~(to - 1); }

// Held below the block mapped ahead: freed, it would join the free space
// above it, and the heap's next blocks would be taken from it, on pages not
// mapped ahead.
std::atomic<void *> g_aheadFloor{nullptr};

}  // namespace

namespace zel::logging {

bool mapBlockAhead(size_t bytes) noexcept {
#ifdef ZEL_LOG_FREED_BLOCKS_HELD
  (void)bytes;
  return false;
#else
  if (bytes == 0 || bytes > kHeapKeepsBlocksUpTo) return false;
  releaseBlockAhead();
  // Whole huge pages: the log's queue and what follows it are 4.3 MB, three
  // of them instead of 1,100 pages, each of which costs a fault here and
  // again at exit.
  const size_t span = roundUp(bytes, kHugePage);
  // Freed at once, this one leaves blocks of the size in the heap; volatile,
  // so the pair is not left out as having no effect.
  void *volatile raise = std::malloc(span);
  std::free(raise);
  // Where a block of the size starts now; a floor block below it moves the
  // next one to a huge-page boundary.
  void *probe = std::malloc(span);
  if (!probe) return false;
  const uintptr_t at = reinterpret_cast<uintptr_t>(probe);
  std::free(probe);
  const size_t lift = roundUp(at, kHugePage) - at;
  // The floor takes its own chunk header; glibc's smallest chunk is 32 bytes.
  constexpr size_t kHeader = 2 * sizeof(size_t);
  if (lift >= 2 * kHeader) std::free(g_aheadFloor.exchange(std::malloc(lift - kHeader)));
  void *block = std::malloc(span);
  if (!block) {
    releaseBlockAhead();
    return false;
  }
  // On the boundary the heap spans the last huge page too: offered the whole
  // span, that page comes whole. Where the heap put the block elsewhere (a
  // free chunk took the floor), the pages still come mapped, some small.
  madvise(block, span, MADV_HUGEPAGE);
  const bool mapped = zel::sysmem::mapPages(block, bytes, true);
  std::free(block);
  return mapped;
#endif
}

void releaseBlockAhead() noexcept { std::free(g_aheadFloor.exchange(nullptr)); }

std::string userDataFolder() {
  const char *data = std::getenv("XDG_DATA_HOME");
  if (usable(data)) return withoutTrailingSlashes(data);
  std::string home = homeFolder();
  if (home.empty()) return "";
  return withoutTrailingSlashes(home) + "/.local/share";
}

std::string executableStem() {
  // One readlink: std::filesystem::read_symlink measures the link first.
  char target[4096];
  const ssize_t n = readlink("/proc/self/exe", target, sizeof target);
  std::string stem;
  if (n > 0 && size_t(n) < sizeof target) {
    stem = std::filesystem::path(std::string(target, size_t(n))).stem().string();
  }
  return stem.empty() ? "Zel" : stem;
}

}  // namespace zel::logging
