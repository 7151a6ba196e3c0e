// Helpers for the scheduler, clock, queue and timer tests: a fixture that
// starts the kernel parts they need and leaves the global scheduler and the
// queues empty between tests, fresh times for each test (the time read
// between polls never goes back, so every test works above the last one's
// times), and small recorders for what clocks and queue elements did.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/clock_internal.h"
#include "kernel/sys/defer_internal.h"
#include "kernel/sys/qelem_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/zel.h"

namespace zel::test {

inline long globalClockCount() {
  t_scheduler *g = zel::sched::global();
  zel::sys::MutexHold hold(zel::sched::listMutex(g));
  long n = 0;
  for (t_clock *c = g->s_first; c; c = c->c_next) ++n;
  return n;
}

// Runs the main queue and the system queue until both are empty.
inline void drainQueues() {
  for (int i = 0; i < 1000 && !sched_idledequeue(); ++i) sched_dequeue();
  sched_dequeue();
  sysqelem_dequeue();
}

class SchedTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(obex_init(), KERR_NONE);
    sched_init();
    defer_init();
    sched_restart();
    sched_setpollthrottle(40, nullptr);
    sched_setslop(nullptr, 25.0);
    sched_setqueuethrottle(100, nullptr);
    sysqelem_setthrottle(1000, nullptr);
    sched_set_triggerschedpollmethod(nullptr);
    sched_set_triggerscheddequeuemethod(nullptr);
    sysqelem_set_triggersysqelemdequeuemethod(nullptr);
    sched_set_schedshouldstopmethod(nullptr);
    drainQueues();
    zel::sched::runMainHandlers(0);  // forget requests left by earlier tests
    base_ = nextBase();
    // Polls, time reads and the timer clock of this test start from its
    // base, so logical time and timer time agree as they do in the program.
    systimer_settime(base_);
    sched_takepoll(1, base_);
  }
  void TearDown() override {
    EXPECT_EQ(globalClockCount(), 0) << "a test left clocks set";
    drainQueues();
  }
  // A logical time of this test.
  double T(double ms) const { return base_ + ms; }

  static double nextBase() {
    static double base = 1e6;
    base += 1e7;
    return base;
  }

 private:
  double base_ = 0;
};

// What a clock or queue function saw when it ran.
struct Firing {
  std::string tag;
  double time;  // clock_getftime inside the function
  t_atom_long contextClass;
  t_object *contextObject;
};

struct Recorder {
  std::vector<Firing> firings;
  std::vector<std::string> tags() const {
    std::vector<std::string> out;
    for (const Firing &f : firings) out.push_back(f.tag);
    return out;
  }
};

// The owner argument of a recording clock or element.
struct Tagged {
  Recorder *recorder;
  std::string tag;
};

inline void recordFiring(Tagged *t) {
  double now = 0;
  clock_getftime(&now);
  t_eventcontext *ec = eventcontext_get();
  t->recorder->firings.push_back(
      {t->tag, now, ec ? ec->ec_class : -1, ec ? ec->ec_object : nullptr});
}

// True when another thread finishes f within 5 s: shows that the calling
// thread holds no lock that f needs. (A blocked thread is left behind.)
inline bool anotherThreadCan(std::function<void()> f) {
  auto *job = new std::function<void()>(std::move(f));
  t_systhread t = nullptr;
  systhread_create(
      [](void *p) -> void * {
        (*static_cast<std::function<void()> *>(p))();
        return nullptr;
      },
      job, 0, 0, 0, &t);
  bool done = systhread_timedjoin(t, nullptr, 5000) == 0;
  if (done) delete job;
  return done;
}

template <typename F>
method fn(F f) {
  return zel::asMethod(f);
}

// A clock freed when the test ends.
struct ClockHolder {
  t_clock *c;
  explicit ClockHolder(t_clock *clock) : c(clock) {}
  ~ClockHolder() {
    if (c) freeobject(reinterpret_cast<t_object *>(c));
  }
  ClockHolder(const ClockHolder &) = delete;
  ClockHolder &operator=(const ClockHolder &) = delete;
  operator t_clock *() const { return c; }
};

// A kernel object with an extension store, for owners that get freed.
inline t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("schedtest_owner", nullptr, nullptr, sizeof(t_object) + 16, nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline t_object *newOwner() {
  auto *x = static_cast<t_object *>(object_alloc(ownerClass()));
  object_obex_enforce(x);
  return x;
}

}  // namespace zel::test
