// Box costs: a pure move of 1,000 ready text boxes (the size rules skip the
// text layout, so the move costs no layout call: the counter in the output
// must stay 0; aim under 1 us a box); making and freeing 10,000 plain boxes
// at two sizes (linear: twice the boxes, twice the time; aim under 10 us a
// box); and ordering one outlet's connections at fan-out 8 and 64 (aim
// under 50 us at 64).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/obex_internal.h"
#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/zel.h"

namespace {

// A text field whose layout answers at once and counts its calls.
class CountingTextfield : public zel::DefaultTextfieldInterface {
 public:
  void textfield_getlayoutinfo(t_object *, long, double *, double *height, long *lines, double *m1,
                               double *m2) override {
    ++calls;
    *height = 18;
    *lines = 1;
    *m1 = 10;
    *m2 = 18;
  }
  long calls = 0;
};

CountingTextfield g_field;
t_class *g_plain = nullptr;
t_class *g_text = nullptr;

struct PlainBox {
  t_jbox box;
};

t_class *boxClass(const char *name, t_atom_ulong flags) {
  static std::vector<std::pair<t_class *, t_atom_ulong>> made;
  auto fn = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
    t_class *c = class_findbyname(gensym("box"), s);
    auto *x = static_cast<PlainBox *>(object_alloc(c));
    jbox_new(&x->box.ob, zel::patcher::boxClassFlags(c), argc, argv);
    x->box.object = &x->box.ob;
    jbox_ready(&x->box.ob);
    return x;
  };
  t_class *c = class_new(name, zel::asMethod(fn), zel::asMethod(+[](PlainBox *x) { jbox_free(&x->box.ob); }),
                         sizeof(PlainBox), nullptr, atomtype_gimme, 0);
  jbox_initclass(c, flags);
  class_register(gensym("box"), c);
  return c;
}

void setUp() {
  static bool done = [] {
    obex_init();
    jpatcher_initclass();
    set_textfield_interface(&g_field);
    g_plain = boxClass("benchplainbox", 0);
    g_text = boxClass("benchtextbox", boxflag_textfield);
    return true;
  }();
  (void)done;
}

t_object *newPatcher(bool shown) {
  setUp();
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = nullptr;
  if (shown) zel::patcher::asPatcher(p)->visibleviews = 1;
  return p;
}

t_object *newBox(t_object *p, t_class *c) {
  t_atom a;
  atom_setobj(&a, p);
  return static_cast<t_object *>(object_new_typed(gensym("box"), c->name, 1, &a));
}

void BM_MoveReadyTextBoxes(benchmark::State &state) {
  constexpr long kBoxes = 1000;
  t_object *p = newPatcher(true);
  std::vector<t_object *> boxes;
  for (long i = 0; i < kBoxes; ++i) {
    boxes.push_back(newBox(p, g_text));
    jbox_setrect(boxes.back(), gensym("patching_rect"), 0, 0, 60, 18);
  }
  g_field.calls = 0;
  double x = 0;
  for (auto _ : state) {
    x += 1;
    for (t_object *b : boxes) jbox_setrect(b, gensym("patching_rect"), x, x, 60, 18);
  }
  state.counters["layout_calls"] = (double)g_field.calls;
  state.SetItemsProcessed(state.iterations() * kBoxes);
  freeobject(p);
}
BENCHMARK(BM_MoveReadyTextBoxes);

void BM_MakeAndFreePlainBoxes(benchmark::State &state) {
  const long n = state.range(0);
  for (auto _ : state) {
    t_object *p = newPatcher(false);
    for (long i = 0; i < n; ++i) newBox(p, g_plain);
    freeobject(p);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MakeAndFreePlainBoxes)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

struct Receiver {
  t_object ob;
};

void BM_SortOutlet(benchmark::State &state) {
  const long fanout = state.range(0);
  static t_class *receiver = [] {
    t_class *k = class_new("benchreceiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Receiver *) {}), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *p = newPatcher(false);
  t_object *source = newBox(p, g_plain);
  void *out = outlet_new(source, nullptr);
  std::vector<t_object *> receivers;
  for (long i = 0; i < fanout; ++i) {
    t_object *b = newBox(p, g_plain);
    jbox_setrect(b, gensym("patching_rect"), (double)((i * 37) % 500), (double)i, 30, 20);
    auto *r = static_cast<t_object *>(object_alloc(receiver));
    zel::patcher::asBox(b)->object = r;
    outlet_add(out, r);
    receivers.push_back(r);
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Reverse the order so every sort has work to do.
    for (t_object *r : receivers) outlet_rm(out, r);
    for (t_object *r : receivers) outlet_add(out, r);
    state.ResumeTiming();
    jbox_sort_outlet(source, out);
  }
  for (t_object *r : receivers) {
    outlet_rm(out, r);
    zel::patcher::asBox(jpatcher_getjboxfromobj(p, r))->object = nullptr;
    freeobject(r);
  }
  freeobject(p);
}
BENCHMARK(BM_SortOutlet)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
