/*
 * Checks counters that are kept per thread but summed over all threads, including those that have
 * ended. Short-lived threads do the counting and are joined before a total is read, so their
 * endings are complete by then.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "kernel/sys/threadcount_internal.h"
#include "zel/sysmem.h"

using zel::threadcount::add;
using zel::threadcount::kFreeing;
using zel::threadcount::total;

namespace {
// Starts at 0 on each thread, so g_endingsSeen rises by one per ending thread even if the hook ran
// there twice.
thread_local int t_endings = 0;
std::atomic<int> g_endingsSeen{0};
}  // namespace

TEST(ThreadCount, CountsOfThreadsThatEndedStayInTheSum) {
  const long long before = total(kFreeing);
  std::vector<std::thread> threads;
  for (int i = 1; i <= 4; ++i)
    threads.emplace_back([i] {
      // Each thread leaves i - 1, so 0 + 1 + 2 + 3 = 6 must survive their ends.
      add(kFreeing, i);
      add(kFreeing, -1);
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(total(kFreeing), before + (1 + 2 + 3 + 4) - 4);
  // This thread's own count joins theirs (and leaves the sum as it was).
  add(kFreeing, -((1 + 2 + 3 + 4) - 4));
  EXPECT_EQ(total(kFreeing), before);
}

TEST(ThreadCount, ABlockMadeOnOneThreadAndFreedOnAnotherLeavesNoCount) {
  const long long before = zel::sysmem::liveAllocations();
  void *p = nullptr;
  std::thread([&] { p = sysmem_newptr(64); }).join();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before + 1);
  std::thread([&] { sysmem_freeptr(p); }).join();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

TEST(ThreadCount, HooksRunOnTheEndingThread) {
  zel::threadcount::atThreadEnd([] {
    ++t_endings;
    if (t_endings == 1) g_endingsSeen.fetch_add(1);
  });
  const int seen = g_endingsSeen.load();
  // Adding 0 changes no sum but gives the thread a record, without which no hook runs at its end.
  std::thread([] { add(kFreeing, 0); }).join();
  EXPECT_EQ(g_endingsSeen.load(), seen + 1);
  std::thread([] {}).join();  // no record: nothing to settle
  EXPECT_EQ(g_endingsSeen.load(), seen + 1);
}
