// The kernel's random integers: the minimal-standard generator
// (x <- 16807 x mod 2^31 - 1, by Schrage's method so nothing overflows)
// behind a 32-entry shuffle table that breaks up its serial correlation.
// Every result is a table entry, and every entry a past state in
// 1..2^31 - 2. The one state outside that range, 0 (reached only from a set
// seed of 2^31 - 1), makes the next draw rebuild the table before reading it.

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "zel/random.h"

namespace {

constexpr int32_t kModulus = 2147483647;  // 2^31 - 1, prime
constexpr int32_t kMultiplier = 16807;    // 7^5, the minimal standard
constexpr int32_t kSchrageQ = kModulus / kMultiplier;  // 127773
constexpr int32_t kSchrageR = kModulus % kMultiplier;  // 2836
constexpr int kTableSize = 32;
constexpr int kWarmUpSteps = 8;    // steps discarded before the table fills
constexpr int kTableShift = 26;    // 2^31 / 2^26 = 32 table entries

struct Generator {
  int32_t seed = 1;
  int32_t table[kTableSize] = {};
  int32_t previous = 0;
};

std::mutex g_lock;
Generator g_gen;

int32_t step(int32_t s) {
  const int32_t k = s / kSchrageQ;
  s = kMultiplier * (s - k * kSchrageQ) - kSchrageR * k;
  return s < 0 ? s + kModulus : s;
}

// A state of 0 (or a multiple of the modulus) would make every later state
// 0, so the seed is taken modulo 2^31 - 1 in 64 bits, which also keeps
// |-2^31| from overflowing.
void seedTable(Generator &g) {
  int64_t s = std::llabs(int64_t(g.seed)) % kModulus;
  g.seed = s ? int32_t(s) : 1;
  for (int j = kTableSize + kWarmUpSteps - 1; j >= 0; --j) {
    g.seed = step(g.seed);
    if (j < kTableSize) g.table[j] = g.seed;
  }
  g.previous = g.table[0];
}

}  // namespace

extern "C" {

long rerand(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  Generator &g = g_gen;
  if (g.seed <= 0 || g.previous == 0) seedTable(g);
  g.seed = step(g.seed);
  const int j = g.previous >> kTableShift;
  const int32_t result = g.table[j];
  g.table[j] = g.seed;
  g.previous = result;
  return result;
}

void rand_setseed(int32_t seed) {
  if (seed == 0) seed = int32_t(rand_make_seed());
  std::lock_guard<std::mutex> guard(g_lock);
  g_gen.seed = seed;
}

}  // extern "C"
