// What a view in a window answers and tells the toolbars of its frame: the
// progress line of the bottom toolbar and whether a toolbar shows a command.
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/patcherview/view/view_testing.h"
#include "uikit/jmenu_internal.h"

namespace zel::test::view {
namespace {

using ToolbarViewTest = ViewTest;

// The value is read back from the toolbar's own component, so the whole path from the view through
// its frame is covered. Both ends of the range are tried: 1.7 must arrive as 1.0 and -3.0 as 0.0.
TEST_F(ToolbarViewTest, SetProgressReachesTheBottomToolbarsLine) {
  t_patcherview *v = shown(patcher());
  ASSERT_NE(v->frame, nullptr);
  ToolbarProgressComponent *line = v->frame->getBottomToolbar()->getProgressComponent();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->getProgress(), 0.0f);
  patcherview_setprogress(&v->ob, 0.25);
  EXPECT_FLOAT_EQ(line->getProgress(), 0.25f);
  patcherview_setprogress(&v->ob, 1.7);
  EXPECT_FLOAT_EQ(line->getProgress(), 1.0f) << "clamped";
  t_atom a;
  atom_setfloat(&a, -3.0);
  // The same setter reached by message, with the value as one float atom, the way a caller without
  // the C function would set it.
  object_method_typed(&v->ob, gensym("setprogress"), 1, &a, nullptr);
  EXPECT_FLOAT_EQ(line->getProgress(), 0.0f);
}

TEST_F(ToolbarViewTest, AToolbarShowsACommandUnlessAGroupHidesIt) {
  t_patcherview *v = shown(patcher());
  t_atom names[1];
  atom_setsym(names, gensym("tbv_hidden"));
  jcommandgroup_new(gensym("patchereditor_hidden"), 1, names);
  atom_setsym(names, gensym("tbv_excluded"));
  jcommandgroup_new(gensym("default_excluded"), 1, names);
  // object_method passes untyped, pointer-sized arguments, so the flag is widened to t_atom_long
  // before the cast, and the returned pointer is read back as an integer.
  auto visible = [v](const char *c, long useLists) {
    return (t_atom_long)object_method(&v->ob, gensym("toolbarcommandvisible"), gensym(c),
                                      (void *)(t_atom_long)useLists);
  };
  // tbv_plain is in neither group, so the flag makes no difference to it.
  EXPECT_EQ(visible("tbv_plain", 0), 1);
  EXPECT_EQ(visible("tbv_plain", 1), 1);
  EXPECT_EQ(visible("tbv_hidden", 0), 0);
  EXPECT_EQ(visible("tbv_hidden", 1), 0);
  EXPECT_EQ(visible("tbv_excluded", 0), 1) << "allowed for the kind of patcher";
  EXPECT_EQ(visible("tbv_excluded", 1), 0) << "but left out by default";
}

}  // namespace
}  // namespace zel::test::view
