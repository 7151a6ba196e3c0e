// The xoshiro256+ generator over a caller-owned state of four 64-bit words,
// for random and for the other users of reproducible sequences. A state
// belongs to one thread at a time; nothing here locks.
#pragma once

#include <cstdint>

namespace zel::message {

// Seeds the state; a seed of 0 is replaced by one drawn from the system
// timer. The seed used.
uint64_t random_xoshiro256_seed(uint64_t seed, uint64_t state[4]);
// A double in [0, 1) from the top 53 bits of s0 + s3; then advances.
double random_xoshiro256_nextdouble_unipolar(uint64_t state[4]);
// An unsigned 60-bit number (s0 + s3) >> 4; then advances.
uint64_t random_xoshiro256_nextint(uint64_t state[4]);

}  // namespace zel::message
