// Reads arbitrary bytes as a device document's blocks, the way the loader
// does ("tzpf" from the start, then "ptch"), then every block in turn. A
// block handed back must be the bytes just before the position, never
// longer than the input, and nothing may be read outside the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zel/devicedoc.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace {

t_fourcc code(const char *text) {
  return (t_fourcc)(unsigned char)text[0] << 24 | (t_fourcc)(unsigned char)text[1] << 16 |
         (t_fourcc)(unsigned char)text[2] << 8 | (t_fourcc)(unsigned char)text[3];
}

// One block wanted; false when the reader refused.
bool take(t_filehandle f, const char *bytes, size_t size, t_fourcc want) {
  t_fourcc tag = want;
  uint32_t length = 0;
  t_handle h = nullptr;
  if (loader_loadtzdv_nextblock_oftype(f, &tag, &length, &h) != 0) {
    if (h) std::abort();
    return false;
  }
  t_ptr_size pos = 0;
  sysfile_getpos(f, &pos);
  if (!h || (want && tag != want) || length > size || sysmem_handlesize(h) != length || pos > size ||
      pos < length || (length && std::memcmp(*h, bytes + (pos - length), length) != 0))
    std::abort();
  sysmem_freehandle(h);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy, so a read past the input shows.
  char *bytes = static_cast<char *>(std::malloc(size ? size : 1));
  if (size) std::memcpy(bytes, data, size);
  t_filehandle f = nullptr;
  if (sysfile_openptrsize(bytes, (t_ptr_size)size, 0, &f) == 0 && f) {
    if (take(f, bytes, size, code("tzpf"))) take(f, bytes, size, code("ptch"));
    sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    while (take(f, bytes, size, 0)) {
    }
    sysfile_close(f);
  }
  std::free(bytes);
  return 0;
}
