// The audio power control in a real toolbar, with a mixer owner stand-in
// (class "mixerpatcherowner") in the extension store of a real top patcher.
#include <vector>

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
  std::vector<t_atom_long> *powers;  // the "audiopower" commands it got
};

t_class *g_ownerClass = nullptr;

t_zel_err audiopower(MixerOwner *o, t_symbol *, long argc, t_atom *argv, t_atom *) {
  o->powers->push_back(argc > 0 ? atom_getlong(argv) : -1);
  return KERR_NONE;
}

const juce::Colour audio(0xff30d0f0), localAudio(0xfff0a030);

class ToolbarAudioPower : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    static bool started = [] {
      jpatcher_initclass();
      t_class *c = class_new("mixerpatcherowner", nullptr, nullptr, sizeof(MixerOwner), nullptr, 0);
      class_addattr(c, attr_offset_new("started", gensym("long"), 0, nullptr, nullptr, offsetof(MixerOwner, started)));
      class_addattr(c, attr_offset_new("exclusivepatcher", gensym("long"), 0, nullptr, nullptr,
                                       offsetof(MixerOwner, exclusivepatcher)));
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
    gensym("#P")->s_thing = nullptr;
    top = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(top, nullptr);
    patcherForViews = top;
  }
  void TearDown() override {
    ControlTest::TearDown();
    if (top) object_obex_store(top, gensym("##mixerpatcherowner##"), nullptr);
    if (owner) object_free(owner);
    if (top) object_free(top);
  }
  // The top patcher gets its mixer owner before the window opens.
  MixerOwner *giveOwner() {
    owner = static_cast<MixerOwner *>(object_alloc(g_ownerClass));
    owner->powers = &powers;
    object_obex_store(top, gensym("##mixerpatcherowner##"), &owner->ob);
    return owner;
  }
  ToolbarAudioPowerComponent *open() {
    openWindow("ctlaudio");
    return controlOf<ToolbarAudioPowerComponent>(frame->getBottomToolbar(), "ctl_power");
  }
  // The centre of the icon's bar (black) and a corner of the icon (white).
  static juce::Colour bar(juce::Component &c) {
    return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(c.getWidth() / 2, c.getHeight() / 2 - 5);
  }
  static juce::Colour corner(juce::Component &c) {
    return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(c.getWidth() / 2 - 7, c.getHeight() / 2 - 7);
  }

  t_object *top = nullptr;
  MixerOwner *owner = nullptr;
  std::vector<t_atom_long> powers;
};

TEST_F(ToolbarAudioPower, AClickSwitchesTheAudioOfTheTopPatcherAndModifiersDoNothing) {
  MixerOwner *o = giveOwner();
  auto *c = open();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->hasIcon());
  const juce::Point<int> centre = c->getLocalBounds().getCentre();
  const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
  for (const juce::ModifierKeys mods : {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                        left.withFlags(juce::ModifierKeys::altModifier),
                                        left.withFlags(juce::ModifierKeys::superModifier)}) {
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
  object_attr_setlong(top, gensym("isolateaudio"), 0);
  o->exclusivepatcher = 1;
  EXPECT_EQ(bar(*c), localAudio);
  c->setEnabled(false);
  EXPECT_EQ(bar(*c), colours::disabledActive) << "disabled, in an active window";
}

TEST_F(ToolbarAudioPower, AStartedChangeRepaintsAndTheOwnersFreeIsForgotten) {
  MixerOwner *o = giveOwner();
  auto *c = open();
  ASSERT_NE(c, nullptr);
  PaintProbe probe(*c);
  ui::pump(250);
  const int before = probe.paints;
  object_attr_setlong(&o->ob, gensym("started"), 1);
  EXPECT_TRUE(ui::pumpUntil([&] { return probe.paints > before; }, 2000));
  auto *state = reinterpret_cast<t_toolbaraudiopower *>(c->getControlObject());
  ASSERT_EQ(state->owner, &o->ob);
  object_obex_store(top, gensym("##mixerpatcherowner##"), nullptr);
  object_free(o);
  owner = nullptr;
  EXPECT_EQ(state->owner, nullptr);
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

}  // namespace
}  // namespace zel::test::frame
