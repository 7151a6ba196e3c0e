// Helpers for the thread-layer tests: a thread made with systhread_create
// that runs a lambda, and a one-shot gate to hold threads at a point.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

#include "zel/systhread.h"

namespace zel::test {

class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> g(m_);
    open_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> g(m_);
    cv_.wait(g, [this] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Joins in its destructor unless joined already.
class SysThread {
 public:
  explicit SysThread(std::function<void *()> fn, long priority = 0) : fn_(std::move(fn)) {
    EXPECT_EQ(systhread_create(run, &fn_, 0, priority, 0, &thread_), 0);
  }
  ~SysThread() {
    if (thread_) join();
  }
  SysThread(const SysThread &) = delete;
  SysThread &operator=(const SysThread &) = delete;

  unsigned join() {
    unsigned result = 0;
    EXPECT_EQ(systhread_join(thread_, &result), 0);
    thread_ = nullptr;
    return result;
  }
  t_systhread handle() const { return thread_; }
  // For tests that join by other means.
  void forget() { thread_ = nullptr; }

 private:
  static void *run(void *p) { return (*static_cast<std::function<void *()> *>(p))(); }
  std::function<void *()> fn_;
  t_systhread thread_ = nullptr;
};

inline void *asResult(long v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }

}  // namespace zel::test
