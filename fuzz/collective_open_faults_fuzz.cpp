// Collectives opened as volumes while one kernel allocation fails: the
// first two input bytes choose which, the rest is the collective file. The
// open either succeeds with every entry of its directory or fails with
// nothing left allocated and no volume open.
#include <cstdint>
#include <cstdlib>

#include "fuzz/exact_copy.h"
#include "kernel/files/collective_volume_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "zel/collective.h"
#include "zel/path_file.h"
#include "zel/sysfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const int skip = data[0] | data[1] << 8;
  zel::fuzzing::ExactCopy copy(data + 2, size - 2);
  t_filehandle in = nullptr;
  if (sysfile_openptrsize(copy.bytes(), (t_ptr_size)(size - 2), 0, &in) != 0) return 0;
  // The directory as read without failures: what a whole open must hold.
  size_t whole = 0;
  bool readable = false;
  if (t_xpcoll *x = xpcoll_opensysfile("fuzz.zlf", 0x7a6c4063 /* "zl@c" */, in, 0, 0, nullptr)) {
    whole = x->c.entries.size();
    readable = true;
    x->c.file = nullptr;  // the file stays ours
    xpcoll_free(x);
  }
  sysfile_setpos(in, SYSFILE_FROMSTART, 0);
  const long long before = zel::sysmem::liveAllocations();
  zel::sysmem::failAllocationAfter(skip);
  t_xpcoll *x = xpcoll_opensysfile("fuzz.zlf", 0x7a6c4063, in, 0, 0, nullptr);
  zel::sysmem::failAllocationAfter(-1);
  if (x) {
    if (!readable || x->c.entries.size() != whole) std::abort();
    x->c.file = nullptr;
    xpcoll_free(x);
  }
  if (!zel::collective::openList().empty()) std::abort();
  if (zel::sysmem::liveAllocations() != before) std::abort();
  sysfile_close(in);
  return 0;
}
