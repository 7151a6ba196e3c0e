// The audio framework over the real wrapper on the "Null" type, as the
// program starts them: the toolkit's classes first, then the framework's
// entry. Audio starts and stops through "dspstate", blocks reach the
// perform hook on the device's thread, and values the device runs at
// instead of the asked ones are followed.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/jaudiowrapper_internal.h"
#include "platform/jaudiowrapper_testing.h"
#include "tests/support/scratch_kernel.h"
#include "zel/zel.h"
#include "zelaudio.h"

namespace zel::test::audiowrapper {
namespace {

namespace null = zel::platform::audio::null;

t_object *dsp() { return gensym("dsp")->s_thing; }
t_atom_long getLong(const char *attr) { return object_attr_getlong(dsp(), gensym(attr)); }
void setLong(const char *attr, t_atom_long v) { object_attr_setlong(dsp(), gensym(attr), v); }

// Written on the device's thread and read on the test's, hence atomics. The values are not reset
// between tests, so waits count from the current number.
struct Seen {
  std::atomic<long> blocks{0};
  std::atomic<pid_t> thread{0};
  std::atomic<t_atom_long> frames{0};
};
Seen g_seen;

long perform(void *, const float **, t_atom_long, float **outputs, t_atom_long numoutputs, t_atom_long frames) {
  // Thread and frame count are stored before the block is counted, so a test that has seen a new
  // block also sees the values that came with it.
  g_seen.thread = static_cast<pid_t>(syscall(SYS_gettid));
  g_seen.frames = frames;
  // 0.25 is exact in binary, so the test may compare the last output sample with ==.
  for (t_atom_long c = 0; c < numoutputs; ++c)
    for (t_atom_long i = 0; i < frames; ++i) outputs[c][i] = 0.25f;
  ++g_seen.blocks;
  return ZELAUDIO_PERFORM_WROTE;
}

bool waitForHookBlocks(long n) {
  const long target = g_seen.blocks.load() + n;
  // 1500 rounds of 2 ms give the device at least three seconds before the wait fails.
  for (int i = 0; i < 1500; ++i) {
    if (g_seen.blocks.load() >= target) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

class FrameworkOnNull : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    startKernelInScratchHome(0x21, [] {
      // The wrapper classes must exist before z_sysinit starts the framework on top of them.
      jaudiowrapper_initclass();
      z_sysinit(0);
    });
  }
  void SetUp() override {
    null::resetKnobs();
    null::resetCounters();
    ASSERT_NE(dsp(), nullptr);
    object_attr_setsym(dsp(), gensym("driver"), gensym("Null"));
    ASSERT_EQ(zelaudio_setperformhook(perform, nullptr), KERR_NONE);
  }
  void TearDown() override {
    // Audio stops before the hook is removed, and the rate and size go back last, so the next test
    // starts from a stopped device with 44100 and 512.
    setLong("dspstate", 0);
    zelaudio_setperformhook(nullptr, nullptr);
    setLong("sr", 44100);
    setLong("vs", 512);
    null::resetKnobs();
  }
};

TEST_F(FrameworkOnNull, AudioRunsOnTheDevicesThreadAndStops) {
  setLong("sr", 48000);
  setLong("vs", 64);
  setLong("dspstate", 1);
  ASSERT_EQ(getLong("dspstate"), 1);
  ASSERT_TRUE(waitForHookBlocks(3));
  EXPECT_NE(g_seen.thread.load(), static_cast<pid_t>(syscall(SYS_gettid)));
  EXPECT_EQ(g_seen.frames.load(), 64);
  EXPECT_TRUE(null::counters().lastOutputSample.load() == 0.25f) << "the hook wrote the device's own buffer";
  setLong("dspstate", 0);
  EXPECT_EQ(getLong("dspstate"), 0);
  // At 48000 and 64 frames a block lasts 1.33 ms, so the 20 ms below would span about 15 blocks if
  // the device were still running.
  const long after = null::counters().blocks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(null::counters().blocks.load(), after) << "the device stopped";
  EXPECT_EQ(null::counters().closes.load(), null::counters().opens.load());
}

struct FollowCase {
  const char *attr;
  t_atom_long asked, runs;
};

TEST_F(FrameworkOnNull, ADeviceAtAnotherValueIsFollowedAndRuns) {
  // The null device takes the nearest rate it offers; the size comes from
  // its knob.
  const FollowCase cases[] = {{"sr", 88200, 96000}, {"vs", 512, 128}};
  for (const FollowCase &c : cases) {
    SCOPED_TRACE(c.attr);
    null::resetKnobs();
    // Each row starts from values the device runs at unchanged, so only the attribute under test
    // can differ.
    setLong("sr", 48000);
    setLong("vs", 64);
    if (std::string(c.attr) == "vs") null::knobs().openSize = 128;
    setLong(c.attr, c.asked);
    setLong("dspstate", 1);
    ASSERT_EQ(getLong("dspstate"), 1);
    // The attribute itself must move to the device's value: 88200 asked reads back as 96000, and
    // 512 as 128.
    EXPECT_EQ(getLong(c.attr), c.runs);
    EXPECT_TRUE(waitForHookBlocks(3)) << "blocks reach the hook once the device's value is asked";
    // Stopped here so that the next row opens the device afresh with its own knobs.
    setLong("dspstate", 0);
  }
}

TEST_F(FrameworkOnNull, ARateChangeWhileRunningRestartsTheDevice) {
  setLong("sr", 48000);
  setLong("vs", 64);
  setLong("dspstate", 1);
  ASSERT_TRUE(waitForHookBlocks(2));
  const long opens = null::counters().opens.load();
  setLong("sr", 96000);
  EXPECT_EQ(getLong("dspstate"), 1);
  // A higher count of opens shows that the device was reopened, while dspstate still reads 1 and
  // blocks go on arriving.
  EXPECT_GT(null::counters().opens.load(), opens);
  EXPECT_TRUE(waitForHookBlocks(2));
}

}  // namespace
}  // namespace zel::test::audiowrapper
