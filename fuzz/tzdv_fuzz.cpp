// Reads arbitrary bytes as a device document's blocks, the way the loader
// does ("tzpf" from the start, then "ptch"), then every block in turn. A
// block handed back must be the bytes just before the position, never
// longer than the input, and nothing may be read outside the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/exact_copy.h"
#include "kernel/files/pathobject_internal.h"
#include "zel/devicedoc.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace {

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
  zel::fuzzing::ExactCopy copy(data, size);
  char *bytes = copy.bytes();
  t_filehandle f = nullptr;
  if (sysfile_openptrsize(bytes, (t_ptr_size)size, 0, &f) == 0 && f) {
    if (take(f, bytes, size, zel::files::fourcc("tzpf"))) take(f, bytes, size, zel::files::fourcc("ptch"));
    sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    while (take(f, bytes, size, 0)) {
    }
    sysfile_close(f);
  }
  return 0;
}
