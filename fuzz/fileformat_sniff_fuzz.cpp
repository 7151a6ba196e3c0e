// Sniffs arbitrary bytes as a file's first bytes, with the wanted type taken
// from the first byte: the sniffers, the text test and the patcher-key
// search must read nothing outside the bytes, and a type found must be one
// that was asked for.
#include <cstdint>
#include <cstring>

#include "kernel/core/obex_internal.h"
#include "kernel/files/fileformat_internal.h"
#include "zel/fileformat.h"

namespace {

const t_fourcc kTypes[] = {0, 0x54455854 /* TEXT */, 0x7a656c62 /* zelb */, 0x4d696469 /* Midi */,
                           0x57415645 /* WAVE */, 0x4a504547 /* JPEG */, 0x4d6f6f56 /* MooV */};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    obex_init();
    fileformat_init();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const t_fourcc wanted = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  const uint8_t *bytes = data + 1;
  const size_t n = size - 1;
  t_fourcc found = 0;
  const short hit = fileformat_sniffdata(bytes, static_cast<t_ptr_size>(n), &found, wanted ? &wanted : nullptr,
                                         wanted ? 1 : 0);
  if (hit && wanted && found != wanted) __builtin_trap();
  if (!hit && found) __builtin_trap();
  zel::files::format::isText(bytes, static_cast<long>(n));
  zel::files::format::containsPatcherKey(bytes, static_cast<long>(n));
  return 0;
}
