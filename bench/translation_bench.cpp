// The interface translation: a look-up through the installed table (hit and
// miss) against hashtab_lookup of the same keys, and reading a 5,000-pair
// quoted-pairs file and a 5,000-line comma-separated file as start-up does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/translation_internal.h"
#include "kernel/core/obex_internal.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/translation.h"

namespace {

// Compares symbol_tr, with a 5,000-entry table installed by translation_core_map, against
// hashtab_lookupsym on that same table, and times two file readers on text built in memory. The
// look-ups share one table made on first use, and each symbol_tr benchmark takes the map out again
// when it ends. The readers fill a new table on every pass.
constexpr int kEntries = 5000;

// gensym gives one symbol per string, so a second call with the same prefix yields the very
// pointers the table was filled with.
std::vector<t_symbol *> keys(const char *prefix) {
  std::vector<t_symbol *> out;
  for (int i = 0; i < kEntries; ++i) out.push_back(gensym((prefix + std::to_string(i)).c_str()));
  return out;
}

t_hashtab *table() {
  obex_init();
  // Kept for the whole process, since several benchmarks install it or look things up in it.
  static t_hashtab *t = [] {
    t_hashtab *x = hashtab_new(0);
    for (t_symbol *k : keys("Interface text "))
      hashtab_storesym(x, k, gensym((std::string("Übersetzung ") + k->s_name).c_str()));
    return x;
  }();
  return t;
}

void BM_SymbolTrHit(benchmark::State &state) {
  translation_core_map(table());
  // The prefix is the one table() uses, so every key is found.
  const auto k = keys("Interface text ");
  size_t i = 0;
  // The index wraps round, so the keys are visited in turn rather than one key over and over.
  for (auto _ : state) benchmark::DoNotOptimize(symbol_tr(k[i++ % k.size()]));
  translation_core_map(nullptr);
}
BENCHMARK(BM_SymbolTrHit);

void BM_SymbolTrMiss(benchmark::State &state) {
  translation_core_map(table());
  // No key in the table starts with this prefix, so every look-up misses.
  const auto k = keys("Untranslated text ");
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(symbol_tr(k[i++ % k.size()]));
  translation_core_map(nullptr);
}
BENCHMARK(BM_SymbolTrMiss);

// The anchors: the table's own look-up of the same keys.
void BM_HashtabLookupAnchor(benchmark::State &state) {
  // Asked directly, without installing the map, so the gap to BM_SymbolTrHit is what symbol_tr
  // adds.
  t_hashtab *t = table();
  const auto k = keys("Interface text ");
  size_t i = 0;
  t_symbol *value = nullptr;
  for (auto _ : state) {
    hashtab_lookupsym(t, k[i++ % k.size()], &value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_HashtabLookupAnchor);

void BM_HashtabLookupMissAnchor(benchmark::State &state) {
  t_hashtab *t = table();
  const auto k = keys("Untranslated text ");
  size_t i = 0;
  t_symbol *value = nullptr;
  for (auto _ : state) {
    hashtab_lookupsym(t, k[i++ % k.size()], &value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_HashtabLookupMissAnchor);

void readFile(benchmark::State &state, const std::string &text, void (*reader)(const char *, t_hashtab *)) {
  obex_init();
  for (auto _ : state) {
    // A table left from the previous pass would already hold the keys, so each pass starts empty.
    // Making and freeing it is part of the measured time.
    t_hashtab *t = hashtab_new(0);
    reader(text.c_str(), t);
    benchmark::DoNotOptimize(t);
    object_free(t);
  }
}

void BM_ReadQuotedPairs5000(benchmark::State &state) {
  std::string text;
  // For i = 7 the line is "Menu item number 7:%d" = "Menüeintrag Nummer 7: %d"; with the quotes
  // and the closing semicolon.
  for (int i = 0; i < kEntries; ++i)
    text += "\"Menu item number " + std::to_string(i) + ":%d\" = \"Menüeintrag Nummer " + std::to_string(i) + ": %d\";\n";
  readFile(state, text, translation_processfile);
}
BENCHMARK(BM_ReadQuotedPairs5000)->Unit(benchmark::kMillisecond);

void BM_ReadCsv5000(benchmark::State &state) {
  std::string text;
  // Both fields have a comma inside their quotes, as in "Menu item, number 7","Menüeintrag, Nummer
  // 7", so splitting at the first comma would cut a field in two.
  for (int i = 0; i < kEntries; ++i)
    text += "\"Menu item, number " + std::to_string(i) + "\",\"Menüeintrag, Nummer " + std::to_string(i) + "\"\n";
  readFile(state, text, translation_processcsvfile);
}
BENCHMARK(BM_ReadCsv5000)->Unit(benchmark::kMillisecond);

}  // namespace
