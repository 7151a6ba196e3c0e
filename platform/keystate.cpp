// The key-state snapshot and the queries over it. Readers never wait for the
// source: the snapshot lives in atomics stamped with the time of its read;
// a reader that finds it older than a millisecond refreshes it when no other
// thread is doing so, and otherwise answers from the one it has. So every
// query costs a few loads, and the source is read at most once a
// millisecond however often the queries run (the main queue asks the stop
// test on every pass).

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/cocoa_utils.h"
#include "platform/keystate_internal.h"
#include "platform/keystate_testing.h"

namespace zel::platform {
namespace {

// How long a snapshot answers before the source is read again.
constexpr int64_t kRefreshNs = 1000000;
constexpr int64_t kNeverRead = INT64_MIN / 2;

struct Shared {
  std::atomic<uint64_t> low{0}, high{0};
  std::atomic<uint32_t> flags{0};
  std::atomic<int64_t> stamp{kNeverRead};
  std::atomic<KeySource *> source{nullptr};
  // Held while the source is read or the pointer moved: Xlib connections
  // are not safe for two threads at once.
  std::mutex reading;
};
Shared g_shared;

constexpr uint32_t kFlagCaps = 1, kFlagLeft = 2;

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

KeySource &source() {
  KeySource *s = g_shared.source.load(std::memory_order_acquire);
  return s ? *s : x11KeySource();
}

void publish(const KeySnapshot &k) {
  uint64_t low = 0, high = 0;
  for (int i = 0; i < 64; ++i) {
    if (k.down[i]) low |= uint64_t{1} << i;
    if (k.down[i + 64]) high |= uint64_t{1} << i;
  }
  g_shared.low.store(low, std::memory_order_relaxed);
  g_shared.high.store(high, std::memory_order_relaxed);
  g_shared.flags.store((k.capsLock ? kFlagCaps : 0) | (k.leftButton ? kFlagLeft : 0), std::memory_order_relaxed);
}

void refreshIfStale() {
  int64_t now = nowNs();
  if (now - g_shared.stamp.load(std::memory_order_acquire) < kRefreshNs) return;
  std::unique_lock<std::mutex> hold(g_shared.reading, std::try_to_lock);
  if (!hold.owns_lock()) return;
  KeySnapshot k;
  if (!source().read(k)) k = KeySnapshot{};
  publish(k);
  g_shared.stamp.store(nowNs(), std::memory_order_release);
}

bool down(int key) {
  if (key < 0 || key >= kVirtualKeyCount) return false;
  refreshIfStale();
  uint64_t word = (key < 64 ? g_shared.low : g_shared.high).load(std::memory_order_relaxed);
  return (word >> (key % 64)) & 1;
}

int answer(bool b) { return b ? 1 : 0; }

}  // namespace

void setKeySource(KeySource *s) {
  std::lock_guard<std::mutex> hold(g_shared.reading);
  g_shared.source.store(s, std::memory_order_release);
  g_shared.stamp.store(kNeverRead, std::memory_order_release);
}

KeySnapshot currentKeys() {
  refreshIfStale();
  KeySnapshot k;
  uint64_t low = g_shared.low.load(std::memory_order_relaxed), high = g_shared.high.load(std::memory_order_relaxed);
  for (int i = 0; i < 64; ++i) {
    k.down[i] = (low >> i) & 1;
    k.down[i + 64] = (high >> i) & 1;
  }
  uint32_t f = g_shared.flags.load(std::memory_order_relaxed);
  k.capsLock = f & kFlagCaps;
  k.leftButton = f & kFlagLeft;
  return k;
}

bool foregroundProcess() {
  std::lock_guard<std::mutex> hold(g_shared.reading);
  return source().foreground();
}

}  // namespace zel::platform

using zel::platform::answer;
using zel::platform::down;

extern "C" {

int cocoa_utils_optiondown(void) { return answer(down(zel::platform::kVkOption)); }
int cocoa_utils_cmddown(void) { return answer(down(zel::platform::kVkCommand)); }
int cocoa_utils_shiftdown(void) { return answer(down(zel::platform::kVkShift)); }
int cocoa_utils_ctrldown(void) { return answer(down(zel::platform::kVkControl)); }
int cocoa_utils_alphalockdown(void) { return answer(zel::platform::currentKeys().capsLock); }
int cocoa_utils_leftmousebuttondown(void) { return answer(zel::platform::currentKeys().leftButton); }
int cocoa_utils_keydown(short key) {
  if (key == zel::platform::kVkCapsLock) return cocoa_utils_alphalockdown();
  return answer(down(key));
}

int cocoa_utils_cmdperioddown(void) {
  // The period first, then Command; the foreground test last, as it may
  // cost a round trip.
  if (!down(zel::platform::kVkPeriod) || !down(zel::platform::kVkCommand)) return 0;
  return answer(zel::platform::foregroundProcess());
}

}  // extern "C"
