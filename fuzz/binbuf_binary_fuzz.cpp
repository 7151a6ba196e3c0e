// Binary message-list data ("zelb") from outside, read as the file reader
// reads it. Whatever the bytes, the atoms read must write and read back as
// the same atoms (integers fit 32 bits, floats are single precision, symbol
// texts hold at most 4095 bytes).
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/obex_internal.h"
#include "kernel/sys/toolfile_internal.h"
#include "zel/binbuf.h"
#include "zel/object.h"
#include "zel/sysmem.h"

namespace {

class Quiet : public zel::DefaultZelcoreInterface {
 public:
  void object_poststring(t_object *, long, long, const char *) override {}
};

// The list the bytes hold; null when the header is refused.
t_binbuf *read(const std::string &bytes) {
  t_handle h = sysmem_newhandle((t_ptr_size)bytes.size());
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  t_toolfile *file = toolfile_fromhandle(h, (t_ptr_size)bytes.size());
  t_binbuf *x = nullptr;
  unsigned char head[4];
  if (zel::binbuf::readHeader(file, head) == 4 && zel::binbuf::binaryVersion(file, head) == 0) {
    x = binbuf_new();
    if (zel::binbuf::insertRecords(x, file) != 0) __builtin_trap();
  }
  object_free(file);
  sysmem_freehandle(h);
  return x;
}

bool sameAtoms(t_binbuf *a, t_binbuf *b) {
  zel::binbuf::Reader ra(a), rb(b);
  t_atom x, y;
  for (;;) {
    const bool more = ra.next(x);
    if (more != rb.next(y)) return false;
    if (!more) return true;
    if (x.a_type != y.a_type || std::memcmp(&x.a_w, &y.a_w, sizeof x.a_w) != 0) return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Quiet quiet;
  static bool started = (zelcore_set_interface(&quiet), obex_init() == KERR_NONE);
  if (!started || size > (1 << 16)) return 0;
  t_binbuf *x = read(std::string(reinterpret_cast<const char *>(data), size));
  if (!x) return 0;
  std::string written;
  if (!zel::binbuf::encodeBinary(x, written)) __builtin_trap();
  t_binbuf *back = read(written);
  if (!back || !sameAtoms(x, back)) __builtin_trap();
  freeobject(reinterpret_cast<t_object *>(back));
  freeobject(reinterpret_cast<t_object *>(x));
  return 0;
}
