// The box scaling tool on a real canvas: dragging its handles scales the
// boxes and their cords' mid points as one undoable step.
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "graphics/jgraphics_internal.h"
#include "patcherview/BoxScalingComponent.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/support/scratch_kernel.h"
#include "uikit/clue_testing.h"

namespace zel::test::gesture {
namespace {


// Scales, spaces out or moves boxes by dragging the tool's handles with simulated presses, then
// compares the model's rectangles, cord mid points and font sizes with hand-computed values. A
// test builds its boxes and cords first, calls show(), and only then creates the tool, which
// measures the span it will scale from the boxes it is given. Points are in patcher units, and
// most frames are 100 wide so that a drag of 50 means a factor of 1.5. Results are read back from
// the boxes and cords themselves, so they hold for the model and not just for the tool's drawing.
struct Rect {
  double x, y, w, h;
};

// The attribute fills four doubles in the order x, y, width, height, which is also the field order
// of Rect.
Rect rectOf(t_object *b) {
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(b, gensym("patching_rect"), r);
  return {r[0], r[1], r[2], r[3]};
}

// Returns the flat list x0, y0, x1, y1 and so on. The getter allocates the atoms because av starts
// as null, so they are freed here after copying; a cord without mid points gives an empty vector.
std::vector<double> midpointsOf(t_object *cord) {
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(cord, gensym("midpoints"), &n, &av);
  std::vector<double> out;
  for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(av + i));
  sysmem_freeptr(av);
  return out;
}

class ScalingTest : public GestureTest {
 protected:
  // The caller owns the returned tool and must keep it alive for the whole drag. The short pump
  // lets pending messages run before the first press.
  std::unique_ptr<BoxScalingComponent> tool(BoxScalingComponent::Mode mode, std::vector<t_object *> boxes) {
    std::vector<t_atom> av(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&av[i], boxes[i]);
    auto t = std::make_unique<BoxScalingComponent>(&canvas(), mode, (long)av.size(), av.data(), true);
    ui::pump(10);
    return t;
  }
  // Counts steps by undoing until nothing is left, then redoes the same number so that the model
  // ends as it was. It counts the entire history, so a result of 1 also means that setting up the
  // boxes added no step.
  long undoDepth() {
    long n = 0;
    while (jpatchercontroller_canundo(controller())) {
      jpatchercontroller_undo(controller());
      ++n;
    }
    for (long i = 0; i < n; ++i) jpatchercontroller_redo(controller());
    return n;
  }
  // Drags from one patcher point to another with the given keys held.
  void dragTool(double x0, double y0, double x1, double y1, int keys = 0) {
    // LEFT is held for the press and the drag but left out of the release, where only the modifier
    // keys remain down.
    press(x0, y0, mods(LEFT | keys));
    dragPath(x0, y0, x1, y1, 4, mods(LEFT | keys));
    release(x1, y1, mods(keys));
  }
};

TEST_F(ScalingTest, TheRightHandleScalesSizesAndOffsetsFromTheLeftEdge) {
  // The frame spans x 100..200 and y 100..160.
  t_object *plain = box(100, 100, 40, 20);
  t_object *toggle = box(150, 140, 20, 20);
  t_object *fill = box(160, 100, 40, 20);
  t_object *fixed = box(100, 140, 30, 20);
  // The growth settings decide the sizes expected below: from the same factor, growy gives 30 by
  // 30, growboth gives 60 by 20 and nogrow leaves 30 by 20.
  object_attr_setlong(toggle, gensym("growy"), 1);
  object_attr_setlong(fill, gensym("growboth"), 1);
  reinterpret_cast<t_jbox *>(fixed)->nogrow = 1;
  t_object *cord = connect(plain, 0, toggle, 0);
  // The mid point is 80 right of the frame's left edge, so it should land on 100 + 80 * 1.5 = 220
  // while its y stays 130.
  const double mids[2] = {180, 130};
  t_atom ma[2];
  atom_setfloat(&ma[0], mids[0]);
  atom_setfloat(&ma[1], mids[1]);
  object_attr_setvalueof(cord, gensym("midpoints"), 2, ma);
  show();
  auto t = tool(BoxScalingComponent::SCALE_OBJECTS, {plain, toggle, fill, fixed});
  // The expected numbers hold only for a span of 100 by 60, so the test stops here if the tool
  // measured something else.
  ASSERT_DOUBLE_EQ(t->getSpan().width, 100);
  ASSERT_DOUBLE_EQ(t->getSpan().height, 60);
  // Only boxes were handed to the tool; it found the cord between two of them by itself.
  ASSERT_EQ(t->getCords().size(), 1u);
  dragTool(200, 130, 250, 130);
  const struct {
    t_object *box;
    Rect want;
  } rows[] = {
      {plain, {100, 100, 60, 30}},   // keeps its own aspect
      {toggle, {175, 140, 30, 30}},  // stays square
      {fill, {190, 100, 60, 20}},    // takes the frame's height
      {fixed, {100, 140, 30, 20}},   // keeps its size
  };
  for (const auto &row : rows) {
    const Rect r = rectOf(row.box);
    EXPECT_DOUBLE_EQ(r.x, row.want.x);
    EXPECT_DOUBLE_EQ(r.y, row.want.y);
    EXPECT_DOUBLE_EQ(r.w, row.want.w);
    EXPECT_DOUBLE_EQ(r.h, row.want.h);
  }
  EXPECT_EQ(midpointsOf(cord), (std::vector<double>{220, 130}));
  EXPECT_EQ(undoDepth(), 1);
  // A single undo has to bring back sizes, positions and mid points together, which shows that the
  // cords belong to the same step as the boxes.
  jpatchercontroller_undo(controller());
  EXPECT_DOUBLE_EQ(rectOf(plain).w, 40);
  EXPECT_DOUBLE_EQ(rectOf(toggle).x, 150);
  EXPECT_EQ(midpointsOf(cord), (std::vector<double>{180, 130}));
}

// With a factor of 1.5 a box of 50 becomes 75 wide when sizes scale and stays 50 when only spacing
// does. Command swaps the two behaviours in either mode.
TEST_F(ScalingTest, CommandTogglesBetweenScalingSizesAndSpacing) {
  const struct {
    BoxScalingComponent::Mode mode;
    int keys;
    double width;
  } rows[] = {{BoxScalingComponent::SCALE_OBJECTS, COMMAND, 50},
              {BoxScalingComponent::SCALE_SPACING, 0, 50},
              {BoxScalingComponent::SCALE_SPACING, COMMAND, 75}};
  t_object *a = box(100, 100, 50, 20);
  t_object *b = box(150, 100, 50, 20);
  show();
  for (const auto &row : rows) {
    // The boxes are shared by all rows, so their rectangles are put back first; otherwise the
    // second row would start with b at 175 and a wider frame.
    const t_rect ra{100, 100, 50, 20}, rb{150, 100, 50, 20};
    jbox_set_rect_for_sym(a, gensym("patching_rect"), &ra);
    jbox_set_rect_for_sym(b, gensym("patching_rect"), &rb);
    // The tool is made anew for each row, after the reset, so that it measures the restored span.
    // It goes away at the end of the iteration.
    auto t = tool(row.mode, {a, b});
    // The press is on the right edge at half the height of the frame, which spans y 100..120.
    dragTool(200, 110, 250, 110, row.keys);
    // Positions always scale.
    EXPECT_DOUBLE_EQ(rectOf(b).x, 175) << row.mode << " " << row.keys;
    EXPECT_DOUBLE_EQ(rectOf(b).w, row.width) << row.mode << " " << row.keys;
  }
}

// The corner drag alone would ask for 200% across and 120% down. With Shift both axes take the
// factor 2, so b goes from offset 50 to offset 100. The boxes keep their width of 50 in this mode,
// so the span grows from 100 to 150, and that is the 150% shown.
TEST_F(ScalingTest, ShiftKeepsTheFrameAspectAndTheDisplayShowsPercentages) {
  t_object *a = box(100, 100, 50, 50);
  t_object *b = box(150, 150, 50, 50);
  show();
  preferences_setlong("layoutbubbles", 0);
  auto t = tool(BoxScalingComponent::SCALE_SPACING, {a, b});
  press(200, 200, mods(LEFT | SHIFT));
  dragPath(200, 200, 300, 220, 3, mods(LEFT | SHIFT));
  // The text is read before the release, while the drag is still going on.
  EXPECT_EQ(t->getDisplayText(), "width=150.0% height=150.0%");
  release(300, 220, mods(SHIFT));
  EXPECT_DOUBLE_EQ(rectOf(b).x, 200);
  EXPECT_DOUBLE_EQ(rectOf(b).y, 200);
}

// No boxes are passed in this mode: the tool finds them from the place of the last press and
// selects them. The other box stays out although its right edge, at 110, reaches past the press at
// x 100, so an edge beyond the press is not enough.
TEST_F(ScalingTest, MovingBelowAndRightTakesTheBoxesPastThePressAndMovesThem) {
  t_object *taken = box(80, 90, 40, 20);
  t_object *left = box(50, 150, 60, 20);
  show();
  // This click sets the point that the tool works from, so it has to come before the tool is made.
  click(100, 100);
  auto t = std::make_unique<BoxScalingComponent>(&canvas(), BoxScalingComponent::MOVE_BELOW_RIGHT, 0, nullptr, true);
  ui::pump(10);
  EXPECT_EQ(t->getBoxes(), std::vector<t_object *>{taken});
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{taken});
  // The drag moves by 30 and 20, taking the box from (80, 90) to (110, 110).
  dragTool(110, 110, 140, 130);
  EXPECT_DOUBLE_EQ(rectOf(taken).x, 110);
  EXPECT_DOUBLE_EQ(rectOf(taken).y, 110);
  EXPECT_DOUBLE_EQ(rectOf(left).x, 50);
  EXPECT_EQ(undoName(), "Move box");
}

// A span of height 0 offers no ratio to scale the height by. The drag of 40 must then leave x at
// 100 and the width at 50.
TEST_F(ScalingTest, AFrameWithoutHeightLeavesTheBoxesWhereTheyAre) {
  t_object *a = box(100, 100, 50, 20);
  // The minimum size is lowered to 0 by 0 before the flat rectangle is set, so that it cannot hold
  // the height above 0. The assertion on before.h confirms that the height really is 0.
  t_atom none[2];
  atom_setfloat(&none[0], 0);
  atom_setfloat(&none[1], 0);
  object_attr_attr_setvalueof(a, gensym("patching_size"), gensym("min"), 2, none);
  const t_rect flat{100, 100, 50, 0};
  jbox_set_rect_for_sym(a, gensym("patching_rect"), &flat);
  show();
  auto t = tool(BoxScalingComponent::SCALE_OBJECTS, {a});
  const Rect before = rectOf(a);
  ASSERT_DOUBLE_EQ(t->getSpan().height, before.h);
  ASSERT_DOUBLE_EQ(before.h, 0);
  press(150, 100);
  dragPath(150, 100, 190, 100, 3);
  // The drag took the handle.
  EXPECT_TRUE(canvas().isMovingBoxes());
  release(190, 100);
  EXPECT_DOUBLE_EQ(rectOf(a).x, before.x);
  EXPECT_DOUBLE_EQ(rectOf(a).w, before.w);
}

// Here the canvas owns the tool, and handle_scale_menu creates, replaces or removes it according
// to the current selection and the mode asked for.
TEST_F(ScalingTest, TheScaleCommandTogglesTheCanvasToolAndASelectionChangeRemovesIt) {
  t_object *a = box(100, 100, 50, 20);
  t_object *b = box(150, 100, 50, 20);
  show();
  // Nothing selected: no tool.
  canvas().handle_scale_menu(BoxScalingComponent::SCALE_OBJECTS);
  EXPECT_EQ(canvas().getScalingComponent(), nullptr);
  click(110, 110);
  click(160, 110, mods(SHIFT));
  ASSERT_EQ(selectedBoxes().size(), 2u);
  canvas().handle_scale_menu(BoxScalingComponent::SCALE_OBJECTS);
  // This pointer is good only while the canvas keeps this tool. After the next menu command the
  // test asks the canvas again instead of using it.
  BoxScalingComponent *t = canvas().getScalingComponent();
  ASSERT_NE(t, nullptr);
  ui::pump(10);
  EXPECT_TRUE(t->isShowing());
  EXPECT_EQ(t->getParentComponent(), canvas().getHideWhenDraggingLayer());
  // The frame sits around the boxes with its margin.
  const auto frame = t->getBounds();
  // px turns patcher points into canvas pixels. The component reaches 6 pixels beyond the boxes on
  // each side, as room for the handles.
  EXPECT_EQ(frame.getX(), px(100, 100).x - 6);
  EXPECT_EQ(frame.getRight(), px(200, 100).x + 6);
  // Its right handle scales through the canvas, as one step.
  dragTool(200, 110, 250, 110);
  // The span of 100 grows to 150, so b moves from 150 to 175 and widens from 50 to 75.
  EXPECT_DOUBLE_EQ(rectOf(b).x, 175);
  EXPECT_DOUBLE_EQ(rectOf(b).w, 75);
  EXPECT_EQ(undoDepth(), 1);
  // Another mode replaces it; the same mode again removes it.
  canvas().handle_scale_menu(BoxScalingComponent::SCALE_SPACING);
  ASSERT_NE(canvas().getScalingComponent(), nullptr);
  EXPECT_EQ(canvas().getScalingComponent()->getScaleMode(), BoxScalingComponent::SCALE_SPACING);
  canvas().handle_scale_menu(BoxScalingComponent::SCALE_SPACING);
  EXPECT_EQ(canvas().getScalingComponent(), nullptr);
  // Any selection change takes it away.
  canvas().handle_scale_menu(BoxScalingComponent::SCALE_OBJECTS);
  ASSERT_NE(canvas().getScalingComponent(), nullptr);
  // The click lands on empty canvas and so empties the selection.
  click(300, 300);
  ui::pump(10);
  EXPECT_EQ(canvas().getScalingComponent(), nullptr);
  EXPECT_DOUBLE_EQ(rectOf(a).x, 100);
}

// The two fonts start at different sizes, 12 and 10, so a tool that remembered one size for all
// the boxes would fail. Every drag step has to work from the values at the press, not from those
// of the step before.
TEST_F(ScalingTest, ReleasingCommandDuringAScaleGivesEachBoxItsFontSizeBack) {
  t_object *a = fontBox(100, 100, 50, 20, 12);
  t_object *b = fontBox(150, 100, 50, 20, 10);
  ASSERT_DOUBLE_EQ(jbox_get_fontsize(a), 12);
  show();
  auto t = tool(BoxScalingComponent::SCALE_SPACING, {a, b});
  press(200, 110, mods(LEFT | COMMAND));
  // The frame goes from 100 to 200 wide, so the factor is 2 and each box becomes 100 wide.
  dragPath(200, 110, 300, 110, 3, mods(LEFT | COMMAND));
  // Command makes the spacing mode resize: the fonts grow with the boxes.
  EXPECT_DOUBLE_EQ(rectOf(a).w, 100);
  EXPECT_GT(jbox_get_fontsize(a), 12);
  EXPECT_GT(jbox_get_fontsize(b), 10);
  // No new press comes in between: the same gesture goes on without Command. The sizes and fonts
  // of the boxes return to their starting values while the spacing goes on scaling, and the whole
  // gesture counts as one undo step.
  dragPath(300, 110, 310, 110, 2, mods(LEFT));
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(a), 12);
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(b), 10);
  EXPECT_DOUBLE_EQ(rectOf(a).w, 50);
  release(310, 110);
  EXPECT_EQ(undoDepth(), 1);
}

// Handles reach 3 units to either side of their centre. Around the rounded 20 that is 17 up to but
// not including 23; around the plain 20.5 it is 17.5 to 23.5, which takes in the whole numbers 18
// to 23. Hence 17 hits on the bottom side but misses on the top, and 23 does the reverse.
TEST_F(ScalingTest, TheMiddleHandlesOfOddSidesSitOnTheHalfRoundedToEven) {
  // A 41 by 41 frame: the halves 20.5 round to 20 for the right and the
  // bottom middle handles, but not for the top and left ones.
  t_object *a = box(100, 100, 41, 41);
  show();
  auto t = tool(BoxScalingComponent::SCALE_OBJECTS, {a});
  ASSERT_DOUBLE_EQ(t->getSpan().width, 41);
  const int m = 6;  // the tool's margin at zoom 1
  const struct {
    int x, y;  // frame units from the frame's top-left corner
    int mode;
  } rows[] = {
      {17, 41, 5}, {22, 41, 5}, {23, 41, 8},  // bottom: [17, 23)
      {41, 17, 3}, {41, 22, 3}, {41, 23, 8},  // right: [17, 23)
      {17, 0, 8},  {18, 0, 1},  {23, 0, 1},   // top: [17.5, 23.5)
      {0, 17, 8},  {0, 23, 7},                // left: [17.5, 23.5)
  };
  for (const auto &row : rows)
    EXPECT_EQ(t->sizingModeForPosition(row.x + m, row.y + m), row.mode) << row.x << " " << row.y;
}

// The same tool serves both halves, so a change of the "layoutbubbles" preference takes effect at
// the next drag without making a new tool. The bubble's text has the prefix "move: ", the clue's
// has none.
TEST_F(ScalingTest, MovingTheFrameShowsTheOffsetInTheClueOrInABubble) {
  t_object *a = box(100, 100, 50, 50);
  show();
  preferences_setlong("layoutbubbles", 0);
  auto t = tool(BoxScalingComponent::SCALE_OBJECTS, {a});
  press(125, 125);
  dragPath(125, 125, 155, 145, 3);
  EXPECT_EQ(t->getDisplayText(), "Δx=30 Δy=20");
  EXPECT_EQ(zel::uikit::links::clueShown(), std::make_pair(std::string("Move Objects"), std::string("Δx=30 Δy=20")));
  EXPECT_EQ(t->getAssistanceBubble(), nullptr);
  release(155, 145);
  EXPECT_DOUBLE_EQ(rectOf(a).x, 130);
  EXPECT_DOUBLE_EQ(rectOf(a).y, 120);

  preferences_setlong("layoutbubbles", 1);
  // The first drag left the box at 130..180 by 120..170, so this press is inside the frame again
  // and moves it.
  press(150, 140);
  dragPath(150, 140, 160, 140, 3);
  EXPECT_EQ(t->getDisplayText(), "move: Δx=10 Δy=0");
  ASSERT_NE(t->getAssistanceBubble(), nullptr);
  EXPECT_TRUE(t->getAssistanceBubble()->isOnDesktop());
  // The text contains a non-ASCII letter, which a juce::String built from a plain char pointer
  // would not decode as UTF-8.
  EXPECT_EQ(t->getAssistanceBubble()->oneLineText, juce::String::fromUTF8("move: Δx=10 Δy=0"));
  release(160, 140);
  EXPECT_EQ(t->getAssistanceBubble(), nullptr) << "the bubble goes with the release";
  // Preferences outlive the test, so the setting is put back for the tests that follow.
  preferences_setlong("layoutbubbles", 0);
}

// Sizing with layout bubbles shows the application's message bubble beside
// the frame, painted in its look, and takes it away on release.
TEST_F(ScalingTest, SizingShowsTheApplicationsBubbleBesideTheFrame) {
  // The theme's colours have to be loaded first, because the painted bubble is compared with one
  // of them below.
  ASSERT_TRUE(zel::test::loadProgramColours());
  t_object *a = box(100, 100, 50, 50);
  show();
  preferences_setlong("layoutbubbles", 1);
  auto t = tool(BoxScalingComponent::SCALE_OBJECTS, {a});
  press(150, 125);
  dragPath(150, 125, 200, 125, 4);
  MyBubbleMessageComponent *bubble = t->getAssistanceBubble();
  ASSERT_NE(bubble, nullptr);
  juce::Component &c = *bubble;
  EXPECT_TRUE(c.isOnDesktop());
  EXPECT_TRUE(c.isVisible());
  // Only the width is dragged, from 50 to 100, yet the height reads 200% as well, because such a
  // box keeps its aspect.
  EXPECT_EQ(bubble->oneLineText.toStdString(), "scale: width=200.0% height=200.0%");
  // Beside the frame on screen (the boxes' span, 100..200 by 100..150), not
  // over it and not far off.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  canvas().canvasToScreen(100, 100, x0, y0);
  canvas().canvasToScreen(200, 150, x1, y1);
  const auto span = juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0);
  // Shrinking the span by 12 tolerates a slight overlap at the edges; growing it by 40 limits how
  // far away the bubble may be.
  EXPECT_FALSE(c.getScreenBounds().intersects(span.reduced(12))) << c.getScreenBounds().toString();
  EXPECT_TRUE(c.getScreenBounds().intersects(span.expanded(40))) << c.getScreenBounds().toString();
  ui::pump(20);
  ui::saveSnapshotIfAsked(c, "scaling_bubble");
  const juce::Image shot = ui::snapshot(c);
  ASSERT_GT(shot.getWidth(), 20);
  // The body is filled in the theme's colour and the text drawn on it.
  juce::Colour fill;
  jcolor_getjucecolor(gensym("toolbar_background_active"), fill);
  // A nearly opaque fill is needed for the exact pixel comparison below to mean anything.
  ASSERT_GT(fill.getAlpha(), 200);
  const int y = shot.getHeight() / 2;
  // The middle row crosses both the body and the single line of text. Pixels equal to the fill
  // count as body, and opaque ones that differ by more than 0.3 in brightness count as ink. Soft
  // edges between the two and transparent pixels count as neither.
  int body = 0, ink = 0;
  for (int x = 0; x < shot.getWidth(); ++x) {
    const juce::Colour p = shot.getPixelAt(x, y);
    if (p == fill) ++body;
    else if (p.getAlpha() > 200 && std::abs(p.getBrightness() - fill.getBrightness()) > 0.3f) ++ink;
  }
  EXPECT_GT(body, shot.getWidth() / 3) << "the bubble's body is painted";
  EXPECT_GT(ink, 3) << "its text is drawn";
  release(200, 125);
  EXPECT_EQ(t->getAssistanceBubble(), nullptr);
  preferences_setlong("layoutbubbles", 0);
}

// Mid points are x and y pairs, so the third atom has no partner. Scaling must leave a list of
// even length whose first pair is still scaled correctly.
TEST_F(ScalingTest, AnOddMidPointListLosesItsLastAtom) {
  t_object *a = box(100, 100, 40, 20);
  t_object *b = box(160, 160, 40, 20);
  t_object *cord = connect(a, 0, b, 0);
  t_atom ma[3];
  atom_setfloat(&ma[0], 150);
  atom_setfloat(&ma[1], 140);
  atom_setfloat(&ma[2], 999);
  object_attr_setvalueof(cord, gensym("midpoints"), 3, ma);
  // How many atoms the cord itself keeps is not tested; the count only appears in the failure
  // message.
  const auto saved = midpointsOf(cord);
  show();
  auto t = tool(BoxScalingComponent::SCALE_SPACING, {a, b});
  // The right handle of the frame (x 100..200, y 100..180).
  dragTool(200, 140, 250, 140);
  // 150 is at half of the frame's width and moves to 175.
  const auto now = midpointsOf(cord);
  ASSERT_EQ(now.size() % 2, 0u) << "saved as " << saved.size() << " atoms";
  ASSERT_GE(now.size(), 2u);
  EXPECT_DOUBLE_EQ(now[0], 175);
  EXPECT_DOUBLE_EQ(now[1], 140);
}

TEST_F(ScalingTest, TheFrameContrastsWithTheEditingBackgroundUnlessGivenAColour) {
  t_object *a = box(100, 100, 50, 20);
  show();
  auto t = tool(BoxScalingComponent::SCALE_OBJECTS, {a});
  t_jrgba bg{};
  jpatcher_get_editing_bgcolor(patcher_, &bg);
  // The background's alpha is forced to 1 so that the brightness of an opaque colour is compared.
  const auto back = juce::Colour::fromFloatRGBA((float)bg.red, (float)bg.green, (float)bg.blue, 1.0f);
  const juce::Colour frame = t->frameColour();
  // Colour channels hold 8 bits, so 0.75 is stored as 191 / 255, about 0.749; the tolerance covers
  // that.
  EXPECT_NEAR(frame.getFloatAlpha(), 0.75f, 0.01f);
  EXPECT_GT(std::abs(frame.getPerceivedBrightness() - back.getPerceivedBrightness()), 0.3f);
  // What the user sees: the frame's top-left handle drawn in that colour.
  const juce::Image img = ui::snapshot(*t);
  // The search through the top-left 10 by 10 pixels stops at the first one with enough alpha.
  bool drawn = false;
  for (int x = 0; x < 10 && !drawn; ++x)
    for (int y = 0; y < 10 && !drawn; ++y) drawn = img.getPixelAt(x, y).getAlpha() > 100;
  EXPECT_TRUE(drawn);
  t->setCustomColour(juce::Colours::red);
  // A custom colour is returned as given, fully opaque, without the alpha of 0.75 that the
  // automatic colour has.
  EXPECT_EQ(t->frameColour(), juce::Colours::red);
}

}  // namespace
}  // namespace zel::test::gesture
