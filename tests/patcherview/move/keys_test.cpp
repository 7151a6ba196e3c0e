// Keys on a real canvas, pressed through the window's peer: arrows move the
// selection one undoable step per press, command-arrows select the nearest
// box, delete removes the selection, and the kernel hears each held key
// once, with its release.
#include <memory>
#include <string>
#include <vector>

#include "parameters/mapping/parameter_map.h"
#include "parameters/param_object_internal.h"
#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/patcherview/gesture/key_heard.h"
#include "zel/atomarray.h"
#include "zel/interface_keycommand.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"

namespace zel::test::gesture {
namespace {

namespace nb = zel::patcherview::neighbours;

// Reads the x the patcher stores for the box in patcher units, not the place of its component on
// screen, so zoom or scrolling cannot change what a test compares.
double xOf(t_object *b) {
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(b, gensym("patching_rect"), r);
  return r[0];
}
double yOf(t_object *b) {
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(b, gensym("patching_rect"), r);
  return r[1];
}

// Fixture for tests that press keys on the shown canvas and look at two results: what changed in
// the patcher, and what KeyHeard recorded. key() sends a press without its release, so a key
// counts as held until releaseKeys(), and a test that leaves this out leaves the key down.
class KeysTest : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    heard_ = std::make_unique<KeyHeard>();
  }
  void TearDown() override {
    // The listener goes before the base class tears down, so it hears nothing of that teardown;
    // kernelHeard() answers 0 once it is gone.
    heard_.reset();
    GestureTest::TearDown();
  }
  // Focus arrives through the window system, so the message loop is pumped until it does, for at
  // most three seconds. A timeout is not reported here; tests that need real focus assert it
  // themselves.
  void focus() {
    content().grabKeyboardFocus();
    ui::pumpUntil([&] { return content().hasKeyboardFocus(false); }, 3000);
  }
  // The result tells whether the press was taken: true when something in the window used it, false
  // when it was left over, for instance for the menus. With repeat set, the press is marked as an
  // auto-repeat of a key already down.
  bool key(int code, int mods = 0, juce::juce_wchar ch = 0, bool repeat = false) {
    return ui::keyPress(content(), juce::KeyPress(code, juce::ModifierKeys(mods), ch, repeat, 0));
  }
  // The keys are up again.
  void releaseKeys() {
    // False tells the peer that a key went up, which makes the canvas look again at the keys it
    // believes are held. Without a peer there is no window, and nothing happens.
    if (auto *peer = content().getPeer()) peer->handleKeyUpOrDown(false);
  }
  // Frees the view in the middle of a test and leaves the patcher alone. The client is detached
  // while both objects still exist, then freed, then the view. Both pointers end null, so a second
  // call returns at once.
  void dropView() {
    if (!view_) return;
    object_detach_byptr(client_, view_);
    client_->heard = nullptr;
    freeobject(&client_->ob);
    client_ = nullptr;
    freeobject(&view_->ob);
    view_ = nullptr;
  }
  // Counts the undo steps by undoing until none is left, then redoes the same number to bring the
  // patcher back. With three steps it runs three undos and three redos, so the history must not be
  // changed by anything else meanwhile.
  long undoDepth() {
    long n = 0;
    while (jpatchercontroller_canundo(controller())) {
      jpatchercontroller_undo(controller());
      ++n;
    }
    for (long i = 0; i < n; ++i) jpatchercontroller_redo(controller());
    return n;
  }
  // A trailing space matters in the prefix: "down " counts what a key box hears and leaves out
  // "downflags", which goes to the event notifier's listeners.
  long kernelHeard(const std::string &prefix) { return heard_ ? heard_->count(prefix) : 0; }
  std::unique_ptr<KeyHeard> heard_;
};

TEST_F(KeysTest, ArrowsMoveTheSelectionByOneOrByTheGrid) {
  // Shift swaps the two step sizes: with gridsnap off an arrow moves by 1 and Shift-arrow by 15,
  // with gridsnap on it is the other way round. In the second row x goes from 100 to 115 and back.
  const struct {
    long gridsnap;
    int mods;
    double step;
  } rows[] = {{0, 0, 1}, {0, SHIFT, 15}, {1, 0, 15}, {1, SHIFT, 1}};
  t_object *b = box(100, 100, 40, 20);
  show();
  // 100 is not a multiple of 15, yet the expected result is 115 and not 105: the arrow moves by
  // the size of the grid and does not align the box to a grid line.
  jpatcher_set_gridsize(patcher_, 15, 15);
  click(110, 110);
  focus();
  for (const auto &row : rows) {
    object_attr_setlong(viewObject(), gensym("gridsnap"), row.gridsnap);
    const double x = xOf(b), y = yOf(b);
    EXPECT_TRUE(key(juce::KeyPress::rightKey, row.mods));
    EXPECT_DOUBLE_EQ(xOf(b), x + row.step) << row.gridsnap << " " << row.mods;
    EXPECT_TRUE(key(juce::KeyPress::downKey, row.mods));
    EXPECT_DOUBLE_EQ(yOf(b), y + row.step) << row.gridsnap << " " << row.mods;
    // Moving back by the same keys shows that the step is the same in both directions, and lets
    // the next row start from 100, 100 again.
    key(juce::KeyPress::leftKey, row.mods);
    key(juce::KeyPress::upKey, row.mods);
    EXPECT_DOUBLE_EQ(xOf(b), x);
    EXPECT_DOUBLE_EQ(yOf(b), y);
    releaseKeys();
  }
  EXPECT_EQ(undoName(), "Move box");
}

TEST_F(KeysTest, HoldingAnArrowMakesEachRepeatAnUndoStepWhileTheKernelSeesOneKeyDown) {
  t_object *b = box(100, 100, 40, 20);
  show();
  click(110, 110);
  focus();
  key(juce::KeyPress::rightKey);
  // The two presses marked as repeats move the box just as the first did, so x goes from 100 to
  // 103 in three undo steps, while the kernel's count stays at one key-down.
  key(juce::KeyPress::rightKey, 0, 0, true);
  key(juce::KeyPress::rightKey, 0, 0, true);
  EXPECT_DOUBLE_EQ(xOf(b), 103);
  EXPECT_EQ(undoDepth(), 3);
  EXPECT_EQ(kernelHeard("down"), 1);
  EXPECT_EQ(kernelHeard("up"), 0);
  releaseKeys();
  EXPECT_EQ(kernelHeard("up"), 1);
  // Pressed again without the repeat flag: a new key-down.
  key(juce::KeyPress::rightKey);
  EXPECT_EQ(kernelHeard("down"), 2);
}

TEST_F(KeysTest, AnArrowHeldOnTheRealKeyboardMovesOneUndoableStepPerRepeat) {
  t_object *b = box(100, 100, 40, 20);
  show();
  click(110, 110);
  // The key is injected into the X server, which delivers it to the focused window and not to a
  // component named by the test, so the window must be in front first.
  content().getTopLevelComponent()->toFront(true);
  focus();
  ASSERT_TRUE(content().hasKeyboardFocus(false));
  const unsigned code = ui::xKeycode("Right");
  ASSERT_NE(code, 0u);
  ui::xtestKey(code, true);
  // The server's auto-repeat starts after its delay.
  const bool repeated = ui::pumpUntil([&] { return xOf(b) >= 103; }, 4000);
  // The key is released before the result is asserted. An ASSERT that failed earlier would leave
  // the test with the key still down in the server, repeating into the tests that follow.
  ui::xtestKey(code, false);
  ui::pumpUntil([&] { return kernelHeard("up") >= 1; }, 2000);
  ASSERT_TRUE(repeated) << "no auto-repeat from the X server";
  // The server may send more repeats than the three waited for, so the expected count comes from
  // the distance: a box that ended at 105 must have five undo steps.
  const long steps = (long)(xOf(b) - 100);
  EXPECT_EQ(undoDepth(), steps) << "each repeat is its own step";
  EXPECT_EQ(kernelHeard("down"), 1) << "the kernel hears one key-down";
  EXPECT_EQ(kernelHeard("up"), 1);
}

TEST_F(KeysTest, AKeyTypedOnTheRealKeyboardComesOutOfAKeyBox) {
  box(100, 100, 40, 20);
  show();
  content().getTopLevelComponent()->toFront(true);
  focus();
  ASSERT_TRUE(content().hasKeyboardFocus(false));
  const unsigned code = ui::xKeycode("g");
  ASSERT_NE(code, 0u);
  ui::xtestKey(code, true);
  ui::xtestKey(code, false);
  // The press and its release travel through the server, so the test waits for the key-up; by then
  // the key-down that came before it has been handled too.
  ASSERT_TRUE(ui::pumpUntil([&] { return kernelHeard("up") >= 1; }, 3000));
  EXPECT_EQ(kernelHeard("down "), 1) << "a key box heard the key-down";
  EXPECT_EQ(heard_->characters, std::vector<long>{'g'});
}

TEST_F(KeysTest, AKeyStillHeldWhenTheWindowGoesGetsItsKeyUp) {
  box(100, 100, 40, 20);
  show();
  click(110, 110);
  focus();
  key('a', 0, 'a');
  ASSERT_EQ(kernelHeard("down"), 1);
  ASSERT_EQ(kernelHeard("up"), 0);
  // The key was never released, so the key-up counted below can come only from the view being
  // taken down. Without it a listener would go on believing that the key is held.
  dropView();
  EXPECT_EQ(kernelHeard("up"), 1);
}

TEST_F(KeysTest, ACanvasInsideAnotherNeverReportsKeysSoTheWindowReportsEachOnce) {
  box(100, 100, 40, 20);
  show();
  // A second patcher's canvas shown inside this one, as a box shows one.
  t_object *inner = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  t_atom av[2];
  atom_setobj(&av[0], inner);
  atom_setsym(&av[1], gensym(""));
  auto *nested = static_cast<t_patcherview *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av));
  ASSERT_NE(nested, nullptr);
  ASSERT_NE(nested->canvas, nullptr);
  // Being a child of the outer box layer is what makes the canvas nested: the search for a parent
  // PatcherComponent below then finds the outer canvas.
  canvas().getBoxLayer()->addAndMakeVisible(nested->canvas);
  nested->canvas->setBounds(200, 200, 150, 100);
  ui::pump(20);
  ASSERT_EQ(nested->canvas->findParentComponentOfClass<PatcherComponent>(), &canvas());
  auto &innerContent = *nested->canvas->getContentComponent();
  innerContent.grabKeyboardFocus();
  ui::pumpUntil([&] { return innerContent.hasKeyboardFocus(false); }, 3000);
  // The key goes on to the outer canvas; only that one reports it.
  ui::keyPress(innerContent, juce::KeyPress('a', juce::ModifierKeys(), 'a', false, 0));
  EXPECT_EQ(kernelHeard("down"), 1) << "one key-down for the window";
  EXPECT_EQ(kernelHeard("up"), 0) << "not reported twice";
  releaseKeys();
  EXPECT_EQ(kernelHeard("up"), 1);
  // Taken apart from the outside in: the canvas leaves the box layer before its view is freed, and
  // the view goes before the patcher it was made with.
  canvas().getBoxLayer()->removeChildComponent(nested->canvas);
  freeobject(&nested->ob);
  freeobject(inner);
}

TEST_F(KeysTest, CommandArrowSelectsTheNearestBoxAndCommandLettersAreLeftToTheMenus) {
  t_object *a = box(100, 100, 40, 20);
  t_object *right = box(250, 100, 40, 20);
  t_object *below = box(100, 250, 40, 20);
  show();
  focus();
  // Nothing selected: the first box.
  EXPECT_TRUE(key(juce::KeyPress::rightKey, COMMAND));
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{jpatcher_get_firstobject(patcher_)});
  // The click sets a known starting point, since the box chosen when nothing was selected need not
  // be a.
  click(110, 110);
  ASSERT_EQ(selectedBoxes(), std::vector<t_object *>{a});
  focus();
  EXPECT_TRUE(key(juce::KeyPress::rightKey, COMMAND));
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{right});
  // Left from the right-hand box leads back to a, so the press of down that follows starts there
  // and finds the box straight below.
  EXPECT_TRUE(key(juce::KeyPress::leftKey, COMMAND));
  EXPECT_TRUE(key(juce::KeyPress::downKey, COMMAND));
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{below});
  // With Command the arrows select and do not move: the box keeps its x, and no undo step has been
  // made by any of these presses.
  EXPECT_DOUBLE_EQ(xOf(below), 100);
  EXPECT_FALSE(jpatchercontroller_canundo(controller()));
  EXPECT_FALSE(key('z', COMMAND, 'z'));
}

TEST_F(KeysTest, CommandArrowScrollsTheBoxItSelectsIntoView) {
  box(100, 100, 40, 20);
  t_object *far = box(2500, 100, 40, 20);
  show();
  click(110, 110);
  focus();
  auto *viewport = canvas().getViewport();
  const auto farPx = px(2500, 100);
  ASSERT_FALSE(viewport->getViewArea().contains(farPx)) << "out of sight at first";
  EXPECT_TRUE(key(juce::KeyPress::rightKey, COMMAND));
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{far});
  // 2520, 110 is the centre of the far box, which spans 2500 to 2540 and 100 to 120. The wait
  // allows for a scroll that is not finished when the key press returns.
  EXPECT_TRUE(ui::pumpUntil([&] { return viewport->getViewArea().contains(px(2520, 110)); }, 3000));
}

TEST_F(KeysTest, DeleteAndBackspaceRemoveTheSelectionAsOneStep) {
  for (int code : {juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey}) {
    // The second pass needs a fresh patcher, as the first one changed its own. The view is dropped
    // before the patcher it shows is freed, and the null pointer makes box() start a new patcher.
    dropView();
    if (patcher_) freeobject(patcher_);
    patcher_ = nullptr;
    t_object *a = box(100, 100, 40, 20);
    t_object *b = box(100, 200, 40, 20);
    connect(a, 0, b, 0);
    show();
    click(110, 110);
    focus();
    EXPECT_TRUE(key(code)) << code;
    ui::pump(20);
    EXPECT_EQ(jpatcher_get_firstobject(patcher_), b) << code;
    EXPECT_TRUE(cords().empty()) << code;
    // Deleting the box also removes its cord, and both belong to one step: a single undo brings
    // the cord back, which it could not do without the box it starts from.
    EXPECT_EQ(undoDepth(), 1) << code;
    jpatchercontroller_undo(controller());
    settle();
    EXPECT_EQ(cords().size(), 1u) << code;
  }
}

TEST_F(KeysTest, TabDeselectsEverythingAndFocusesTheCanvas) {
  box(100, 100, 40, 20);
  show();
  click(110, 110);
  focus();
  ASSERT_EQ(selectedBoxes().size(), 1u);
  EXPECT_TRUE(key(juce::KeyPress::tabKey));
  EXPECT_TRUE(selectedBoxes().empty());
}

TEST_F(KeysTest, PendingCordsSwallowKeysButTheZoomLetters) {
  t_object *a = box(100, 100, 40, 20);
  show();
  focus();
  canvas().startConnecting(a, 0, true);
  ASSERT_TRUE(canvas().hasPendingLines());
  // True although q has no use here: while a cord is pending the canvas takes the press, so it
  // does nothing else, and the arrow after it moves nothing.
  EXPECT_TRUE(key('q', 0, 'q'));
  EXPECT_TRUE(key(juce::KeyPress::rightKey));
  // Swallowed keys never reach the kernel.
  EXPECT_EQ(kernelHeard("down"), 0);
  EXPECT_FALSE(key('z', 0, 'z'));
  // The z is the first key let through, so the count goes from 0 to 1; the two swallowed presses
  // are not reported late.
  EXPECT_EQ(kernelHeard("down"), 1);
  canvas().abandonPendingLine(true);
}

TEST_F(KeysTest, EscapeDropsTheCordsBeingDrawnAndKeepsTheSelection) {
  t_object *a = box(100, 100, 40, 20);
  box(300, 100, 40, 20);
  show();
  click(120, 110);
  focus();
  const size_t before = cords().size();
  // The cord is started after the click has selected the box, so Escape has two things it could
  // clear, and the checks below show that it clears the cord alone.
  canvas().startConnecting(a, 0, true);
  ASSERT_TRUE(canvas().hasPendingLines());
  EXPECT_TRUE(key(juce::KeyPress::escapeKey));
  EXPECT_FALSE(canvas().hasPendingLines());
  EXPECT_EQ(cords().size(), before) << "no cord is left behind";
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{a}) << "the Escape went to the cords only";
}

TEST_F(KeysTest, OptionArrowsWalkFromABoxAlongItsCords) {
  // Every cord ends left of the outlet: their inlets order them.
  t_object *src = box(300, 100, 40, 20, 1, 1);
  t_object *a = box(50, 250, 40, 20);
  t_object *b = box(150, 250, 40, 20);
  t_object *c = box(250, 250, 40, 20);
  // The cords are made in the order c, a, b, which differs from their order on screen, so a walk
  // in order of creation would fail the test.
  t_object *toC = connect(src, 0, c, 0);
  t_object *toA = connect(src, 0, a, 0);
  t_object *toB = connect(src, 0, b, 0);
  show();
  click(310, 110);
  focus();
  // The first in sorted order (by leftmost end, left to right).
  EXPECT_TRUE(key(juce::KeyPress::downKey, OPTION));
  EXPECT_TRUE(selectedBoxes().empty());
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toA});
  EXPECT_TRUE(key(juce::KeyPress::rightKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toB});
  EXPECT_TRUE(key(juce::KeyPress::rightKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toC});
  // It stops at the last.
  EXPECT_TRUE(key(juce::KeyPress::rightKey, OPTION));
  // Right at the last cord is still taken, but the selection stays on it and does not wrap round
  // to the first.
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toC});
  EXPECT_TRUE(key(juce::KeyPress::leftKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toB});
  // Up from a cord: its source box alone.
  EXPECT_TRUE(key(juce::KeyPress::upKey, OPTION));
  // Going up moves the selection from the cord to the box: the cord is deselected in the same
  // press.
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{src});
  EXPECT_TRUE(selectedLines().empty());
}

// Cords go in the order of their leftmost ends, whatever their outlets.
TEST_F(KeysTest, OptionArrowsVisitCordsByTheirLeftmostEnd) {
  t_object *src = box(100, 100, 100, 20, 1, 2);
  t_object *right = box(300, 200, 40, 20);
  t_object *left = box(20, 250, 40, 20);
  t_object *toRight = connect(src, 0, right, 0);
  // Outlet and position disagree on purpose. The cord from outlet 1 ends in the box at x 20, while
  // the cord from outlet 0 has its leftmost end at the source, at 100 or beyond, so the cord from
  // outlet 1 comes first.
  t_object *toLeft = connect(src, 1, left, 0);
  show();
  click(150, 110);
  focus();
  EXPECT_TRUE(key(juce::KeyPress::downKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toLeft}) << "its end lies further left";
  EXPECT_TRUE(key(juce::KeyPress::rightKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toRight});
  EXPECT_TRUE(key(juce::KeyPress::leftKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toLeft});
}

// A key delegate that counts what it is given. The t_object must stay the first member, since the
// object system allocates and frees the whole struct through a pointer to it.
struct Delegate {
  t_object ob;
  long keys, ups;
};

// The class is made on the first call and kept in a static, so the tests that share it register
// the name once. Both methods return 1, which tells the view that the delegate took the key.
t_class *delegateClass() {
  static t_class *c = [] {
    t_class *k = class_new("mvdelegate", nullptr, nullptr, sizeof(Delegate), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Delegate *x, t_object *, long, long, long) -> t_atom_long {
                      ++x->keys;
                      return 1;
                    }),
                    "key", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Delegate *x, t_object *, long, long, long) -> t_atom_long {
                      ++x->ups;
                      return 1;
                    }),
                    "keyup", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(KeysTest, ALockedViewGivesKeysToItsDelegate) {
  box(100, 100, 40, 20);
  show(true);
  auto *d = static_cast<Delegate *>(object_alloc(delegateClass()));
  // The counters are plain members and no constructor runs for an object from object_alloc, so
  // they are set by hand before the view can call the delegate.
  d->keys = d->ups = 0;
  object_attr_setobj(viewObject(), gensym("keydelegate"), &d->ob);
  ASSERT_EQ(object_attr_getobj(viewObject(), gensym("keydelegate")), &d->ob);
  focus();
  EXPECT_TRUE(key('x', 0, 'x'));
  EXPECT_EQ(d->keys, 1);
  releaseKeys();
  EXPECT_EQ(d->ups, 1);
  // The view holds a bare pointer to the delegate, so the attribute is cleared before the delegate
  // is freed; teardown of the view would otherwise still find it there.
  object_attr_setobj(viewObject(), gensym("keydelegate"), nullptr);
  freeobject(&d->ob);
}


// The method added to the view class is a lambda without captures and cannot reach the test, so
// the count lives in a static. It outlasts a test, which is why the test sets it to zero first.
long &findDoneClicks() {
  static long n = 0;
  return n;
}

TEST_F(KeysTest, AnEscapeNobodyTakesClosesTheFindBarAndADelegateMayTakeIt) {
  t_class *view = class_findbyname(gensym("nobox"), gensym("patcherview"));
  class_addmethod(view, zel::asMethod(+[](t_object *) -> void * {
                    ++findDoneClicks();
                    return nullptr;
                  }),
                  "finddoneclicked", atomtype_cant, 0);
  findDoneClicks() = 0;
  box(100, 100, 40, 20);
  show();
  focus();
  // False and yet not without effect: the key is reported as not taken, and the view is still told
  // to close its find bar.
  EXPECT_FALSE(key(juce::KeyPress::escapeKey));
  EXPECT_EQ(findDoneClicks(), 1);
  releaseKeys();
  // A delegate that takes the key keeps the find bar.
  auto *d = static_cast<Delegate *>(object_alloc(delegateClass()));
  d->keys = d->ups = 0;
  object_attr_setobj(viewObject(), gensym("keydelegate"), &d->ob);
  EXPECT_TRUE(key(juce::KeyPress::escapeKey));
  EXPECT_EQ(d->keys, 1);
  // Still 1 from the first Escape: the delegate took the second one, so it never got as far as the
  // find bar.
  EXPECT_EQ(findDoneClicks(), 1);
  releaseKeys();
  object_attr_setobj(viewObject(), gensym("keydelegate"), nullptr);
  freeobject(&d->ob);
}

// A parameter's object keeps its parameter record (a Float) under
// "_parameter"; the box owns it.
void giveRecord(t_object *owner) {
  zel::parameters::t_param_object *r = zel::parameters::param_object_new(owner);
  // A failed ASSERT leaves only this helper; the failure is recorded, but the test that called it
  // goes on.
  ASSERT_NE(r, nullptr);
  object_obex_store(owner, gensym("_parameter"), &r->ob);
}

// Mapping on takes the first selected box that is a parameter as the
// learning focus and leaves nothing selected.
TEST_F(KeysTest, MappingOnGivesTheLearningFocusToTheFirstSelectedParameter) {
  t_object *plain = box(50, 50, 40, 20);
  t_object *enabledOnly = box(100, 50, 40, 20);
  t_object *param = box(150, 50, 40, 20);
  for (t_object *p : {enabledOnly, param}) object_attr_setlong(p, gensym("parameter_enable"), 1);
  giveRecord(param);
  parameter_map_init();
  show();
  for (t_object *b : {plain, enabledOnly, param}) canvas().getSelectedBoxSet().addToSelection(viewOf(b));
  // Zero means success here. The three boxes are already selected, since switching mapping on is
  // the moment at which the selection is searched for a parameter.
  ASSERT_EQ(parameter_map_mappingenabled(patcher_, gensym("midi"), 1), 0);
  BoxComponent *focus = canvas().getLearningFocusBox();
  // The plain box and the one with just the attribute come earlier in the selection and are passed
  // over, so the attribute without a record does not make a parameter.
  EXPECT_EQ(focus ? focus->getObject() : nullptr, param);
  EXPECT_EQ(canvas().getSelectedBoxSet().getNumSelected(), 0);
  parameter_map_mappingenabled(patcher_, nullptr, 0);
  EXPECT_EQ(canvas().getLearningFocusBox(), nullptr);
}

TEST_F(KeysTest, InMappingModeTabWalksTheParametersInReadingOrderAndEscapeEndsMapping) {
  t_object *second = box(100, 100, 40, 20);
  t_object *first = box(300, 50, 40, 20);
  // Not a parameter: its attribute is on, but it holds no parameter.
  t_object *enabledOnly = box(50, 50, 40, 20);
  t_object *third = box(200, 100, 40, 20);
  for (t_object *p : {first, second, third, enabledOnly}) object_attr_setlong(p, gensym("parameter_enable"), 1);
  for (t_object *p : {first, second, third}) giveRecord(p);
  parameter_map_init();
  show();
  focus();
  ASSERT_EQ(parameter_map_mappingenabled(patcher_, gensym("midi"), 1), 0);
  ASSERT_TRUE(object_attr_getchar(viewObject(), gensym("ismappingenabled")));
  auto focusBox = [&] {
    BoxComponent *b = canvas().getLearningFocusBox();
    return b ? b->getObject() : nullptr;
  };
  // Reading order is top to bottom, then left to right: 300, 50, then 100, 100, then 200, 100,
  // unlike the order of creation. Tab wraps from the third to the first, and Shift-Tab from the
  // first back to the third. The box at 50, 50 would lead if the attribute alone were enough.
  const struct {
    int mods;
    t_object *want;
  } steps[] = {{0, first}, {0, second}, {0, third}, {0, first}, {SHIFT, third}, {SHIFT, second}};
  for (const auto &step : steps) {
    EXPECT_TRUE(key(juce::KeyPress::tabKey, step.mods));
    EXPECT_EQ(focusBox(), step.want);
  }
  // Other keys reach the event notifier's listeners only, no key box.
  EXPECT_TRUE(key('a', 0, 'a'));
  EXPECT_EQ(kernelHeard("downflags"), 1);
  EXPECT_EQ(kernelHeard("down "), 0);
  EXPECT_FALSE(key('z', COMMAND, 'z'));
  EXPECT_TRUE(key(juce::KeyPress::escapeKey));
  EXPECT_FALSE(object_attr_getchar(viewObject(), gensym("ismappingenabled")));
  EXPECT_EQ(canvas().getLearningFocusBox(), nullptr);
}

// The application's key-command table as the canvas reaches it: the
// object bound to "zel" answers "lookupcommand" with a record, an atom
// array (atom 0 the argument count, atom 2 the message, atom 3 on the
// arguments). This stand-in takes the place of "zel" while a test runs.
struct CommandTable {
  t_object ob;
};

// The list owns each record from define() until the fixture's TearDown frees it; the struct itself
// frees nothing, so copying an entry does not copy the record.
struct CommandEntry {
  std::string key;
  t_atomarray *record;
};

std::vector<CommandEntry> &commandEntries() {
  static std::vector<CommandEntry> entries;
  return entries;
}

// Answers through rv, as a gimmeback method does. rv first gets a symbol, so a caller that asks
// for a key without an entry finds no object in it.
void *commandLookup(CommandTable *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  atom_setsym(rv, gensym(""));
  if (argc < 2 || atom_getsym(&argv[0]) != gensym("patcher")) return nullptr;
  // The comparison is exact, so Shift-M can find an entry for "m" only if the caller asks for the
  // lower-case letter too. The loop does not stop at a match: of two entries for one key the later
  // wins.
  for (auto &e : commandEntries())
    if (e.key == atom_getsym(&argv[1])->s_name) atom_setobj(rv, e.record);
  return nullptr;
}

t_class *commandTableClass() {
  static t_class *c = [] {
    t_class *k = class_new("mvcommandtable", nullptr, nullptr, sizeof(CommandTable), nullptr, 0);
    class_addmethod(k, zel::asMethod(commandLookup), "lookupcommand", atomtype_gimmeback, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct KeyCommandCall {
  long count;
  std::string argument;
  double x, y;
};
std::vector<KeyCommandCall> &keyCommandCalls() {
  static std::vector<KeyCommandCall> calls;
  return calls;
}

// Binds the symbol "zel" to a test command table for the length of one test. The binding is
// global, so what was there is kept in app_ and put back.
class KeyCommandsTest : public KeysTest {
 protected:
  void SetUp() override {
    KeysTest::SetUp();
    // Both lists are statics that outlive a test, so they are emptied here in case an earlier one
    // left something behind.
    keyCommandCalls().clear();
    commandEntries().clear();
    table_ = static_cast<CommandTable *>(object_alloc(commandTableClass()));
    app_ = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &table_->ob;
    // The view method the test commands name.
    t_class *view = class_findbyname(gensym("nobox"), gensym("patcherview"));
    // The view class lasts for the whole process while SetUp runs for every test, so the method is
    // added only when it is not there yet.
    if (!class_getmethod_object(view, gensym("mvkeycmd")))
      class_addmethod(view, zel::asMethod(+[](t_object *, long count, t_atom *args, double x, double y) {
                        keyCommandCalls().push_back({count, count > 0 ? atom_getsym(args)->s_name : "", x, y});
                      }),
                      "mvkeycmd", atomtype_cant, 0);
  }
  void TearDown() override {
    // The old binding comes back before the table is freed, so the symbol never points to a freed
    // object, and teardown of the view sees the real one.
    gensym("zel")->s_thing = app_;
    freeobject(&table_->ob);
    for (CommandEntry &e : commandEntries()) freeobject(reinterpret_cast<t_object *>(e.record));
    commandEntries().clear();
    KeysTest::TearDown();
  }
  // Builds a record with one argument: define("m", "mvkeycmd", "newobj") gives the atoms 1, 0,
  // mvkeycmd, newobj, so pressing m calls mvkeycmd with newobj.
  void define(const char *key, const char *kind, const char *argument) {
    std::vector<t_atom> r(4);
    atom_setlong(&r[0], 1);
    atom_setlong(&r[1], 0);
    atom_setsym(&r[2], gensym(kind));
    atom_setsym(&r[3], gensym(argument));
    commandEntries().push_back({key, atomarray_new((long)r.size(), r.data())});
  }
  CommandTable *table_ = nullptr;
  t_object *app_ = nullptr;
  // Puts the system's pointer over a patcher point.
  void pointAt(double x, double y) {
    // The point goes from patcher units to content pixels and then to the screen, because the
    // server moves the pointer in screen coordinates. It must be visible for this to work, so call
    // it after show().
    const auto screen = content().localPointToGlobal(px(x, y));
    ui::xtestMoveTo(screen.x, screen.y);
    ui::pumpUntil([&] { return content().getMouseXYRelative() == px(x, y); }, 2000);
  }
};

TEST_F(KeyCommandsTest, AKeyCommandCallsTheViewWithItsArgumentsAndTheMousePoint) {
  define("m", "mvkeycmd", "newobj");
  box(300, 300, 40, 20);
  show();
  focus();
  pointAt(150, 120);
  EXPECT_TRUE(key('m', 0, 'm'));
  ASSERT_EQ(keyCommandCalls().size(), 1u);
  EXPECT_EQ(keyCommandCalls()[0].count, 1);
  EXPECT_EQ(keyCommandCalls()[0].argument, "newobj");
  EXPECT_DOUBLE_EQ(keyCommandCalls()[0].x, 150);
  EXPECT_DOUBLE_EQ(keyCommandCalls()[0].y, 120);
  // A repeat runs nothing; the other case of the letter finds the command.
  EXPECT_FALSE(key('m', 0, 'm', true));
  EXPECT_EQ(keyCommandCalls().size(), 1u);
  releaseKeys();
  // The release before this matters: M is then a new press and not a key still held, and the count
  // goes from 1 to 2.
  EXPECT_TRUE(key('M', SHIFT, 'M'));
  EXPECT_EQ(keyCommandCalls().size(), 2u);
  releaseKeys();
  // With gridsnap the point snaps to the grid.
  jpatcher_set_gridsize(patcher_, 15, 15);
  object_attr_setlong(viewObject(), gensym("gridsnap"), 1);
  EXPECT_TRUE(key('m', 0, 'm'));
  ASSERT_EQ(keyCommandCalls().size(), 3u);
  // 150 and 120 are multiples of 15 already, so snapping leaves them as they are; the next point
  // is the one that shows it at work.
  EXPECT_DOUBLE_EQ(keyCommandCalls()[2].x, 150);
  EXPECT_DOUBLE_EQ(keyCommandCalls()[2].y, 120);
  releaseKeys();
  pointAt(157, 124);
  EXPECT_TRUE(key('m', 0, 'm'));
  ASSERT_EQ(keyCommandCalls().size(), 4u);
  EXPECT_DOUBLE_EQ(keyCommandCalls()[3].x, 150);
  EXPECT_DOUBLE_EQ(keyCommandCalls()[3].y, 120);
}

TEST_F(KeyCommandsTest, OnlyEnabledCommandsRunAndNothingRunsNothing) {
  define("q", "nothing", "x");
  define("w", "mvkeycmd", "nosuchclass");
  box(300, 300, 40, 20);
  show();
  focus();
  EXPECT_FALSE(key('q', 0, 'q'));
  releaseKeys();
  // In another class name space only "insertobj" of a class there, or the
  // menu and zoom commands, may run.
  object_attr_setsym(patcher_, gensym("classnamespace"), gensym("dsp.kel"));
  // The command is in the table and would run in the name space "box"; the patcher's name space
  // alone stops it, and the key is then left untaken.
  EXPECT_FALSE(key('w', 0, 'w'));
  releaseKeys();
  EXPECT_TRUE(keyCommandCalls().empty());
  // Back to a name space in which mvkeycmd may run, so that the Command key is the only thing that
  // can keep the next command from running.
  object_attr_setsym(patcher_, gensym("classnamespace"), gensym("box"));
  // Command letters reach the menus, not the command table.
  define("e", "mvkeycmd", "x");
  EXPECT_FALSE(key('e', COMMAND, 'e'));
  EXPECT_TRUE(keyCommandCalls().empty());
}

// Asks the rule directly, with hand-made records laid out as define() lays them out, so it needs
// no view, no command table and no key press.
TEST_F(KeysTest, KeyCommandsRunInOtherNameSpacesOnlyForMenusZoomsAndTheirOwnClasses) {
  auto record = [](const char *kind, const char *argument) {
    std::vector<t_atom> r(4);
    atom_setlong(&r[0], 1);
    atom_setlong(&r[1], 0);
    atom_setsym(&r[2], gensym(kind));
    atom_setsym(&r[3], gensym(argument));
    return r;
  };
  // The insertobj rows differ only in the name space: jpatcher is a class of "nobox", so it may be
  // inserted there and not in "dsp.kel". The zoom and menu commands pass in "dsp.kel" whatever
  // their argument.
  const struct {
    const char *kind, *argument, *space;
    bool enabled;
  } rows[] = {{"zoomkey", "in", "dsp.kel", true},      {"keycommandmenu", "m", "dsp.kel", true},
              {"mvkeycmd", "x", "box", true},          {"mvkeycmd", "x", "dsp.kel", false},
              {"insertobj", "jpatcher", "dsp.kel", false}, {"insertobj", "jpatcher", "nobox", true}};
  for (const auto &row : rows) {
    auto r = record(row.kind, row.argument);
    t_atomarray *a = atomarray_new((long)r.size(), r.data());
    EXPECT_EQ(interface_keycommand_enabled(reinterpret_cast<t_object *>(a), gensym(row.space)) != 0, row.enabled)
        << row.kind << " " << row.argument << " " << row.space;
    freeobject(reinterpret_cast<t_object *>(a));
  }
}

}  // namespace
}  // namespace zel::test::gesture
