// Opens arbitrary bytes as an in-memory collective and reads every entry to
// its end: entry offsets and sizes come from the directory, and nothing may
// be read outside the bytes given, however they point.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/exact_copy.h"
#include "kernel/files/collective_volume_internal.h"
#include "zel/collective.h"
#include "zel/path_file.h"
#include "zel/sysfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zel::fuzzing::ExactCopy copy(data, size);
  t_filehandle in = nullptr;
  if (sysfile_openptrsize(copy.bytes(), (t_ptr_size)size, 0, &in) != 0) {
    return 0;
  }
  t_xpcoll *x = xpcoll_opensysfile("fuzz.zlf", 0x7a6c4063 /* "zl@c" */, in, 0, 0, nullptr);
  if (x) {
    xpcoll_reference(x);
    const std::vector<t_xpcentry *> entries = x->c.entries;
    for (t_xpcentry *e : entries) {
      t_filehandle f = nullptr;
      if (zel::collective::openEntry(e, &f) != 0) continue;
      char buffer[4096];
      uint64_t total = 0;
      for (;;) {
        t_ptr_size n = sizeof buffer;
        sysfile_read(f, &n, buffer);
        if (n <= 0) break;
        total += (uint64_t)n;
      }
      if (total != e->e.size || (uint64_t)e->e.offset + e->e.size > size) std::abort();
      sysfile_close(f);
    }
    xpcoll_free(x);
  } else {
    sysfile_close(in);
  }
  return 0;
}
