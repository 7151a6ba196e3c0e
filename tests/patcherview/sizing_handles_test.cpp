// The sizing handles a selected box gets, by view mode and by the box's
// growing settings, and their removal.
#include <utility>
#include <vector>

#include "patcher/jbox_internal.h"
#include "tests/patcherview/canvas_testing.h"
#include "zel/jboxgroup.h"

namespace zel::test::canvas {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

class SizingHandles : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    p_ = patcher();
    // The presentation rectangle equals the patching one, so changing the mode changes the handles
    // and not the place of the box.
    a_ = box(p_, 40, 40, 60, 30, R"(,"presentation":1,"presentation_rect":[40,40,60,30])");
    view(p_);
    setLong("locked", 0);
    settle();
  }
  // (behaviour, position) of the box's handles, in creation order.
  Pairs handlesOf(t_object *box) {
    // The canvas keeps the handles of all boxes in one list. Filtering it keeps their order, which
    // the comparisons rely on.
    Pairs out;
    for (auto &h : canvas().getBoxSizingComponents())
      if (h->getBoxComponent().getObject() == box) out.push_back({h->getBehaviour(), h->getPosition()});
    return out;
  }
  t_object *p_, *a_;
};

TEST_F(SizingHandles, EachViewModeAndGrowSettingGivesItsHandles) {
  // In patching mode the positions are 0, 2, 4 and 6 in every row, and the settings change only
  // the behaviour. In presentation mode the two settings add up: with "growboth" alone there are
  // eight handles, and turning "growy" on as well takes {3, 3} and {7, 7} away and leaves six.
  const struct {
    long presentation, growy, growboth;
    Pairs handles;
  } rows[] = {
      {0, 0, 0, {{7, 0}, {3, 2}, {3, 4}, {7, 6}}},
      {0, 1, 0, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
      {0, 0, 1, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
      {1, 0, 0, {{3, 3}, {7, 7}}},
      {1, 0, 1, {{3, 3}, {7, 7}, {1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}}},
      {1, 1, 1, {{1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}}},
      {1, 1, 0, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
  };
  for (const auto &row : rows) {
    // The box is deselected before its settings change, so that selecting it below makes new
    // handles for the new row.
    select({});
    setLong("presentation", row.presentation);
    object_attr_setlong(a_, gensym("growy"), row.growy);
    object_attr_setlong(a_, gensym("growboth"), row.growboth);
    // Makes sure that the box took the settings, so a wrong handle list is not really a refused
    // attribute.
    ASSERT_EQ(jbox_get_growy(a_), row.growy);
    ASSERT_EQ(jbox_get_growboth(a_), row.growboth);
    select({a_});
    ASSERT_TRUE(viewOf(a_)->isSelected());
    EXPECT_EQ(handlesOf(a_), row.handles) << row.presentation << row.growy << row.growboth;
  }
}

TEST_F(SizingHandles, HandlesSitOnTheBoxAndGoWithTheSelection) {
  select({a_});
  ASSERT_EQ(canvas().getBoxSizingComponents().size(), 4u);
  for (auto &h : canvas().getBoxSizingComponents()) {
    EXPECT_EQ(h->getParentComponent(), canvas().getHideWhenDraggingLayer());
    EXPECT_TRUE(h->isShowing());
  }
  // The top-left one is centred on the border line at the box's corner.
  double x, y, w, h;
  // Handles are listed as they were created, and the first one has position 0, the top left
  // corner.
  canvas().getBoxSizingComponents()[0]->getBoundsCanvasRelative(x, y, w, h);
  t_jboxdrawparams params{};
  jbox_getdrawparams(a_, &view_->ob, &params);
  // The centre lies half a border inside the corner: a border of 2 would put it at 40 + 1 = 41.
  EXPECT_DOUBLE_EQ(x + w / 2, 40 + params.d_borderthickness / 2);
  EXPECT_DOUBLE_EQ(y + h / 2, 40 + params.d_borderthickness / 2);
  select({});
  EXPECT_TRUE(canvas().getBoxSizingComponents().empty());
  EXPECT_EQ(canvas().getHideWhenDraggingLayer()->getNumChildComponents(), 0);
}

TEST_F(SizingHandles, AGroupedBoxGetsHandlesOnlyAsTheGroupsOwnSelectedBox) {
  t_object *b = box(p_, 140, 40, 60, 30);
  settle();
  t_atom members[2];
  atom_setobj(&members[0], a_);
  atom_setobj(&members[1], b);
  // Grouping returns 0 on success.
  ASSERT_EQ(jboxgroup_newforpatcherview(&view_->ob, p_, 2, members), 0);
  select({a_});
  EXPECT_TRUE(handlesOf(a_).empty());
  // The box is selected by now, only without handles. It has to be selected anew for the
  // individual choice to take effect.
  select({});
  canvas().setGroupIndividualSelection(viewOf(a_));
  select({a_});
  EXPECT_EQ(handlesOf(a_).size(), 4u);
  canvas().clearGroupIndividualSelection();
}

}  // namespace
}  // namespace zel::test::canvas
