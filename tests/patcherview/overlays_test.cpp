// The canvas's overlays (alignment guides, the inspector button, drag-over
// badges) and the view holder of a box that shows a patcher view: where
// they lie on screen, what they paint, what the Clue window says, and which
// clicks the holder lets through.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "patcheredit/jbox_contextmenu.h"
#include "patcheredit/jboxview.h"
#include "tests/patcherview/canvas_testing.h"
#include "tests/patcherview/holder_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/temp_folder.h"
#include "uikit/clue_testing.h"
#include "zel/jcolor.h"
#include "zel/path.h"
#include "zel/patcherview.h"

namespace {

using zel::test::canvas::CanvasTest;
using zel::test::canvas::holderClass;
namespace ui = zel::test::ui;

// JUCE hands out the components as floats from 0 to 1, so a red of 200 is stored as about 0.784.
// The helper keeps no earlier value of the id to put back.
void setTheme(const char *id, juce::Colour c) {
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(id), &rgba, nullptr, 0, nullptr, nullptr, nullptr);
}

// The three channels are compared one by one and alpha is left out, so a check on transparency has
// to look at alpha itself. With the default tolerance a red of 188 still matches 200, while 187
// does not.
bool near(juce::Colour a, juce::Colour b, int tolerance = 12) {
  return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
         std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// A source of the drag-over picture: names the picture it has, if any.
struct PictureSource {
  // Has to stay the first member: the object is allocated and passed around as a t_object and cast
  // back to PictureSource, which works only while both share one address.
  t_object ob;
  // Null stands for a source without a picture.
  t_symbol *name;
};

t_class *pictureSourceClass() {
  // The class is built on the first call and kept in the static, so later calls return the same
  // class and the name is registered once.
  static t_class *c = [] {
    t_class *k = class_new("zqpicturesource", nullptr, nullptr, sizeof(PictureSource), nullptr, 0);
    // The answer goes out through a pointer. Without a name the method leaves *out untouched, so a
    // caller learns that there is no picture only from the value it put there beforehand.
    class_addmethod(k, zel::asMethod(+[](PictureSource *x, t_symbol **out) {
                      if (out && x->name) *out = x->name;
                    }),
                    "drawdragoverfeedback", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Overlays : public CanvasTest {
 protected:
  // The base fixture is set up first; the box view support and the holder class follow, so both
  // are in place before a test body makes its boxes and views.
  void SetUp() override {
    CanvasTest::SetUp();
    jboxview_init();
    holderClass();
  }
  // A point of a canvas in the window's pixels.
  juce::Point<int> px(double x, double y) {
    // The zoom controller turns canvas units into content pixels, and getLocalPoint then carries
    // them up through the scrolled viewport into the window. The result holds for the current zoom
    // and scroll position only, so tests call this again after changing either.
    const auto c = canvas().getZoomController().canvasToContent(x, y);
    return window_->getLocalPoint(canvas().getContentComponent(), c);
  }
  BoxComponent *holderView(t_object *box) { return viewOf(box); }
};

TEST_F(Overlays, TwoPointsOnALineGiveAGuideOneUnitAcrossInTheThemesColour) {
  setTheme("alignmentguide", juce::Colour(200, 30, 40));
  t_object *p = patcher();
  view(p, 400, 300);
  // The last row gives its points from right to left, at zoom 2: the span of 100 units becomes 200
  // pixels, and the one-unit thickness becomes 2. The guide therefore may not rely on the order of
  // its two points.
  const struct {
    double zoom;
    t_pt a, b;
    int width, height;  // pixels
  } rows[] = {{1, {20, 50}, {120, 50}, 100, 1}, {1, {60, 10}, {60, 90}, 1, 80}, {2, {120, 50}, {20, 50}, 200, 2}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.zoom);
    // The zoom is set and settled before the guide is made, because the expected sizes are pixels
    // at that zoom.
    object_attr_setfloat(&view_->ob, gensym("zoomfactor"), r.zoom);
    settle();
    // The guide is not added to a layer here: its constructor does that, as the parent check
    // shows. Being a local, it is gone again before the next row changes the zoom.
    AlignmentGuideComponent guide(&canvas(), r.a, r.b);
    EXPECT_EQ(guide.getParentComponent(), canvas().getToolsLayer());
    EXPECT_EQ(guide.getWidth(), r.width);
    EXPECT_EQ(guide.getHeight(), r.height);
    bool self = true, children = true;
    guide.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    const juce::Image shot = ui::snapshot(guide);
    EXPECT_TRUE(near(shot.getPixelAt(shot.getWidth() / 2, shot.getHeight() / 2), juce::Colour(200, 30, 40)));
  }
}

TEST_F(Overlays, TheInspectorButtonStays18PixelsAtTheBoxsLeftEdgeAndTellsTheClueWindow) {
  namespace nb = zel::uikit::links;
  // The text is registered under the class and part names before the button exists, so that it can
  // be found when the pointer enters.
  nb::setClueMessage(gensym("jpatcher"), gensym("inspectorbutton"), gensym("Object Actions"), gensym("Opens it"));
  t_object *p = patcher();
  t_object *b = box(p, 60, 80, 80, 30);
  view(p, 500, 400);
  BoxComponent *bv = viewOf(b);
  ASSERT_NE(bv, nullptr);
  // The canvas shows the button (its hover rule has tests of its own).
  canvas().showInspectorButton(bv);
  auto *button = canvas().getHover().inspectorButton.get();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getWidth(), 18);
  // Entering it says what it does; leaving it clears the Clue window.
  ui::mouseMove(*button, {8, 8});
  // The second move stays inside the button. The check after it makes sure the canvas has kept the
  // same button under the pointer, since a replaced one would leave the pointer dangling.
  ui::mouseMove(*button, {9, 9});
  ASSERT_EQ(canvas().getHover().inspectorButton.get(), button);
  EXPECT_EQ(nb::clueShown(), std::make_pair(std::string("Object Actions"), std::string("Opens it")));
  // The point (300, 300) is well clear of the box, which spans 60 to 140 across and 80 to 110
  // down.
  ui::mouseMove(*window_, px(300, 300));
  EXPECT_EQ(nb::clueShown().second, "");
  // Zoomed in, it keeps its size on screen: 9 canvas units at zoom 2.
  object_attr_setfloat(&view_->ob, gensym("zoomfactor"), 2);
  settle();
  // The button is asked for and fetched anew after the zoom, as the pointer from before may no
  // longer be the one the canvas holds.
  canvas().showInspectorButton(bv);
  button = canvas().getHover().inspectorButton.get();
  ASSERT_NE(button, nullptr);
  double x = 0, y = 0, w = 0, h = 0;
  button->getBoundsCanvasRelative(x, y, w, h);
  // 18 screen pixels divided by the zoom of 2 make 9 canvas units.
  EXPECT_DOUBLE_EQ(w, 9);
  EXPECT_DOUBLE_EQ(h, 9);
  EXPECT_EQ(button->getWidth(), 18);
  EXPECT_EQ(button->getHeight(), 18);
  // The button's bounds are relative to its parent layer, while px answers in window pixels, so
  // they are brought into the window before the two are compared. The height 95 is the middle of
  // the box, 80 plus half of 30.
  const auto on = window_->getLocalArea(button->getParentComponent(), button->getBounds());
  EXPECT_NEAR(on.getCentreY(), px(60, 95).y, 1) << "centred on the box's height";
  EXPECT_LT(on.getX(), px(60, 95).x);
  EXPECT_GT(on.getRight(), px(60, 95).x) << "across the box's left edge";
}

TEST_F(Overlays, TheInspectorButtonForgetsABoxViewDeletedBeforeIt) {
  t_object *p = patcher();
  t_object *b = box(p, 60, 80, 80, 30);
  view(p, 400, 300);
  // This button belongs to the test and not to the canvas's hover state, so the test decides that
  // it outlives the box view.
  auto button = std::make_unique<InspectorButtonComponent>(viewOf(b));
  canvas().getToolsLayer()->addAndMakeVisible(*button);
  button->updateComponentBounds();
  ASSERT_EQ(button->getBox(), viewOf(b));
  // The box goes (as undoing its making would) while the button rests on it.
  t_atom a = obj(b);
  object_method_typed(p, gensym("remove"), 1, &a, nullptr);
  settle();
  EXPECT_EQ(button->getBox(), nullptr);
  // The values start at 1, so the zero width must have been written by the call.
  double x = 1, y = 1, w = 1, h = 1;
  button->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(w, 0) << "without a box view the button has no place";
  button.reset();  // must not reach the deleted view
}

TEST_F(Overlays, TheDragoverBadgeIsTheTopRightSquareWithARingAroundItsPicture) {
  zel::test::TempFolder folder;
  ASSERT_TRUE(folder.write("zqbadge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                                          R"(<rect width="16" height="16" fill="#00ff00"/></svg>)"));
  short path = 0;
  char name[512];
  // The full path is split into a folder id and a file name. Making that folder the default lets
  // the bare name "zqbadge.svg" be found later.
  ASSERT_EQ(path_frompathname(folder.file("zqbadge.svg").c_str(), &path, name), 0);
  path_setdefault(path, 0);
  t_object *p = patcher();
  t_object *target = box(p, 100, 100, 80, 40);
  view(p, 400, 300);
  // One source serves both rows. It is freed only after the loop, when the badges that were given
  // it have been destroyed.
  auto *source = static_cast<PictureSource *>(object_alloc(pictureSourceClass()));
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "with a picture" : "without one");
    source->name = named ? gensym("zqbadge.svg") : nullptr;
    DragoverFeedbackBadgeComponent badge(viewOf(target), &source->ob, 16);
    canvas().getPatchingToolsLayer()->addAndMakeVisible(badge);
    badge.updateComponentBounds();
    double bx = 0, by = 0, bw = 0, bh = 0;
    viewOf(target)->getBoundsCanvasRelative(bx, by, bw, bh);
    double x = 0, y = 0, w = 0, h = 0;
    badge.getBoundsCanvasRelative(x, y, w, h);
    // The badge's right edge meets the target's: a target at x 100 with a width of 80 puts a
    // 16-unit badge at 164.
    EXPECT_DOUBLE_EQ(x, bx + bw - 16);
    EXPECT_DOUBLE_EQ(y, by);
    EXPECT_DOUBLE_EQ(w, 16);
    EXPECT_EQ(badge.getWidth(), 16);
    bool self = true, children = true;
    badge.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    const juce::Image shot = ui::snapshot(badge);
    // The middle shows the picture, and the pixel halfway along the top edge shows the ring. The
    // ring is tested against a low threshold, as an edge pixel may be only partly covered.
    const juce::Colour middle = shot.getPixelAt(8, 8), ring = shot.getPixelAt(8, 0);
    if (named) {
      EXPECT_NE(badge.getPicture(), nullptr);
      EXPECT_TRUE(near(middle, juce::Colour(0, 255, 0))) << middle.toDisplayString(true);
      // Only the white ring brings red and blue into the green picture.
      EXPECT_GT(ring.getRed(), 60) << ring.toDisplayString(true);
      EXPECT_GT(ring.getBlue(), 60) << ring.toDisplayString(true);
    } else {
      // With no picture the ring is left out as well, so the badge is fully transparent at both
      // points.
      EXPECT_EQ(badge.getPicture(), nullptr);
      EXPECT_EQ(middle.getAlpha(), 0);
      EXPECT_EQ(ring.getAlpha(), 0);
    }
  }
  freeobject(&source->ob);
}

TEST_F(Overlays, TheContainedViewIsLockedAndFollowsTheOuterZoom) {
  t_object *p = patcher();
  t_object *holder = boxOfClass(p, "zqholderbox", 50, 50, 200, 150);
  view(p, 500, 400);
  ASSERT_NE(dynamic_cast<ViewHolderBoxComponent *>(holderView(holder)), nullptr);
  // The contained view is looked up by the holder box together with the outer view that shows it.
  t_object *inner = jboxview_find_containedview(holder, &view_->ob);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(object_attr_getlong(inner, gensym("locked")), 1);
  PatcherComponent *innerCanvas = nullptr;
  object_method(inner, gensym("patchercomponent"), &innerCanvas);
  ASSERT_NE(innerCanvas, nullptr);
  EXPECT_TRUE(holderView(holder)->isParentOf(innerCanvas)) << "the contained canvas is a child of the holder";
  t_atom off[2];
  atom_setfloat(off, -30);
  atom_setfloat(off + 1, -40);
  object_attr_setvalueof(holder, gensym("offset"), 2, off);
  settle();
  const auto scrolled = innerCanvas->getViewport()->getViewPosition();
  // The scroll position is remembered and then deliberately moved to the origin, so that the final
  // check depends on the zoom changes bringing the offset back.
  innerCanvas->getViewport()->setViewPosition(0, 0);
  // The loop ends at zoom 1 because view positions count pixels: the remembered one can be
  // compared only at the zoom it was taken at.
  for (double zoom : {2.0, 1.0}) {
    object_attr_setfloat(&view_->ob, gensym("zoomfactor"), zoom);
    settle();
    EXPECT_DOUBLE_EQ(object_attr_getfloat(inner, gensym("zoomfactor")), zoom);
  }
  EXPECT_EQ(innerCanvas->getViewport()->getViewPosition(), scrolled) << "the offset is applied again";
}

TEST_F(Overlays, TheHolderFrameIsLightBlueWhileUnlockedAndBlackWithABorder) {
  t_object *p = patcher();
  t_object *holder = boxOfClass(p, "zqholderbox", 50, 50, 200, 150);
  view(p, 500, 400);
  // A border makes the frame black whether or not the patcher is locked. The colour in the last
  // row is not used, because no frame is drawn there.
  const struct {
    bool locked, border;
    juce::Colour frame;
    bool drawn;
  } rows[] = {{false, false, juce::Colour(0xffadd8e6), true},
              {false, true, juce::Colours::black, true},
              {true, true, juce::Colours::black, true},
              {true, false, juce::Colours::black, false}};
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.locked ? "locked" : "unlocked") + (r.border ? " border" : ""));
    // Both attributes are set in each row, so no row depends on what the one before it left
    // behind.
    object_attr_setlong(&view_->ob, gensym("locked"), r.locked);
    object_attr_setlong(holder, gensym("border"), r.border);
    settle();
    BoxComponent *hv = holderView(holder);
    ASSERT_NE(hv, nullptr);
    const juce::Image shot = ui::snapshot(*hv);
    // The view is larger than its box by this margin, so the frame's left edge lies at column m
    // and not at column 0.
    const int m = hv->getMarginForScreen();
    const juce::Colour edge = shot.getPixelAt(m, shot.getHeight() / 2);
    if (r.drawn)
      EXPECT_TRUE(near(edge, r.frame, 2)) << edge.toDisplayString(true);
    else
      EXPECT_FALSE(near(edge, juce::Colour(0xffadd8e6), 2) || near(edge, juce::Colours::black, 2))
          << edge.toDisplayString(true);
  }
}

TEST_F(Overlays, ALockedHolderLetsClicksOnEmptyContentsThroughAndTakesDragScrolls) {
  t_object *p = patcher();
  // This box spans 40 to 300 by 40 to 240 and so surrounds the holder completely. A click that the
  // holder lets through has to land on it.
  t_object *under = box(p, 40, 40, 260, 200);
  t_object *holder = boxOfClass(p, "zqholderbox", 50, 50, 200, 150);
  view(p, 500, 400);
  object_attr_setlong(&view_->ob, gensym("locked"), 1);
  object_attr_setlong(holder, gensym("clickthrough"), 1);
  settle();
  BoxComponent *hv = holderView(holder);
  ASSERT_NE(hv, nullptr);
  // The contained patcher's box lies at (20, 20) inside the holder's content.
  const auto onInner = px(50 + 30, 50 + 30), onEmpty = px(50 + 150, 50 + 110);
  const auto inner = hv->getLocalPoint(window_.get(), onInner);
  EXPECT_TRUE(hv->hitTest(inner.x, inner.y)) << "a box of the contained patcher keeps its click";
  // This runs JUCE's own search from the window down, so it shows who would really get the click,
  // beyond what the holder's hitTest answers.
  juce::Component *hitEmpty = window_->getComponentAt(onEmpty);
  ASSERT_NE(hitEmpty, nullptr);
  EXPECT_FALSE(hitEmpty == hv || hv->isParentOf(hitEmpty)) << "an empty part lets the click through";
  EXPECT_TRUE(hitEmpty == viewOf(under) || viewOf(under)->isParentOf(hitEmpty));
  // Drag-scrolling: Command and Shift make the holder take the point.
  object_attr_setlong(holder, gensym("lockeddragscroll"), 1);
  const auto local = hv->getLocalPoint(window_.get(), onEmpty);
  // The attribute alone changes nothing; without the keys the empty part still lets the point
  // through.
  EXPECT_FALSE(hv->hitTest(local.x, local.y));
  // The modifiers are global to the program and hitTest takes no event, so they are set directly.
  // They are cleared below, or later tests would run with the keys held. JUCE's commandModifier
  // means Control outside macOS.
  juce::ModifierKeys::currentModifiers =
      juce::ModifierKeys(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
  EXPECT_TRUE(hv->hitTest(local.x, local.y));
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
}

}  // namespace
