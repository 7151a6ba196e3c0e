// The play circle: the ring and icon it paints for a progress, the box's
// 15-second animation driven through the scheduler, clicks told to the
// component's owner, and a view closed while the animation runs.
#include <cmath>
#include <thread>

#include "dataview/playcircle.h"
#include "graphics/jgraphics_internal.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/ui_support.h"
#include "zel/clock.h"
#include "zel/host/method.h"
#include "zel/sched.h"

namespace zel::test::dataview {
namespace {

const juce::Colour kGrey(160, 160, 160);

// Looked up by name on each call, so the expected colour follows the current setting instead of a
// fixed value.
juce::Colour theme() {
  juce::Colour c;
  jcolor_getjucecolor(gensym("toolbar_enabled_off"), c);
  return c;
}

// The pixel under the ring's middle line at an angle clockwise from 12 o'clock.
juce::Colour ringAt(const juce::Image &img, const PlayCircleComponent::Geometry &g, double degrees) {
  const double a = degrees * juce::MathConstants<double>::pi / 180.0;
  // Sine goes with x and minus cosine with y, as y grows downwards: 0 degrees is the top, 90 the
  // right. For a size of 22, 0 degrees gives (11, 11 - 9.5), which is pixel (11, 1).
  return img.getPixelAt((int)std::floor(g.cx + g.rx * std::sin(a)), (int)std::floor(g.cy - g.ry * std::cos(a)));
}

using PlayCircleBox = UiBoxesTest;

struct RingCase {
  double progress;
  int size;
  double degrees;
  bool inTheme;  // else grey
};

// The filled part ends at progress * 360 degrees: 0.25 ends at 90, so 45 is in the theme colour
// and 135 is grey; 0.75 ends at 270. Progress 0 is the exception, with the whole ring in the theme
// colour, and 1.5 looks like a full ring.
TEST_F(PlayCircleBox, TheRingFillsClockwiseWithTheProgress) {
  ASSERT_NE(theme().getARGB(), kGrey.getARGB()) << "the colours must differ for the test to see anything";
  const RingCase cases[] = {
      {0, 22, 45, true},     {0, 22, 180, true},     {0, 22, 300, true},     {0.25, 22, 45, true},
      {0.25, 22, 135, false}, {0.25, 22, 180, false}, {0.25, 22, 300, false}, {1, 22, 180, true},
      {1, 22, 300, true},    {0.25, 40, 60, true},   {0.25, 40, 200, false}, {0.75, 40, 200, true},
      {0.75, 40, 300, false}, {1.5, 40, 300, true},
  };
  for (const RingCase &c : cases) {
    // Painting needs no owner, so null will do here.
    PlayCircleComponent comp(nullptr);
    comp.setSize(c.size, c.size);
    comp.setProgress(c.progress);
    const juce::Image img = comp.createComponentSnapshot(comp.getLocalBounds(), true, 1.0f);
    const auto g = PlayCircleComponent::geometryFor((float)c.size, (float)c.size);
    EXPECT_TRUE(near(ringAt(img, g, c.degrees), c.inTheme ? theme() : kGrey, 8))
        << "progress " << c.progress << " size " << c.size << " at " << c.degrees << " degrees";
  }
}

TEST_F(PlayCircleBox, GeometryOfA22By22Circle) {
  const auto g = PlayCircleComponent::geometryFor(22, 22);
  EXPECT_FLOAT_EQ(g.rx, 9.5f);
  EXPECT_FLOAT_EQ(g.ry, 9.5f);
  EXPECT_FLOAT_EQ(g.cx, 11);
  EXPECT_FLOAT_EQ(g.cy, 11);
  // The icon is centred in the circle: 7.66 + 6.68 / 2 = 11 and 7 + 8 / 2 = 11.
  EXPECT_NEAR(g.icon.getX(), 7.66, 1e-4);
  EXPECT_NEAR(g.icon.getY(), 7, 1e-4);
  EXPECT_NEAR(g.icon.getWidth(), 6.68, 1e-4);
  EXPECT_NEAR(g.icon.getHeight(), 8, 1e-4);
  const auto triangle = PlayCircleComponent::iconPath(g.icon, false).getBounds();
  EXPECT_NEAR(triangle.getX(), 8.328, 1e-3);
  EXPECT_NEAR(triangle.getRight(), 14.34, 1e-3);
  const juce::Path bars = PlayCircleComponent::iconPath(g.icon, true);
  // Bars 2.672 wide at 7.66 and 11.668, with the gap between them.
  EXPECT_NEAR(bars.getBounds().getX(), 7.66, 1e-3);
  EXPECT_NEAR(bars.getBounds().getRight(), 11.668 + 2.672, 1e-3);
  // Probes both sides of the gap. The left bar ends at 7.66 + 2.672 = 10.332, so 10.26 is inside
  // and 10.41 outside; the right one starts at 11.668, so 11.618 is outside and 11.718 inside.
  EXPECT_TRUE(bars.contains(7.66f + 2.6f, 11));
  EXPECT_FALSE(bars.contains(7.66f + 2.75f, 11));
  EXPECT_FALSE(bars.contains(11.668f - 0.05f, 11));
  EXPECT_TRUE(bars.contains(11.668f + 0.05f, 11));
}

// The owner of a component outside any box: what the clicks told it.
struct Owner {
  // First member, so that the component can treat the Owner as a plain t_object.
  t_object ob;
  std::vector<std::string> *log;
  juce::Component *component;
};

// There is no constructor: the test allocates the object itself and must set log before the first
// click, because both methods write through it unchecked.
t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("playcircleowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x, t_symbol *name, juce::Component *c) {
                      x->log->push_back(std::string("resume ") + name->s_name);
                      x->component = c;
                    }),
                    "resume", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x) { x->log->push_back("pause"); }), "pause", atomtype_cant, 0);
    return k;
  }();
  return c;
}

TEST_F(PlayCircleBox, AClickTellsTheOwnerResumeWithTheNameAndComponentThenPause) {
  std::vector<std::string> said;
  auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
  owner->log = &said;
  {
    // The inner scope destroys the component before the owner it points to is freed.
    PlayCircleComponent comp(&owner->ob);
    comp.setName("preview");
    ui::showOnDesktop(comp, {100, 100, 22, 22});
    ui::click(comp, {11, 11});
    EXPECT_TRUE(comp.isPlaying());
    ui::click(comp, {11, 11});
    EXPECT_FALSE(comp.isPlaying());
    EXPECT_EQ(said, (std::vector<std::string>{"resume preview", "pause"}));
    EXPECT_EQ(owner->component, &comp);
  }
  freeobject(&owner->ob);
}

// Plays the scheduler by hand: time moves when ticks() or idle() polls it, so 15 seconds of
// animation need no real waiting.
class Animation : public PlayCircleBox {
 protected:
  void send(t_object *b, long n) { object_method_long(b, gensym("int"), n, nullptr); }
  // Scheduler time in steps of 10 ms until the clock has ticked n times
  // (each tick moves the progress), the main thread's queue after each.
  void ticks(t_object *b, int n) {
    auto *x = reinterpret_cast<t_playcircle *>(b);
    double t = 0;
    clock_getftime(&t);
    // Never steps back: the time reached by earlier calls is kept if it is ahead of the clock.
    now = std::max(now, t);
    for (int i = 0; i < n; ++i) {
      const double before = x->progress;
      // A tick is due every 15000 / 150 = 100 ms, about ten steps. The limit of 30 ends the loop
      // when the clock is stopped and the progress no longer changes.
      for (int step = 0; step < 30 && x->progress == before; ++step) {
        now += 10;
        sched_takepoll(1, now);
      }
      drain();
    }
  }
  // Scheduler time runs on for that long.
  void idle(double ms) {
    // Unlike ticks(), it doesn't watch the progress, which lets a test show that a stopped
    // animation stays where it is.
    for (double end = now + ms; now < end;) {
      now += 10;
      sched_takepoll(1, now);
    }
    drain();
  }
  double now = 0;
};

TEST_F(Animation, StartStopContinueAndTheEnd) {
  t_object *b = box(R"({"zelclass":"playcircle","patching_rect":[20,20,44,44]})");
  ASSERT_NE(b, nullptr);
  auto *x = reinterpret_cast<t_playcircle *>(b);
  t_object *pv = show();
  ASSERT_NE(x->component.getComponent(), nullptr);
  PlayCircleComponent &comp = *x->component.getComponent();
  EXPECT_EQ(comp.getWidth(), 44);
  EXPECT_EQ(x->attachedview, pv) << "attached while visible";

  send(b, 1);
  EXPECT_TRUE(comp.isPlaying());
  ticks(b, 75);
  // 75 of 150 ticks.
  EXPECT_NEAR(comp.getProgress(), 0.5, 1e-9);
  // Stopped midway, the progress stays and the next start continues.
  send(b, 0);
  EXPECT_FALSE(comp.isPlaying());
  EXPECT_EQ(clock_isset_nolock(x->clock), 0);
  idle(1000);
  EXPECT_NEAR(comp.getProgress(), 0.5, 1e-9);
  send(b, 1);
  ticks(b, 1);
  EXPECT_NEAR(comp.getProgress(), 0.5 + 1.0 / 150, 1e-9);
  // The end: 150 ticks in all stop the clock and show the play triangle.
  ticks(b, 74);
  // Compared exactly, unlike the sums before it: after 75 + 1 + 74 ticks the progress must be 1.0
  // itself, not a rounded sum close to it.
  EXPECT_EQ(comp.getProgress(), 1.0);
  EXPECT_FALSE(comp.isPlaying());
  EXPECT_EQ(clock_isset_nolock(x->clock), 0);
  settle();
  // Between the pause bars the triangle is drawn.
  const auto g = PlayCircleComponent::geometryFor(44, 44);
  // The middle of the icon is empty between the bars but filled in the triangle, so this one pixel
  // tells the two icons apart.
  const int gapX = (int)(g.icon.getX() + g.icon.getWidth() * 0.5f), midY = (int)g.cy;
  EXPECT_TRUE(near(ui::snapshot(comp).getPixelAt(gapX, midY), theme(), 8));
  ui::saveSnapshotIfAsked(*comp.getTopLevelComponent(), "playcircle_end");

  // A start after the end begins again at 0.
  send(b, 1);
  EXPECT_TRUE(comp.isPlaying());
  ticks(b, 1);
  EXPECT_NEAR(comp.getProgress(), 1.0 / 150, 1e-9);
  settle();
  EXPECT_FALSE(near(ui::snapshot(comp).getPixelAt(gapX, midY), theme(), 8)) << "the gap between the bars";
  // Stops the clock so that it isn't left running at the end of the test.
  send(b, 0);
}

TEST_F(Animation, AViewClosedWhileTheAnimationRunsIsForgotten) {
  t_object *b = box(R"({"zelclass":"playcircle"})");
  ASSERT_NE(b, nullptr);
  auto *x = reinterpret_cast<t_playcircle *>(b);
  t_object *pv = show();
  ASSERT_NE(x->component.getComponent(), nullptr);
  EXPECT_EQ(x->component->getWidth(), 22) << "the default size";
  send(b, 1);
  ticks(b, 5);
  closeView(pv);
  EXPECT_EQ(x->attachedview, nullptr);
  // The box's reference turns null when the component is deleted, which is why later code has to
  // test it before use.
  EXPECT_EQ(x->component.getComponent(), nullptr) << "the view deleted its component";
  // Works without a component because ticks() watches the progress kept in the box.
  ticks(b, 5);
  EXPECT_NEAR(x->progress, 10.0 / 150, 1e-9) << "the clock runs on without a view";
  // A new view takes the animation up.
  t_object *again = show();
  EXPECT_EQ(x->attachedview, again);
  ticks(b, 1);
  ASSERT_NE(x->component.getComponent(), nullptr);
  // 5 ticks before closing, 5 without a view and 1 now; the new component starts from the box's
  // count, not from 0.
  EXPECT_NEAR(x->component->getProgress(), 11.0 / 150, 1e-9);
  send(b, 0);
}

TEST_F(Animation, ANumberFromAnotherThreadReachesTheComponentOnTheMainThread) {
  t_object *b = box(R"({"zelclass":"playcircle"})");
  ASSERT_NE(b, nullptr);
  auto *x = reinterpret_cast<t_playcircle *>(b);
  show();
  ASSERT_NE(x->component.getComponent(), nullptr);
  // Joined at once, so the message has been fully handled on the other thread before the next
  // check.
  std::thread([b] { object_method_long(b, gensym("int"), 1, nullptr); }).join();
  EXPECT_FALSE(x->component->isPlaying()) << "not from that thread";
  // Runs the main thread's queue, where the change to the component was waiting.
  drain();
  EXPECT_TRUE(x->component->isPlaying());
  ticks(b, 1);
  EXPECT_NEAR(x->progress, 1.0 / 150, 1e-9);
  send(b, 0);
}

TEST_F(PlayCircleBox, NoBoxWithoutADictionary) {
  // With no arguments there is no dictionary to build a box from, and creation returns null.
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("playcircle"), 0, nullptr), nullptr);
}

}  // namespace
}  // namespace zel::test::dataview
