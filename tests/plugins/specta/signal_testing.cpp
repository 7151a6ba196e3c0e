/*
 * Runs signal tests inside one kernel that outlives the individual tests. The suite set-up starts
 * it and registers two small signal classes; each test then gets a fresh patcher, fills it through
 * make() and connect(), and starts the chain. Starting the chain calls the dsp64 methods, which
 * log to g_dspLog and add the perform routines; running it moves samples from sources to sinks.
 * g_table and g_dspLog are shared by the whole program, so SetUp() empties them. TearDown() must
 * stop the chain before the patcher and its objects go.
 */
#include "tests/plugins/specta/signal_testing.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/jaudiowrapper_internal.h"
#include "tests/support/scratch_kernel.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_script.h"

namespace zel::test::specta {

std::vector<double> g_table;
std::vector<std::string> g_dspLog;

namespace {

// Goes through void (*)(), the generic function type, so that compilers accept the cast between
// unrelated signatures without a mismatch warning.
template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The t_zsigobject has to stay first: the kernel and the audio framework address the same memory
// through their own header types.
struct Source {
  t_zsigobject z;
  long id;
  int kind;  // 0 constant, 1 sine, 2 table
  double value, bin, size;
  size_t position;
};

// object_alloc runs no C++ constructors, so the vector is held by pointer, made in sink_new and
// deleted in sink_free.
struct Sink {
  t_zsigobject z;
  long id;
  std::vector<double> *seen;
};

t_class *g_source, *g_sink;

std::string counts(const char *name, long id, short *count, long n) {
  std::string s = std::string(name) + " " + std::to_string(id) + ":";
  for (long i = 0; i < n; ++i) s += " " + std::to_string(count[i]);
  return s;
}

// "tsrc <id> const <v>", "tsrc <id> sine <bin> <size>", "tsrc <id> table".
void *source_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Source *>(object_alloc(g_source));
  if (!x) return nullptr;
  x->id = argc > 0 ? static_cast<long>(atom_getlong(argv)) : 0;
  t_symbol *kind = argc > 1 ? atom_getsym(argv + 1) : gensym("const");
  x->kind = kind == gensym("sine") ? 1 : kind == gensym("table") ? 2 : 0;
  x->value = argc > 2 ? atom_getfloat(argv + 2) : 0;
  x->bin = x->value;
  x->size = argc > 3 ? atom_getfloat(argv + 3) : 64;
  z_dsp_setup(&x->z, 0);
  outlet_new(x, "signal");
  return x;
}

void source_free(Source *x) { z_dsp_free(&x->z); }

void source_perform(Source *x, t_zsigchain *, double **, long, double **outs, long, long n, long, void *) {
  // position carries on from vector to vector, so the signal has no seams at vector borders.
  for (long i = 0; i < n; ++i, ++x->position) {
    if (x->kind == 0)
      outs[0][i] = x->value;
    else if (x->kind == 1)
      outs[0][i] = std::sin(2 * M_PI * x->bin * static_cast<double>(x->position) / x->size);
    else
      outs[0][i] = x->position < g_table.size() ? g_table[x->position] : 0;
  }
}

void source_dsp64(Source *x, t_zsigchain *chain, short *count, double, long, long) {
  g_dspLog.push_back(counts("tsrc", x->id, count, 1));
  // Each DSP start replays the signal from sample 0, which lets tests compare recordings with
  // g_table by plain offsets.
  x->position = 0;
  dsp_add64(chain, &x->z.z_ob, reinterpret_cast<t_zsig_perform64>(fn(source_perform)), 0, nullptr);
}

void *sink_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Sink *>(object_alloc(g_sink));
  if (!x) return nullptr;
  x->id = argc > 0 ? static_cast<long>(atom_getlong(argv)) : 0;
  x->seen = new std::vector<double>;
  // Room for 65536 samples, so that shorter recordings do not reallocate inside the perform
  // routine.
  x->seen->reserve(1 << 16);
  z_dsp_setup(&x->z, 1);
  return x;
}

void sink_free(Sink *x) {
  // The audio side is released before the vector that sink_perform writes to is deleted.
  z_dsp_free(&x->z);
  delete x->seen;
}

void sink_perform(Sink *x, t_zsigchain *, double **ins, long, double **, long, long n, long, void *) {
  x->seen->insert(x->seen->end(), ins[0], ins[0] + n);
}

void sink_dsp64(Sink *x, t_zsigchain *chain, short *count, double, long, long) {
  g_dspLog.push_back(counts("tsink", x->id, count, 1));
  dsp_add64(chain, &x->z.z_ob, reinterpret_cast<t_zsig_perform64>(fn(sink_perform)), 0, nullptr);
}

t_class *signalClass(const char *name, method make, method free, long size, method dsp64) {
  t_class *c = class_new(name, make, free, size, nullptr, atomtype_gimme, 0);
  class_addmethod(c, dsp64, "dsp64", atomtype_cant, 0);
  class_dspinit(c);
  class_register(gensym("box"), c);
  return c;
}

}  // namespace

// The object must be a "tsink", as nothing checks it. The reference is to the live vector: it
// grows with further runs and dies with the sink.
const std::vector<double> &recorded(t_object *sink) { return *reinterpret_cast<Sink *>(sink)->seen; }

void SignalTest::SetUpTestSuite() {
  startKernelInScratchHome(0x21, [] {
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    jaudiowrapper_initclass();
    z_sysinit(0);
  });
  // GoogleTest calls this once for each suite built on the fixture, while registered classes last
  // as long as the process.
  if (!g_source) {
    g_source = signalClass("tsrc", fn(source_new), fn(source_free), sizeof(Source), fn(source_dsp64));
    g_sink = signalClass("tsink", fn(sink_new), fn(sink_free), sizeof(Sink), fn(sink_dsp64));
  }
#ifdef SPECTA_BUNDLE
  if (!class_findbyname(gensym("box"), gensym("specta~"))) {
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(SPECTA_BUNDLE, &path, name), 0);
    ASSERT_EQ(external_bundleload(name, "specta~", path), 0);
  }
#endif
}

void SignalTest::SetUp() {
  g_dspLog.clear();
  g_table.clear();
  patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(patcher_, nullptr);
}

void SignalTest::TearDown() {
  // The chain is stopped first because its perform routines use objects that freeing the patcher
  // destroys.
  zelaudio_stopchain();
  object_attr_setlong(gensym("dsp")->s_thing, gensym("dspstate"), 0);
  if (patcher_) object_free(patcher_);
  sched_dequeue();
}

// The text is placed between double quotes, so it must not contain any itself. Returns null when
// no box could be made.
t_object *SignalTest::make(const std::string &text, t_object **box) {
  t_object *b = newobject_sprintf(patcher_, "@zelclass newobj @text \"%s\"", text.c_str());
  if (box) *box = b;
  return b ? jbox_get_object(b) : nullptr;
}

namespace {
t_object *boxOf(t_object *x) {
  t_object *box = nullptr;
  object_obex_lookup(x, gensym("#B"), &box);
  return box;
}
}  // namespace

// A failed ASSERT leaves this helper but not the test that called it.
void SignalTest::connect(t_object *a, long outlet, t_object *b, long inlet) {
  ASSERT_EQ(jpatcher_connectobj(patcher_, boxOf(a), outlet, boxOf(b), inlet, 0, 0, 0), KERR_NONE);
}

void SignalTest::disconnect(t_object *a, long outlet, t_object *b, long inlet) {
  t_object *cord = jpatcher_getpatchline(patcher_, boxOf(a), outlet, boxOf(b), inlet);
  ASSERT_NE(cord, nullptr);
  object_free(cord);
}

}  // namespace zel::test::specta
