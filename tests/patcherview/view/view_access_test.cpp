// The view accessors over real views in windows: each member reads and
// writes its attribute (the view's setter runs and clients hear of it), the
// rectangle through the window, and the point conversions through the
// view's own coordinate methods.
#include "tests/patcherview/view/view_testing.h"
#include "zel/patcherview.h"

namespace zel::test::view {
namespace {

using AccessTest = ViewTest;

TEST_F(AccessTest, FlagMembersSetTheViewAsTheirAttributeDoes) {
  t_patcherview *v = shown(patcher());
  // One line per flag, with its accessors and a probe that reads the view's own state. The probe
  // is what tells a real change from a value that was merely stored.
  struct Row {
    const char *name;
    char (*get)(t_object *);
    t_zel_err (*set)(t_object *, char);
    bool (*onCanvas)(t_patcherview *);
  } rows[] = {
      {"locked", patcherview_get_locked, patcherview_set_locked,
       [](t_patcherview *x) { return x->canvas->getLocked(); }},
      {"presentation", patcherview_get_presentation, patcherview_set_presentation,
       [](t_patcherview *x) { return x->presentation != 0; }},
      {"visible", patcherview_get_visible, patcherview_set_visible,
       [](t_patcherview *x) { return x->canvas->isShowing(); }},
  };
  // Attached before the first change, since the counts below depend on the notifications being
  // heard.
  client(v);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    const char start = r.get(&v->ob);
    EXPECT_EQ(start, object_attr_getchar(&v->ob, gensym(r.name)));
    // Cleared for each flag, so the count belongs to this one.
    heard_.clear();
    // Starting from whatever the view has, the flag is turned over, so the call is a real change
    // for flags that begin on as well as off.
    const char flipped = start ? 0 : 1;
    EXPECT_EQ(r.set(&v->ob, flipped), KERR_NONE);
    settle();
    EXPECT_EQ(r.get(&v->ob), flipped);
    EXPECT_EQ(r.onCanvas(v), flipped != 0) << "the view's own setter ran";
    // At least one notification; a setter that causes several is accepted.
    EXPECT_GE(heardCount(std::string("attr_modified ") + r.name), 1);
    // Setting it back tests the other direction and gives the next flag an unchanged view.
    EXPECT_EQ(r.set(&v->ob, start), KERR_NONE);
    settle();
    EXPECT_EQ(r.get(&v->ob), start);
    EXPECT_EQ(r.onCanvas(v), start != 0);
  }
}

TEST_F(AccessTest, NullViewsGiveZeroAndMinusOne) {
  EXPECT_EQ(patcherview_get_locked(nullptr), 0);
  EXPECT_EQ(patcherview_get_presentation(nullptr), 0);
  EXPECT_EQ(patcherview_get_visible(nullptr), 0);
  EXPECT_EQ(patcherview_get_zoomfactor(nullptr), 0.0);
  EXPECT_EQ(patcherview_get_patcher(nullptr), nullptr);
  EXPECT_EQ(patcherview_get_nextview(nullptr), nullptr);
  EXPECT_EQ(patcherview_get_topview(nullptr), nullptr);
  EXPECT_EQ(patcherview_set_locked(nullptr, 1), KERR_GENERIC);
  EXPECT_EQ(patcherview_set_presentation(nullptr, 1), KERR_GENERIC);
  EXPECT_EQ(patcherview_set_visible(nullptr, 1), KERR_GENERIC);
  EXPECT_EQ(patcherview_set_zoomfactor(nullptr, 2), KERR_GENERIC);
  // Filled with distinct values, so a write by the failing calls would show.
  t_rect r{1, 2, 3, 4};
  EXPECT_EQ(patcherview_get_rect(nullptr, &r), KERR_GENERIC);
  EXPECT_EQ(patcherview_set_rect(nullptr, &r), KERR_GENERIC);
  EXPECT_EQ(r.x, 1);
  // The conversions return nothing, so values that stay as they were are the only sign that a null
  // view was ignored.
  long sx = 7, sy = 8;
  patcherview_canvas_to_screen(nullptr, 1, 2, &sx, &sy);
  EXPECT_EQ(sx, 7);
  double cx = 7, cy = 8;
  patcherview_screen_to_canvas(nullptr, 1, 2, &cx, &cy);
  EXPECT_EQ(cx, 7);
}

TEST_F(AccessTest, ZoomGoesToTheCanvasAndARefusedFactorKeepsIt) {
  t_patcherview *v = shown(patcher());
  client(v);
  EXPECT_EQ(patcherview_set_zoomfactor(&v->ob, 2.0), KERR_NONE);
  EXPECT_DOUBLE_EQ(v->canvas->getZoomFactor(), 2.0);
  EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 2.0);
  EXPECT_GE(heardCount("attr_modified zoomfactor"), 1);
  // Any error code will do here; what matters is that the factor of 2 set before is still in force
  // afterwards.
  EXPECT_NE(patcherview_set_zoomfactor(&v->ob, 0.0), KERR_NONE) << "the canvas refuses a singular zoom";
  EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 2.0);
}

TEST_F(AccessTest, ObjectMembersNameThePatcherTheNextViewAndTheTopView) {
  t_object *p = patcher();
  t_patcherview *a = shown(p);
  t_patcherview *b = shown(p);
  EXPECT_EQ(patcherview_get_patcher(&a->ob), p);
  EXPECT_EQ(patcherview_get_patcher(&b->ob), p);
  EXPECT_EQ(patcherview_get_topview(&a->ob), &a->ob) << "a window's view is its own top";
  t_object *first = jpatcher_get_firstview(p);
  // The order of two views of one patcher is left open. Whichever comes first, the next must be
  // the other one, and after it the list ends.
  ASSERT_TRUE(first == &a->ob || first == &b->ob);
  t_object *second = patcherview_get_nextview(first);
  EXPECT_EQ(second, first == &a->ob ? &b->ob : &a->ob);
  EXPECT_EQ(patcherview_get_nextview(second), nullptr);
}

TEST_F(AccessTest, TheRectangleIsSetThroughTheWindowAndReadsBack) {
  t_patcherview *v = shown(patcher());
  const t_rect want{220, 160, 320, 210};
  EXPECT_EQ(patcherview_set_rect(&v->ob, &want), KERR_NONE);
  // The window takes the new bounds through the message loop, so reading back waits until that has
  // settled.
  settle();
  t_rect r{0, 0, 0, 0};
  ASSERT_EQ(patcherview_get_rect(&v->ob, &r), KERR_NONE);
  EXPECT_EQ(r.x, want.x);
  EXPECT_EQ(r.y, want.y);
  EXPECT_EQ(r.width, want.width);
  EXPECT_EQ(r.height, want.height);
  // The rectangle describes the canvas on screen, without the window's frame or title bar.
  EXPECT_EQ(v->canvas->getScreenBounds(), juce::Rectangle<int>(220, 160, 320, 210));
  // A missing output rectangle is an error even for a real view.
  EXPECT_EQ(patcherview_get_rect(&v->ob, nullptr), KERR_GENERIC);
}

TEST_F(AccessTest, PointsConvertThroughTheViewsZoomAndBack) {
  t_patcherview *v = shown(patcher());
  // 40 and 30 give whole pixels at all three factors (80 and 60 at 2, 20 and 15 at 0.5), so the
  // way back can be compared without rounding loss.
  for (double zoom : {1.0, 2.0, 0.5}) {
    SCOPED_TRACE(zoom);
    ASSERT_EQ(patcherview_set_zoomfactor(&v->ob, zoom), KERR_NONE);
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(&v->ob, 40, 30, &sx, &sy);
    const auto expected = zel::patcherview::canvasPointToScreen(v->canvas, 40, 30);
    EXPECT_EQ(sx, expected.x);
    EXPECT_EQ(sy, expected.y);
    const auto origin = zel::patcherview::canvasPointToScreen(v->canvas, 0, 0);
    // Subtracting the origin's screen position removes where the window stands, leaving the zoomed
    // distance.
    EXPECT_EQ(sx - origin.x, (long)(40 * zoom)) << "canvas distances scale with the zoom on screen";
    // Starts from values that are not the expected ones, so a conversion that writes nothing
    // fails.
    double cx = -1, cy = -1;
    patcherview_screen_to_canvas(&v->ob, sx, sy, &cx, &cy);
    EXPECT_DOUBLE_EQ(cx, 40);
    EXPECT_DOUBLE_EQ(cy, 30);
  }
}

TEST_F(AccessTest, AnObjectWithoutTheConversionMethodsLeavesTheOutputs) {
  // A real object, unlike null, but one that does not answer the conversion messages; the
  // accessors must cope with both.
  TestWindow *w = testWindow();
  long sx = 5, sy = 6;
  patcherview_canvas_to_screen(&w->ob, 1, 2, &sx, &sy);
  EXPECT_EQ(sx, 5);
  EXPECT_EQ(sy, 6);
  double cx = 5, cy = 6;
  patcherview_screen_to_canvas(&w->ob, 1, 2, &cx, &cy);
  EXPECT_EQ(cx, 5);
  EXPECT_EQ(cy, 6);
  t_rect r{1, 2, 3, 4};
  // The exact error code is left open, but the rectangle has to keep its old contents.
  EXPECT_NE(patcherview_get_rect(&w->ob, &r), KERR_NONE) << "no rectangle attribute";
  EXPECT_EQ(r.width, 3);
}

}  // namespace
}  // namespace zel::test::view
