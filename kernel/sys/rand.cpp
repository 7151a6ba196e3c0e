// Fresh seeds for the kernel's pseudo-random numbers: one process-wide
// MT19937, seeded once from the system's random source.

#include <sys/random.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>

#include "zel/random.h"

namespace {

// A seed taken when the random device cannot be read (no /dev/urandom in a
// sandbox, say): the clocks differ from run to run, which is all we ask.
uint32_t fallbackSeed() {
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  const auto mono = std::chrono::steady_clock::now().time_since_epoch().count();
  return uint32_t(uint64_t(wall) ^ (uint64_t(wall) >> 32) ^ uint64_t(mono) * 2654435761u);
}

uint32_t deviceSeed() {
  // One call and no file: the kernel's generator, unless it is not ready yet
  // (early boot) or refused; then the device.
  uint32_t seed = 0;
  if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == ssize_t(sizeof seed)) return seed;
  try {
    std::random_device device("/dev/urandom");
    return uint32_t(device());
  } catch (...) {
    return fallbackSeed();
  }
}

// Two threads stepping one MT19937 at once can corrupt its index, so the
// generator is only ever touched under this lock.
std::mutex g_lock;

}  // namespace

extern "C" uint32_t rand_make_seed(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  static std::mt19937 twister(deviceSeed());
  return uint32_t(twister());
}
