// Class prototypes, the colour conversions and the small patcher queries.

#include <gtest/gtest.h>

#include "tests/patcher/patcher_test_support.h"
#include "zel/jpatcher_document.h"

namespace {

using zel::test::PatcherTest;

class JpatcherPrototypes : public PatcherTest {};

bool near(const t_jrgba &c, double r, double g, double b, double a) {
  return std::abs(c.red - r) < 1e-9 && std::abs(c.green - g) < 1e-9 && std::abs(c.blue - b) < 1e-9 &&
         std::abs(c.alpha - a) < 1e-9;
}

TEST_F(JpatcherPrototypes, BoxColourNumbers) {
  struct Row {
    long number;
    double r, g, b;
  } rows[] = {{0, 255, 255, 255}, {17, 255, 255, 255}, {1, 255, 255, 255}, {16, 255, 138, 215}, {7, 40, 204, 140}};
  for (const Row &r : rows) {
    t_jrgba c{};
    set_jrgba_from_boxcolor_index(r.number, &c);
    EXPECT_TRUE(near(c, r.r / 255, r.g / 255, r.b / 255, 1)) << r.number;
  }
  t_jrgba c{};
  set_jrgba_from_boxcolor_index(16, &c);
  c.alpha = 0.25;
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&c), 15) << "alpha is ignored";
  t_jrgba other{0.1, 0.2, 0.3, 1};
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&other), -1);
}

TEST_F(JpatcherPrototypes, AtomsAndColours) {
  t_atom a[4];
  atom_setfloat(a, 0.5);
  atom_setfloat(a + 1, 0.25);
  atom_setlong(a + 2, 1);
  atom_setfloat(a + 3, 0.75);
  t_jrgba c{};
  atomstojrgba(3, a, &c);
  EXPECT_TRUE(near(c, 0.5, 0.25, 1, 1));
  atomstojrgba(0, a, &c);
  EXPECT_TRUE(near(c, 0, 0, 0, 1));
  t_jrgba kept{0.1, 0.2, 0.3, 0.4};
  EXPECT_EQ(jrgba_attr_set(&kept, 3, a), -1);
  EXPECT_TRUE(near(kept, 0.1, 0.2, 0.3, 0.4));
  EXPECT_EQ(jrgba_attr_set(&kept, 4, a), KERR_NONE);
  EXPECT_TRUE(near(kept, 0.5, 0.25, 1, 0.75));
}

TEST_F(JpatcherPrototypes, ColourAttributesNeedFourAtoms) {
  t_object *p = empty();
  t_jrgba c{9, 9, 9, 9};
  EXPECT_EQ(object_attr_getcolor(p, gensym("default_plcolor"), &c), KERR_NONE);
  EXPECT_TRUE(near(c, .8, .8, .8, .9));
  t_jrgba out{9, 9, 9, 9};
  EXPECT_EQ(object_attr_getcolor(p, gensym("gridsize"), &out), -1) << "two atoms";
  EXPECT_TRUE(near(out, 9, 9, 9, 9));
  EXPECT_EQ(object_attr_getcolor(p, gensym("default_plcolor"), nullptr), -1);
  const t_jrgba grey{0.5, 0.5, 0.5, 1};
  EXPECT_EQ(object_attr_setcolor(p, gensym("default_plcolor"), &grey), KERR_NONE);
  object_attr_getcolor(p, gensym("default_plcolor"), &c);
  EXPECT_TRUE(near(c, 0.5, 0.5, 0.5, 1));
  EXPECT_EQ(object_attr_setcolor(nullptr, gensym("default_plcolor"), &grey), -1);
}

struct Plain {
  t_object ob;
  double level;
};

TEST_F(JpatcherPrototypes, PrototypesHoldTheDefaults) {
  t_class *none = class_new("prototest_none", nullptr, nullptr, sizeof(Plain), nullptr, 0);
  class_register(gensym("nobox"), none);
  EXPECT_EQ(class_buildprototype(none), KERR_NONE);
  t_dictionary *empty = class_cloneprototype(none);
  ASSERT_TRUE(empty);
  EXPECT_EQ(dictionary_getentrycount(empty), 0);
  freeobject(reinterpret_cast<t_object *>(empty));

  t_class *c = class_new("prototest_level", nullptr, nullptr, sizeof(Plain), nullptr, 0);
  class_addattr(c, attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr, offsetof(Plain, level)));
  class_attr_addattr_parse(c, "level", "default", gensym("float64"), 0, "0.5");
  class_register(gensym("nobox"), c);
  EXPECT_EQ(class_buildprototype(c), KERR_NONE);
  t_dictionary *proto = class_cloneprototype(c);
  double level = 0;
  EXPECT_EQ(dictionary_getfloat(proto, gensym("level"), &level), KERR_NONE);
  EXPECT_EQ(level, 0.5);
  freeobject(reinterpret_cast<t_object *>(proto));
  // A box dictionary without the key takes it from the prototype.
  auto *x = static_cast<Plain *>(object_alloc(c));
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(dictionary_getattribute(d, gensym("level"), gensym("level"), &x->ob), KERR_NONE);
  EXPECT_EQ(x->level, 0.5);
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(&x->ob);
}

TEST_F(JpatcherPrototypes, SmallQueries) {
  t_object *p = empty();
  EXPECT_EQ(jpatcher_is_box_namespace(p), 1);
  EXPECT_EQ(jpatcher_wantsquickref(p), 1);
  rec(p)->classnamespace = gensym("abcde");
  EXPECT_EQ(jpatcher_is_box_namespace(p), 0);
  EXPECT_EQ(jpatcher_getfiletype(p), gensym("eABC"));
  rec(p)->classnamespace = gensym("box");
  EXPECT_EQ(jpatcher_getfiletype(p), gensym("JSON"));
  rec(p)->snippetinfo = dictionary_new();
  EXPECT_EQ(jpatcher_getfiletype(p), gensym("mSnp"));
  EXPECT_EQ(jpatcher_getpathname(p), gensym("")) << "path id 0";
  const t_atom_long first = jpatcher_inc_zelsendcontext();
  EXPECT_EQ(jpatcher_inc_zelsendcontext(), first + 1);
}

}  // namespace
