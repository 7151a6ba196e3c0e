// The signal and event probes on a real canvas: the visualiser bubble with
// the framework's functions bound by the test, and the message bubble of a
// message cord fed through its outlet's cache.
#include "tests/patcherview/cords/cords_testing.h"
#include "zel/dictionary.h"
#include "zel/host/outlet.h"
#include "zel/linklist.h"
#include "zel/outlet.h"
#include "zel/simpleprefs.h"

// The framework's functions as the tests bind them.
struct Visualised {
  // Counts calls of the activate stub. The numbers below start at -1 because 0 is a real index and
  // a real first channel, so a stub that was not called can be told from one called with 0.
  int activations = 0;
  t_atom_long index = -1, first = -1, count = -1;
  int paints = 0;
  t_atom_long paintFirst = -1, paintCount = -1;
};
// Global because the stubs are plain C functions that get no pointer to the fixture. SetUp assigns
// a new Visualised, so the counts begin at 0 for each test.
static Visualised g_vis;

extern "C" {
// Keeps the arguments of the latest call and adds up the calls, so a test can check both what was
// asked for and whether a key caused one more activation.
void *zel_test_visualizers_activate(void *, t_atom_long index, t_atom_long first, t_atom_long count) {
  ++g_vis.activations;
  g_vis.index = index, g_vis.first = first, g_vis.count = count;
  return nullptr;
}
void *zel_test_visualizers_paintchannels(t_jgraphics *, t_atom_long first, t_atom_long count, t_jrgba *, t_jrgba *,
                                         t_atom_long, t_atom_long, t_atom_long, t_atom_long) {
  ++g_vis.paints;
  g_vis.paintFirst = first, g_vis.paintCount = count;
  return nullptr;
}
// Builds the name from the index, so index 1 gives "vis1". The bubble's last text line is checked
// against these names.
void *zel_test_visualizers_getname(void *, t_atom_long index, char *buffer, t_atom_long size) {
  std::snprintf(buffer, (size_t)size, "vis%d", (int)index);
  return nullptr;
}
}

namespace zel::test::gesture {
namespace {

// Stands in for the visualiser framework: three C functions and a list of three entries are bound
// to symbols, and hover() then makes a signal cord and puts the pointer on it. Bindings and
// preferences must be in place before hover(), since the bubble is made during that move.
class SignalProbe : public CordsTest {
 protected:
  void SetUp() override {
    CordsTest::SetUp();
    g_vis = Visualised{};
    preferences_setlong("probeenable", 1);
    bind("visualizers_activate", reinterpret_cast<void *>(&zel_test_visualizers_activate));
    bind("visualizers_paintchannels", reinterpret_cast<void *>(&zel_test_visualizers_paintchannels));
    bind("visualizers_getname", reinterpret_cast<void *>(&zel_test_visualizers_getname));
    // The number of entries sets how many visualisers there are, so valid indices run from 0 to 2.
    // What the entries are does not matter here, so one shared symbol serves three times.
    list_ = linklist_new();
    for (int i = 0; i < 3; ++i) linklist_append(list_, gensym("x"));
    gensym("__visualizers_list__")->s_thing = reinterpret_cast<t_object *>(list_);
    // The index is static and outlives a test. With -1 the next bubble takes its index from the
    // preferences, which the tests of the stored index rely on.
    SignalBubbleComponent::visualiserIndex = -1;
    if (!simpleprefs_dictionary()) simpleprefs_init();
  }
  // Symbols outlive the test, so the bindings are cleared before the list goes; otherwise the
  // list's symbol would point at freed memory.
  void TearDown() override {
    for (const char *n : {"visualizers_activate", "visualizers_paintchannels", "visualizers_getname",
                          "__visualizers_list__"})
      gensym(n)->s_thing = nullptr;
    linklist_chuck(list_);
    CordsTest::TearDown();
  }
  // Stores a function's address where a symbol normally holds an object. Code that reads such a
  // symbol has to tell the two apart, which the test with the bound linklist object checks.
  static void bind(const char *name, void *fn) { gensym(name)->s_thing = reinterpret_cast<t_object *>(fn); }
  // A signal cord of that many channels, shown, the pointer on it.
  t_object *hover(t_atom_long channels, bool locked = false) {
    // Set before the boxes are made and cleared right after, so that boxes made later do not
    // inherit the signal type.
    outletType = channels > 1 ? "multichannelsignal" : "signal";
    t_object *a = box(100, 20, 60, 20), *b = box(100, 300, 60, 20, 2, 1);
    outletType = nullptr;
    // This is the startprobe method's answer, so it has to be set before the pointer reaches the
    // cord. With 0 the cord counts as one that cannot be probed.
    probes().startCount = channels;
    t_object *cord = connect(a, 0, b, 1);
    EXPECT_NE(cord, nullptr);
    if (channels > 1) object_attr_setsym(cord, gensym("defpaintmethod"), gensym("multichannelsignal"));
    show(locked);
    moveTo(middleOf(cord));
    return cord;
  }
  // Asks the listener anew each time, because the bubble is gone once the pointer leaves the cord.
  // A kept pointer could dangle.
  SignalBubbleComponent *bubble() { return listener<SignalProbePatcherComponentListener>().getBubble(); }
  // Calls keyPressed directly, without focus or key host. The bubble must exist, so tests assert
  // that first.
  bool key(int code) { return bubble()->keyPressed(juce::KeyPress(code)); }

  t_linklist *list_ = nullptr;
};

TEST_F(SignalProbe, TwentyFourChannelsPageBySixteen) {
  hover(24);
  ASSERT_NE(bubble(), nullptr);
  EXPECT_TRUE(bubble()->isOnDesktop());
  EXPECT_EQ(bubble()->getShown(), 16);
  EXPECT_EQ(bubble()->getTotal(), 24);
  EXPECT_EQ(g_vis.activations, 1);
  EXPECT_EQ(g_vis.count, 16);
  auto lines = bubble()->getTextLines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "1 - 16 of 24");
  EXPECT_EQ(lines[1], "Press Space for More");
  EXPECT_EQ(lines[2], juce::String::fromUTF8("vis0 (\xe2\x86\x93 vis1)"));
  int w = 0, h = 0;
  bubble()->getContentSize(w, h);
  EXPECT_EQ(w, 100);
  // 16 channel rows and 3 text lines make 19 line heights.
  EXPECT_EQ(h, bubble()->getLineHeight() * 19);
  pumpPaint();
  EXPECT_GT(g_vis.paints, 0) << "the framework draws the channels";
  EXPECT_EQ(g_vis.paintCount, 16);
  ui::saveSnapshotIfAsked(*bubble(), "signal_bubble");
  // Space shows 17 to 24 (8 drawn), again 1 to 16; Left from the first
  // page starts at channel 9.
  EXPECT_TRUE(key(juce::KeyPress::spaceKey));
  // getFirst counts from 0 and the text from 1, so first 16 reads "17". The second page holds the
  // remaining 24 - 16 = 8 channels.
  EXPECT_EQ(bubble()->getFirst(), 16);
  EXPECT_EQ(bubble()->getTextLines()[0], "17 - 24 of 24");
  EXPECT_EQ(g_vis.first, 16);
  EXPECT_EQ(g_vis.count, 8);
  EXPECT_TRUE(key(juce::KeyPress::spaceKey));
  EXPECT_EQ(bubble()->getFirst(), 0);
  // Going back from 0 gives the last full page, not the short one Space reaches: 24 - 16 = 8,
  // shown as 9 to 24.
  EXPECT_TRUE(key(juce::KeyPress::leftKey));
  EXPECT_EQ(bubble()->getFirst(), 8);
  EXPECT_EQ(bubble()->getTextLines()[0], "9 - 24 of 24");
  EXPECT_FALSE(key('a'));
}

// Two channels fit on one page, so first stays 0 whichever key is pressed. The keys are still
// taken and each press activates the visualiser again with both channels.
TEST_F(SignalProbe, TwoChannelsHaveNoPagingButKeysStillActivate) {
  hover(2);
  ASSERT_NE(bubble(), nullptr);
  EXPECT_EQ(bubble()->getTextLines().size(), 1);
  for (int code : {juce::KeyPress::spaceKey, juce::KeyPress::rightKey, juce::KeyPress::leftKey}) {
    const int before = g_vis.activations;
    EXPECT_TRUE(key(code));
    EXPECT_EQ(bubble()->getFirst(), 0);
    EXPECT_EQ(g_vis.activations, before + 1);
    EXPECT_EQ(g_vis.count, 2);
  }
}

// Sends Space to the listener's key host instead of the bubble; first moving to 16 shows that the
// host passes it on.
TEST_F(SignalProbe, KeysReachTheBubbleThroughTheKeyHost) {
  hover(24);
  ASSERT_NE(bubble(), nullptr);
  juce::Component *host = listener<SignalProbePatcherComponentListener>().getKeyHost();
  ASSERT_NE(host, nullptr);
  ui::keyPress(*host, juce::KeyPress(juce::KeyPress::spaceKey));
  EXPECT_EQ(bubble()->getFirst(), 16);
}

TEST_F(SignalProbe, TheVisualiserIndexWrapsAndIsRemembered) {
  dictionary_appendlong(simpleprefs_dictionary(), gensym("visualizer_index"), 2);
  hover(2);
  ASSERT_NE(bubble(), nullptr);
  EXPECT_EQ(SignalBubbleComponent::visualiserIndex, 2);
  // With three visualisers Down from 2 wraps to 0, and Up from 0 wraps back to 2. Each change is
  // also written to the preferences.
  key(juce::KeyPress::downKey);
  EXPECT_EQ(SignalBubbleComponent::visualiserIndex, 0);
  EXPECT_EQ(g_vis.index, 0);
  key(juce::KeyPress::upKey);
  EXPECT_EQ(SignalBubbleComponent::visualiserIndex, 2);
  t_atom_long stored = -1;
  dictionary_getlong(simpleprefs_dictionary(), gensym("visualizer_index"), &stored);
  EXPECT_EQ(stored, 2);
  // A new start reads it back.
  key(juce::KeyPress::downKey);
  // Forgetting the static index imitates a new start. The pointer then has to leave and return,
  // since a bubble reads the index when it is made; the 0 found comes from the last Down.
  SignalBubbleComponent::visualiserIndex = -1;
  moveTo({400, 400});
  moveTo(middleOf(cords()[0]));
  ASSERT_NE(bubble(), nullptr);
  EXPECT_EQ(SignalBubbleComponent::visualiserIndex, 0);
}

// The stored 7 becomes 2, the last valid index. Wrapping would have given 7 mod 3 = 1, so this
// pins down clamping.
TEST_F(SignalProbe, AStoredIndexBeyondTheVisualisersIsBroughtInRange) {
  dictionary_appendlong(simpleprefs_dictionary(), gensym("visualizer_index"), 7);
  hover(2);
  ASSERT_NE(bubble(), nullptr);
  EXPECT_EQ(SignalBubbleComponent::visualiserIndex, 2);
  EXPECT_EQ(g_vis.index, 2);
}

TEST_F(SignalProbe, WithProbingOffNoBubbleAndLeavingSendsExitprobe) {
  preferences_setlong("probeenable", 0);
  t_object *cord = hover(1);
  EXPECT_EQ(bubble(), nullptr);
  // The cord is still tracked with the preference off. That is what lets the listener send
  // exitprobe to it when the pointer leaves.
  EXPECT_EQ(listener<SignalProbePatcherComponentListener>().getProbedLine(), viewOfCord(cord));
  // A probe shows stripes on the cord; leaving sets them back.
  long repaint = 0;
  object_method(cord, gensym("showprobe"), &repaint, (void *)nullptr);
  // Set by hand to a value other than 0, so that the reset on leaving can be seen.
  zel::patcher::asPatchline(cord)->probecounter = 5;
  move(400, 400);
  EXPECT_EQ(zel::patcher::asPatchline(cord)->probecounter, 0) << "exitprobe reset the stripes";
  EXPECT_EQ(listener<SignalProbePatcherComponentListener>().getProbedLine(), nullptr);
}

// A startprobe answer of 0 means no probe began. The listener then keeps no probed line, so there
// is nothing to end on leaving.
TEST_F(SignalProbe, ACordThatCannotBeProbedGetsNoBubbleAndNoEndprobe) {
  hover(0);
  EXPECT_EQ(bubble(), nullptr);
  EXPECT_EQ(listener<SignalProbePatcherComponentListener>().getProbedLine(), nullptr);
  move(400, 400);
  EXPECT_EQ(std::count(probes().heard.begin(), probes().heard.end(), "endprobe"), 0);
}

TEST_F(SignalProbe, LeavingEndsTheProbeAndTheBubble) {
  hover(4);
  ASSERT_NE(bubble(), nullptr);
  move(400, 400);
  EXPECT_EQ(bubble(), nullptr);
  // Exactly one endprobe must answer the one successful startprobe; a second would unbalance the
  // source's probing.
  EXPECT_EQ(std::count(probes().heard.begin(), probes().heard.end(), "endprobe"), 1);
}

// Binds a real object where function pointers are expected. Calling it would jump into the
// object's data, so the bubble has to appear and paint without using either binding.
TEST_F(SignalProbe, AnObjectBoundUnderAVisualiserNameIsNeverCalled) {
  t_object *receiver = static_cast<t_object *>(object_new(gensym("nobox"), gensym("linklist")));
  gensym("visualizers_paintchannels")->s_thing = receiver;
  gensym("visualizers_activate")->s_thing = receiver;
  hover(4);
  ASSERT_NE(bubble(), nullptr);
  pumpPaint();
  EXPECT_EQ(g_vis.paints, 0);
  EXPECT_EQ(g_vis.activations, 0);
  // Unbound before the object is freed, so that neither symbol is left pointing at it.
  gensym("visualizers_paintchannels")->s_thing = nullptr;
  gensym("visualizers_activate")->s_thing = nullptr;
  freeobject(receiver);
}

// ---- event probe

class EventProbe : public CordsTest {
 protected:
  void SetUp() override {
    CordsTest::SetUp();
    preferences_setlong("eventprobing", 1);
    // The preference lets the canvas probe, while this switch makes outlets keep their last
    // message. Both are global, so TearDown turns both off.
    zel::outlet::setEventProbing(true);
  }
  void TearDown() override {
    zel::outlet::setEventProbing(false);
    preferences_setlong("eventprobing", 0);
    CordsTest::TearDown();
  }
  t_object *cord_ = nullptr;
  t_object *from_ = nullptr;
  // Does not show the canvas, so a test can send messages first or read the probe text with no
  // view at all.
  void make() {
    from_ = box(100, 20, 60, 20);
    cord_ = connect(from_, 0, box(100, 300, 60, 20), 0);
  }
  void send(const char *selector, const std::string &text) {
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, text.c_str());
    outlet_anything(jbox_getoutlet(from_, 0), gensym(selector), (short)n, atoms);
    sysmem_freeptr(atoms);
  }
  // getProbeValues is static and takes the cord itself, so the text can be checked without
  // pointer, timer or bubble.
  juce::String probeText() {
    juce::String t;
    EventProbePatcherComponentListener::getProbeValues(cord_, t);
    return t;
  }
  MyBubbleMessageComponent *bubble() { return listener<EventProbePatcherComponentListener>().getBubble(); }
};

TEST_F(EventProbe, TheTextOfTheLastMessage) {
  make();
  EXPECT_EQ(probeText(), "no data");
  // The rows cover the text rules: "list" and "int" lose their selector while other selectors
  // stay, twelve atoms are cut to ten and "...", and percent signs come through unchanged.
  struct Row {
    const char *selector, *atoms, *expected;
  } rows[] = {{"list", "1 2.5", "1 2.5"},
              {"set", "foo 3", "set foo 3"},
              {"int", "7", "7"},
              {"bang", "", "bang"},
              {"list", "1 2 3 4 5 6 7 8 9 10 11 12", "1 2 3 4 5 6 7 8 9 10 ..."},
              {"text", "%s %d", "text %s %d"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.selector);
    send(r.selector, r.atoms);
    EXPECT_EQ(probeText(), r.expected);
  }
}

TEST_F(EventProbe, ABubbleShowsAfterTheRestAndFollowsMessages) {
  make();
  send("list", "1 2.5");
  show();
  moveTo(middleOf(cord_));
  EXPECT_EQ(bubble(), nullptr) << "not before 100 ms";
  ASSERT_TRUE(ui::pumpUntil([&] { return bubble() != nullptr; }, 2000));
  EXPECT_TRUE(bubble()->isOnDesktop());
  EXPECT_EQ(bubble()->oneLineText, "1 2.5");
  const auto bounds = bubble()->getBounds();
  ui::saveSnapshotIfAsked(*bubble(), "event_bubble");
  // A message while the bubble shows updates it in place (the cord is the
  // cache's listener and tells the canvas).
  send("set", "foo 3");
  ui::pump(30);
  EXPECT_EQ(bubble()->oneLineText, "set foo 3");
  EXPECT_EQ(bubble()->getBounds(), bounds);
  move(400, 400);
  EXPECT_EQ(bubble(), nullptr);
}

TEST_F(EventProbe, WithOptionHeldEachUpdateIsPostedUnderTheSource) {
  make();
  send("text", "%s");
  show();
  const auto m = middleOf(cord_);
  // The same away-and-back move as moveTo, but with Option in the events.
  move(m.x + 40, m.y + 40, mods(OPTION));
  move(m.x, m.y, mods(OPTION));
  // The bubble appears later, outside a mouse event, so Option must also be held in JUCE's static
  // state. It is cleared again below because it would outlast the test.
  juce::ModifierKeys::currentModifiers = mods(OPTION);
  ASSERT_TRUE(ui::pumpUntil([&] { return bubble() != nullptr; }, 2000));
  send("text", "again");
  ui::pump(30);
  juce::ModifierKeys::currentModifiers = {};
  std::vector<std::string> posted;
  for (const auto &l : console_.lines())
    if (l.source == from_) posted.push_back(l.text);
  // The first line comes from the message sent before the hover, the second from the update while
  // the bubble shows.
  EXPECT_EQ(posted, (std::vector<std::string>{"text %s", "text again"})) << "posted as it is, not as a format";
}

TEST_F(EventProbe, OffOutsideTheBoxNameSpaceAndForMatrixCords) {
  make();
  show();
  // A second listener on the same canvas, made for another name space. It is called by hand and
  // must ignore the cord that the canvas's own listener accepts.
  EventProbePatcherComponentListener other(canvas(), gensym("nobox"));
  moveTo(middleOf(cord_));
  other.mouseEnterLine(&canvas());
  EXPECT_FALSE(other.isTimerRunning());
  EXPECT_EQ(other.getProbedLine(), nullptr);
  EXPECT_EQ(listener<EventProbePatcherComponentListener>().getProbedLine(), viewOfCord(cord_));
  move(400, 400);
  // A matrix cord.
  outletType = "rvx_matrix";
  t_object *a = box(300, 20, 60, 20);
  outletType = nullptr;
  t_object *matrix = connect(a, 0, box(300, 300, 60, 20), 0);
  // The canvas is already showing, so the new cord needs a moment to get its view before the
  // pointer can find it.
  ui::pump(30);
  moveTo(middleOf(matrix));
  EXPECT_EQ(listener<EventProbePatcherComponentListener>().getProbedLine(), nullptr);
}

}  // namespace
}  // namespace zel::test::gesture
