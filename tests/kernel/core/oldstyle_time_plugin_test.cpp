// The old-style time calls as a plug-in built on zel.h alone reaches them:
// the calling thread's scheduler (else the global one), an object's
// scheduler, the audio thread's time, and the whole milliseconds cut
// towards zero.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/kernel/core/objcore_testing.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

struct Times {
  t_atom_long now = -1, sched = -1;
  double forobject = -1;
};

class OldStyleTime : public KernelTest {
 protected:
  // The bundle loads once the kernel runs, and stays for the process.
  static void loadPlugin() {
    if (class_findbyname(gensym("nobox"), gensym("zeltesttime"))) return;
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltesttime.zlo";
    ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
    ASSERT_EQ(external_bundleload(name, "zeltesttime", path), 0);
  }
  void SetUp() override {
    KernelTest::SetUp();
    loadPlugin();
    plugin_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zeltesttime")));
    ASSERT_NE(plugin_, nullptr);
  }
  void TearDown() override {
    scheduler_set(nullptr);
    if (plugin_) freeobject(plugin_);
    for (t_scheduler *s : made_) object_free(s);
    KernelTest::TearDown();
  }
  // A scheduler of its own whose reads give its logical time as set.
  t_scheduler *scheduler(double time) {
    t_scheduler *s = scheduler_new();
    made_.push_back(s);
    scheduler_is_run_by_pluginterface(s);
    scheduler_settime(s, time);
    return s;
  }
  Times times(t_object *of = nullptr) {
    Times t;
    object_method(plugin_, gensym("times"), of, &t.now, &t.sched, &t.forobject);
    return t;
  }
  t_object *plugin_ = nullptr;
  std::vector<t_scheduler *> made_;
};

TEST_F(OldStyleTime, TheCurrentSchedulersTimeInWholeMillisecondsCutTowardsZero) {
  const struct {
    double time;
    t_atom_long whole;
  } rows[] = {{1234.75, 1234}, {0.999, 0}, {-3.7, -3}, {5e12 + 0.5, 5000000000000}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.time);
    scheduler_set(scheduler(r.time));
    const Times t = times();
    EXPECT_EQ(t.now, r.whole);
    EXPECT_EQ(t.sched, r.whole) << "getschedtime is gettime";
  }
}

TEST_F(OldStyleTime, AnObjectsSchedulerGivesItsTimeUncut) {
  scheduler_set(scheduler(10));
  t_scheduler *own = scheduler(99.5);
  // Flag 2: the store never frees the scheduler, which the fixture frees.
  ASSERT_EQ(object_obex_storeflags(plugin_, gensym("#S"), reinterpret_cast<t_object *>(own), 2), KERR_NONE);
  const Times t = times(plugin_);
  EXPECT_EQ(t.forobject, 99.5);
  EXPECT_EQ(t.now, 10) << "gettime keeps to the thread's scheduler";
}

TEST_F(OldStyleTime, TheAudioThreadReadsTheTimeOfItsVector) {
  t_scheduler *s = scheduler(200);
  scheduler_setaudioschedulertime(s, 512.9);
  Times t;
  std::thread audio([&] {
    systhread_markasaudiothread_begin();
    scheduler_set(s);
    t = times();
    scheduler_set(nullptr);
    systhread_markasaudiothread_end();
  });
  audio.join();
  EXPECT_EQ(t.now, 512);
  scheduler_set(s);
  EXPECT_EQ(times().now, 200) << "other threads read the logical time";
}

}  // namespace
}  // namespace zel::test
