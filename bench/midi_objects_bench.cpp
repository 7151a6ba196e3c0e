// The MIDI boxes: one incoming note through the scheduler's packet router,
// its class bus and a notein to its outlets (with the allocations per
// message), next to its two anchors in the same run: the router step of the
// packet queue (a packet in and out) and one bus delivery to one receive;
// and midiparse fed ten million bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "kernel/sys/midi_internal.h"
#include "kernel/sys/midiport_internal.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

namespace {

t_midiportinfo *benchPort() {
  static t_midiportinfo *port = [] {
    zel_bench::startRuntimeInHome("/tmp/zel-midi-bench-XXXXXX");
    sysmidi_createinstance();
    t_class *c = class_new("midiobjectsbenchdriver", nullptr, nullptr, sizeof(t_sysmididriver), nullptr, 0);
    class_register(gensym("nobox"), c);
    auto *d = static_cast<t_sysmididriver *>(object_alloc(c));
    d->d_name = gensym("bench");
    d->d_usable = 1;
    linklist_append(zel::midi::instance()->drivers, d);
    return sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Bench In"), d, 1, sysmidi_port_enabled);
  }();
  return port;
}

// A receiver that only counts what reaches it.
struct Sink {
  t_object ob;
  long heard;
};
void sinkInt(Sink *x, t_atom_long) { ++x->heard; }
void sinkAny(Sink *x, t_symbol *, long, t_atom *) { ++x->heard; }
Sink *newSink() {
  static t_class *c = [] {
    t_class *k = class_new("midiobjectsbenchsink", nullptr, nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(k, zel_bench::asMethod(sinkInt), "int", atomtype_long, 0);
    class_addmethod(k, zel_bench::asMethod(sinkAny), "anything", atomtype_gimme, 0);
    class_addmethod(k, zel_bench::asMethod(sinkAny), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<Sink *>(object_alloc(c));
}

void connectAll(t_object *x, Sink *sink) {
  for (long i = 0; i < outlet_count(x); ++i) outlet_add(outlet_nth(x, i), sink);
}

void BM_NoteThroughRouterBusAndNotein(benchmark::State &state) {
  t_midiportinfo *port = benchPort();
  t_object *notein = zel_bench::makeBox("notein");
  Sink *sink = newSink();
  connectAll(notein, sink);
  unsigned char bytes[3] = {0x90, 60, 100};
  long before = zel_bench::allocations();
  for (auto _ : state) {
    bytes[1] = (unsigned char)((bytes[1] + 1) & 0x7F);
    zel::sched::dispatchMidi(port, bytes, 3, nullptr, true, 0.0);
  }
  state.counters["allocations/message"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  if (sink->heard != 3 * (long)state.iterations()) state.SkipWithError("notein missed messages");
  freeobject(notein);
  freeobject(&sink->ob);
}
BENCHMARK(BM_NoteThroughRouterBusAndNotein);

// Anchor: a packet in and out of the queue, the router's own step.
void BM_AnchorRouterStep(benchmark::State &state) {
  t_midiportinfo *port = benchPort();
  unsigned char bytes[3] = {0x90, 60, 100};
  for (auto _ : state) {
    sysmidi_enqbigpacket(port, bytes, 3, 0, 0.0);
    t_midipacketheader h;
    t_midipacketdata d;
    if (sysmidi_rcvpacket(&h, &d) != 0) state.SkipWithError("no packet");
    if (d.block) sysmem_freeptr(d.block);
  }
}
BENCHMARK(BM_AnchorRouterStep);

// Anchor: one bus delivery to one receive.
void BM_AnchorBusDelivery(benchmark::State &state) {
  benchPort();
  t_object *s = zel_bench::makeBox("send", "midi_bench_bus");
  t_object *r = zel_bench::makeBox("receive", "midi_bench_bus");
  for (auto _ : state) typedmess(s, gensym("bang"), 0, nullptr);
  freeobject(r);
  freeobject(s);
}
BENCHMARK(BM_AnchorBusDelivery);

// Arg 1: every outlet feeds a receiver; 0: the outlets are not connected.
void BM_MidiparseTenMillionBytes(benchmark::State &state) {
  benchPort();
  t_object *parse = zel_bench::makeBox("midiparse");
  Sink *sink = newSink();
  if (state.range(0)) connectAll(parse, sink);
  method m = object_getmethod(parse, gensym("int"));
  constexpr long kBytes = 10'000'000;
  // Notes, controllers and bends with a status byte now and then.
  std::vector<unsigned char> stream;
  for (long i = 0; stream.size() < (size_t)kBytes; ++i) {
    stream.push_back((unsigned char)(i % 3 == 0 ? 0x90 : i % 3 == 1 ? 0xB3 : 0xE0));
    for (int k = 0; k < 8; ++k) stream.push_back((unsigned char)((i + k) & 0x7F));
  }
  stream.resize((size_t)kBytes);
  for (auto _ : state)
    for (unsigned char b : stream) m(parse, (void *)(t_ptr_int)b);
  state.SetBytesProcessed(state.iterations() * kBytes);
  freeobject(parse);
  freeobject(&sink->ob);
}
BENCHMARK(BM_MidiparseTenMillionBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
