#include "zel/critical.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kernel/sys/critical_internal.h"

namespace {

const t_critical kAllOnes = reinterpret_cast<t_critical>(~(uintptr_t)0);

// tryenter from another thread: 0 when it could enter.
long tryElsewhere(t_critical x) {
  long rc = -99;
  std::thread t([&] {
    rc = critical_tryenter(x);
    if (rc == 0) critical_exit(x);
  });
  t.join();
  return rc;
}

}  // namespace

TEST(Critical, NullAndAllOnesNameOneRecursiveGlobalRegion) {
  critical_enter(nullptr);
  critical_enter(kAllOnes);
  EXPECT_EQ(critical_tryenter(nullptr), 0);
  EXPECT_NE(tryElsewhere(nullptr), 0);
  EXPECT_NE(tryElsewhere(kAllOnes), 0);
  critical_exit(nullptr);
  critical_exit(kAllOnes);
  EXPECT_NE(tryElsewhere(kAllOnes), 0);
  critical_exit(nullptr);
  EXPECT_EQ(tryElsewhere(nullptr), 0);
  EXPECT_EQ(tryElsewhere(kAllOnes), 0);
}

TEST(Critical, OwnRegionsAreRecursiveAndIndependent) {
  t_critical a = nullptr, b = nullptr;
  critical_new(&a);
  critical_new(&b);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  critical_enter(a);
  critical_enter(a);
  EXPECT_NE(tryElsewhere(a), 0);
  EXPECT_EQ(tryElsewhere(b), 0);
  EXPECT_EQ(tryElsewhere(nullptr), 0);
  critical_exit(a);
  EXPECT_NE(tryElsewhere(a), 0);
  critical_exit(a);
  EXPECT_EQ(tryElsewhere(a), 0);
  critical_free(a);
  critical_free(b);
  critical_free(nullptr);
  critical_free(kAllOnes);
  critical_new(nullptr);
}

TEST(Critical, PublishedRegionBecomesTheGlobalOne) {
  t_critical scheduler = nullptr;
  critical_new(&scheduler);
  ASSERT_NE(scheduler, nullptr);
  t_critical before = zel::critical::global();
  zel::critical::setGlobal(scheduler);
  EXPECT_EQ(zel::critical::global(), scheduler);
  critical_enter(nullptr);
  EXPECT_NE(tryElsewhere(scheduler), 0);
  EXPECT_EQ(tryElsewhere(before), 0);
  critical_exit(nullptr);
  // The published region is not freed from under its users.
  critical_free(scheduler);
  EXPECT_EQ(tryElsewhere(kAllOnes), 0);
  zel::critical::setGlobal(nullptr);
  EXPECT_NE(zel::critical::global(), scheduler) << "null puts back the default";
  // The global scheduler may have published its region before this test.
  zel::critical::setGlobal(before);
  EXPECT_EQ(zel::critical::global(), before);
  critical_free(scheduler);
}

TEST(Critical, GlobalRegionExcludesManyThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      t_critical region = i % 2 ? nullptr : kAllOnes;
      for (int r = 0; r < kRounds; ++r) {
        critical_enter(region);
        critical_enter(nullptr);
        counter++;
        critical_exit(nullptr);
        critical_exit(region);
      }
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(counter, (long)kThreads * kRounds);
}
