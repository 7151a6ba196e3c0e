// The program-log entry point: low-level kernel diagnostics go to the default
// logger at level info, never to the console, unless ZEL_LOGGING is
// "disabled". Before the program's log is set up they reach standard error
// (see zellogger_log).

#include "zel/post.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "kernel/sys/zellogger_internal.h"

namespace {

constexpr long kLevelInfo = 2;

bool loggingDisabled() {
  const char *v = std::getenv("ZEL_LOGGING");
  return v && std::strcmp(v, "disabled") == 0;
}

}  // namespace

extern "C" void cpost(const char *fmt, ...) {
  if (loggingDisabled()) return;
  va_list ap;
  va_start(ap, fmt);
  zel::logging::logv(nullptr, kLevelInfo, fmt, ap);
  va_end(ap);
}
