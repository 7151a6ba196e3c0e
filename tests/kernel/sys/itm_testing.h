// A fixture for transport and time value tests: a private scheduler run by
// the plug-in interface, so that every time read is its logical time and
// the tests set that time exactly; transports made here are freed after.
#pragma once

#include <string>
#include <vector>

#include "kernel/sys/itm_internal.h"
#include "tests/kernel/sys/sched_testing.h"

namespace zel::test {

class TransportTest : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    itm_initclass();
    itm_setresolution(480);
    sched = scheduler_new();
    ASSERT_NE(sched, nullptr);
    scheduler_is_run_by_pluginterface(sched);
    now_ = 1000;
    scheduler_settime(sched, now_);
    previous_ = scheduler_set(sched);
  }
  void TearDown() override {
    for (t_itm *t : made_) freeobject(&t->ob);
    scheduler_set(previous_);
    freeobject(reinterpret_cast<t_object *>(sched));
    itm_setresolution(480);
    SchedTest::TearDown();
  }

  // A transport on the private scheduler, freed after the test.
  t_itm *make(const char *name = nullptr, const char *source = nullptr) {
    static int serial = 0;
    std::string n = name ? name : "itmtest" + std::to_string(++serial);
    t_itm *t = itm_new(gensym(n.c_str()), sched, source ? gensym(source) : nullptr);
    if (t) made_.push_back(t);
    return t;
  }
  void forget(t_itm *t) {
    for (auto it = made_.begin(); it != made_.end(); ++it)
      if (*it == t) {
        made_.erase(it);
        return;
      }
  }

  // Runs the private scheduler's clocks up to now + ms.
  void advance(double ms) {
    now_ += ms;
    scheduler_run_flags(sched, 1, now_);
  }
  double now() const { return now_; }

  t_scheduler *sched = nullptr;

 private:
  double now_ = 0;
  t_scheduler *previous_ = nullptr;
  std::vector<t_itm *> made_;
};

// An event that records the transport's ticks when it fires.
struct EventLog {
  struct Entry {
    std::string tag;
    double ticks;
    double tick;  // the event's own tick
  };
  t_itm *itm = nullptr;
  std::vector<Entry> entries;
  std::vector<std::string> tags() const {
    std::vector<std::string> out;
    for (const Entry &e : entries) out.push_back(e.tag);
    return out;
  }
};

struct LoggedEvent {
  EventLog *log;
  std::string tag;
  t_itmclock *event = nullptr;
};

inline void logEvent(t_object *, void *, LoggedEvent *e) {
  e->log->entries.push_back({e->tag, itm_getticks(e->log->itm), e->event ? e->event->tick : -1});
}

}  // namespace zel::test
