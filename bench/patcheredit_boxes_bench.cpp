// Box edits and queries: the nearest box, snapping a point and the span
// of 100, 1,000 and 10,000 boxes (us per call); "newobjects" of 1,000 and
// 10,000 boxes (a paste) and its undo and redo, against loading the same
// boxes from a document (goal: linear, within 2x of the load, and the load
// under 0.2 s at 10,000); and making one object box ("bcell 1", "p sub", a
// placeholder). Anchor: BM_LoadDocument. Both report the system
// allocations (bench_alloc_count.h: blocks carved from a region's chunks
// are none) and the mutex locks (bench_lock_count.h) per box; the round
// also per step ("_paste", "_undo", "_redo", with each step's time in
// "ms_"). Goals per box of the round: at most 20 allocations and 5 locks.
// Today (RelWithDebInfo, 15 cores under a load average of 12 to 26, the
// code before and after in turns): load 5.8 to 6.5 / 63 to 66 ms, paste
// with undo and redo 17.3 to 17.5 / 200 to 210 ms at 1,000 / 10,000
// (before: 26.6 to 27.1 / 290 to 350 ms), about 3 times the load; 25
// allocations and 2.0 locks per box (before: 71 to 73 and 83; the load 94
// and 2.1); callgrind of the first round at 1,000: 114.7 M instructions
// (140.4 M before the edit records were read-only, carved for large
// edits, and compared with the defaults the class record keeps).
// Not reached: 2 times the load, and 20 allocations. What is left is
// writing each box's dictionary twice (the recorded re-creation, and its
// refresh when undo removes the boxes), about 45% of the instructions, and
// making the boxes for the paste and the redo, about 40%, from a recorded
// dictionary of 13 keys where the document holds 4, each further key an
// attribute set by name. The allocations left are those two makings, 12
// each (the box, the object it holds, their stores, the text field and the
// list elements): boxes live on, so they are not carved.
// Later (load about 8, the code before and after in turns): the editor's
// records without a hash table (each store had hashed into slot lists
// whose walks missed the cache), dictionaries with their order elements
// beside their entries: load 4.33 / 45.6 -> 4.24 / 46.6 ms, the round
// 14.8 / 187 -> 8.5 / 116 ms (paste 7.2 -> 4.2, undo 4.0 -> 2.3, redo 3.5
// -> 2.0 ms at 1,000), 2.0 / 2.5 times the load; allocations and locks per
// box as before; the load's allocations 67 -> 60 per box.
// Then (load 14 to 22, before and after in turns, three runs): an object's
// first store in the object's own block, the paste's log of new boxes and
// an empty patcher's box list each with their elements in one block, and
// no second parse of a box text to look for a user-interface class: the
// round 7.9 / 111 -> 7.3 / 103 ms, 1.7 / 2.2 times the load; allocations
// per box 25 -> 16 (paste 12 -> 7, redo 12 -> 8: the redo finds the box
// list's block spent); the load's 58 -> 56; callgrind of the first round
// at 1,000: 101.0 -> 96.4 M instructions. Not reached: 2 times the load
// at 10,000. There the samples sit in the first reads of cold records (the
// recorded boxes' look-ups, about 10%), in freeing the records (about 11%)
// and in page faults on fresh chunks for the records (about 12%, reclaim on
// a loaded machine; keeping 96 warm chunks instead of 32 changed nothing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_editing.h"
#include "bench/bench_lock_count.h"
#include "kernel/core/object_method_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "zel/zel.h"

namespace {

struct BenchView {
  t_object ob;
};

void setUp() {
  static bool done = [] {
    zel_bench::startEditingWithCells("/tmp/zel-boxbench-XXXXXX", "bcell");
    t_class *v = class_new("benchview", nullptr, nullptr, sizeof(BenchView), nullptr, 0);
    class_addmethod(v, zel::asMethod(+[](BenchView *, t_rect *r) { *r = t_rect{0, 0, 1e6, 1e6}; }),
                    "getvisiblecanvasrect", atomtype_cant, 0);
    class_register(gensym("nobox"), v);
    return true;
  }();
  (void)done;
}

// A document of n "bcell" boxes in a grid, each fed by the one before.
std::string document(long n) {
  std::string boxes, lines;
  for (long i = 0; i < n; ++i) {
    const double x = 10 + (double)(i % 100) * 70, y = 10 + (double)(i / 100) * 40;
    boxes += (i ? "," : "") + std::string(R"({"box":{"zelclass":"newobj","text":"bcell","id":"b-)") +
             std::to_string(i) + R"(","patching_rect":[)" + std::to_string(x) + "," + std::to_string(y) +
             ",50,20]}}";
    if (i)
      lines += (i > 1 ? "," : "") + std::string(R"({"patchline":{"source":["b-)") + std::to_string(i - 1) +
               R"(",0],"destination":["b-)" + std::to_string(i) + R"(",0]}})";
  }
  return R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
}

t_object *load(const std::string &json) {
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  return p;
}

void BM_NearestBox(benchmark::State &state) {
  setUp();
  t_object *p = load(document(state.range(0)));
  std::vector<t_atom> boxes = zel_bench::allBoxes(p);
  for (auto _ : state) {
    t_object *found = nullptr;
    jpatcher_nearestbox(p, nullptr, (long)boxes.size(), boxes.data(), &found, 3000, 3000);
    benchmark::DoNotOptimize(found);
  }
  freeobject(p);
}
BENCHMARK(BM_NearestBox)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SnapPoint(benchmark::State &state) {
  setUp();
  t_object *p = load(document(state.range(0)));
  auto *view = static_cast<t_object *>(object_alloc(class_findbyname(gensym("nobox"), gensym("benchview"))));
  for (auto _ : state) {
    double x = 82, y = 500;
    benchmark::DoNotOptimize(jpatcher_snappointtoobject(p, view, &x, &y, 0, nullptr, 3, 0, nullptr, 1));
  }
  freeobject(view);
  freeobject(p);
}
BENCHMARK(BM_SnapPoint)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BoxSpan(benchmark::State &state) {
  setUp();
  t_object *p = load(document(state.range(0)));
  for (auto _ : state) {
    t_rect r;
    jpatcher_boxspan(p, nullptr, 0, nullptr, &r);
    benchmark::DoNotOptimize(r);
  }
  freeobject(p);
}
BENCHMARK(BM_BoxSpan)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What the timed work of a benchmark took, per box.
struct Taken {
  long allocations = 0, locks = 0;
  double seconds = 0;
  template <class Work>
  void add(Work work) {
    const long a = zel_bench::allocations(), l = zel_bench::locks();
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += zel_bench::allocations() - a;
    locks += zel_bench::locks() - l;
  }
  void report(benchmark::State &state, const char *suffix = "") const {
    const double boxes = (double)state.range(0) * (double)state.iterations();
    state.counters[std::string("allocations_per_box") + suffix] = (double)allocations / boxes;
    state.counters[std::string("locks_per_box") + suffix] = (double)locks / boxes;
    // The steps' times, each beside the whole.
    if (*suffix) state.counters[std::string("ms") + suffix] = 1e3 * seconds / (double)state.iterations();
  }
};

// The box entries and cords of a document, as a paste hands them over.
void BM_LoadDocument(benchmark::State &state) {
  setUp();
  const std::string json = document(state.range(0));
  Taken taken;
  for (auto _ : state) {
    t_object *p = nullptr;
    taken.add([&] { p = load(json); });
    state.PauseTiming();
    freeobject(p);
    state.ResumeTiming();
  }
  taken.report(state);
}
BENCHMARK(BM_LoadDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// "newobjects" of every box of a loaded document with its cords, then the
// command's undo and redo.
void BM_NewobjectsUndoRedo(benchmark::State &state) {
  setUp();
  t_object *source = load(document(state.range(0)));
  std::vector<t_atom> boxes = zel_bench::allBoxes(source);
  t_object *c = jpatcher_get_controller(source);
  // The recorded re-creation of the boxes with their cords is the paste.
  jpatchercontroller_begintransaction(c, "Bench");
  t_object *cmd = &zel::patcheredit::asController(c)->opencommand->ob;
  jpatchercontroller_saveboxes(c, cmd, zel::patcheredit::asController(c)->opencommand->do_invocations, 0x10,
                               (long)boxes.size(), boxes.data());
  auto *made = static_cast<zel::patcheredit::Invocation *>(
      linklist_getindex(zel::patcheredit::asController(c)->opencommand->do_invocations, 0));
  std::vector<t_atom> entries(made->arguments + 1, made->arguments + made->argcount);
  const long flags = 0x10;
  Taken all, paste, undo, redo;
  for (auto _ : state) {
    state.PauseTiming();
    t_object *p = load("");
    t_object *pc = jpatcher_get_controller(p);
    state.ResumeTiming();
    all.add([&] {
      paste.add([&] { jpatchercontroller_newobjects(pc, flags, (long)entries.size(), entries.data()); });
      undo.add([&] { jpatchercontroller_undo(pc); });
      redo.add([&] { jpatchercontroller_redo(pc); });
    });
    state.PauseTiming();
    freeobject(p);
    state.ResumeTiming();
  }
  all.report(state);
  paste.report(state, "_paste");
  undo.report(state, "_undo");
  redo.report(state, "_redo");
  jpatchercontroller_canceltransaction(c, 0);
  freeobject(source);
}
BENCHMARK(BM_NewobjectsUndoRedo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ObjectBox(benchmark::State &state, const char *text) {
  setUp();
  t_object *p = load("");
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("zelclass"), gensym("newobj"));
  dictionary_appendsym(d, gensym("text"), gensym(text));
  t_atom r[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, i < 2 ? 10 : (i == 2 ? 100 : 22));
  dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
  t_atom a;
  atom_setobj(&a, d);
  for (auto _ : state) {
    t_atom rv;
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(p, 1, &a, &rv);
    state.PauseTiming();
    if (t_object *box = static_cast<t_object *>(atom_getobj(&rv))) jpatcher_deleteobj(p, box);
    state.ResumeTiming();
  }
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  freeobject(p);
}
BENCHMARK_CAPTURE(BM_ObjectBox, object, "bcell 1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ObjectBox, subpatcher, "p sub")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ObjectBox, placeholder, "nosuchthing 1 2")->Unit(benchmark::kMicrosecond);

}  // namespace
