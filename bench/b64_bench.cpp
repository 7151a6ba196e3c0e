// Base64 throughput through OpenSSL's filter chain, per variant and size:
// image surfaces travel this way, so large blocks matter most.
#include <benchmark/benchmark.h>

#include <string>

#include "zel/b64.h"
#include "zel/sysmem.h"

namespace {

// The step 131 is odd, so the bytes run through all 256 values before repeating: 7, 138, 13 (269
// wrapped) and so on. Each run gets the same input.
std::string bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (char)(i * 131 + 7);
  return s;
}

void encodeBench(benchmark::State &state, bool linebreaks) {
  std::string data = bytes((size_t)state.range(0));
  for (auto _ : state) {
    // Each pass gets its own result block and frees it, so the time measured includes that
    // allocation and release.
    char *text = nullptr;
    int32_t length = 0;
    (linebreaks ? b64_encode : b64_encode_nonl)(data.data(), (int32_t)data.size(), &text, &length);
    benchmark::DoNotOptimize(text);
    sysmem_freeptr(text);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

// Encodes once before the timed loop, with the same linebreaks choice as the decoder, so the text
// matches the variant that reads it.
void decodeBench(benchmark::State &state, bool linebreaks) {
  std::string data = bytes((size_t)state.range(0));
  char *text = nullptr;
  int32_t length = 0;
  (linebreaks ? b64_encode : b64_encode_nonl)(data.data(), (int32_t)data.size(), &text, &length);
  for (auto _ : state) {
    void *out = nullptr;
    int32_t outlength = 0;
    (linebreaks ? b64_unencode : b64_unencode_nonl)(text, length - 1, &out, &outlength);
    benchmark::DoNotOptimize(out);
    sysmem_freeptr(out);
  }
  sysmem_freeptr(text);
  // Counts the decoded bytes, not the longer base64 text, so the rates compare directly with the
  // encoder's.
  state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

void BM_B64Encode(benchmark::State &state) { encodeBench(state, true); }
void BM_B64EncodeNonl(benchmark::State &state) { encodeBench(state, false); }
void BM_B64Unencode(benchmark::State &state) { decodeBench(state, true); }
void BM_B64UnencodeNonl(benchmark::State &state) { decodeBench(state, false); }

}  // namespace

// From 64 bytes, where the fixed cost per call weighs most, to 1,048,576.
BENCHMARK(BM_B64Encode)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_B64EncodeNonl)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_B64Unencode)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_B64UnencodeNonl)->Arg(64)->Arg(4096)->Arg(1 << 20);
