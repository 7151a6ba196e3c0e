// The logging API: levels, message text, sinks and rotation, the default
// logger, the asynchronous queue, the program log that logging_init sets up,
// and cpost writing through it. Every file goes to a temporary folder.

#include "zel/zellogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/async.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "kernel/sys/zellogger_internal.h"
#include "tests/support/log_capture.h"
#include "zel/post.h"

namespace fs = std::filesystem;

namespace {

// Waits that a fault would make endless give up after this long, so a broken
// build fails instead of hanging.
constexpr auto kHangGuard = std::chrono::seconds(10);

// One message as a sink saw it.
struct Entry {
  int level;
  std::string text;  // the payload, before any pattern
  std::string line;  // formatted with the logger's pattern
};

// Records what reaches it; can hold the writer inside the sink until opened,
// to fill an asynchronous queue behind it.
class RecordingSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit RecordingSink(bool gated = false) : closed_(gated) {}

  std::vector<Entry> entries() {
    std::lock_guard<std::mutex> guard(mutex_);
    return entries_;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Entry &e : entries()) out.push_back(e.text);
    return out;
  }
  int flushes() {
    std::lock_guard<std::mutex> guard(mutex_);
    return flushes_;
  }
  bool waitUntilEntered() {
    std::unique_lock<std::mutex> lock(gate_);
    return changed_.wait_for(lock, kHangGuard, [this] { return entered_; });
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(gate_);
      closed_ = false;
    }
    changed_.notify_all();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg &msg) override {
    {
      std::unique_lock<std::mutex> lock(gate_);
      entered_ = true;
      changed_.notify_all();
      if (!changed_.wait_for(lock, kHangGuard, [this] { return !closed_; })) closed_ = false;
    }
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    entries_.push_back({static_cast<int>(msg.level), std::string(msg.payload.data(), msg.payload.size()),
                        std::string(line.data(), line.size())});
  }
  void flush_() override { ++flushes_; }

 private:
  std::vector<Entry> entries_;
  int flushes_ = 0;
  std::mutex gate_;
  std::condition_variable changed_;
  bool closed_;
  bool entered_ = false;
};

// Sets (or, with nullopt, removes) an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char *name, std::optional<std::string> value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

std::vector<std::string> linesOf(const fs::path &file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Fresh temporary folder per test; every test ends with the log shut down,
// so no worker, registered logger or default logger outlives it.
class ZelloggerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zellogger_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
  }
  void TearDown() override {
    zellog_shutdown();
    std::error_code ec;
    fs::remove_all(tmp_, ec);
  }

  // A logger over one recording sink; the caller releases the handle.
  t_zellogger *recordingLogger(const char *name, const std::shared_ptr<RecordingSink> &sink) {
    t_zellogger_sink *handle = zel::logging::sinkHandle(sink);
    t_zellogger *logger = zellogger_new(name, 1, &handle);
    zellogger_sink_release(handle);
    return logger;
  }

  // A recording logger added as the default (or registered beside it); the
  // registry keeps it.
  std::shared_ptr<RecordingSink> addRecordingLogger(const char *name) {
    auto sink = std::make_shared<RecordingSink>();
    t_zellogger *logger = recordingLogger(name, sink);
    zellog_addlogger(logger);
    zellogger_release(logger);
    return sink;
  }

  fs::path tmp_;
};

// ---- Levels and message text ----------------------------------------------

TEST_F(ZelloggerTest, LevelsOutsideOneToSixAreTrace) {
  zellog_init(tmp_.c_str(), 0, 0);
  auto sink = std::make_shared<RecordingSink>();
  t_zellogger *logger = recordingLogger("levels", sink);
  ASSERT_NE(logger, nullptr);
  zellogger_setpattern(logger, "%l");
  const struct {
    long level;
    const char *name;
  } rows[] = {{LONG_MIN, "trace"}, {-1, "trace"},   {0, "trace"},    {1, "debug"},
              {2, "info"},         {3, "warning"},  {4, "error"},    {5, "critical"},
              {6, "off"},          {7, "trace"},    {9, "trace"},    {LONG_MAX, "trace"}};
  for (const auto &row : rows) zellogger_log(logger, row.level, "x");
  std::vector<Entry> got = sink->entries();
  ASSERT_EQ(got.size(), std::size(rows));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(rows[i].level);
    EXPECT_EQ(got[i].line, std::string(rows[i].name) + "\n");
  }
  zellogger_release(logger);
}

TEST_F(ZelloggerTest, SinkAndFlushLevelsClampLikeMessageLevels) {
  zellog_init(tmp_.c_str(), 0, 0);
  auto sink = std::make_shared<RecordingSink>();
  t_zellogger_sink *handle = zel::logging::sinkHandle(sink);
  t_zellogger *logger = zellogger_new("sinklevels", 1, &handle);
  ASSERT_NE(logger, nullptr);

  zellogger_sink_setlevel(handle, 4);
  zellogger_log(logger, 3, "warn dropped");
  zellogger_log(logger, 4, "error kept");
  zellogger_sink_setlevel(handle, 9);  // out of range: everything passes
  zellogger_log(logger, 0, "trace kept");
  EXPECT_EQ(sink->texts(), (std::vector<std::string>{"error kept", "trace kept"}));

  EXPECT_EQ(sink->flushes(), 0);  // nothing is flushed by default
  zellogger_setflushlevel(logger, 5);
  zellogger_log(logger, 4, "below flush level");
  EXPECT_EQ(sink->flushes(), 0);
  zellogger_setflushlevel(logger, -3);  // out of range: flush from trace up
  zellogger_log(logger, 0, "flushed");
  EXPECT_EQ(sink->flushes(), 1);

  zellogger_sink_setlevel(nullptr, 2);  // no handle: nothing happens
  zellogger_release(logger);
  zellogger_sink_release(handle);
}

TEST_F(ZelloggerTest, MessageIsFormattedCutAt2048AndLosesOneTrailingNewline) {
  zellog_init(tmp_.c_str(), 0, 0);
  auto sink = std::make_shared<RecordingSink>();
  t_zellogger *logger = recordingLogger("text", sink);
  ASSERT_NE(logger, nullptr);
  const std::string x2047(2047, 'x');
  const std::string x2046(2046, 'x');
  const std::string x3000(3000, 'x');
  zellogger_log(logger, 2, "%d-%s", 5, "ab");
  zellogger_log(logger, 2, "line\n");
  zellogger_log(logger, 2, "two\n\n");
  zellogger_log(logger, 2, "\n");
  zellogger_log(logger, 2, "%s", "");
  zellogger_log(logger, 2, "%s", x3000.c_str());
  zellogger_log(logger, 2, "%s\n", x2046.c_str());  // exactly fills the buffer
  zellogger_log(logger, 2, "%s\n", x2047.c_str());  // the newline is cut, not dropped
  zellogger_log(logger, 2, nullptr);                // no format: nothing
  std::vector<std::string> expected = {"5-ab", "line", "two\n", "", "", x2047, x2046, x2047};
  EXPECT_EQ(sink->texts(), expected);
  zellogger_release(logger);
}

// ---- Folder and file sinks -------------------------------------------------

TEST_F(ZelloggerTest, FolderKeepsExactlyOneTrailingSeparator) {
  const std::string base = tmp_.string();
  const struct {
    std::string given, stored;
  } rows[] = {{base, base + "/"},          {base + "/", base + "/"},  {base + "//", base + "/"},
              {base + "\\", base + "/"},   {base + "/\\/", base + "/"}, {"", "/"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.given);
    zellog_init(row.given.c_str(), 0, 0);
    EXPECT_EQ(zel::logging::logFolder(), row.stored);
  }
  zellog_init(nullptr, 0, 0);
  EXPECT_EQ(zel::logging::logFolder(), "/");
}

TEST_F(ZelloggerTest, FileSinkRotatesAtSizeLimitAndKeepsFileCount) {
  zellog_init(tmp_.c_str(), 0, 0);
  t_zellogger_sink *file = zellogger_sink_createfilesink("r.log", 300, 2);
  t_zellogger *logger = zellogger_new("rotation", 1, &file);
  ASSERT_NE(logger, nullptr);
  zellogger_setpattern(logger, "%v");
  // Each line is 100 bytes with its newline: three fit in 300, a fourth rotates.
  for (int i = 1; i <= 10; ++i) zellogger_log(logger, 2, "%02d%s", i, std::string(97, '.').c_str());
  zellogger_release(logger);
  zellogger_sink_release(file);
  zellog_shutdown();  // closes the file

  auto numbers = [](const fs::path &p) {
    std::vector<std::string> out;
    for (const std::string &line : linesOf(p)) out.push_back(line.substr(0, 2));
    return out;
  };
  EXPECT_EQ(numbers(tmp_ / "r.log"), (std::vector<std::string>{"10"}));
  EXPECT_EQ(numbers(tmp_ / "r.1.log"), (std::vector<std::string>{"07", "08", "09"}));
  EXPECT_EQ(numbers(tmp_ / "r.2.log"), (std::vector<std::string>{"04", "05", "06"}));
  EXPECT_FALSE(fs::exists(tmp_ / "r.3.log"));
  EXPECT_EQ(fs::file_size(tmp_ / "r.1.log"), 300u);
}

TEST_F(ZelloggerTest, FileSinkRotatesWhenOpened) {
  zellog_init(tmp_.c_str(), 0, 0);
  for (const char *text : {"first", "second"}) {
    t_zellogger_sink *file = zellogger_sink_createfilesink("o.log", 1 << 20, 3);
    t_zellogger *logger = zellogger_new(text, 1, &file);
    ASSERT_NE(logger, nullptr);
    zellogger_setpattern(logger, "%v");
    zellogger_log(logger, 2, "%s", text);
    zellogger_release(logger);
    zellogger_sink_release(file);
  }
  EXPECT_EQ(linesOf(tmp_ / "o.log"), (std::vector<std::string>{"second"}));
  EXPECT_EQ(linesOf(tmp_ / "o.1.log"), (std::vector<std::string>{"first"}));
}

TEST_F(ZelloggerTest, UnusableFileSinkIsEmptyAndSkipped) {
  // A folder that is a plain file cannot hold a log.
  std::ofstream(tmp_ / "plain").put('x');
  zellog_init((tmp_ / "plain").c_str(), 0, 0);
  t_zellogger_sink *bad = zellogger_sink_createfilesink("x.log", 1000, 1);
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(zellogger_new("bad", 1, &bad), nullptr);
  zellogger_sink_setlevel(bad, 3);  // an empty handle: nothing happens

  auto sink = std::make_shared<RecordingSink>();
  t_zellogger_sink *sinks[3] = {bad, nullptr, zel::logging::sinkHandle(sink)};
  t_zellogger *logger = zellogger_new("mixed", 3, sinks);
  ASSERT_NE(logger, nullptr);
  zellogger_log(logger, 2, "still logged");
  EXPECT_EQ(sink->texts(), (std::vector<std::string>{"still logged"}));
  zellogger_release(logger);
  zellogger_sink_release(sinks[2]);
  zellogger_sink_release(bad);

  // Sizes the file sink cannot honour, and a missing name, also give empty handles.
  zellog_init(tmp_.c_str(), 0, 0);
  const struct {
    const char *name;
    t_atom_long bytes;
    long count;
  } rows[] = {{"a.log", 0, 5}, {"b.log", -1, 5}, {"c.log", 100, -1}, {nullptr, 100, 5}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.bytes);
    t_zellogger_sink *h = zellogger_sink_createfilesink(row.name, row.bytes, row.count);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(zellogger_new("refused", 1, &h), nullptr);
    zellogger_sink_release(h);
    if (row.name) {
      EXPECT_FALSE(fs::exists(tmp_ / row.name));
    }
  }
  EXPECT_EQ(zellogger_new("none", 0, nullptr), nullptr);
  EXPECT_EQ(zellogger_new("none", 2, nullptr), nullptr);
}

// ---- Default logger ---------------------------------------------------------

TEST_F(ZelloggerTest, FirstAddedLoggerIsDefault) {
  zellog_init(tmp_.c_str(), 0, 0);
  auto sinkA = std::make_shared<RecordingSink>();
  auto sinkB = std::make_shared<RecordingSink>();
  t_zellogger *a = recordingLogger("a", sinkA);
  t_zellogger *b = recordingLogger("b", sinkB);
  zellog_addlogger(a);
  zellog_addlogger(b);
  zellogger_log(nullptr, 2, "to default");
  zellogger_log(b, 2, "to b");
  zellogger_release(a);  // the registry keeps it
  zellogger_release(b);
  zellogger_log(nullptr, 2, "after release");
  EXPECT_EQ(sinkA->texts(), (std::vector<std::string>{"to default", "after release"}));
  EXPECT_EQ(sinkB->texts(), (std::vector<std::string>{"to b"}));
}

TEST_F(ZelloggerTest, HeldHandleKeepsNoDefaultPastShutDown) {
  zellog_init(tmp_.c_str(), 0, 0);
  auto sinkA = std::make_shared<RecordingSink>();
  t_zellogger *a = recordingLogger("a", sinkA);
  zellog_addlogger(a);
  zellog_shutdown();
  testing::internal::CaptureStderr();
  zellogger_log(nullptr, 2, "after shutdown");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(sinkA->texts().empty());
  zellogger_log(a, 2, "through the handle");  // the logger itself still works
  EXPECT_EQ(sinkA->texts(), (std::vector<std::string>{"through the handle"}));

  // With no default any more, the next logger added takes its place.
  zellog_addlogger(nullptr);
  auto sinkC = addRecordingLogger("c");
  zellogger_log(nullptr, 2, "to c");
  EXPECT_EQ(sinkC->texts(), (std::vector<std::string>{"to c"}));
  zellogger_release(a);
}

TEST_F(ZelloggerTest, UnregisteredDefaultEndsWithItsLastHandle) {
  zellog_init(tmp_.c_str(), 0, 0);
  spdlog::register_logger(std::make_shared<spdlog::logger>("dup"));
  auto sinkD = std::make_shared<RecordingSink>();
  t_zellogger *d = recordingLogger("dup", sinkD);
  zellog_addlogger(d);  // the default, though its name is taken in the registry
  zellogger_log(nullptr, 2, "to d");
  zellogger_release(d);  // nothing else holds it: the default is gone
  zellogger_log(nullptr, 2, "lost");
  auto sinkE = addRecordingLogger("e");
  zellogger_log(nullptr, 2, "to e");
  EXPECT_EQ(sinkD->texts(), (std::vector<std::string>{"to d"}));
  EXPECT_EQ(sinkE->texts(), (std::vector<std::string>{"to e"}));
}

TEST_F(ZelloggerTest, LoggerMadeAfterShutdownIsSynchronous) {
  zellog_init(tmp_.c_str(), 1, 0);
  zellog_shutdown();  // the worker is gone, the stored mode is still 1
  auto sink = std::make_shared<RecordingSink>();
  t_zellogger *logger = recordingLogger("late", sink);
  ASSERT_NE(logger, nullptr);
  testing::internal::CaptureStderr();
  zellogger_log(logger, 2, "arrives at once");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sink->texts(), (std::vector<std::string>{"arrives at once"}));
  zellogger_release(logger);
}

// ---- Asynchronous mode ------------------------------------------------------

struct QueueCase {
  long mode;
  long queueSize;
  size_t capacity;
};

class ZelloggerQueueTest : public ZelloggerTest, public testing::WithParamInterface<QueueCase> {};

// The worker is held inside the sink with message 0 while the caller fills
// the queue behind it: mode 1 waits for room and loses nothing, any other
// mode drops the oldest entries. After shut-down what was kept has arrived,
// in order.
TEST_P(ZelloggerQueueTest, QueueHoldsItsSizeThenWaitsOrDropsOldest) {
  const QueueCase c = GetParam();
  constexpr size_t kExtra = 5;
  const size_t total = 1 + c.capacity + kExtra;
  zellog_init(tmp_.c_str(), c.mode, c.queueSize);
  auto sink = std::make_shared<RecordingSink>(true);
  t_zellogger *logger = recordingLogger("queue", sink);
  ASSERT_NE(logger, nullptr);
  std::shared_ptr<spdlog::details::thread_pool> pool = spdlog::thread_pool();
  ASSERT_NE(pool, nullptr);

  zellogger_log(logger, 2, "0");
  ASSERT_TRUE(sink->waitUntilEntered());
  std::atomic<size_t> logged{1};
  std::thread producer([&] {
    for (size_t i = 1; i < total; ++i) {
      zellogger_log(logger, 2, "%zu", i);
      logged.store(i + 1);
    }
  });
  if (c.mode == 1) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (logged.load() < 1 + c.capacity && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    EXPECT_EQ(pool->queue_size(), c.capacity);
    EXPECT_LT(logged.load(), total);  // the producer is waiting for room
  } else {
    producer.join();
    EXPECT_EQ(pool->overrun_counter(), kExtra);
  }
  sink->open();
  if (producer.joinable()) producer.join();
  EXPECT_EQ(pool->overrun_counter(), c.mode == 1 ? 0u : kExtra);
  pool.reset();
  zellogger_release(logger);
  zellog_shutdown();

  std::vector<std::string> expected = {"0"};
  for (size_t i = c.mode == 1 ? 1 : 1 + kExtra; i < total; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(sink->texts(), expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ZelloggerQueueTest,
                         testing::Values(QueueCase{2, 0, 8192}, QueueCase{7, -3, 8192},
                                         QueueCase{2, 16, 16}, QueueCase{1, 0, 8192},
                                         QueueCase{1, 16, 16}));

// Many threads log through the default logger while it is being added; each
// thread's lines arrive in the order it wrote them.
TEST_F(ZelloggerTest, AsyncLoggingKeepsEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 3000;
  zellog_init(tmp_.c_str(), 1, 64);
  auto sink = std::make_shared<RecordingSink>();
  t_zellogger *logger = recordingLogger("threads", sink);
  ASSERT_NE(logger, nullptr);
  std::atomic<bool> added{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &added] {
      for (int i = 0; i < kMessages; ++i) zellogger_log(nullptr, 2, "%d %d", t, i);
      while (!added.load()) std::this_thread::yield();
      zellogger_log(nullptr, 2, "%d %d", t, kMessages);
    });
  }
  zellog_addlogger(logger);
  added.store(true);
  for (std::thread &th : threads) th.join();
  zellogger_release(logger);
  zellog_shutdown();

  std::vector<int> last(kThreads, -1);
  for (const std::string &text : sink->texts()) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "%d %d", &t, &i), 2) << text;
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_GT(i, last[t]) << "thread " << t;
    last[t] = i;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(last[t], kMessages) << "thread " << t;
}

// ---- The program log --------------------------------------------------------

constexpr const char *kProgramLogName = "zel_tests_kernel_sys.log";

TEST_F(ZelloggerTest, ProgramLogSettings) {
  EnvVar data("XDG_DATA_HOME", tmp_.string());
  zel::logging::ProgramLog plan = zel::logging::programLog(0, nullptr);
  EXPECT_EQ(plan.folder, tmp_.string() + "/Tarvo/Zel 8/Logs");
  EXPECT_EQ(plan.fileName, kProgramLogName);
  EXPECT_EQ(plan.fileBytes, 104857600);
  EXPECT_EQ(plan.fileCount, 5);
  EXPECT_EQ(plan.pattern, "[%Y-%m-%d %H:%M:%S.%f %l] [%t] %v");
}

TEST_F(ZelloggerTest, ProgramLogFolderIsInTheUsersDataFolder) {
  const std::string t = tmp_.string();
  const struct {
    std::optional<std::string> xdg, home;
    std::string expected;
  } rows[] = {
      {t + "/data", t + "/home", t + "/data/Tarvo/Zel 8/Logs"},
      {t + "/data//", t + "/home", t + "/data/Tarvo/Zel 8/Logs"},
      {std::nullopt, t + "/home", t + "/home/.local/share/Tarvo/Zel 8/Logs"},
      {std::string(""), t + "/home/", t + "/home/.local/share/Tarvo/Zel 8/Logs"},
      {std::string("relative/data"), t + "/home", t + "/home/.local/share/Tarvo/Zel 8/Logs"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.expected);
    EnvVar xdg("XDG_DATA_HOME", row.xdg);
    EnvVar home("HOME", row.home);
    logging_init();
    zellogger_log(nullptr, 2, "here");
    logging_shutdown();
    EXPECT_EQ(zel::logging::logFolder(), row.expected + "/");
    std::vector<std::string> lines = linesOf(fs::path(row.expected) / kProgramLogName);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("here"), std::string::npos);
  }
}

TEST_F(ZelloggerTest, ProgramLogLineHasTheSetPattern) {
  EnvVar data("XDG_DATA_HOME", tmp_.string());
  std::time_t now;
  {
    // Far from UTC, so a line stamped in UTC would be hours off.
    EnvVar zone("TZ", std::string("<+14>-14"));
    tzset();
    logging_init();
    zellogger_log(nullptr, 3, "pattern %s\n", "check");
    now = std::time(nullptr);
    logging_shutdown();
    std::vector<std::string> lines = linesOf(tmp_ / "Tarvo/Zel 8/Logs" / kProgramLogName);
    ASSERT_EQ(lines.size(), 1u);

    std::smatch m;
    const std::regex shape(
        R"(^\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\.\d{6} warning\] \[(\d+)\] pattern check$)");
    ASSERT_TRUE(std::regex_match(lines[0], m, shape)) << lines[0];
    // The thread is the caller's, not the worker's.
    EXPECT_EQ(std::stol(m[2]), static_cast<long>(syscall(SYS_gettid)));
    std::tm stamp{};
    std::istringstream(m[1].str()) >> std::get_time(&stamp, "%Y-%m-%d %H:%M:%S");
    stamp.tm_isdst = -1;
    EXPECT_LE(std::labs(static_cast<long>(std::difftime(std::mktime(&stamp), now))), 5L);
  }
  tzset();
}

// Every line reaches the file as soon as the worker writes it, without
// waiting for shut-down.
TEST_F(ZelloggerTest, ProgramLogFlushesEveryLine) {
  EnvVar data("XDG_DATA_HOME", tmp_.string());
  logging_init();
  zellogger_log(nullptr, 0, "flushed at once");
  const fs::path file = tmp_ / "Tarvo/Zel 8/Logs" / kProgramLogName;
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    std::vector<std::string> lines = linesOf(file);
    seen = lines.size() == 1 && lines[0].find("flushed at once") != std::string::npos;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(seen);
  logging_shutdown();
}

// Lines written at trace, debug, info (cpost), warn and error, and which of
// them the file and the console received for each command line.
TEST_F(ZelloggerTest, CommandLineLevelChoosesTheConsoleSink) {
  EnvVar data("XDG_DATA_HOME", tmp_.string());
  const std::vector<std::string> all = {"m0", "m1", "m2", "m3", "m4"};
  const struct {
    std::vector<const char *> args;
    std::vector<std::string> console;
    bool file;
  } rows[] = {
      {{}, {}, true},
      {{"--log"}, all, true},
      {{"--log", "warn"}, {"m3", "m4"}, true},
      {{"Zel", "--log", "error"}, {"m4"}, true},
      {{"--log", "loud"}, all, true},
      {{"--log", "--log", "info"}, all, true},
      {{"--log", "off"}, {}, false},
  };
  const fs::path file = tmp_ / "Tarvo/Zel 8/Logs" / kProgramLogName;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.args.empty() ? "(none)" : row.args.back());
    std::error_code ec;
    fs::remove_all(tmp_ / "Tarvo", ec);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    logging_init_withargs(static_cast<int>(row.args.size()), row.args.data());
    zellogger_log(nullptr, 0, "m0");
    zellogger_log(nullptr, 1, "m1");
    cpost("m2\n");
    zellogger_log(nullptr, 3, "m3");
    zellogger_log(nullptr, 4, "m4");
    logging_shutdown();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    std::vector<std::string> console;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) console.push_back(line.substr(line.size() - 2));
    EXPECT_EQ(console, row.console);
    ASSERT_EQ(fs::exists(file), row.file);
    if (row.file) {
      std::vector<std::string> logged;
      for (const std::string &line : linesOf(file)) logged.push_back(line.substr(line.size() - 2));
      EXPECT_EQ(logged, all);
    }
  }
}

TEST_F(ZelloggerTest, EachProgramStartRotatesTheLog) {
  EnvVar data("XDG_DATA_HOME", tmp_.string());
  for (const char *run : {"run one", "run two"}) {
    logging_init();
    zellogger_log(nullptr, 2, "%s", run);
    logging_shutdown();
  }
  const fs::path logs = tmp_ / "Tarvo/Zel 8/Logs";
  ASSERT_EQ(linesOf(logs / kProgramLogName).size(), 1u);
  EXPECT_NE(linesOf(logs / kProgramLogName)[0].find("run two"), std::string::npos);
  ASSERT_EQ(linesOf(logs / "zel_tests_kernel_sys.1.log").size(), 1u);
  EXPECT_NE(linesOf(logs / "zel_tests_kernel_sys.1.log")[0].find("run one"), std::string::npos);
}

// ---- cpost ------------------------------------------------------------------

TEST_F(ZelloggerTest, CpostWritesInfoToTheDefaultLogger) {
  zellog_init(tmp_.c_str(), 0, 0);
  auto sink = addRecordingLogger("cpost");
  cpost("skipping %s\n", "thing");
  std::vector<Entry> got = sink->entries();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].level, 2);
  EXPECT_EQ(got[0].text, "skipping thing");
}

TEST_F(ZelloggerTest, ZelLoggingDisabledSilencesCpost) {
  zel::test::LogCapture log;
  const struct {
    std::optional<std::string> value;
    bool silent;
  } rows[] = {{std::string("disabled"), true},
              {std::string("Disabled"), false},
              {std::string("disabled "), false},
              {std::string(""), false},
              {std::nullopt, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value.value_or("(unset)"));
    EnvVar env("ZEL_LOGGING", row.value);
    cpost("diagnostic %d\n", 7);
    EXPECT_EQ(log.take(), row.silent ? "" : "diagnostic 7\n");
    // Only cpost is silenced: the logging API itself still writes.
    zellogger_log(nullptr, 2, "direct");
    EXPECT_EQ(log.take(), "direct\n");
  }
}

TEST_F(ZelloggerTest, LogCaptureStandsInForTheDefaultAndRestoresIt) {
  zellog_init(tmp_.c_str(), 0, 0);
  auto sink = addRecordingLogger("restored");
  {
    zel::test::LogCapture outer;
    {
      zel::test::LogCapture inner;
      cpost("inner\n");
      EXPECT_EQ(inner.take(), "inner\n");
    }
    cpost("outer");
    EXPECT_EQ(outer.take(), "outer\n");
  }
  cpost("default");
  EXPECT_EQ(sink->texts(), (std::vector<std::string>{"default"}));
}

// Before any set-up the kernel's diagnostics still reach standard error. Run
// in a fresh process, since other tests have set the log up already.
TEST(ZelloggerDeathTest, BeforeSetUpCpostWritesToStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("ZEL_LOGGING");
        cpost("early %s\n", "line");
        zellogger_log(nullptr, 0, "early trace");
        zellog_shutdown();
        cpost("after shutdown");
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      testing::AllOf(testing::HasSubstr("early line\nearly trace\n"),
                     testing::Not(testing::HasSubstr("after shutdown"))));
}

// How many of the pages that lie wholly inside [block, block + bytes) are in
// memory.
std::pair<size_t, size_t> residentPages(void *block, size_t bytes) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  if (end <= first) return {0, 0};
  std::vector<unsigned char> in((end - first) / page);
  if (mincore(reinterpret_cast<void *>(first), end - first, in.data()) != 0) return {0, in.size()};
  size_t resident = 0;
  for (unsigned char bit : in) resident += bit & 1;
  return {resident, in.size()};
}

// The log's queue block (8192 entries, the pool record's page added) taken
// right after it was mapped ahead is in memory before anything writes it; a
// fresh mapping of the size, what the queue got before, is not.
TEST(ZelloggerMapAhead, NextBlockOfTheSizeIsInMemoryBeforeItIsWritten) {
  const size_t queueBytes = 8193 * sizeof(spdlog::details::async_msg);
  if (!zel::logging::mapBlockAhead(queueBytes + 4096)) {
    GTEST_SKIP() << "no mapping ahead here (sanitizer allocator or an old kernel)";
  }
  void *block = std::malloc(queueBytes);
  ASSERT_NE(block, nullptr);
  const auto [resident, pages] = residentPages(block, queueBytes);
  EXPECT_GT(pages, 800u);
  EXPECT_EQ(resident, pages);
  std::free(block);

  void *fresh = mmap(nullptr, queueBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(fresh, MAP_FAILED);
  EXPECT_EQ(residentPages(fresh, queueBytes).first, 0u);
  munmap(fresh, queueBytes);
}

TEST(ZelloggerMapAhead, NoBlockAndBlocksBeyondTheHeapAreNotMapped) {
  EXPECT_FALSE(zel::logging::mapBlockAhead(0));
  EXPECT_FALSE(zel::logging::mapBlockAhead(size_t(64) << 20));
}

}  // namespace
