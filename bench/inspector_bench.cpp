// The inspector's views over an object with 200 attributes in 12
// categories, shown in a window: selecting a view ("selectview", All) and
// one keystroke of the text filter, against filling the same data view
// with the same 200 rows directly, notifications suspended (the anchor).
// Goals: a view change within 1.5x the anchor and under 10 ms; a filter
// keystroke under 16 ms (one frame). Also a selection change in a document
// window of 500 boxes with the sidebar inspector open (the check, the
// set-up empty and for the new box, the layout), against the same change
// with no inspector; goal: under 30 ms more than that. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_views.h"
#include "dataview/jdataview.h"
#include "patcheredit/jpatchercontroller.h"
#include "tools/inspector/inspector_internal.h"
#include "zel/host/inspector.h"
#include "zel/jpatcher_document.h"
#include "zel/jwind.h"

namespace {

constexpr int kAttributes = 200;
constexpr int kCategories = 12;

struct Wide {
  t_jbox box;
  t_atom_long values[kAttributes];
};

t_class *g_wide = nullptr;

void *wideNew(t_symbol *, long argc, t_atom *argv) {
  return zel::inspector::makeBox(g_wide, 0, argc, argv, nullptr);
}

void wideClass() {
  g_wide = zel::inspector::boxClass("benchwide", zel::asMethod(wideNew), zel::asMethod(zel::inspector::freeBox),
                                    sizeof(Wide), 0);
  for (int i = 0; i < kAttributes; ++i) {
    char name[32], label[32], category[32];
    std::snprintf(name, sizeof name, "attr%03d", i);
    std::snprintf(label, sizeof label, "Attribute %d", i);
    std::snprintf(category, sizeof category, "Category %d", i % kCategories);
    class_addattr(g_wide, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr,
                                          (long)(offsetof(Wide, values) + sizeof(t_atom_long) * (size_t)i)));
    class_attr_addattr_format(g_wide, name, "label", gensym("symbol"), 0, "s", gensym(label));
    class_attr_addattr_format(g_wide, name, "category", gensym("symbol"), 0, "s", gensym(category));
  }
  zel::inspector::registerBox(g_wide, 100, 30);
}

struct World {
  t_object *patcher = nullptr;
  t_object *box = nullptr;
  t_object *inspectorPatcher = nullptr;
  t_inspector *inspector = nullptr;
  t_patcherview *view = nullptr;
};

World &world() {
  static World w = [] {
    zel_bench::startViews([] {
      jpatchercontroller_initclass();
      jdataview_initclass();
      jinspector_initclass();
      wideClass();
    });
    World v;
    v.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    v.box = zel_bench::placeBox(v.patcher, "benchwide", "", 10, 10, 100, 30);
    v.inspectorPatcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    jinspector_handover(1, &v.box);
    t_dictionary *d = dictionary_new(), *b = dictionary_new();
    dictionary_appendsym(b, gensym("zelclass"), gensym("inspector"));
    t_atom a[4];
    atom_setlong(a, (t_atom_long)(intptr_t)v.box);
    dictionary_appendatoms(b, gensym("inspectees"), 1, a);
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, i < 2 ? 0 : i == 2 ? 400 : 600);
    dictionary_appendatoms(b, gensym("patching_rect"), 4, a);
    dictionary_appenddictionary(d, gensym("box"), reinterpret_cast<t_object *>(b));
    v.inspector = reinterpret_cast<t_inspector *>(newobject_fromdictionary(v.inspectorPatcher, d));
    freeobject(reinterpret_cast<t_object *>(d));
    v.view = zel_bench::newView(v.inspectorPatcher);
    object_method(&v.view->ob, gensym("vis"));
    return v;
  }();
  return w;
}

void BM_SelectViewAll(benchmark::State &state) {
  World &w = world();
  if (!w.inspector) return state.SkipWithError("no inspector");
  for (auto _ : state) jinspector_selectview(w.inspector, 3);
  state.counters["rows"] = (double)jdataview_getnumrows(jinspector_getdataview(w.inspector));
}
BENCHMARK(BM_SelectViewAll)->Unit(benchmark::kMillisecond);

// A keystroke narrows "Attribute 1" to "Attribute 12" or widens it back.
void BM_FilterKeystroke(benchmark::State &state) {
  World &w = world();
  if (!w.inspector) return state.SkipWithError("no inspector");
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    jinspector_settextfilter(w.inspector, gensym(longer ? "attribute 12" : "attribute 1"));
    jinspector_selectview(w.inspector, 3);
  }
  jinspector_settextfilter(w.inspector, gensym(""));
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_AnchorFill200Rows(benchmark::State &state) {
  World &w = world();
  if (!w.inspector) return state.SkipWithError("no inspector");
  t_object *dv = jinspector_getdataview(w.inspector);
  std::vector<void *> rows;
  for (int i = 0; i < kAttributes; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "attr%03d", i);
    if (t_attreditor *r = jinspector_getrow(w.inspector, gensym(name))) rows.push_back(r);
  }
  for (auto _ : state) {
    jdataview_init_nonotify_begin(dv);
    jdataview_clear(dv);
    t_jdv_section *s = jdataview_newsection(dv, "all", nullptr, nullptr, 1, 1);
    jdataview_addrowstosection(dv, s, (t_atom_long)rows.size(), rows.data());
    jdataview_init_nonotify_end(dv);
  }
  state.counters["rows"] = (double)rows.size();
}
BENCHMARK(BM_AnchorFill200Rows)->Unit(benchmark::kMillisecond);

// ---- a selection change followed by the sidebar inspector

constexpr int kDocumentBoxes = 500;

struct Document {
  t_object *patcher = nullptr;
  t_object *view = nullptr;
  std::vector<t_object *> boxes;
};

Document makeDocument(bool withSidebar) {
  world();
  // Document windows, and the view methods the inspector adds once the view
  // class is there.
  jwind_initclass();
  patcherview_initjuce();
  jinspector_initclass();
  Document d;
  d.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  for (int i = 0; i < kDocumentBoxes; ++i)
    d.boxes.push_back(zel_bench::placeBox(d.patcher, "comment", "note", 10 + 30 * (i % 25), 10 + 24 * (i / 25), 28, 20));
  t_atom a;
  atom_setobj(&a, d.patcher);
  d.view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  if (d.view) object_method(d.view, gensym("vis"));
  if (withSidebar && d.view) inspectorcontroller_open(d.view, 0, 1);
  return d;
}

void selectionChanges(benchmark::State &state, Document &d) {
  if (!d.view || d.boxes.size() < 2) return state.SkipWithError("no document");
  size_t i = 0;
  for (auto _ : state) {
    t_atom a;
    atom_setobj(&a, d.boxes[i++ % d.boxes.size()]);
    object_attr_setvalueof(d.view, gensym("selectedboxes"), 1, &a);
  }
}

void BM_SelectionChangeWithSidebarInspector(benchmark::State &state) {
  static Document d = makeDocument(true);
  auto *holder = static_cast<t_object *>(object_method(d.view, gensym("getholder")));
  if (!holder) return state.SkipWithError("no window");
  if (!inspectorcontroller_forholder(holder)) return state.SkipWithError("no sidebar inspector");
  selectionChanges(state, d);
}
BENCHMARK(BM_SelectionChangeWithSidebarInspector)->Unit(benchmark::kMillisecond);

void BM_AnchorSelectionChange(benchmark::State &state) {
  static Document d = makeDocument(false);
  selectionChanges(state, d);
}
BENCHMARK(BM_AnchorSelectionChange)->Unit(benchmark::kMillisecond);

}  // namespace
