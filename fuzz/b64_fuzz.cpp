// Decodes arbitrary bytes as base64 in both variants (the block must always
// be the caller's, of the text's length, with a sane count), and checks that
// the bytes round-trip through both encoders.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "zel/b64.h"
#include "zel/sysmem.h"

namespace {

using Encoder = t_zel_err (*)(const void *, int32_t, char **, int32_t *);
using Decoder = t_zel_err (*)(const char *, int32_t, void **, int32_t *);

void roundTrip(Encoder enc, Decoder dec, const uint8_t *data, int32_t n) {
  char *text = nullptr;
  int32_t textlength = 0;
  if (enc(data, n, &text, &textlength) != 0) __builtin_trap();
  if (n > 0) {
    void *back = nullptr;
    int32_t backlength = 0;
    if (dec(text, textlength - 1, &back, &backlength) != 0) __builtin_trap();
    if (backlength != n || std::memcmp(back, data, (size_t)n) != 0) __builtin_trap();
    sysmem_freeptr(back);
  }
  sysmem_freeptr(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return 0;
  int32_t n = (int32_t)size;
  for (Decoder dec : {b64_unencode, b64_unencode_nonl}) {
    void *out = nullptr;
    int32_t length = 0;
    t_zel_err err = dec(reinterpret_cast<const char *>(data), n, &out, &length);
    if (n == 0 ? (err != KERR_OUTOFMEM || out) : (err != 0 || !out || sysmem_ptrsize(out) != n || length > n))
      __builtin_trap();
    sysmem_freeptr(out);
  }
  roundTrip(b64_encode, b64_unencode, data, n);
  roundTrip(b64_encode_nonl, b64_unencode_nonl, data, n);
  return 0;
}
