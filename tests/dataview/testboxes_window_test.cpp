// The two test boxes in a patcher window: each puts its table into the
// view it is shown in (through "newpatcherview"), "jdatatest" paints its
// third column itself and "fcb" paints its selected cell grey.
#include "dataview/jdatatest.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/dataview/dataview_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/jdataview.h"
#include "zel/patcherview.h"

namespace zel::test::dataview {
namespace {

// Both tables go through the real painting path: the view is made visible, each box puts a
// DataViewComponent into it, and pixels of the snapshots are compared with the colours expected.
// Painting waits for the message loop, so changes are followed by ui::pump before a picture is
// taken. The data views are fetched by casting to this structure, whose fields must match the
// start of both boxes.
struct Head {
  t_jbox box;
  void *outlet;
  t_object *dataview;
};

class TestBoxesInAWindow : public DataViewTest {
 protected:
  void SetUp() override {
    DataViewTest::SetUp();
    // The window and view classes are registered before a test makes a patcher view.
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    PatcherComponent::s_boxfadetime = 0;
    jdatatest_initclass();
  }
  void TearDown() override {
    // The view may be gone already, and the check prevents a second free. It goes before the
    // patcher it shows, with the loop run in between so that pending work finishes first.
    if (pv && !object_isnogood(pv)) freeobject(pv);
    ui::pump(60);
    if (patcher) freeobject(patcher);
    DataViewTest::TearDown();
  }
  t_object *patcher = nullptr;
  t_object *pv = nullptr;
};

TEST_F(TestBoxesInAWindow, BothTablesShowInTheView) {
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  // This box ends at y = 210 and the grid starts at 230, so neither covers the other.
  t_object *jt = newObjectFromJson(patcher, R"({"box":{"zelclass":"jdatatest","patching_rect":[10,10,460,200]}})");
  t_object *grid = newObjectFromJson(patcher, R"({"box":{"zelclass":"fcb","patching_rect":[10,230,460,220]}})");
  ASSERT_NE(jt, nullptr);
  ASSERT_NE(grid, nullptr);
  t_atom a;
  atom_setobj(&a, patcher);
  pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  object_method(pv, gensym("vis"));
  ui::pump(100);
  t_object *jdv = reinterpret_cast<Head *>(jt)->dataview, *gdv = reinterpret_cast<Head *>(grid)->dataview;
  // Index 0 is read just below, so a missing component has to stop the test here.
  ASSERT_EQ(linklist_getsize(view(jdv)->components), 1) << "newpatcherview made the component";
  ASSERT_EQ(linklist_getsize(view(gdv)->components), 1);
  auto *jc = static_cast<DataViewComponent *>(linklist_getindex(view(jdv)->components, 0));
  auto *gc = static_cast<DataViewComponent *>(linklist_getindex(view(gdv)->components, 0));
  EXPECT_TRUE(jc->isShowing());
  EXPECT_TRUE(gc->isShowing());
  object_method(grid, gensym("selected"), gensym("c 2"), (void *)(t_ptr_int)3);
  gc->repaint();
  jc->repaint();
  ui::pump(100);
  ui::saveSnapshotIfAsked(*jc->getTopLevelComponent(), "dataview_test_boxes");

  // The grid's selected cell (row 3, column 2) is grey 0.67.
  const juce::Image shot = ui::snapshot(*gc);
  // The table wants a column id and a row number, so the name and the row reference are translated
  // first.
  const auto cell = gc->getTable()->getCellPosition(jdataview_colname2id(gdv, gensym("c 2")),
                                                    (int)jdataview_row2id(gdv, (void *)(t_ptr_int)3, nullptr), true);
  // Two pixels in from the corner keeps the sample off the cell's edge.
  const auto at = gc->getLocalPoint(gc->getTable(), cell.getPosition()) + juce::Point<int>(2, 2);
  const juce::Colour grey = shot.getPixelAt(at.x, at.y);
  // Channels have 8 bits, so 0.67 is stored as about 171 of 255; the tolerance absorbs the
  // rounding.
  EXPECT_NEAR(grey.getFloatRed(), 0.67, 0.02);
  EXPECT_NEAR(grey.getFloatGreen(), 0.67, 0.02);

  // "paint3" fills its cell grey 0.9 inside a 5-pixel margin.
  const juce::Image jshot = ui::snapshot(*jc);
  const int threeId = (int)jdataview_colname2id(jdv, gensym("three"));
  bool painted = false;
  // One painted cell is enough, so the search stops at the first match.
  for (int row = 0; row < jc->getTable()->getNumRows() && !painted; ++row) {
    const auto r = jc->getTable()->getCellPosition(threeId, row, true);
    // 7 pixels from the left is 2 inside the margin, and half the height stays clear of the
    // margins above and below.
    const auto p = jc->getLocalPoint(jc->getTable(), r.getPosition()) + juce::Point<int>(7, r.getHeight() / 2);
    // Rows without height or below the picture have no pixel to read.
    if (r.getHeight() <= 0 || p.y >= jshot.getHeight()) continue;
    const juce::Colour c = jshot.getPixelAt(p.x, p.y);
    painted = std::abs(c.getFloatRed() - 0.9f) < 0.02f && std::abs(c.getFloatBlue() - 0.9f) < 0.02f;
  }
  EXPECT_TRUE(painted);
}

}  // namespace
}  // namespace zel::test::dataview
