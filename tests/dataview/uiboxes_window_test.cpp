// The four small boxes side by side in one patcher window, as a person
// sees them: each draws where its box is.
#include "dataview/closebutton.h"
#include "dataview/playcircle.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/ui_support.h"

namespace zel::test::dataview {
namespace {

using SmallBoxes = UiBoxesTest;

// The boxes are created and filled first, then the view is shown, and the play circle is set last
// because its component is needed for that. After the redraws have settled, single pixels of the
// bar and the gradient box are compared with their expected colours. The play circle and the close
// button are checked just for having been made, and the optional snapshot shows all four.
TEST_F(SmallBoxes, AllFourShowInOnePatcherWindow) {
  t_object *play = box(R"({"zelclass":"playcircle","patching_rect":[20,20,44,44]})");
  t_object *bar = box(R"({"zelclass":"rectbar","patching_rect":[90,30,200,12],"color2":[0.9,0.5,0.1,1]})");
  t_object *close = box(R"({"zelclass":"closebutton","patching_rect":[310,25,20,20]})");
  t_object *fill = box(
      R"({"zelclass":"filldemo","patching_rect":[20,90,200,200],"editmode":1,)"
      R"("bgcolor_dictionary":{"type":"gradient","color1":[1,0.8,0.2,1],"color2":[0.1,0.3,0.8,1],"pt1":[0.15,0.2],"pt2":[0.85,0.8],"proportion":0.5}})");
  ASSERT_NE(play, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(close, nullptr);
  ASSERT_NE(fill, nullptr);
  t_atom a[4];
  const char *names[] = {"one", "two", "three"};
  const double spans[][2] = {{0, 60}, {70, 130}, {140, 200}};
  for (int i = 0; i < 3; ++i) {
    // Each rectangle is a name, a start, an end and a colour number. The numbers run from 1 to 3,
    // so the second rectangle uses "color2".
    atom_setsym(a, gensym(names[i]));
    atom_setfloat(a + 1, spans[i][0]);
    atom_setfloat(a + 2, spans[i][1]);
    atom_setlong(a + 3, i + 1);
    object_method_typed(bar, gensym("addrect"), 4, a, nullptr);
  }
  object_attr_setlong(bar, gensym("normalheight"), 12);
  t_object *pv = show();
  auto *x = reinterpret_cast<t_playcircle *>(play);
  // Checked before use, since the calls below go through this component.
  ASSERT_NE(x->component.getComponent(), nullptr);
  x->component->setProgress(0.3);
  x->component->setPlaying(true);
  settle();
  BoxComponent *barView = boxView(pv, bar), *fillView = boxView(pv, fill);
  ASSERT_NE(barView, nullptr);
  ASSERT_NE(fillView, nullptr);
  ui::saveSnapshotIfAsked(*barView->getTopLevelComponent(), "small_boxes");
  // x = 100 is the middle of the second span, 70 to 130, and y = 6 is half the bar's height of 12.
  EXPECT_TRUE(near(pixel(*barView, 100, 6), juce::Colour::fromFloatRGBA(0.9f, 0.5f, 0.1f, 1)))
      << "the second rectangle in colour 2";
  // The gradient runs from the yellow corner to the blue one.
  const juce::Colour nearStart = pixel(*fillView, 10, 10), nearEnd = pixel(*fillView, 190, 190);
  // The gradient's end points lie at (30,40) and (170,160) in this 200 by 200 box, so both samples
  // are near an end. Red falls from 1 to 0.1 and blue rises from 0.2 to 0.8; comparing the order
  // avoids relying on exact blending.
  EXPECT_GT(nearStart.getRed(), nearEnd.getRed());
  EXPECT_LT(nearStart.getBlue(), nearEnd.getBlue());
}

}  // namespace
}  // namespace zel::test::dataview
