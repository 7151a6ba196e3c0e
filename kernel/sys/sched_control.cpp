// The scheduler's life: kernel start-up's step, stop and restart, shut-down,
// the takeover by an audio framework and the overdrive switch, and the dump.
//
// While an audio framework has taken the scheduler over in overdrive, the
// timer thread is stopped and the framework's thread polls once per vector;
// without overdrive a takeover changes nothing here.

#include <atomic>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/clock_internal.h"
#include "kernel/sys/itm_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/sysqelem_internal.h"
#include "zel/atom.h"
#include "zel/midi.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/systimer.h"
#include "zel/zelcore_interface.h"

namespace {

using zel::asMethod;

// The sample rate the takeover record starts with.
constexpr double kStartSampleRate = 44100.0;

char g_overdrive = 0;  // g_zel_preempt: the takeover record points at it
t_takeover g_takeover = {asMethod(systimer_takeaction), asMethod(sched_set_takeover), 0.0,
                         kStartSampleRate, &g_overdrive, 0};
std::atomic<bool> g_takenOver{false};
std::atomic<bool> g_closing{false};
std::atomic<long> g_stopCount{0};

// The global transport's clients hear of stops and restarts, once it exists.
void notifyTransportClients(const char *message) {
  if (t_itm *t = zel::itm::globalIfMade()) object_notify(t, gensym(message), nullptr);
}

struct DumpLine {
  double due;
  double logical;
};

}  // namespace

namespace zel::sched {

bool overdrive() { return __atomic_load_n(&g_overdrive, __ATOMIC_RELAXED) != 0; }

void setOverdrive(bool on) { __atomic_store_n(&g_overdrive, on ? 1 : 0, __ATOMIC_RELAXED); }

t_takeover &takeover() { return g_takeover; }

bool takenOver() { return g_takenOver.load(); }

bool stopped() { return g_stopCount.load() != 0; }

void stop() {
  if (g_stopCount.fetch_add(1) != 0) return;
  g_stopCount.store(1);
  {
    t_scheduler *g = global();
    MutexHold hold(listMutex(g));
    zel::clock::dropAllNolock(&g->s_first, &g->s_root);
  }
  zelcore_ouchstring("Choose Resume to restart the scheduler.");
  notifyTransportClients("schedsuspended");
}

}  // namespace zel::sched

void sched_init(void) {
  zel::sched::global();
  ps___takeover->s_thing = reinterpret_cast<t_object *>(&g_takeover);
  sysqelem_initclass();
  ps_sched_disablequeue->s_thing = reinterpret_cast<t_object *>(asMethod(sched_disablequeue));
  ps_sched_midipacket_scheduler->s_thing =
      reinterpret_cast<t_object *>(asMethod(sched_midipacket_scheduler));
}

extern "C" {

void sched_stop(void) { zel::sched::stop(); }

void sched_restart(void) {
  g_stopCount.store(0);
  notifyTransportClients("schedresumed");
}

void sched_close(void) {
  g_closing.store(true);
  // The audio framework's object, when one is bound, stops its audio.
  if (t_object *dsp = ps_dsp->s_thing; atom_objectisliving(dsp)) {
    t_atom off;
    atom_setlong(&off, 0);
    object_attr_setvalueof(dsp, ps_attr_dspstate, 1, &off);
  }
  systimer_stop();
  sysmidi_stop();
}

void sched_set_takeover(t_takeover *x) {
  bool od = zel::sched::overdrive();
  if (x && !g_takenOver.load()) {
    if (od) systimer_stop();
    g_takeover.time = systimer_gettime();
    g_takenOver.store(true);
  } else if (!x && g_takenOver.load()) {
    if (od) {
      systimer_settime(g_takeover.time);
      if (!g_closing.load()) systimer_start(0);
    }
    g_takenOver.store(false);
  }
}

void sched_preempt(long oldvalue, long newvalue) {
  if (!g_takenOver.load()) return;
  if (oldvalue && !newvalue) {
    systimer_settime(g_takeover.time);
    systimer_start(0);
  } else if (!oldvalue && newvalue) {
    systimer_stop();
    g_takeover.time = systimer_gettime();
  }
}

void sched_takedump(void) {
  t_scheduler *g = zel::sched::global();
  std::vector<DumpLine> lines;
  {
    zel::sys::MutexHold hold(zel::sched::listMutex(g));
    try {
      for (t_clock *c = g->s_first; c; c = c->c_next) lines.push_back({c->c_due, c->c_logical});
    } catch (...) {  // out of memory: dump what was collected
    }
  }
  post("time %.4f", g->s_time.load(std::memory_order_relaxed));
  long number = 0;
  for (const DumpLine &line : lines) post("%3ld: t %8.2f %8.2f", ++number, line.due, line.logical);
}

void sched_printthreads(void) {}

}  // extern "C"
