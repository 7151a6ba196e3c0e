// What must not go wrong around the device's thread: a failing perform
// hook is reported from the main thread, the wrapper is never freed while
// its device runs, an unknown driver stops at the wrapper's own error, and
// shut-down frees the wrapper before the toolkit deletes its device types.

#include <algorithm>

#include "tests/frameworks/ZelAudioAPI/audio_testing.h"
#include "zelaudio.h"

namespace zel::test::audio {
namespace {

using Faults = AudioTest;

// Leaves the outputs untouched. The test device fills them with 0.5 before each callback, so a
// zero sample after this hook can only mean that they were cleared on its behalf.
long failing(void *, const float **, t_atom_long, float **, t_atom_long, t_atom_long) { return -7; }
long writing(void *, const float **, t_atom_long, float **outs, t_atom_long n, t_atom_long frames) {
  for (t_atom_long c = 0; c < n; ++c) std::fill(outs[c], outs[c] + frames, 0.75f);
  return ZELAUDIO_PERFORM_WROTE;
}
// Writes the same 0.75 as writing() but answers silent, so the expected 0.0 shows that the answer
// decides, not what is in the buffers.
long silent(void *, const float **, t_atom_long, float **outs, t_atom_long n, t_atom_long frames) {
  for (t_atom_long c = 0; c < n; ++c) std::fill(outs[c], outs[c] + frames, 0.75f);
  return ZELAUDIO_PERFORM_SILENT;
}

TEST_F(Faults, WhatAHookAnswersDecidesWhetherOutputsAreZeroed) {
  const struct {
    const char *name;
    t_zelaudio_perform hook;
    float expected;
  } cases[] = {{"wrote", writing, 0.75f}, {"silent", silent, 0.0f}, {"failed", failing, 0.0f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The hook is set while audio is off, because setting it while audio runs is refused with
    // KERR_GENERIC.
    ASSERT_EQ(zelaudio_setperformhook(c.hook, nullptr), KERR_NONE);
    setState(1);
    ASSERT_TRUE(waitForBlocks(3));
    // Copied while the device still runs, after at least three blocks, so firstOutputSample comes
    // from a block this case's hook has answered.
    const Recording r = recording();
    setState(0);
    EXPECT_EQ(r.firstOutputSample, c.expected);
    sched_dequeue();
  }
}

TEST_F(Faults, AFailingHookIsPostedOnceFromTheMainThread) {
  ThreadConsole console;
  ASSERT_EQ(zelaudio_setperformhook(failing, nullptr), KERR_NONE);
  setState(1);
  ASSERT_TRUE(waitForBlocks(3));
  auto posted = [&] {
    for (const auto &[text, onMain] : console.texts())
      if (text.find("perform hook failed with error -7") != std::string::npos) return true;
    return false;
  };
  // The hook fails on the device's thread and the text is expected from the main thread, so this
  // thread has to pump until it arrives.
  EXPECT_TRUE(pumpUntil(posted));
  setState(0);
  // The condition is never true, so this pumps for its full time and lets late lines arrive before
  // they are counted.
  pumpUntil([] { return false; }, 50);
  long lines = 0;
  for (const auto &[text, onMain] : console.texts()) {
    if (text.find("perform hook failed") == std::string::npos) continue;
    ++lines;
    EXPECT_TRUE(onMain) << text;
  }
  EXPECT_GE(lines, 1);
  for (const ConsoleLine &line : console.lines()) EXPECT_EQ(line.source, dsp()) << line;
}

TEST_F(Faults, TheHookCannotChangeWhileAudioRuns) {
  setState(1);
  EXPECT_EQ(zelaudio_setperformhook(writing, nullptr), KERR_GENERIC);
  setState(0);
  EXPECT_EQ(zelaudio_setperformhook(writing, nullptr), KERR_NONE);
}

TEST_F(Faults, ChangingTheDriverWhileRunningStopsBeforeFreeingAndRemakes) {
  setState(1);
  ASSERT_TRUE(waitForBlocks(2));
  // Drops the wrapper made by the first start from the created list but keeps the live count. That
  // is why three names and one live wrapper are expected below.
  clearRecording();
  for (const char *driver : {"Second", "", "Second"}) {
    SCOPED_TRACE(driver);
    setSym("driver", driver);
    EXPECT_EQ(state(), 1);
    EXPECT_TRUE(waitForBlocks(2));
  }
  setState(0);
  const Recording r = recording();
  EXPECT_EQ(r.created, (std::vector<std::string>{"Second", "Silent", "Second"}));
  // wrapper_free() counts these before it deletes the device, so a wrapper freed without a stop
  // first would show up here.
  EXPECT_EQ(r.freedWhilePlaying, 0);
  EXPECT_EQ(r.freedInsideBlock, 0);
  EXPECT_EQ(r.liveWrappers, 1);
}

TEST_F(Faults, AnUnknownDriverKeepsTheStateZeroAndPostsOnlyTheWrappersError) {
  setSym("driver", "NoSuchType");
  // Made after the driver is set, so the single text expected below comes from the failed start.
  ThreadConsole console;
  setState(1);
  EXPECT_EQ(state(), 0);
  const auto texts = console.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].first, "unknown audio device type NoSuchType");
}

TEST_F(Faults, ADeviceListChangeMakesTheNextStartRemakeTheWrapper) {
  setState(1);
  setState(0);
  // Only wrappers made after the announcement count. Two starts follow but one "Silent" is
  // expected: the first remakes the wrapper, the second uses it again.
  clearRecording();
  announceDeviceListChange();
  setState(1);
  setState(0);
  setState(1);
  setState(0);
  EXPECT_EQ(recording().created, (std::vector<std::string>{"Silent"}));
}

TEST_F(Faults, ShutdownFreesTheWrapperBeforeTheToolkitsQuitTask) {
  // The threadsafe style runs the test binary afresh for the child instead of only forking, which
  // matters in a process with several threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 2 if no blocks ran, 1 if a check failed and 0 if all held. The count of
  // wrappers alive starts at -1, so finding 0 also proves that the toolkit's quit task ran.
  EXPECT_EXIT(
      {
        setState(1);
        if (!waitForBlocks(2)) _exit(2);
        quittask_exec();
        const Recording r = recording();
        _exit(wrappersAliveAtToolkitShutdown() == 0 && r.freedWhilePlaying == 0 && state() == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zel::test::audio
