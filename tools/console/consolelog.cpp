// The console's log writer (see consolelog.h). Posters append to the front
// buffer under one mutex; the writer swaps it with the back buffer and
// writes the back one without the lock. After a batch it pauses a little
// before it looks again and sleeps, and posters wake it only once it
// sleeps (or the buffer is full), so a burst of lines costs them no system
// call.

#include "tools/console/consolelog.h"

#include "tools/console/console_spin.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "zel/zellogger.h"

namespace zel::console {

namespace {

// The log keeps at most this many bytes of a line (its own message buffer
// less the terminating zero).
constexpr size_t kLongestLine = 2047;
constexpr size_t kBufferBytes = 256 * 1024;
// An entry: the level, the length (two bytes, little end first), the text.
constexpr size_t kHeader = 3;
constexpr auto kLinger = std::chrono::milliseconds(2);

void writeNow(long level, const char *text, size_t length) {
  zellogger_log(nullptr, level, "%.*s", static_cast<int>(length), text);
}

class Writer {
 public:
  void write(long level, const char *text, size_t length) {
    length = std::min(length, kLongestLine);
    std::unique_lock<std::mutex> hold(lock_, std::defer_lock);
    lockSpinning(hold);
    if (!started_) start();
    if (stopped_) {
      hold.unlock();
      writeNow(level, text, length);
      return;
    }
    while (frontUsed_ + kHeader + length > kBufferBytes) {
      sleeping_ = false;
      work_.notify_one();
      room_.wait(hold);
      if (stopped_) {  // the writer is gone: nothing waits any more
        hold.unlock();
        writeNow(level, text, length);
        return;
      }
    }
    char *at = front_.get() + frontUsed_;
    at[0] = static_cast<char>(level);
    at[1] = static_cast<char>(length & 0xff);
    at[2] = static_cast<char>(length >> 8);
    std::memcpy(at + kHeader, text, length);
    frontUsed_ += kHeader + length;
    ++handed_;
    wake();
  }

  void flush() {
    std::unique_lock<std::mutex> hold(lock_);
    const uint64_t target = handed_;
    if (written_ < target) wake();
    room_.wait(hold, [&] { return stopped_ || written_ >= target; });
  }

  void stop() {
    std::unique_lock<std::mutex> hold(lock_);
    if (stopping_ || stopped_) {
      // Another caller ends the writer (and only it joins the thread).
      room_.wait(hold, [&] { return stopped_; });
      return;
    }
    if (!thread_.joinable()) {  // never started: later lines are written at once
      started_ = stopped_ = true;
      return;
    }
    stopping_ = true;
    work_.notify_one();
    hold.unlock();
    thread_.join();
  }

 private:
  // Under the lock.
  void start() {
    started_ = true;
    try {
      front_.reset(new char[kBufferBytes]);
      back_.reset(new char[kBufferBytes]);
      thread_ = std::thread([this] { run(); });
    } catch (...) {
      stopped_ = true;
      return;
    }
    std::atexit([] { consolelog_stop(); });
  }

  // Under the lock.
  void wake() {
    if (!sleeping_) return;
    sleeping_ = false;
    work_.notify_one();
  }

  void run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      if (frontUsed_ == 0) {
        if (stopping_) break;
        // A pause for more lines, which come unannounced; a poster that
        // finds the buffer full cuts it short.
        work_.wait_for(hold, kLinger);
        if (frontUsed_ || stopping_) continue;
        // Asleep until a line or the stop; every wake-up without one (a
        // flush wakes it too) announces the sleep again, else the next
        // line would not wake it.
        while (!frontUsed_ && !stopping_) {
          sleeping_ = true;
          work_.wait(hold);
        }
        sleeping_ = false;
        continue;
      }
      std::swap(front_, back_);
      const size_t used = frontUsed_;
      const uint64_t handed = handed_;
      frontUsed_ = 0;
      room_.notify_all();
      hold.unlock();
      for (size_t at = 0; at < used;) {
        const char *entry = back_.get() + at;
        const long level = static_cast<unsigned char>(entry[0]);
        const size_t length = static_cast<unsigned char>(entry[1]) | (static_cast<size_t>(static_cast<unsigned char>(entry[2])) << 8);
        writeNow(level, entry + kHeader, length);
        at += kHeader + length;
      }
      hold.lock();
      written_ = handed;
      room_.notify_all();
    }
    stopped_ = true;
    room_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable work_;  // the writer waits for lines
  std::condition_variable room_;  // posters wait for room, flushes for the writer
  std::unique_ptr<char[]> front_, back_;
  size_t frontUsed_ = 0;
  uint64_t handed_ = 0, written_ = 0;
  bool started_ = false, stopping_ = false, stopped_ = false, sleeping_ = false;
  std::thread thread_;
};

Writer &writer() {
  static Writer *w = new Writer;  // lines may come while the program exits
  return *w;
}

}  // namespace

void consolelog_write(long level, const char *text, size_t length) { writer().write(level, text, length); }

void consolelog_flush() { writer().flush(); }

void consolelog_stop() { writer().stop(); }

}  // namespace zel::console
