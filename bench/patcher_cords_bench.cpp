// Patch-cord costs: a document of N boxes joined by N cords loaded and
// freed (N = 2,500 ... 10,000, so the growth per doubling shows); one
// outlet fanned out to k receivers (k = 250 ... 1,000), each plug-in
// sorting the outlet again; and look-ups on 10,000 cords, by their ends
// (jpatcher_getpatchline) and by moniker.
//
// Per-box steps that visit cords, at N = 2,500, 5,000 and 10,000 boxes and
// cords: every box's rectangle set once (each box then refreshes its own
// cords), every box asked whether its first inlet is connected, and the
// box count (jpatcher_get_count). Goal for each: linear, that is the time
// per box the same at all three sizes. Anchor: a box's rectangle update
// walked every cord of the patcher (every rectangle at 2,500 / 5,000 /
// 10,000: 162 / 543 / 2,163 ms; the connection tests 132 / 524 / 2,095 ms;
// the count 5.8 / 25.5 / 112 ms). Today (RelWithDebInfo, busy 8-core
// machine): 1.9 / 7.1 / 16 ms, 0.23 / 0.52 / 0.69 ms, 0.05 / 0.10 / 0.22 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "patcher/jpatcher_internal.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/zel.h"

namespace {

struct Cell {
  t_object ob;
};

void *cellNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Cell *>(object_alloc(class_findbyname(gensym("box"), gensym("benchcell"))));
  intout(x);
  return x;
}

void setUp() {
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zelbench-benchcell-XXXXXX", [] {
    jpatcher_initclass();
    loadbang_initclass();
    t_class *c = class_new("benchcell", zel::asMethod(cellNew), nullptr, sizeof(Cell), nullptr, atomtype_gimme, 0);
    class_addmethod(c, zel::asMethod(+[](Cell *, t_atom_long) {}), "int", atomtype_long, 0);
    class_register(gensym("box"), c);
  }, false);
}

std::string boxJson(long i, double x, double y) {
  return R"({"box":{"zelclass":"newobj","text":"benchcell","id":"obj-)" + std::to_string(i) +
         R"(","patching_rect":[)" + std::to_string(x) + "," + std::to_string(y) + ",40,22]}}";
}

std::string lineJson(long from, long to) {
  return R"({"patchline":{"source":["obj-)" + std::to_string(from) + R"(",0],"destination":["obj-)" +
         std::to_string(to) + R"(",0]}})";
}

// n boxes on a grid; cords from each box to the next, and one from the
// first to the last: n cords.
std::string chain(long n) {
  std::string boxes, lines;
  for (long i = 1; i <= n; ++i) {
    boxes += (i > 1 ? "," : "") + boxJson(i, 30.0 * (i % 100), 40.0 * (double)(i / 100));
    if (i < n) lines += (i > 1 ? "," : "") + lineJson(i, i + 1);
  }
  lines += "," + lineJson(1, n);
  return R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
}

// One source above k receivers scattered in x (some at equal x), each
// corded from the source's outlet.
std::string fanout(long k) {
  std::string boxes = boxJson(1, 0, 0), lines;
  for (long i = 0; i < k; ++i) {
    const long x = (i * 7919) % (k * 3);
    boxes += "," + boxJson(i + 2, (double)x, 100.0 + (double)(i % 5) * 30);
    lines += (i ? "," : "") + lineJson(1, i + 2);
  }
  return R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
}

t_object *load(const std::string &text) {
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, text.c_str(), (long)text.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  return p;
}

long cords(t_object *p) { return (long)linklist_getsize(zel::patcher::asPatcher(p)->lines); }

void BM_LoadBoxesAndCords(benchmark::State &state) {
  setUp();
  const long n = (long)state.range(0);
  const std::string text = chain(n);
  for (auto _ : state) {
    t_object *p = load(text);
    state.PauseTiming();
    if (!p || cords(p) != n) {
      state.SkipWithError("the cords were not all made");
      break;
    }
    freeobject(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadBoxesAndCords)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FreeBoxesAndCords(benchmark::State &state) {
  setUp();
  const long n = (long)state.range(0);
  const std::string text = chain(n);
  for (auto _ : state) {
    state.PauseTiming();
    t_object *p = load(text);
    if (!p) {
      state.SkipWithError("no patcher");
      break;
    }
    state.ResumeTiming();
    freeobject(p);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FreeBoxesAndCords)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadFanOut(benchmark::State &state) {
  setUp();
  const long k = (long)state.range(0);
  const std::string text = fanout(k);
  for (auto _ : state) {
    t_object *p = load(text);
    state.PauseTiming();
    if (!p || cords(p) != k) {
      state.SkipWithError("the cords were not all made");
      break;
    }
    freeobject(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k);
}
BENCHMARK(BM_LoadFanOut)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Every cord of the 10,000-cord chain looked up once per iteration.
void BM_GetPatchline10000(benchmark::State &state) {
  setUp();
  t_object *p = load(chain(10000));
  std::vector<t_object *> boxes(10001);
  for (long i = 1; i <= 10000; ++i) boxes[(size_t)i] = jpatcher_getboxfromid(p, gensym(("obj-" + std::to_string(i)).c_str()));
  for (auto _ : state)
    for (long i = 1; i < 10000; ++i)
      benchmark::DoNotOptimize(jpatcher_getpatchline(p, boxes[(size_t)i], 0, boxes[(size_t)i + 1], 0));
  state.SetItemsProcessed(state.iterations() * 9999);
  freeobject(p);
}
BENCHMARK(BM_GetPatchline10000)->Unit(benchmark::kMillisecond);

// The monikers of every cord and of every box, resolved again.
void BM_MonikerLookups10000(benchmark::State &state) {
  setUp();
  t_object *p = load(chain(10000));
  std::vector<t_object *> monikers;
  const bool ofCords = state.range(0) != 0;
  if (ofCords) {
    for (long i = 0; auto *l = static_cast<t_object *>(linklist_getindex(zel::patcher::asPatcher(p)->lines, i)); ++i)
      monikers.push_back(jpatcher_monikerforobject(p, l));
  } else {
    for (long i = 1; i <= 10000; ++i)
      monikers.push_back(jpatcher_monikerforobject(p, jpatcher_getboxfromid(p, gensym(("obj-" + std::to_string(i)).c_str()))));
  }
  for (auto _ : state)
    for (t_object *m : monikers) benchmark::DoNotOptimize(jpatcher_objectformoniker(p, m));
  state.SetItemsProcessed(state.iterations() * (long)monikers.size());
  for (t_object *m : monikers) freeobject(m);
  freeobject(p);
}
BENCHMARK(BM_MonikerLookups10000)->Arg(0)->Arg(1)->ArgNames({"cords"})->Unit(benchmark::kMillisecond);

// The chain's boxes in id order.
std::vector<t_object *> boxesOf(t_object *p, long n) {
  std::vector<t_object *> boxes;
  for (long i = 1; i <= n; ++i) boxes.push_back(jpatcher_getboxfromid(p, gensym(("obj-" + std::to_string(i)).c_str())));
  return boxes;
}

void BM_SetEveryBoxRect(benchmark::State &state) {
  setUp();
  const long n = (long)state.range(0);
  t_object *p = load(chain(n));
  const std::vector<t_object *> boxes = boxesOf(p, n);
  double dx = 0;
  for (auto _ : state) {
    dx = dx > 0 ? 0 : 1;
    for (t_object *b : boxes) {
      t_rect r;
      jbox_get_patching_rect(b, &r);
      r.x += dx ? 1 : -1;
      jbox_set_patching_rect(b, &r);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  freeobject(p);
}
BENCHMARK(BM_SetEveryBoxRect)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_IsConnectedEveryBox(benchmark::State &state) {
  setUp();
  const long n = (long)state.range(0);
  t_object *p = load(chain(n));
  const std::vector<t_object *> boxes = boxesOf(p, n);
  for (auto _ : state)
    for (t_object *b : boxes) benchmark::DoNotOptimize(jbox_io_isconnected(b, 0, 0));
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  freeobject(p);
}
BENCHMARK(BM_IsConnectedEveryBox)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Count(benchmark::State &state) {
  setUp();
  const long n = (long)state.range(0);
  t_object *p = load(chain(n));
  for (auto _ : state) benchmark::DoNotOptimize(jpatcher_get_count(p));
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  freeobject(p);
}
BENCHMARK(BM_Count)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
