// The logging API: plain functions over spdlog. Process-wide state is the
// log folder, the mode and a weak reference to the default logger, all under
// one mutex; spdlog's registry owns every added logger until shut-down, so
// the default lives exactly as long as the registry or a caller's handle
// keeps it. Until the first zellog_init or zellog_shutdown, messages for the
// default logger go to a plain standard-error stand-in, so the kernel's
// diagnostics are not lost before the program's log exists.

#include "kernel/sys/zellogger_internal.h"

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/registry.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Messages are formatted into this many bytes, the terminating zero included.
constexpr size_t kMessageBytes = 2048;
// spdlog's own default queue length; used when the caller gives none.
constexpr size_t kDefaultQueueItems = 8192;
// What the kernel's start-up allocates after the log is made (its tables of
// classes, methods and symbols): about 0.9 MB.
constexpr size_t kStartHeapBytes = size_t(1) << 20;

struct State {
  std::mutex lock;
  std::string folder;
  long mode = 0;
  std::weak_ptr<spdlog::logger> defaultLogger;
  bool standInRetired = false;
};

// Never destroyed: diagnostics may still be written while the process exits.
State &state() {
  static State *s = new State;
  return *s;
}

std::shared_ptr<spdlog::logger> makeStandIn() {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  auto logger = std::make_shared<spdlog::logger>("zel.stderr", std::move(sink));
  logger->set_pattern("%v");
  logger->set_level(spdlog::level::trace);
  return logger;
}

std::shared_ptr<spdlog::logger> standIn() {
  static auto *logger = new std::shared_ptr<spdlog::logger>(makeStandIn());
  return *logger;
}

std::shared_ptr<spdlog::logger> currentDefault() {
  State &s = state();
  bool useStandIn;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (auto logger = s.defaultLogger.lock()) return logger;
    useStandIn = !s.standInRetired;
  }
  return useStandIn ? standIn() : nullptr;
}

spdlog::level::level_enum levelOf(long level) {
  return level >= 1 && level <= 6 ? static_cast<spdlog::level::level_enum>(level)
                                  : spdlog::level::trace;
}

std::string trimmedFolder(const char *folder) {
  std::string f = folder ? folder : "";
  while (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  return f + '/';
}

std::shared_ptr<spdlog::logger> makeLogger(const char *name, std::vector<spdlog::sink_ptr> sinks) {
  long mode;
  {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    mode = s.mode;
  }
  // After a shut-down there is no worker: such a logger could only fail, so
  // it is made synchronous.
  std::shared_ptr<spdlog::details::thread_pool> pool = mode ? spdlog::thread_pool() : nullptr;
  std::shared_ptr<spdlog::logger> logger;
  std::string loggerName = name ? name : "";
  if (pool) {
    auto policy = mode == 1 ? spdlog::async_overflow_policy::block
                            : spdlog::async_overflow_policy::overrun_oldest;
    logger = std::make_shared<spdlog::async_logger>(std::move(loggerName), sinks.begin(),
                                                    sinks.end(), std::move(pool), policy);
  } else {
    logger = std::make_shared<spdlog::logger>(std::move(loggerName), sinks.begin(), sinks.end());
  }
  logger->set_level(spdlog::level::trace);
  return logger;
}

}  // namespace

namespace zel::logging {

bool writesToStandardError() {
  State &s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.defaultLogger.expired() && !s.standInRetired;
}


void logv(t_zellogger *logger, long level, const char *fmt, va_list ap) noexcept {
  if (!fmt) return;
  try {
    std::shared_ptr<spdlog::logger> target = logger ? logger->logger : currentDefault();
    if (!target) return;
    char text[kMessageBytes];
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    if (n < 0) return;
    size_t length = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1;
    if (length > 0 && text[length - 1] == '\n') --length;
    target->log(spdlog::source_loc{}, levelOf(level), spdlog::string_view_t(text, length));
  } catch (...) {
  }
}

t_zellogger_sink *sinkHandle(std::shared_ptr<spdlog::sinks::sink> sink) noexcept {
  auto *handle = new (std::nothrow) t_zellogger_sink;
  if (handle) handle->sink = std::move(sink);
  return handle;
}

std::weak_ptr<spdlog::logger> exchangeDefaultLogger(std::weak_ptr<spdlog::logger> next) {
  State &s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  std::swap(s.defaultLogger, next);
  return next;
}

std::string logFolder() {
  State &s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.folder;
}

}  // namespace zel::logging

extern "C" {

void zellog_init(const char *folder, long mode, long queuesize) {
  try {
    std::string trimmed = trimmedFolder(folder);
    {
      State &s = state();
      std::lock_guard<std::mutex> guard(s.lock);
      s.folder = std::move(trimmed);
      s.mode = mode;
      s.standInRetired = true;
    }
    if (mode) {
      size_t items = queuesize < 1 ? kDefaultQueueItems : static_cast<size_t>(queuesize);
      // spdlog builds every entry of the queue (one more than asked) as it
      // makes the pool, writing each page of one block: 8192 entries are
      // 3.3 MB, half the page faults of a kernel start-up. A page for the
      // pool record, which may come first, is added, and the heap the rest
      // of the kernel's start takes after it.
      zel::logging::mapBlockAhead((items + 1) * sizeof(spdlog::details::async_msg) + 4096 +
                                  kStartHeapBytes);
      spdlog::init_thread_pool(items, 1);
    }
  } catch (...) {
    // No worker could be made; loggers made from now on are synchronous.
  }
}

void zellog_shutdown(void) {
  try {
    // The worker drains the queue and is joined before the loggers are
    // dropped, so no logger is destroyed while the worker may still use it.
    spdlog::details::registry::instance().set_tp(nullptr);
    spdlog::shutdown();
  } catch (...) {
  }
  zel::logging::releaseBlockAhead();
  State &s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.defaultLogger.reset();
  s.standInRetired = true;
}

t_zellogger_sink *zellogger_sink_createconsolesink(void) {
  try {
    return zel::logging::sinkHandle(
        std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic));
  } catch (...) {
    return nullptr;
  }
}

t_zellogger_sink *zellogger_sink_createfilesink(const char *name, t_atom_long sizelimit,
                                                long filecount) {
  t_zellogger_sink *handle = zel::logging::sinkHandle(nullptr);
  if (!handle || !name || sizelimit < 1 || filecount < 0) return handle;
  try {
    std::string path = zel::logging::logFolder() + name;
    handle->sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        path, static_cast<size_t>(sizelimit), static_cast<size_t>(filecount), true);
  } catch (...) {
    // Unopenable file or refused sizes: the handle stays empty.
  }
  return handle;
}

void zellogger_sink_setlevel(t_zellogger_sink *sink, long level) {
  if (sink && sink->sink) sink->sink->set_level(levelOf(level));
}

void zellogger_sink_release(t_zellogger_sink *sink) { delete sink; }

t_zellogger *zellogger_new(const char *name, long count, t_zellogger_sink **sinks) {
  try {
    std::vector<spdlog::sink_ptr> usable;
    for (long i = 0; sinks && i < count; ++i) {
      if (sinks[i] && sinks[i]->sink) usable.push_back(sinks[i]->sink);
    }
    if (usable.empty()) return nullptr;
    auto logger = makeLogger(name, std::move(usable));
    auto *handle = new t_zellogger;
    handle->logger = std::move(logger);
    return handle;
  } catch (...) {
    return nullptr;
  }
}

void zellogger_release(t_zellogger *logger) { delete logger; }

void zellogger_setflushlevel(t_zellogger *logger, long level) {
  if (logger) logger->logger->flush_on(levelOf(level));
}

void zellogger_setpattern(t_zellogger *logger, const char *pattern) {
  if (!logger || !pattern) return;
  try {
    logger->logger->set_pattern(pattern, spdlog::pattern_time_type::local);
  } catch (...) {
  }
}

void zellog_addlogger(t_zellogger *logger) {
  if (!logger) return;
  {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.defaultLogger.expired()) s.defaultLogger = logger->logger;
  }
  try {
    spdlog::register_logger(logger->logger);
  } catch (...) {
    // A logger of that name is already registered: this one lives only as
    // long as the caller's handle.
  }
}

void zellogger_log(t_zellogger *logger, long level, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  zel::logging::logv(logger, level, fmt, ap);
  va_end(ap);
}

}  // extern "C"
