// "execute" of the regular-expression class over a 1 MB subject, with a
// literal pattern and with a two-group pattern, against the anchor: a bare
// pcre2_match loop over the same subject with the same compile options,
// collecting nothing; both check the subject's UTF-8 once. The class's
// overhead is the atoms it makes per match.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "zel/host/message_neighbours.h"
#include "zel/zel.h"

namespace {

// About 1 MB of text with a match of each pattern every 1,000 bytes.
const std::string &subject() {
  static const std::string s = [] {
    std::string text;
    unsigned v = 1;
    while (text.size() < (1 << 20)) {
      for (int i = 0; i < 990; ++i) {
        v = v * 1103515245u + 12345u;
        text += (char)('a' + (v >> 16) % 20);
      }
      text += " key=" + std::to_string(v % 1000) + " ";
    }
    return text;
  }();
  return s;
}

void start() {
  zel_bench::startRuntime();
  zel::message::neighbours::zelpcre_initclass();
}

void classExecute(benchmark::State &state, const char *pattern) {
  start();
  auto *re = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zelpcre"), (void *)pattern, (void *)nullptr));
  const std::string &s = subject();
  for (auto _ : state) {
    t_atomarray *matches = nullptr;
    const long rc = (long)(t_ptr_int)object_method(re, gensym("execute"), (void *)s.c_str(), &matches, nullptr);
    benchmark::DoNotOptimize(rc);
    if (matches) object_free(matches);
  }
  object_free(re);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.size());
}

void bareLoop(benchmark::State &state, const char *pattern) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code *code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF, &err, &offset, nullptr);
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data *data = pcre2_match_data_create(256, nullptr);
  const std::string &s = subject();
  for (auto _ : state) {
    PCRE2_SIZE at = 0;
    long found = 0;
    uint32_t options = 0;  // the UTF-8 check once, as the class does
    while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), at, options, data, nullptr) > 0) {
      options = PCRE2_NO_UTF_CHECK;
      const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(data);
      at = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
      ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.size());
}

void BM_ExecuteLiteral(benchmark::State &state) { classExecute(state, "key="); }
void BM_AnchorLiteral(benchmark::State &state) { bareLoop(state, "key="); }
void BM_ExecuteTwoGroups(benchmark::State &state) { classExecute(state, "(key)=(\\d+)"); }
void BM_AnchorTwoGroups(benchmark::State &state) { bareLoop(state, "(key)=(\\d+)"); }

BENCHMARK(BM_ExecuteLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecuteTwoGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorTwoGroups)->Unit(benchmark::kMillisecond);

}  // namespace
