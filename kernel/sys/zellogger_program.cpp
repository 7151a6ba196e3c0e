// The program's own log: one rotating file per run in
// <Application Support>/Tarvo/Zel 8/Logs, named after the executable, and a
// console copy when the command line asks for one with "--log <level>".
// Every line is flushed as it is written, so a crash loses nothing that
// reached the worker thread.

#include "kernel/sys/zellogger_internal.h"

#include <cstring>

namespace {

constexpr const char *kMakerFolder = "Tarvo";
// The versioned user-folder base name ("Zel" and the major version).
constexpr const char *kUserFolderBaseName = "Zel 8";
constexpr const char *kLogsFolder = "Logs";
constexpr long long kLogFileBytes = 104857600;  // 100 MiB
constexpr long kLogFileCount = 5;
constexpr const char *kLinePattern = "[%Y-%m-%d %H:%M:%S.%f %l] [%t] %v";
constexpr const char *kLoggerName = "zel";
constexpr long kLevelOff = 6;

// The level words "--log" accepts, indexed by level; any other word is 0.
constexpr const char *kLevelWords[] = {"trace", "debug", "info", "warn", "error", "critical", "off"};

long levelFromWord(const char *word) {
  for (long level = 0; level <= kLevelOff; ++level) {
    if (std::strcmp(word, kLevelWords[level]) == 0) return level;
  }
  return 0;
}

}  // namespace

namespace zel::logging {

ProgramLog programLog(int count, const char *const *parameters) {
  ProgramLog plan;
  for (int i = 0; parameters && i < count; ++i) {
    if (!parameters[i] || std::strcmp(parameters[i], "--log") != 0) continue;
    plan.console = true;
    if (i + 1 < count && parameters[i + 1]) plan.level = levelFromWord(parameters[i + 1]);
    break;
  }
  plan.off = plan.level == kLevelOff;
  std::string data = userDataFolder();
  if (!data.empty()) {
    plan.folder = data + "/" + kMakerFolder + "/" + kUserFolderBaseName + "/" + kLogsFolder;
  }
  plan.fileName = executableStem() + ".log";
  plan.fileBytes = kLogFileBytes;
  plan.fileCount = kLogFileCount;
  plan.pattern = kLinePattern;
  return plan;
}

}  // namespace zel::logging

extern "C" {

void logging_init(void) { logging_init_withargs(0, nullptr); }

void logging_init_withargs(int count, const char *const *parameters) {
  zel::logging::ProgramLog plan;
  try {
    plan = zel::logging::programLog(count, parameters);
  } catch (...) {
    return;
  }
  zellog_init(plan.folder.c_str(), 1, 0);
  if (plan.off) return;

  t_zellogger_sink *sinks[2] = {nullptr, nullptr};
  long n = 0;
  // Without a home folder there is nowhere to keep the file.
  if (!plan.folder.empty()) {
    sinks[n] = zellogger_sink_createfilesink(plan.fileName.c_str(), plan.fileBytes, plan.fileCount);
    zellogger_sink_setlevel(sinks[n++], 0);
  }
  if (plan.console) {
    sinks[n] = zellogger_sink_createconsolesink();
    zellogger_sink_setlevel(sinks[n++], plan.level);
  }
  if (t_zellogger *logger = zellogger_new(kLoggerName, n, sinks)) {
    zellogger_setflushlevel(logger, 0);
    zellogger_setpattern(logger, plan.pattern.c_str());
    zellog_addlogger(logger);
    zellogger_release(logger);
  }
  for (long i = 0; i < n; ++i) zellogger_sink_release(sinks[i]);
}

void logging_shutdown(void) { zellog_shutdown(); }

}  // extern "C"
