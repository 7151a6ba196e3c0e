// The data view's table on screen: a full repaint of a 1,000 x 600 table of
// 10 columns (about 33 rows in view) holding 1,000 rows, and of the same
// table holding 100,000 rows scrolled to the middle, with the client
// messages per painted cell as a counter. Goals: a repaint within 8 ms at
// both sizes (no dependence on the row count) and at most four client
// messages per painted cell. Also the dispatch of a notification the table
// takes without redrawing, as the model sends many. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "dataview/DataViewComponent.h"
#include "dataview/jdataview.h"
#include "zel/host/method.h"

namespace {

// Never destroyed: at exit JUCE's list of objects deleted at shutdown may
// already be gone when a static initialiser's destructor walks it.
juce::ScopedJuceInitialiser_GUI &gui() {
  static auto *instance = new juce::ScopedJuceInitialiser_GUI;
  return *instance;
}

void start() {
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zel-dataview-component-bench-XXXXXX",
                          [] { jdataview_initclass(); });
  gui();
}

long g_messages = 0;

struct Client {
  t_object ob;
};

t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("dvcompbenchclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Client *, t_symbol *, void *row, char *buf, long size) {
                      ++g_messages;
                      std::snprintf(buf, (size_t)size, "row %ld", (long)(intptr_t)row);
                    }),
                    "getcelltext", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *standInViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("dvcompbenchview", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void Repaint(benchmark::State &state) {
  start();
  const auto rows = (t_atom_long)state.range(0);
  auto *client = static_cast<t_object *>(object_alloc(clientClass()));
  auto *pv = static_cast<t_object *>(object_alloc(standInViewClass()));
  t_object *v = jdataview_new();
  jdataview_setclient(v, client);
  for (int i = 0; i < 10; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "c%d", i);
    jcolumn_setwidth(jdataview_addcolumn(v, gensym(name), nullptr), 98);
  }
  std::vector<void *> refs((size_t)rows);
  for (t_atom_long i = 0; i < rows; ++i) refs[(size_t)i] = reinterpret_cast<void *>(static_cast<intptr_t>(i + 1));
  jdataview_addrows(v, rows, refs.data());
  jdataview_patchervis(v, pv, nullptr);
  t_linklist *list = reinterpret_cast<t_jdataview *>(v)->components;
  std::unique_ptr<DataViewComponent> comp(static_cast<DataViewComponent *>(linklist_getindex(list, 0)));
  comp->setSize(1000, 600);
  comp->getTable()->updateContent();
  comp->setVerticalPosition(0.5);
  juce::Image image(juce::Image::ARGB, 1000, 600, true);
  const int visible = comp->getTable()->getNumRowsOnScreen();
  long painted = 0;
  g_messages = 0;
  for (auto _ : state) {
    juce::Graphics g(image);
    comp->paintEntireComponent(g, false);
    painted += (long)visible * 10;
  }
  state.counters["rows_in_view"] = visible;
  state.counters["messages_per_cell"] = painted ? (double)g_messages / (double)painted : 0;
  jdataview_patcherinvis(v, pv);
  comp.reset();
  freeobject(v);
  freeobject(pv);
  freeobject(client);
}
BENCHMARK(Repaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Notifications that change nothing on screen: the cost is finding what to do.
void Notify(benchmark::State &state) {
  start();
  auto *client = static_cast<t_object *>(object_alloc(clientClass()));
  auto *pv = static_cast<t_object *>(object_alloc(standInViewClass()));
  t_object *v = jdataview_new();
  jdataview_setclient(v, client);
  jdataview_patchervis(v, pv, nullptr);
  t_linklist *list = reinterpret_cast<t_jdataview *>(v)->components;
  std::unique_ptr<DataViewComponent> comp(static_cast<DataViewComponent *>(linklist_getindex(list, 0)));
  t_symbol *names[] = {gensym("cancopychanged"), gensym("canpastechanged"), gensym("usecharheight")};
  for (auto _ : state)
    for (t_symbol *n : names) comp->handleNotification(v, n, nullptr);
  state.SetItemsProcessed(state.iterations() * 3);
  jdataview_patcherinvis(v, pv);
  comp.reset();
  freeobject(v);
  freeobject(pv);
  freeobject(client);
}
BENCHMARK(Notify);

}  // namespace
