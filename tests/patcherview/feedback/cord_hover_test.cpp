// The pointer over cords and over inlets and outlets on a real canvas: the
// cord's mark, its channel badge and resize cursors, and the inlet or
// outlet lit on its box.
#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "tests/patcherview/feedback/feedback_testing.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::test::gesture {
namespace {

// Moves the pointer over a canvas and checks what the hover listener, the cord's view and the
// box's view report. The tests place boxes and cords, call show() and then move the pointer to
// points computed from the live geometry, with (380, 380) as the empty spot that ends a hover.
// Most of them assert that the cord really is hovered before judging cursor, badge or mark, so a
// missed cord fails as such. The last test draws its cord by hand and undoes it while it is
// hovered.
void setMidpoints(t_object *cord, std::vector<double> v) {
  std::vector<t_atom> av(v.size());
  for (size_t i = 0; i < v.size(); ++i) atom_setfloat(&av[i], v[i]);
  object_attr_setvalueof(cord, gensym("midpoints"), (long)av.size(), av.data());
}

// Notes, when the pointer enters an outlet, whether a cord was still marked.
class MarkAtOutlet : public PatcherComponentListener {
 public:
  // Keeps a reference to the test's pointer, not a copy, so the callback reads whatever view that
  // pointer names when the outlet is entered.
  explicit MarkAtOutlet(PatchlineComponent *&cord) : cord_(cord) {}
  void mouseEnterOutletArea(PatcherComponent *) override {
    ++entries;
    // The mark is sampled inside the callback because the order matters: once the move has
    // finished, a mark cleared too late would look the same as one cleared in time.
    if (cord_ && cord_->getMouseIsOver()) markedAtEntry = true;
  }
  int entries = 0;
  bool markedAtEntry = false;

 private:
  PatchlineComponent *&cord_;
};

class CordHover : public FeedbackTest {
 protected:
  PatchlinePatcherComponentListener &hover() { return listener<PatchlinePatcherComponentListener>(); }
  bool cursorIs(juce::MouseCursor::StandardCursorType t) {
    return content().getMouseCursor() == juce::MouseCursor(t);
  }
  static juce::Point<double> mid(juce::Point<double> a, juce::Point<double> b) { return (a + b) / 2.0; }
  juce::Point<double> start(t_object *cord) {
    double x, y;
    jpatchline_get_startpoint(cord, &x, &y);
    return {x, y};
  }
};

TEST_F(CordHover, InnerSegmentsShowTheResizeCursorOfTheirDirection) {
  // Midpoints are x, y pairs, so two points make one inner segment. (100, 50) to (100, 120) is
  // vertical and can be shifted sideways, (100, 90) to (300, 90) is horizontal and can be shifted
  // up or down, and (100, 60) to (300, 140) slants and gets the cursor for both directions.
  const struct {
    std::vector<double> midpoints;
    juce::MouseCursor::StandardCursorType inner;
  } rows[] = {{{100, 50, 100, 120}, juce::MouseCursor::LeftRightResizeCursor},
              {{100, 90, 300, 90}, juce::MouseCursor::UpDownResizeCursor},
              {{100, 60, 300, 140}, juce::MouseCursor::UpDownLeftRightResizeCursor}};
  t_object *a = box(20, 10, 60, 20);
  t_object *b = box(300, 250, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  show();
  for (const auto &row : rows) {
    setMidpoints(cord, row.midpoints);
    ui::pump(20);
    // The cord may straighten its first and last mid points onto its ends.
    long n = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(cord, gensym("midpoints"), &n, &av);
    // Four atoms mean that both points survived. The positions are taken from what the cord now
    // holds, not from the row, so the pointer lands on the real segment.
    ASSERT_EQ(n, 4);
    const juce::Point<double> m0(atom_getfloat(av), atom_getfloat(av + 1)), m1(atom_getfloat(av + 2), atom_getfloat(av + 3));
    // The attribute getter was handed a null pointer and allocated the atoms, so the caller frees
    // them once the values are copied out.
    sysmem_freeptr(av);
    const auto inner = mid(m0, m1);
    move(inner.x, inner.y);
    ASSERT_EQ(hover().getHoveredLine(), viewOfCord(cord)) << "on the cord";
    EXPECT_TRUE(cursorIs(row.inner));
    move(380, 380);
    EXPECT_TRUE(cursorIs(juce::MouseCursor::NormalCursor)) << "leaving restores the cursor";
    EXPECT_EQ(hover().getHoveredLine(), nullptr);
    // The segment from the outlet keeps the normal cursor.
    const auto first = mid(start(cord), m0);
    move(first.x, first.y);
    ASSERT_EQ(hover().getHoveredLine(), viewOfCord(cord));
    EXPECT_TRUE(cursorIs(juce::MouseCursor::NormalCursor));
    // Ends the hover so that the next row starts with no cord under the pointer.
    move(380, 380);
  }
}

TEST_F(CordHover, TheHoveredCordIsMarkedUntilThePointerLeaves) {
  t_object *a = box(100, 20, 60, 20);
  t_object *b = box(100, 220, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  show();
  const auto s = start(cord);
  // The boxes stand one above the other, the upper ending at y 40 and the lower starting at 220,
  // so y 130 is halfway along the cord and clear of both.
  move(s.x, 130);
  auto *v = viewOfCord(cord);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->getMouseIsOver());
  move(380, 380);
  EXPECT_FALSE(v->getMouseIsOver());
}

TEST_F(CordHover, AMultichannelCordShowsItsChannelBadgeWhileThePointerRests) {
  t_object *a = box(100, 20, 60, 20);
  t_object *b = box(100, 220, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  object_attr_setsym(cord, gensym("defpaintmethod"), gensym("multichannelsignal"));
  // Confirms that the paint method made the cord multichannel. Otherwise a missing badge further
  // down would say nothing about hovering.
  ASSERT_EQ(jpatchline_ismultichannelsignal(cord), 1);
  t_object *plain = connect(a, 0, box(300, 220, 60, 20), 0);
  show();
  const auto s = start(cord);
  move(s.x, 130);
  auto *v = viewOfCord(cord);
  ASSERT_NE(v->getInfoBadge(), nullptr);
  EXPECT_TRUE(v->getInfoBadge()->isVisible());
  EXPECT_EQ(v->getInfoBadge()->getParentComponent(), canvas().getPatchingToolsLayer());
  move(380, 380);
  EXPECT_EQ(v->getInfoBadge(), nullptr) << "leaving removes it";
  // A plain cord shows none.
  const auto ps = start(plain);
  double ex, ey;
  jpatchline_get_endpoint(plain, &ex, &ey);
  // This cord runs at a slant to the box at x 300, so the pointer goes to the middle between its
  // two ends.
  move((ps.x + ex) / 2, (ps.y + ey) / 2);
  ASSERT_EQ(hover().getHoveredLine(), viewOfCord(plain));
  EXPECT_EQ(viewOfCord(plain)->getInfoBadge(), nullptr);
}

TEST_F(CordHover, MovingFromACordOntoAnOutletClearsTheMarkBeforeTheOutletLights) {
  t_object *a = box(100, 20, 60, 20);
  t_object *b = box(100, 220, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  show();
  PatchlineComponent *v = viewOfCord(cord);
  auto probe = std::make_unique<MarkAtOutlet>(v);
  // The canvas takes ownership of the probe, so a raw pointer is kept for reading its counters
  // afterwards.
  auto *p = probe.get();
  canvas().addListener(std::move(probe));
  const auto s = start(cord);
  move(s.x, 120);
  ASSERT_TRUE(v->getMouseIsOver());
  // A single move takes the pointer from the cord to the outlet, with no empty canvas in between
  // that could clear the mark first.
  const auto out = ioCentre(a, 0, true);
  move(out.x, out.y);
  ASSERT_EQ(p->entries, 1);
  EXPECT_FALSE(p->markedAtEntry);
  EXPECT_FALSE(v->getMouseIsOver());
  EXPECT_EQ(viewOf(a)->getHilitedOutlet(), 0);
}

TEST_F(CordHover, InletsAndOutletsLightUnlessCommandIsHeldAndGoOutEvenWithIt) {
  t_object *a = box(100, 100, 80, 20, 2, 2);
  show();
  const auto out1 = ioCentre(a, 1, true), in1 = ioCentre(a, 1, false);
  // Indices count from 0 and -1 means that none is lit, so 1 is the second outlet.
  move(out1.x, out1.y, mods(COMMAND));
  EXPECT_EQ(viewOf(a)->getHilitedOutlet(), -1) << "Command keeps it dark";
  move(380, 380);
  move(out1.x, out1.y);
  EXPECT_EQ(viewOf(a)->getHilitedOutlet(), 1);
  // Command blocks the lighting but must not block the clearing, or an outlet lit earlier would
  // stay lit after the pointer had left.
  move(380, 380, mods(COMMAND));
  EXPECT_EQ(viewOf(a)->getHilitedOutlet(), -1) << "leaving clears it with Command held";
  move(in1.x, in1.y);
  EXPECT_EQ(viewOf(a)->getHilitedInlet(), 1);
  move(380, 380);
  EXPECT_EQ(viewOf(a)->getHilitedInlet(), -1);
}

TEST_F(CordHover, UndoingTheHoveredCordClearsTheMarkWithoutTouchingTheDeletedView) {
  t_object *a = box(100, 20, 60, 20);
  t_object *b = box(100, 220, 60, 20);
  show();
  const auto out = ioCentre(a, 0, true), in = ioCentre(b, 0, false);
  // The cord is drawn with the mouse so that there is a step to undo, which is asserted before the
  // undo.
  press(out.x, out.y);
  dragPath(out.x, out.y, in.x, in.y, 6);
  release(in.x, in.y);
  settle();
  ASSERT_EQ(cords().size(), 1u);
  t_object *cord = cords()[0];
  const auto s = start(cord);
  move(s.x, 130);
  ASSERT_NE(hover().getHoveredLine(), nullptr);
  ASSERT_TRUE(jpatchercontroller_canundo(controller()));
  jpatchercontroller_undo(controller());
  ui::pump(50);
  EXPECT_TRUE(cords().empty());
  EXPECT_EQ(hover().getHoveredLine(), nullptr);
  EXPECT_TRUE(cursorIs(juce::MouseCursor::NormalCursor));
  // Another move after the undo runs the hover code once more. A listener still holding the
  // deleted view would use it here.
  move(380, 380);
}

}  // namespace
}  // namespace zel::test::gesture
