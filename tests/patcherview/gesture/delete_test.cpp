// Deleting the selection: boxes and cords as one step, and shift-delete
// taking a box out of the chain it sits in.
#include "patcheredit/jpatchercontroller.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"

namespace zel::test::gesture {
namespace {

// Fixture whose helpers work on the live canvas: selectOnly() hands it a selection without a
// gesture, and shiftDelete() passes Shift through JUCE's global modifier state, since
// deleteSelection() takes no arguments.
class Deleting : public GestureTest {
 protected:
  void TearDown() override {
    juce::ModifierKeys::currentModifiers = {};
    GestureTest::TearDown();
  }
  // Returns a cord's corners as a flat list of x, y pairs, empty when the attribute can't be read.
  // The array the getter hands back belongs to the caller, so it is copied out and freed here.
  static std::vector<double> midpoints(t_object *cord) {
    long n = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(cord, gensym("midpoints"), &n, &av) == KERR_NONE)
      for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(&av[i]));
    sysmem_freeptr(av);
    return out;
  }
  // Takes the same flat form as midpoints() returns: {20, 50, 110, 50} is two corners, (20, 50)
  // and (110, 50).
  static void setMidpoints(t_object *cord, std::vector<double> xy) {
    std::vector<t_atom> a(xy.size());
    for (size_t i = 0; i < xy.size(); ++i) atom_setfloat(&a[i], xy[i]);
    object_attr_setvalueof(cord, gensym("midpoints"), (long)a.size(), a.data());
  }
  void selectOnly(t_object *b) {
    t_atom a;
    atom_setobj(&a, b);
    canvas().setSelectedBoxes(1, &a);
  }
  void shiftDelete() {
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(SHIFT);
    canvas().deleteSelection();
    // The modifiers are global, so Shift is lifted before the test goes on to other calls.
    juce::ModifierKeys::currentModifiers = {};
  }
  t_object *cordBetween(t_object *from, long outlet, t_object *to, long inlet) {
    return jpatcher_getpatchline(patcher_, from, outlet, to, inlet);
  }
};

// Each row wires up, m and down in a fresh line of one shared patcher. The first row is the single
// case that allows extraction, and each later row differs from it in what should forbid it.
TEST_F(Deleting, WhichBoxesCanBeExtracted) {
  struct Row {
    const char *what;
    int inlets, outlets;
    bool in0, in1, out0, out1, shortcut;
    bool expected;
  };
  const Row rows[] = {
      {"between two boxes", 1, 1, true, false, true, false, false, true},
      {"no inlet", 0, 1, false, false, true, false, false, false},
      {"no outlet", 1, 0, true, false, false, false, false, false},
      {"nothing leaves", 1, 1, true, false, false, false, false, false},
      {"nothing arrives", 1, 1, false, false, true, false, false, false},
      {"a cord at inlet 1", 2, 1, true, true, true, false, false, false},
      {"a cord from outlet 1", 1, 2, true, false, true, true, false, false},
      // The source already reaches the destination: that pair cannot be
      // connected again.
      {"an incompatible pair", 1, 1, true, false, true, false, true, false},
  };
  double y = 10;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    t_object *up = box(10, y, 40, 20), *m = box(100, y, 40, 20, r.inlets, r.outlets), *down = box(200, y, 40, 20);
    if (r.in0) connect(up, 0, m, 0);
    if (r.in1) connect(up, 0, m, 1);
    if (r.out0) connect(m, 0, down, 0);
    if (r.out1) connect(m, 1, down, 0);
    if (r.shortcut) connect(up, 0, down, 0);
    EXPECT_EQ(canBoxBeExtracted(patcher_, m), r.expected);
    // Boxes are 20 high, so a step of 40 keeps the rows from overlapping.
    y += 40;
  }
  EXPECT_FALSE(canBoxBeExtracted(nullptr, nullptr));
}

TEST_F(Deleting, ShiftDeleteKeepsTheNeighboursConnectedAndOneUndoRestoresEverything) {
  t_object *a = box(10, 10, 40, 20), *m = box(100, 80, 40, 20), *c = box(200, 160, 40, 20);
  t_object *in = connect(a, 0, m, 0), *out = connect(m, 0, c, 0);
  const t_jrgba red{1, 0, 0, 1};
  ASSERT_EQ(jpatchline_set_color(in, &red), KERR_NONE);
  setMidpoints(in, {20, 50, 110, 50});
  setMidpoints(out, {120, 130});
  show();
  // The cords may align their corners to the ends; keep what they hold.
  std::vector<double> corners = midpoints(in);
  // Guards the comparison below: if showing the patcher had dropped the corners, two empty lists
  // would compare equal.
  ASSERT_EQ(corners.size(), 4u);
  // Corners are joined in path order from a to c, so the replacement cord should hold two from the
  // first cord and then one from the second, six numbers in all.
  for (double v : midpoints(out)) corners.push_back(v);
  selectOnly(m);
  shiftDelete();
  EXPECT_EQ(viewOf(m), nullptr);
  EXPECT_EQ(jpatcher_get_count(patcher_), 2);
  ASSERT_EQ(cords().size(), 1u);
  t_object *made = cordBetween(a, 0, c, 0);
  ASSERT_NE(made, nullptr);
  t_jrgba colour{};
  jpatchline_get_color(made, &colour);
  // Only the incoming cord was coloured, so red here means that the new cord took its look from
  // that one. Green is checked too, because a white cord also has red at 1.
  EXPECT_EQ(colour.red, 1);
  EXPECT_EQ(colour.green, 0);
  EXPECT_EQ(midpoints(made), corners);
  EXPECT_EQ(undoName(), "extract");
  jpatchercontroller_undo(controller());
  EXPECT_EQ(cords().size(), 2u);
  EXPECT_EQ(cordBetween(a, 0, c, 0), nullptr);
  EXPECT_EQ(jpatcher_get_count(patcher_), 3);
  // Nothing left to undo shows that removing the box, its two cords and adding the new cord made a
  // single step.
  EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

// Uses the wiring of the "a cord at inlet 1" row. The undo name tells the two paths apart:
// "removeobject" here, "extract" when the neighbours are joined.
TEST_F(Deleting, ShiftDeleteOfABoxFedAtASecondInletIsAPlainDelete) {
  t_object *a = box(10, 10, 40, 20), *m = box(100, 80, 40, 20, 2, 1), *c = box(200, 160, 40, 20);
  connect(a, 0, m, 1);
  connect(m, 0, c, 0);
  show();
  selectOnly(m);
  shiftDelete();
  EXPECT_EQ(viewOf(m), nullptr);
  EXPECT_TRUE(cords().empty());
  EXPECT_EQ(undoName(), "removeobject");
}

TEST_F(Deleting, BoxesAndCordsGoTogetherAsOneDeleteStep) {
  t_object *a = box(10, 10, 40, 20), *b = box(10, 100, 40, 20);
  t_object *c = box(200, 10, 40, 20), *d = box(200, 100, 40, 20);
  connect(a, 0, b, 0);
  t_object *cd = connect(c, 0, d, 0);
  show();
  selectOnly(a);
  // The box and the cord sit in separate selections. Cord a-b goes because its box does, c-d
  // because it is selected itself.
  canvas().getSelectedLineSet().addToSelection(viewOfCord(cd));
  canvas().deleteSelection();
  EXPECT_EQ(viewOf(a), nullptr);
  EXPECT_TRUE(cords().empty());
  EXPECT_EQ(undoName(), "delete");
  jpatchercontroller_undo(controller());
  EXPECT_EQ(cords().size(), 2u);
  EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

// The cord is due for removal twice, as selected and as attached to the box. Undo must bring back
// one cord, not two.
TEST_F(Deleting, ASelectedCordOfADeletedBoxGoesWithItOnce) {
  t_object *a = box(10, 10, 40, 20), *b = box(10, 100, 40, 20);
  t_object *ab = connect(a, 0, b, 0);
  show();
  selectOnly(a);
  canvas().getSelectedLineSet().addToSelection(viewOfCord(ab));
  canvas().deleteSelection();
  EXPECT_EQ(viewOf(a), nullptr);
  EXPECT_TRUE(cords().empty());
  EXPECT_EQ(undoName(), "delete");
  jpatchercontroller_undo(controller());
  EXPECT_EQ(cords().size(), 1u);
  EXPECT_EQ(jpatcher_get_count(patcher_), 2);
}

TEST_F(Deleting, NothingIsDeletedWhileMappingIsOn) {
  t_object *a = box(10, 10, 40, 20);
  show();
  selectOnly(a);
  object_attr_setlong(viewObject(), gensym("ismappingenabled"), 1);
  canvas().deleteSelection();
  // Mapping is switched off again before the check, so teardown runs with the view in its usual
  // state.
  object_attr_setlong(viewObject(), gensym("ismappingenabled"), 0);
  EXPECT_NE(viewOf(a), nullptr);
}

}  // namespace
}  // namespace zel::test::gesture
