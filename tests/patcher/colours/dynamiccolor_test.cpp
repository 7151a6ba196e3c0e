// Colour attributes that follow theme colours.

#include "tests/patcher/styles/style_support.h"
#include "zel/jcolor.h"

namespace zel::test {
namespace {

using DynamicColours = StyleTest;

t_zel_err setName(t_object *x, const char *attr, const char *name) {
  t_atom a;
  atom_setsym(&a, gensym(name));
  return object_attr_setvalueof(x, gensym(attr), 1, &a);
}

TEST_F(DynamicColours, ANameFollowsAndFourNumbersStop) {
  const t_jrgba theme{0.25, 0.5, 0.75, 1};
  jcolor_newnotify(gensym("t_dyn"), &theme, nullptr, 1, gensym("Dynamic Test"), gensym("Patching"), nullptr);
  t_object *p = empty();
  t_object *b = styled(p);
  setName(b, "accentcolor", "t_dyn");
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("accentcolor")), 1);
  expectColour(colour(b, "accentcolor"), {0.25, 0.5, 0.75, 1});
  const t_jrgba next{0.1, 0.2, 0.3, 1};
  jcolor_setcolor(gensym("t_dyn"), &next, nullptr);
  drain();
  expectColour(colour(b, "accentcolor"), {0.1, 0.2, 0.3, 1});
  setColour(b, "accentcolor", {0.9, 0.8, 0.7, 1});
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("accentcolor")), 0);
  expectColour(colour(b, "accentcolor"), {0.9, 0.8, 0.7, 1});
  jcolor_setcolor(gensym("t_dyn"), &theme, nullptr);
  drain();
  expectColour(colour(b, "accentcolor"), {0.9, 0.8, 0.7, 1});
}

TEST_F(DynamicColours, AGlobalStyleDefaultDoesNotFollowButCanBeBound) {
  const t_jrgba theme{0.6, 0.1, 0.1, 1};
  jcolor_newnotify(gensym("t_dyn2"), &theme, nullptr, 1, nullptr, nullptr, nullptr);
  t_object *p = empty();
  t_object *b = styled(p);
  EXPECT_EQ(object_attr_dynamiccolor_supported(b, gensym("bgcolor")), 1);
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("bgcolor")), 0);
  EXPECT_EQ(object_attr_dynamiccolor_equalsdefault(b, gensym("bgcolor")), 0);
  // A label binds as its colour does.
  jcolor_newnotify(gensym("t_dyn3"), &theme, nullptr, 1, gensym("Dyn Three"), nullptr, nullptr);
  setName(b, "bgcolor", "Dyn Three");
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_getname(b, gensym("bgcolor")), gensym("t_dyn3"));
  expectColour(colour(b, "bgcolor"), {0.6, 0.1, 0.1, 1});
  // The empty symbol stops following.
  setName(b, "bgcolor", "");
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("bgcolor")), 0);
}

}  // namespace
}  // namespace zel::test
