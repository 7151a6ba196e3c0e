// The kernel's pseudo-random generator: the minimal-standard multiplicative
// generator (Park and Miller, Schrage's method) behind a 32-entry shuffle
// table. Process-wide and unlocked: sequences repeat only when one thread draws.
//
// Defined weak: the generator family proper (with its seed setter) replaces
// this definition when it is linked in.

#include "kernel/data/rerand_internal.h"

#include <cstdint>

namespace {

constexpr int32_t kModulus = 2147483647;  // 2^31 - 1
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kSchrageQ = 127773;  // kModulus / kMultiplier
constexpr int32_t kSchrageR = 2836;    // kModulus % kMultiplier
constexpr int kTableSize = 32;
constexpr int kWarmUpSteps = 40;

int32_t g_seed = 1;
int32_t g_table[kTableSize];
int32_t g_previous = 0;

int32_t step(int32_t seed) {
  int32_t next = kMultiplier * (seed % kSchrageQ) - kSchrageR * (seed / kSchrageQ);
  return next < 0 ? next + kModulus : next;
}

void seedTable() {
  g_seed = g_seed < 0 ? -g_seed : (g_seed == 0 ? 1 : g_seed);
  for (int i = kWarmUpSteps - 1; i >= 0; --i) {
    g_seed = step(g_seed);
    if (i < kTableSize) g_table[i] = g_seed;
  }
  g_previous = g_table[0];
}

}  // namespace

extern "C" __attribute__((weak)) long rerand(void) {
  if (g_seed <= 0 || g_previous == 0) seedTable();
  g_seed = step(g_seed);
  int j = g_previous / (1 << 26);
  int32_t result = g_table[j];
  g_table[j] = g_seed;
  g_previous = result;
  return result;
}
