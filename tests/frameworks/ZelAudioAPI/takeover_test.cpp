// The scheduler in the audio thread: the kernel's takeover record handed
// over when audio starts (filled with the running device's values) and
// taken back when it stops, and clocks that fire on the device's thread.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "tests/frameworks/ZelAudioAPI/audio_testing.h"
#include "zel/host/sched.h"

namespace zel::test::audio {
namespace {

// A copy of the record's fields as they were at the call. The kernel's record is one object that
// is refilled, so reading it through the pointer later would show newer values. A null record
// stands for the hand-back.
struct Handover {
  t_takeover *record;
  double samplerate;
  t_atom_long vectorsize;
  char *overdrive;
};

std::mutex g_lock;
std::vector<Handover> g_handovers;
method g_kernelSetTakeover = nullptr;

// Notes the call and passes it on to the kernel's own function, so takeover still works while it
// is watched. The lock is released before the kernel is called.
void recordingSetTakeover(t_takeover *x) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_handovers.push_back(x ? Handover{x, x->samplerate, x->vectorsize, x->overdrive} : Handover{});
  }
  reinterpret_cast<void (*)(t_takeover *)>(g_kernelSetTakeover)(x);
}

t_takeover *kernelRecord() { return reinterpret_cast<t_takeover *>(gensym("__takeover")->s_thing); }

// Puts recordingSetTakeover() in place of the function pointer in the kernel's record for the
// length of one test, and keeps the real one for forwarding and for restoring.
class Takeover : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    t_takeover *r = kernelRecord();
    ASSERT_NE(r, nullptr);
    // Read before audio starts, so a test can tell whether the handed-over record still points at
    // the kernel's own flag.
    kernelOverdrive_ = r->overdrive;
    g_kernelSetTakeover = r->settakeover;
    r->settakeover = reinterpret_cast<method>(recordingSetTakeover);
    std::lock_guard<std::mutex> hold(g_lock);
    g_handovers.clear();
  }
  void TearDown() override {
    // The base class is torn down first, while the recording function is still in place; the
    // kernel's pointer is put back after that.
    AudioTest::TearDown();
    zel::sched::setOverdrive(false);
    if (g_kernelSetTakeover) kernelRecord()->settakeover = g_kernelSetTakeover;
  }
  std::vector<Handover> handovers() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_handovers;
  }
  char *kernelOverdrive_ = nullptr;
};

TEST_F(Takeover, TheRecordIsHandedOverAtStartAndTakenBackAtStop) {
  setLong("takeover", 1);
  setState(1);
  ASSERT_EQ(state(), 1);
  auto h = handovers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].record, kernelRecord());
  setState(0);
  h = handovers();
  // The second entry is the hand-back, a call with a null record.
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1].record, nullptr);
}

TEST_F(Takeover, WithoutTakeoverTheKernelIsNotAsked) {
  setState(1);
  ASSERT_TRUE(waitForBlocks(2));
  setState(0);
  EXPECT_TRUE(handovers().empty());
}

TEST_F(Takeover, TheRecordHoldsTheRunningDevicesValuesAndTheKernelsOverdriveFlag) {
  // Both functions ignore what is asked, so 48000 and 128 in the record must come from the running
  // device and not from the attributes as first set.
  model().rate = [](double) { return 48000.0; };
  model().size = [](long) { return 128L; };
  setLong("takeover", 1);
  setState(1);
  ASSERT_EQ(state(), 1);
  auto h = handovers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].samplerate, 48000.0);
  EXPECT_EQ(h[0].vectorsize, 128);
  EXPECT_EQ(h[0].overdrive, kernelOverdrive_);
}

TEST_F(Takeover, ARestartWhileTakenOverGivesTheRecordBackBeforeChangingIt) {
  setLong("takeover", 1);
  setState(1);
  // Changing the rate while audio runs restarts it. The three entries are the record at 44100, the
  // null hand-back, and the record at 96000; without the middle one the kernel would hold the
  // record while it is rewritten.
  setLong("sr", 96000);
  ASSERT_EQ(state(), 1);
  auto h = handovers();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].samplerate, 44100.0);
  EXPECT_EQ(h[1].record, nullptr);
  EXPECT_EQ(h[2].samplerate, 96000.0);
}

// Written by the clock's function on the audio thread and read by the test's thread, hence atomic.
// Zero means that the clock has not fired.
std::atomic<pid_t> g_firedOn{0};
std::atomic<double> g_firedAtRecordTime{0};

void fired(void *) {
  // The time is stored before the thread id, so once the test sees a nonzero id the time is there
  // too.
  g_firedAtRecordTime.store(kernelRecord()->time);
  g_firedOn.store(static_cast<pid_t>(syscall(SYS_gettid)));
}

TEST_F(Takeover, AClockSetAheadFiresOnTheAudioThreadInAVectorPastItsTime) {
  zel::sched::setOverdrive(true);
  setLong("takeover", 1);
  setState(1);
  ASSERT_TRUE(waitForBlocks(2));
  g_firedOn.store(0);
  t_clock *c = clock_new(nullptr, reinterpret_cast<method>(fired));
  double now = 0;
  // Read before the delay is set, so the clock cannot be due earlier than now + 10, the bound
  // checked below.
  scheduler_gettime(nullptr, &now);
  clock_fdelay(c, 10);
  // Waits one block at a time, at most 200 times, so a clock that never fires ends in the
  // assertion below and not in a hang.
  for (int i = 0; i < 200 && !g_firedOn.load(); ++i) waitForBlocks(1);
  setState(0);
  const Recording r = recording();
  ASSERT_NE(g_firedOn.load(), 0) << "the clock never fired";
  EXPECT_NE(std::find(r.blockThreads.begin(), r.blockThreads.end(), g_firedOn.load()), r.blockThreads.end());
  EXPECT_GE(g_firedAtRecordTime.load(), now + 10);
  // Freed only after audio has stopped, when the device's thread no longer runs the scheduler.
  object_free(c);
}

}  // namespace
}  // namespace zel::test::audio
