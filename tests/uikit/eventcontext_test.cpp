// Event contexts of the patched JUCE: the listener list's rules and the
// contexts raised around the events JUCE dispatches, with type, data and
// nesting depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/ui_support.h"

namespace {

using Type = juce::EventContextListener::EventContextType;
namespace ui = zel::test::ui;

// One notification as it was received. An end brings nothing but a depth, so its type is stored as
// -1 and its data as null; searches therefore test begin first.
struct Entry {
  bool begin;
  int type;
  void *data;
  int depth;
};

class Recorder : public juce::EventContextListener {
 public:
  void eventContextBegin(EventContextType type, void *data, int depth) override {
    entries.push_back({true, (int)type, data, depth});
    // Called after the entry is stored, so a listener that removes itself from inside onBegin
    // still has its own begin on record.
    if (onBegin) onBegin();
  }
  void eventContextEnd(int depth) override { entries.push_back({false, -1, nullptr, depth}); }

  // A negative depth, the default, matches a context at any nesting.
  bool saw(int type, void *data, int depth = -1) const {
    return std::any_of(entries.begin(), entries.end(), [&](const Entry &e) {
      return e.begin && e.type == type && e.data == data && (depth < 0 || e.depth == depth);
    });
  }
  // Keeps a running count that may never fall below zero and must finish at zero. Begin, begin,
  // end, end runs 1, 2, 1, 0 and passes; an end with no begin before it gives -1 and fails at
  // once.
  bool paired() const {
    int open = 0;
    for (const Entry &e : entries) {
      open += e.begin ? 1 : -1;
      if (open < 0) return false;
    }
    return open == 0;
  }

  std::vector<Entry> entries;
  std::function<void()> onBegin;
};

juce::MessageManager &mm() { return *juce::MessageManager::getInstance(); }

class EventContext : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    // Lets messages that are already queued run before a test registers its recorder, so they
    // don't turn up among its entries.
    ui::pump(20);
  }
  void TearDown() override {
    for (auto *r : added_) mm().removeEventContextListener(r);
  }
  void listen(Recorder &r) {
    mm().addEventContextListener(&r);
    added_.push_back(&r);
  }
  std::vector<Recorder *> added_;
};

TEST_F(EventContext, AddingTwiceLeavesOneEntry) {
  Recorder r;
  listen(r);
  // Neither the repeated listener nor the null may change the list. One begin and one end then
  // give two entries; a duplicate in the list would have made four.
  mm().addEventContextListener(&r);
  mm().addEventContextListener(nullptr);
  mm().notifyBeginEventContext(Type::mouseContext, nullptr);
  mm().notifyEndEventContext();
  EXPECT_EQ(r.entries.size(), 2u);
}

TEST_F(EventContext, LastAddedIsToldFirst) {
  std::vector<int> order;
  Recorder a, b, c;
  a.onBegin = [&] { order.push_back(1); };
  b.onBegin = [&] { order.push_back(2); };
  c.onBegin = [&] { order.push_back(3); };
  listen(a);
  listen(b);
  listen(c);
  // Declared after the recorders, so it is destroyed before them and its end notification still
  // finds them alive.
  const juce::MessageManager::ScopedEventContext context(Type::windowContext, nullptr);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(EventContext, ListenerRemovingItselfOrOthersDuringBegin) {
  Recorder a, b, c;
  listen(a);
  listen(b);
  listen(c);
  // c goes first, removes itself and b: b is never told, a still is.
  c.onBegin = [&] {
    // This changes the list while the manager is walking it, newest first: c, then b, then a. The
    // walk has to go on to a without visiting b.
    mm().removeEventContextListener(&c);
    mm().removeEventContextListener(&b);
  };
  mm().notifyBeginEventContext(Type::keyboardContext, nullptr);
  mm().notifyEndEventContext();
  // c has its begin but was gone when the end came; a stayed registered and has both.
  EXPECT_EQ(c.entries.size(), 1u);
  EXPECT_TRUE(b.entries.empty());
  EXPECT_EQ(a.entries.size(), 2u);
}

// The scoped object sends the end from its destructor, so both return paths close the context.
int returnsEarly(bool early) {
  const juce::MessageManager::ScopedEventContext context(Type::commandContext, nullptr);
  if (early) return 1;
  return 2;
}

TEST_F(EventContext, BeginAndEndPairAcrossEarlyReturns) {
  Recorder r;
  listen(r);
  returnsEarly(true);
  returnsEarly(false);
  EXPECT_TRUE(r.paired());
  EXPECT_EQ(mm().getEventContextDepth(), 0);
  ASSERT_EQ(r.entries.size(), 4u);
  // A begin reports the depth after entering, an end the depth after leaving. An outermost pair
  // therefore reads 1 and then 0.
  EXPECT_EQ(r.entries[0].depth, 1);
  EXPECT_EQ(r.entries[1].depth, 0);
}

// A window on the desktop whose peer carries a marker as its parameter.
struct Window : juce::Component {
  // Without this the component could not take the keyboard focus, and key presses would not reach
  // it.
  Window() { setWantsKeyboardFocus(true); }
  void paint(juce::Graphics &g) override {
    ++paints;
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::darkblue);
    // In a 200 by 150 window this leaves a white frame 20 pixels wide round a blue area of 160 by
    // 110, so (5, 5) is white and (100, 75) is blue.
    g.fillRect(getLocalBounds().reduced(20));
  }
  void mouseDown(const juce::MouseEvent &) override { ++downs; }
  bool keyPressed(const juce::KeyPress &) override { return true; }
  int paints = 0, downs = 0;
};

// The peer paints the window into an image, as it does for X's exposures.
void paintThroughPeer(Window &w) {
  // The painting is finished when this function returns, so callers can look at the recorder at
  // once without pumping. The window must already be on the desktop, as its peer is used
  // unchecked.
  juce::Image image(juce::Image::ARGB, w.getWidth(), w.getHeight(), true);
  juce::LowLevelGraphicsSoftwareRenderer context(image);
  w.getPeer()->handlePaint(context);
}

TEST_F(EventContext, PeerEventsCarryTheParameter) {
  Window w;
  ui::showOnDesktop(w, {100, 100, 200, 150});
  // Only the address matters: the recorder compares the data pointer and nothing reads the value.
  int marker = 0;
  w.getPeer()->eventContextParam = &marker;
  // Registered after the window is up, so the contexts raised by showing it are not recorded.
  Recorder r;
  listen(r);

  ui::click(w, {20, 20});
  EXPECT_EQ(w.downs, 1);
  EXPECT_TRUE(r.saw(Type::mouseContext, &marker, 1));

  ui::keyPress(w, juce::KeyPress('a', {}, 'a'));
  EXPECT_TRUE(r.saw(Type::keyboardContext, &marker, 1));

  paintThroughPeer(w);
  EXPECT_TRUE(r.saw(Type::paintContext, &marker, 1));

  // These are called on the peer directly, so the check doesn't wait for the window system to move
  // or focus the window.
  w.getPeer()->handleMovedOrResized();
  w.getPeer()->handleFocusGain();
  EXPECT_TRUE(r.saw(Type::windowContext, &marker, 1));
  EXPECT_TRUE(r.paired());
}

TEST_F(EventContext, PaintOfPeerWithoutParameterHasNullData) {
  Window w;
  ui::showOnDesktop(w, {100, 100, 200, 150});
  Recorder r;
  listen(r);
  paintThroughPeer(w);
  EXPECT_GT(w.paints, 0);
  EXPECT_TRUE(r.saw(Type::paintContext, nullptr, 1));
}

TEST_F(EventContext, ShowingAndBringingToFrontAreWindowContexts) {
  Window w;
  w.setBounds(100, 100, 200, 150);
  // Creates the peer while the window is still hidden, so the parameter is in place before
  // setVisible raises its context.
  w.addToDesktop(0);
  int marker = 0;
  w.getPeer()->eventContextParam = &marker;
  Recorder r;
  listen(r);
  w.setVisible(true);
  EXPECT_TRUE(r.saw(Type::windowContext, &marker, 1));
  // Cleared so that toFront has to produce a window context of its own.
  r.entries.clear();
  w.toFront(true);
  EXPECT_TRUE(r.saw(Type::windowContext, &marker, 1));
}

struct ActiveWindow : juce::TopLevelWindow {
  // The true puts the window on the desktop during construction, so the test can use its peer
  // before making it visible.
  ActiveWindow() : juce::TopLevelWindow("active", true) {}
};

TEST_F(EventContext, ActivationCarriesThePeersParameter) {
  ActiveWindow w;
  w.setBounds(100, 100, 200, 150);
  int marker = 0;
  w.getPeer()->eventContextParam = &marker;
  Recorder r;
  listen(r);
  w.setVisible(true);
  w.toFront(true);
  ASSERT_TRUE(ui::pumpUntil([&] { return w.isActiveWindow(); }));
  // No depth is given, so the context counts at whatever nesting the activation arrives.
  EXPECT_TRUE(r.saw(Type::windowContext, &marker));
}

struct Commands : juce::ApplicationCommandTarget {
  juce::ApplicationCommandTarget *getNextCommandTarget() override { return nullptr; }
  void getAllCommands(juce::Array<juce::CommandID> &ids) override { ids.add(1); }
  void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo &info) override {
    info.setInfo("one", "one", "test", 0);
    (void)id;
  }
  bool perform(const InvocationInfo &) override {
    // The depth is read while the command runs, which shows that the context is open round the
    // call and not merely reported before it. It stays -1 if the command is never performed.
    depthInside = juce::MessageManager::getInstance()->getEventContextDepth();
    return true;
  }
  int depthInside = -1;
};

TEST_F(EventContext, CommandInvocationIsACommandContext) {
  Commands target;
  juce::ApplicationCommandManager manager;
  manager.registerAllCommandsForTarget(&target);
  manager.setFirstCommandTarget(&target);
  Recorder r;
  listen(r);
  // The false asks for a synchronous call, so perform has already run when the next line reads the
  // depth.
  EXPECT_TRUE(manager.invokeDirectly(1, false));
  EXPECT_EQ(target.depthInside, 1);
  EXPECT_TRUE(r.saw(Type::commandContext, nullptr, 1));
}

struct Updater : juce::AsyncUpdater {
  void handleAsyncUpdate() override { depth = juce::MessageManager::getInstance()->getEventContextDepth(); }
  int depth = -1;
};

TEST_F(EventContext, AsynchronousMessagesAreAsyncContexts) {
  Recorder r;
  listen(r);
  // -1 stands for not yet run. A real depth is never negative, so the same variable also tells the
  // pump when to stop.
  int depthInCall = -1;
  juce::MessageManager::callAsync([&] { depthInCall = mm().getEventContextDepth(); });
  ASSERT_TRUE(ui::pumpUntil([&] { return depthInCall >= 0; }));
  EXPECT_EQ(depthInCall, 1);
  EXPECT_TRUE(r.saw(Type::asyncMessageContext, nullptr, 1));

  r.entries.clear();
  Updater u;
  u.triggerAsyncUpdate();
  ASSERT_TRUE(ui::pumpUntil([&] { return u.depth >= 0; }));
  EXPECT_EQ(u.depth, 1);
  EXPECT_TRUE(r.saw(Type::asyncMessageContext, nullptr, 1));
}

// A timer whose callback runs a nested loop in which the window is painted.
struct NestingTimer : juce::Timer {
  NestingTimer(Window &w, Recorder &r) : window(w), recorder(r) {}
  void timerCallback() override {
    // Stopped first, or the nested loop below could enter this callback again.
    stopTimer();
    // An index and not an iterator, since the vector may reallocate as entries are added. The
    // timer's own begin is already stored here, so the first begin at or after this index belongs
    // to the nested loop.
    firstNested = recorder.entries.size();
    depthInCallback = juce::MessageManager::getInstance()->getEventContextDepth();
    bool painted = false;
    juce::MessageManager::callAsync([this, &painted] {
      paintThroughPeer(window);
      painted = true;
    });
    // Bounded at 200 turns of 10 ms, about two seconds, so a paint that never comes can't hang the
    // test.
    for (int i = 0; i < 200 && !painted; ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    done = true;
  }
  Window &window;
  Recorder &recorder;
  size_t firstNested = 0;
  int depthInCallback = -1;
  bool done = false;
};

TEST_F(EventContext, TimerPassIsOneContextAndNestedPaintSeesDepthTwo) {
  Window w;
  ui::showOnDesktop(w, {100, 100, 200, 150});
  Recorder r;
  listen(r);
  NestingTimer t(w, r);
  t.startTimer(10);
  ASSERT_TRUE(ui::pumpUntil([&] { return t.done; }));
  ui::pump(20);
  EXPECT_EQ(t.depthInCallback, 1);
  EXPECT_TRUE(r.saw(Type::timerContext, nullptr, 1));
  // The first context begun inside the callback's nested loop.
  auto nested = std::find_if(r.entries.begin() + (long)t.firstNested, r.entries.end(),
                             [](const Entry &e) { return e.begin; });
  ASSERT_NE(nested, r.entries.end());
  // The timer pass holds depth 1, the asynchronous message run by the nested loop opens depth 2,
  // and the paint inside that message opens depth 3, which is what the search further down looks
  // for.
  EXPECT_EQ(nested->depth, 2);
  EXPECT_GT(w.paints, 0);
  EXPECT_TRUE(std::any_of(r.entries.begin(), r.entries.end(),
                          [](const Entry &e) { return e.begin && e.type == Type::paintContext && e.depth == 3; }));
  EXPECT_EQ(mm().getEventContextDepth(), 0);
  EXPECT_TRUE(r.paired());
}

TEST_F(EventContext, PlainComponentBehavesAsBefore) {
  // With no listener the depth still balances, events arrive and the
  // window paints as usual: a white frame round a dark blue middle.
  Window w;
  ui::showOnDesktop(w, {100, 100, 200, 150});
  ui::click(w, {10, 10});
  EXPECT_EQ(w.downs, 1);
  EXPECT_EQ(mm().getEventContextDepth(), 0);
  const juce::Image pixels = ui::snapshot(w);
  ui::saveSnapshotIfAsked(w, "eventcontext_plain");
  EXPECT_EQ(pixels.getPixelAt(5, 5), juce::Colours::white);
  EXPECT_EQ(pixels.getPixelAt(100, 75), juce::Colours::darkblue);
}

}  // namespace
