// "trelo.modulate~" on the audio thread's budget: its signal perform routine
// per vector of 64, with a constant input (no event) and with a new value
// every sample at smoothing 0 (64 events, two writes). Run through the
// chain, so the chain's own cost per vector is included. Targets: 0.5 us
// and 5 us per vector.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_script.h"
#include "zelaudio.h"

namespace {

// A signal source with no signal inlets and one signal outlet. The header z has to stay first,
// since the kernel handles the same pointer as a plain object.
struct Source {
  t_zsigobject z;
  double next;
  bool ramp;
};
// g_source also marks that setup is done: setUp returns early once it is set.
t_class *g_source, *g_iface, *g_plain;
t_object *g_buffer, *g_output;
// Events counted by outputWrite since runModulate last zeroed it.
long g_written = 0;

void sourcePerform(Source *x, t_zsigchain *, double **, long, double **outs, long, long n, long, void *) {
  for (long i = 0; i < n; ++i) {
    outs[0][i] = x->ramp ? x->next : 0.25;
    // The ramp climbs by 1e-4 a sample from -0.9 and falls back once past 0.9, about 18,000
    // samples or 281 vectors later, so neighbouring samples always differ. It advances for the
    // constant source too, where it is not heard.
    x->next = x->next > 0.9 ? -0.9 : x->next + 1e-4;
  }
}
void sourceDsp64(Source *x, t_zsigchain *chain, short *, double, long, long) {
  dsp_add64(chain, &x->z.z_ob, reinterpret_cast<t_zsig_perform64>(zel_bench::asMethod(sourcePerform)), 0, nullptr);
}
void *sourceNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Source *>(object_alloc(g_source));
  if (!x) return nullptr;
  // The box text "bmodsrc 1" gives the ramp; "bmodsrc 0" or no argument gives the constant 0.25.
  x->ramp = argc > 0 && atom_getlong(argv) != 0;
  x->next = -0.9;
  z_dsp_setup(&x->z, 0);
  outlet_new(x, "signal");
  return x;
}
void sourceFree(Source *x) { z_dsp_free(&x->z); }

// Stands in for the plug-in interface that the modulate object looks up in its patcher: it hands
// out g_buffer and g_output and carries a plugcontext attribute.
struct Iface {
  t_object ob;
  t_atom_long plugcontext;
};
t_object *ifaceBuffer(t_object *) { return g_buffer; }
t_object *ifaceOutput(t_object *) { return g_output; }
void bufferTime(t_object *, double *t) { *t = 0; }
// Only counts the events and drops them, so the timing holds next to no cost for the receiving
// side.
long outputWrite(t_object *, long, long count, t_parambuffer_event *) {
  g_written += count;
  return 0;
}

// Runs at the start of every benchmark run, but registers the classes and loads the bundle once.
// Returns false, with the run marked as skipped, when the bundle can't be loaded.
bool setUp(benchmark::State &state) {
  zel_bench::startKernel(0x21, "/tmp/modulate_bench_XXXXXX", [] {
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    z_sysinit(0);
  });
  if (g_source) return true;
  g_source = class_new("bmodsrc", zel_bench::asMethod(sourceNew), zel_bench::asMethod(sourceFree), sizeof(Source),
                       nullptr, atomtype_gimme, 0);
  class_addmethod(g_source, zel_bench::asMethod(sourceDsp64), "dsp64", atomtype_cant, 0);
  class_dspinit(g_source);
  class_register(gensym("box"), g_source);
  g_iface = class_new("bmodiface", nullptr, nullptr, sizeof(Iface), nullptr, 0);
  class_addmethod(g_iface, zel_bench::asMethod(ifaceBuffer), "audiobuffer", atomtype_cant, 0);
  class_addmethod(g_iface, zel_bench::asMethod(ifaceOutput), "automationoutput_audio", atomtype_cant, 0);
  class_addattr(g_iface, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr, offsetof(Iface, plugcontext)));
  class_register(gensym("nobox"), g_iface);
  // One class plays both the buffer and the output, since each answers just one of its two
  // methods. Both instances are kept for later runs.
  g_plain = class_new("bmodplain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(g_plain, zel_bench::asMethod(bufferTime), "getschedtime", atomtype_cant, 0);
  class_addmethod(g_plain, zel_bench::asMethod(outputWrite), "write", atomtype_cant, 0);
  class_register(gensym("nobox"), g_plain);
  g_buffer = static_cast<t_object *>(object_alloc(g_plain));
  g_output = static_cast<t_object *>(object_alloc(g_plain));
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  if (path_frompathname(ZEL_EXTENSIONS_DIR "/trelo.modulate~.zlo", &path, name) != 0 ||
      external_bundleload(name, "trelo.modulate~", path) != 0) {
    state.SkipWithError("trelo.modulate~ bundle not found");
    // Cleared so that the next run tries the load again instead of taking the early return.
    g_source = nullptr;
    return false;
  }
  return true;
}

void runModulate(benchmark::State &state, bool events) {
  if (!setUp(state)) return;
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  auto *iface = static_cast<Iface *>(object_alloc(g_iface));
  iface->plugcontext = 1;
  // Stored before the boxes are made, so that it is there when the modulate object searches.
  object_obex_store(p, gensym("##pluginterface##"), &iface->ob);
  t_object *src = newobject_sprintf(p, "@zelclass newobj @text \"bmodsrc %d\"", events ? 1 : 0);
  t_object *box = newobject_sprintf(p, "@zelclass newobj @text \"trelo.modulate~ @smoothing 0\"");
  if (!src || !box) {
    state.SkipWithError("patch not made");
    return;
  }
  sched_dequeue();  // the object finds the interface
  object_method(jbox_get_object(box), gensym("index"), (void *)0);
  jpatcher_connectobj(p, src, 0, box, 0, 0, 0, 0);
  zelaudio_startchain(48000, 64);
  // Zeroed after the chain starts, so that only events from the timed vectors count.
  g_written = 0;
  for (auto _ : state) zelaudio_runchain(64);
  zelaudio_stopchain();
  // An average over all vectors: a lone event in the first of 1,000 vectors would read 0.001, and
  // one per sample reads 64.
  state.counters["events/vector"] = benchmark::Counter((double)g_written / (double)state.iterations());
  // Taken out of the patcher before that is freed, as the interface is freed separately below.
  object_obex_chuck(p, gensym("##pluginterface##"));
  object_free(p);
  object_free(&iface->ob);
}

void BM_ModulateVector64NoEvent(benchmark::State &state) { runModulate(state, false); }
BENCHMARK(BM_ModulateVector64NoEvent);

void BM_ModulateVector64EventEverySample(benchmark::State &state) { runModulate(state, true); }
BENCHMARK(BM_ModulateVector64EventEverySample);

}  // namespace
