// xoshiro256+: seeding by the SplitMix64 output function, each word mixed
// from the one before it, and the published step.

#include "objects/message/random_xoshiro.h"

#include "zel/systimer.h"

namespace zel::message {
namespace {

// Expands one 64-bit seed into four state words and draws numbers from them, so seeding comes
// before the first draw. Both draws sum words 0 and 3 before they call advance.
constexpr uint64_t kGamma = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

void advance(uint64_t s[4]) {
  // Taken before s[1] changes; the XORs below read words already updated above them, so their
  // order fixes the sequence.
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
}

}  // namespace

uint64_t random_xoshiro256_seed(uint64_t seed, uint64_t state[4]) {
  if (seed == 0) seed = (uint64_t)(systimer_gettime() * 1000000.0);
  state[0] = mix(seed + kGamma);
  // Two neighbouring words can't both be 0: mix gives 0 only for 0, and the word after a 0 is
  // mix(kGamma). The state therefore never starts as all zeros, which advance could not leave.
  for (int i = 1; i < 4; ++i) state[i] = mix(state[i - 1] + kGamma);
  return seed;
}

double random_xoshiro256_nextdouble_unipolar(uint64_t state[4]) {
  uint64_t sum = state[0] + state[3];
  advance(state);
  return (double)(sum >> 11) * 0x1.0p-53;
}

uint64_t random_xoshiro256_nextint(uint64_t state[4]) {
  uint64_t sum = state[0] + state[3];
  advance(state);
  return sum >> 4;
}

}  // namespace zel::message
