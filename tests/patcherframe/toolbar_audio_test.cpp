// The audio power and output meter controls in real toolbars, with a mixer
// owner stand-in (class "mixerpatcherowner") in the extension store of a
// real top patcher and stand-ins of the audio framework's mixer classes.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "patcherframe/ToolbarMeterSliderComponent.h"

#include "patcherframe/ToolbarAudioPowerComponent.h"
#include "tests/patcherframe/control_testing.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object_attr.h"

namespace zel::test::frame {
namespace {

struct MixerOwner {
  t_object ob;
  t_atom_long started, exclusivepatcher;
  t_symbol *uniquename;
  std::vector<t_atom_long> *powers;  // the "audiopower" commands it got
};

t_class *g_ownerClass = nullptr;

// A command without arguments is logged as -1, so it can't pass for on (1) or off (0) when a test
// compares the list.
t_zel_err audiopower(MixerOwner *o, t_symbol *, long argc, t_atom *argv, t_atom *) {
  o->powers->push_back(argc > 0 ? atom_getlong(argv) : -1);
  return KERR_NONE;
}

// Two colours that differ from each other, so that one pixel tells which of them the control
// chose. SetUp stores them under the names the toolbar looks up.
const juce::Colour audio(0xff30d0f0), localAudio(0xfff0a030);

class ToolbarAudioPower : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The static's initializer runs once per process: the first test registers the class and later
    // ones, the meter tests included, reuse it.
    static bool started = [] {
      jpatcher_initclass();
      t_class *c = class_new("mixerpatcherowner", nullptr, nullptr, sizeof(MixerOwner), nullptr, 0);
      // The attributes read the struct's fields by offset. A test can write o->started silently,
      // or set it by attribute name when the control has to hear of the change.
      class_addattr(c, attr_offset_new("started", gensym("long"), 0, nullptr, nullptr, offsetof(MixerOwner, started)));
      class_addattr(c, attr_offset_new("exclusivepatcher", gensym("long"), 0, nullptr, nullptr,
                                       offsetof(MixerOwner, exclusivepatcher)));
      class_addattr(c, attr_offset_new("uniquename", gensym("symbol"), 0, nullptr, nullptr,
                                       offsetof(MixerOwner, uniquename)));
      class_addcommand(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(audiopower)), nullptr, nullptr,
                       "audiopower");
      class_register(gensym("nobox"), c);
      g_ownerClass = c;
      return true;
    }();
    (void)started;
    for (auto [name, c] : {std::pair<const char *, juce::Colour>{"audiocolor", audio}, {"local_audiocolor", localAudio}}) {
      const t_jrgba a{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), 1.0};
      jcolor_new(gensym(name), &a, nullptr, 0, nullptr, nullptr, nullptr);
    }
    // Unbinds "#P" before the patcher is made, so that it can't pick up something an earlier test
    // left bound there.
    gensym("#P")->s_thing = nullptr;
    top = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(top, nullptr);
    patcherForViews = top;
  }
  // The base cleanup goes first, then the owner while the patcher that stores it still exists,
  // then the patcher. Both pointers are checked because gtest runs TearDown after a failed ASSERT
  // in SetUp too, and because a test that frees the owner itself sets it to null.
  void TearDown() override {
    ControlTest::TearDown();
    // The extension store owns the mixer owner: storing nothing frees it.
    if (top && owner) object_obex_store(top, gensym("##mixerpatcherowner##"), nullptr);
    if (top) object_free(top);
  }
  // The top patcher gets its mixer owner before the window opens.
  MixerOwner *giveOwner() {
    // The store takes ownership, so the returned pointer is only borrowed. started and
    // exclusivepatcher are not set here; the tests count on both beginning at 0. The name "u1"
    // comes back in the mixer object names that the meter builds.
    owner = static_cast<MixerOwner *>(object_alloc(g_ownerClass));
    owner->powers = &powers;
    owner->uniquename = gensym("u1");
    object_obex_store(top, gensym("##mixerpatcherowner##"), &owner->ob);
    return owner;
  }
  ToolbarAudioPowerComponent *open() {
    openWindow("ctlaudio");
    return controlOf<ToolbarAudioPowerComponent>(frame->getBottomToolbar(), "ctl_power");
  }
  // The centre of the icon's bar (black) and a corner of the icon (white).
  static juce::Colour bar(juce::Component &c) {
    // Each call paints the control anew, so a field changed just before shows without waiting for
    // a repaint. For a control of 34 by 34 the pixel read is (17, 12).
    return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(c.getWidth() / 2, c.getHeight() / 2 - 5);
  }
  static juce::Colour corner(juce::Component &c) {
    return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(c.getWidth() / 2 - 7, c.getHeight() / 2 - 7);
  }

  t_object *top = nullptr;
  MixerOwner *owner = nullptr;
  // The owner writes here through a pointer, so it must not outlive the fixture.
  std::vector<t_atom_long> powers;
};

TEST_F(ToolbarAudioPower, AClickSwitchesTheAudioOfTheTopPatcherAndModifiersDoNothing) {
  MixerOwner *o = giveOwner();
  auto *c = open();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->hasIcon());
  const juce::Point<int> centre = c->getLocalBounds().getCentre();
  const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
  // Right button, alt with left, and super with left: each must be ignored.
  for (const juce::ModifierKeys mods : {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                        left.withFlags(juce::ModifierKeys::altModifier),
                                        left.withFlags(juce::ModifierKeys::superModifier)}) {
    // JUCE also keeps the modifiers in a global. It is set to match the event for code that reads
    // it instead, and reset at once so that the plain clicks below start without modifiers.
    juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    ui::click(*c, centre, mods);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  }
  EXPECT_TRUE(powers.empty());
  ui::click(*c, centre);
  o->started = 1;
  ui::click(*c, centre);
  EXPECT_EQ(powers, (std::vector<t_atom_long>{1, 0})) << "on when stopped, off when started";
}

TEST_F(ToolbarAudioPower, TheIconShowsTheAudioTheLocalAudioOrTheOffColour) {
  MixerOwner *o = giveOwner();
  auto *c = open();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(bar(*c), colours::off) << "stopped";
  EXPECT_EQ(corner(*c), colours::background);
  o->started = 1;
  EXPECT_EQ(bar(*c), audio);
  object_attr_setlong(top, gensym("isolateaudio"), 1);
  EXPECT_EQ(bar(*c), localAudio) << "the top patcher isolates its audio; the owner is not exclusive";
  // Isolation is taken back first, so that the owner's exclusive flag alone has to give the local
  // colour.
  object_attr_setlong(top, gensym("isolateaudio"), 0);
  o->exclusivepatcher = 1;
  EXPECT_EQ(bar(*c), localAudio);
  // The owner is still started and exclusive here, so this shows that being disabled wins over
  // both audio colours.
  c->setEnabled(false);
  EXPECT_EQ(bar(*c), colours::disabledActive) << "disabled, in an active window";
}

TEST_F(ToolbarAudioPower, AStartedChangeRepaintsAndTheOwnersFreeIsForgotten) {
  MixerOwner *o = giveOwner();
  auto *c = open();
  ASSERT_NE(c, nullptr);
  PaintProbe probe(*c);
  // Lets the paints from opening the window run out, so that the count taken next rises only for
  // the change under test.
  ui::pump(250);
  const int before = probe.paints;
  // Set as an attribute because a plain write to the field would notify nobody and no repaint
  // would follow.
  object_attr_setlong(&o->ob, gensym("started"), 1);
  EXPECT_TRUE(ui::pumpUntil([&] { return probe.paints > before; }, 2000));
  auto *state = reinterpret_cast<t_toolbaraudiopower *>(c->getControlObject());
  ASSERT_EQ(state->owner, &o->ob);
  object_obex_store(top, gensym("##mixerpatcherowner##"), nullptr);  // frees it
  // Keeps TearDown from clearing the store a second time for an owner that is already gone.
  owner = nullptr;
  EXPECT_EQ(state->owner, nullptr);
  // With a stale owner pointer in the control, this click would reach freed memory.
  ui::click(*c, c->getLocalBounds().getCentre());
  EXPECT_EQ(bar(*c), colours::off) << "without an owner: the off colour";
}

TEST_F(ToolbarAudioPower, WithoutAMixerOwnerAClickDoesNothing) {
  auto *c = open();
  ASSERT_NE(c, nullptr);
  ui::click(*c, c->getLocalBounds().getCentre());
  EXPECT_TRUE(powers.empty());
  EXPECT_EQ(bar(*c), colours::off);
}

//==============================================================================
TEST(ToolbarMeterLaw, TheKnobAndTheLevelsFollowTheGainLaw) {
  // Knob 100 must give 1.0 without rounding error, hence EXPECT_EQ. The top, 127, is +10 dB:
  // 10^(10/20) = 3.1623.
  EXPECT_EQ(toolbarmeter_gainforknob(100), 1.0) << "unity, exactly";
  EXPECT_NEAR(toolbarmeter_gainforknob(127), 3.1623, 1e-4) << "+10 dB";
  EXPECT_EQ(toolbarmeter_gainforknob(0), 0.0);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Row {
    double value;
    int knob, level;  // the knob of a gain of that value, the level of a peak of that many dB
  };
  // One number serves as a gain and as decibels. Gain 0.5 is about -6 dB and gives knob 86, and a
  // peak of -6.0 dB gives level 86 too, so knob and meter share a scale below unity. 1e300 dB is
  // finite and is clamped to 127, while infinity counts as no signal and gives 0.
  for (const Row r : {Row{1.0, 100, 106}, Row{0.5, 86, 105}, Row{0.0, 0, 100}, Row{-1.0, 0, 97},
                      Row{nan, 0, 0}, Row{inf, 0, 0}, Row{-inf, 0, 0}, Row{-200.0, 0, 0}, Row{-6.0, 0, 86},
                      Row{30.0, 127, 127}, Row{1e300, 0, 127}}) {
    SCOPED_TRACE(r.value);
    if (r.value > 0 && r.value <= 1) EXPECT_EQ(toolbarmeter_knobforgain(r.value), r.knob);
    // Written as !(value > 0) because that is true for NaN as well, which value <= 0 would let
    // through.
    if (!(r.value > 0) || !std::isfinite(r.value)) EXPECT_EQ(toolbarmeter_knobforgain(r.value), 0);
    EXPECT_EQ(toolbarmeter_levelfordb(r.value), r.level);
  }
  EXPECT_EQ(toolbarmeter_levelfordb(0.0), 100) << "0 dB";
  // The step comes with the sign, not the size: exactly 0 dB gives 100, and 0.01 dB already gives
  // 100 + 4.
  EXPECT_EQ(toolbarmeter_levelfordb(0.01), 104) << "any peak above 0 dB: 4 more";
}

// The meter's columns outside any window: the inactive colours.
TEST_F(ToolbarAudioPower, AMeterColumnHasEightSegmentsWithLinesBelowTheZeroDbMark) {
  ToolbarMeterSliderComponent meter(nullptr, nullptr, nullptr);
  meter.setSize(34, 34);
  meter.setLevels(127, 0);
  const juce::Image image = meter.createComponentSnapshot(meter.getLocalBounds());
  const int x = 34 / 2 - 9 + 3;  // inside the left column
  const juce::Colour fill = colours::disabledInactive, line = colours::backgroundInactive;
  const juce::Colour high = audio.brighter(0.65f);
  int lit = 0;
  // Samples y = 2, 6, 10 up to 30, one pixel in each segment of 4. Anything but the fill counts as
  // lit, so the samples keep off the segments' first rows, where a line would count too.
  for (int i = 0; i < 8; ++i)
    if (image.getPixelAt(x, 4 * i + 2) != fill) ++lit;
  EXPECT_EQ(lit, 8) << "32 pixels: eight segments, all lit at 127";
  EXPECT_EQ(image.getPixelAt(x, 1), high) << "above the 0 dB mark, no line";
  // y 4 is the first row of the second segment and still has no line; the first rows at and below
  // y 8 do.
  EXPECT_EQ(image.getPixelAt(x, 4), high);
  EXPECT_EQ(image.getPixelAt(x, 8), line) << "below the mark, each segment's line";
  EXPECT_EQ(image.getPixelAt(x, 9), audio);
  // 34 / 4 is 8 whole segments, or 32 pixels, so rows 32 and 33 stay unpainted. By the same
  // division a height of 3 gives no segment at all.
  EXPECT_EQ(image.getPixelAt(x, 32).getAlpha(), 0) << "the columns end at a multiple of 4";
  EXPECT_EQ(image.getPixelAt(34 / 2 + 2 + 3, 9), fill) << "the right column at 0 stays unlit";
  meter.setSize(34, 3);
  const juce::Image tiny = meter.createComponentSnapshot(meter.getLocalBounds());
  for (int y = 0; y < 3; ++y) EXPECT_EQ(tiny.getPixelAt(x, y).getAlpha(), 0) << "below 4 pixels nothing";
}

struct MixerObject {
  t_object ob;
  double gain;
  double peaks[2];
  // How many entries of peaks the "peakvalue" attribute reports; lowering it to 1 hides the right
  // channel's peak.
  t_atom_long peakcount;
};

// The arrays are indexed like kMixerNames and by the K of the templates below. gain and meter
// point to the latest live object of their class, or are null.
struct MixerLog {
  int made[3] = {0, 0, 0}, freed[3] = {0, 0, 0};
  std::vector<std::string> lines;
  MixerObject *gain = nullptr, *meter = nullptr;
};
MixerLog g_mixer;
t_class *g_mixerClasses[3] = {nullptr, nullptr, nullptr};
const char *const kMixerNames[3] = {"mixer_global", "mixer_gaincontrol", "mixer_audiometer"};

template <int K>
void *mixerNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<MixerObject *>(object_alloc(g_mixerClasses[K]));
  ++g_mixer.made[K];
  std::string line = std::string(kMixerNames[K]) + " made";
  for (long i = 0; i < argc; ++i) line += std::string(" ") + atom_getsym(argv + i)->s_name;
  g_mixer.lines.push_back(line);
  x->gain = 1.0;
  // -200 dB reads as level 0, so a new meter is dark until a test writes peaks. The gain of 1.0
  // puts the knob at 100.
  x->peaks[0] = x->peaks[1] = -200;
  if (K == 1) g_mixer.gain = x;
  if (K == 2) g_mixer.meter = x;
  return x;
}
template <int K>
void mixerFree(MixerObject *x) {
  ++g_mixer.freed[K];
  // Cleared only if it still points to this object: when a rebuild makes the new object before
  // freeing the old one, the newer pointer has to survive.
  if (g_mixer.gain == x) g_mixer.gain = nullptr;
  if (g_mixer.meter == x) g_mixer.meter = nullptr;
}
template <int K>
void mixerPatcher(MixerObject *, t_symbol *, long argc, t_atom *argv) {
  std::string line = std::string(kMixerNames[K]) + " patcher";
  for (long i = 0; i < argc; ++i) line += std::string(" ") + atom_getsym(argv + i)->s_name;
  g_mixer.lines.push_back(line);
}

template <int K>
void makeMixerClass() {
  // The cast drops the signature, so the compiler can't check that a function's parameters fit the
  // argument types given at registration.
  auto as = [](auto f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); };
  t_class *c = class_new(kMixerNames[K], as(mixerNew<K>), as(mixerFree<K>), sizeof(MixerObject), nullptr,
                         atomtype_gimme, 0);
  class_addmethod(c, as(mixerPatcher<K>), "patcher", atomtype_gimme, 0);
  class_addattr(c, attr_offset_new("gain", gensym("float64"), 0, nullptr, nullptr, offsetof(MixerObject, gain)));
  class_addattr(c, attr_offset_array_new("peakvalue", gensym("float64"), 2, 0, nullptr, nullptr,
                                         offsetof(MixerObject, peakcount), offsetof(MixerObject, peaks)));
  class_register(gensym("nobox"), c);
  g_mixerClasses[K] = c;
}

class ToolbarMeter : public ToolbarAudioPower {
 protected:
  void SetUp() override {
    ToolbarAudioPower::SetUp();
    if (!g_mixerClasses[0]) {
      makeMixerClass<0>();
      makeMixerClass<1>();
      makeMixerClass<2>();
    }
    // Starts from a clean log, because objects freed while an earlier test was torn down were
    // still counted in it.
    g_mixer = MixerLog();
  }
  ToolbarMeterSliderComponent *openMeter() {
    giveOwner();
    openWindow("ctlmeter");
    return controlOf<ToolbarMeterSliderComponent>(frame->getBottomToolbar(), "ctl_meter");
  }
};

TEST_F(ToolbarMeter, TheMeterMakesItsMixerObjectsOnceAndFreesThemWithItself) {
  auto *c = openMeter();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isFollowing());
  // The order counts: the gain control exists, named after the owner's "u1", before mixer_global
  // is told to use it, and the meter is bound to the same output last.
  EXPECT_EQ(g_mixer.lines, (std::vector<std::string>{
                               "mixer_global made", "mixer_gaincontrol made u1.OutputGain",
                               "mixer_global patcher u1 audiooutput Output gaincontrol u1.OutputGain",
                               "mixer_audiometer made", "mixer_audiometer patcher u1 audiooutput Output"}));
  EXPECT_EQ(c->getValue(), 100) << "the gain control's unity gain";
  c->setEnabled(false);
  c->setEnabled(true);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(g_mixer.made[k], 1) << kMixerNames[k] << " once";
  // Rebuilds the toolbar and its controls, so c must not be used after this call. One freed and
  // two made of each class proves that nothing leaked or was shared.
  frame->getBottomToolbar()->toolbarChanged();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(g_mixer.freed[k], 1) << kMixerNames[k];
    EXPECT_EQ(g_mixer.made[k], 2) << kMixerNames[k];
  }
}

TEST_F(ToolbarMeter, TheLevelsFollowThePeaksAndTheKnobFollowsTheGain) {
  auto *c = openMeter();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(g_mixer.meter, nullptr);
  g_mixer.meter->peaks[0] = 0.0;
  g_mixer.meter->peaks[1] = -6.0;
  g_mixer.meter->peakcount = 2;
  // The peaks are written straight to memory with no notification, so the control has to poll for
  // them and the test has to wait. The gain below is set as an attribute and is checked at once.
  EXPECT_TRUE(ui::pumpUntil([c] { return c->getLeftLevel() == 100 && c->getRightLevel() == 86; }, 2000));
  g_mixer.meter->peakcount = 1;
  EXPECT_TRUE(ui::pumpUntil([c] { return c->getRightLevel() == 0; }, 2000)) << "no second atom: -200 dB";
  ASSERT_NE(g_mixer.gain, nullptr);
  object_attr_setfloat(&g_mixer.gain->ob, gensym("gain"), 0.5);
  EXPECT_EQ(c->getValue(), 86);
  object_attr_setfloat(&g_mixer.gain->ob, gensym("gain"), std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(c->getValue(), 0) << "a gain that is no number is 0";
}

TEST_F(ToolbarMeter, ADragSetsTheGainAndADoubleOrAltClickSetsUnity) {
  auto *c = openMeter();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(g_mixer.gain, nullptr);
  const int h = c->getHeight();
  struct Row {
    int y, value;
  };
  // The knob's travel runs from y = 8 (127) to h - 8 (0), and presses beyond either end are
  // clamped. Halfway is 63.5, cut to 63.
  for (const Row r : {Row{8, 127}, Row{0, 127}, Row{h - 8, 0}, Row{h, 0}, Row{8 + (h - 16) / 2, 63}}) {
    SCOPED_TRACE(r.y);
    ui::mouseDown(*c, {20, r.y});
    ui::mouseUp(*c, {20, r.y});
    EXPECT_EQ(c->getValue(), r.value);
    EXPECT_DOUBLE_EQ(g_mixer.gain->gain, toolbarmeter_gainforknob(r.value));
    ui::pump(600);  // no double click
  }
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
  // A plain press at y 10 would land well above 100 (about 112 at a height of 34), so a value of
  // 100 can only come from the unity shortcut. The same holds for the double click below.
  ui::click(*c, {20, 10}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  EXPECT_EQ(c->getValue(), 100);
  EXPECT_EQ(g_mixer.gain->gain, 1.0);
  ui::pump(600);
  ui::click(*c, {20, 10});
  ui::click(*c, {20, 10});
  EXPECT_EQ(c->getValue(), 100) << "a double click";
  ui::click(*c, {20, 10}, juce::ModifierKeys::rightButtonModifier);
  EXPECT_EQ(c->getValue(), 100) << "the right button does nothing";
}

}  // namespace
}  // namespace zel::test::frame
