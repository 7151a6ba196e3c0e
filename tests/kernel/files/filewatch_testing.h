// A path world with a format table and a running scheduler for the file
// watcher and search-path cache tests. Disk events arrive on the watcher
// thread and only set a watcher's clock; tests wait for that with a bounded
// loop, then run the clock by polling the scheduler at its due time and
// running the main queue themselves.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "kernel/files/files_testing.h"
#include "kernel/files/filewatch_internal.h"
#include "kernel/files/filewatcher_internal.h"
#include "kernel/sys/clock_internal.h"
#include "kernel/sys/defer_internal.h"
#include "kernel/sys/sched_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/kernel/sys/sched_testing.h"
#include "zel/zel.h"

namespace zel::test {

class WatchWorld : public FormatWorld {
 protected:
  void SetUp() override {
    FormatWorld::SetUp();
    sched_init();
    defer_init();
    sched_restart();
    drainQueues();
  }
  void TearDown() override {
    drainQueues();
    EXPECT_EQ(zel::files::watch::subscriptionCount(), 0) << "a watcher was left running";
    EXPECT_FALSE(zel::files::watch::threadRunning());
    FormatWorld::TearDown();
  }

  static zel::files::filewatch::t_filewatcher *watcher(t_object *x) {
    return reinterpret_cast<zel::files::filewatch::t_filewatcher *>(x);
  }

  // Waits (at most 10 s) until the watcher's clock is set to a due time
  // other than `after` and has stayed there for 50 ms, so a burst of events
  // is over; gives that due time, or -1.
  static double settledDue(t_object *x, double after = -1) {
    t_clock *c = watcher(x)->clock;
    double seen = -1;
    int steady = 0;
    for (int i = 0; i < 2000; ++i) {
      double due = -1;
      {
        zel::sys::MutexHold hold(zel::sched::listMutex(zel::sched::listOwner(c->c_sched)));  // events set it on their thread
        if (clock_isset_nolock(c)) due = c->c_due;
      }
      if (due >= 0 && due != after) {
        steady = due == seen ? steady + 1 : 0;
        seen = due;
        if (steady >= 10) return due;
      }
      systhread_sleep(5);
    }
    return -1;
  }

  // Polls the scheduler at a time and runs the main queue.
  static void runAt(double time) {
    sched_takepoll(1, time);
    drainQueues();
  }

  // Waits for the watcher's event and runs its notification; false when no
  // event came.
  static bool deliver(t_object *x) {
    const double due = settledDue(x);
    if (due < 0) return false;
    runAt(due);
    return true;
  }

  // Gives a file a date well in the past, so that a write changes it even
  // within the second the test began.
  void age(const std::string &rel) const {
    struct utimbuf times {
      1000000000, 1000000000
    };
    ASSERT_EQ(utime(real(rel).c_str(), &times), 0);
  }

  static double now() {
    double t = 0;
    clock_getftime(&t);
    return t;
  }
};

}  // namespace zel::test
