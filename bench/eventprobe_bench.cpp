// The event probe's text of a cord's last message, made once per bubble
// update: a 10-atom list of floats written with two decimals, and a
// message cut at its first 10 atoms. Watchpoint messages can come at the
// scheduler's rate (1 ms), each one an update. Figure to beat: 20 us per
// update, with no allocation but the text itself. "allocations" counts the
// calls of malloc per update: the text's own, and those of the kernel's
// atom text writer, which renders into a string of its own first.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatchline_internal.h"
#include "patcherview/PatcherViewParts.h"
#include "zel/host/outlet.h"
#include "zel/jpatcher_lines.h"
#include "zel/outlet.h"
#include "zel/zel.h"

namespace {

struct Cell {
  t_object ob;
};

void *cellNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Cell *>(object_alloc(class_findbyname(gensym("box"), gensym("probecell"))));
  outlet_new(x, nullptr);
  return x;
}

std::string boxJson(long i, double y) {
  return R"({"box":{"zelclass":"newobj","text":"probecell","id":"obj-)" + std::to_string(i) +
         R"(","patching_rect":[30,)" + std::to_string(y) + ",40,22]}}";
}

// A patcher of two cells and the cord between them, the cord's outlet
// holding a message of n atoms.
t_object *corded(long n) {
  static t_object *cord = nullptr;
  static long held = -1;
  if (!cord) {
    zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zelbench-eventprobe-XXXXXX", [] {
      jpatcher_initclass();
      loadbang_initclass();
      t_class *c = class_new("probecell", zel::asMethod(cellNew), nullptr, sizeof(Cell), nullptr, atomtype_gimme, 0);
      class_addmethod(c, zel::asMethod(+[](Cell *, t_symbol *, long, t_atom *) {}), "anything", atomtype_gimme, 0);
      class_register(gensym("box"), c);
    }, false);
    const std::string doc = R"({"patcher":{"boxes":[)" + boxJson(1, 20) + "," + boxJson(2, 120) +
                            R"(],"lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}}]}})";
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    cord = p ? jpatcher_get_firstline(p) : nullptr;
    zel::outlet::setEventProbing(true);
  }
  if (cord && held != n) {
    std::vector<t_atom> atoms((size_t)n);
    for (long i = 0; i < n; ++i) atom_setfloat(&atoms[(size_t)i], 1.0 / 3.0 + (double)i * 10.125);
    outlet_cache(zel::patcher::asPatchline(cord)->outlet, gensym("list"), n, atoms.data());
    held = n;
  }
  return cord;
}

void runUpdates(benchmark::State &state, long atoms) {
  t_object *cord = corded(atoms);
  if (!cord) {
    state.SkipWithError("no cord");
    return;
  }
  size_t length = 0;
  const long before = zel_bench::allocations();
  for (auto _ : state) {
    juce::String text;
    EventProbePatcherComponentListener::getProbeValues(cord, text);
    length = (size_t)text.getNumBytesAsUTF8();
    benchmark::DoNotOptimize(text);
  }
  state.counters["allocations"] =
      benchmark::Counter((double)(zel_bench::allocations() - before), benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = (double)length;
}

void BM_ProbeTextOfTenFloats(benchmark::State &state) { runUpdates(state, 10); }
void BM_ProbeTextOfACutMessage(benchmark::State &state) { runUpdates(state, 40); }

}  // namespace

BENCHMARK(BM_ProbeTextOfTenFloats);
BENCHMARK(BM_ProbeTextOfACutMessage);
