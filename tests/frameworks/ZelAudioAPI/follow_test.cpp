// Values the device runs at instead of the asked ones: followed once, kept
// for the next start, and a device that never takes them stops audio with
// one error instead of restarting for ever.

#include <algorithm>

#include "tests/frameworks/ZelAudioAPI/audio_testing.h"

namespace zel::test::audio {
namespace {

using Follow = AudioTest;

struct FollowCase {
  const char *attr;        // the asked value's attribute
  const char *setter;      // the wrapper method that asks for it
  t_atom_long asked, device;
};

const FollowCase kFollowCases[] = {
    {"sr", "setsamplerate", 44100, 48000},
    {"vs", "setvectorsize", 512, 256},
};

// Makes the device run at c.device whatever it is asked for, so asking for that very value is the
// one way to reach agreement. The lambdas copy the value because the model outlives this call.
void runAt(const FollowCase &c) {
  // Comparing with a std::string compares the text; two char pointers would compare addresses.
  if (c.attr == std::string("sr"))
    model().rate = [v = c.device](double) { return static_cast<double>(v); };
  else
    model().size = [v = c.device](long) { return static_cast<long>(v); };
}

// Counts whole entries, so the argument must match as well: "setsamplerate 48000" does not count
// "setsamplerate 44100".
long countOf(const std::vector<std::string> &calls, const std::string &call) {
  return static_cast<long>(std::count(calls.begin(), calls.end(), call));
}

TEST_F(Follow, ADeviceAtAnotherValueIsAskedForItsOwnAndTheNextStartKeepsIt) {
  for (const FollowCase &c : kFollowCases) {
    SCOPED_TRACE(c.attr);
    // runAt() replaces just one of the model's two functions, so without this the "vs" case would
    // still run at the rate set by the "sr" case.
    resetDevice();
    clearRecording();
    setLong(c.attr, c.asked);
    runAt(c);
    setState(1);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(object_attr_getlong(dsp(), gensym(c.attr)), c.device);
    const std::string askOwn = std::string(c.setter) + " " + std::to_string(c.device);
    Recording r = recording();
    // The search for the device's own value begins at the first "start", because only an ask after
    // it is a reaction to what the device reported.
    auto start = std::find(r.calls.begin(), r.calls.end(), "start");
    ASSERT_NE(start, r.calls.end());
    EXPECT_NE(std::find(start, r.calls.end(), askOwn), r.calls.end()) << "not asked after the start";
    EXPECT_TRUE(waitForBlocks(2));
    setState(0);
    // From here the calls belong to the second start alone. One ask in total means the followed
    // value was used from the outset, with no second round.
    clearRecording();
    setState(1);
    EXPECT_EQ(state(), 1);
    r = recording();
    EXPECT_EQ(countOf(r.calls, askOwn), 1) << "the next start asks the followed value once, before starting";
    EXPECT_TRUE(waitForBlocks(2));
    setState(0);
    // Following has changed the attribute to the device's value, so the asked one is put back
    // before the next case.
    setLong(c.attr, c.asked);
  }
}

TEST_F(Follow, GetsrAnswersTheFollowedRateWhileRunning) {
  // The model ignores the asked rate, so 48000 can only be the rate the device really runs at.
  model().rate = [](double) { return 48000.0; };
  setState(1);
  double rate = 0;
  object_method(dsp(), gensym("getsr"), &rate);
  EXPECT_EQ(rate, 48000);
}

TEST_F(Follow, AReportWhileRunningRestartsTheDeviceAtThatValue) {
  setState(1);
  ASSERT_TRUE(waitForBlocks(1));
  clearRecording();
  t_atom a;
  atom_setlong(&a, 88200);
  // The same typed message that the test device sends when it runs at another rate, sent here from
  // outside a start.
  object_method_typed(dsp(), gensym("sr"), 1, &a, nullptr);
  EXPECT_EQ(state(), 1);
  EXPECT_EQ(object_attr_getlong(dsp(), gensym("sr")), 88200);
  const Recording r = recording();
  EXPECT_EQ(countOf(r.calls, "stop"), 1);
  EXPECT_EQ(countOf(r.calls, "setsamplerate 88200"), 1);
  EXPECT_EQ(r.calls.back(), "start");
}

// Each asked value makes the device run at the other one.
TEST_F(Follow, ADeviceThatNeverTakesTheAskedValueStopsWithOneError) {
  struct Case {
    const char *attr;
    t_atom_long a, b;
    const char *setter;
  };
  const Case cases[] = {{"sr", 44100, 48000, "setsamplerate"}, {"vs", 512, 256, "setvectorsize"}};
  // The model swaps the two values: asked for 44100 it runs at 48000, asked for 48000 it runs at
  // 44100. Following therefore never settles, and the start has to give up after the second ask.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attr);
    resetDevice();
    clearRecording();
    if (c.attr == std::string("sr"))
      model().rate = [c](double asked) { return asked == c.a ? double(c.b) : double(c.a); };
    else
      model().size = [c](long asked) { return asked == c.a ? long(c.b) : long(c.a); };
    setLong(c.attr, c.a);
    ThreadConsole console;
    setState(1);
    EXPECT_EQ(state(), 0);
    const auto texts = console.texts();
    ASSERT_EQ(texts.size(), 1u);
    // The one error has to name both the asked value and the one the device ran at.
    EXPECT_NE(texts[0].first.find(std::to_string(c.a)), std::string::npos) << texts[0].first;
    EXPECT_NE(texts[0].first.find(std::to_string(c.b)), std::string::npos) << texts[0].first;
    const Recording r = recording();
    long asks = 0;
    // rfind() from position 0 finds the text only at the very start, so this adds one for each
    // call that begins with the setter's name, whatever its argument.
    for (const std::string &call : r.calls) asks += call.rfind(c.setter, 0) == 0;
    EXPECT_LE(asks, 2) << "asked the first value and the device's own once";
    EXPECT_EQ(r.calls.back(), "stop");
    // No block may run within about 150 ms, which shows that the device is really stopped and not
    // merely reported as off.
    EXPECT_FALSE(waitForBlocks(1, 150));
    setLong(c.attr, c.a);
  }
}

}  // namespace
}  // namespace zel::test::audio
