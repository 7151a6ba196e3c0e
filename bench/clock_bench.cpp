// Costs of clock firing: setting N clocks with clock_fdelay and one poll
// that fires them all (up to 100,000), and setting one clock among clocks
// already set; setting queue elements and running the queue; the lateness
// of a 1 ms repeating clock polled by the timer thread while other threads
// keep every core busy, reported as a distribution; and transport
// conversions.
//
// Goal: setting n clocks grows as n log n at most (it was quadratic: the
// sorted insert walked past every clock due at or before the new one).
// Anchor: the same run at 512 and 4,096 clocks. A clock's list is now
// doubly linked and searched through a treap by due time, ties going
// right, so that its order stays the list's. RelWithDebInfo, the 15-core
// machine at a load of about 4:
//   set and fire 4,096 clocks     14.3 ms -> 0.66 ms
//   set and fire 100,000 clocks   7,319 ms -> 24 ms (37 s on a busy machine before)
//   set one among 4,096 set       8.7 us -> 0.12 us
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "kernel/sys/itm_internal.h"
#include "zel/atom.h"
#include "zel/itm.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/systimer.h"

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/clock.h"
#include "zel/object.h"

namespace {

struct Count {
  void *header[2] = {nullptr, nullptr};  // never taken for an object
  long fired = 0;
};

void tick(Count *c) { ++c->fired; }

std::vector<t_clock *> makeClocks(long n, Count *count) {
  obex_init();
  sched_init();
  std::vector<t_clock *> clocks;
  for (long i = 0; i < n; ++i) clocks.push_back(clock_new(count, zel::asMethod(tick)));
  return clocks;
}

void freeClocks(const std::vector<t_clock *> &clocks) {
  for (t_clock *c : clocks) freeobject(reinterpret_cast<t_object *>(c));
}

void BM_FdelayThenPollFiresAll(benchmark::State &state) {
  Count count;
  std::vector<t_clock *> clocks = makeClocks(state.range(0), &count);
  long throttle = sched_setpollthrottle(state.range(0) + 1, nullptr);
  for (auto _ : state) {
    // Due over the last few milliseconds, so the poll fires them all at the
    // scheduler's own time: polling ahead of it would move its clock on for
    // good and hold back every later benchmark's clocks.
    const double now = clock_returntime();
    for (size_t i = 0; i < clocks.size(); ++i) clock_fset(clocks[i], now - 10.0 + (double)(i % 7));
    sched_takepoll(1, now);
  }
  if (count.fired != (long)state.iterations() * state.range(0)) state.SkipWithError("not all fired");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  sched_setpollthrottle(throttle, nullptr);
  freeClocks(clocks);
}
BENCHMARK(BM_FdelayThenPollFiresAll)->RangeMultiplier(8)->Range(1, 4096);
// One timed round of the largest size.
BENCHMARK(BM_FdelayThenPollFiresAll)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SetAmongSetClocks(benchmark::State &state) {
  Count count;
  std::vector<t_clock *> others = makeClocks(state.range(0), &count);
  double now = clock_returntime();
  for (size_t i = 0; i < others.size(); ++i) clock_fset(others[i], now + 1e6 + (double)i);
  t_clock *c = clock_new(&count, zel::asMethod(tick));
  for (auto _ : state) {
    clock_fset(c, now + 1e6 + (double)state.range(0) / 2);
    clock_unset(c);
  }
  state.SetItemsProcessed(state.iterations());
  freeobject(reinterpret_cast<t_object *>(c));
  freeClocks(others);
}
BENCHMARK(BM_SetAmongSetClocks)->RangeMultiplier(8)->Range(1, 4096);

void BM_QelemSetThenQueueRun(benchmark::State &state) {
  obex_init();
  sched_init();
  Count count;
  std::vector<t_qelem *> elements;
  for (long i = 0; i < state.range(0); ++i) elements.push_back(qelem_new(&count, zel::asMethod(tick)));
  long throttle = sched_setqueuethrottle(state.range(0) + 1, nullptr);
  for (auto _ : state) {
    for (t_qelem *q : elements) qelem_set(q);
    sched_dequeue();
  }
  if (count.fired != (long)state.iterations() * state.range(0)) state.SkipWithError("not all ran");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  sched_setqueuethrottle(throttle, nullptr);
  for (t_qelem *q : elements) qelem_free(q);
}
BENCHMARK(BM_QelemSetThenQueueRun)->Arg(1)->Arg(64)->Arg(4096);

// The timer thread polls in overdrive; the clock re-arms itself 1 ms on and
// records how late each firing came, by the timer clock.
struct Repeating {
  t_clock *clock = nullptr;
  double last = 0;
  std::vector<double> lateness;  // reserved, so never moved while filled
  std::atomic<long> count{0};
  long wanted = 0;
};

void repeat(Repeating *r) {
  double now = systimer_gettime();
  if (r->last > 0) {
    r->lateness.push_back(now - r->last - 1.0);
    r->count.store((long)r->lateness.size(), std::memory_order_release);
  }
  r->last = now;
  if ((long)r->lateness.size() < r->wanted) clock_fdelay(r->clock, 1.0);
}

void BM_RepeatingClockJitterUnderLoad(benchmark::State &state) {
  obex_init();
  sched_init();
  zel::sched::setOverdrive(true);
  std::atomic<bool> busy{true};
  std::vector<std::thread> load;
  for (long i = 0; i < state.range(0); ++i)
    load.emplace_back([&busy] {
      volatile double x = 1;
      while (busy.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
    });
  systimer_start(0);
  for (auto _ : state) {
    Repeating r;
    r.wanted = 1000;
    r.clock = clock_new(&r, zel::asMethod(repeat));
    r.lateness.reserve(r.wanted);
    clock_fdelay(r.clock, 1.0);
    while (r.count.load(std::memory_order_acquire) < r.wanted)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    clock_unset(r.clock);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a firing in flight ends
    freeobject(reinterpret_cast<t_object *>(r.clock));
    std::vector<double> l = r.lateness;
    std::sort(l.begin(), l.end());
    auto at = [&l](double q) { return l[std::min(l.size() - 1, (size_t)(q * (double)l.size()))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = l.back();
    state.counters["min_ms"] = l.front();
  }
  systimer_stop();
  busy.store(false);
  for (std::thread &t : load) t.join();
  zel::sched::setOverdrive(false);
}
BENCHMARK(BM_RepeatingClockJitterUnderLoad)
    ->Arg(0)
    ->Arg((long)std::thread::hardware_concurrency())
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TransportConversions(benchmark::State &state) {
  itm_initclass();
  t_itm *t = itm_getglobal();
  double x = 0, sink = 0;
  t_atom_long bars, beats;
  double units;
  for (auto _ : state) {
    x += 7.25;
    sink += itm_tickstoms(t, x) + itm_mstoticks(t, x) + itm_mstosamps(t, x);
    itm_tickstobarbeatunits(t, x, &bars, &beats, &units, 1);
    itm_barbeatunitstoticks(t, bars, beats, units, &sink, 1);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_TransportConversions);

void BM_TimeTextParse(benchmark::State &state) {
  itm_initclass();
  t_itm *t = itm_getglobal();
  t_atom texts[3];
  atom_setsym(&texts[0], gensym("4n"));
  atom_setsym(&texts[1], gensym("2.3.120"));
  atom_setsym(&texts[2], gensym("0:01:02.250"));
  double ticks, ms;
  t_atom_long bbu[3];
  char set;
  long i = 0;
  for (auto _ : state) {
    t_symbol *unit = nullptr;
    itm_parse(t, 1, &texts[i++ % 3], 0, &ticks, &ms, &unit, bbu, &set);
    benchmark::DoNotOptimize(ticks);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeTextParse);

}  // namespace
