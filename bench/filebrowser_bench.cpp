// The file browser panel from a "searchtext" notification to its results
// list refreshed with 1,000 rows of a test owner, the browser model's 10 ms
// wait included (the anchor: a run cannot be shorter). Goal: within 40 ms.
// Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_views.h"
#include "browser/categories/categoryowner.h"
#include "browser/search/browsermodel.h"
#include "browser/views/patcherbrowser.h"
#include "browser/views/results.h"
#include "texteditor/markup/markup.h"
#include "tools/inspector/outside_leastforms.h"
#include "zel/host/method.h"
#include "zel/patcherview.h"
#include "zel/sched.h"

namespace {

// The benchmark fills this list once, before the panel opens, and it must not change after that:
// nthresult hands out pointers into these strings.
std::vector<std::string> &rows() {
  static std::vector<std::string> r;
  return r;
}

// The object header has to come first, since makeOwner returns its address as the whole object.
// The string is held by pointer because object_alloc gives raw memory and runs no C++ constructor.
struct Owner {
  t_object ob;
  t_symbol *label, *kind, *results_classname;
  t_atom_long rowheight;
  std::string *display;
};

// The search text is ignored and no query state is made, so every search yields the same full list
// of rows.
void query(Owner *, t_symbol *, t_dictionary *, void **out) { *out = nullptr; }
void results(Owner *, long *n, long *fields) {
  *n = (long)rows().size();
  *fields = 1;
}
// Fills row[0] alone, to match the one field that results reports. The index is not checked, so it
// must lie from 0 to the row count less one.
void nthresult(Owner *, long i, char **row) { row[0] = const_cast<char *>(rows()[i].c_str()); }
// The display text handed back belongs to the owner and holds only until its next filter call
// overwrites it. A null field becomes an empty string.
void filter(Owner *x, long, long, char **row, t_dictionary *, char **display, char *, t_dictionary **, t_symbol **kind) {
  *x->display = row[0] ? row[0] : "";
  *display = const_cast<char *>(x->display->c_str());
  *kind = gensym("benchfile");
}

t_object *makeOwner(t_symbol *, t_symbol *) {
  static t_class *c = [] {
    t_class *k = class_new("filebrowser_bench_owner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    // These methods are called without argument checking, so each signature above must match what
    // its caller passes.
    auto cant = [k](method m, const char *n) { class_addmethod(k, m, n, atomtype_cant, 0); };
    cant(zel::asMethod(query), "query");
    cant(zel::asMethod(results), "results");
    cant(zel::asMethod(nthresult), "nthresult");
    cant(zel::asMethod(filter), "filter");
    class_addattr(k, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr, offsetof(Owner, label)));
    class_addattr(k, attr_offset_new("kind", gensym("symbol"), 0, nullptr, nullptr, offsetof(Owner, kind)));
    class_addattr(k, attr_offset_new("results_classname", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(Owner, results_classname)));
    class_addattr(k, attr_offset_new("rowheight", gensym("long"), 0, nullptr, nullptr, offsetof(Owner, rowheight)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<Owner *>(object_alloc(c));
  x->label = gensym("Bench");
  x->kind = gensym("benchfile");
  x->results_classname = gensym("results");
  x->rowheight = 22;
  x->display = new std::string;
  return &x->ob;
}

void classes() {
  jwind_initclass();
  patcherview_initjuce();
}

// Runs the clocks due by the logical start plus the real time gone since,
// as the scheduler's thread would, and then the main queue.
void runDue(double start, std::chrono::steady_clock::time_point since) {
  // Fractional milliseconds are kept: with a start of 1000 and 12.5 ms gone, the clocks run up to
  // 1012.5.
  const double gone = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
  sched_takepoll(1, start + gone);
  sched_dequeue();
}

void BM_SearchToResults(benchmark::State &state) {
  zel_bench::startViews(classes);
  // Made once because the library may call this function several times, and a second pass would
  // add the 1,000 rows again. The owner is registered before the panel opens under the same name.
  static t_patcherbrowser *panel = [] {
    results_initclass();
    outside_leastforms_initclass();
    markup_initclass();
    browsermodel_initclass();
    patcherbrowser_initclass();
    for (int i = 0; i < 1000; ++i) rows().push_back("file" + std::to_string(i) + ".wav");
    zel::categories::categoryowner_register(gensym("browser_bench"), makeOwner);
    auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    t_atom a;
    atom_setobj(&a, patcher);
    auto *host = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(host, gensym("vis"));
    return zel::views::patcherbrowser_open(host, gensym("browser_bench"));
  }();
  if (!panel || !panel->searchfield) {
    state.SkipWithError("no panel");
    return;
  }
  {
    // Runs the clocks and queue for 50 ms so that work left from opening the panel does not fall
    // into the first timed pass.
    double t0 = 0;
    clock_getftime(&t0);
    const auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(50)) runDue(t0, since);
  }
  long n = 0;
  for (auto _ : state) {
    // A changed dictionary pointer is the sign that the new results have arrived.
    t_dictionary *before = panel->results;
    // The text cycles from "f0" to "f9", so consecutive passes never send the same one.
    object_notify(jbox_get_object(panel->searchfield), gensym("searchtext"),
                  gensym(("f" + std::to_string(n++ % 10)).c_str()));
    double t0 = 0;
    clock_getftime(&t0);
    const auto start = std::chrono::steady_clock::now();
    // Polls without sleeping, so the wait also counts as CPU time, which the library reports and
    // uses to choose the number of passes.
    while (panel->results == before && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
      runDue(t0, start);
    // The loop also ends on its time limit, so the pointer is tested again to tell the two apart.
    if (panel->results == before) {
      state.SkipWithError("no results within 2 s");
      return;
    }
  }
  state.counters["rows"] = (double)rows().size();
}
BENCHMARK(BM_SearchToResults)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace
