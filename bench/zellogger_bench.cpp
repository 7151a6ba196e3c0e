// Cost of one zellogger_log call: formatting and hand-over to a sink that
// discards, synchronously and through the worker's queue, and the paths that
// write nothing (no default logger, cpost silenced).

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "kernel/sys/zellogger_internal.h"
#include "zel/post.h"
#include "zel/zellogger.h"

namespace {

// Sets the log up in the temporary folder with one discarding logger as the
// default; shuts it down when the benchmark ends.
class NullLog {
 public:
  explicit NullLog(long mode) {
    zellog_init(std::filesystem::temp_directory_path().c_str(), mode, 0);
    t_zellogger_sink *sink = zel::logging::sinkHandle(std::make_shared<spdlog::sinks::null_sink_mt>());
    logger_ = zellogger_new("bench", 1, &sink);
    zellogger_sink_release(sink);
    zellogger_setpattern(logger_, "[%Y-%m-%d %H:%M:%S.%f %l] [%t] %v");
    zellog_addlogger(logger_);
  }
  ~NullLog() {
    zellogger_release(logger_);
    zellog_shutdown();
  }
  t_zellogger *logger() const { return logger_; }

 private:
  t_zellogger *logger_ = nullptr;
};

void BM_LogSync(benchmark::State &state) {
  NullLog log(0);
  for (auto _ : state) zellogger_log(log.logger(), 2, "value %d of %s\n", 42, "bench");
}
BENCHMARK(BM_LogSync);

// Threads share one log, set up by the first thread before the timed loop
// (every thread waits at its start).
void BM_LogSyncDefault(benchmark::State &state) {
  static std::unique_ptr<NullLog> log;
  if (state.thread_index() == 0) log = std::make_unique<NullLog>(0);
  for (auto _ : state) zellogger_log(nullptr, 2, "value %d of %s\n", 42, "bench");
  if (state.thread_index() == 0) log.reset();
}
BENCHMARK(BM_LogSyncDefault)->Threads(1)->Threads(4);

// Mode 2 drops the oldest entry instead of waiting, so the caller's side of
// the queue is measured rather than the worker's pace.
void BM_LogAsyncDefault(benchmark::State &state) {
  NullLog log(2);
  for (auto _ : state) zellogger_log(nullptr, 2, "value %d of %s\n", 42, "bench");
}
BENCHMARK(BM_LogAsyncDefault);

void BM_LogWithoutDefault(benchmark::State &state) {
  zellog_shutdown();
  for (auto _ : state) zellogger_log(nullptr, 2, "value %d of %s\n", 42, "bench");
}
BENCHMARK(BM_LogWithoutDefault);

void BM_CpostDisabled(benchmark::State &state) {
  setenv("ZEL_LOGGING", "disabled", 1);
  for (auto _ : state) cpost("value %d of %s\n", 42, "bench");
  unsetenv("ZEL_LOGGING");
}
BENCHMARK(BM_CpostDisabled);

}  // namespace
