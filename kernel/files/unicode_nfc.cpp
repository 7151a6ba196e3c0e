// Unicode form C through utf8proc.

#include <utf8proc.h>

#include <cstdlib>

#include "kernel/files/unicode_internal.h"

namespace zel::files {

std::string toNfc(const std::string &text) {
  // Plain ASCII is already in form C; most paths are.
  bool ascii = true;
  for (unsigned char c : text)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return text;
  utf8proc_uint8_t *out = nullptr;
  const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t *>(text.data()),
                                          static_cast<utf8proc_ssize_t>(text.size()), &out,
                                          static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0) return text;
  std::string result(reinterpret_cast<char *>(out), static_cast<size_t>(n));
  std::free(out);
  return result;
}

}  // namespace zel::files
