// The heap a loaded box needs: a document of N boxes joined by N cords
// (N = 2,500, 5,000 and 10,000) read from its text, with counters for the
// most heap held at any moment of the load (the parsed document and the
// boxes made from it) and for what the patcher keeps once the document is
// freed, both per box, from the allocator's own counts; the growth of the
// process's RSS from just before a load to its peak, per box (counter
// "peak_rss_bytes_per_box"; goal at most 1 kB at 10,000 boxes, the peer
// 0.52 kB; today 2.09 / 2.07 / 1.97 kB, not reached); and the process's
// peak RSS after the largest load. Goal: at most 2 kB of heap per box at
// the peak of a 10,000-box load. Anchor: the peer draws 10,000 boxes in
// 2.38 s at 128 MB, about 0.5 kB per box; our whole document parsed before
// the first box was made held 10.2 kB per box at the peak. Today, the boxes
// and cords read one at a time from the text (2,500 / 5,000 / 10,000
// boxes): peak 1.93 / 1.98 / 1.86 kB per box, kept 1.87 / 1.92 / 1.80 kB,
// peak RSS 23 / 28 / 39 MB.
//
// Who holds a box (heaptrack of a copy of this program without the
// allocation counts, 10,000 boxes and cords, bytes per box and cord): the
// box record 328 with its status block 104; its text field 184, status 104
// and text 48; the cord record 248; the outlet's link 176; the object (a
// class without a store offset) 48, the container of its store 96 and its
// status 104; its outlet 104; the ids interned 86; the box and cord list
// elements 56 + 56 and their indexes 78. Each kernel block carries a
// 16-byte header, about 15 blocks a box. The lists of a patcher filled from
// empty now take their elements in one block: kept 1.80 -> 1.77 kB, peak
// RSS 1.92 -> 1.87 kB per box at 10,000 (load about 15).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "zel/zel.h"

namespace {

struct Cell {
  t_object ob;
};

void *cellNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Cell *>(object_alloc(class_findbyname(gensym("box"), gensym("heapcell"))));
  intout(x);
  return x;
}

void setUp() {
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zelbench-heapcell-XXXXXX", [] {
    jpatcher_initclass();
    loadbang_initclass();
    t_class *c = class_new("heapcell", zel::asMethod(cellNew), nullptr, sizeof(Cell), nullptr, atomtype_gimme, 0);
    class_addmethod(c, zel::asMethod(+[](Cell *, t_atom_long) {}), "int", atomtype_long, 0);
    class_register(gensym("box"), c);
  }, false);
}

// n boxes on a grid, each corded to the next, and one cord from the first
// to the last: n cords.
std::string line(long from, long to) {
  return R"({"patchline":{"source":["obj-)" + std::to_string(from) + R"(",0],"destination":["obj-)" +
         std::to_string(to) + R"(",0]}})";
}

std::string chain(long n) {
  std::string boxes, lines = line(1, n);
  for (long i = 1; i <= n; ++i) {
    boxes += std::string(i > 1 ? "," : "") + R"({"box":{"zelclass":"newobj","text":"heapcell","id":"obj-)" +
             std::to_string(i) + R"(","numinlets":1,"numoutlets":1,"patching_rect":[)" +
             std::to_string(30 * (i % 100)) + "," + std::to_string(40 * (i / 100)) + ",40,22]}}";
    if (i < n) lines += "," + line(i, i + 1);
  }
  return R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
}

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:").
long statusKilobytes(const char *key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

// The process's resident memory now, with what the allocator holds free
// given back first (an earlier load's blocks would otherwise be reused
// unseen), and its peak from here on.
long residentBeforeLoad() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to VmRSS
  return statusKilobytes("VmRSS:");
}

void BM_LoadHeapPerBox(benchmark::State &state) {
  setUp();
  const long n = (long)state.range(0);
  const std::string text = chain(n);
  double peak = 0, kept = 0, peakRss = 0;
  for (auto _ : state) {
    gensym("#P")->s_thing = nullptr;
    state.PauseTiming();
    const long residentBefore = residentBeforeLoad();
    state.ResumeTiming();
    const long before = zel_bench::liveBytes();
    zel_bench::resetPeak();
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, text.c_str(), (long)text.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    state.PauseTiming();
    if (!p) {
      state.SkipWithError("no patcher");
      break;
    }
    peak = (double)(zel_bench::peakBytes() - before) / (double)n;
    kept = (double)(zel_bench::liveBytes() - before) / (double)n;
    peakRss = (double)(statusKilobytes("VmHWM:") - residentBefore) * 1024.0 / (double)n;
    freeobject(p);
    state.ResumeTiming();
  }
  state.counters["peak_bytes_per_box"] = peak;
  state.counters["kept_bytes_per_box"] = kept;
  state.counters["peak_rss_bytes_per_box"] = peakRss;
  struct rusage use {};
  getrusage(RUSAGE_SELF, &use);
  state.counters["peak_rss_mb"] = (double)use.ru_maxrss / 1024.0;
}
BENCHMARK(BM_LoadHeapPerBox)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
