#include "zel/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr long kMinResult = 1;
constexpr long kMaxResult = 2147483646;

std::vector<long> draw(int n) {
  std::vector<long> out;
  for (int i = 0; i < n; ++i) out.push_back(rerand());
  return out;
}

// The first draws of a fresh state seeded with 1: the sequence every
// program run without a set seed would start from.
const std::vector<long> kFromOne = {893351816,  197493099, 1624379149, 1137522503,
                                    1998097157, 823564440, 1404280278, 143542612};

}  // namespace

TEST(Rerand, NegativeSeedRebuildsTableAndGivesKnownSequence) {
  struct Row {
    int32_t seed;
    std::vector<long> expected;
  };
  const Row rows[] = {
      {-1, kFromOne},
      {-5, {371215210, 1461168109, 1969410553, 1970338553, 1646645739, 1392645221, 717713060,
            1086525734}},
      {-42, {1013554273, 1157513875, 1582736250, 404315618, 2133545567, 1139130650, 168218361,
             1651931201}},
      {-123456789, {1958455755, 132558215, 852526260, 755116797, 1767137056, 1620648971, 3947872,
                    397959036}},
      {-2147483646, {2003941035, 1323919207, 1250939344, 672650478, 641688312, 192584550,
                     523104498, 1583870135}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.seed);
    rerand();  // whatever came before
    rand_setseed(row.seed);
    EXPECT_EQ(draw(8), row.expected);
  }
}

TEST(Rerand, LongRunFromSeedOne) {
  rand_setseed(-1);
  long last = 0;
  for (int i = 0; i < 10000; ++i) last = rerand();
  EXPECT_EQ(last, 1491066076);
}

TEST(Rerand, PositiveSeedChangesStateButNotTable) {
  rand_setseed(-1);
  draw(3);
  rand_setseed(7);
  // The table is kept: the next eight results are entries already in it
  // (those seed 1 would have given); the new state shows from the ninth.
  const std::vector<long> expected = {1137522503, 1998097157, 823564440,  1404280278,
                                      143542612,  1551901393, 1441282327, 823378840,
                                      452154665,  101929267,  2128236579, 1458777923};
  EXPECT_EQ(draw(12), expected);

  rand_setseed(-1);
  const std::vector<long> unseeded = draw(15);
  EXPECT_NE(std::vector<long>(unseeded.begin() + 3, unseeded.end()), expected);
}

TEST(Rerand, SeedsThatWouldDegenerateStayInRange) {
  // 2^31 - 1 and -2^31 are multiples of the modulus or overflow its
  // absolute value; both reduce to the sequence of seed 1.
  for (int32_t seed : {int32_t(-2147483647), INT32_MIN}) {
    SCOPED_TRACE(seed);
    rand_setseed(seed);
    EXPECT_EQ(draw(8), kFromOne);
  }
  rand_setseed(-1);
  draw(5);
  rand_setseed(2147483647);
  for (long v : draw(2000)) ASSERT_TRUE(v >= kMinResult && v <= kMaxResult) << v;
}

TEST(Rerand, ZeroSeedTakesAFreshSeed) {
  std::vector<long> runs[2];
  for (auto &run : runs) {
    rand_setseed(-1);
    rerand();
    rand_setseed(0);
    run = draw(100);
  }
  EXPECT_NE(runs[0], runs[1]);
  rand_setseed(-1);
  rerand();
  EXPECT_NE(runs[0], draw(100));
}

TEST(Rerand, ConcurrentDrawsStayInRange) {
  rand_setseed(-99);
  constexpr int kThreads = 4, kDraws = 20000;
  std::vector<std::thread> threads;
  std::vector<int> outOfRange(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &outOfRange] {
      for (int i = 0; i < kDraws; ++i) {
        const long v = rerand();
        if (v < kMinResult || v > kMaxResult) ++outOfRange[t];
        if (i % 5000 == 0) rand_setseed(-(t + 1));
      }
    });
  }
  for (auto &th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(outOfRange[t], 0) << "thread " << t;
}
