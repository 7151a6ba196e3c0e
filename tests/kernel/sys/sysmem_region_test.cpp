#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "zel/sysmem.h"

using zel::sysmem::OutsideRegion;
using zel::sysmem::Region;
using zel::sysmem::detail::carved;
using zel::test::LogCapture;

namespace {

constexpr uintptr_t kChunk = zel::sysmem::kRegionChunkBytes;

int64_t guardOf(void *p) { return static_cast<int64_t *>(p)[-1]; }
uintptr_t chunkOf(void *p) { return reinterpret_cast<uintptr_t>(p) & ~(kChunk - 1); }
bool isCarved(void *p) { return carved(static_cast<char *>(p) - 16); }

class RegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef ZEL_SANITIZED
    GTEST_SKIP() << "regions stay shut under a sanitizer";
#endif
  }
};

}  // namespace

TEST_F(RegionTest, BlocksCarvedInARegionAreOrdinaryBlocks) {
  const long long liveBefore = zel::sysmem::liveAllocations();
  std::vector<void *> blocks;
  {
    Region region;
    for (t_ptr_size size : {1, 15, 16, 17, 100, 4000, 65000}) {
      void *p = sysmem_newptrclear(size);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(isCarved(p)) << size;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
      EXPECT_EQ(sysmem_ptrsize(p), size);
      EXPECT_EQ(guardOf(p), 0x474F4F44);
      const auto *bytes = static_cast<unsigned char *>(p);
      for (t_ptr_size i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0) << size;
      std::memset(p, 0xAB, (size_t)size);
      blocks.push_back(p);
    }
  }
  EXPECT_EQ(zel::sysmem::liveAllocations(), liveBefore + (long long)blocks.size());
  // Neighbours do not overlap: each still holds its own fill.
  for (void *p : blocks) {
    const auto *bytes = static_cast<unsigned char *>(p);
    for (t_ptr_size i = 0; i < sysmem_ptrsize(p); ++i) ASSERT_EQ(bytes[i], 0xAB);
  }
  for (void *p : blocks) {
    sysmem_freeptr(p);
    EXPECT_EQ(guardOf(p), 0) << "freeing clears the guard";
  }
  EXPECT_EQ(zel::sysmem::liveAllocations(), liveBefore);
}

TEST_F(RegionTest, WhatARegionDoesNotCarve) {
  void *outside = sysmem_newptr(32);
  EXPECT_FALSE(isCarved(outside)) << "no region open";
  Region region;
  void *large = sysmem_newptr((t_ptr_size)zel::sysmem::kRegionBlockMax);
  EXPECT_FALSE(isCarved(large)) << "too large for a chunk's share";
  void *kept;
  {
    OutsideRegion away;
    kept = sysmem_newptr(32);
  }
  EXPECT_FALSE(isCarved(kept));
  void *back = sysmem_newptr(32);
  EXPECT_TRUE(isCarved(back)) << "carving resumes after the outside scope";
  void *other = nullptr;
  std::thread([&] { other = sysmem_newptr(32); }).join();
  EXPECT_FALSE(isCarved(other)) << "a region carves for its own thread only";
  {
    Region shut(false);
    void *still = sysmem_newptr(32);
    EXPECT_TRUE(isCarved(still)) << "a region that stays shut leaves the open one open";
    sysmem_freeptr(still);
  }
  for (void *p : {outside, large, kept, back, other}) sysmem_freeptr(p);
}

TEST_F(RegionTest, NestedRegionsCarveUntilTheOutermostCloses) {
  void *inner, *outer, *after;
  {
    Region a;
    {
      Region b;
      inner = sysmem_newptr(24);
    }
    outer = sysmem_newptr(24);
  }
  after = sysmem_newptr(24);
  EXPECT_TRUE(isCarved(inner));
  EXPECT_TRUE(isCarved(outer));
  EXPECT_FALSE(isCarved(after));
  for (void *p : {inner, outer, after}) sysmem_freeptr(p);
}

// Carves blocks of 60 kB until the thread has moved past its current
// chunk: the blocks carved, the last in a chunk of its own.
std::vector<void *> carveIntoANewChunk() {
  std::vector<void *> blocks;
  Region region;
  blocks.push_back(sysmem_newptr(60 * 1024));
  const uintptr_t first = chunkOf(blocks.back());
  while (chunkOf(blocks.back()) == first) blocks.push_back(sysmem_newptr(60 * 1024));
  return blocks;
}

TEST_F(RegionTest, AChunkIsReusedOnlyOnceEveryBlockOfItIsFreed) {
  void *kept;
  std::vector<void *> rest;
  {
    Region region;
    kept = sysmem_newptr(64);
    std::memset(kept, 0x5A, 64);
    for (int i = 0; i < 100; ++i) rest.push_back(sysmem_newptr(64));
  }
  const uintptr_t first = chunkOf(kept);
  for (void *p : rest) sysmem_freeptr(p);
  // The next region goes on in the thread's chunk, past the kept block.
  void *after;
  {
    Region region;
    after = sysmem_newptr(64);
  }
  EXPECT_EQ(chunkOf(after), first);
  EXPECT_GT(after, kept);
  sysmem_freeptr(after);
  // Once the thread moved on, the kept block still holds its chunk: the
  // chunks taken next are others.
  std::vector<void *> moved = carveIntoANewChunk();
  for (void *p : moved) sysmem_freeptr(p);
  std::vector<void *> next;
  for (int round = 0; round < 3; ++round)
    for (void *p : carveIntoANewChunk()) {
      EXPECT_NE(chunkOf(p), first);
      next.push_back(p);
    }
  for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<unsigned char *>(kept)[i], 0x5A);
  for (void *p : next) sysmem_freeptr(p);
  sysmem_freeptr(kept);
  // Now free, it is the next chunk taken once the thread's own is used up:
  // the last given back is taken first.
  bool reused = false;
  std::vector<void *> again;
  for (int round = 0; round < 4 && !reused; ++round)
    for (void *p : carveIntoANewChunk()) {
      reused = reused || chunkOf(p) == first;
      again.push_back(p);
    }
  for (void *p : again) sysmem_freeptr(p);
  EXPECT_TRUE(reused);
}

TEST_F(RegionTest, BlocksFillChunkAfterChunkWithoutCrossingOne) {
  std::vector<void *> blocks;
  {
    Region region;
    // Some 3 MB in blocks of 40 KB: several chunks.
    for (int i = 0; i < 80; ++i) {
      void *p = sysmem_newptr(40 * 1024);
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(isCarved(p));
      EXPECT_EQ(chunkOf(static_cast<char *>(p) - 16), chunkOf(static_cast<char *>(p) + 40 * 1024 - 1));
      std::memset(p, i, 40 * 1024);
      blocks.push_back(p);
    }
  }
  EXPECT_GE(zel::sysmem::regionBytes(), 3L << 20);  // some 3 MB carved
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto *bytes = static_cast<unsigned char *>(blocks[i]);
    EXPECT_EQ(bytes[0], (unsigned char)i);
    EXPECT_EQ(bytes[40 * 1024 - 1], (unsigned char)i);
  }
  for (void *p : blocks) sysmem_freeptr(p);
}

TEST_F(RegionTest, CarvedBlocksFreedOnOtherThreadsGiveTheirChunksBack) {
  // Each round carves a tree's worth of blocks and frees them from four
  // threads at once; were a chunk given back while blocks of it lived, or
  // twice, the fills of later rounds would overwrite live blocks.
  for (int round = 0; round < 6; ++round) {
    std::vector<void *> blocks;
    {
      Region region;
      for (int i = 0; i < 20000; ++i) {
        auto *p = static_cast<int *>(sysmem_newptr(48));
        ASSERT_NE(p, nullptr);
        for (int k = 0; k < 12; ++k) p[k] = i;
        blocks.push_back(p);
      }
    }
    std::vector<std::thread> freers;
    for (int t = 0; t < 4; ++t)
      freers.emplace_back([&, t] {
        for (size_t i = (size_t)t; i < blocks.size(); i += 4) {
          auto *p = static_cast<int *>(blocks[i]);
          for (int k = 0; k < 12; ++k) ASSERT_EQ(p[k], (int)i);
          sysmem_freeptr(p);
        }
      });
    for (auto &f : freers) f.join();
  }
  // All given back once this thread settles what it freed last and lets
  // go of the chunk it carves from.
  zel::sysmem::letGoRegionChunks();
  EXPECT_EQ(zel::sysmem::regionBytes(), 0);
}

TEST_F(RegionTest, FreeingACarvedBlockTwiceIsReportedAndRefused) {
  void *p;
  void *neighbour;
  {
    Region region;
    p = sysmem_newptr(32);
    neighbour = sysmem_newptr(32);
  }
  sysmem_freeptr(p);
  {
    LogCapture log;
    sysmem_freeptr(p);
    EXPECT_NE(log.take().find("sysmem_freeptr: trying to free bad ptr"), std::string::npos);
  }
  // The refused free took nothing from the chunk's count: the neighbour lives on.
  std::memset(neighbour, 1, 32);
  EXPECT_EQ(guardOf(neighbour), 0x474F4F44);
  sysmem_freeptr(neighbour);
}

TEST_F(RegionTest, PlannedFailuresHitBlocksMadeInARegion) {
  Region region;
  LogCapture log;
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(sysmem_newptr(40), nullptr);
  zel::sysmem::failNextAllocations(0);
  EXPECT_NE(log.take().find("sysmem_newptr: unable to allocate block of size 40!"), std::string::npos);
  void *p = sysmem_newptr(40);
  EXPECT_TRUE(isCarved(p));
  sysmem_freeptr(p);
}

TEST_F(RegionTest, ACarvedBlockResizedLaterMovesOutWithItsContents) {
  char *p;
  {
    Region region;
    p = static_cast<char *>(sysmem_newptr(8));
    std::memcpy(p, "abcdefg", 8);
  }
  char *q = static_cast<char *>(sysmem_resizeptrclear(p, 100));
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(isCarved(q));
  EXPECT_STREQ(q, "abcdefg");
  for (int i = 8; i < 100; ++i) ASSERT_EQ(q[i], 0);
  sysmem_freeptr(q);
}
