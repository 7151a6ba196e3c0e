// One results step of the browser model over 5,000 rows of a test owner's
// own (the owner's "filter" for each row, then the row dictionaries), as a
// user sees it after typing. Goal: 5,000 rows within 50 ms; compare with
// dictionary_bench for the cost of building dictionaries on this machine.
// Measured: 29 ms for 5,000 rows (RelWithDebInfo, a loaded shared machine).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/categories/categoryowner.h"
#include "browser/search/browsermodel.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace {

using zel::asMethod;

std::vector<std::string> g_rows;
std::string g_display;

void query(t_object *, t_symbol *, t_dictionary *, zel::categories::Selection **out) { *out = nullptr; }
void results(t_object *, long *rows, long *fields) {
  *rows = static_cast<long>(g_rows.size());
  *fields = 2;
}
void nthresult(t_object *, long i, char **row) {
  row[0] = const_cast<char *>(g_rows[i].c_str());
  row[1] = const_cast<char *>("/Users/someone/Documents/Zel/media");
}
void filter(t_object *, long, long, char **row, t_dictionary *, char **display, char *, t_dictionary **meta,
            t_symbol **kind) {
  g_display.assign(row[0], std::strlen(row[0]) - 4);
  *display = const_cast<char *>(g_display.c_str());
  *kind = gensym("imagefile");
  *meta = dictionary_new();
  dictionary_appendstring(*meta, gensym("path"), row[1]);
}

t_object *makeOwner(t_symbol *, t_symbol *) {
  static t_class *c = [] {
    t_class *k = class_new("benchowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, asMethod(query), "query", atomtype_cant, 0);
    class_addmethod(k, asMethod(results), "results", atomtype_cant, 0);
    class_addmethod(k, asMethod(nthresult), "nthresult", atomtype_cant, 0);
    class_addmethod(k, asMethod(filter), "filter", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

void BM_ResultsStep(benchmark::State &state) {
  static bool started = [] {
    zel_core_init(0x21);
    browsermodel_initclass();
    zel::categories::categoryowner_register(gensym("benchcategory"), makeOwner);
    return true;
  }();
  (void)started;
  g_rows.clear();
  for (long i = 0; i < state.range(0); ++i) g_rows.push_back("picture_" + std::to_string(i) + ".png");
  zel::search::t_browsermodel *m = zel::search::browsermodel_new();
  t_dictionary *q = dictionary_new();
  dictionary_appendsym(q, gensym("category"), gensym("benchcategory"));
  dictionary_appendsym(q, gensym("text"), gensym("pic"));
  dictionary_appendsym(q, gensym("classnamespace"), gensym("box"));
  zel::search::browsermodel_query(m, q);
  object_free(q);
  for (auto _ : state) zel::search::browsermodel_results(m);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  object_free(m);
}
BENCHMARK(BM_ResultsStep)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
