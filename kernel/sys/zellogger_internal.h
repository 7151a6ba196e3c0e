// Hidden side of the logging API: the handle records, the va_list entry that
// cpost uses, hooks for test sinks, and the small platform layer that finds
// the user's data folder and the executable's name. Not part of the host API.
// Kept free of spdlog headers so that modules without spdlog can include it.
#pragma once

#include <cstdarg>
#include <memory>
#include <string>

#include "zel/host/console.h"
#include "zel/zellogger.h"

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

// A handle owns one shared reference; an empty sink handle holds none.
struct _zellogger_sink {
  std::shared_ptr<spdlog::sinks::sink> sink;
};
struct _zellogger {
  std::shared_ptr<spdlog::logger> logger;
};

namespace zel::logging {

// zellogger_log with a va_list. Never throws.
void logv(t_zellogger *logger, long level, const char *fmt, va_list ap) noexcept;

// A handle over a sink made elsewhere (tests, benchmarks); null when out of
// memory. Released with zellogger_sink_release.
t_zellogger_sink *sinkHandle(std::shared_ptr<spdlog::sinks::sink> sink) noexcept;

// Puts `next` in place of the default logger and gives back the one it
// replaced, so a test can catch what the default logger receives and then
// restore it.
std::weak_ptr<spdlog::logger> exchangeDefaultLogger(std::weak_ptr<spdlog::logger> next);

// The folder file sinks are made in, as zellog_init stored it.
std::string logFolder();

// What logging_init sets up for a set of command-line parameters.
struct ProgramLog {
  bool off = false;      // "--log off": no logger at all
  bool console = false;  // "--log" given: a console sink at `level`
  long level = 0;
  std::string folder;    // empty when the user's data folder is unknown
  std::string fileName;  // executable name without extension, then ".log"
  long long fileBytes = 0;
  long fileCount = 0;
  std::string pattern;
};
ProgramLog programLog(int count, const char *const *parameters);

// Platform layer (zellogger_linux.cpp).
// The user's Application Support folder ($XDG_DATA_HOME, else
// ~/.local/share), without a trailing "/"; empty when there is no home.
std::string userDataFolder();
// The running executable's file name without its extension.
std::string executableStem();
// Maps the pages of a block of `bytes` (huge pages where it spans them: the
// queue is kept for the whole run) and frees it, so that the next allocation
// of that size takes memory already mapped instead of faulting in each page
// as it is first written. False when nothing was mapped (no such call, a
// sanitizer's allocator, a block too large for the heap). A block it keeps
// below that memory (never written but for its header) until
// releaseBlockAhead, so the heap's next blocks keep coming from the memory
// mapped ahead; the log's shut-down releases it.
bool mapBlockAhead(size_t bytes) noexcept;
void releaseBlockAhead() noexcept;

}  // namespace zel::logging
