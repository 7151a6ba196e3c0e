// Turning a typed search into its selection: tokenising, normalising and
// building the bound selection text, for a 20-term search and a typical
// 3-word one (the file browser queries 10 ms after every keystroke). The
// file database is not asked; compare with json_bench for text handling on
// the same machine. Goals: 20 terms within 50 us, 3 words within 10 us.
// First run (RelWithDebInfo build, shared machine): tokenising 0.5 us and
// 4.4 us, the whole selection 5.2 us and 26 us (3 words, 20 terms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "browser/search/unibrowser_search_internal.h"

namespace {

using namespace zel::search;

constexpr const char *kThreeWords = "warm synth pad";
constexpr const char *kTwentyTerms =
    "synth kind:patcher kind:abstraction NOT drum tag:ambient \"long pad\" package:Beats OR package:Keys "
    "name:my_file before:2021-07-15 after:2020/01/01 (bass OR lead) text:filter path:Projects NOT kind:audio "
    "tags:warm lfo factory:false recent:false";

void setUp() { zel_bench::startKernel(0x21, "/tmp/zel_search_bench_XXXXXX"); }

size_t buildSelection(const char *text) {
  std::unique_ptr<TermList> tokens(unibrowser_search_searchstring_to_tokenlist(text));
  std::string normalised;
  Elements elements;
  unibrowser_search_optimize(*tokens, normalised, elements, nullptr);
  t_unibrowser_queryinfo info;
  info.tokens = tokens.get();
  info.prefix = unibrowser_search_head();
  info.prefix.add(" AND ");
  if (unibrowser_search_parse(info, nullptr) != 0) return 0;
  return info.querystring().text.size() + elements.size();
}

void BM_SearchTokenise(benchmark::State &state, const char *text) {
  setUp();
  for (auto _ : state) {
    std::unique_ptr<TermList> tokens(unibrowser_search_searchstring_to_tokenlist(text));
    benchmark::DoNotOptimize(tokens->terms.size());
  }
}

void BM_SearchSelection(benchmark::State &state, const char *text) {
  setUp();
  for (auto _ : state) benchmark::DoNotOptimize(buildSelection(text));
}

BENCHMARK_CAPTURE(BM_SearchTokenise, three_words, kThreeWords);
BENCHMARK_CAPTURE(BM_SearchTokenise, twenty_terms, kTwentyTerms);
BENCHMARK_CAPTURE(BM_SearchSelection, three_words, kThreeWords);
BENCHMARK_CAPTURE(BM_SearchSelection, twenty_terms, kTwentyTerms);

}  // namespace
