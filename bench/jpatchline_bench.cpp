// Cord drawing and editing costs: building a cord's path and stroked path
// (curved, straight, with four mid points); painting 1,000 nearly
// horizontal cords with their cached paths kept, and with the paths
// dropped at every paint as an amount compared with the patcher's own
// used to do; one hit test; routing a cord across 100 and 1,000 boxes.
// Figures to beat: 1,000 cached cords painted in under 5 ms, a route in
// under 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "patcherview/jpatchline_gui_internal.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/jpatchline_draw.h"
#include "zel/zel.h"

namespace {

namespace cords = zel::patcherview::cords;

void setUp() {
  static bool done = [] {
    static std::string home = [] {
      std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
      return std::string(mkdtemp(pattern.data()));
    }();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    jpatcher_initclass();
    loadbang_initclass();
    return true;
  }();
  (void)done;
}

std::string boxJson(long i, double x, double y, double w = 40, double h = 20) {
  return R"({"box":{"zelclass":"newobj","text":"","id":"obj-)" + std::to_string(i) + R"(","patching_rect":[)" +
         std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "]}}";
}

std::string lineJson(long from, long to) {
  return R"({"patchline":{"source":["obj-)" + std::to_string(from) + R"(",0],"destination":["obj-)" +
         std::to_string(to) + R"(",0]}})";
}

t_object *load(const std::string &text) {
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, text.c_str(), (long)text.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  return p;
}

// n pairs of boxes, each corded to a box 300 px right and 10 px lower:
// every cord is nearly horizontal.
t_object *flatCords(long n) {
  std::string boxes, lines;
  for (long i = 0; i < n; ++i) {
    const double x = 10.0 * (double)(i % 50), y = 30.0 * (double)(i / 50);
    boxes += (i ? "," : "") + boxJson(2 * i + 1, x, y) + "," + boxJson(2 * i + 2, x + 300, y - 10);
    lines += (i ? "," : "") + lineJson(2 * i + 1, 2 * i + 2);
  }
  return load(R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}");
}

std::vector<t_object *> cordsOf(t_object *p) {
  std::vector<t_object *> out;
  for (t_object *c = jpatcher_get_firstline(p); c; c = jpatchline_get_nextline(c)) out.push_back(c);
  return out;
}

void setCurvedQuietly(long v) {
  eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, 0, 0, nullptr);
  cords::setCurvedSetting(v, false);
  eventcontext_end();
}

void BM_UpdatePathAndStroke(benchmark::State &state) {
  setUp();
  const long kind = (long)state.range(0);  // 0 curved, 1 straight, 2 four mid points
  t_object *p = load(R"({"patcher":{"boxes":[)" + boxJson(1, 20, 20) + "," + boxJson(2, 220, 240) +
                     R"(],"lines":[)" + lineJson(1, 2) + "]}}");
  t_object *c = cordsOf(p).at(0);
  if (kind == 2)
    for (double y : {60.0, 100.0, 140.0, 180.0}) jpatchline_insertsegment(c, -1, 30 + y, y);
  setCurvedQuietly(kind == 1 ? 0 : 1);
  for (auto _ : state) {
    jpatchline_updatepath(c);
    benchmark::DoNotOptimize(jpatchline_getstrokedpath(c));
  }
  setCurvedQuietly(1);
  freeobject(p);
}
BENCHMARK(BM_UpdatePathAndStroke)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A repaint of every cord into one image; with drop set, each cord's path
// is dropped first, as the unmended cache check did for these cords.
void repaint(benchmark::State &state, bool drop) {
  setUp();
  t_object *p = flatCords(1000);
  const auto all = cordsOf(p);
  t_jsurface *image = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1000, 1000);
  t_jgraphics *g = jgraphics_create(image);
  // A view without a window paints into the image.
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
  t_atom a[2];
  atom_setobj(a, p);
  atom_setsym(a + 1, gensym(""));
  auto *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a));
  patcherview_set_jgraphics(view, g);
  for (t_object *c : all) object_method(c, gensym("paint"), view, nullptr, nullptr);
  for (auto _ : state) {
    for (t_object *c : all) {
      if (drop) jpatchline_freepath(c);
      object_method(c, gensym("paint"), view, nullptr, nullptr);
    }
  }
  state.counters["cords"] = (double)all.size();
  patcherview_set_jgraphics(view, nullptr);
  freeobject(view);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(image);
  freeobject(p);
}

void BM_Repaint1000FlatCordsCached(benchmark::State &state) { repaint(state, false); }
void BM_Repaint1000FlatCordsDropped(benchmark::State &state) { repaint(state, true); }
BENCHMARK(BM_Repaint1000FlatCordsCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint1000FlatCordsDropped)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State &state) {
  setUp();
  t_object *p = flatCords(1);
  t_object *c = cordsOf(p).at(0);
  jpatchline_getpath(c);
  t_atom av[4], rv;
  const double r[4] = {150, 10, 3.5, 3.5};
  for (int i = 0; i < 4; ++i) atom_setfloat(av + i, r[i]);
  for (auto _ : state) benchmark::DoNotOptimize(object_method_typed(c, gensym("hittest"), 4, av, &rv));
  freeobject(p);
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

// A cord from the top to the bottom of a grid of n boxes, routed around
// the boxes between.
void BM_Route(benchmark::State &state) {
  setUp();
  const long n = (long)state.range(0);
  const long cols = n >= 1000 ? 40 : 10;
  std::string boxes = boxJson(1, 300, 0) + "," + boxJson(2, 310, 60.0 * (double)(n / cols + 2));
  for (long i = 0; i < n; ++i)
    boxes += "," + boxJson(i + 3, 30.0 + 70.0 * (double)(i % cols), 60.0 + 60.0 * (double)(i / cols), 50, 20);
  t_object *p = load(R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lineJson(1, 2) + "]}}");
  t_object *c = cordsOf(p).at(0);
  long failed = 0;
  for (auto _ : state) failed += (long)(t_ptr_int)object_method(c, gensym("route")) != 0;
  state.counters["failed"] = (double)failed;
  state.counters["midpoints"] = (double)jpatchline_get_nummidpoints(c);
  freeobject(p);
}
BENCHMARK(BM_Route)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
