#include "zel/random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs this test program again, asking only for its first seed.
std::string firstSeedOfAnotherRun() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  const std::string command = std::string("'") + self +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter=RandMakeSeed.DISABLED_ChildPrintsFirstSeed 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  pclose(pipe);
  const auto at = out.find("seed=");
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

}  // namespace

// Not a test of its own: RunsStartFromDifferentSeeds runs it in fresh
// processes.
TEST(RandMakeSeed, DISABLED_ChildPrintsFirstSeed) {
  std::printf("seed=%u\n", rand_make_seed());
}

TEST(RandMakeSeed, CallsInARowDiffer) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(rand_make_seed());
  // MT19937 outputs can repeat, but two in a thousand almost never do.
  EXPECT_GE(seen.size(), 999u);
  EXPECT_NE(rand_make_seed(), rand_make_seed());
}

TEST(RandMakeSeed, RunsStartFromDifferentSeeds) {
  const std::string a = firstSeedOfAnotherRun();
  const std::string b = firstSeedOfAnotherRun();
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
}

TEST(RandMakeSeed, ConcurrentCallersEachGetValues) {
  constexpr int kThreads = 4, kCalls = 5000;
  std::vector<std::vector<uint32_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&got, t] {
      for (int i = 0; i < kCalls; ++i) got[t].push_back(rand_make_seed());
    });
  for (auto &th : threads) th.join();
  std::set<uint32_t> all;
  for (const auto &g : got) all.insert(g.begin(), g.end());
  // One shared generator: the threads draw distinct outputs, not copies.
  EXPECT_GE(all.size(), size_t(kThreads * kCalls) - 2);
}
