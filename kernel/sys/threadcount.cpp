// Per-thread counts, summed on demand.

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "kernel/sys/threadcount_internal.h"

namespace zel::threadcount {
namespace {

constexpr int kHooks = 4;

void ended(void *record);

// Never destroyed: threads may still count while the program exits.
struct Known {
  std::mutex lock;
  std::vector<Record *> records;
  long long ended[kCounters] = {};
  pthread_key_t end;
  std::atomic<void (*)()> hooks[kHooks] = {};
};

// The first call makes the record and its key exactly once, even when several threads arrive
// together, so no thread can use `end` before it exists.
Known &known() {
  static Known *k = [] {
    auto *made = new Known;
    pthread_key_create(&made->end, ended);
    return made;
  }();
  return *k;
}

// Runs on the ending thread as the destructor of `end`. The hooks run before the lock is taken, as
// one that calls total() needs that same lock, which is not recursive.
void ended(void *record) {
  Known &k = known();
  for (auto &hook : k.hooks)
    if (void (*f)() = hook.load(std::memory_order_acquire)) f();
  auto *r = static_cast<Record *>(record);
  std::lock_guard<std::mutex> hold(k.lock);
  // Counts move under the lock total() takes, so a sum meets each one either here or in the
  // record, never in both.
  for (int i = 0; i < kCounters; ++i) k.ended[i] += r->counts[i].exchange(0);
  for (auto &each : k.records)
    if (each == r) {
      each = k.records.back();
      k.records.pop_back();
      break;
    }
  // If a later destructor on this thread counts again, add() goes through know() afresh and the
  // record is listed once more.
  r->known = false;
}

}  // namespace

__thread Record t_record __attribute__((tls_model("initial-exec"))) = {};

void know() noexcept {
  Known &k = known();
  Record &r = t_record;
  r.known = true;
  std::lock_guard<std::mutex> hold(k.lock);
  k.records.push_back(&r);
  pthread_setspecific(k.end, &r);
}

long long total(Counter which) noexcept {
  Known &k = known();
  std::lock_guard<std::mutex> hold(k.lock);
  long long sum = k.ended[which];
  for (Record *r : k.records) sum += r->counts[which].load(std::memory_order_relaxed);
  return sum;
}

// Adding a hook again finds its slot and changes nothing; a fifth different hook finds no slot and
// is not kept.
void atThreadEnd(void (*hook)()) noexcept {
  for (auto &slot : known().hooks) {
    void (*empty)() = nullptr;
    if (slot.load() == hook || slot.compare_exchange_strong(empty, hook)) return;
  }
}

}  // namespace zel::threadcount
