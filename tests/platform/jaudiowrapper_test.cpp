// The audio-device wrapper over the silent "Null" type, driven through its
// methods as the audio framework calls them: types, names, devices, the
// values the device runs at, the block callback on the device's thread,
// device-list changes, real-time joining and the quit task.

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/WrapperCallback.h"
#include "platform/avauthchecker_testing.h"
#include "platform/jaudiowrapper_testing.h"
#include "tests/platform/audiowrapper_testing.h"
#include "tests/support/test_console.h"

namespace zel::test::audiowrapper {
namespace {

using AudioTypes = AudioWrapperTest;
using AudioNames = AudioWrapperTest;
using AudioDevices = AudioWrapperTest;
using AudioFollowed = AudioWrapperTest;
using AudioCallback = AudioWrapperTest;
using AudioThreads = AudioWrapperTest;
using AudioQuit = AudioWrapperTest;
using AudioPermission = AudioWrapperTest;

// Drives the audio wrapper by message over the "Null" device type, then checks its answers, the
// device's state and the messages sent to the DSP side. null::knobs shapes the device and is set
// before the call that should see it, while null::counters tells what the device did. The suite
// names are aliases of one fixture, which supplies make, started, device and of. Blocks arrive on
// the device's own thread, so tests wait for them and share only atomics with the callback. This
// helper copies names into strings, so that an array can be freed straight afterwards.
std::vector<std::string> texts(t_symbol **names, long count) {
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) out.push_back(names[i]->s_name);
  return out;
}

std::vector<std::string> deviceNames(t_object *w, long output) {
  t_symbol **names = nullptr;
  // With -1 left in place by a message that answers nothing, texts loops zero times and the list
  // comes back empty.
  long count = -1;
  object_method(w, gensym("getdevicenames"), arg(output), &names, &count);
  std::vector<std::string> out = texts(names, count);
  // The caller owns the array but not the symbols in it, so only the array is freed, after the
  // names are copied.
  sysmem_freeptr(names);
  return out;
}

// The direction lies in the message name here, so unlike "getdevicenames" no output flag is
// passed.
std::vector<std::string> channelNames(t_object *w, const char *which) {
  t_symbol **names = nullptr;
  long count = -1;
  object_method(w, gensym(which), &names, &count);
  std::vector<std::string> out = texts(names, count);
  sysmem_freeptr(names);
  return out;
}

long longAnswer(t_object *w, const char *message) {
  // Zero is a valid answer in these tests, so -1 is what exposes a message that wrote nothing.
  long v = -1;
  object_method(w, gensym(message), &v);
  return v;
}

long indexAnswer(t_object *w, const char *message, long output) {
  long v = -1;
  object_method(w, gensym(message), arg(output), &v);
  return v;
}

// ---- types

TEST_F(AudioTypes, GettypesPointsAtTheSharedArrayWithNullLast) {
  auto *list = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jaw_typelist")));
  ASSERT_NE(list, nullptr);
  t_symbol **first = nullptr, **second = nullptr;
  long count = 0, again = 0;
  object_method(list, gensym("gettypes"), &first, &count);
  object_method(list, gensym("gettypes"), &second, &again);
  // Guards the first[count - 1] below. Neither array is freed, because both pointers refer to the
  // wrapper code's shared list.
  ASSERT_GE(count, 1);
  EXPECT_EQ(first, second) << "the shared array, not a copy";
  EXPECT_EQ(count, again);
  EXPECT_STREQ(first[count - 1]->s_name, "Null");
  EXPECT_STREQ(first[0]->s_name, "ALSA") << "the system's types come first";
  object_free(list);
}

TEST_F(AudioTypes, TheEmptySymbolWithOnlyTheNullTypeGivesItsDefaultDevices) {
  // The types are rebuilt before make, since the wrapper picks its type and device while it is
  // being created.
  rebuildTypes(true);
  t_object *w = make("");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(device(w), nullptr);
  EXPECT_EQ(device(w)->getTypeName(), "Null");
  EXPECT_EQ(device(w)->getName(), "Null Device");
  // The channel counts are answered from a device that was never opened.
  EXPECT_EQ(longAnswer(w, "getnuminputchannels"), 2);
  EXPECT_EQ(longAnswer(w, "getnumoutputchannels"), 2);
  EXPECT_FALSE(device(w)->isOpen()) << "made, not opened";
}

TEST_F(AudioTypes, AnUnknownTypeNamePostsAndMakesNoWrapper) {
  // The console has to exist before make to catch the line that make posts.
  TestConsole console;
  EXPECT_EQ(make("CoreAudio"), nullptr);
  bool posted = false;
  for (const ConsoleLine &line : console.lines())
    if (line.text.find("unknown audio device type CoreAudio") != std::string::npos) {
      posted = true;
      // The line names no source object, as no wrapper came into being.
      EXPECT_EQ(line.source, nullptr);
    }
  EXPECT_TRUE(posted);
}

// ---- names

TEST_F(AudioNames, DeviceNamesStartWithNoneAndTheDefaultIsCountedAfterIt) {
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  for (long output : {0L, 1L}) {
    EXPECT_EQ(deviceNames(w, output), (std::vector<std::string>{"None", "Null Device"}));
    // "None" holds index 0, so the first real device is 1.
    EXPECT_EQ(indexAnswer(w, "getdefaultdeviceindex", output), 1);
  }
}

TEST_F(AudioNames, ATypeWithoutDevicesGivesNoneAloneAndTheQueriesTheirDefaults) {
  // The empty list is set before make, so the wrapper finds no device to create and each query
  // below must fall back to a fixed answer.
  null::knobs().devices = {};
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(device(w), nullptr);
  EXPECT_EQ(deviceNames(w, 0), std::vector<std::string>{"None"});
  EXPECT_EQ(indexAnswer(w, "getdefaultdeviceindex", 0), 0);
  EXPECT_EQ(indexAnswer(w, "getdefaultdeviceindex", 1), 0);
  EXPECT_EQ(longAnswer(w, "getnuminputchannels"), 0);
  EXPECT_EQ(longAnswer(w, "getnumoutputchannels"), 0);
  EXPECT_EQ(longAnswer(w, "getcurrentinputdeviceindex"), 0);
  EXPECT_EQ(longAnswer(w, "getdefaultvectorsize"), 512);
  double rate = 0;
  object_method(w, gensym("getdefaultsamplerate"), &rate);
  EXPECT_EQ(rate, 44100);
  // Both pointers start at a non-null address that is never read through, so a null afterwards
  // proves that the method wrote it.
  double *rates = reinterpret_cast<double *>(&rate);
  t_atom_long *sizes = reinterpret_cast<t_atom_long *>(&rate);
  long count = -1;
  object_method(w, gensym("getsamplerates"), &rates, &count);
  EXPECT_EQ(rates, nullptr);
  EXPECT_EQ(count, 0);
  object_method(w, gensym("getvectorsizes"), &sizes, &count);
  EXPECT_EQ(sizes, nullptr);
  // The pointer is set to null too, so a caller may free what it got.
  for (const char *which : {"getinputchannelnames", "getoutputchannelnames"}) {
    t_symbol *stale = gensym("stale");
    t_symbol **names = &stale;
    count = -1;
    object_method(w, gensym(which), &names, &count);
    EXPECT_EQ(count, 0) << which;
    EXPECT_EQ(names, nullptr) << which;
    // Freeing the null pointer mirrors a caller that frees its answer without looking at the
    // count.
    sysmem_freeptr(names);
  }
  object_method(w, gensym("start"));  // does nothing
}

TEST_F(AudioNames, NamesEqualToTheirPositionBecomePrefixAndNumber) {
  // Positions count from one, and for devices "None" is counted too: "3" is the third entry after
  // "None" and "Alpha", and gets an empty prefix and a space. Among the inputs "2" is second and
  // becomes "Input 2", while "7" is third and stays as it is.
  null::knobs().devices = {"Alpha", "3"};
  null::knobs().inputChannels = {"Left", "2", "7"};
  null::knobs().outputChannels = {"1", "Right"};
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(deviceNames(w, 0), (std::vector<std::string>{"None", "Alpha", " 3"}));
  EXPECT_EQ(channelNames(w, "getinputchannelnames"), (std::vector<std::string>{"Left", "Input 2", "7"}));
  EXPECT_EQ(channelNames(w, "getoutputchannelnames"), (std::vector<std::string>{"Output 1", "Right"}));
}

TEST_F(AudioNames, CurrentDeviceIndexesFollowCreatedeviceOnly) {
  null::knobs().devices = {"A", "B"};
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(device(w), nullptr);
  EXPECT_EQ(longAnswer(w, "getcurrentinputdeviceindex"), 0) << "names are set by createdevice alone";
  EXPECT_EQ(longAnswer(w, "getcurrentoutputdeviceindex"), 0);
  // The input name comes first. In the list None, A, B the input "B" is index 2 and the output "A"
  // is index 1.
  object_method(w, gensym("createdevice"), gensym("B"), gensym("A"));
  EXPECT_EQ(longAnswer(w, "getcurrentinputdeviceindex"), 2);
  EXPECT_EQ(longAnswer(w, "getcurrentoutputdeviceindex"), 1);
}

TEST_F(AudioNames, RatesAndSizesComeFromTheDevice) {
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  double *rates = nullptr;
  t_atom_long *sizes = nullptr;
  long count = 0;
  object_method(w, gensym("getsamplerates"), &rates, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<double>(rates, rates + count), (std::vector<double>{44100, 48000, 96000}));
  // Each answer is a fresh array for the caller to free, before count is reused for the next
  // query.
  sysmem_freeptr(rates);
  object_method(w, gensym("getvectorsizes"), &sizes, &count);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(sizes[0], 64);
  EXPECT_EQ(sizes[count - 1], 2048);
  sysmem_freeptr(sizes);
  double rate = 0;
  object_method(w, gensym("getdefaultsamplerate"), &rate);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(longAnswer(w, "getdefaultvectorsize"), 512);
}

// ---- devices

TEST_F(AudioDevices, CreatedeviceDeletesTheOldOneAndMakesAClosedDevice) {
  t_object *w = started(48000, 256);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(device(w)->isPlaying());
  // The device is still playing here, so replacing it has to stop and close it as part of the
  // deletion. The new one does not inherit the running state.
  object_method(w, gensym("createdevice"), gensym("Null Device"), gensym("Null Device"));
  EXPECT_EQ(null::counters().closes.load(), 1) << "the old device was closed by its deletion";
  EXPECT_EQ(dspMessages().back(), "notifystopped");
  ASSERT_NE(device(w), nullptr);
  EXPECT_FALSE(device(w)->isOpen());
  EXPECT_STREQ(of(w)->inputname->s_name, "Null Device");
  EXPECT_STREQ(of(w)->outputname->s_name, "Null Device");
}

TEST_F(AudioDevices, StartOpensEveryChannelAtTheAskedValuesAndStopCloses) {
  t_object *w = started(96000, 128);
  ASSERT_NE(w, nullptr);
  // The pointer is still used after "stop", which closes the device but leaves the object in
  // place; "createdevice" would delete it.
  juce::AudioIODevice *d = device(w);
  EXPECT_TRUE(d->isOpen());
  EXPECT_TRUE(d->isPlaying());
  EXPECT_EQ(d->getActiveInputChannels().countNumberOfSetBits(), 2);
  EXPECT_EQ(d->getActiveOutputChannels().countNumberOfSetBits(), 2);
  EXPECT_EQ(d->getCurrentSampleRate(), 96000);
  EXPECT_EQ(d->getCurrentBufferSizeSamples(), 128);
  EXPECT_TRUE(waitForBlocks(2));
  object_method(w, gensym("stop"));
  EXPECT_FALSE(d->isPlaying());
  EXPECT_FALSE(d->isOpen());
  // Nothing but the stop is reported, because the device opened at exactly the rate and size asked
  // for.
  EXPECT_EQ(dspMessages(), std::vector<std::string>{"notifystopped"});
}

// ---- followed values

struct SetterCase {
  const char *setter;
  long asked, other;
};
// The asked values are those the test starts with, 48000 and 256, so setting them again changes
// nothing. The other values differ and must force a reopen.
const SetterCase kSetters[] = {{"setsamplerate", 48000, 96000}, {"setvectorsize", 256, 512}};

TEST_F(AudioFollowed, TheStoredValueDoesNotRestartAndANewOneDoes) {
  for (const SetterCase &c : kSetters) {
    SCOPED_TRACE(c.setter);
    // Every round makes a new wrapper and expects the open count to go from 1 to 2, so counts from
    // the round before must not carry over.
    null::resetCounters();
    t_object *w = started(48000, 256);
    ASSERT_NE(w, nullptr);
    object_method(w, gensym(c.setter), arg(c.asked));
    EXPECT_EQ(null::counters().opens.load(), 1);
    object_method(w, gensym(c.setter), arg(c.other));
    EXPECT_EQ(null::counters().opens.load(), 2);
    EXPECT_EQ(null::counters().starts.load(), 2);
    EXPECT_TRUE(device(w)->isPlaying());
    // The device is stopped so that it does not run on beside the next round's.
    object_method(w, gensym("stop"));
  }
}

TEST_F(AudioFollowed, ANewValueEqualToTheDevicesActualOneRestartsAndRuns) {
  // Asked 44000, the device takes 44100: blocks are held back until the
  // device's own rate is asked.
  t_object *w = started(44000, 256);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(device(w)->getCurrentSampleRate(), 44100);
  EXPECT_EQ(dspMessages(), std::vector<std::string>{"sr 44100"});
  EXPECT_FALSE(of(w)->callback->running());
  // 44100 differs from the stored 44000, so the device reopens although it already runs at 44100.
  // Asked and actual rate now agree and blocks are let through.
  object_method(w, gensym("setsamplerate"), arg(44100));
  EXPECT_EQ(null::counters().opens.load(), 2);
  EXPECT_TRUE(of(w)->callback->running());

  // From here the device opens at 128 whatever is asked. Asking for 512 therefore holds blocks
  // back and reports "iovs 128", and asking for 128 lets them through again.
  null::knobs().openSize = 128;
  object_method(w, gensym("setvectorsize"), arg(512));
  EXPECT_FALSE(of(w)->callback->running());
  EXPECT_EQ(dspMessages().back(), "iovs 128");
  object_method(w, gensym("setvectorsize"), arg(128));
  EXPECT_TRUE(of(w)->callback->running());
}

struct OffsetCase {
  double offset;
  bool runs;
  std::vector<std::string> told;
};

TEST_F(AudioFollowed, ARateWithinTwoHertzRunsAndOneTwoHertzAwayDoesNot) {
  // Asked for 48000, the device opens at 48000.5, 47998.5 and 48002. The limit itself is excluded:
  // 1.5 away still runs silently, 2.0 away is held back and the true rate is sent.
  const OffsetCase cases[] = {{0.5, true, {}}, {-1.5, true, {}}, {2.0, false, {"sr 48002"}}};
  for (const OffsetCase &c : cases) {
    SCOPED_TRACE(c.offset);
    null::knobs().rateOffset = c.offset;
    clearDspMessages();
    std::atomic<long> calls{0};
    // The callback is a plain function pointer and its lambda can capture nothing, so it reaches
    // this round's counter through a static that is set anew each time.
    static std::atomic<long> *s_calls;
    s_calls = &calls;
    t_object *w = make("Null");
    ASSERT_NE(w, nullptr);
    object_method(w, gensym("setiocallback"),
                  reinterpret_cast<void *>(+[](void *, const float **, t_atom_long, float **, t_atom_long,
                                               t_atom_long) { ++*s_calls; }));
    object_method(w, gensym("setsamplerate"), arg(48000));
    object_method(w, gensym("setvectorsize"), arg(64));
    object_method(w, gensym("start"));
    EXPECT_EQ(dspMessages(), c.told);
    // These are blocks of the device, which come whether or not the callback is let through.
    // Waiting for them gives a count of zero its meaning.
    ASSERT_TRUE(waitForBlocks(3));
    EXPECT_EQ(calls.load() > 0, c.runs);
    // The device has to stop before calls leaves scope, since its thread counts through the
    // pointer.
    object_method(w, gensym("stop"));
  }
}

TEST_F(AudioFollowed, ASizeMismatchSendsIovs) {
  null::knobs().openSize = 1024;
  t_object *w = started(48000, 256);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(dspMessages(), std::vector<std::string>{"iovs 1024"});
  EXPECT_FALSE(of(w)->callback->running());
}

TEST_F(AudioFollowed, WithoutACallbackAStartedDeviceRunsAndTheBlocksAreIgnored) {
  t_object *w = started(48000, 64);
  ASSERT_NE(w, nullptr);
  // running() tells that asked and actual values agree; it does not depend on a block callback
  // being set.
  EXPECT_TRUE(of(w)->callback->running());
  EXPECT_TRUE(waitForBlocks(3));
  EXPECT_TRUE(dspMessages().empty());
}

// ---- the block callback

struct Seen {
  // Written by the device's thread and read by the test's, hence the atomics. blocks is raised
  // last in recordBlock, so once a test sees it grow, the other fields have been filled.
  std::atomic<long> blocks{0};
  std::atomic<pid_t> thread{0};
  std::atomic<void *> owner{nullptr};
  std::atomic<const float *> input{nullptr};
  std::atomic<float *> output{nullptr};
  std::atomic<t_atom_long> ins{0}, outs{0}, frames{0};
  std::atomic<bool> inputsSilent{true};
};
// Must point at a live Seen before "start" and may be cleared only after "stop", because
// recordBlock uses it without a null check.
Seen *g_seen = nullptr;

void recordBlock(void *owner, const float **inputs, t_atom_long numinputs, float **outputs, t_atom_long numoutputs,
                 t_atom_long frames) {
  g_seen->thread = static_cast<pid_t>(syscall(SYS_gettid));
  g_seen->owner = owner;
  g_seen->input = inputs[0];
  g_seen->output = outputs[0];
  g_seen->ins = numinputs;
  g_seen->outs = numoutputs;
  g_seen->frames = frames;
  // The flag only ever goes from true to false, so one nonzero sample in any block is remembered.
  for (t_atom_long c = 0; c < numinputs; ++c)
    for (t_atom_long i = 0; i < frames; ++i)
      if (inputs[c][i] != 0.0f) g_seen->inputsSilent = false;
  // 0.75 is exact in a float, so the test can compare the device's sample with ==.
  outputs[0][0] = 0.75f;
  ++g_seen->blocks;
}

TEST_F(AudioCallback, BlocksArriveOnTheDevicesThreadWithItsOwnBuffers) {
  Seen seen;
  g_seen = &seen;
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  object_method(w, gensym("setiocallback"), reinterpret_cast<void *>(recordBlock));
  object_method(w, gensym("setsamplerate"), arg(48000));
  object_method(w, gensym("setvectorsize"), arg(64));
  object_method(w, gensym("start"));
  ASSERT_TRUE(waitFor([&] { return seen.blocks.load() >= 3; }));
  EXPECT_NE(seen.thread.load(), static_cast<pid_t>(syscall(SYS_gettid)));
  // The owner handed to the callback is the one the fixture gave the wrapper, not the wrapper
  // itself.
  EXPECT_EQ(seen.owner.load(), &owner_);
  // Equal addresses show that the wrapper passes the device's buffers through without copying
  // them.
  EXPECT_EQ(seen.input.load(), null::counters().inputBuffer.load());
  EXPECT_EQ(seen.output.load(), null::counters().outputBuffer.load());
  EXPECT_EQ(seen.ins.load(), 2);
  EXPECT_EQ(seen.outs.load(), 2);
  EXPECT_EQ(seen.frames.load(), 64);
  EXPECT_TRUE(seen.inputsSilent.load());
  // The device may read its buffer only after the callback has returned, so the value is waited
  // for.
  EXPECT_TRUE(waitFor([] { return null::counters().lastOutputSample.load() == 0.75f; }))
      << "what the callback wrote is what the device reads";
  object_method(w, gensym("stop"));
  g_seen = nullptr;
}

TEST_F(AudioCallback, ADeviceListChangeCallsTheHardwareCallbackWithTheOwner) {
  static std::atomic<void *> s_owner{nullptr};
  static std::atomic<long> s_calls{0};
  // Statics outlive the test, so they are reset in case it runs more than once in a process.
  s_owner = nullptr;
  s_calls = 0;
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  null::announceDeviceListChange();
  EXPECT_EQ(s_calls.load(), 0) << "no hardware callback set yet";
  object_method(w, gensym("sethardwarecallback"), reinterpret_cast<void *>(+[](void *owner) {
                  s_owner = owner;
                  ++s_calls;
                }));
  null::announceDeviceListChange();
  // No wait is needed: the hardware callback has already run when the announcement returns.
  EXPECT_EQ(s_calls.load(), 1);
  EXPECT_EQ(s_owner.load(), &owner_);
}

TEST_F(AudioCallback, RateChangesUnderARunningDeviceKeepBlocksFlowing) {
  Seen seen;
  g_seen = &seen;
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  object_method(w, gensym("setiocallback"), reinterpret_cast<void *>(recordBlock));
  object_method(w, gensym("setvectorsize"), arg(64));
  object_method(w, gensym("setsamplerate"), arg(48000));
  object_method(w, gensym("start"));
  for (int i = 0; i < 12; ++i) {
    // The rate differs from the one before in every round, starting from 48000 with 96000. The
    // size is 128 in rounds 0, 3, 6 and 9 and 64 otherwise, so some rounds change both values and
    // some only the rate.
    const long rate = i % 2 ? 48000 : 96000;
    object_method(w, gensym("setsamplerate"), arg(rate));
    object_method(w, gensym("setvectorsize"), arg(i % 3 ? 64 : 128));
    // Taken after both setters, so the blocks waited for come from the device as last reopened.
    const long before = seen.blocks.load();
    ASSERT_TRUE(waitFor([&] { return seen.blocks.load() > before; })) << i;
    EXPECT_EQ(device(w)->getCurrentSampleRate(), rate);
  }
  object_method(w, gensym("stop"));
  g_seen = nullptr;
}

// ---- threads

int policyOfThisThread() { return sched_getscheduler(0); }

bool realtimePermitted() {
  bool permitted = false;
  // The attempt is made on a thread of its own, so a granted real-time policy ends with that
  // thread and does not stay with the test's.
  std::thread probe([&] {
    sched_param p{};
    p.sched_priority = 1;
    permitted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
  });
  probe.join();
  return permitted;
}

TEST_F(AudioThreads, TheCountIsThePhysicalProcessorCount) {
  t_object *w = started(48000, 256);
  ASSERT_NE(w, nullptr);
  // object_method returns a pointer, so the count travels in its bits and is cast back through an
  // integer of pointer size.
  const long count = static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(w, gensym("audiothreadcount"))));
  EXPECT_EQ(count, sysparallel_physical_processorcount());
  EXPECT_GE(count, 1);
}

TEST_F(AudioThreads, JoiningAnswersNullAndGivesRealTimeWherePermitted) {
  t_object *w = started(48000, 256);
  ASSERT_NE(w, nullptr);
  // Starts non-null, so that the null found later must be the answer of "audiothreadjoin".
  void *token = &owner_;
  int policy = -1;
  std::thread worker([&] {
    token = object_method(w, gensym("audiothreadjoin"));
    // Read on the worker between joining and leaving, the span in which the policy should hold.
    policy = policyOfThisThread();
    object_method(w, gensym("audiothreadleave"), token);
  });
  worker.join();
  EXPECT_EQ(token, nullptr) << "no workgroup on Linux";
  // Whether a process may use SCHED_FIFO depends on the machine, so the expectation is probed
  // rather than fixed.
  EXPECT_EQ(policy, realtimePermitted() ? SCHED_FIFO : SCHED_OTHER);
}

TEST_F(AudioThreads, AClosedDeviceGivesNoRealTimePolicy) {
  t_object *w = make("Null");
  ASSERT_NE(w, nullptr);
  // A closed device reports a rate of 0. The normal policy is then expected even where real time
  // would be permitted.
  ASSERT_EQ(device(w)->getCurrentSampleRate(), 0) << "closed";
  void *token = &owner_;
  int policy = -1;
  std::thread worker([&] {
    token = object_method(w, gensym("audiothreadjoin"));
    policy = policyOfThisThread();
  });
  worker.join();
  EXPECT_EQ(token, nullptr);
  EXPECT_EQ(policy, SCHED_OTHER);
}

TEST_F(AudioThreads, LeavingWithNullDoesNothing) {
  t_object *w = started(48000, 256);
  ASSERT_NE(w, nullptr);
  object_method(w, gensym("audiothreadleave"), nullptr);
  EXPECT_TRUE(device(w)->isPlaying());
}

// ---- quit

TEST_F(AudioQuit, ShutdownForgetsTheTypesAndASecondSetupBuildsThemAgain) {
  // The list object is made before the shutdown and kept across it, to show that it asks for the
  // current types each time instead of holding the old array.
  auto *list = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jaw_typelist")));
  t_symbol **names = nullptr;
  long before = 0, count = -1;
  object_method(list, gensym("gettypes"), &names, &before);
  ASSERT_EQ(null::liveTypes(), 1);
  jaudiowrapper_shutdown();
  EXPECT_EQ(null::liveTypes(), 0);
  object_method(list, gensym("gettypes"), &names, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  {
    TestConsole console;
    // Without types even "Null" is an unknown name; the console is there for the line this posts.
    EXPECT_EQ(make("Null"), nullptr);
  }
  jaudiowrapper_shutdown();  // a second time does nothing
  jaudiowrapper_setup();
  object_method(list, gensym("gettypes"), &names, &count);
  EXPECT_EQ(count, before);
  EXPECT_STREQ(names[count - 1]->s_name, "Null");
  // The setup after two shutdowns leaves one live type, not a second beside the first.
  EXPECT_EQ(null::liveTypes(), 1);
  EXPECT_NE(make("Null"), nullptr);
  object_free(list);
}

TEST_F(AudioQuit, AWrapperFreedAfterTheQuitTaskIsSafe) {
  t_object *w = started(48000, 64);
  ASSERT_NE(w, nullptr);
  object_method(w, gensym("sethardwarecallback"), reinterpret_cast<void *>(+[](void *) {}));
  ASSERT_TRUE(waitForBlocks(2));
  // The wrapper is still alive and playing at this point, so the shutdown has to take its device
  // away while the object stays valid.
  jaudiowrapper_shutdown();
  EXPECT_EQ(null::counters().closes.load(), 1) << "the live wrapper's device stopped first";
  EXPECT_EQ(device(w), nullptr);
  const long blocks = null::counters().blocks.load();
  EXPECT_EQ(deviceNames(w, 0), std::vector<std::string>{"None"});
  object_method(w, gensym("start"));
  // A block of 64 frames at 48000 lasts about 1.3 ms, so a device that did start would add some
  // fifteen blocks in this time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(null::counters().blocks.load(), blocks);
  object_free(w);
  // The wrapper was freed by hand, so it is dropped from the fixture's list and not freed again
  // there.
  made_.clear();
}

// ---- microphone permission

TEST_F(AudioPermission, LinuxNeverAsksOrWarns) {
  t_object *w = started(48000, 256);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(device(w)->isOpen());
  auto &auth = zel::platform::avauth::forTests();
  // Zero on both counters after a real start shows that opening a device needs no permission step
  // here.
  EXPECT_EQ(auth.requests.load(), 0);
  EXPECT_EQ(auth.warnings.load(), 0);
}

TEST_F(AudioPermission, RefusedAccessAsksOrWarnsAndTheDeviceStillOpens) {
  auto &auth = zel::platform::avauth::forTests();
  // Both flags are set before started, because the permission is looked at when the device starts.
  auth.refused = true;
  auth.neverAsked = true;
  TestConsole console;
  t_object *w = started(48000, 256);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(device(w)->isOpen());
  EXPECT_EQ(auth.requests.load(), 1);
  EXPECT_EQ(auth.warnings.load(), 0);
  object_method(w, gensym("stop"));
  // Access that is refused after having been asked for leads to a warning instead of another
  // request. The device opens either way.
  auth.neverAsked = false;
  object_method(w, gensym("start"));
  EXPECT_TRUE(device(w)->isOpen());
  EXPECT_EQ(auth.warnings.load(), 1);
  // The answer 1 adds no warning, while 0 adds one, which takes the count from 1 to 2.
  object_method(w, gensym("audiocaptureauth"), arg(1));
  EXPECT_EQ(auth.warnings.load(), 1);
  object_method(w, gensym("audiocaptureauth"), arg(0));
  EXPECT_EQ(auth.warnings.load(), 2);
}

}  // namespace
}  // namespace zel::test::audiowrapper
