// Coordinates and zoom of a view in a window: screen and canvas points, the
// zoom factor's snapping, pictures of one box, progress bars, the area of
// the canvas that enclosing components leave visible and the component
// getters.
#include "graphics/jgraphics_internal.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/SaveByNameComponent.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherViewParts.h"
#include "zel/jgraphics_surface.h"
#include "tests/patcherview/view/view_testing.h"

namespace zel::test::view {
namespace {

using CoordsTest = ViewTest;

juce::Point<int> toScreen(t_patcherview *v, double x, double y) {
  t_atom_long sx = -1, sy = -1;
  object_method(&v->ob, gensym("canvastoscreen"), x, y, &sx, &sy);
  return {(int)sx, (int)sy};
}

juce::Point<double> toCanvas(t_patcherview *v, juce::Point<int> p) {
  double cx = -1, cy = -1;
  object_method(&v->ob, gensym("screentocanvas"), (t_atom_long)p.x, (t_atom_long)p.y, &cx, &cy);
  return {cx, cy};
}

// The message rewrites its two arguments in place. They are local copies here, so the caller's
// numbers stay and the changed pair is returned.
juce::Point<double> quantized(t_patcherview *v, double x, double y) {
  object_method(&v->ob, gensym("quantizetozoom"), &x, &y);
  return {x, y};
}

t_rect visibleRect(t_patcherview *v) {
  // Starts at -1 so that a width of 0 is known to be an answer and not an untouched rectangle.
  t_rect r{-1, -1, -1, -1};
  object_method(&v->ob, gensym("getvisiblecanvasrect"), &r);
  return r;
}

TEST_F(CoordsTest, AtZoomOneCanvasPointsRoundToTheLayerPixel) {
  t_patcherview *v = shown(patcher());
  // With no origin offset, canvas point (10, 21) is pixel (10, 21) of the background layer at zoom
  // 1. 10.4 rounds down to 10 and 20.6 up to 21.
  ASSERT_EQ(v->canvas->getZoomController().getOriginOffset(), juce::Point<int>(0, 0));
  const auto expected = v->canvas->getBackgroundLayer()->localPointToGlobal(juce::Point<int>(10, 21));
  EXPECT_EQ(toScreen(v, 10.4, 20.6), expected);
  // The canvas's own mapping of the whole-pixel point lands there too.
  int sx = 0, sy = 0;
  v->canvas->canvasToScreen(10, 21, sx, sy);
  EXPECT_EQ(expected, juce::Point<int>(sx, sy));
  EXPECT_EQ(quantized(v, 10.4, 20.6), juce::Point<double>(10, 21));
}

TEST_F(CoordsTest, QuantisingMovesToTheNearestWholePixelAtTheZoom) {
  t_patcherview *v = shown(patcher());
  // The expected values are round(value * zoom) / zoom. At zoom 2, 10.3 becomes 20.6, rounds to 21
  // and gives 10.5. At zoom 0.5, 3 and 5 become 1.5 and 2.5, which give 4 and 6, so halves round
  // up; rounding to even would turn 5 into 4.
  const struct {
    double zoom, x, y, qx, qy;
  } rows[] = {{2, 10.3, 5.1, 10.5, 5.0}, {2, 10.2, 5.3, 10.0, 5.5}, {4, 1.1, 2.9, 1.0, 3.0}, {0.5, 3, 5, 4, 6}};
  for (const auto &row : rows) {
    object_attr_setfloat(&v->ob, gensym("zoomfactor"), row.zoom);
    // The setter may snap or ignore a factor, so the zoom is checked before anything is expected
    // from it.
    ASSERT_DOUBLE_EQ(object_attr_getfloat(&v->ob, gensym("zoomfactor")), row.zoom);
    const auto q = quantized(v, row.x, row.y);
    EXPECT_DOUBLE_EQ(q.x, row.qx) << row.zoom << " " << row.x;
    EXPECT_DOUBLE_EQ(q.y, row.qy) << row.zoom << " " << row.y;
  }
}

TEST_F(CoordsTest, QuantisingRefusesMissingPointers) {
  t_patcherview *v = shown(patcher());
  double x = 10.4;
  object_method(&v->ob, gensym("quantizetozoom"), &x, nullptr);
  object_method(&v->ob, gensym("quantizetozoom"), nullptr, &x);
  EXPECT_EQ(x, 10.4);
  PatcherComponent *canvas = v->canvas;
  // A view without a canvas also leaves both numbers alone. The canvas is put back before the
  // checks, so the tear-down finds the view whole.
  v->canvas = nullptr;
  double y = 20.6;
  object_method(&v->ob, gensym("quantizetozoom"), &x, &y);
  v->canvas = canvas;
  EXPECT_EQ(x, 10.4);
  EXPECT_EQ(y, 20.6);
}

TEST_F(CoordsTest, ScreenToCanvasAndBackReturnsTheScreenPointOnWholePixels) {
  t_patcherview *v = shown(patcher());
  for (double zoom : {1.0, 2.0, 0.5, 4.0}) {
    object_attr_setfloat(&v->ob, gensym("zoomfactor"), zoom);
    const auto origin = toScreen(v, 0, 0);
    // Every screen pixel is a canvas point on a whole pixel.
    for (int d : {0, 3, 17, 40}) {
      // The point moves d across and 2 * d down, so swapped axes would show. For d = 17 at zoom 4
      // the canvas point is (4.25, 8.5), and at zoom 0.5 it is (34, 68).
      const juce::Point<int> s(origin.x + d, origin.y + 2 * d);
      const auto c = toCanvas(v, s);
      EXPECT_DOUBLE_EQ(c.x, d / zoom) << zoom;
      EXPECT_DOUBLE_EQ(c.y, 2 * d / zoom) << zoom;
      EXPECT_EQ(toScreen(v, c.x, c.y), s) << zoom << " " << d;
    }
  }
}

TEST_F(CoordsTest, ZoomFactorsNearOneBecomeOneAndTinyChangesAreIgnored) {
  t_patcherview *v = shown(patcher());
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 1.5);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(&v->ob, gensym("zoomfactor")), 1.5);
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 1.5005);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(&v->ob, gensym("zoomfactor")), 1.5);
  // 1.004 and 0.9951 lie close enough to 1 to be stored as exactly 1, hence the plain comparison;
  // 0.99 is far enough away to be kept.
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 1.004);
  EXPECT_EQ(object_attr_getfloat(&v->ob, gensym("zoomfactor")), 1.0);
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 0.9951);
  EXPECT_EQ(object_attr_getfloat(&v->ob, gensym("zoomfactor")), 1.0);
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 0.99);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(&v->ob, gensym("zoomfactor")), 0.99);
}

TEST_F(CoordsTest, ABoxImageLeavesZoomAndScrollAsTheyWere) {
  t_object *p = patcher();
  t_object *a = box(p, 600, 500, 60, 30);
  t_object *hidden = box(p, 20, 20, 30, 30);
  t_patcherview *v = shown(p);
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 1.5);
  // Zoom 1.5 and a scrolled position differ from the resting state, so a method that only reset
  // the view to zoom 1 and the origin would be caught.
  const t_pt to{200, 150};
  object_method(&v->ob, gensym("scrollto"), &to, 0L);
  settle();
  const auto position = v->canvas->getViewport()->getViewPosition();
  ASSERT_NE(position, juce::Point<int>(0, 0));
  // Relative to the box, not the canvas: the box itself lies at (600, 500).
  t_rect r{0, 0, 60, 30};
  auto *image = static_cast<t_jsurface *>(object_method(&v->ob, gensym("getboximage"), a, &r));
  ASSERT_NE(image, nullptr);
  // Drawn at zoom 4: four pixels per unit.
  EXPECT_EQ(jgraphics_image_surface_get_width(image), 240);
  EXPECT_EQ(jgraphics_image_surface_get_height(image), 120);
  // The image belongs to the caller, who destroys it.
  jgraphics_surface_destroy(image);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(&v->ob, gensym("zoomfactor")), 1.5);
  EXPECT_EQ(v->canvas->getViewport()->getViewPosition(), position);

  // A box the view does not show answers null and changes nothing either.
  v->canvas->boxnotify_free(hidden);
  ASSERT_EQ(v->canvas->boxComponentFromBox(hidden), nullptr);
  EXPECT_EQ(object_method(&v->ob, gensym("getboximage"), hidden, &r), nullptr);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(&v->ob, gensym("zoomfactor")), 1.5);
  EXPECT_EQ(v->canvas->getViewport()->getViewPosition(), position);
}

TEST_F(CoordsTest, ABoxImageNeverGrowsBeyondTheBox) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  t_patcherview *v = shown(p);
  // Without a limit this would ask for 40 million pixels a side at zoom 4.
  t_rect huge{0, 0, 1e7, 1e7};
  auto *image = static_cast<t_jsurface *>(object_method(&v->ob, gensym("getboximage"), a, &huge));
  ASSERT_NE(image, nullptr);
  BoxComponent *b = v->canvas->boxComponentFromBox(a);
  ASSERT_NE(b, nullptr);
  // The box's own size plus its margin on both sides, at four pixels a unit: 240 + 2 * 4 * margin
  // across, with one pixel more for rounding.
  EXPECT_LE(jgraphics_image_surface_get_width(image), 4 * 60 + 8 * b->getMargin() + 1);
  EXPECT_LE(jgraphics_image_surface_get_height(image), 4 * 30 + 8 * b->getMargin() + 1);
  jgraphics_surface_destroy(image);
  // An empty rectangle makes no image.
  t_rect none{0, 0, 0, 0};
  EXPECT_EQ(object_method(&v->ob, gensym("getboximage"), a, &none), nullptr);
}

TEST_F(CoordsTest, StartingProgressTwiceKeepsTheFirstBar) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  t_patcherview *v = shown(p);
  BoxComponent *b = v->canvas->boxComponentFromBox(a);
  ASSERT_NE(b, nullptr);
  // The values go in by address, and a juce::ProgressBar refers to the number it shows, so both
  // stay in scope until the bar is removed.
  double first = 0.25, second = 0.75;
  object_method(&v->ob, gensym("startprogress"), a, &first);
  juce::ProgressBar *bar = b->getProgressBar();
  ASSERT_NE(bar, nullptr);
  object_method(&v->ob, gensym("startprogress"), a, &second);
  EXPECT_EQ(b->getProgressBar(), bar);
  // One stop ends the progress after two starts; starts are not counted.
  object_method(&v->ob, gensym("stopprogress"), a);
  EXPECT_EQ(b->getProgressBar(), nullptr);
}

TEST_F(CoordsTest, AViewScrolledOutOfSightSeesNothing) {
  t_object *p = patcher();
  box(p, 20, 20, 30, 30);
  t_patcherview *v = shown(p);
  const t_rect seen = visibleRect(v);
  const auto *vp = v->canvas->getViewport();
  EXPECT_DOUBLE_EQ(seen.width, vp->getViewWidth());
  EXPECT_DOUBLE_EQ(seen.height, vp->getViewHeight());
  // The canvas moved entirely beyond the frame that holds it.
  ASSERT_NE(v->frame, nullptr);
  // Ten pixels past the frame's right edge, so canvas and frame share no area.
  v->canvas->setTopLeftPosition(v->frame->getWidth() + 10, 0);
  const t_rect gone = visibleRect(v);
  EXPECT_EQ(gone.width, 0);
  EXPECT_EQ(gone.height, 0);
}

TEST_F(CoordsTest, AViewInsideAnotherCanvasSeesOnlyWhatThatCanvasLeavesVisible) {
  t_object *outerPatcher = patcher();
  t_patcherview *outer = shown(outerPatcher);
  const int visibleWidth = outer->canvas->getViewport()->getViewWidth();
  // A box half beyond the outer view's right edge holds the inner view.
  t_object *holder = box(outerPatcher, visibleWidth - 40, 30, 80, 60);
  settle();
  ASSERT_EQ(outer->canvas->getViewport()->getViewPosition(), juce::Point<int>(0, 0));
  t_patcherview *inner = make(patcher(), {sym("")});
  object_method(&outer->ob, gensym("setcontainedcomponentnotransform"), holder, inner->canvas);
  inner->canvas->setBounds(0, 0, 80, 60);
  settle();
  ASSERT_TRUE(inner->canvas->isShowing());
  // Measures the same canvas without its parent, where the outer view cannot clip it, then puts it
  // back before the next measurement.
  const t_rect alone = [&] {
    juce::Component *parent = inner->canvas->getParentComponent();
    parent->removeChildComponent(inner->canvas);
    const t_rect r = visibleRect(inner);
    parent->addAndMakeVisible(inner->canvas);
    return r;
  }();
  const t_rect r = visibleRect(inner);
  // The right half lies beyond the outer viewport.
  EXPECT_LT(r.width, alone.width);
  // The expected size is worked out apart from the message: the area that the components around
  // the two canvases' contents have in common on the screen.
  const auto innerHolder = inner->canvas->getContentComponent()->getParentComponent()->getScreenBounds();
  const auto outerHolder = outer->canvas->getContentComponent()->getParentComponent()->getScreenBounds();
  EXPECT_DOUBLE_EQ(r.width, innerHolder.getIntersection(outerHolder).getWidth());
  EXPECT_DOUBLE_EQ(r.height, innerHolder.getIntersection(outerHolder).getHeight());
  object_method(&outer->ob, gensym("forgetcontainedcomponent"), holder);
  // The parent is looked up again, since the message above may already have taken the canvas out.
  if (auto *parent = inner->canvas->getParentComponent()) parent->removeChildComponent(inner->canvas);
}

TEST_F(CoordsTest, AToolbarCommandNoToolbarShowsAnswersAZeroRectangle) {
  t_patcherview *v = shown(patcher());
  ASSERT_NE(v->frame, nullptr);
  t_rect r{1, 2, 3, 4};
  object_method(&v->ob, gensym("gettoolbaritemscreenbounds"), gensym("nosuchcommand"), &r);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  // For an unknown command the rectangle is cleared but the position is left as it was.
  t_atom_long position = -7;
  t_rect c{1, 2, 3, 4};
  object_method(&v->ob, gensym("gettoolbaritemcanvasboundsandbar"), gensym("nosuchcommand"), &c, &position);
  EXPECT_EQ(position, -7);
  EXPECT_EQ(c.width, 0);
  EXPECT_EQ(c.height, 0);
}

TEST_F(CoordsTest, TheCurrentTabViewIsTheMainViewOrTheViewItself) {
  t_patcherview *framed = shown(patcher());
  t_object *out = nullptr;
  object_method(&framed->ob, gensym("currenttabpatcherview"), &out);
  EXPECT_EQ(out, &framed->ob);
  t_patcherview *frameless = make(patcher(), {sym("")});
  out = nullptr;
  object_method(&frameless->ob, gensym("currenttabpatcherview"), &out);
  EXPECT_EQ(out, &frameless->ob);
}

// A saver that notes the bar's questions.
struct CoordsSaver {
  // The t_object comes first because pointers to it and to the whole struct are cast to each
  // other.
  t_object ob;
  long asked;
};

TEST_F(CoordsTest, ASaverIsHandedToTheFramesSaveByNameBar) {
  // Built once, on the first run, so the class is not registered a second time under the same
  // name.
  static t_class *c = [] {
    t_class *k = class_new("coordssaver", nullptr, nullptr, sizeof(CoordsSaver), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](CoordsSaver *x, long *n) {
                      ++x->asked;
                      if (n) *n = 1;
                    }),
                    "getcount", atomtype_cant, 0);
    // Does nothing, so the saver stays alive for the checks and is freed by the test.
    class_addmethod(k, zel::asMethod(+[](CoordsSaver *) {}), "cleanup", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_patcherview *v = shown(patcher());
  ASSERT_NE(v->frame, nullptr);
  auto *saver = static_cast<CoordsSaver *>(object_alloc(c));
  EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(&v->ob, gensym("showsavebyname"), nullptr)), 0);
  EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(&v->ob, gensym("showsavebyname"), &saver->ob)), 1);
  ASSERT_NE(v->frame->getSaveByNameComponent(), nullptr);
  EXPECT_EQ(v->frame->getSaveByNameComponent()->getSaver(), &saver->ob);
  EXPECT_EQ(saver->asked, 1);
  // The bar lets go of the saver before it is freed; otherwise it would keep a pointer to freed
  // memory.
  v->frame->getSaveByNameComponent()->setSaver(nullptr);
  freeobject(&saver->ob);
}

}  // namespace
}  // namespace zel::test::view
