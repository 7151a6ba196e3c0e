// What the event-context walk adds to one dispatched message: a callAsync
// round trip (post, dispatch, callback) with 0, 1 and 8 listeners. The run
// with 0 listeners is the baseline of the unpatched behaviour; the target is
// under 100 ns added per event with one listener.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <juce_events/juce_events.h>

namespace {

struct Counting : juce::EventContextListener {
  void eventContextBegin(EventContextType, void *, int depth) override { sum += depth; }
  void eventContextEnd(int depth) override { sum += depth; }
  long sum = 0;
};

void CallAsyncRoundTrip(benchmark::State &state) {
  juce::ScopedJuceInitialiser_GUI gui;
  auto *mm = juce::MessageManager::getInstance();
  std::vector<std::unique_ptr<Counting>> listeners;
  for (int i = 0; i < state.range(0); ++i) {
    listeners.push_back(std::make_unique<Counting>());
    mm->addEventContextListener(listeners.back().get());
  }
  constexpr int batch = 256;
  for (auto _ : state) {
    int done = 0;
    for (int i = 0; i < batch; ++i) juce::MessageManager::callAsync([&done] { ++done; });
    while (done < batch) mm->runDispatchLoopUntil(1);
    benchmark::DoNotOptimize(done);
  }
  for (auto &l : listeners) mm->removeEventContextListener(l.get());
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(CallAsyncRoundTrip)->Arg(0)->Arg(1)->Arg(8);

// The walk alone: begin and end of one context.
void ScopedContext(benchmark::State &state) {
  juce::ScopedJuceInitialiser_GUI gui;
  auto *mm = juce::MessageManager::getInstance();
  std::vector<std::unique_ptr<Counting>> listeners;
  for (int i = 0; i < state.range(0); ++i) {
    listeners.push_back(std::make_unique<Counting>());
    mm->addEventContextListener(listeners.back().get());
  }
  for (auto _ : state) {
    const juce::MessageManager::ScopedEventContext context(juce::EventContextListener::asyncMessageContext, nullptr);
    benchmark::ClobberMemory();
  }
  for (auto &l : listeners) mm->removeEventContextListener(l.get());
}
BENCHMARK(ScopedContext)->Arg(0)->Arg(1)->Arg(8);

}  // namespace
