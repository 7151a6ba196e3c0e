// The cost of a trigger that merges into a run already pending (one flag
// test under the handler's lock), from one and from four threads, against
// an uncontended pthread mutex lock and unlock. Goal: at most twice the
// anchor.

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <juce_events/juce_events.h>

#include "app/MainThreadEventHandler.h"

namespace {

class Idle : public zel::app::MainThreadEventHandler {
 public:
  Idle() : MainThreadEventHandler(1e9) {}
  void handleEvent() override {}
};

Idle &pendingHandler() {
  static Idle *h = [] {
    juce::MessageManager::getInstance();
    auto *made = new Idle();
    made->triggerEvent();  // pending from now on: the message never runs
    return made;
  }();
  return *h;
}

void BM_MutexAnchor(benchmark::State &state) {
  pthread_mutex_t local = PTHREAD_MUTEX_INITIALIZER;
  for (auto _ : state) {
    pthread_mutex_lock(&local);
    benchmark::ClobberMemory();
    pthread_mutex_unlock(&local);
  }
}
BENCHMARK(BM_MutexAnchor);

void BM_MergedTrigger(benchmark::State &state) {
  Idle &h = pendingHandler();
  for (auto _ : state) h.triggerEvent();
}
BENCHMARK(BM_MergedTrigger)->Threads(1)->Threads(4);

}  // namespace
