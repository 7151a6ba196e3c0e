// Compressed patcher text both ways for patcher-sized JSON (a few kilobytes
// to a megabyte), as copy and paste of patchers does it.
#include <benchmark/benchmark.h>

#include <string>

#include "zel/compression.h"
#include "zel/sysmem.h"

namespace {

// The coordinates step by 17 and 29 and wrap at 900 and 700, so box 100 gets 800.0 and 100.0: the
// keys repeat from box to box while the numbers vary.
std::string patcherJson(size_t boxes) {
  std::string s = "{\n\t\"patcher\" : {\n\t\t\"boxes\" : [ ";
  for (size_t i = 0; i < boxes; ++i)
    s += "{\n\t\t\t\t\"box\" : {\n\t\t\t\t\t\"id\" : \"obj-" + std::to_string(i) +
         "\",\n\t\t\t\t\t\"zelclass\" : \"newobj\",\n\t\t\t\t\t\"patching_rect\" : [ " +
         std::to_string(i * 17 % 900) + ".0, " + std::to_string(i * 29 % 700) +
         ".0, 50.0, 22.0 ],\n\t\t\t\t\t\"text\" : \"metro " + std::to_string(i) + "\"\n\t\t\t\t}\n\t\t\t}, ";
  // Every box ends in a comma, so an empty object closes the list and keeps the JSON valid, even
  // with no boxes.
  return s + "{} ]\n\t}\n}\n";
}

void BM_CompressJson(benchmark::State &state) {
  std::string json = patcherJson((size_t)state.range(0));
  t_handle h = sysmem_newhandle(0);
  for (auto _ : state) compression_compressjson(json.data(), (t_ptr_size)json.size(), h);
  sysmem_freehandle(h);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)json.size());
}

void BM_DecompressJson(benchmark::State &state) {
  std::string json = patcherJson((size_t)state.range(0));
  t_handle packed = sysmem_newhandle(0);
  // Packed once, before the timed loop, so only unpacking is measured.
  compression_compressjson(json.data(), (t_ptr_size)json.size(), packed);
  t_handle h = sysmem_newhandle(0);
  for (auto _ : state) compression_decompressjson(*packed, sysmem_handlesize(packed), h);
  sysmem_freehandle(h);
  sysmem_freehandle(packed);
  // Counts the plain JSON's bytes, not the packed ones, so both directions' rates compare
  // directly.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)json.size());
}

}  // namespace

// The arguments are box counts.
BENCHMARK(BM_CompressJson)->Arg(10)->Arg(100)->Arg(5000);
BENCHMARK(BM_DecompressJson)->Arg(10)->Arg(100)->Arg(5000);
