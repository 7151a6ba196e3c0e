// The sequencer's hot paths: "seq" playing 10,000 three-byte events on a
// private scheduler (the clock stepping event by event, every byte sent),
// and recording 10,000 bytes. The anchor is the MIDI file object adding and
// reading the same events alone (BM_AddAndReadEvents in midifile_bench.cpp);
// playback should stay within twice the anchor per event, with no
// allocation per event (counter allocs_per_event).
#include <benchmark/benchmark.h>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"

namespace {

constexpr int kEvents = 10000;
constexpr double kStart = 1000;

t_class *patcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("seqbench_patcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A private scheduler and a patcher whose objects' clocks run on it.
struct World {
  t_scheduler *sched;
  t_scheduler *previous;
  t_object *patcher;
  World() {
    zel_bench::startRuntimeInHome("/tmp/zel-seqbench-XXXXXX");
    sched = scheduler_new();
    scheduler_is_run_by_pluginterface(sched);
    scheduler_settime(sched, kStart);
    previous = scheduler_set(sched);
    patcher = static_cast<t_object *>(object_alloc(patcherClass()));
    object_obex_storeflags(patcher, gensym("#S"), reinterpret_cast<t_object *>(sched), 1);
  }
  ~World() {
    freeobject(patcher);
    scheduler_set(previous);
    freeobject(reinterpret_cast<t_object *>(sched));
  }
  t_object *seq() {
    t_symbol *hashP = gensym("#P");
    t_object *before = hashP->s_thing;
    hashP->s_thing = patcher;
    t_object *x = zel_bench::makeBox("seq");
    hashP->s_thing = before;
    return x;
  }
};

// Counts the bytes played.
struct Sink {
  t_object ob;
  long bytes;
};
void sinkInt(Sink *s, t_atom_long) { ++s->bytes; }
Sink *newSink() {
  static t_class *c = [] {
    t_class *k = class_new("seqbench_sink", nullptr, nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(k, zel_bench::asMethod(sinkInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *s = static_cast<Sink *>(object_alloc(c));
  s->bytes = 0;
  return s;
}

void sendInt(t_object *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  typedmess(x, gensym("int"), 1, &a);
}

// Notes one millisecond apart, recorded through "int".
void fill(World &w, t_object *x) {
  typedmess(x, gensym("record"), 0, nullptr);
  for (int i = 0; i < kEvents; ++i) {
    scheduler_settime(w.sched, kStart + i);
    sendInt(x, 0x90);
    sendInt(x, 36 + i % 60);
    sendInt(x, 1 + i % 100);
  }
  typedmess(x, gensym("stop"), 0, nullptr);
}

// The scheduler is stepped a millisecond at a time, as a running one is
// polled: a clock far behind its time would run late at the step's end.
void BM_SeqPlayback(benchmark::State &state) {
  World w;
  t_object *x = w.seq();
  fill(w, x);
  Sink *sink = newSink();
  outlet_add(outlet_nth(x, 0), sink);
  double now = kStart + kEvents;
  long allocs = 0;
  for (auto _ : state) {
    scheduler_settime(w.sched, now);
    typedmess(x, gensym("bang"), 0, nullptr);
    const long before = zel_bench::allocations();
    for (int ms = 0; ms <= kEvents; ++ms) scheduler_run_flags(w.sched, 1, now + ms);
    allocs += zel_bench::allocations() - before;
    now += kEvents + 10;
  }
  if (sink->bytes != (long)state.iterations() * kEvents * 3) state.SkipWithError("not every byte was played");
  state.SetItemsProcessed((int64_t)state.iterations() * kEvents);
  state.counters["allocs_per_event"] = (double)allocs / ((double)state.iterations() * kEvents);
  freeobject(x);
  freeobject(&sink->ob);
}
BENCHMARK(BM_SeqPlayback)->Unit(benchmark::kMillisecond);

void BM_SeqRecord(benchmark::State &state) {
  World w;
  t_object *x = w.seq();
  for (auto _ : state) {
    typedmess(x, gensym("record"), 0, nullptr);
    for (int i = 0; i < kEvents; ++i) sendInt(x, i % 2 == 0 ? 0xC0 : i % 100);  // program changes
    typedmess(x, gensym("stop"), 0, nullptr);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * kEvents);
  freeobject(x);
}
BENCHMARK(BM_SeqRecord)->Unit(benchmark::kMillisecond);

}  // namespace
