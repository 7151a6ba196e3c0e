// What the content component paints (background, device area, grid and its
// tile), its focus traversal, and the viewport's animated scroll, keys and
// overlay.
#include <algorithm>

#include "patcher/jpatcher_internal.h"
#include "patcherview/PatcherViewParts.h"
#include "tests/patcherview/view/view_testing.h"

namespace zel::test::view {
namespace {

namespace ui = zel::test::ui;

// The four components start at 1, so a read that writes nothing yields opaque white. Each one is
// clamped to 0..1 and rounded to a byte, which the tests need because they compare painted pixels
// with these colours exactly.
juce::Colour colourOf(t_object *patcher, const char *name) {
  double c[4] = {1, 1, 1, 1};
  object_attr_getdouble_array(patcher, gensym(name), 4, c);
  auto byte = [](double v) { return (juce::uint8)juce::roundToInt(juce::jlimit(0.0, 1.0, v) * 255.0); };
  return juce::Colour(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
}

class Content : public ViewTest {
 protected:
  // A shown view of a patcher with a 500 x 400 canvas and the grid size.
  t_patcherview *view(double grid, std::function<void(t_object *)> before = nullptr) {
    // Kept in the fixture so that a test can change the patcher's attributes and read its colours
    // after the view exists.
    p_ = patcher();
    const double r[4] = {60, 60, 500, 400};
    jpatcher_set_rect(p_, r);
    // The patcher's setter keeps sizes of 1 and more; 0 is put in by hand.
    jpatcher_set_gridsize(p_, std::max(grid, 1.0), std::max(grid, 1.0));
    // Sizes below 1 go straight into both fields, after the setter has run with 1. With a grid of
    // 0.4 the setter gets 1.0 and the fields then hold 0.4; in the other order the setter would
    // overwrite the small size.
    if (grid < 1) zel::patcher::asPatcher(p_)->gridsize[0] = zel::patcher::asPatcher(p_)->gridsize[1] = grid;
    // Runs ahead of the view's creation, so boxes added here are part of the patcher when its
    // canvas is first built.
    if (before) before(p_);
    t_patcherview *v = shown(p_);
    // Every test using this helper starts from an unlocked view; one that wants the locked look
    // has to set the flag again and settle before painting.
    object_attr_setlong(&v->ob, gensym("locked"), 0);
    settle();
    return v;
  }
  // The snapshot covers the content's local bounds, so a point from px() can be used as a pixel
  // index without any offset.
  juce::Image paint(t_patcherview *v) {
    auto *content = v->canvas->getContentComponent();
    return content->createComponentSnapshot(content->getLocalBounds(), false);
  }
  juce::Point<int> px(t_patcherview *v, double x, double y) {
    return v->canvas->getZoomController().canvasToContent(x, y);
  }
  t_object *p_ = nullptr;
};

TEST_F(Content, ALockedViewPaintsOnlyItsBackground) {
  t_patcherview *v = view(15);
  // Device width and grid are both switched on first, so that something would show at the sampled
  // points if locking did not suppress it.
  object_attr_setfloat(p_, gensym("devicewidth"), 300);
  object_attr_setlong(&v->ob, gensym("grid"), 1);
  object_attr_setlong(&v->ob, gensym("locked"), 1);
  settle();
  const juce::Image image = paint(v);
  // Alpha is forced to 1 on both sides, so the comparison is about red, green and blue alone.
  const juce::Colour locked = colourOf(p_, "locked_bgcolor").withAlpha(1.0f);
  // The points are a grid crossing, a spot on a vertical line between crossings, one beyond the
  // device width of 300, one on its edge, and plain canvas.
  for (auto at : {px(v, 15, 15), px(v, 15, 7), px(v, 350, 100), px(v, 300, 100), px(v, 3, 3)})
    EXPECT_EQ(image.getPixelAt(at.x, at.y).withAlpha(1.0f), locked) << at.toString();
}

// One pixel probe: the grid size, the value for the "grid" attribute (0 draws dots at the
// crossings, 1 draws lines), where to look, and how strongly that pixel contrasts with the
// background.
struct GridCase {
  double size;
  long lines;
  juce::Point<double> at;  // canvas point
  float contrast;          // 0: the background itself
};

class Grid : public Content, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Grid, DotsOrLinesAtTheCells) {
  const GridCase c = GetParam();
  t_patcherview *v = view(c.size);
  object_attr_setlong(&v->ob, gensym("grid"), c.lines);
  settle();
  const juce::Image image = paint(v);
  const juce::Colour bg = colourOf(p_, "editing_bgcolor");
  // The grid's colour is derived from the editing background, so the expectation follows whatever
  // background the patcher has.
  const juce::Colour expected = c.contrast > 0 ? bg.contrasting(c.contrast) : bg;
  const auto at = px(v, c.at.x, c.at.y);
  EXPECT_EQ(image.getPixelAt(at.x, at.y), expected) << at.toString();
}

// With dots, 15,15 and 30,45 are multiples of 15 on both axes and are marked; 16,15 and 15,7 miss
// on one axis and stay plain. With lines one axis is enough: 15,7 is on the line x = 15, and 22,30
// on y = 30, while 22,37 is on neither. A size of 0 draws nothing in either style.
INSTANTIATE_TEST_SUITE_P(Views, Grid,
                         ::testing::Values(GridCase{15, 0, {15, 15}, 0.2f}, GridCase{15, 0, {30, 45}, 0.2f},
                                           GridCase{15, 0, {16, 15}, 0}, GridCase{15, 0, {15, 7}, 0},
                                           GridCase{15, 1, {15, 7}, 0.1f}, GridCase{15, 1, {22, 30}, 0.1f},
                                           GridCase{15, 1, {22, 37}, 0}, GridCase{0, 1, {15, 7}, 0},
                                           GridCase{0, 0, {15, 15}, 0}));

TEST_F(Content, TheDeviceAreaIsShadedAndOutlined) {
  // A grid size of 0 keeps grid marks out of the sampled pixels.
  t_patcherview *v = view(0);
  double open[4] = {0, 0, 0, 200};
  object_attr_setdouble_array(p_, gensym("openrect"), 4, open);
  object_attr_setfloat(p_, gensym("devicewidth"), 300);
  settle();
  const juce::Image image = paint(v);
  const juce::Colour bg = colourOf(p_, "editing_bgcolor");
  ASSERT_EQ(object_attr_getfloat(p_, gensym("devicewidth")), 300);
  struct At {
    double x, y;
    juce::Colour colour;
  };
  // The device area is 300 wide from "devicewidth" and 200 high from the last value of "openrect".
  // 299,199 is its last inner pixel, x = 300 and y = 200 carry the outline, and 301 is already
  // plain shading, so the outline is one pixel wide.
  for (const At &a : {At{100, 100, bg}, At{299, 199, bg}, At{350, 100, bg.contrasting(0.05f)},
                      At{100, 250, bg.contrasting(0.05f)}, At{300, 100, bg.contrasting(0.7f)},
                      At{100, 200, bg.contrasting(0.7f)}, At{301, 100, bg.contrasting(0.05f)}}) {
    const auto p = px(v, a.x, a.y);
    EXPECT_EQ(image.getPixelAt(p.x, p.y), a.colour) << a.x << "," << a.y;
  }
  // In the other mode there is neither shading nor outline.
  object_attr_setlong(&v->ob, gensym("presentation"), 1);
  settle();
  const juce::Image other = paint(v);
  // The same two points that were shaded and outlined before now have the bare background.
  for (auto at : {px(v, 350, 100), px(v, 300, 100)}) EXPECT_EQ(other.getPixelAt(at.x, at.y), bg);
}

// The residue is what the tile's whole pixel size has over the exact length of its cells; it is 0
// when the cells fit exactly.
struct TileCase {
  double grid, zoom;
  int size;
  double residue;
};

class Tile : public Content, public ::testing::WithParamInterface<TileCase> {};

TEST_P(Tile, CoversAWholeNumberOfCells) {
  const TileCase c = GetParam();
  t_patcherview *v = view(c.grid);
  object_attr_setlong(&v->ob, gensym("grid"), 1);
  if (c.zoom != 1) object_attr_setfloat(&v->ob, gensym("zoomfactor"), c.zoom);
  auto *content = v->canvas->getContentComponent();
  // Called directly, so the tile is brought up to date here without having to paint the view
  // first.
  content->makeGridBrushImageCurrent();
  ASSERT_TRUE(content->getGridTile().isValid());
  EXPECT_EQ(content->getGridTile().getWidth(), c.size);
  EXPECT_EQ(content->getGridTile().getHeight(), c.size);
  EXPECT_DOUBLE_EQ(content->getResidueX(), c.residue);
  EXPECT_DOUBLE_EQ(content->getResidueY(), c.residue);
}

// Zoomed cells are packed into about 512 pixels. A cell of 15 fits 34 times, giving 510; a cell of
// 600 gets a tile of its own size. At zoom 1.1 a cell is 16.5 pixels, 31 of them make 511.5, and
// the tile is 512 with a residue of 0.5. Cells smaller than a pixel still give 512, and an
// enormous one is capped at 2048.
INSTANTIATE_TEST_SUITE_P(Views, Tile,
                         ::testing::Values(TileCase{15, 1, 510, 0}, TileCase{600, 1, 600, 0},
                                           TileCase{15, 1.1, 512, 0.5}, TileCase{0.001, 1, 512, 0},
                                           TileCase{0.4, 0.5, 512, 0}, TileCase{1e308, 1, 2048, 0}));

TEST_F(Content, AtTenPercentMoreTheSecondLineIsAtSeventeen) {
  t_patcherview *v = view(15);
  object_attr_setlong(&v->ob, gensym("grid"), 1);
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 1.1);
  auto *content = v->canvas->getContentComponent();
  content->makeGridBrushImageCurrent();
  const juce::Image &tile = content->getGridTile();
  const juce::Colour line = colourOf(p_, "editing_bgcolor").contrasting(0.1f);
  // The second line belongs at 15 * 1.1 = 16.5, and the half goes up to 17. Row 5 lies between
  // horizontal lines, so a match there can come from the vertical line alone.
  EXPECT_EQ(tile.getPixelAt(17, 5), line);
  EXPECT_NE(tile.getPixelAt(16, 5), line);
  // Halves go towards plus infinity for negative values too: -16.5 becomes -16, where rounding
  // away from zero would give -17.
  EXPECT_EQ(PatcherContentComponent::roundHalfUp(-16.5), -16);
  EXPECT_EQ(PatcherContentComponent::roundHalfUp(511.5), 512);
}

TEST_F(Content, ScrollingFarKeepsTheLinesOnTheCanvasOrigin) {
  // The distant box widens the canvas, so that the scroll below has somewhere to go.
  t_patcherview *v = view(15, [this](t_object *p) { box(p, 20000, 100, 40, 20); });
  object_attr_setlong(&v->ob, gensym("grid"), 1);
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), 1.1);
  const t_pt far{9300, 0};
  v->canvas->scrollViewportTo(&far, false);
  settle();
  auto *vp = v->canvas->getViewport();
  const auto pos = vp->getViewPosition();
  // At least 15 tiles of 512 pixels lie to the left. Each is half a pixel longer than its cells,
  // so repeating them uncorrected would have moved the lines by 7.5 pixels here, far more than the
  // tolerance below.
  ASSERT_GT(pos.x, 512 * 15);
  const juce::Image image = vp->createComponentSnapshot(vp->getLocalBounds(), false);
  const juce::Colour line = colourOf(p_, "editing_bgcolor").contrasting(0.1f);
  int checked = 0;
  // Walks the grid lines from the canvas origin, skips those left of the visible part and stops at
  // its right edge. The margin of one pixel on both sides keeps x - 1 and x + 1 inside the image.
  for (int m = 0;; ++m) {
    const int x = px(v, m * 15.0, 0).x - pos.x;
    if (x < 1) continue;
    if (x >= vp->getMaximumVisibleWidth() - 1) break;
    // Canvas row 7 lies between the horizontal lines at 0 and 15; on one of those, any x would
    // match.
    const int y = px(v, 0, 7).y - pos.y;
    if (y < 0) break;
    const bool near = image.getPixelAt(x, y) == line || image.getPixelAt(x - 1, y) == line ||
                      image.getPixelAt(x + 1, y) == line;
    EXPECT_TRUE(near) << "line " << m << " at " << x;
    ++checked;
  }
  // Without this the test would pass if the loop ended before it had looked at a line.
  EXPECT_GT(checked, 10);
}

// ---- focus traversal

struct FocusCase {
  bool locked;
  // The scripting name that box a points to; the target box is named "b".
  const char *nextfocus;
  bool targetWantsFocus;
  int expected;  // 0 the target box view, 1 the content component
};

class Focus : public ViewTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(Focus, FollowsNextFocusInALockedPatcher) {
  const FocusCase c = GetParam();
  t_object *p = patcher();
  t_object *a = box(p, 10, 10, 40, 20, std::string(R"(,"nextfocus":")") + c.nextfocus + "\"");
  t_object *b = box(p, 100, 10, 40, 20, R"(,"varname":"b")");
  t_patcherview *v = make(p, {sym("")});
  object_attr_setsym(a, gensym("nextfocus"), gensym(c.nextfocus));
  object_attr_setlong(&v->ob, gensym("locked"), c.locked);
  BoxComponent *from = v->canvas->boxComponentFromBox(a);
  BoxComponent *to = v->canvas->boxComponentFromBox(b);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  // Set on the component itself, so the case decides whether the target takes focus, whatever kind
  // of box it is.
  to->setWantsKeyboardFocus(c.targetWantsFocus);
  // The raw pointer taken from the traverser is valid only as long as this owner lives.
  auto traverser = v->canvas->getContentComponent()->createKeyboardFocusTraverser();
  auto *focusTraverser = dynamic_cast<juce::KeyboardFocusTraverser *>(traverser.get());
  ASSERT_NE(focusTraverser, nullptr);
  juce::Component *next = focusTraverser->getNextComponent(from);
  EXPECT_EQ(next, c.expected == 0 ? static_cast<juce::Component *>(to) : v->canvas->getContentComponent());
  // Backward without "prevfocus" goes to the canvas itself.
  EXPECT_EQ(focusTraverser->getPreviousComponent(from), v->canvas);
}

// The box is reached in one case: locked, with a name that exists and a target that wants focus. A
// target that declines, an empty name, an unknown name and an unlocked patcher each lead to the
// content component.
INSTANTIATE_TEST_SUITE_P(Views, Focus,
                         ::testing::Values(FocusCase{true, "b", true, 0}, FocusCase{true, "b", false, 1},
                                           FocusCase{true, "", true, 1}, FocusCase{true, "nobody", true, 1},
                                           FocusCase{false, "b", true, 1}));

// ---- the viewport

class Viewport : public Content {};

TEST_F(Viewport, AnAnimatedScrollTakesEqualStepsAndLandsOnTheTarget) {
  t_patcherview *v = view(0, [this](t_object *p) { box(p, 3000, 100, 40, 20); });
  auto *vp = v->canvas->getViewport();
  vp->setViewPosition(0, 0);
  // The time is passed to each step, so the test picks its own clock and does not wait.
  const juce::uint32 now = 1000;
  vp->startSmoothScroll(now + 330, {300, 0});
  // 330 ms left: ten whole periods, 30 pixels each; then 297 ms: nine.
  vp->stepSmoothScroll(now);
  EXPECT_EQ(vp->getViewPosition().x, 30);
  vp->stepSmoothScroll(now + 33);
  EXPECT_EQ(vp->getViewPosition().x, 60);
  // With 100 ms left, three periods remain for 240 pixels.
  vp->stepSmoothScroll(now + 230);
  // 100 ms hold three whole periods of 33 ms, and 240 pixels over three steps are 80, so 60
  // becomes 140. A late step thus catches up by taking larger strides.
  EXPECT_EQ(vp->getViewPosition().x, 140);
  EXPECT_TRUE(vp->isSmoothScrolling());
  vp->stepSmoothScroll(now + 320);
  // 10 ms are less than one period, so this step goes straight to the target and ends the
  // animation.
  EXPECT_EQ(vp->getViewPosition().x, 300);
  EXPECT_FALSE(vp->isSmoothScrolling());
}

TEST_F(Viewport, DuringAnAnimationOnlyTheTargetMoves) {
  t_patcherview *v = view(0, [this](t_object *p) { box(p, 1000, 100, 40, 20); });
  auto *vp = v->canvas->getViewport();
  vp->setViewPosition(10, 0);
  // The end is five seconds ahead, so the animation is still running when the area is constrained,
  // and the target is far beyond the canvas.
  vp->startSmoothScroll(juce::Time::getMillisecondCounter() + 5000, {100000, 0});
  vp->constrainVisibleArea();
  EXPECT_EQ(vp->getViewPosition().x, 10);
  const int most = vp->getViewedComponent()->getWidth() - vp->getMaximumVisibleWidth();
  // The target is pulled back to the last position that still fills the viewport: content width
  // minus visible width.
  EXPECT_EQ(vp->getSmoothScrollTarget().x, most);
  // Ends the animation before the view is torn down.
  vp->stopSmoothScroll();
}

struct AppObject {
  t_object ob;
  t_atom_long arrows;
};

TEST_F(Viewport, ArrowKeysScrollOnlyWhenThePreferenceSaysSo) {
  t_patcherview *v = view(0, [this](t_object *p) { box(p, 3000, 100, 40, 20); });
  auto *vp = v->canvas->getViewport();
  // Static, so the class is registered once per process even when the test is repeated.
  static t_class *app = [] {
    t_class *c = class_new("pvapp", nullptr, nullptr, sizeof(AppObject), nullptr, 0);
    class_addattr(c, attr_offset_new("arrowkeysscrollpatcher", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(AppObject, arrows)));
    class_register(gensym("nobox"), c);
    return c;
  }();
  auto *prefs = static_cast<AppObject *>(object_alloc(app));
  t_object *saved = gensym("zel")->s_thing;
  // The preference is looked up on the object bound to this symbol, so binding another one changes
  // the answer for this test.
  gensym("zel")->s_thing = &prefs->ob;
  vp->setViewPosition(0, 0);
  const juce::KeyPress right(juce::KeyPress::rightKey);
  EXPECT_FALSE(vp->keyPressed(right));
  EXPECT_EQ(vp->getViewPosition().x, 0);
  // A scroll happens later, from the message loop; a check made right after the key press would
  // miss one that was wrongly started.
  ui::pump(30);
  EXPECT_EQ(vp->getViewPosition().x, 0);
  prefs->arrows = 1;
  EXPECT_TRUE(vp->keyPressed(right));
  ui::pumpUntil([&] { return vp->getViewPosition().x > 0; });
  EXPECT_GT(vp->getViewPosition().x, 0);
  // Put back before the object is freed, or the symbol would be left pointing at released memory.
  gensym("zel")->s_thing = saved;
  freeobject(&prefs->ob);
}

TEST_F(Viewport, TheMappingOverlayCoversTheViewportAfterResizing) {
  t_patcherview *v = view(0);
  auto *vp = v->canvas->getViewport();
  v->canvas->setSize(320, 210);
  EXPECT_EQ(vp->getMappingOverlay().getBounds(), vp->getLocalBounds());
  // Growing after shrinking shows that the overlay follows in both directions and does not just
  // keep its largest size.
  v->canvas->setSize(450, 380);
  EXPECT_EQ(vp->getMappingOverlay().getBounds(), vp->getLocalBounds());
  EXPECT_EQ(vp->getLocalBounds(), v->canvas->getLocalBounds());
}

}  // namespace
}  // namespace zel::test::view
