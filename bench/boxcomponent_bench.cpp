// Box views at scale: the whole canvas of 1,000 box views (object boxes and
// user-interface boxes whose "paint" draws a few shapes) painted into an
// image at zoom 1 and 2, with the box layers left valid between frames
// ("cached") and invalidated before every frame ("uncached"). Goal: one
// frame of the visible canvas in under 16.7 ms (60 Hz). Run under xvfb-run.
// The visible canvas is the 1,400 x 900 pixel area a window shows; the
// whole canvas (1,000 boxes) is measured too. On the shared 8-core machine
// (RelWithDebInfo, under load): visible canvas 6.9 ms at zoom 1 (500 views)
// and 6.1 ms at zoom 2 (140 views), the same uncached, since the box layers
// are still in their least form and draw every time; whole canvas 11 ms at
// zoom 1 and about 390 ms at zoom 2, where most of the time goes to
// filling and copying the 10-megapixel image rather than to the views.
//
// With ZEL_BOXVIEW_SHOW=<seconds> set, the program instead shows a small
// patcher in a window for that long (a selected box, a highlighted inlet,
// cords, an unlocked view), for looking at the box views.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "kernel/core/object_method_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/patcherview.h"
#include "zel/jpatcher_lines.h"
#include "bench/bench_views.h"
#include "zel/zel.h"

namespace {

struct UiBox {
  t_jbox box;
};

t_class *uiBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "benchuibox", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<UiBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          if (jbox_new(&x->box.ob, boxflag_drawfirstin | boxflag_drawbackground, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          outlet_new(&x->box.ob, nullptr);
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](UiBox *x) { jbox_free(&x->box.ob); }), sizeof(UiBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin | boxflag_drawbackground);
    class_addmethod(k, zel::asMethod(+[](UiBox *x, t_object *view) {
                      t_jgraphics *g = patcherview_get_jgraphics(view);
                      if (!g) return;
                      t_rect r;
                      jbox_get_patching_rect(&x->box.ob, &r);
                      const t_jrgba knob{0.2, 0.5, 0.8, 1};
                      jgraphics_set_source_jrgba(g, &knob);
                      jgraphics_ellipse(g, 4, 4, r.height - 8, r.height - 8);
                      jgraphics_fill(g);
                      jgraphics_rectangle(g, r.height, r.height / 2 - 2, r.width - r.height - 4, 4);
                      jgraphics_fill(g);
                    }),
                    "paint", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

void world() { zel_bench::startViews([] { uiBoxClass(); }); }

t_object *newBox(t_object *p, const char *cls, double x, double y) {
  return zel_bench::placeBox(p, cls, "metro 100", x, y, 60, 22);
}

// 1,000 boxes on a 40 x 25 grid, every other one a user-interface box.
t_patcherview *viewOf1000() {
  static t_patcherview *view = [] {
    world();
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    for (long i = 0; i < 1000; ++i)
      newBox(p, i % 2 ? "benchuibox" : "newobj", (i % 40) * 70.0 + 10, (i / 40) * 34.0 + 10);
    t_patcherview *v = zel::patcherview::patcherview_new(p);
    v->canvas->setBounds(0, 0, 1400, 900);
    return v;
  }();
  return view;
}

void paintCanvas(benchmark::State &state, bool visibleOnly) {
  t_patcherview *v = viewOf1000();
  PatcherComponent &canvas = *v->canvas;
  canvas.ZoomTo((double)state.range(0));
  const bool cached = state.range(1) != 0;
  auto *content = canvas.getContentComponent();
  const auto area = visibleOnly ? juce::Rectangle<int>(0, 0, 1400, 900) : content->getLocalBounds();
  long views = 0;
  for (auto &b : canvas.getBoxViews())
    if (b->getBoundsInParent().intersects(area)) ++views;
  for (auto _ : state) {
    if (!cached)
      for (auto &b : canvas.getBoxViews()) b->invalidateAllLayers();
    auto img = content->createComponentSnapshot(area, true, 1.0f);
    benchmark::DoNotOptimize(img.getPixelAt(1, 1));
  }
  state.counters["views"] = (double)views;
  state.counters["pixels"] = (double)area.getWidth() * area.getHeight();
}

void BM_VisibleCanvas(benchmark::State &state) { paintCanvas(state, true); }
void BM_WholeCanvas(benchmark::State &state) { paintCanvas(state, false); }

// A window on the desktop with a few boxes, pumped for the given time.
void showWindow(double seconds) {
  world();
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  t_object *a = newBox(p, "newobj", 30, 30);
  t_object *b = newBox(p, "benchuibox", 30, 110);
  t_object *c = newBox(p, "benchuibox", 200, 110);
  t_object *d = newBox(p, "newobj", 200, 200);
  jpatcher_doconnectobj(p, b, 0, d, 0);
  (void)a;
  (void)c;
  t_patcherview *v = zel::patcherview::patcherview_new(p);
  // The canvas paints no background of its own yet: the window does.
  struct Window : juce::Component {
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colour(0xffe5e5e5)); }
  } window;
  window.setOpaque(true);
  window.addAndMakeVisible(v->canvas);
  v->canvas->setBounds(0, 0, 600, 450);
  object_attr_setlong(&v->ob, gensym("locked"), 0);
  window.setBounds(100, 100, 600, 450);
  window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
  window.setVisible(true);
  t_atom sel;
  atom_setobj(&sel, b);
  v->canvas->setSelectedBoxes(1, &sel);
  if (BoxComponent *view = v->canvas->boxComponentFromBox(c)) view->setHilitedInletOutlet(0, false);
  juce::MessageManager::getInstance()->runDispatchLoopUntil((int)(seconds * 1000));
  window.removeChildComponent(v->canvas);
  freeobject(&v->ob);
}

const bool g_show = [] {
  if (const char *s = std::getenv("ZEL_BOXVIEW_SHOW"))
    benchmark::RegisterBenchmark("Show", [seconds = std::atof(s)](benchmark::State &state) {
      for (auto _ : state) showWindow(seconds);
    })->Iterations(1);
  return true;
}();

BENCHMARK(BM_VisibleCanvas)->ArgsProduct({{1, 2}, {1, 0}})->ArgNames({"zoom", "cached"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCanvas)->ArgsProduct({{1, 2}, {1, 0}})->ArgNames({"zoom", "cached"})->Unit(benchmark::kMillisecond);

}  // namespace
