/*
 * Swaps the program's default logger for one that writes to memory, and swaps it back at the end.
 * Log calls reach the sink through that logger, and take() empties the sink's text.
 */
#include "tests/support/log_capture.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include <mutex>

#include "kernel/sys/zellogger_internal.h"

namespace zel::test {

namespace {

// Keeps formatted lines in memory.
class MemorySink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::string take() {
    // The base sink holds this same mutex around sink_it_, so a line logged from another thread
    // cannot mix with the swap.
    std::lock_guard<std::mutex> guard(mutex_);
    std::string out;
    out.swap(text_);
    return out;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg &msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    text_.append(line.data(), line.size());
  }
  void flush_() override {}

 private:
  std::string text_;
};

}  // namespace

struct LogCapture::Impl {
  std::shared_ptr<MemorySink> sink = std::make_shared<MemorySink>();
  std::shared_ptr<spdlog::logger> logger = std::make_shared<spdlog::logger>("zel.test.capture", sink);
  // Held weakly, so a capture does not itself keep the earlier logger alive.
  std::weak_ptr<spdlog::logger> previous;
};

LogCapture::LogCapture(const char *pattern) : impl_(std::make_unique<Impl>()) {
  impl_->logger->set_pattern(pattern ? pattern : "%v");
  // The lowest level, so the logger drops no message for its severity.
  impl_->logger->set_level(spdlog::level::trace);
  impl_->previous = zel::logging::exchangeDefaultLogger(impl_->logger);
}

LogCapture::~LogCapture() { zel::logging::exchangeDefaultLogger(impl_->previous); }

std::string LogCapture::take() { return impl_->sink->take(); }

}  // namespace zel::test
