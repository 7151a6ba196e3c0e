// Symbol look-up: the hit path (pre-made and interned records), making new
// symbols, and the specified hash alone.
//
// gensym of an existing name, instructions per call (callgrind, inclusive,
// counted on the benchmark loop's call line), before -> after the symbol
// index keyed by a whole-text hash that grows by load:
//   BM_GensymHitStatic    207 -> 92 Ir   (21.5 -> 12.6 ns)
//   BM_GensymHitChained   267 -> 111 Ir  (28.3 -> 14.5 ns)
//   BM_GensymHitLongName  354 -> 142 Ir  (49.2 -> 19.3 ns)
// What was left: strlen (~17 Ir with its call), the hash of the text (~25),
// the probe and the comparison of the hit's bytes (~25), the call itself.
//
// Then -> now, the length and the hash in one pass of words, a text under
// eight bytes compared as one word, the hit path of such texts calling
// nothing and keeping its key in registers (same counting, 1 thread):
//   BM_GensymHitStatic    92 -> 60.5 Ir
//   BM_GensymHitChained  111 -> 92 Ir
//   BM_GensymHitLongName 142 -> 145 Ir  (texts of eight bytes or more are
//                                        looked up out of line)
// Left in a short hit: the page test and word of the text with its end
// found (~12), the mask, hash and tag (~14), the rewrite test (~2), the
// probe (~12), the page test and word compare of the record's text (~8).
//
// Then -> now, a text under eight bytes found by its tag alone: the tag keeps
// the text's whole product (one-to-one), so a hit loads no record text and
// saves no registers; texts of eight bytes or more look up without testing
// for a short text again (same counting, this build; the figures above were
// 64.0, 82.0 and 149 here before the change):
//   BM_GensymHitStatic    64.0 -> 58.75 Ir (a short hit about 48, the two
//                                           names of eight bytes the rest)
//   BM_GensymHitChained   82.0 -> 82.9 Ir  (six of its eight names are long;
//                                           one more probe among them)
//   BM_GensymHitLongName   149 -> 149 Ir

#include <benchmark/benchmark.h>

#include <string>

#include "kernel/core/symbol_internal.h"
#include "zel/symbol.h"

namespace {

// Names of kernel messages (most in the static table) and of patcher
// attributes (most in chains).
const char *const kStaticNames[] = {"int", "bang", "float", "list", "set", "anything", "patcher", "dblclick"};
const char *const kChainedNames[] = {"patching_rect", "fontsize", "bgcolor", "presentation_rect",
                                     "attr_modified", "textcolor", "zelclass", "varname"};

// Gives a fresh text each call without formatting: a counter written in
// base 26 after a fixed prefix.
class FreshNames {
 public:
  explicit FreshNames(const char *prefix) : text_(prefix) { text_.append(8, 'a'); }
  const char *next() {
    for (size_t i = text_.size(); i-- > text_.size() - 8;) {
      if (++text_[i] <= 'z') break;
      text_[i] = 'a';
    }
    return text_.c_str();
  }

 private:
  std::string text_;
};

void BM_GensymHitStatic(benchmark::State &state) {
  mess_init();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gensym(kStaticNames[i++ & 7]));
}
BENCHMARK(BM_GensymHitStatic)->ThreadRange(1, 8);

void BM_GensymHitChained(benchmark::State &state) {
  mess_init();
  for (const char *name : kChainedNames) gensym(name);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gensym(kChainedNames[i++ & 7]));
}
BENCHMARK(BM_GensymHitChained)->ThreadRange(1, 8);

void BM_GensymHitLongName(benchmark::State &state) {
  mess_init();
  std::string name = "obj:dictionary:u123456789";
  gensym(name.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(gensym(name.c_str()));
}
BENCHMARK(BM_GensymHitLongName);

// Each iteration makes a record; the index doubles whenever it would be
// half full. A fixed count of iterations keeps the table at the size of a
// large session (some tens of thousands of symbols) instead of millions.
void BM_GensymNew(benchmark::State &state) {
  mess_init();
  static FreshNames names("bn-");
  for (auto _ : state) benchmark::DoNotOptimize(gensym(names.next()));
}
BENCHMARK(BM_GensymNew)->Iterations(30000);

void BM_Rawhash(benchmark::State &state) {
  const char *texts[] = {"int", "patching_rect", "a_name_longer_than_sixteen_characters",
                         "obj:dictionary:u123456789"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rawhash(texts[i++ & 3]));
}
BENCHMARK(BM_Rawhash);

}  // namespace
