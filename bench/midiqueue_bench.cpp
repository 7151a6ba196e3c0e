// Packets per second through the MIDI packet queue: a driver thread puts
// packets in while the polling side takes them out, for a note (inline
// data) and a 100-byte system-exclusive message (a block each); and both
// ends on one thread for the cost of one packet without contention.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/sys/midi_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/zel.h"

namespace {

t_midiportinfo *benchPort() {
  static t_midiportinfo *port = [] {
    obex_init();
    sched_init();
    sysmidi_initclass();
    sysmidi_createinstance();
    t_class *c = class_new("midibenchdriver", nullptr, nullptr, sizeof(t_sysmididriver), nullptr, 0);
    class_register(gensym("nobox"), c);
    auto *d = static_cast<t_sysmididriver *>(object_alloc(c));
    d->d_name = gensym("bench");
    d->d_usable = 1;
    linklist_append(zel::midi::instance()->drivers, d);
    return sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Bench In"), d, 1, sysmidi_port_enabled);
  }();
  return port;
}

std::vector<unsigned char> packetOf(long length) {
  std::vector<unsigned char> bytes((size_t)length, 0x10);
  bytes.front() = length == 3 ? 0x90 : 0xF0;
  if (length > 3) bytes.back() = 0xF7;
  return bytes;
}

bool takeOne() {
  t_midipacketheader h;
  t_midipacketdata d;
  if (sysmidi_rcvpacket(&h, &d) != 0) return false;
  if (d.block) sysmem_freeptr(d.block);
  return true;
}

void BM_MidiQueueFromDriverThread(benchmark::State &state) {
  t_midiportinfo *port = benchPort();
  std::vector<unsigned char> bytes = packetOf(state.range(0));
  std::atomic<bool> stop{false};
  std::thread driver([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      // Stay below the queue's bound so that nothing is dropped.
      if (zel::midi::instance()->queue->queued.load(std::memory_order_relaxed) < 65536)
        sysmidi_enqbigpacket(port, bytes.data(), (t_atom_long)bytes.size(), 0, 0.0);
      else
        std::this_thread::yield();
    }
  });
  int64_t taken = 0;
  for (auto _ : state) {
    while (!takeOne()) {
    }
    ++taken;
  }
  stop = true;
  driver.join();
  while (takeOne()) {
  }
  state.SetItemsProcessed(taken);
}
BENCHMARK(BM_MidiQueueFromDriverThread)->Arg(3)->Arg(100)->UseRealTime();

void BM_MidiQueueOneThread(benchmark::State &state) {
  t_midiportinfo *port = benchPort();
  std::vector<unsigned char> bytes = packetOf(state.range(0));
  for (auto _ : state) {
    sysmidi_enqbigpacket(port, bytes.data(), (t_atom_long)bytes.size(), 0, 0.0);
    benchmark::DoNotOptimize(takeOne());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MidiQueueOneThread)->Arg(3)->Arg(100);

}  // namespace
