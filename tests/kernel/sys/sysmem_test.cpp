/*
 * Runs the sysmem pointer, page and handle calls through ordinary use and their edge cases. Blocks
 * are judged by their reported size, their bytes and the guard word stored right before them.
 * Failures are provoked on demand and judged by the return value and the log text. A refused free
 * or a failed resize leaves the block with its caller, so those tests go on to check the old block
 * and then free it.
 */
#include "zel/sysmem.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"

using zel::test::LogCapture;

namespace {

int64_t guardOf(void *p) { return static_cast<int64_t *>(p)[-1]; }

// The destructor sets the count back to 0, so a planned failure that was not used up cannot hit an
// allocation made after the scope.
struct FailGuard {
  explicit FailGuard(int n) { zel::sysmem::failNextAllocations(n); }
  ~FailGuard() { zel::sysmem::failNextAllocations(0); }
};

}  // namespace

TEST(Sysmem, BlockCarriesSizeAndGuardAndClearsGuardOnFree) {
  void *p = sysmem_newptr(10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(sysmem_ptrsize(p), 10);
  EXPECT_EQ(guardOf(p), 0x474F4F44);
  sysmem_freeptr(p);
}

TEST(Sysmem, ZeroSizeAndNullAreQuiet) {
  // With the log captured, "quiet" can be checked: one message from any of the calls below would
  // make the final comparison with the empty string fail.
  LogCapture log;
  EXPECT_EQ(sysmem_newptr(0), nullptr);
  EXPECT_EQ(sysmem_newptrclear(0), nullptr);
  EXPECT_EQ(getbytes(0), nullptr);
  sysmem_freeptr(nullptr);
  freebytes(nullptr, 4);
  EXPECT_EQ(sysmem_ptrsize(nullptr), 0);
  EXPECT_EQ(log.take(), "");
}

TEST(Sysmem, FreeingBlockWithBrokenGuardIsReportedAndRefused) {
  void *p = sysmem_newptr(32);
  ASSERT_NE(p, nullptr);
  int64_t *guard = static_cast<int64_t *>(p) - 1;
  *guard = 0x12345678;
  LogCapture log;
  sysmem_freeptr(p);
  char expected[128];
  // The message holds the address as %p prints it, so the expected text has to be built at run
  // time from the same pointer.
  std::snprintf(expected, sizeof expected, "sysmem_freeptr: trying to free bad ptr %p\n", p);
  EXPECT_EQ(log.take(), expected);
  // Nothing was released: the bytes are still ours and freeable once mended.
  EXPECT_EQ(sysmem_ptrsize(p), 32);
  *guard = 0x474F4F44;
  sysmem_freeptr(p);
}

TEST(Sysmem, FailedAllocationIsLoggedAndGivesNull) {
  LogCapture log;
  {
    FailGuard fail(1);
    EXPECT_EQ(sysmem_newptr(77), nullptr);
  }
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 77!\n");
}

TEST(Sysmem, ResizeKeepsPrefixAndClearVariantZeroesGrowth) {
  auto *p = static_cast<unsigned char *>(sysmem_newptr(100));
  for (int i = 0; i < 100; ++i) p[i] = (unsigned char)i;
  p = static_cast<unsigned char *>(sysmem_resizeptr(p, 10));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(sysmem_ptrsize(p), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], i);

  // Bytes 10 to 19 held 10 to 19 before the block shrank, so growth that reuses the old memory
  // without clearing it would show here.
  p = static_cast<unsigned char *>(sysmem_resizeptrclear(p, 20));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], i);
  for (int i = 10; i < 20; ++i) EXPECT_EQ(p[i], 0) << i;
  sysmem_freeptr(p);
}

TEST(Sysmem, ResizeOfNullAllocatesAndToZeroReleases) {
  void *p = sysmem_resizeptr(nullptr, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(sysmem_ptrsize(p), 10);
  // Resizing to 0 gives up the block and returns null, so nothing is left to free.
  EXPECT_EQ(sysmem_resizeptr(p, 0), nullptr);
}

TEST(Sysmem, FailedResizeKeepsOldBlock) {
  auto *p = static_cast<char *>(sysmem_newptr(8));
  std::memcpy(p, "abcdefg", 8);
  LogCapture log;
  {
    FailGuard fail(1);
    // The result is not assigned to p: on failure it is null, and p is still the only way to reach
    // the old block.
    EXPECT_EQ(sysmem_resizeptr(p, 4096), nullptr);
  }
  EXPECT_NE(log.take().find("unable to allocate block of size 4096"), std::string::npos);
  EXPECT_EQ(guardOf(p), 0x474F4F44);
  EXPECT_STREQ(p, "abcdefg");
  sysmem_freeptr(p);
}

TEST(Sysmem, ClearedBlockIsZero) {
  auto *p = static_cast<unsigned char *>(sysmem_newptrclear(64));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
  sysmem_freeptr(p);
}

// Cleared blocks of every size read zero also where a freed block of the
// same size was written all over, small ones and those large enough to come
// from calloc; failures are reported alike.
TEST(Sysmem, ClearedBlocksAreZeroAfterDirtyBlocksOfTheirSize) {
  for (t_ptr_size size : {t_ptr_size(100), t_ptr_size(128 * 1024 - 17), t_ptr_size(128 * 1024),
                          t_ptr_size(256 * 1024), t_ptr_size(5 << 20)}) {
    SCOPED_TRACE(size);
    // Repeated rounds make it likelier that the cleared block lands on memory just filled with
    // 0xAB.
    for (int round = 0; round < 3; ++round) {
      auto *dirty = static_cast<unsigned char *>(sysmem_newptr(size));
      ASSERT_NE(dirty, nullptr);
      std::memset(dirty, 0xAB, (size_t)size);
      sysmem_freeptr(dirty);
      auto *p = static_cast<unsigned char *>(sysmem_newptrclear(size));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(sysmem_ptrsize(p), size);
      EXPECT_EQ(guardOf(p), 0x474F4F44);
      // Counting gives one failure for a bad block rather than one for each byte, of which the
      // largest size has over five million.
      size_t nonzero = 0;
      for (t_ptr_size i = 0; i < size; ++i) nonzero += p[i] != 0;
      EXPECT_EQ(nonzero, 0u);
      sysmem_freeptr(p);
    }
    LogCapture log;
    {
      FailGuard fail(1);
      EXPECT_EQ(sysmem_newptrclear(size), nullptr);
    }
    // The clearing variant reports under the name sysmem_newptr too.
    EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size " + std::to_string(size) + "!\n");
  }
}

// Pages of [p, p + bytes) in memory, of those the range touches.
size_t residentPages(void *p, size_t bytes) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  // The start is rounded down and the end up to page bounds. With 4096-byte pages, p = 8292 and
  // bytes = 4096 give first = 8192 and end = 16384, so two pages.
  const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
  std::vector<unsigned char> in((end - first) / page);
  // mincore needs a page-aligned start. If it fails, the range counts as having no resident pages.
  if (mincore(reinterpret_cast<void *>(first), end - first, in.data()) != 0) return 0;
  size_t n = 0;
  // Only the lowest bit of each byte tells whether the page is resident; the others are reserved.
  for (unsigned char bit : in) n += bit & 1;
  return n;
}

// Every page a range touches is in memory afterwards, the edge pages too,
// and what the pages held stays; with huge pages offered (a range of 4 MB
// spans at least one) as without.
TEST(Sysmem, MapPagesMapsEveryTouchedPageAndKeepsContents) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  for (bool huge : {false, true}) {
    SCOPED_TRACE(huge);
    const size_t pages = huge ? (size_t(4) << 20) / page : 64;
    auto *fresh = static_cast<unsigned char *>(
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(fresh, MAP_FAILED);
    ASSERT_EQ(residentPages(fresh, pages * page), 0u);
    fresh[3 * page + 5] = 0x5A;
    // The range starts 100 bytes into the first page and ends 100 bytes into the last, so it
    // touches all the pages although its length is one page short.
    if (!zel::sysmem::mapPages(fresh + 100, (pages - 1) * page, huge)) {
      // GTEST_SKIP returns from the test, so the mapping has to be released first.
      munmap(fresh, pages * page);
      GTEST_SKIP() << "no mapping of pages ahead on this system";
    }
    EXPECT_EQ(residentPages(fresh, pages * page), pages);
    EXPECT_EQ(fresh[3 * page + 5], 0x5A);
    EXPECT_EQ(fresh[0], 0);
    EXPECT_EQ(fresh[pages * page - 1], 0);
    munmap(fresh, pages * page);
  }

  EXPECT_FALSE(zel::sysmem::mapPages(nullptr, page));
  char local = 0;
  EXPECT_FALSE(zel::sysmem::mapPages(&local, 0));
}

TEST(Sysmem, CopyHandlesOverlap) {
  char buf[] = "abcdef";
  // The source comes first and the target second. A plain forward byte copy would read bytes it
  // had already overwritten and give "ababab".
  sysmem_copyptr(buf, buf + 2, 4);
  EXPECT_STREQ(buf, "ababcd");
}

TEST(SysmemHandle, LockStateIsReportedAndSurvivesResize) {
  t_handle h = sysmem_newhandle(4);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(sysmem_lockhandle(h, 1), 0);
  // The call returns the state before it, so the second lock reports the 0x80 set by the first.
  EXPECT_EQ(sysmem_lockhandle(h, 1), 0x80);
  ASSERT_EQ(sysmem_resizehandle(h, 1 << 20), 0);
  EXPECT_EQ(sysmem_handlesize(h), 1 << 20);
  EXPECT_EQ(sysmem_lockhandle(h, 0), 0x80);
  EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
  sysmem_freehandle(h);
}

TEST(SysmemHandle, FailedResizeReportsAndKeepsContents) {
  t_handle h = sysmem_newhandle(3);
  std::memcpy(*h, "xyz", 3);
  LogCapture log;
  {
    FailGuard fail(1);
    EXPECT_EQ(sysmem_resizehandle(h, 4000), -1);
  }
  // Unlike the pointer calls, the message gives the size the handle still has beside the one asked
  // for.
  EXPECT_EQ(log.take(), "sysmem_resizehandle: allocsize 3 is not equal to requested size 4000\n");
  EXPECT_EQ(sysmem_handlesize(h), 3);
  EXPECT_EQ(std::memcmp(*h, "xyz", 3), 0);
  sysmem_freehandle(h);
}

TEST(SysmemHandle, ClearHandleIsZeroAndUnlocked) {
  t_handle h = sysmem_newhandleclear(16);
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ((*h)[i], 0);
  EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
  sysmem_freehandle(h);
}
