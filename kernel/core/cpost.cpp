// Console posting entry points. Low-level diagnostics go to the program log
// only, unless ZEL_LOGGING is "disabled".

#include "zel/post.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kLineBytes = 2048;

bool loggingDisabled() {
  const char *v = std::getenv("ZEL_LOGGING");
  return v && std::strcmp(v, "disabled") == 0;
}

}  // namespace

extern "C" void cpost(const char *fmt, ...) {
  if (loggingDisabled()) return;
  char line[kLineBytes];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  std::fputs(line, stderr);
}
