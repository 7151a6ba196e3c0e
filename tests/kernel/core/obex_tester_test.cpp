// The kernel's test class end to end: creation from a dictionary, its
// attributes and their sticky attributes, each kind of method, notification
// and the subclass's super calls. Also the sticky and overriding attributes
// that class_addmethod gives method objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::TestConsole;

std::vector<std::string> texts(TestConsole &console) {
  std::vector<std::string> out;
  for (const auto &line : console.take()) out.push_back(line.text);
  return out;
}

class ObexTester : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(obex_init(), KERR_NONE); }

  t_object *make(const char *cls, t_dictionary *d) {
    t_atom a;
    atom_setobj(&a, d);
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym(cls), 1, &a));
  }

  t_dictionary *dict = nullptr;
  void TearDown() override {
    if (dict) freeobject(reinterpret_cast<t_object *>(dict));
  }
};

TEST_F(ObexTester, CreationNeedsADictionaryWhoseValuesItTakes) {
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("obex_tester"), 0, nullptr), nullptr);
  t_atom n;
  atom_setlong(&n, 3);
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("obex_tester"), 1, &n), nullptr);
  dict = dictionary_new();
  dictionary_appendlong(dict, gensym("attrint"), 74);
  dictionary_appendsym(dict, gensym("attrsym"), gensym("hello"));
  t_object *x = make("obex_tester", dict);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("attrint")), 74);
  EXPECT_EQ(object_attr_getsym(x, gensym("attrsym")), gensym("hello"));
  t_atom_long values[4] = {};
  EXPECT_EQ(object_attr_getlong_array(x, gensym("attrintarray"), 4, values), 4);
  EXPECT_EQ(std::vector<t_atom_long>(values, values + 4), (std::vector<t_atom_long>{0, 10, 20, 30}));
  auto *attrint = reinterpret_cast<t_attribute *>(object_attr_get(x, gensym("attrint")));
  ASSERT_NE(attrint, nullptr);
  EXPECT_FALSE(attrint->flags & attrflag_modified) << "a new object starts unmodified";
  freeobject(x);
}

TEST_F(ObexTester, TheCharAttributeGoesThroughItsOwnAccessors) {
  dict = dictionary_new();
  t_object *x = make("obex_tester", dict);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_setlong(x, gensym("attrchar"), 300), KERR_NONE);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_getvalueof(x, gensym("attrchar"), &count, &atoms), KERR_NONE);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atom_gettype(atoms), atomtype_long);
  EXPECT_EQ(atom_getlong(atoms), 300 & 0xff) << "the getter answers the low byte";
  sysmem_freeptr(atoms);
  t_class *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
  count = 0;
  atoms = nullptr;
  ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("attrchar"), gensym("default"), &count, &atoms), KERR_NONE);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atom_getlong(atoms), 5);
  sysmem_freeptr(atoms);
  freeobject(x);
}

TEST_F(ObexTester, StickyAttributesOfAttributesFollowTheDeclarationOrder) {
  t_class *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
  ASSERT_NE(c, nullptr);
  struct Row {
    const char *attr;
    const char *category;  // null: none
    bool sticky;
  };
  const Row rows[] = {{"attrchar", "group1", true},     {"attrint", "group1", true},
                      {"attrfloat", "group2", true},    {"attrsym", "group2", true},
                      {"attrintarray", nullptr, true},  {"attratomarray", nullptr, false}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.attr);
    t_object *category = class_attr_attr_get(c, gensym(r.attr), gensym("category"));
    if (r.category) {
      ASSERT_NE(category, nullptr);
      EXPECT_EQ(object_attr_getsym(class_attr_get(c, gensym(r.attr)), gensym("category")), gensym(r.category));
    } else {
      EXPECT_EQ(category, nullptr);
    }
    t_object *another = class_attr_attr_get(c, gensym(r.attr), gensym("anotherthing"));
    EXPECT_EQ(another != nullptr, r.sticky);
    if (another) {
      EXPECT_EQ(object_attr_getsym(class_attr_get(c, gensym(r.attr)), gensym("anotherthing")),
                gensym("so damn sticky"));
    }
  }
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("attratomarray"), gensym("squigglestuff"), &count, &atoms),
            KERR_NONE);
  char *text = nullptr;
  long size = 0;
  atom_gettext(count, atoms, &size, &text, 0);
  EXPECT_STREQ(text, "0 1. 2. 3. 4. five 6 seven 8.");
  sysmem_freeptr(text);
  sysmem_freeptr(atoms);
}

TEST_F(ObexTester, EachMethodReportsWhatItGot) {
  dict = dictionary_new();
  t_object *x = make("obex_tester", dict);
  ASSERT_NE(x, nullptr);
  TestConsole console;
  object_method(x, gensym("cant"));
  typedmess(x, gensym("bang"), 0, nullptr);
  t_atom args[2];
  atom_setlong(&args[0], 7);
  atom_setsym(&args[1], gensym("b"));
  typedmess(x, gensym("int"), 1, args);
  typedmess(x, gensym("gimme"), 2, args);
  typedmess(x, gensym("whatever"), 2, args);
  typedmess(x, gensym("myhiddenmess"), 0, nullptr);
  EXPECT_EQ(texts(console),
            (std::vector<std::string>{"obex tester CANT", "obex tester bang", "obex tester int 7",
                                      "obex tester gimme: ac 2", "obex tester anything: whatever",
                                      "obex tester anything: myhiddenmess"}));
  t_atom result;
  EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 1, args, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), 49);
  EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 0, nullptr, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), -1);
  EXPECT_EQ(texts(console), (std::vector<std::string>{"obex tester gimmeback av = 7", "obex tester gimmeback av = 0"}));
  freeobject(x);
}

TEST_F(ObexTester, MethodsCarryTheirAttributes) {
  t_class *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
  EXPECT_EQ(object_attr_getlong(class_getmethod_object(c, gensym("cant")), gensym("documentable")), 1);
  t_object *hidden = class_getmethod_object(c, gensym("myhiddenmess"));
  EXPECT_EQ(object_attr_getlong(hidden, gensym("undocumented")), 1);
  EXPECT_EQ(object_attr_getlong(hidden, gensym("obsolete")), 1);
}

TEST_F(ObexTester, TheSubclassCallsUpAndAcross) {
  dict = dictionary_new();
  t_object *x = make("obex_tester_subclass", dict);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("anotherattrint")), 93);
  TestConsole console;
  t_atom three;
  atom_setlong(&three, 3);
  typedmess(x, gensym("int"), 1, &three);
  EXPECT_EQ(texts(console), (std::vector<std::string>{"SUBCLASS int 3", "SUBCLASS calling super int",
                                                      "obex tester int 3", "SUBCLASS calling fakebang",
                                                      "obex tester bang"}));
  t_class *sub = class_findbyname(gensym("nobox"), gensym("obex_tester_subclass"));
  EXPECT_EQ(object_attr_getlong(class_getmethod_object(sub, gensym("int")), gensym("overridden")), 1);
  freeobject(x);
}

TEST(MethodAttributes, StickyMethodAttributesGoToMethodsAddedAfterwards) {
  ASSERT_EQ(obex_init(), KERR_NONE);
  t_class *c = class_new("sticky_methods", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, zel::asMethod(method_false), "before", atomtype_cant, 0);
  class_sticky(c, gensym("sticky_method"), gensym("undocumented"),
               attribute_new_parse("undocumented", gensym("long"), 0, "1"));
  class_addmethod(c, zel::asMethod(method_false), "after", atomtype_cant, 0);
  ASSERT_EQ(class_register(gensym("nobox"), c), KERR_NONE);
  EXPECT_EQ(object_attr_get(class_getmethod_object(c, gensym("before")), gensym("undocumented")), nullptr);
  EXPECT_EQ(object_attr_getlong(class_getmethod_object(c, gensym("after")), gensym("undocumented")), 1);
  EXPECT_EQ(object_attr_get(class_getmethod_object(c, gensym("after")), gensym("overridden")), nullptr)
      << "no superclass, nothing overridden";
}

}  // namespace
