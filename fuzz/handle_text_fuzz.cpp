// Appends arbitrary byte runs and texts to a handle; the handle must always
// hold exactly what was appended.
#include <cstdint>
#include <cstring>
#include <string>

#include "zel/sysmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  t_handle h = sysmem_newhandle(0);
  std::string expect;
  size_t i = 0;
  while (i < size) {
    size_t n = data[i] % 16;
    ++i;
    if (n > size - i) n = size - i;
    if (n == 0) continue;
    bool front = data[i - 1] & 0x80;
    if (front) {
      sysmem_ptrbeforehand(data + i, h, (t_ptr_size)n);
      expect.insert(0, reinterpret_cast<const char *>(data + i), n);
    } else {
      sysmem_ptrandhand(data + i, h, (t_ptr_size)n);
      expect.append(reinterpret_cast<const char *>(data + i), n);
    }
    i += n;
  }
  if ((size_t)sysmem_handlesize(h) != expect.size() ||
      (expect.size() && std::memcmp(*h, expect.data(), expect.size()) != 0))
    __builtin_trap();
  sysmem_freehandle(h);
  return 0;
}
