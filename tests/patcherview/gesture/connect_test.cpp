// Drawing, finishing, abandoning and reconnecting patch cords, and clicks on
// cords.
#include "tests/patcherview/gesture/gesture_testing.h"

#include <algorithm>

#include "patcheredit/jpatchercontroller.h"
#include "patcherview/SizingHandle.h"
#include "patcheredit/jbox_hittest.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/preferences.h"
#include "zel/object_attr.h"

namespace zel::test::gesture {
namespace {

using Sel = std::vector<t_object *>;

// Plays patch cord gestures with simulated mouse input and checks the cords, selection, hover
// state, listener calls and undo names they leave. The fixture holds two boxes and the helpers
// that build on them; the fixtures derived from it add loss of window focus, dragging a cord's end
// handle, and clicks on finished cords. A test makes its boxes first, then calls show(), and only
// then asks for inlet and outlet points or box views. An ordinarily abandoned cord stays in the
// patcher while it retracts, so tests call settle() before they check that it is gone.
class Connect : public GestureTest {
 protected:
  // A above B, one outlet and two inlets.
  void twoBoxes(int inletsOfB = 2) {
    a_ = box(40, 40, 60, 30, 1, 1);
    b_ = box(40, 250, 80, 30, inletsOfB, 1);
  }
  // A cord from A down to B with two corners: its segment 1 runs level at
  // y = 150 from x = 70 to x = 330.
  t_object *cornered() {
    a_ = box(40, 40, 60, 30);
    b_ = box(300, 300, 60, 30);
    t_object *cord = connect(a_, 0, b_, 0);
    // The midpoints attribute is a flat list of x, y pairs, so four atoms make two corners and
    // three segments, counted from 0 at A. Segment 1 is the only one with a corner at both ends,
    // and in the list atoms 1 and 3 are the two y values.
    t_atom pts[4];
    atom_setfloat(pts, 70);
    atom_setfloat(pts + 1, 150);
    atom_setfloat(pts + 2, 330);
    atom_setfloat(pts + 3, 150);
    object_attr_setvalueof(cord, gensym("midpoints"), 4, pts);
    return cord;
  }
  const CanvasHover &g() { return canvas().getHover(); }
  // All three parts have to agree: the kind of hit, the view of the box, and the detail, which for
  // HIT_INLET and HIT_OUTLET is the index of the inlet or outlet. A highlight on the wrong box or
  // the wrong inlet therefore fails too.
  bool hovering(long hit, t_object *b, long detail) {
    return g().hoverHit == hit && g().hoverComponent.getComponent() == viewOf(b) && g().hoverDetail == detail;
  }
  t_object *a_ = nullptr, *b_ = nullptr;
};

TEST_F(Connect, ANearInletLightsUpBeforeTheMouseGetsThereAndAReleaseOnItConnects) {
  twoBoxes();
  show();
  const auto out = ioCentre(a_, 0, true), in = ioCentre(b_, 0, false);
  press(out.x, out.y);
  EXPECT_TRUE(canvas().hasPendingLines());
  // The first leg stops 80 units above the inlet, outside B, so a highlight here can only come
  // from the search ahead of the mouse and not from a direct hit on the box.
  dragPath(out.x, out.y, in.x, in.y - 80, 8);
  EXPECT_TRUE(hovering(HIT_INLET, b_, 0)) << "offered 80 units before the box";
  EXPECT_EQ(viewOf(b_)->getHilitedInlet(), 0);
  dragPath(in.x, in.y - 80, in.x, in.y, 4);
  release(in.x, in.y);
  ASSERT_EQ(cords().size(), 1u);
  t_object *cord = cords()[0];
  EXPECT_EQ(jpatchline_get_box1(cord), a_);
  EXPECT_EQ(jpatchline_get_box2(cord), b_);
  EXPECT_EQ(selectedLines(), Sel{cord});
  EXPECT_EQ(undoName(), "connect");
  EXPECT_FALSE(canvas().hasPendingLines());
}

// A selected box shows sizing handles on its corners; the bottom left one
// lies over outlet 0, whose press still starts a cord, while the rest of
// the handle still sizes the box.
TEST_F(Connect, ADragFromTheOutletOfASelectedBoxMakesACordNotAResize) {
  twoBoxes();
  show();
  click(70, 55);
  ASSERT_EQ(selectedBoxes(), Sel{a_});
  settle();
  ASSERT_FALSE(canvas().getBoxSizingComponents().empty());
  const auto in = ioCentre(b_, 0, false);
  // A point of the outlet's hot area that a handle covers.
  juce::Point<double> out;
  bool covered = false;
  // Each handle's bounds are sampled every half unit, starting half a unit inside, and
  // jbox_hittest is asked about A alone, so the handle on top doesn't affect its answer. The first
  // point that counts as outlet 0 ends the search, since both inner loops stop once covered is
  // set.
  for (auto &h : canvas().getBoxSizingComponents()) {
    double x, y, w, hh;
    h->getBoundsCanvasRelative(x, y, w, hh);
    for (double px = x + 0.5; px < x + w && !covered; px += 0.5)
      for (double py = y + 0.5; py < y + hh && !covered; py += 0.5) {
        long area = 0, index = -1;
        jbox_hittest(a_, viewObject(), 0, &area, &index, px, py);
        if (area == HIT_OUTLET && index == 0) {
          out = {px, py};
          covered = true;
        }
      }
  }
  ASSERT_TRUE(covered) << "a handle lies over the outlet";
  const std::vector<double> before = {40, 40, 60, 30};
  press(out.x, out.y);
  dragPath(out.x, out.y, in.x, in.y, 8);
  release(in.x, in.y);
  ASSERT_EQ(cords().size(), 1u);
  EXPECT_EQ(jpatchline_get_box1(cords()[0]), a_);
  t_rect r{};
  jbox_get_patching_rect(a_, &r);
  EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), before) << "the box kept its size";
  // The handle's corner away from the outlet still sizes the box.
  click(70, 55);
  settle();
  // The point (37, 73) lies 3 units outside the box's bottom left corner at (40, 70), clear of the
  // outlet. Dragging it to (20, 90) moves the left edge outwards, so x drops below 40 and the
  // width grows past 60; the exact size is left open.
  press(40 - 3, 70 + 3);
  dragPath(40 - 3, 70 + 3, 20, 90, 4);
  release(20, 90);
  jbox_get_patching_rect(a_, &r);
  EXPECT_LT(r.x, 40);
  EXPECT_GT(r.width, 60);
}

TEST_F(Connect, OverTheFirstBoxNothingLightsUp) {
  twoBoxes();
  show();
  const auto out = ioCentre(a_, 0, true);
  press(out.x, out.y);
  // Going 20 right and 15 up from the outlet ends inside A itself. The hover then names the box as
  // a whole, HIT_BOX, and the release there makes no cord.
  dragPath(out.x, out.y, out.x + 20, out.y - 15, 4);
  EXPECT_EQ(g().hoverHit, HIT_BOX);
  EXPECT_EQ(g().hoverComponent.getComponent(), viewOf(a_));
  release(out.x + 20, out.y - 15);
  settle();
  EXPECT_TRUE(cords().empty());
}

// Only boxes meeting the square around the point, with an inlet in the
// wedge ahead of the motion, are offered: 200 x 200 units, 2 x 2 while the
// cord is segmented. B's rectangle spans x 200 to 260, y 200 to 230; each
// case ends at its point after ten steps in one direction along y = 190.
TEST_F(Connect, OnlyBoxesInTheSquareAheadOfTheMotionAreOffered) {
  struct Case {
    const char *what;
    bool segmented;
    double x, y;
    double from;  // x where the last ten steps begin
    bool offered;
  };
  // The large square reaches 100 units each way: at x = 355 its left side is at 255, inside B's
  // right edge at 260, while at x = 365 it is at 265 and misses. At x = 300 the square does meet
  // B, but the motion runs to the right, away from it. Segmented, the square reaches 1 unit: at x
  // = 300 it ends at 299 and misses, at (259, 201) it covers x 258 to 260 and meets B.
  const Case cases[] = {
      {"ahead, the square reaches the box", false, 355, 190, 505, true},
      {"ahead, the square ends 5 units short", false, 365, 190, 515, false},
      {"in the square, behind the motion", false, 300, 190, 150, false},
      {"segmented: the 2 x 2 square misses it", true, 300, 190, 450, false},
      {"segmented: the 2 x 2 square meets it", true, 259, 201, 409, true},
  };
  a_ = box(40, 40, 60, 30);
  b_ = box(200, 200, 60, 30);
  show();
  const auto out = ioCentre(a_, 0, true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    preferences_setlong("segpatchcords", c.segmented);
    ui::pump(500);
    if (c.segmented) {
      // A click leaves the cord following the mouse.
      click(out.x, out.y);
      ASSERT_TRUE(canvas().hasPendingLines());
      // Four moves bring the cord to the start of the run and ten more set the direction that
      // counts. The run is 150 units long in each case, so a step is 15 units, for example from
      // 450 down to 300.
      for (int i = 1; i <= 4; ++i) move(out.x + (c.from - out.x) * i / 4, out.y + (c.y - out.y) * i / 4);
      for (int i = 1; i <= 10; ++i) move(c.from + (c.x - c.from) * i / 10, c.y);
    } else {
      press(out.x, out.y);
      dragPath(out.x, out.y, c.from, c.y, 4);
      dragPath(c.from, c.y, c.x, c.y, 10);
    }
    EXPECT_EQ(hovering(HIT_INLET, b_, 0), c.offered);
    // In segmented mode the button is already up after the click, so only a dragged cord gets a
    // release. Cancelling the gesture and freeing the finished cords then lets the next case start
    // with no cord pending or connected.
    if (!c.segmented) release(c.x, c.y);
    canvas().cancelGesture();
    settle();
    for (t_object *cord : cords()) object_free(cord);
  }
}

TEST_F(Connect, BackgroundBoxesAreNeverOfferedWhileTheBackgroundIsLocked) {
  a_ = box(40, 40, 60, 30);
  b_ = box(40, 250, 80, 30, 2, 1, R"(,"background":1)");
  object_attr_setlong(patcher_, gensym("bglocked"), 1);
  show();
  const auto out = ioCentre(a_, 0, true), in = ioCentre(b_, 0, false);
  press(out.x, out.y);
  // This stops 40 units above the inlet, nearer than the 80 at which the same layout is offered
  // when B is not in the background, so distance can't be what keeps the inlet dark.
  dragPath(out.x, out.y, in.x, in.y - 40, 8);
  EXPECT_NE(g().hoverHit, HIT_INLET);
  release(in.x, in.y - 40);
}

TEST_F(Connect, AClickOnAnOutletLeavesTheCordFollowingUntilAClickOnAnInlet) {
  twoBoxes();
  show();
  // Inlet 1 is the target rather than 0, so the check on the finished cord can't pass on a default
  // index.
  const auto out = ioCentre(a_, 0, true), in = ioCentre(b_, 1, false);
  click(out.x, out.y);
  ASSERT_TRUE(canvas().hasPendingLines());
  move(in.x, in.y - 30);
  move(in.x, in.y);
  EXPECT_TRUE(hovering(HIT_INLET, b_, 1));
  ui::pump(500);
  click(in.x, in.y);
  EXPECT_FALSE(canvas().hasPendingLines());
  ASSERT_EQ(cords().size(), 1u);
  EXPECT_EQ(jpatchline_get_inletnum(cords()[0]), 1);
}

TEST_F(Connect, AClickOnEmptyCanvasAbandonsThePendingCord) {
  twoBoxes();
  show();
  const auto out = ioCentre(a_, 0, true);
  click(out.x, out.y);
  ASSERT_TRUE(canvas().hasPendingLines());
  move(300, 150);
  ui::pump(500);
  click(300, 150);
  EXPECT_FALSE(canvas().hasPendingLines());
  settle();
  // The patcher's own list of lines is read here because an abandoned cord remains in it until its
  // retraction ends, even though the canvas no longer counts it as pending.
  EXPECT_EQ(jpatcher_get_firstline(patcher_), nullptr) << "the retracted cord is freed";
}

TEST_F(Connect, SegmentedCordsTakeCornersAndOptionRemovesTheLast) {
  twoBoxes();
  preferences_setlong("segpatchcords", 1);
  show();
  const auto out = ioCentre(a_, 0, true), in = ioCentre(b_, 0, false);
  click(out.x, out.y);
  ASSERT_TRUE(canvas().hasPendingLines());
  t_object *cord = canvas().getPendingLines()[0];
  // A pending cord's own number of midpoints is not assumed to be zero. It is read before the
  // first corner is placed, and the later checks are relative to it: one more after the click, the
  // same again after the option click.
  const long free = jpatchline_get_nummidpoints(cord);
  move(300, 150);
  click(300, 150);
  ASSERT_TRUE(canvas().hasPendingLines()) << "a click adds a corner";
  EXPECT_EQ(jpatchline_get_nummidpoints(cord), free + 1);
  ui::pump(500);
  click(300, 150, mods(OPTION));
  EXPECT_EQ(jpatchline_get_nummidpoints(cord), free);
  ui::pump(500);
  move(in.x, in.y);
  click(in.x, in.y);
  ASSERT_EQ(cords().size(), 1u);
  // The cord that was pending becomes the finished one; connecting does not replace it with a new
  // object.
  EXPECT_EQ(cords()[0], cord);
}

TEST_F(Connect, ShiftAtThePressInvertsTheSegmentedPreference) {
  twoBoxes();
  show();
  const auto out = ioCentre(a_, 0, true);
  // Shift flips whatever the preference says: with segmenting off the cord is segmented, and with
  // it on, further down, the cord is not. The gesture is cancelled in between so that the second
  // click starts a new cord instead of acting on the pending one.
  click(out.x, out.y, mods(SHIFT));
  EXPECT_TRUE(canvas().isSegmentedConnection());
  canvas().cancelGesture();
  ui::pump(500);
  preferences_setlong("segpatchcords", 1);
  click(out.x, out.y, mods(SHIFT));
  EXPECT_FALSE(canvas().isSegmentedConnection());
  canvas().cancelGesture();
}

TEST_F(Connect, ACordIsDrawnBackwardsFromAnInlet) {
  twoBoxes();
  show();
  const auto out = ioCentre(a_, 0, true), in = ioCentre(b_, 1, false);
  press(in.x, in.y);
  dragPath(in.x, in.y, out.x, out.y, 10);
  EXPECT_TRUE(hovering(HIT_OUTLET, a_, 0));
  release(out.x, out.y);
  ASSERT_EQ(cords().size(), 1u);
  // Box 1 is the outlet's side whichever end the drawing began at, so a cord drawn from B's inlet
  // still has A as its first box.
  EXPECT_EQ(jpatchline_get_box1(cords()[0]), a_);
  EXPECT_EQ(jpatchline_get_inletnum(cords()[0]), 1);
}

TEST_F(Connect, AShiftReleaseConnectsAndKeepsDrawingFromTheSameOutlet) {
  twoBoxes();
  show();
  const auto out = ioCentre(a_, 0, true), in = ioCentre(b_, 0, false);
  press(out.x, out.y);
  dragPath(out.x, out.y, in.x, in.y, 8);
  release(in.x, in.y, mods(SHIFT));
  // One cord is counted although a second is already being drawn, so cords() leaves out the
  // pending one. The click on empty canvas later drops only that second cord, and the count stays
  // at one.
  EXPECT_EQ(cords().size(), 1u);
  ASSERT_TRUE(canvas().hasPendingLines());
  t_object *again = canvas().getPendingLines()[0];
  EXPECT_EQ(jpatchline_get_box1(again), a_);
  EXPECT_EQ(jpatchline_get_outletnum(again), 0);
  EXPECT_TRUE(selectedLines().empty()) << "a shift connection selects nothing";
  move(300, 150);
  ui::pump(500);
  click(300, 150);
  EXPECT_FALSE(canvas().hasPendingLines());
  settle();
  EXPECT_EQ(cords().size(), 1u);
}

TEST_F(Connect, AnImmediateAbandonFreesTheCordAtOnceAndAnOrdinaryOneLater) {
  twoBoxes();
  show();
  const auto out = ioCentre(a_, 0, true);
  click(out.x, out.y);
  // The argument chooses between the two ways out. With false the line is still in the patcher
  // right after the call and goes only after settle(); with true, below, a single millisecond of
  // the message loop is enough.
  canvas().abandonPendingLine(false);
  EXPECT_NE(jpatcher_get_firstline(patcher_), nullptr) << "still retracting";
  settle();
  EXPECT_EQ(jpatcher_get_firstline(patcher_), nullptr);
  ui::pump(500);
  click(out.x, out.y);
  canvas().abandonPendingLine(true);
  ui::pump(1);
  EXPECT_EQ(jpatcher_get_firstline(patcher_), nullptr);
}

TEST_F(Connect, ListenersAreToldFromTheLastAddedToTheFirst) {
  twoBoxes();
  t_object *cord = nullptr;
  show();
  // Both listeners write into told_, this one with the prefix "second ", so a single list shows
  // the order in which the two were called.
  canvas().addListener(std::make_unique<RecordingListener>(told_, "second"));
  // The first of the pair is the later listener's, right before the other.
  auto toldInOrder = [&](const std::string &what) {
    // The first entry for the event decides. If the plain one comes first the order is wrong; if
    // the prefixed one does, the plain one has to follow directly, as in "second exitinlet",
    // "exitinlet". An event told to nobody gives false. Later entries of the same name are not
    // looked at, so told_ has to be cleared before an event is tested again.
    for (size_t i = 0; i < told_.size(); ++i) {
      if (told_[i] == what) return false;
      if (told_[i] == "second " + what) return i + 1 < told_.size() && told_[i + 1] == what;
    }
    return false;
  };
  const auto out = ioCentre(a_, 0, true), in = ioCentre(b_, 0, false);
  told_.clear();
  move(out.x, out.y);
  EXPECT_TRUE(toldInOrder("enteroutlet"));
  move(300, 150);
  EXPECT_TRUE(toldInOrder("exitoutlet"));
  move(in.x, in.y);
  EXPECT_TRUE(toldInOrder("enterinlet"));
  move(300, 150);
  EXPECT_TRUE(toldInOrder("exitinlet"));
  told_.clear();
  press(out.x, out.y);
  EXPECT_TRUE(toldInOrder("connectbegin"));
  dragPath(out.x, out.y, in.x, in.y, 8);
  release(in.x, in.y);
  EXPECT_TRUE(toldInOrder("connectend"));
  ASSERT_EQ(cords().size(), 1u);
  cord = cords()[0];
  // Up over the cord, half way down between the boxes.
  ui::pump(500);
  told_.clear();
  const double mid = (out.y + in.y) / 2;
  int segment = -1;
  // The hit test is asserted before the click, so a point that misses the cord is told apart from
  // a listener that isn't called.
  ASSERT_EQ(canvas().getPatchLineAt(px(out.x + (in.x - out.x) / 2, mid), &segment), viewOfCord(cord));
  click(out.x + (in.x - out.x) / 2, mid);
  EXPECT_TRUE(toldInOrder("upoverline"));
}

TEST_F(Connect, APendingCordFreedElsewhereLeavesNothingDangling) {
  twoBoxes();
  show();
  const auto out = ioCentre(a_, 0, true);
  click(out.x, out.y);
  ASSERT_TRUE(canvas().hasPendingLines());
  // The cord is freed without going through the canvas, which has to drop it from its pending
  // lines at once, as no messages are pumped before the check. The move and the click after it
  // would otherwise work on a freed object.
  object_free(canvas().getPendingLines()[0]);
  EXPECT_FALSE(canvas().hasPendingLines());
  move(300, 150);
  click(300, 150);
  EXPECT_TRUE(cords().empty());
}

// Gives the canvas's window the keyboard focus, then takes it away, as when
// another program is activated.
class Deactivation : public Connect {
 protected:
  // The window has to hold the focus before it can lose it. The change reaches the peer through
  // the message loop, so the helper waits for isFocused() instead of relying on the call having
  // taken effect.
  void focusWindow() {
    auto *peer = canvas().getPeer();
    ASSERT_NE(peer, nullptr);
    ui::setInputFocus((unsigned long)(juce::pointer_sized_int)peer->getNativeHandle());
    ASSERT_TRUE(ui::pumpUntil([&] { return peer->isFocused(); }, 5000));
  }
  void deactivate() { ui::setInputFocus(0); }
};

TEST_F(Deactivation, APendingCordIsFreedAtOnce) {
  twoBoxes();
  show();
  focusWindow();
  const auto out = ioCentre(a_, 0, true);
  click(out.x, out.y);
  ASSERT_TRUE(canvas().hasPendingLines());
  deactivate();
  ASSERT_TRUE(ui::pumpUntil([&] { return !canvas().hasPendingLines(); }, 5000));
  EXPECT_EQ(jpatcher_get_firstline(patcher_), nullptr) << "no retraction";
}

TEST_F(Deactivation, ASegmentDragEndsItsTransactionOnceAsOneStep) {
  t_object *cord = cornered();
  show();
  focusWindow();
  press(200, 150);
  dragPath(200, 150, 200, 170, 4);
  ASSERT_TRUE(canvas().isTransactionOpen());
  deactivate();
  ASSERT_TRUE(ui::pumpUntil([&] { return !canvas().isTransactionOpen(); }, 5000));
  // The button is still down when the focus goes, so the drag carries on to y = 190 after its
  // transaction has closed. These moves must not leave a second undo step: a single undo brings
  // the corners back to 150 and leaves no undo name.
  dragPath(200, 170, 200, 190, 2);
  release(200, 190);
  EXPECT_EQ(undoName(), "movesegment");
  jpatchercontroller_undo(controller());
  EXPECT_EQ(undoName(), "") << "one step";
  long n = 0;
  t_atom *av = nullptr;
  // With a count of 0 and a null pointer the call allocates the atoms itself; the list then
  // belongs to the test, which frees it with sysmem_freeptr.
  object_attr_getvalueof(cord, gensym("midpoints"), &n, &av);
  ASSERT_EQ(n, 4);
  EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 150);
  sysmem_freeptr(av);
}

// ---- reconnecting by a handle

class Reconnect : public Connect {
 protected:
  // Three selected cords from A to inlets 0, 1 and 2 of B; C has the given
  // inlets; the destination handle of the inlet-1 cord is pressed.
  void build(int inletsOfC) {
    a_ = box(40, 40, 60, 30, 1, 1);
    b_ = box(40, 250, 120, 30, 3, 1);
    c_ = box(300, 250, 200, 30, inletsOfC, 1);
    for (long i = 0; i < 3; ++i) old_.push_back(connect(a_, 0, b_, i));
    show();
    // All three cords are selected because a handle drag takes the whole selection along, not just
    // the cord whose handle is held.
    for (t_object *o : old_) canvas().getSelectedLineSet().addToSelection(viewOfCord(o));
    // The end handle the selected cord shows, as its press would name it.
    ASSERT_FALSE(viewOfCord(old_[1])->getHandles().empty());
    handle_ = viewOfCord(old_[1])->getHandles().back().get();
    ASSERT_FALSE(handle_->isStartHandle());
    // Naming the handle directly replaces a press on the handle itself, so the press can come at
    // (250, 160), which lies over none of the three boxes. It has to be set before the press,
    // which is where the reconnecting begins.
    canvas().setDraggedHandle(handle_);
    move(250, 160);
    press(250, 160, mods(LEFT));
  }
  std::vector<long> inletsInto(t_object *b) {
    std::vector<long> out;
    for (t_object *c : cords())
      if (jpatchline_get_box2(c) == b) out.push_back(jpatchline_get_inletnum(c));
    // Sorted so that the tests compare which inlets are connected and don't depend on the order of
    // the lines in the patcher.
    std::sort(out.begin(), out.end());
    return out;
  }
  void TearDown() override {
    // The handle is a raw pointer to a component that the cord's view owns. The canvas has to let
    // go of it while both still exist, so this comes before the base class tears them down.
    canvas().setDraggedHandle(nullptr);
    handle_ = nullptr;
    Connect::TearDown();
  }
  t_object *c_ = nullptr;
  std::vector<t_object *> old_;
  PatchlineHandleComponent *handle_ = nullptr;
};

TEST_F(Reconnect, DroppingTheMiddleHandleOnInletThreeSpreadsTheCordsOverTwoToFour) {
  build(5);
  const auto in = ioCentre(c_, 3, false);
  dragPath(250, 160, in.x, in.y, 8);
  EXPECT_TRUE(hovering(HIT_INLET, c_, 3));
  release(in.x, in.y);
  // Each cord moves by as much as the dragged one: from inlet 1 to inlet 3 is two further, so 0, 1
  // and 2 become 2, 3 and 4. The highest is the last of C's five inlets.
  EXPECT_EQ(inletsInto(c_), (std::vector<long>{2, 3, 4}));
  EXPECT_TRUE(inletsInto(b_).empty());
  EXPECT_EQ(undoName(), "movelines");
  jpatchercontroller_undo(controller());
  EXPECT_EQ(inletsInto(b_), (std::vector<long>{0, 1, 2})) << "one undo step";
}

TEST_F(Reconnect, WithOnlyFourInletsNoTargetIsOffered) {
  // The same shift of two would send the cord from inlet 2 to inlet 4, but four inlets end at 3.
  // The group is refused as a whole, not connected in part.
  build(4);
  const auto in = ioCentre(c_, 3, false);
  dragPath(250, 160, in.x, in.y, 8);
  // The point is over an inlet, but no box is offered and none lights up.
  EXPECT_EQ(g().hoverComponent.getComponent(), nullptr);
  EXPECT_EQ(viewOf(c_)->getHilitedInlet(), -1);
  release(in.x, in.y);
  settle();
  EXPECT_TRUE(inletsInto(c_).empty());
}

TEST_F(Reconnect, DroppingBackWhereItCameFromChangesNothingAndLeavesNothingToUndo) {
  build(5);
  const std::string before = undoName();
  const auto in = ioCentre(b_, 1, false);
  // Inlet 1 is where the dragged cord already ends, so the shift is zero and each cord would land
  // on the inlet it has. The undo name is compared with the one from before the drag, as no step
  // may be added.
  dragPath(250, 160, in.x, in.y, 8);
  release(in.x, in.y);
  EXPECT_EQ(inletsInto(b_), (std::vector<long>{0, 1, 2}));
  EXPECT_EQ(undoName(), before);
}

TEST_F(Reconnect, DroppingOnEmptyCanvasDeletesTheCordsUnderRemoveline) {
  build(5);
  // The drop point is far from the boxes: a square reaching 100 units around (600, 120) ends at y
  // = 220, above C's top edge at 250, so no inlet is offered near it.
  dragPath(250, 160, 600, 120, 8);
  release(600, 120);
  settle();
  EXPECT_TRUE(cords().empty());
  EXPECT_EQ(undoName(), "removeline");
}

// Two selected cords from A's signal outlet to inlets 1 and 2 of B (inlet 0,
// the object itself, takes no signal); before the handle of the inlet-1
// cord is dragged, that cord gets corners, its own colour, the disabled
// mark and a watch tap.
TEST_F(Reconnect, CornersPaintMethodFormattingAndTheWatchTapMoveWithTheNewCords) {
  // The type applies to boxes made while it is set, so it is cleared again before B and C. The
  // cords take it from A's outlet, which the check on jpatchline_gettype below confirms.
  outletType = "signal";
  a_ = box(40, 40, 60, 30, 1, 1);
  outletType = nullptr;
  b_ = box(40, 250, 120, 30, 3, 1);
  c_ = box(300, 250, 200, 30, 5, 1);
  for (long i = 1; i < 3; ++i) old_.push_back(connect(a_, 0, b_, i));
  ASSERT_TRUE(old_[0] && old_[1]);
  t_object *middle = old_[0];
  t_atom pts[4];
  atom_setfloat(pts, 100);
  atom_setfloat(pts + 1, 150);
  atom_setfloat(pts + 2, 140);
  atom_setfloat(pts + 3, 200);
  ASSERT_EQ(object_attr_setvalueof(middle, gensym("midpoints"), 4, pts), 0);
  const t_jrgba colour{0.25, 0.5, 0.75, 1};
  jpatchline_set_color(middle, &colour);
  object_attr_setlong(middle, gensym("disabled"), 1);
  const t_atom_long tap[2] = {5, 2};
  object_attr_setlong_array(middle, gensym("wiretap_info"), 2, tap);
  // These checks make sure the old cord really has a tap and the signal type before the drag, so
  // that a failure at the end points to the move and not to the setup.
  ASSERT_NE(jpatchline_get_wiretap(middle), nullptr);
  ASSERT_EQ(jpatchline_gettype(middle), gensym("signal"));
  show();
  for (t_object *o : old_) canvas().getSelectedLineSet().addToSelection(viewOfCord(o));
  ASSERT_FALSE(viewOfCord(middle)->getHandles().empty());
  handle_ = viewOfCord(middle)->getHandles().back().get();
  ASSERT_FALSE(handle_->isStartHandle());
  canvas().setDraggedHandle(handle_);
  move(250, 160);
  press(250, 160, mods(LEFT));
  const auto in = ioCentre(c_, 3, false);
  dragPath(250, 160, in.x, in.y, 8);
  release(in.x, in.y);
  ASSERT_EQ(inletsInto(c_), (std::vector<long>{3, 4}));
  // The cord is looked up by its two ends, because middle names the one from before the drop. The
  // shift is again two, so inlet 1 has become inlet 3 and its neighbour's inlet 2 has become 4.
  t_object *moved = jpatcher_getpatchline(patcher_, a_, 0, c_, 3);
  ASSERT_NE(moved, nullptr);
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(moved, gensym("midpoints"), &n, &av);
  std::vector<double> got;
  for (long i = 0; i < n; ++i) got.push_back(atom_getfloat(av + i));
  sysmem_freeptr(av);
  EXPECT_EQ(got, (std::vector<double>{100, 150, 140, 200})) << "the corners came along";
  EXPECT_EQ(object_attr_getsym(moved, gensym("defpaintmethod")), gensym("signal"));
  t_jrgba c{0, 0, 0, 0};
  ASSERT_EQ(jpatchline_get_color(moved, &c), 0);
  EXPECT_DOUBLE_EQ(c.red, 0.25);
  EXPECT_DOUBLE_EQ(c.green, 0.5);
  EXPECT_DOUBLE_EQ(c.blue, 0.75);
  EXPECT_EQ(jpatchline_get_disabled(moved), 1);
  t_atom_long info[2] = {0, 0};
  object_attr_getlong_array(moved, gensym("wiretap_info"), 2, info);
  EXPECT_EQ(info[0], 5);
  EXPECT_EQ(info[1], 2);
  EXPECT_NE(jpatchline_get_wiretap(moved), nullptr) << "the watch tap is on the new cord";
  // The neighbours had no corners and keep none.
  EXPECT_EQ(jpatchline_get_nummidpoints(jpatcher_getpatchline(patcher_, a_, 0, c_, 4)), 0);
}

TEST_F(Reconnect, OptionDuplicatesTheCordsAndTheDraggedOnesStayConnected) {
  build(5);
  const auto in = ioCentre(c_, 3, false);
  // Option is held through the drag and at the release. LEFT belongs to the drag's modifiers only,
  // as the button is up by the time of the release.
  dragPath(250, 160, in.x, in.y, 8, mods(LEFT | OPTION));
  release(in.x, in.y, mods(OPTION));
  EXPECT_EQ(inletsInto(b_), (std::vector<long>{0, 1, 2}));
  EXPECT_EQ(inletsInto(c_), (std::vector<long>{2, 3, 4}));
}

// ---- clicks on cords

class CordClicks : public Connect {};

TEST_F(CordClicks, CommandClickOnTheSecondSegmentRemovesTheFirstCorner) {
  t_object *cord = cornered();
  show();
  // The point lies on segment 1, between the two corners. The count falls from two to one and the
  // cord itself remains.
  click(200, 150, mods(COMMAND));
  EXPECT_EQ(jpatchline_get_nummidpoints(cord), 1);
}

TEST_F(CordClicks, DraggingAnInnerSegmentIsOneMovesegmentStep) {
  t_object *cord = cornered();
  show();
  press(200, 150);
  dragPath(200, 150, 200, 170, 4);
  release(200, 170);
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(cord, gensym("midpoints"), &n, &av);
  ASSERT_EQ(n, 4);
  // The mouse goes 20 down and the level segment follows as a whole, so both corner heights change
  // from 150 to 170.
  EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 170);
  EXPECT_DOUBLE_EQ(atom_getfloat(av + 3), 170);
  sysmem_freeptr(av);
  EXPECT_EQ(undoName(), "movesegment");
  jpatchercontroller_undo(controller());
  // A fresh list: the freed one may not be filled again.
  n = 0;
  av = nullptr;
  object_attr_getvalueof(cord, gensym("midpoints"), &n, &av);
  EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 150);
  sysmem_freeptr(av);
  EXPECT_EQ(selectedLines(), Sel{cord});
}

// Two cords share the corners (70, 150) and (330, 150), so their segments 1
// lie on each other; a press there takes a selected cord before the others.
TEST_F(CordClicks, SelectedCordsAreHitBeforeTheOthers) {
  t_object *first = cornered();
  t_object *c = box(400, 400, 60, 30);
  t_object *second = connect(a_, 0, c, 0);
  t_atom pts[4];
  atom_setfloat(pts, 70);
  atom_setfloat(pts + 1, 150);
  atom_setfloat(pts + 2, 330);
  atom_setfloat(pts + 3, 150);
  object_attr_setvalueof(second, gensym("midpoints"), 4, pts);
  show();
  click(200, 150);
  ASSERT_EQ(selectedLines().size(), 1u);
  // The cord the press takes among unselected ones; the other one, once
  // selected, comes first.
  t_object *other = selectedLines()[0] == first ? second : first;
  ui::pump(500);
  // Only the cord that was not taken is selected for the second click. Which of the two comes
  // first among unselected cords is not fixed by the test, so it works for either order.
  canvas().getSelectedLineSet().deselectAll();
  canvas().getSelectedLineSet().addToSelection(viewOfCord(other));
  click(200, 150);
  EXPECT_EQ(selectedLines(), Sel{other});
  int segment = -1;
  EXPECT_EQ(canvas().getPatchLineAt(px(200, 150), &segment), viewOfCord(other));
  EXPECT_EQ(segment, 1);
}

TEST_F(CordClicks, AShiftClickAddsACordAndASecondRemovesItAtTheRelease) {
  t_object *cord = cornered();
  show();
  click(200, 150, mods(SHIFT));
  EXPECT_EQ(selectedLines(), Sel{cord});
  ui::pump(500);
  // Press and release are sent apart so that the selection can be read between them: the press
  // leaves the cord selected, and the release takes it out.
  press(200, 150, mods(LEFT | SHIFT));
  EXPECT_EQ(selectedLines(), Sel{cord});
  release(200, 150, mods(SHIFT));
  EXPECT_TRUE(selectedLines().empty());
}

TEST_F(CordClicks, TheHitSquareFollowsTheZoom) {
  t_object *cord = cornered();
  show();
  // The level segment lies at y = 150; each point is a whole pixel at its
  // zoom, the offset in pixels below it.
  struct Case {
    double zoom, y;
    int offset;
    bool hit;
  };
  // In canvas units the hits lie 1.5 and 2 away from the segment and the misses 3 and 6. At zoom
  // 2, 3 pixels are 1.5 units and 6 pixels are 3. At zoom 0.25 the segment would fall on pixel
  // 37.5, so the cases start from y = 148, pixel 37; 2 pixels below that is y = 156. A square of
  // fixed pixel size that takes 3 pixels at zoom 2 would wrongly take this last one as well.
  for (const Case c : {Case{2, 150, 3, true}, Case{2, 150, 6, false}, Case{0.25, 148, 0, true},
                       Case{0.25, 148, 2, false}}) {
    canvas().ZoomTo(c.zoom);
    ui::pump(50);
    int segment = -1;
    const auto p = px(200, c.y) + juce::Point<int>(0, c.offset);
    PatchlineComponent *found = canvas().getPatchLineAt(p, &segment);
    EXPECT_EQ(found == viewOfCord(cord), c.hit) << c.zoom << " " << c.offset;
  }
}

TEST_F(CordClicks, ALockedViewWithLockedEditingShowsTheDeleterOverAHoveredCord) {
  cornered();
  object_attr_setlong(patcher_, gensym("lockededit"), 1);
  show(true);
  auto deleters = [&] {
    int n = 0;
    // The deleter is recognised by its type among the children of the tools layer, so other
    // components there don't disturb the count.
    for (auto *c : canvas().getPatchingToolsLayer()->getChildren())
      n += dynamic_cast<PatchlineDeleterComponent *>(c) != nullptr;
    return n;
  };
  // This point is 70 units below the level segment and 130 from either corner's x, so it is off
  // the cord. Returning to it at the end shows that the deleter goes away with the hover.
  move(200, 220);
  EXPECT_EQ(deleters(), 0);
  move(200, 150);
  EXPECT_EQ(deleters(), 1);
  move(200, 220);
  EXPECT_EQ(deleters(), 0);
}

}  // namespace
}  // namespace zel::test::gesture
