// The "dsp" object as the program and patchers meet it: bound at start-up,
// its attributes' defaults, and audio started and stopped through
// "dspstate", "start" and "stop".

#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

#include "tests/frameworks/ZelAudioAPI/audio_testing.h"
#include "zelaudio.h"

namespace zel::test::audio {
namespace {

using Dsp = AudioTest;

TEST_F(Dsp, TheEntryBindsOneDspObjectAndASecondCallChangesNothing) {
  // The second entry call must keep this very object, so the pointer is compared and not just the
  // class.
  t_object *first = dsp();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(object_classname(first), gensym("dsp"));
  EXPECT_EQ(class_namespace(object_class(first)), gensym("nobox"));
  EXPECT_EQ(z_sysinit(0), 0);
  EXPECT_EQ(dsp(), first);
}

TEST_F(Dsp, AttributesStartAtTheirDefaults) {
  // These hold in whatever order the tests run, as the fixture puts back the state, rate, vector
  // size, takeover and the three names after each one.
  const std::pair<const char *, t_atom_long> longs[] = {
      {"dspstate", 0}, {"sr", 44100}, {"vs", 512}, {"takeover", 0}, {"overdrive", 0}};
  for (const auto &[name, value] : longs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(object_attr_getlong(dsp(), gensym(name)), value);
  }
  for (const char *name : {"driver", "input", "output"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(object_attr_getsym(dsp(), gensym(name)), gensym(""));
  }
}

TEST_F(Dsp, ARateOrSizeBelowOneIsRefused) {
  for (const char *name : {"sr", "vs"}) {
    SCOPED_TRACE(name);
    // The old value is read first, since a refused set must leave the attribute as it was and not
    // merely return an error.
    t_atom_long before = object_attr_getlong(dsp(), gensym(name));
    EXPECT_NE(object_attr_setlong(dsp(), gensym(name), 0), KERR_NONE);
    EXPECT_EQ(object_attr_getlong(dsp(), gensym(name)), before);
  }
}

TEST_F(Dsp, StateOneMakesAWrapperWithTheAskedSettingsAndStartsIt) {
  setSym("driver", "Second");
  setSym("input", "Mic A");
  setSym("output", "Out B");
  setLong("sr", 48000);
  setLong("vs", 256);
  setState(1);
  EXPECT_EQ(state(), 1);
  Recording r = recording();
  EXPECT_EQ(r.created, (std::vector<std::string>{"Second"}));
  // The order matters as well as the values: the device is created before its rate and size are
  // set, and both callbacks are in place before it starts.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"createdevice Mic A Out B", "setsamplerate 48000", "setvectorsize 256",
                                               "setiocallback", "sethardwarecallback", "start"}));
  // Emptied so that what follows holds the calls made by stopping and nothing from the start.
  clearRecording();
  setState(0);
  EXPECT_EQ(state(), 0);
  EXPECT_EQ(recording().calls, (std::vector<std::string>{"stop"}));
}

TEST_F(Dsp, StartAndStopMessagesActAsTheState) {
  object_method(dsp(), gensym("start"));
  EXPECT_EQ(state(), 1);
  // Waiting for blocks shows that the device is really running, which the state attribute alone
  // wouldn't prove.
  EXPECT_TRUE(waitForBlocks(2));
  object_method(dsp(), gensym("stop"));
  EXPECT_EQ(state(), 0);
  const Recording r = recording();
  EXPECT_EQ(r.calls.back(), "stop");
  // No block runs once stopped.
  EXPECT_FALSE(waitForBlocks(1, 150));
}

TEST_F(Dsp, BlocksRunOffTheMainThreadOnTheDeviceBuffersAndLeaveZeros) {
  // The kernel's thread number is used because the recording notes its block threads in the same
  // form.
  const pid_t main = static_cast<pid_t>(syscall(SYS_gettid));
  setState(1);
  ASSERT_TRUE(waitForBlocks(3));
  setState(0);
  const Recording r = recording();
  // Without this check an empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(r.blockThreads.empty());
  for (pid_t t : r.blockThreads) EXPECT_NE(t, main);
  EXPECT_TRUE(r.pointersWereTheDevice);
  EXPECT_TRUE(r.outputsZeroed);
}

// The rate is written through the pointer as a double. No device exists for this test, so the
// answer comes from the setting.
TEST_F(Dsp, GetsrAnswersTheAskedRateWhileStopped) {
  setLong("sr", 96000);
  double rate = 0;
  object_method(dsp(), gensym("getsr"), &rate);
  EXPECT_EQ(rate, 96000);
}

TEST_F(Dsp, NotifystoppedSetsTheStateToZeroWithoutTouchingTheDevice) {
  setState(1);
  ASSERT_EQ(state(), 1);
  // Clears the calls made by starting, so an empty list at the end means the notification itself
  // called nothing on the device.
  clearRecording();
  object_method(dsp(), gensym("notifystopped"));
  EXPECT_EQ(state(), 0);
  EXPECT_TRUE(recording().calls.empty());
}

// The device's thread reports the stop while the stopping thread holds the
// client and waits for that thread to end.
TEST_F(Dsp, AStopReportedFromTheDevicesThreadDoesNotDeadlock) {
  model().stopReportedFromDeviceThread = true;
  setState(1);
  ASSERT_TRUE(waitForBlocks(2));
  // If the two threads waited for each other, the test would hang on this call.
  setState(0);
  EXPECT_EQ(state(), 0);
  EXPECT_FALSE(waitForBlocks(1, 150));
}

// The kernel's shut-down sets "attr_dspstate" of the object bound to "dsp".
TEST_F(Dsp, TheSchedulerCloseStopsAudio) {
  // This style runs the child as a fresh process that executes the test from the start, instead of
  // forking a process that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells the outcomes apart: 2 means audio didn't start, 1 means it was still on or
  // "stop" wasn't the last call after the scheduler closed, and 0 is success.
  EXPECT_EXIT(
      {
        setState(1);
        if (state() != 1 || !waitForBlocks(2)) _exit(2);
        sched_close();
        const Recording r = recording();
        _exit(state() == 0 && !r.calls.empty() && r.calls.back() == "stop" && !waitForBlocks(1, 150) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(TransportRecord, FieldsSitAtTheirByteOffsets) {
  // The record is shared as raw memory, so a field that is added, removed or resized shifts those
  // after it and shows here as a changed offset.
  const std::pair<size_t, size_t> fields[] = {
      {offsetof(t_zelaudio_transport, position), 24}, {offsetof(t_zelaudio_transport, numerator), 32},
      {offsetof(t_zelaudio_transport, denominator), 40}, {offsetof(t_zelaudio_transport, beat), 56},
      {offsetof(t_zelaudio_transport, beatposition), 72}, {offsetof(t_zelaudio_transport, playing), 88},
      {offsetof(t_zelaudio_transport, flags), 96},      {offsetof(t_zelaudio_transport, tempo), 120},
  };
  for (const auto &[at, expected] : fields) EXPECT_EQ(at, expected);
  // The last listed field starts at byte 120, so 8 bytes remain for it and the record ends at 128.
  EXPECT_EQ(sizeof(t_zelaudio_transport), 128u);
}

}  // namespace
}  // namespace zel::test::audio
