// Feeds arbitrary bytes to the compressed patcher text readers: whatever the
// text, the result is -1 with the handle untouched or 0 with a terminated
// text. The bytes also go through compression and must come back whole.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "zel/compression.h"
#include "zel/sysmem.h"

namespace {

void check(t_zel_err err, t_handle h) {
  t_ptr_size size = sysmem_handlesize(h);
  if (err == 0 && (size < 1 || (*h)[size - 1] != 0)) __builtin_trap();
  if (err != 0 && (size != 1 || (*h)[0] != 'k')) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  t_ptr_size n = (t_ptr_size)size;
  compression_istextcompressedjson(text, n);
  for (auto fn : {compression_decompressjson, compression_decompressjson_headless}) {
    t_handle h = sysmem_newhandle(1);
    **h = 'k';
    check(fn(text, n, h), h);
    sysmem_freehandle(h);
  }
  t_handle packed = sysmem_newhandle(0);
  t_handle back = sysmem_newhandle(0);
  if (compression_compressjson(text, n, packed) != 0) __builtin_trap();
  if (compression_decompressjson(*packed, sysmem_handlesize(packed), back) != 0) __builtin_trap();
  t_ptr_size got = sysmem_handlesize(back);
  bool terminated = size > 0 && data[size - 1] == 0;
  if (got != n + (terminated ? 0 : 1) || (size && std::memcmp(*back, data, size) != 0)) __builtin_trap();
  sysmem_freehandle(packed);
  sysmem_freehandle(back);
  return 0;
}
