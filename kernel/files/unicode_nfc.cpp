// Unicode form C of path texts, through the kernel's string utilities.

#include "kernel/files/unicode_internal.h"
#include "zel/stringutils.h"
#include "zel/sysmem.h"

namespace zel::files {

std::string toNfc(const std::string &text) {
  char *copy = nullptr;
  t_ptr_size size = 0;
  if (!zelstring_conform(text.c_str(), static_cast<t_ptr_size>(text.size()), &copy, &size))
    return text;  // plain ASCII, or not UTF-8: taken as it is
  std::string result(copy);
  sysmem_freeptr(copy);
  return result;
}

}  // namespace zel::files
