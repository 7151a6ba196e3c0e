// The 3D-object base's per-frame bookkeeping: a stored attribute read and
// written through the class record (no message), "drawto" moving between
// two contexts, and the waiting-list check over 1,000 waiting objects.
// Patches set a dozen attributes of hundreds of objects every frame. Goals:
// a stored attribute set below 200 ns; the check below 0.1 ms for 1,000
// objects. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "engine/core/ob3d_internal.h"
#include "engine/core/freelistclock_testing.h"
#include "engine/core/vek_internal.h"
#include "zel/application.h"

namespace {

struct Thing {
  t_object ob;
  t_rvx_ob3d *ob3d;
};

void *g_class = nullptr;

void *thingNew(t_symbol *context) {
  auto *x = static_cast<Thing *>(rvx_object_alloc(g_class));
  if (x) rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}
void thingFree(Thing *x) { rvx_ob3d_free(&x->ob); }

bool ready() {
  static bool ok = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-engine-ob3d-bench-XXXXXX");
    // "zel" holds the preferences the waiting list reads.
    m_obj_init();
    ext_main(nullptr);
    if (vekstatus_initgl() != KERR_NONE) return false;
    g_class = rvx_class_new(gensym("ob3dbench_thing"), vek::glMethod(thingNew), vek::glMethod(thingFree),
                            sizeof(Thing), (long)atomtype_defsym, 0L);
    if (!g_class) return false;
    rvx_ob3d_setup(g_class, offsetof(Thing, ob3d), 0);
    rvx_class_register(g_class);
    return true;
  }();
  return ok;
}

t_object *newThing(const char *context) {
  return static_cast<t_object *>(rvx_object_new(gensym("ob3dbench_thing"), gensym(context)));
}

void BM_StoredAttributeSet(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  t_object *x = newThing("ob3dbench_ctx");
  t_object *attr = object_attr_get(x, gensym("point_size"));
  t_atom a;
  float v = 1;
  for (auto _ : state) {
    atom_setfloat(&a, v += 0.5f);
    benchmark::DoNotOptimize(vek::ob3d::offsetSet(x, attr, 1, &a));
  }
  object_free(x);
}
BENCHMARK(BM_StoredAttributeSet);

void BM_StoredArrayAttributeGet(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  t_object *x = newThing("ob3dbench_ctx");
  t_object *attr = object_attr_get(x, gensym("mat_diffuse"));
  t_atom atoms[4];
  for (auto _ : state) {
    long n = 4;
    t_atom *p = atoms;
    benchmark::DoNotOptimize(vek::ob3d::arrayGet(x, attr, &n, &p));
  }
  object_free(x);
}
BENCHMARK(BM_StoredArrayAttributeGet);

void BM_DrawtoBetweenTwoNames(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  t_object *x = newThing("ob3dbench_one");
  // A second client keeps both scene graphs from being made and freed each time.
  t_object *a = newThing("ob3dbench_one");
  t_object *b = newThing("ob3dbench_two");
  t_atom names[2];
  atom_setsym(names, gensym("ob3dbench_two"));
  atom_setsym(names + 1, gensym("ob3dbench_one"));
  long i = 0;
  for (auto _ : state) object_attr_setvalueof(x, gensym("drawto"), 1, names + (i++ & 1));
  object_free(x);
  object_free(a);
  object_free(b);
}
BENCHMARK(BM_DrawtoBetweenTwoNames);

// Objects made outside any patcher have no context to be given, so each
// check walks all 1,000 and every one stays waiting.
void BM_WaitingListCheck(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  std::vector<t_object *> waiting;
  for (int i = 0; i < 1000; ++i) waiting.push_back(newThing(""));
  preferences_setsym("defaultglcontext", gensym("ob3dbench_default"));
  if (preferences_getsym("defaultglcontext") != gensym("ob3dbench_default")) {
    for (t_object *x : waiting) object_free(x);
    return state.SkipWithError("no preferences to read the default context from");
  }
  for (auto _ : state) {
    rvx_gl_ob3d_freelist_reset_clock();
    rvx_gl_ob3d_freelist_check();
  }
  if (vek::ob3d::waitingCount() < 1000) state.SkipWithError("objects left the waiting list");
  preferences_setsym("defaultglcontext", gensym(""));
  for (t_object *x : waiting) object_free(x);
}
BENCHMARK(BM_WaitingListCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
