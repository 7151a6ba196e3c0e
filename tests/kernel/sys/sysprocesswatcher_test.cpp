#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>

#include "kernel/core/obex_internal.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/sysprocess.h"
#include "zel/systhread.h"

namespace {

struct Seen {
  std::atomic<int> calls{0};
  bool freeWatcher = false;  // the function frees the watcher
  std::atomic<t_object *> watcher{nullptr};
};

void ended(void *data) {
  auto *seen = static_cast<Seen *>(data);
  if (seen->freeWatcher) {
    // The maker stores the watcher once it has it.
    while (!seen->watcher.load()) systhread_sleep(1);
    freeobject(seen->watcher.load());
  }
  seen->calls++;  // the last touch: the test may end right after
}

bool waitUntil(const std::atomic<int> &value, int wanted) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (value.load() < wanted && std::chrono::steady_clock::now() < deadline) systhread_sleep(10);
  return value.load() >= wanted;
}

class Watcher : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(obex_init(), KERR_NONE); }
};

}  // namespace

TEST_F(Watcher, CallsOnceWhenTheProcessEnds) {
  long pid = sysprocess_launch("/bin/sh", "-c \"sleep 0.2\"");
  ASSERT_GT(pid, 0);
  Seen seen;
  t_object *w = sysprocesswatcher_new(pid, ended, &seen);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(object_classname(w), gensym("sysprocesswatcher"));
  EXPECT_EQ(object_attr_getlong(w, gensym("pid")), pid);
  ASSERT_TRUE(waitUntil(seen.calls, 1));
  // The watcher reaped the child.
  EXPECT_EQ(sysprocess_isrunning(pid), 0);
  systhread_sleep(250);
  EXPECT_EQ(seen.calls.load(), 1);
  freeobject(w);
}

TEST_F(Watcher, FreedBeforeTheEndNeverCalls) {
  long pid = sysprocess_launch("/bin/sleep", "30");
  ASSERT_GT(pid, 0);
  Seen seen;
  t_object *w = sysprocesswatcher_new(pid, ended, &seen);
  ASSERT_NE(w, nullptr);
  freeobject(w);
  sysprocess_kill(pid);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (sysprocess_isrunning_with_returnvalue(pid, &status) && std::chrono::steady_clock::now() < deadline)
    systhread_sleep(10);
  systhread_sleep(250);
  EXPECT_EQ(seen.calls.load(), 0);
}

TEST_F(Watcher, MayBeFreedFromItsFunction) {
  long pid = sysprocess_launch("/bin/true", nullptr);
  ASSERT_GT(pid, 0);
  Seen seen;
  seen.freeWatcher = true;
  seen.watcher = sysprocesswatcher_new(pid, ended, &seen);
  ASSERT_NE(seen.watcher.load(), nullptr);
  EXPECT_TRUE(waitUntil(seen.calls, 1));
}

TEST_F(Watcher, AnIdThatNamesNothingEndsAtOnce) {
  Seen seen;
  t_object *w = sysprocesswatcher_new(0x7ffffffe, ended, &seen);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(waitUntil(seen.calls, 1));
  freeobject(w);
}

// A process that is gone already: the function runs at once and frees the
// watcher while its maker may still be starting the thread.
TEST_F(Watcher, FreedFromItsFunctionRightAway) {
  for (int i = 0; i < 20; ++i) {
    Seen seen;
    seen.freeWatcher = true;
    seen.watcher = sysprocesswatcher_new(0x7ffffffe, ended, &seen);
    ASSERT_NE(seen.watcher.load(), nullptr);
    EXPECT_TRUE(waitUntil(seen.calls, 1));
  }
}
