// Text field costs: measuring a box's text on a cache hit (aim under 2 us:
// no text layout, only the box font the comparison needs) and on a miss;
// fitting 10,000 object boxes of typical texts, each measured afresh as on
// loading a patcher (aim under 40 ms, a part of the 0.2 s that loading a
// 10,000-box patcher may take), and again with their caches warm.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/obex_internal.h"
#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "tools/textfield.h"
#include "zel/zel.h"

namespace {

struct TextBox {
  t_jbox box;
};

t_class *g_class = nullptr;

void setUp() {
  static bool done = [] {
    obex_init();
    jpatcher_initclass();
    textfield_initclass();
    set_textfield_interface(&zelapp::textfield);
    auto fn = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
      t_class *c = class_findbyname(gensym("box"), s);
      auto *x = static_cast<TextBox *>(object_alloc(c));
      jbox_new(&x->box.ob, boxflag_textfield, argc, argv);
      x->box.object = &x->box.ob;
      jbox_ready(&x->box.ob);
      return x;
    };
    g_class = class_new("benchtextfieldbox", zel::asMethod(fn),
                        zel::asMethod(+[](TextBox *x) { jbox_free(&x->box.ob); }), sizeof(TextBox), nullptr,
                        atomtype_gimme, 0);
    jbox_initclass(g_class, boxflag_textfield);
    class_register(gensym("box"), g_class);
    return true;
  }();
  (void)done;
}

// A patcher not shown yet, as while a file loads.
t_object *newPatcher() {
  setUp();
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = nullptr;
  return p;
}

t_object *newBox(t_object *p, const char *text) {
  t_atom a;
  atom_setobj(&a, p);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), g_class->name, 1, &a));
  t_object *tf = reinterpret_cast<t_jbox *>(x)->textfield;
  textfield_settext(tf, text);
  const double r[4] = {10, 10, 60, 22};
  object_attr_setdouble_array(x, gensym("patching_rect"), 4, r);
  return x;
}

const char *const kTexts[] = {"metro 500",  "+ 1",         "route a b c", "pack 0 0 0",      "t b b i",
                              "loadmess 1", "prepend set", "zl.group 4",  "sel 0 1 2 3",     "gate 2",
                              "* 0.5",      "receive foo", "send bar",    "expr $f1 * 2 + 1", "counter 0 127"};

void BM_LayoutInfoCacheHit(benchmark::State &state) {
  t_object *p = newPatcher();
  t_object *tf = reinterpret_cast<t_jbox *>(newBox(p, "metro 500"))->textfield;
  double w = 200, h = 22, mw, mh;
  t_atom_long lines;
  textfield_getlayoutinfo(tf, 1, &w, &h, &lines, &mw, &mh);
  for (auto _ : state) {
    w = 200;
    h = 22;
    textfield_getlayoutinfo(tf, 1, &w, &h, &lines, &mw, &mh);
    benchmark::DoNotOptimize(w);
  }
  freeobject(p);
}
BENCHMARK(BM_LayoutInfoCacheHit);

void BM_LayoutInfoCacheMiss(benchmark::State &state) {
  t_object *p = newPatcher();
  t_object *tf = reinterpret_cast<t_jbox *>(newBox(p, "metro 500"))->textfield;
  double w, h, mw, mh;
  t_atom_long lines;
  long i = 0;
  for (auto _ : state) {
    w = 200 + (double)(i++ & 1);  // another wrap width each time
    h = 22;
    textfield_getlayoutinfo(tf, 1, &w, &h, &lines, &mw, &mh);
    benchmark::DoNotOptimize(w);
  }
  freeobject(p);
}
BENCHMARK(BM_LayoutInfoCacheMiss);

void fitAll(benchmark::State &state, bool fresh) {
  constexpr long kBoxes = 10000;
  t_object *p = newPatcher();
  std::vector<t_object *> fields;
  for (long i = 0; i < kBoxes; ++i)
    fields.push_back(reinterpret_cast<t_jbox *>(newBox(p, kTexts[i % (sizeof kTexts / sizeof kTexts[0])]))->textfield);
  t_symbol *rect = gensym("patching_rect");
  for (t_object *tf : fields) textfield_sizeboxtofittext(tf, rect, 0, 1200);
  for (auto _ : state) {
    for (t_object *tf : fields) {
      if (fresh) textfield_dropcache(textfield_cast(tf));
      textfield_sizeboxtofittext(tf, rect, 0, 1200);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBoxes);
  freeobject(p);
}

void BM_Fit10000BoxesMeasuredAfresh(benchmark::State &state) { fitAll(state, true); }
BENCHMARK(BM_Fit10000BoxesMeasuredAfresh)->Unit(benchmark::kMillisecond);

void BM_Fit10000BoxesCached(benchmark::State &state) { fitAll(state, false); }
BENCHMARK(BM_Fit10000BoxesCached)->Unit(benchmark::kMillisecond);

}  // namespace
