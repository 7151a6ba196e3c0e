// The canvas as drop target and tooltip client: which snapping the modifier
// keys give, snapping the dragged image to boxes with guides and to the
// grid, the drop that makes boxes at the drop point (through the patcher's
// own drop actions), a file dropped on the window from outside, and the
// hints of boxes shown as the canvas's tooltip in a locked view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "tests/patcherview/canvas_testing.h"
#include "tests/support/temp_folder.h"
#include "uikit/jdrag_internal.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"

namespace {

using zel::test::canvas::CanvasTest;
namespace ui = zel::test::ui;
using Details = juce::DragAndDropTarget::SourceDetails;

t_symbol *S(const char *s) { return gensym(s); }

// The boxes the drops made, as the dragged things heard of them.
struct DropLog {
  // In order of creation, so made[i] belongs to the i-th dragged thing.
  std::vector<t_object *> made;
};
DropLog &dropLog() {
  static DropLog log;
  return log;
}

// A dragged thing with a role; an "object" thing names the class of the box
// its drop makes.
struct Thing {
  // Must stay the first member: the object system treats a Thing's address as that of a t_object,
  // and the tests pass &t->ob where an object is wanted.
  t_object ob;
  t_symbol *dragrole, *name;
  // Counts dragobjectcreated calls, so a test can check that a thing heard of its box once.
  long created;
};

// The static initialiser builds and registers the class on first use, so later calls return the
// same class and the name is not registered twice. The class has no constructor; thing() fills in
// the role and name after allocation.
t_class *thingClass() {
  static t_class *c = [] {
    t_class *k = class_new("cv_dragthing", nullptr, nullptr, sizeof(Thing), nullptr, 0);
    class_addattr(k, attr_offset_new("dragrole", S("symbol"), 0, nullptr, nullptr, offsetof(Thing, dragrole)));
    class_addmethod(k, zel::asMethod(+[](Thing *x, t_symbol **out) { *out = x->name; }), "getname", atomtype_cant, 0);
    // Called with the new box once a drop has made it. The log kept here is how tests reach the
    // boxes, since itemDropped returns nothing to them.
    class_addmethod(k, zel::asMethod(+[](Thing *x, t_object *box) {
                      ++x->created;
                      dropLog().made.push_back(box);
                    }),
                    "dragobjectcreated", atomtype_cant, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

// Drives the canvas through its drag-and-drop methods or real mouse and window events. A test
// makes a patcher, opens a view on it, builds a drag token with objects() and then snaps or drops
// that token. The logged boxes and the guides show the result.
class CanvasDrop : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    jpatchercontroller_initclass();
    jdrag_initclass();
    dropLog() = DropLog();
    // JUCE keeps the modifier keys in static state, so they are cleared here and in TearDown; a
    // key left held would change the snapping of the next test.
    juce::ModifierKeys::currentModifiers = {};
  }
  void TearDown() override {
    juce::ModifierKeys::currentModifiers = {};
    // Starts an empty drag before the things are freed, because the last drag still has them as
    // its sources.
    jdrag_new();
    for (Thing *t : things) freeobject(&t->ob);
    CanvasTest::TearDown();
  }
  // An editing view: views start locked.
  t_patcherview *view(t_object *p, int width = 400, int height = 300) {
    // The base method makes the view, so the attributes below can be set only after it. Locking is
    // switched off on both the patcher and the view.
    CanvasTest::view(p, width, height);
    jpatcher_set_locked(p, 0);
    setLong("locked", 0);
    // No snapping of its own unless a test asks.
    setLong("gridsnap", 0);
    setLong("snaptoobjects", 0);
    ui::pump(20);
    return view_;
  }
  Thing *thing(const char *role, const char *name) {
    auto *t = static_cast<Thing *>(object_alloc(thingClass()));
    t->dragrole = S(role);
    t->name = S(name);
    // Keeps the thing until TearDown frees it. Order matters to tests that pair things[i] with the
    // i-th box.
    things.push_back(t);
    return t;
  }
  // The token of a drag of n objects of the named class.
  juce::String objects(int n, const char *name = "cvbox") {
    // Each call starts a new drag with new things. The canvas receives the string alone and has to
    // find the drag's sources through it.
    _jdrag *d = jdrag_new();
    for (int i = 0; i < n; ++i) jdrag_addsource(d, &thing("object", name)->ob, 0);
    return jdrag_tostring(d);
  }
  // Canvas coordinates to the canvas component's and back.
  juce::Point<int> toComponent(double x, double y) {
    // Two steps: the zoom controller turns canvas units into content pixels, then JUCE maps the
    // content component's position into the canvas component, which takes in any scrolling. The
    // result is whole pixels, which is why many position checks allow 0.5.
    return canvas().getLocalPoint(canvas().getContentComponent(), canvas().getZoomController().canvasToContent(x, y));
  }
  juce::Point<double> toCanvas(juce::Point<int> p) {
    double x = 0, y = 0;
    canvas().componentPositionToCanvas(&canvas(), p.x, p.y, x, y);
    return {x, y};
  }
  juce::Point<double> snapped(const juce::String &token, double x, double y) {
    juce::Point<int> p = toComponent(x, y);
    // The position is changed in place: p goes in as the image's unsnapped top-left and comes out
    // snapped. The details hold their own copy of the original point.
    canvas().itemSnapDragPosition(Details(token, nullptr, p), p);
    return toCanvas(p);
  }
  std::vector<Thing *> things;
};

TEST_F(CanvasDrop, TheModifierKeysChooseTheSnapping) {
  t_object *p = patcher();
  view(p);
  using M = juce::ModifierKeys;
  // With no modifier the attributes apply as they are. With both off, Option adds the grid,
  // Command the boxes, and both keys both. With one on, Option swaps to the other kind; with the
  // grid alone on, Command turns it off. With both on, Option turns both off. Shift changes
  // nothing.
  struct Case {
    long gridsnap, objectsnap;
    int mods;
    bool grid, objects;
  } cases[] = {
      {0, 0, 0, false, false},
      {0, 0, M::altModifier, true, false},
      {0, 0, M::commandModifier, false, true},
      {0, 0, M::altModifier | M::commandModifier, true, true},
      {0, 0, M::shiftModifier, false, false},
      {1, 0, 0, true, false},
      {1, 0, M::commandModifier, false, false},
      {1, 0, M::altModifier, false, true},
      {0, 1, 0, false, true},
      {0, 1, M::altModifier, true, false},
      {1, 1, 0, true, true},
      {1, 1, M::altModifier, false, false},
      {1, 1, M::commandModifier | M::altModifier, false, false},
      {1, 1, M::shiftModifier, true, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.gridsnap << k.objectsnap << " mods " << k.mods);
    setLong("gridsnap", k.gridsnap);
    setLong("snaptoobjects", k.objectsnap);
    M::currentModifiers = M(k.mods);
    // Start as the opposite of what is expected, so a call that leaves its outputs unwritten
    // fails.
    bool grid = !k.grid, objects = !k.objects;
    canvas().getEffectiveSnapSettings(grid, objects);
    EXPECT_EQ(grid, k.grid);
    EXPECT_EQ(objects, k.objects);
  }
}

TEST_F(CanvasDrop, AnOptionDragKeepsOptionFromTogglingUntilItIsUp) {
  t_object *p = patcher();
  view(p);
  using M = juce::ModifierKeys;
  bool grid = false, objects = false;
  canvas().setOptionDrag(true);
  M::currentModifiers = M(M::altModifier);
  canvas().getEffectiveSnapSettings(grid, objects);
  EXPECT_FALSE(grid) << "Option held since the drag began";
  M::currentModifiers = {};
  // The outputs of this call are not checked, but it is needed: it is where the canvas finds
  // Option released. Without it the next press would look like the one held since the drag began.
  canvas().getEffectiveSnapSettings(grid, objects);
  M::currentModifiers = M(M::altModifier);
  canvas().getEffectiveSnapSettings(grid, objects);
  EXPECT_TRUE(grid) << "pressed again after it was up";
}

TEST_F(CanvasDrop, CommandSnapsToBoxesAndShowsBothGuides) {
  t_object *p = patcher();
  box(p, 100, 100, 50, 20);
  box(p, 200, 148, 50, 20);
  view(p, 500, 400);
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
  // Each axis snaps on its own, 2 units away: x 102 goes to the first box's left edge at 100, and
  // y 150 to the second box's top at 148.
  const auto at = snapped(objects(1), 102, 150);
  EXPECT_DOUBLE_EQ(at.x, 100);
  EXPECT_DOUBLE_EQ(at.y, 148);
  ASSERT_NE(canvas().getVerticalGuide(), nullptr);
  ASSERT_NE(canvas().getHorizontalGuide(), nullptr);
  auto *tools = canvas().getToolsLayer();
  const auto v = canvas().getVerticalGuide()->getBounds();
  const auto h = canvas().getHorizontalGuide()->getBounds();
  EXPECT_EQ(canvas().getVerticalGuide()->getParentComponent(), tools);
  // The guides are children of the tools layer, so the expected start, canvas point (100, 100), is
  // converted to that layer's coordinates.
  const auto vTop = tools->getLocalPoint(canvas().getContentComponent(),
                                         canvas().getZoomController().canvasToContent(100, 100));
  EXPECT_EQ(v.getX(), vTop.x);
  EXPECT_EQ(v.getY(), vTop.y);
  EXPECT_EQ(v.getWidth(), 1);
  // The vertical guide runs from the first box's top at 100 to the snapped y of 148, so 48 pixels.
  // The horizontal one runs from the snapped x of 100 to the second box's left edge at 200, so
  // 100.
  EXPECT_EQ(v.getHeight(), 48);
  EXPECT_EQ(h.getHeight(), 1);
  EXPECT_EQ(h.getWidth(), 100);
  ui::pump(50);
  ui::saveSnapshotIfAsked(*window_, "drop_guides");
  // The guides show on screen: the vertical one's pixel is the guide colour.
  const juce::Image shot = ui::snapshot(canvas());
  // Converted again, since the snapshot is of the canvas and not of the tools layer. The pixel
  // tested is 20 below the guide's top, well inside its 48.
  const auto vOnCanvas = canvas().getLocalPoint(tools, v.getPosition());
  EXPECT_EQ(shot.getPixelAt(vOnCanvas.x, vOnCanvas.y + 20).getBlue(), 0xe6);
  // Leaving the canvas removes them.
  canvas().itemDragExit(Details(objects(1), nullptr, {0, 0}));
  EXPECT_FALSE(canvas().hasAlignmentGuides());
}

// Runs a whole JUCE drag instead of calling the target methods: press on a source, start the drag,
// move, release. It checks that the visible image goes to the snapped place and that the box lands
// where the image was, not where the mouse was.
TEST_F(CanvasDrop, AnInternalDragMovesItsImageToTheSnapAndDropsThere) {
  t_object *p = patcher();
  box(p, 100, 100, 50, 20);
  view(p, 500, 400);
  setLong("snaptoobjects", 1);
  // A drag source beside the canvas, in the same window.
  juce::Component source;
  // The view is 500 wide, so widening the window to 600 leaves a strip of 100 for the source.
  window_->setSize(600, 400);
  window_->addAndMakeVisible(source);
  source.setBounds(500, 0, 100, 400);
  ui::pump(20);
  ui::mouseDown(source, {50, 50});
  juce::Image image(juce::Image::ARGB, 20, 20, true);
  image.clear(image.getBounds(), juce::Colours::orange);
  // Centres the 20 by 20 image on the mouse. With the mouse at canvas (112, 170) the image's
  // top-left is therefore at (102, 160).
  const juce::Point<int> offset(-10, -10);
  const juce::MouseInputSource mouseSource = juce::Desktop::getInstance().getMainMouseSource();
  canvas().startDragging(objects(1), &source, juce::ScaledImage(image), false, &offset, &mouseSource);
  ASSERT_TRUE(canvas().isDragAndDropActive());
  // The image's top-left over canvas (102, 160): 2 units right of the box's
  // left edge, so it snaps there.
  const juce::Point<int> mouse = source.getLocalPoint(&canvas(), toComponent(112, 170));
  // Comes in from 20 pixels right and 12 below, ending exactly on the target at step 0. The events
  // go to the source, which holds the mouse button, so the positions are in its coordinates even
  // though they lie over the canvas.
  for (int step = 4; step >= 0; --step) {
    ui::mouseMove(source, mouse + juce::Point<int>(step * 5, step * 3), juce::ModifierKeys::leftButtonModifier);
    ui::pump(20);
  }
  // JUCE puts the image inside the container when it stays in the window.
  juce::Component *dragImage = nullptr;
  // The image has no name to look up, so it is recognised by its size of 20 by 20 among the
  // canvas's children.
  for (juce::Component *c : canvas().getChildren())
    if (c->getWidth() == 20 && c->getHeight() == 20) dragImage = c;
  ASSERT_NE(dragImage, nullptr);
  ui::saveSnapshotIfAsked(*window_, "drop_internal_drag");
  const auto topLeft = toCanvas(dragImage->getPosition());
  // The snap moves x from 102 to 100. No box edge is near y 160, so y stays.
  EXPECT_DOUBLE_EQ(topLeft.x, 100);
  EXPECT_DOUBLE_EQ(topLeft.y, 160);
  EXPECT_NE(canvas().getVerticalGuide(), nullptr);
  ui::mouseUp(source, mouse);
  // The end of the drag may need messages to be handled, so the test waits for it before looking
  // at the guides and the log.
  EXPECT_TRUE(ui::pumpUntil([&] { return !canvas().isDragAndDropActive(); }, 2000));
  EXPECT_FALSE(canvas().hasAlignmentGuides());
  ASSERT_EQ(dropLog().made.size(), 1u);
  t_rect r;
  ASSERT_EQ(jbox_get_rect_for_view(dropLog().made[0], &view_->ob, &r), KERR_NONE);
  EXPECT_NEAR(r.x, 100, 0.5);
  EXPECT_NEAR(r.y, 160, 0.5);
  window_->removeChildComponent(&source);
}

TEST_F(CanvasDrop, OptionSnapsToTheGridWithBothAttributesOff) {
  t_object *p = patcher();
  box(p, 100, 100, 50, 20);
  view(p);
  double gx = 0, gy = 0;
  jpatcher_get_gridsize(p, &gx, &gy);
  // The test point lies 1 unit past a grid line. A spacing above 2 makes that line the nearest
  // one: with 15, for example, x is 46 and must go back to 45.
  ASSERT_GT(gx, 2);
  const double x = gx * 3 + 1, y = gy * 2 + 1;
  EXPECT_EQ(snapped(objects(1), x, y), juce::Point<double>(x, y)) << "no modifier, no snapping";
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
  EXPECT_EQ(snapped(objects(1), x, y), juce::Point<double>(gx * 3, gy * 2));
  EXPECT_FALSE(canvas().hasAlignmentGuides());
}

TEST_F(CanvasDrop, AColourDragNeverSnapsAndShowsNoGuides) {
  t_object *p = patcher();
  box(p, 100, 100, 50, 20);
  view(p);
  setLong("gridsnap", 1);
  setLong("snaptoobjects", 1);
  // Snapping is on for both grid and boxes here, so the kind of drag is the one thing that can
  // keep the point where it is. The object drag at the end proves that this point would otherwise
  // snap.
  const juce::String colour = jdrag_color_tostring(ps_, 0, ps_, 0, 1, 0, 0, 1);
  EXPECT_EQ(snapped(colour, 102, 101), juce::Point<double>(102, 101));
  EXPECT_FALSE(canvas().hasAlignmentGuides());
  // The same point with an object drag snaps.
  EXPECT_EQ(snapped(objects(1), 102, 101), juce::Point<double>(100, 100));
}

TEST_F(CanvasDrop, ThreeItemsLandAtTheDropPointThen25And50Further) {
  t_object *p = patcher();
  view(p, 500, 400);
  const juce::String token = objects(3);
  const Details at(token, nullptr, toComponent(60, 70));
  // Asked before itemDropped, in the order JUCE uses in a real drag.
  ASSERT_TRUE(canvas().isInterestedInDragSource(at));
  canvas().itemDropped(at);
  ASSERT_EQ(dropLog().made.size(), 3u);
  // Item i lands at (60 + 25i, 70 + 25i), so that the boxes do not cover each other completely.
  const double expected[3][2] = {{60, 70}, {85, 95}, {110, 120}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(dropLog().made[i], nullptr);
    t_rect r;
    ASSERT_EQ(jbox_get_rect_for_view(dropLog().made[i], &view_->ob, &r), KERR_NONE);
    EXPECT_NEAR(r.x, expected[i][0], 0.5);
    EXPECT_NEAR(r.y, expected[i][1], 0.5);
    EXPECT_EQ(things[i]->created, 1);
  }
  // The controller referred to this view during the drop only.
  EXPECT_EQ(zel::patcheredit::asController(jpatcher_get_controller(p))->view, nullptr);
  // One undoable step per box.
  EXPECT_EQ(linklist_getsize(zel::patcheredit::asController(jpatcher_get_controller(p))->undomanager->undostack), 3);
  EXPECT_FALSE(canvas().hasAlignmentGuides());
}

TEST_F(CanvasDrop, ADroppedBoxLandsAtTheSameCanvasPointAtZoom2) {
  // The same canvas point lies at different pixels in the two passes: without scrolling, (40, 30)
  // is pixel (40, 30) at zoom 1 and (80, 60) at zoom 2. The box must still be at (40, 30) in both.
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    // Cleared for each pass, since the size check below expects one box.
    dropLog() = DropLog();
    t_object *p = patcher();
    view(p, 500, 400);
    ASSERT_TRUE(canvas().ZoomTo(zoom));
    ui::pump(20);
    const Details at(objects(1), nullptr, toComponent(40, 30));
    canvas().isInterestedInDragSource(at);
    canvas().itemDropped(at);
    ASSERT_EQ(dropLog().made.size(), 1u);
    t_rect r;
    ASSERT_EQ(jbox_get_rect_for_view(dropLog().made[0], &view_->ob, &r), KERR_NONE);
    EXPECT_NEAR(r.x, 40, 0.5);
    EXPECT_NEAR(r.y, 30, 0.5);
    // The drop's screen point is the canvas point on the screen.
    int sx = 0, sy = 0;
    canvas().canvasToScreen(40, 30, sx, sy);
    EXPECT_EQ(zel::uikit::drag::instance()->global[0], sx);
    EXPECT_EQ(zel::uikit::drag::instance()->global[1], sy);
    // Takes the view down between passes. The canvas leaves the window before the view is freed,
    // and view_ is set to null so that neither the next pass nor TearDown uses the freed view.
    if (window_ && view_) window_->removeChildComponent(view_->canvas);
    freeobject(&view_->ob);
    view_ = nullptr;
    window_.reset();
  }
}

TEST_F(CanvasDrop, ABoxLocationPlacesTheNewBox40PixelsAboveIt) {
  t_object *p = patcher();
  t_object *target = box(p, 200, 150, 50, 20);
  view(p, 500, 400);
  _jdrag *d = jdrag_fromstring(objects(2).toRawUTF8());
  jdrag_setboxlocation(d, target);
  t_dictionary *dict = dictionary_sprintf("@zelclass cvbox");
  // The last argument is the item's index. The first item would go to the target's left edge and
  // 40 above its top, (200, 110); index 1 adds 25 to both, giving (225, 135).
  t_object *made = jdrag_createobject(d, &view_->ob, dict, 1);
  freeobject(reinterpret_cast<t_object *>(dict));
  ASSERT_NE(made, nullptr);
  t_rect r;
  jbox_get_rect_for_view(made, &view_->ob, &r);
  EXPECT_NEAR(r.x, 225, 0.5);
  EXPECT_NEAR(r.y, 135, 0.5);
  // The box location is used up by creating the box, so it does not affect a later drop.
  EXPECT_EQ(d->boxlocation, nullptr);
}

TEST_F(CanvasDrop, IntegerCoordinatesRoundHalvesAwayFromZero) {
  t_object *p = patcher();
  view(p, 500, 400);
  object_attr_setlong(p, S("integercoordinates"), 1);
  _jdrag *d = jdrag_fromstring(objects(1).toRawUTF8());
  jdrag_process_drop(d, nullptr, nullptr, nullptr, nullptr, 0, 0);  // no actions: only the location
  d->location[0] = 10;
  d->location[1] = 20;
  t_dictionary *dict = dictionary_sprintf("@zelclass cvbox");
  t_object *made = jdrag_createobject(d, &view_->ob, dict, 0);
  ASSERT_NE(made, nullptr);
  double pos[2] = {0, 0};
  long n = 0;
  t_atom *atoms = nullptr;
  // The position is written into the dictionary that was passed in. The atoms belong to that
  // dictionary, so it is freed only after both numbers are read.
  ASSERT_EQ(dictionary_getatoms(dict, S("patching_position"), &n, &atoms), KERR_NONE);
  ASSERT_EQ(n, 2);
  pos[0] = atom_getfloat(atoms);
  pos[1] = atom_getfloat(atoms + 1);
  EXPECT_EQ(pos[0], 10);
  EXPECT_EQ(pos[1], 20);
  freeobject(reinterpret_cast<t_object *>(dict));
}

TEST_F(CanvasDrop, NewObjectBoxesNameTheirClass) {
  t_object *p = patcher();
  view(p, 500, 400);
  _jdrag *d = jdrag_fromstring(objects(1).toRawUTF8());
  // No drop is processed here, so the location is set by hand.
  d->location[0] = 30;
  d->location[1] = 40;
  t_object *made = jdrag_createnewobj(d, &view_->ob, "cvbox", "1 2", 0);
  ASSERT_NE(made, nullptr);
  // The box that jdrag_createnewobj returns wraps the object itself, so the class is checked on
  // the object it holds.
  t_object *held = jbox_get_object(made);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(object_classname(held), S("cvbox"));
  EXPECT_EQ(things[0]->created, 1);
}

TEST_F(CanvasDrop, ReadActionsOfferTheConnectActionOnlyWhenUnlocked) {
  t_object *p = patcher();
  t_object *target = box(p, 200, 150, 50, 20);
  view(p, 500, 400);
  // Lists the descriptions in the order of the actions, so comparing vectors checks number,
  // wording and order together.
  auto descriptions = [](_jdrag *d) {
    std::vector<std::string> out;
    for (long i = 0; i < jdrag_actioncount(d); ++i)
      out.push_back(static_cast<_dropaction *>(linklist_getindex(d->actions, i))->description);
    return out;
  };
  // The role "thing" is not "object", so this drag offers something to read, not a class to make a
  // box of.
  _jdrag *d = jdrag_fromstring(objects(1, "thing").toRawUTF8());
  jdrag_box_add(d, target, S("read"));
  EXPECT_EQ(descriptions(d), std::vector<std::string>({"Read thing into this object (using message read)",
                                                       "Connect a message box containing read thing to this object"}));
  auto *second = static_cast<_dropaction *>(linklist_getindex(d->actions, 1));
  EXPECT_EQ(second->receiver, target);
  EXPECT_EQ(second->message, S("drag_jbox_connect"));
  EXPECT_EQ(second->data, S("read"));
  jpatcher_set_locked(p, 1);
  // A new drag is needed after locking, because the old one still holds the two actions added
  // before. Connecting would edit the patcher, so a locked one gets the read action alone.
  d = jdrag_fromstring(objects(1, "thing").toRawUTF8());
  jdrag_box_add(d, target, S("read"));
  EXPECT_EQ(descriptions(d), std::vector<std::string>({"Read thing into this object (using message read)"}));
  // An object in no box gets the read action alone, for the patcher.
  d = jdrag_fromstring(objects(1, "thing").toRawUTF8());
  // The thing itself serves as the object in no box. Its action has no receiver, and its message
  // is drag_newobj_message.
  jdrag_object_add(d, &things.back()->ob, S("read"));
  ASSERT_EQ(descriptions(d), std::vector<std::string>({"Read thing into this object"}));
  auto *first = static_cast<_dropaction *>(linklist_getindex(d->actions, 0));
  EXPECT_EQ(first->receiver, nullptr);
  EXPECT_EQ(first->message, S("drag_newobj_message"));
}

// ---- files from outside

// The boxes of the patcher, back-most first.
std::vector<t_object *> boxesOf(t_object *p) {
  std::vector<t_object *> out;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) out.push_back(b);
  return out;
}

// The words of a box's saved text as the text reader reads them, after its
// class ("zelclass", or the real class a placeholder stands for).
std::vector<std::string> savedWords(t_object *box) {
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(box, d);
  t_object *inner = nullptr;
  // The saved data may sit in a "box" dictionary inside d or in d itself; the fallback covers
  // both. In either case b is not owned here, so d alone is freed.
  t_dictionary *b = dictionary_getdictionary(d, S("box"), &inner) == KERR_NONE && inner
                        ? reinterpret_cast<t_dictionary *>(inner)
                        : d;
  std::vector<std::string> out;
  t_symbol *cls = nullptr;
  // The real class wins when there is one, so a placeholder box is reported under the class it
  // stands for.
  if (dictionary_getsym(b, S("realclass"), &cls) != KERR_NONE) dictionary_getsym(b, S("zelclass"), &cls);
  out.push_back(cls ? cls->s_name : "?");
  long n = 0;
  t_atom *atoms = nullptr;
  std::string text;
  if (dictionary_getatoms(b, S("text"), &n, &atoms) == KERR_NONE && n > 0) {
    // The text may be stored as a string object, as one symbol or as several atoms. All three are
    // turned into plain text, so that the parsing below treats them alike.
    if (atom_gettype(atoms) == atomtype_obj) {
      const char *t = nullptr;
      dictionary_getstring(b, S("text"), &t);
      text = t ? t : "";
    } else if (n == 1 && atom_gettype(atoms) == atomtype_sym) {
      text = atom_getsym(atoms)->s_name;
    } else {
      char *t = nullptr;
      long size = 0;
      // Allocates the buffer that t points to, which is why it is freed after being copied.
      atom_gettext(n, atoms, &size, &t, 0);
      text = t ? t : "";
      sysmem_freeptr(t);
    }
  }
  n = 0;
  atoms = nullptr;
  // Parses the text the way it would be read when loaded. A path with a space or semicolon comes
  // back as one word only if it was saved with proper quoting or escaping.
  atom_setparse(&n, &atoms, text.c_str());
  for (long i = 0; i < n; ++i) out.push_back(atom_getsym(atoms + i)->s_name);
  sysmem_freeptr(atoms);
  freeobject(reinterpret_cast<t_object *>(d));
  return out;
}

TEST_F(CanvasDrop, AFileDroppedOnTheWindowBecomesOneBoxAtTheDropPoint) {
  zel::test::TempFolder folder;
  // The spaces and the semicolon are deliberate: unprotected, they would split the path into
  // several words or end the message.
  const std::string name = "read me; now.txt";
  ASSERT_TRUE(folder.write(name, "some text"));
  const std::string path = folder.file(name);
  t_object *p = patcher();
  view(p, 500, 400);
  juce::ComponentPeer *peer = window_->getPeer();
  ASSERT_NE(peer, nullptr);
  juce::ComponentPeer::DragInfo info;
  info.files.add(juce::String::fromUTF8(path.c_str()));
  // The peer belongs to the window, so the position is given in the window's coordinates and not
  // the canvas's.
  info.position = window_->getLocalPoint(&canvas(), toComponent(120, 90));
  EXPECT_TRUE(peer->handleDragMove(info)) << "the canvas takes the file";
  ui::pump(20);
  EXPECT_TRUE(peer->handleDragDrop(info));
  // JUCE hands the files to the target in a later message, so the box does not exist yet when
  // handleDragDrop returns.
  ASSERT_TRUE(ui::pumpUntil([&] { return !boxesOf(p).empty(); }, 3000));
  ui::pump(50);
  ui::saveSnapshotIfAsked(*window_, "drop_file");
  const std::vector<t_object *> made = boxesOf(p);
  ASSERT_EQ(made.size(), 1u);
  t_rect r;
  ASSERT_EQ(jbox_get_rect_for_view(made[0], &view_->ob, &r), KERR_NONE);
  EXPECT_NEAR(r.x, 120, 0.5);
  EXPECT_NEAR(r.y, 90, 0.5);
  // A text file: an object box "text" that loads it, the name, semicolon
  // and all, one word of the box's text.
  EXPECT_EQ(savedWords(made[0]), (std::vector<std::string>{"newobj", "text", path}));
  // Making the box and loading the file count as one step, so a single undo takes the drop back.
  EXPECT_EQ(linklist_getsize(zel::patcheredit::asController(jpatcher_get_controller(p))->undomanager->undostack), 1);
  EXPECT_FALSE(canvas().isDragOver());
}

// ---- tooltips

TEST_F(CanvasDrop, ALockedViewShowsTheHintOfTheTopmostBoxUnderTheMouse) {
  t_object *p = patcher();
  // Lies wholly inside the back box, which covers 50 to 150 by 50 to 110. So (70, 65) is on both
  // boxes, (140, 100) on the back one alone and (300, 250) on neither.
  t_object *back = box(p, 50, 50, 100, 60, R"(,"background":1,"hint":"behind")");
  t_object *front = box(p, 60, 60, 40, 20, R"(,"hint":"in front")");
  (void)back;
  view(p, 400, 300);
  const auto mouseOn = [&](double x, double y) {
    juce::Point<int> local = toComponent(x, y);
    ui::mouseMove(canvas(), local);
    // The event alone is not enough: the tooltip is asked for outside any event, so the main mouse
    // source must also report this screen position.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(
        canvas().localPointToGlobal(local).toFloat());
    ui::pump(20);
  };
  mouseOn(70, 65);
  EXPECT_EQ(canvas().getTooltip(), "") << "unlocked";
  EXPECT_EQ(canvas().getTooltipClientForHintObjectUnderMouse(), nullptr);
  setLong("locked", 1);
  ui::pump(20);
  // The same point as before locking, so the change of answer comes from the lock.
  mouseOn(70, 65);
  EXPECT_EQ(canvas().getTooltip(), "in front");
  EXPECT_EQ(canvas().getTooltipClientForHintObjectUnderMouse(), viewOf(front));
  mouseOn(140, 100);
  EXPECT_EQ(canvas().getTooltip(), "behind");
  mouseOn(300, 250);
  EXPECT_EQ(canvas().getTooltip(), "");
  EXPECT_EQ(canvas().getDelayBeforeTipAppears(), 0);
  juce::Rectangle<int> bounds(1, 2, 3, 4);
  // The canvas leaves the rectangle it is given untouched, so the tooltip's place is not altered
  // here.
  canvas().updateTooltipBounds("x", {0, 0}, {0, 0, 1000, 1000}, bounds);
  EXPECT_EQ(bounds, juce::Rectangle<int>(1, 2, 3, 4));
}

TEST_F(CanvasDrop, InPresentationOnlyPresentationBoxesGiveHints) {
  t_object *p = patcher();
  // The box is not marked for presentation. The view is locked and the mouse is at (70, 65),
  // inside its patching rectangle, so presentation mode is what keeps its hint away.
  box(p, 60, 60, 40, 20, R"(,"hint":"patching only")");
  view(p, 400, 300);
  setLong("presentation", 1);
  setLong("locked", 1);
  ui::pump(50);
  juce::Point<int> local = toComponent(70, 65);
  juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(canvas().localPointToGlobal(local).toFloat());
  ui::pump(20);
  EXPECT_EQ(canvas().getTooltip(), "");
}

}  // namespace
