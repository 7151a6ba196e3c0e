// Cord views and their handles in a window: handles made on selection and
// placed on the cord's path, hit and drawn as the user sees them, and the
// canvas kept out of gestures whose handle vanished.
#include <gtest/gtest.h>

#include <cmath>

#include "patcherview/patcherview_links_internal.h"
#include "patcherview/patcherview_testing.h"
#include "tests/patcherview/patchline_testing.h"
#include "zel/jgraphics_path.h"
#include "zel/jpatcher_lines.h"

namespace zel::test::canvas {
namespace {

namespace nb = zel::patcherview::neighbours;

// The canvas owns the listener and destroys it, so the count goes to an int of the test's own,
// which has to outlive the canvas.
class Ups : public PatcherComponentListener {
 public:
  explicit Ups(int *ups) : ups_(ups) {}
  void mouseUpOverBox(PatcherComponent *) override { ++*ups_; }

 private:
  int *ups_;
};

class HandleTest : public CordTest {
 protected:
  // A vertical cord of the given length, its view selected in an unlocked
  // window.
  PatchlineComponent *selectedCord(double length) {
    cord_ = twoBoxes(100, 40, 100, 200);
    placeEnd(cord_, 0, length);
    view(p_, 400, 400);
    setLong("locked", 0);
    settle();
    PatchlineComponent *v = viewOfCord(cord_);
    canvas().getSelectedLineSet().addToSelection(v);
    settle();
    return v;
  }
  // The pointer is borrowed: the view's list owns the handle, which can be gone after a
  // deselection or once the cord is freed.
  PatchlineHandleComponent *handle(PatchlineComponent *v, int i) { return v->getHandles()[(size_t)i].get(); }
  // The handle's centre in its own pixels.
  juce::Point<int> centreOf(PatchlineHandleComponent *h) {
    // The handle's centre is in canvas units. It goes through the zoom to the content component's
    // pixels, then to the handle's own, which hitTest and the mouse helpers are given.
    const auto c = canvas().getZoomController().canvasToContent(h->getCentre().x, h->getCentre().y);
    return h->getLocalPoint(canvas().getContentComponent(), c);
  }
  t_object *cord_ = nullptr;
};

TEST_F(HandleTest, ASelectedTwoPointCordGetsHandlesForItsStartAndEndAndLosesThemWhenDeselected) {
  PatchlineComponent *v = selectedCord(80);
  ASSERT_EQ(v->getHandles().size(), 2u);
  EXPECT_EQ(handle(v, 0)->getIndex(), 0);
  EXPECT_EQ(handle(v, 1)->getIndex(), 1);
  EXPECT_EQ(handle(v, 0)->getParentComponent(), canvas().getHideWhenDraggingLayer());
  EXPECT_TRUE(handle(v, 1)->isShowing());
  EXPECT_EQ(handle(v, 0)->getWidth(), 12);
  canvas().getSelectedLineSet().deselectAll();
  EXPECT_TRUE(v->getHandles().empty());
  // The handles are children of this layer, not of the cord's view, so the empty list above does
  // not prove them gone from the window; this does.
  EXPECT_EQ(canvas().getHideWhenDraggingLayer()->getNumChildComponents(), 0);
}

TEST_F(HandleTest, HandleCentresSitInsideTheEndsByTheCordsLength) {
  // Length of the cord, and how far inside its ends the centres sit.
  const struct {
    // For lengths 6 to 16 the centres stay 6 apart: at 16 each sits 5 inside, and 16 - 2 * 5 = 6.
    // The rows at 17.4 and 60 share the same 6.6.
    double length, inside;
  } rows[] = {{6, 0}, {10, 2}, {12, 3}, {16, 5}, {17.4, 6.6}, {60, 6.6}};
  PatchlineComponent *v = selectedCord(80);
  for (const auto &row : rows) {
    // Deselected first, so that the selection below makes new handles for the new length.
    canvas().getSelectedLineSet().deselectAll();
    // The end lands half a unit short of where the box is moved to.
    placeEnd(cord_, 0, row.length + 0.5);
    canvas().getSelectedLineSet().addToSelection(v);
    t_jpath *path = jpatchline_getpath(cord_);
    ASSERT_NEAR(jgraphics_path_getlength(path), row.length, 1e-3);
    // The ends of the path, as the handles measure along it.
    double sx, sy, ex, ey;
    jgraphics_path_getpointalongpath(path, 0, &sx, &sy);
    jgraphics_path_getpointalongpath(path, row.length, &ex, &ey);
    EXPECT_NEAR(handle(v, 0)->getCentre().x, sx, 1e-3) << row.length;
    // The cord is vertical with y growing downwards, so inside means below the start and above the
    // end, with x unchanged.
    EXPECT_NEAR(handle(v, 0)->getCentre().y, sy + row.inside, 1e-3) << row.length;
    EXPECT_NEAR(handle(v, 1)->getCentre().x, ex, 1e-3) << row.length;
    EXPECT_NEAR(handle(v, 1)->getCentre().y, ey - row.inside, 1e-3) << row.length;
  }
}

TEST_F(HandleTest, TheCentreHitsAndFourUnitsAwayMissesThroughThePeer) {
  PatchlineComponent *v = selectedCord(80);
  PatchlineHandleComponent *start = handle(v, 0);
  const auto c = centreOf(start);
  EXPECT_TRUE(start->hitTest(c.x, c.y));
  // Four to the side is still within the 12-pixel component, so the miss comes from the handle's
  // own hit test, not from its bounds.
  EXPECT_FALSE(start->hitTest(c.x + 4, c.y));
  ui::mouseMove(*start, c);
  ui::pump(20);
  EXPECT_TRUE(start->isMouseOverHandle());
  EXPECT_EQ(canvas().getPatchlineHandleUnderMouse(), start);
  ui::mouseMove(*start, c + juce::Point<int>(4, 0));
  ui::pump(20);
  EXPECT_FALSE(start->isMouseOverHandle());
  EXPECT_EQ(canvas().getPatchlineHandleUnderMouse(), nullptr);
}

TEST_F(HandleTest, HandlesFillTheirColoursAndTurnOpaqueUnderThePointer) {
  PatchlineComponent *v = selectedCord(80);
  const struct {
    int index;
    juce::uint32 fill, outline;
  } rows[] = {{0, 0xff90ee90, 0xff006400}, {1, 0xffff0000, 0xff8b0000}};
  for (const auto &row : rows) {
    PatchlineHandleComponent *h = handle(v, row.index);
    const auto c = centreOf(h);
    juce::Image shot = h->createComponentSnapshot(h->getLocalBounds(), true, 1.0f);
    const juce::Colour fill(row.fill), outline(row.outline);
    juce::Colour centre = shot.getPixelAt(c.x, c.y);
    // At rest the fill has an alpha of 0.3 * 255 = 76.5. So faint a pixel stores its colour
    // coarsely, one step being worth about 255 / 76 = 3.4, hence the tolerance of 6.
    EXPECT_NEAR(centre.getAlpha(), 0.3 * 255, 3) << row.index;
    EXPECT_NEAR(centre.getRed(), fill.getRed(), 6) << row.index;
    EXPECT_NEAR(centre.getGreen(), fill.getGreen(), 6) << row.index;
    // Some pixel of the row through the centre carries the outline colour.
    bool ring = false;
    for (int x = 0; x < shot.getWidth(); ++x) {
      const juce::Colour p = shot.getPixelAt(x, c.y);
      // An alpha above 150 rules out the faint fill at about 76, so only the outline can match.
      ring |= p.getAlpha() > 150 && std::abs(p.getRed() - outline.getRed()) < 40 &&
              std::abs(p.getGreen() - outline.getGreen()) < 40 && std::abs(p.getBlue() - outline.getBlue()) < 40;
    }
    EXPECT_TRUE(ring) << row.index;
    ui::mouseMove(*h, c);
    ui::pump(20);
    ASSERT_TRUE(h->isMouseOverHandle());
    shot = h->createComponentSnapshot(h->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(c.x, c.y).getARGB(), row.fill) << row.index;
    // The pointer leaves before the next row, whose resting look is taken before its own mouse
    // move.
    ui::mouseMove(canvas(), {5, 5});
    ui::pump(20);
  }
}

TEST_F(HandleTest, DeselectingKeepsExactlyTheHandleUnderThePointer) {
  PatchlineComponent *v = selectedCord(80);
  PatchlineHandleComponent *end = handle(v, 1);
  ui::mouseMove(*end, centreOf(end));
  ui::pump(20);
  ASSERT_EQ(canvas().getPatchlineHandleUnderMouse(), end);
  canvas().getSelectedLineSet().deselectAll();
  ASSERT_EQ(v->getHandles().size(), 1u);
  // The list closes up: the end's handle moves from place 1 to place 0, so the check compares
  // pointers.
  EXPECT_EQ(handle(v, 0), end);
  EXPECT_EQ(canvas().getHideWhenDraggingLayer()->getNumChildComponents(), 1);
}

TEST_F(HandleTest, AHandleDeletedDuringADragReleasesTheCanvas) {
  PatchlineComponent *v = selectedCord(80);
  PatchlineHandleComponent *start = handle(v, 0);
  ui::mouseDown(*start, centreOf(start));
  ui::pump(20);
  ASSERT_TRUE(start->isPressed());
  ASSERT_TRUE(canvas().isMouseDown());
  // Freeing the cord destroys its view and the pressed handle, so start must not be used from here
  // on. No mouse-up has come yet, and the press has to end without one.
  object_free(cord_);
  EXPECT_EQ(viewOfCord(cord_), nullptr);
  EXPECT_FALSE(canvas().isMouseDown()) << "the press the handle began has ended";
  EXPECT_EQ(canvas().getPressedComponent(), nullptr);
  EXPECT_EQ(canvas().getPatchlineHandleUnderMouse(), nullptr);
  // The button's release comes only now, with no handle left to receive it.
  ui::mouseUp(canvas(), {5, 5});
  ui::pump(20);
}

TEST_F(HandleTest, AHandleDyingWithItsCanvasDoesNotCallIntoIt) {
  PatchlineComponent *v = selectedCord(80);
  int ups = 0;
  canvas().addListener(std::make_unique<Ups>(&ups));
  PatchlineHandleComponent *start = handle(v, 0);
  ui::mouseDown(*start, centreOf(start));
  ui::pump(20);
  ASSERT_TRUE(start->isPressed());
  object_free(&view_->ob);
  // Cleared so that nothing reaches the freed view through the fixture.
  view_ = nullptr;
  EXPECT_EQ(ups, 0);
}

TEST_F(HandleTest, TheHitSquareGrowsWithTheZoom) {
  const struct {
    double zoom;
    int side;
  } rows[] = {{0.25, 1}, {0.5, 2}, {1, 4}, {2, 7}};
  // The side is not proportional to the zoom: 4 at zoom 1 but 7 at zoom 2, which reaches 3 pixels
  // to either side of the middle one. So + 3 hits below and + 7 misses.
  for (const auto &row : rows) EXPECT_EQ(PatchlineComponent::hitSquareSide(row.zoom), row.side) << row.zoom;
  // At zoom 2 the cord is hit within 3 pixels of its line, not at 5.
  PatchlineComponent *v = selectedCord(80);
  object_attr_setfloat(&view_->ob, gensym("zoomfactor"), 2.0);
  settle();
  double sx, sy;
  jpatchline_getstartpoint(cord_, &sx, &sy);
  const auto on = v->getLocalPoint(canvas().getContentComponent(),
                                   canvas().getZoomController().canvasToContent(sx, sy + 40));
  EXPECT_TRUE(v->hitTest(on.x + 3, on.y));
  EXPECT_FALSE(v->hitTest(on.x + 7, on.y));
}

TEST_F(HandleTest, TheLongestSegmentIsTheFirstOfEquals) {
  t_object *c = twoBoxes(100, 40, 100, 200);
  placeEnd(c, 0, 80);
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  const double mid[2] = {sx + 30, sy + 40};
  // Going 30 across and 40 down makes the first segment 50 long. The cast is there because the
  // setter is given a non-const pointer.
  object_attr_setdouble_array(c, gensym("midpoints"), 2, const_cast<double *>(mid));
  view(p_);
  double x1, y1, x2, y2;
  viewOfCord(c)->getLongestSegmentCanvasRelative(x1, y1, x2, y2);
  EXPECT_DOUBLE_EQ(x1, sx);
  EXPECT_DOUBLE_EQ(y1, sy);
  EXPECT_DOUBLE_EQ(x2, sx + 30);
  EXPECT_DOUBLE_EQ(y2, sy + 40);
}

TEST_F(HandleTest, ASelectedCordIsDrawnUnselectedWhileBoxesMove) {
  PatchlineComponent *v = selectedCord(120);
  double sx, sy;
  jpatchline_getstartpoint(cord_, &sx, &sy);
  // Beside the line, inside the selection halo.
  const juce::Point<int> beside((int)std::lround(sx) + 1, (int)std::lround(sy) + 60);
  // Draws the one pixel afresh on each call, so it shows the selection and moving state of that
  // moment.
  auto at = [&] {
    return canvas().getContentComponent()->createComponentSnapshot({beside.x, beside.y, 1, 1}).getPixelAt(0, 0);
  };
  const juce::Colour selected = at();
  canvas().getSelectedLineSet().deselectAll();
  const juce::Colour plain = at();
  // Proves that the spot tells the two looks apart; without it the equality at the end could hold
  // anywhere.
  EXPECT_NE(selected.getARGB(), plain.getARGB());
  // Selected again first, since an unselected cord would match plain whatever the moving flag
  // does. The flag is not tied to this canvas, so it is reset as soon as the pixel is read.
  canvas().getSelectedLineSet().addToSelection(v);
  zel::patcherview::links::set_canvas_moving_for_testing(true);
  const juce::Colour moving = at();
  zel::patcherview::links::set_canvas_moving_for_testing(false);
  EXPECT_EQ(moving.getARGB(), plain.getARGB());
}

// Records whether the view held a drawing context while the cord painted.
int g_paintsWithContext = 0, g_paints = 0;
// The paint method is a plain function with no parameter for test data, so the counts are kept in
// globals.
void probePaint(t_object *, t_object *view, long, long) {
  ++g_paints;
  if (patcherview_get_jgraphics(view)) ++g_paintsWithContext;
}

TEST_F(HandleTest, TheViewHoldsTheCordsContextOnlyDuringPaint) {
  jpatchline_addpaintmethod(gensym("handletestprobe"), probePaint, 0, 0);
  t_object *c = twoBoxes(100, 40, 100, 200);
  object_attr_setsym(c, gensym("defpaintmethod"), gensym("handletestprobe"));
  view(p_);
  // Zeroed after the window is made, so that paints during its creation do not count.
  g_paints = g_paintsWithContext = 0;
  canvas().createComponentSnapshot(canvas().getLocalBounds());
  // Needed because the equality below would also hold with no paint at all.
  EXPECT_GT(g_paints, 0);
  EXPECT_EQ(g_paintsWithContext, g_paints);
  EXPECT_EQ(patcherview_get_jgraphics(&view_->ob), nullptr);
}

}  // namespace
}  // namespace zel::test::canvas
