// Bounded string helpers of the text writers: whatever the input, the
// destination stays terminated within its size.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zel/atom_text.h"

extern "C" {

int snprintf_zero(char *buf, size_t size, const char *fmt, ...) {
  if (!buf || size == 0) return 0;
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, size, fmt, ap);
  va_end(ap);
  if (n < 0) buf[size - 1] = '\0';
  return n;
}

char *strncpy_zero(char *dst, const char *src, long size) {
  if (!dst || !src || size < 1) return nullptr;
  size_t n = strnlen(src, (size_t)size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
  return dst;
}

char *strncat_zero(char *dst, const char *src, long size) {
  if (!dst || !src || size < 1) return nullptr;
  size_t used = strnlen(dst, (size_t)size);
  if (used >= (size_t)size - 1) return nullptr;
  strncpy_zero(dst + used, src, size - (long)used);
  return dst;
}

}  // extern "C"
