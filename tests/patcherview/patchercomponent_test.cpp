// The canvas's structure, zoom, coordinates and scrollable area, in a real
// window on Xvfb.
#include <cmath>
#include <limits>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "tests/patcherview/canvas_testing.h"
#include "zel/jpatchline.h"
#include "zel/patcherview.h"

namespace zel::test::canvas {
namespace {

class CanvasStructure : public CanvasTest {};

// Locking swaps only the cord and box layers, at places 1 and 2. The order of the children is the
// painting order, so the later layer is drawn on top.
TEST_F(CanvasStructure, SixLayersBackToFrontWithTheirMouseInterception) {
  view(patcher());
  auto &c = canvas();
  auto *content = c.getContentComponent();
  ASSERT_EQ(content->getNumChildComponents(), 6);
  // Locked (as the patcher starts): the cords lie under the boxes.
  ASSERT_TRUE(c.getLocked());
  EXPECT_EQ(content->getChildComponent(1), c.getCordLayer());
  EXPECT_EQ(content->getChildComponent(2), c.getBoxLayer());
  // Unlocked: over them.
  setLong("locked", 0);
  settle();
  EXPECT_EQ(content->getChildComponent(0), c.getBackgroundLayer());
  EXPECT_EQ(content->getChildComponent(1), c.getBoxLayer());
  EXPECT_EQ(content->getChildComponent(2), c.getCordLayer());
  EXPECT_EQ(content->getChildComponent(3), c.getToolsLayer());
  EXPECT_EQ(content->getChildComponent(4), c.getHideWhenDraggingLayer());
  EXPECT_EQ(content->getChildComponent(5), c.getPatchingToolsLayer());
  for (auto *layer : {c.getBoxLayer(), c.getHideWhenDraggingLayer(), c.getToolsLayer(), c.getPatchingToolsLayer()}) {
    // Both flags start at the opposite of what is expected, so a call that wrote nothing would
    // fail. A layer set this way ignores clicks on its empty parts but passes them to the
    // components it holds.
    bool self = true, children = false;
    layer->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
  }
  bool self = true, children = true;
  // Unlike the other layers, the cord layer also keeps clicks from its children, so JUCE never
  // delivers a click on a cord through it.
  c.getCordLayer()->getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(self);
  EXPECT_FALSE(children);
  EXPECT_EQ(c.getViewport()->getViewedComponent(), content);
  EXPECT_TRUE(c.getViewport()->isVisible());
}

TEST_F(CanvasStructure, ScreensStartHiddenAndFollowTheCanvasSize) {
  view(patcher());
  auto &c = canvas();
  for (auto *screen : {c.getDisableScreen(), c.getFrozenScreen()}) {
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(screen->isAlwaysOnTop());
    EXPECT_EQ(screen->getBounds(), c.getLocalBounds());
  }
  // A light grey at 70 percent opacity. The frozen screen is checked for its alpha only, 100 of
  // 255, or about 39 percent.
  EXPECT_EQ(c.getDisableScreen()->getColour(), juce::Colour::fromFloatRGBA(245 / 255.f, 245 / 255.f, 245 / 255.f, 0.7f));
  EXPECT_EQ(c.getFrozenScreen()->getColour().getAlpha(), 100);
  // setSize calls resized before it returns, so the screens can be checked at once without
  // settling.
  c.setSize(333, 222);
  EXPECT_EQ(c.getDisableScreen()->getBounds(), juce::Rectangle<int>(0, 0, 333, 222));
  EXPECT_EQ(c.getFrozenScreen()->getBounds(), juce::Rectangle<int>(0, 0, 333, 222));
  // The message is sent untyped, so the flag 1 travels in a pointer-sized argument.
  object_method(&view_->ob, gensym("disableui"), (void *)1);
  EXPECT_TRUE(c.getDisableScreen()->isVisible());
}

TEST_F(CanvasStructure, ListenersAreMadeInTheirOrder) {
  view(patcher());
  const auto &l = canvas().getListeners();
  // The size is asserted first, because the lines below index the list directly. Each cast gives
  // null if another kind of listener stands at that place.
  ASSERT_EQ(l.size(), 6u);
  EXPECT_NE(dynamic_cast<AssistancePatcherComponentListener *>(l[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<SizingPatcherComponentListener *>(l[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<SignalProbePatcherComponentListener *>(l[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<PatchlinePatcherComponentListener *>(l[3].get()), nullptr);
  EXPECT_NE(dynamic_cast<BoxIOComponentListener *>(l[4].get()), nullptr);
  auto *probe = dynamic_cast<EventProbePatcherComponentListener *>(l[5].get());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->getClassNamespace(), gensym("box"));
}

// Records the preferences defined, with their accessors.
class RecordingPreferences : public zel::DefaultPreferencesInterface {
 public:
  t_object *preferences_define(const char *name, const char *type, const char *label, const char *, const char *category,
                               long, method get, method set, long) override {
    // The four texts are joined into one string, so a single comparison covers name, type, label
    // and category. The accessors kept are those of the latest definition.
    defined.push_back(std::string(name) + "|" + type + "|" + label + "|" + category);
    getter = get;
    setter = set;
    return nullptr;
  }
  std::vector<std::string> defined;
  method getter = nullptr, setter = nullptr;
};

TEST_F(CanvasStructure, SnapMarginPreferenceIsDefinedOnceAndStoresNoNegative) {
  // The preference comes with the first canvas of the program; this test
  // program makes its first canvas here.
  static RecordingPreferences prefs;
  // The recorder must be installed before the first canvas is made, as that is when the definition
  // is sent. It is static, so it outlives the time it is installed.
  set_preferences_interface(&prefs);
  view(patcher());
  // A second canvas is made and dropped while the recorder still listens; a definition made per
  // canvas would leave two entries.
  auto *second = zel::patcherview::patcherview_new(patcher());
  freeobject(&second->ob);
  // The recorder is taken out before the checks, so neither a skip nor a failed assertion leaves
  // it installed.
  set_preferences_interface(nullptr);
  // The definition happens once per process. If another test has already made a canvas in the same
  // run, there is nothing to record and the test skips.
  if (prefs.defined.empty()) GTEST_SKIP() << "a canvas was made before this test";
  ASSERT_EQ(prefs.defined.size(), 1u);
  EXPECT_EQ(prefs.defined[0], "patcher_boxsnapmargin|long|Box Snap Margin|Patching");
  using Set = t_zel_err (*)(t_object *, t_object *, long, t_atom *);
  using Get = t_zel_err (*)(t_object *, t_object *, long *, t_atom **);
  t_atom a;
  atom_setlong(&a, -5);
  reinterpret_cast<Set>(prefs.setter)(nullptr, nullptr, 1, &a);
  EXPECT_EQ(PatcherComponent::s_boxsnapmargin, 0);
  atom_setlong(&a, 4);
  reinterpret_cast<Set>(prefs.setter)(nullptr, nullptr, 1, &a);
  // With a count of 0 and a null pointer the getter supplies the atoms itself. They belong to the
  // caller, hence the sysmem_freeptr below.
  long n = 0;
  t_atom *out = nullptr;
  reinterpret_cast<Get>(prefs.getter)(nullptr, nullptr, &n, &out);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(out), 4);
  sysmem_freeptr(out);
  // The margin is a static shared by the canvases of the program, so the 4 stored above would
  // otherwise carry over into later tests.
  PatcherComponent::s_boxsnapmargin = 2;
}

TEST_F(CanvasStructure, CurrentEditBoxIsTheOutermostCanvasOne) {
  t_object *p = patcher();
  t_object *b = box(p, 10, 10, 40, 20);
  view(p);
  auto *inner = zel::patcherview::patcherview_new(patcher());
  // The inner canvas becomes a descendant of the outer one. The edit box is then set on the outer
  // canvas only, and the inner canvas has to find it there.
  canvas().getBoxLayer()->addAndMakeVisible(inner->canvas);
  canvas().setCurrentEditBox(viewOf(b));
  EXPECT_EQ(inner->canvas->getCurrentEditBox(), viewOf(b));
  EXPECT_EQ(canvas().getCurrentEditBox(), viewOf(b));
  // The inner canvas is taken out of the outer layer before its view is freed, so the layer holds
  // no child whose owner is gone.
  canvas().getBoxLayer()->removeChildComponent(inner->canvas);
  freeobject(&inner->ob);
}

// ---- zoom

class CanvasZoom : public CanvasTest {};

TEST_F(CanvasZoom, NearOneIsExactlyOneAndTinyChangesDoNothing) {
  view(patcher());
  attachClient();
  // 0.996 is close enough to 1 to be stored as exactly 1.0.
  object_attr_setfloat(&view_->ob, gensym("zoomfactor"), 0.996);
  EXPECT_EQ(canvas().getZoomFactor(), 1.0);
  object_attr_setfloat(&view_->ob, gensym("zoomfactor"), 1.5);
  EXPECT_EQ(canvas().getZoomFactor(), 1.5);
  // The change to 1.5 has been heard already, so the log is cleared and the counter read here. The
  // step to 1.5004, only 0.0004 away, must add to neither.
  clearHeard();
  const long updates = view_->commandupdates;
  canvas().ZoomTo(1.5004);
  EXPECT_EQ(canvas().getZoomFactor(), 1.5);
  EXPECT_EQ(heardCount("attr_modified zoomfactor"), 0);
  EXPECT_EQ(view_->commandupdates, updates);
}

TEST_F(CanvasZoom, SingularFactorsAreRefusedAndTheFactorKept) {
  view(patcher());
  object_attr_setfloat(&view_->ob, gensym("zoomfactor"), 2.0);
  // The client is attached after the change to 2, so that the count of zero below speaks for the
  // refused values alone.
  attachClient();
  // Zero, a negative, NaN and infinity: none of these gives a transform that can be inverted to a
  // usable canvas, so the setter reports an error and the factor stays at 2.
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_NE(object_attr_setfloat(&view_->ob, gensym("zoomfactor"), bad), KERR_NONE) << bad;
    EXPECT_EQ(canvas().getZoomFactor(), 2.0);
  }
  EXPECT_EQ(heardCount("attr_modified zoomfactor"), 0);
  // No upper limit.
  EXPECT_TRUE(canvas().ZoomTo(40.0));
  EXPECT_EQ(canvas().getZoomFactor(), 40.0);
}

TEST_F(CanvasZoom, ViewsFollowTheTransformAndClientsHear) {
  t_object *p = patcher();
  t_object *b = box(p, 100, 50, 40, 20);
  view(p);
  attachClient();
  const long updates = view_->commandupdates;
  canvas().ZoomTo(2.0);
  auto *v = viewOf(b);
  const auto o = canvas().getZoomController().getOriginOffset();
  // At zoom 2 the box (100, 50, 40, 20) covers (200, 100, 80, 40). A margin of 7 units, now 14
  // pixels, is added on each side: 200 - 14 = 186, 100 - 14 = 86, 80 + 28 = 108 and 40 + 28 = 68.
  // The origin offset is then added to the position.
  EXPECT_EQ(v->getBounds(), juce::Rectangle<int>(o.x + 186, o.y + 86, 108, 68));
  EXPECT_GE(heardCount("attr_modified zoomfactor"), 1);
  EXPECT_EQ(view_->commandupdates, updates + 1);
}

TEST_F(CanvasZoom, SelectedBoxesStayCentred) {
  t_object *p = patcher();
  t_object *a = box(p, 500, 400, 40, 20);
  t_object *b = box(p, 700, 600, 60, 20);
  // The window is too small to show either selected box at first, so the zoom has to scroll to
  // them and cannot pass by standing still.
  view(p, 300, 200);
  select({a, b});
  canvas().ZoomTo(2.0);
  auto *vp = canvas().getViewport();
  const auto pos = vp->getViewPosition();
  double cx, cy;
  // The middle of the visible area is converted back to canvas units. Halving in whole pixels can
  // lose half a pixel, which the tolerance of 1 absorbs.
  canvas().worldToCanvas(pos.x + vp->getMaximumVisibleWidth() / 2, pos.y + vp->getMaximumVisibleHeight() / 2, cx, cy);
  // The middle of the span (500..760, 400..620).
  EXPECT_NEAR(cx, 630, 1);
  EXPECT_NEAR(cy, 510, 1);
}

TEST_F(CanvasZoom, WithoutSelectionTheVisibleCentreStays) {
  t_object *p = patcher();
  box(p, 0, 0, 40, 20);
  // The far box gives the area enough room to scroll, so that the centre can be kept without the
  // viewport running into an edge.
  box(p, 1500, 1200, 40, 20);
  view(p, 300, 200);
  auto *vp = canvas().getViewport();
  vp->setViewPosition(400, 300);
  auto centre = [&] {
    const auto pos = vp->getViewPosition();
    double cx, cy;
    canvas().worldToCanvas(pos.x + vp->getMaximumVisibleWidth() / 2, pos.y + vp->getMaximumVisibleHeight() / 2, cx,
                           cy);
    return juce::Point<double>(cx, cy);
  };
  const auto before = centre();
  canvas().ZoomTo(1.5);
  const auto after = centre();
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_NEAR(after.y, before.y, 1);
}

// ---- coordinates

struct ConversionCase {
  double zoom;
};

// The parameter is the zoom factor.
class CanvasCoordinates : public CanvasTest, public ::testing::WithParamInterface<double> {};

TEST_P(CanvasCoordinates, RoundTripWithAnOriginOffset) {
  t_object *p = patcher();
  box(p, -120, -80, 40, 20);
  box(p, 300, 200, 40, 20);
  view(p);
  canvas().ZoomTo(GetParam());
  const auto offset = canvas().getZoomController().getOriginOffset();
  // The box at (-120, -80) pushes the origin away from the content's corner. Without an offset the
  // round trip would not notice one that was left out.
  ASSERT_NE(offset, juce::Point<int>());
  for (auto pt : {juce::Point<double>(0, 0), juce::Point<double>(10, 20), juce::Point<double>(-100, -50),
                  juce::Point<double>(250.5, 180.25)}) {
    int sx, sy;
    canvas().canvasToScreen(pt.x, pt.y, sx, sy);
    double cx, cy;
    canvas().screenToCanvas(sx, sy, cx, cy);
    // Screen points are whole pixels, so a round trip may be off by half a pixel. That is 1 canvas
    // unit at zoom 0.5 and 0.25 at zoom 2, plus a hair for floating point.
    const double slack = 0.5 / GetParam() + 1e-6;
    EXPECT_NEAR(cx, pt.x, slack);
    EXPECT_NEAR(cy, pt.y, slack);
    // Through a component: the box layer sits at the content's origin.
    const auto inContent = canvas().getContentComponent()->getLocalPoint(nullptr, juce::Point<int>(sx, sy));
    double wx, wy;
    canvas().worldToCanvas(inContent.x, inContent.y, wx, wy);
    double lx, ly;
    canvas().componentPositionToCanvas(canvas().getBoxLayer(), inContent.x, inContent.y, lx, ly);
    // The routes start from the same whole pixel, so no rounding lies between them and the results
    // can be compared closely.
    EXPECT_DOUBLE_EQ(wx, cx);
    EXPECT_DOUBLE_EQ(lx, cx);
    EXPECT_DOUBLE_EQ(ly, cy);
  }
}

INSTANTIATE_TEST_SUITE_P(Zooms,  CanvasCoordinates, ::testing::Values(0.5, 1.0, 2.0));

TEST(CanvasRounding, NearestIntegerOfTheValuePlusATinyBias) {
  EXPECT_EQ(canvasRound(2.5), 3);
  EXPECT_EQ(canvasRound(2.4999999999), 3);  // 2.4999999999 + 1.5e-8 lies above 2.5
  EXPECT_EQ(canvasRound(2.49999), 2);
  // The bias moves -2.5 to just above itself, so the nearest integer is -2: halves go up and not
  // away from zero. In the next line, -2.50000002 + 1.5e-8 is still below -2.5, which gives -3.
  EXPECT_EQ(canvasRound(-2.5), -2);
  EXPECT_EQ(canvasRound(-2.50000002), -3);
}

// ---- the scrollable area

class CanvasArea : public CanvasTest {};

TEST_F(CanvasArea, NegativeBoxesStartTheAreaAtTheirTopLeft) {
  t_object *p = patcher();
  t_object *b = box(p, -150, -90, 40, 20);
  view(p);
  canvas().doUpdateBounds(true);
  // The offset is the top left corner negated and leaves the view's margin out. That is why the
  // view ends up at -150 + 150 - 7 = -7, slightly outside the content.
  EXPECT_EQ(canvas().getZoomController().getOriginOffset(), juce::Point<int>(150, 90));
  // The box view stands at its rectangle less the margin, past the offset.
  EXPECT_EQ(viewOf(b)->getPosition(), juce::Point<int>(-7, -7));
}

TEST_F(CanvasArea, PositiveBoxesNeverShrinkItBelowTheOrigin) {
  t_object *p = patcher();
  box(p, 150, 90, 40, 20);
  view(p);
  canvas().doUpdateBounds(true);
  // The area always includes the canvas origin, so a first box at (150, 90) does not pull it in.
  // The width must then reach the box's right edge, 150 + 40 = 190.
  EXPECT_EQ(canvas().getZoomController().getOriginOffset(), juce::Point<int>(0, 0));
  EXPECT_GE(canvas().getContentComponent()->getWidth(), 190);
}

// A cord that bulges past its boxes is inside the scrollable area.
TEST_F(CanvasArea, CordsOutsideTheBoxesWidenIt) {
  t_object *p = patcher();
  t_object *a = placeholder(p, 10, 10), *b = placeholder(p, 10, 120);
  t_object *cord = connect(p, a, b);
  ASSERT_NE(cord, nullptr);
  // Two atoms make one mid point, at (1500, 40). Both boxes stand at x 10, so only the cord can
  // account for a width of 1500.
  t_atom trail[2];
  atom_setfloat(trail, 1500);
  atom_setfloat(trail + 1, 40);
  jpatchline_settrail(cord, 2, trail);
  ASSERT_EQ(jpatchline_get_nummidpoints(cord), 1);
  view(p, 300, 200);
  canvas().doUpdateBounds(true);
  EXPECT_GE(canvas().getContentComponent()->getWidth(), 1500);
}

// The application's "buffercordstoimage" reaches canvases made after it.
TEST_F(CanvasTest, CordsAreBufferedToAnImageInCanvasesMadeWithTheSwitchOn) {
  // The switch is shared by the whole program, so its value is saved here and put back after the
  // loop.
  const long was = zel_get_buffercordstoimage();
  for (const long on : {1L, 0L}) {
    SCOPED_TRACE(on);
    zel_set_buffercordstoimage(on);
    // A new view is made for each setting, because the cord layer gets its cached image, or none,
    // when its canvas is made.
    t_patcherview *v = zel::patcherview::patcherview_new(patcher());
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->canvas->getCordLayer(), nullptr);
    EXPECT_EQ(v->canvas->getCordLayer()->getCachedComponentImage() != nullptr, on != 0);
    freeobject(&v->ob);
  }
  zel_set_buffercordstoimage(was);
}

TEST_F(CanvasArea, AfterDeletingFarBoxesTheVisibleRegionStaysCoveredUntilARefit) {
  t_object *p = patcher();
  box(p, 10, 10, 40, 20);
  t_object *far = box(p, 2000, 10, 40, 20);
  view(p, 300, 200);
  auto *vp = canvas().getViewport();
  vp->setViewPosition(1800, 0);
  // The viewport may limit the requested 1800 to what the content allows, so the position actually
  // reached is read back and used below.
  const auto pos = vp->getViewPosition();
  ASSERT_GT(pos.x, 1500);
  jpatcher_deleteobj(p, far);
  settle();
  canvas().doUpdateBounds(false);
  // The remaining box ends at x 50, yet the content must still reach the right edge of what is
  // visible. Shrinking it at once would make the viewport jump.
  EXPECT_GE(canvas().getContentComponent()->getWidth(), pos.x + vp->getMaximumVisibleWidth());
  EXPECT_EQ(vp->getViewPosition(), pos);
  // This call releases the region held for the viewport, so the next update may fit the content to
  // the remaining box.
  canvas().updateVisibilityOfContent(false);
  settle();
  canvas().doUpdateBounds(false);
  EXPECT_LT(canvas().getContentComponent()->getWidth(), 1000);
}

TEST_F(CanvasArea, OnlyAHorizontalBarShowsNoVerticalOne) {
  t_object *p = patcher();
  box(p, 10, 10, 40, 20);
  box(p, 900, 10, 40, 20);
  view(p, 300, 200);
  canvas().doUpdateBounds(true);
  auto *vp = canvas().getViewport();
  EXPECT_GT(canvas().getContentComponent()->getWidth(), 300);
  // The horizontal bar takes its thickness from the visible height. Content of the full 200 pixels
  // would be taller than what is left and would bring up a vertical bar too.
  EXPECT_EQ(canvas().getContentComponent()->getHeight(), 200 - vp->getScrollBarThickness());
  ui::pump(20);
  EXPECT_TRUE(vp->getHorizontalScrollBar().isVisible());
  EXPECT_FALSE(vp->getVerticalScrollBar().isVisible());
}

TEST_F(CanvasArea, ShowingAVisibleRectangleDoesNotMove) {
  t_object *p = patcher();
  box(p, 1000, 1000, 40, 20);
  view(p, 300, 200);
  auto *vp = canvas().getViewport();
  vp->setViewPosition(200, 100);
  const t_rect r{250, 150, 50, 50};
  canvas().scrollViewportToShow(&r, false);
  EXPECT_EQ(vp->getViewPosition(), juce::Point<int>(200, 100));
  const t_rect off{700, 150, 50, 50};
  canvas().scrollViewportToShow(&off, false);
  // The rectangle spans 700 to 750, to the right of the view. The scroll goes only as far as
  // needed, putting its right edge at the right edge of the visible area.
  EXPECT_EQ(vp->getViewPosition().x, 750 - vp->getMaximumVisibleWidth());
}

TEST_F(CanvasArea, AnAnimatedScrollReachesItsTarget) {
  t_object *p = patcher();
  box(p, 1000, 1000, 40, 20);
  view(p, 300, 200);
  auto *vp = canvas().getViewport();
  const t_pt target{400, 300};
  canvas().scrollViewportTo(&target, true);
  EXPECT_TRUE(vp->isSmoothScrolling());
  // The animation advances only while messages are handled, so the test pumps them until it ends
  // or 5000 milliseconds have passed.
  EXPECT_TRUE(ui::pumpUntil([&] { return !vp->isSmoothScrolling(); }, 5000));
  EXPECT_EQ(vp->getViewPosition(), juce::Point<int>(400, 300));
}

TEST_F(CanvasArea, ManyChangesRunOneUpdateAndGesturesPostponeIt) {
  t_object *p = patcher();
  std::vector<t_object *> boxes;
  for (int i = 0; i < 5; ++i) boxes.push_back(box(p, 10 + i * 50, 10, 40, 20));
  view(p);
  // Updates still waiting from the set-up are run first, so that the count read next includes
  // them.
  runBoundsUpdater();
  const int before = canvas().getBoundsUpdateCount();
  for (auto *b : boxes) object_attr_setlong(b, gensym("hidden"), 1);
  runBoundsUpdater();
  EXPECT_EQ(canvas().getBoundsUpdateCount(), before + 1);

  canvas().setSuspendBounds(true);
  for (auto *b : boxes) object_attr_setlong(b, gensym("hidden"), 0);
  // While suspended, running the updater leaves the count alone and the need for an update is
  // remembered as pending.
  runBoundsUpdater();
  EXPECT_EQ(canvas().getBoundsUpdateCount(), before + 1);
  EXPECT_TRUE(canvas().isBoundsPending());
  canvas().setSuspendBounds(false);
  // The update is requested explicitly after the suspension is lifted; the order matters, since a
  // run during the suspension would again be postponed.
  canvas().requestBoundsUpdate();
  runBoundsUpdater();
  EXPECT_EQ(canvas().getBoundsUpdateCount(), before + 2);
  EXPECT_FALSE(canvas().isBoundsPending());
}

}  // namespace
}  // namespace zel::test::canvas
