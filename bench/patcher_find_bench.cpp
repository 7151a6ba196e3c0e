// "find" over a tree of 10,000 boxes in 100 subpatchers, by class name and
// by text, against one walk over the same boxes with the patcher's
// "iterate" doing nothing (goal: find within 3 times the walk); and
// finishing a bulk update after 1,000 boxes carrying 2,000 cords moved
// (goal: under 5 ms, one frame of dragging at 60 Hz leaving room to paint),
// against the same kind of walk over those boxes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "zel/host/method.h"
#include "zel/jbox.h"
#include "zel/jpatcher_bulk.h"
#include "zel/zel.h"

namespace {

// Holds nothing but the object header, which must stay first because a Cell pointer is handed to
// the kernel as an object.
struct Cell {
  t_object ob;
};

void *cellNew(t_symbol *, long, t_atom *) {
  // The class is looked up by name on each creation, so setUp() must have registered "findcell"
  // before a document is loaded.
  auto *x = static_cast<Cell *>(object_alloc(class_findbyname(gensym("box"), gensym("findcell"))));
  // The added inlet takes the second cord that corded() draws into each cell, the one whose
  // destination inlet is 1.
  intin(x, 1);
  outlet_new(x, nullptr);
  outlet_new(x, nullptr);
  return x;
}

void setUp() {
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zelbench-findcell-XXXXXX", [] {
    jpatcher_initclass();
    loadbang_initclass();
    t_class *c = class_new("findcell", zel::asMethod(cellNew), nullptr, sizeof(Cell), nullptr, atomtype_gimme, 0);
    // Both handlers are empty.
    class_addmethod(c, zel::asMethod(+[](Cell *, t_atom_long) {}), "int", atomtype_long, 0);
    class_addmethod(c, zel::asMethod(+[](Cell *, t_atom_long) {}), "in1", atomtype_long, 0);
    class_register(gensym("box"), c);
  }, false);
}

// An id needs to be unique only within its own patcher: tree() uses obj-1 to obj-100 again in each
// subpatcher. cell(78, 77, 350, 210) gives the text "findcell w77" and the id "obj-78".
std::string cell(long id, long word, double x, double y) {
  return R"({"box":{"zelclass":"newobj","text":"findcell w)" + std::to_string(word) + R"(","id":"obj-)" +
         std::to_string(id) + R"(","patching_rect":[)" + std::to_string(x) + "," + std::to_string(y) +
         ",40,22]}}";
}

t_object *load(const std::string &text) {
  // Cleared on both sides of the load, so that neither this load nor a later one finds a patcher
  // left bound to the symbol.
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, text.c_str(), (long)text.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  return p;
}

// 100 subpatchers of 100 cells each.
t_object *tree() {
  // Built once, on the first call, and kept for the whole run. A failed load is remembered too, so
  // callers test for null.
  static t_object *p = [] {
    std::string subs;
    for (long s = 0; s < 100; ++s) {
      std::string boxes;
      // The words run from w0 to w9999 without repeats. "w77" occurs in 111 of the texts: w77,
      // w770 to w779 and w7700 to w7799.
      for (long i = 0; i < 100; ++i) boxes += (i ? "," : "") + cell(i + 1, s * 100 + i, 50.0 * (i % 10), 30.0 * (i / 10));
      subs += (s ? "," : "") + std::string(R"({"box":{"zelclass":"newobj","text":"p s)") + std::to_string(s) +
              R"(","id":"sub-)" + std::to_string(s) + R"(","patcher":{"boxes":[)" + boxes + "]}}}";
    }
    return load(R"({"patcher":{"boxes":[)" + subs + "]}}");
  }();
  return p;
}

// 1,000 cells, each corded to the next two: 2,000 cords (the last two
// wrap around to the start).
t_object *corded() {
  static t_object *p = [] {
    std::string boxes, lines;
    for (long i = 0; i < 1000; ++i) {
      boxes += (i ? "," : "") + cell(i + 1, i, 45.0 * (i % 40), 35.0 * (i / 40));
      for (long step : {1L, 2L}) {
        // For i = 998, obj-999 is corded to inlet 0 of obj-1000 and, wrapping, to inlet 1 of
        // obj-1.
        const long to = (i + step) % 1000;
        lines += std::string(lines.empty() ? "" : ",") + R"({"patchline":{"source":["obj-)" + std::to_string(i + 1) +
                 R"(",0],"destination":["obj-)" + std::to_string(to + 1) + R"(",)" + std::to_string(step - 1) +
                 "]}}";
      }
    }
    return load(R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}");
  }();
  return p;
}

// Returns 0 for every box, so it never asks the walk to stop.
long nothing(void *, t_object *) { return 0; }

void walk(benchmark::State &state, t_object *p, long flags) {
  for (auto _ : state) {
    t_object *stopped = nullptr;
    // The flags are widened to pointer size because the message passes its arguments as pointers.
    object_method(p, gensym("iterate"), zel::asMethod(nothing), nullptr, (void *)(t_ptr_int)flags, &stopped);
    benchmark::DoNotOptimize(stopped);
  }
}

void BM_WalkTree(benchmark::State &state) {
  setUp();
  // The first call builds the tree here, outside the timed loop.
  if (!tree()) return state.SkipWithError("no tree");
  walk(state, tree(), 1);
  // Counts the cells alone, without the 100 boxes that hold the subpatchers.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WalkTree)->Unit(benchmark::kMicrosecond);

void find(benchmark::State &state, const char *text, long flags) {
  setUp();
  if (!tree()) return state.SkipWithError("no tree");
  for (auto _ : state) {
    long nb = 0, np = 0;
    t_atom *boxes = nullptr, *patchers = nullptr;
    jpatcher_find(tree(), text, flags, &nb, &boxes, &np, &patchers);
    // The caller owns both result arrays. Freeing them in the loop keeps memory level, and its
    // cost is part of the measured time.
    if (boxes) sysmem_freeptr(boxes);
    if (patchers) sysmem_freeptr(patchers);
    benchmark::DoNotOptimize(np);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_FindByClassName(benchmark::State &state) { find(state, "FINDCELL", 1); }
BENCHMARK(BM_FindByClassName)->Unit(benchmark::kMicrosecond);

void BM_FindByText(benchmark::State &state) { find(state, "w77", 2); }
BENCHMARK(BM_FindByText)->Unit(benchmark::kMicrosecond);

void BM_WalkCordedBoxes(benchmark::State &state) {
  setUp();
  if (!corded()) return state.SkipWithError("no patcher");
  walk(state, corded(), 0);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WalkCordedBoxes)->Unit(benchmark::kMicrosecond);

void BM_FinishBulkUpdate(benchmark::State &state) {
  setUp();
  t_object *p = corded();
  if (!p) return state.SkipWithError("no patcher");
  // The sign flips after each round, so the shared boxes move right by 1 and then back: x goes 0,
  // 1, 0 for the first box, and every round has a real move to finish.
  double dx = 1;
  for (auto _ : state) {
    state.PauseTiming();
    // Opening the update and moving the boxes stay off the clock, which leaves only the finish to
    // be timed.
    jpatcher_beginbulkupdate(p);
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      t_rect r;
      // The whole rectangle is read first, since it is written back with only x changed.
      jbox_get_rect_for_sym(b, gensym("patching_rect"), &r);
      r.x += dx;
      jbox_set_rect_for_sym(b, gensym("patching_rect"), &r);
    }
    dx = -dx;
    state.ResumeTiming();
    jpatcher_finishbulkupdate(p);
  }
  // Items here are the 2,000 cords, while BM_WalkCordedBoxes counts 1,000 boxes, so compare times
  // and not item rates.
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FinishBulkUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
