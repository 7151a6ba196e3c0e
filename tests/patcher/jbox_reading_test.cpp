// A box made from its dictionary takes each value the dictionary holds,
// takes the class prototype's for a name the dictionary leaves out, and
// leaves its defaults for names neither holds.

#include <gtest/gtest.h>

#include "tests/patcher/jbox_testing.h"
#include "zel/atom.h"

namespace {

using zel::test::BoxTest;
using zel::test::testBoxClass;

// Makes boxes from short JSON dictionaries and compares the attributes they end up with against
// expected text, through valueIs. Two of the tests also edit the prototype dictionary of the box
// class. That dictionary belongs to the class and outlives the boxes, so these tests clone it
// first, change single entries, and put the old entries back at the end; otherwise later boxes of
// the class would start from the test's values.
class JboxReading : public BoxTest {};

// Brings in the font, colour and justification attributes that the rows below read. The prototype
// tests must fetch the class with the same flags they make boxes with, or they would edit the
// prototype of another class.
constexpr t_atom_ulong kFlags = boxflag_textfield | boxflag_color | boxflag_textjustification;

// The attribute's value against the atoms of the expected text.
::testing::AssertionResult valueIs(t_object *x, const char *name, const char *expected) {
  long n = 0, m = 0;
  t_atom *av = nullptr, *want = nullptr;
  // With a zero count and a null pointer the getter allocates the atoms itself, which is why both
  // lists are released with sysmem_freeptr further down.
  object_attr_getvalueof(x, gensym(name), &n, &av);
  atom_setparse(&m, &want, expected);
  bool same = n == m;
  // The counts were compared first, so the loop cannot run past the shorter list. If either atom
  // is a symbol, both are compared as symbols; otherwise both are read as floats, so a stored
  // integer 17 matches the expected "17.".
  for (long i = 0; same && i < n; ++i)
    same = av[i].a_type == atomtype_sym || want[i].a_type == atomtype_sym
               ? atom_getsym(av + i) == atom_getsym(want + i)
               : atom_getfloat(av + i) == atom_getfloat(want + i);
  sysmem_freeptr(av);
  sysmem_freeptr(want);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " is not " << expected << " (" << n << " atoms)";
}

TEST_F(JboxReading, EachSavedValueIsTaken) {
  struct Row {
    const char *json;
    const char *attr;
    const char *expected;
  } rows[] = {
      {R"("patching_rect":[5,6,70,20])", "patching_rect", "5. 6. 70. 20."},
      {R"("presentation":1)", "presentation", "1"},
      {R"("presentation":1,"presentation_rect":[1,2,30,40])", "presentation_rect", "1. 2. 30. 40."},
      {R"("hint":"look here")", "hint", "\"look here\""},
      {R"("hidden":1)", "hidden", "1"},
      {R"("fontname":"Lato")", "fontname", "Lato"},
      {R"("fontsize":17)", "fontsize", "17."},
      {R"("varname":"named")", "varname", "named"},
      {R"("background":1)", "background", "1"},
      {R"("ignoreclick":1)", "ignoreclick", "1"},
      {R"("annotation":"a note")", "annotation", "\"a note\""},
      {R"("textjustification":2)", "textjustification", "2"},
      {R"("color":[0.5,0.25,0.125,1])", "color", "0.5 0.25 0.125 1."},
  };
  t_object *p = empty();
  // A new box for each row, so a value taken from one row's dictionary cannot satisfy the next.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.json);
    t_object *x = box(p, kFlags, r.json);
    ASSERT_TRUE(x);
    EXPECT_TRUE(valueIs(x, r.attr, r.expected));
  }
}

TEST_F(JboxReading, TheDictionaryWinsOverThePrototypeWhichWinsOverTheDefault) {
  t_class *c = testBoxClass(kFlags);
  t_dictionary *proto = dictionary_prototypefromclass(c);
  ASSERT_TRUE(proto);
  // What the prototype held before, to put back.
  t_dictionary *before = dictionary_clone(proto);
  // The old entry goes first and the test's value is then appended under the same key.
  dictionary_deleteentry(proto, gensym("hint"));
  dictionary_appendsym(proto, gensym("hint"), gensym("fromprototype"));
  dictionary_deleteentry(proto, gensym("hidden"));
  dictionary_appendlong(proto, gensym("hidden"), 1);
  t_object *p = empty();
  t_object *fromProto = box(p, kFlags, R"("id":"a")");
  // The explicit "hidden":0 matters: it must beat the prototype's 1, which shows that a zero in
  // the dictionary counts as a value and not as a missing name.
  t_object *fromDict = box(p, kFlags, R"("id":"b","hint":"fromdictionary","hidden":0)");
  EXPECT_TRUE(valueIs(fromProto, "hint", "fromprototype"));
  EXPECT_TRUE(valueIs(fromProto, "hidden", "1"));
  EXPECT_TRUE(valueIs(fromDict, "hint", "fromdictionary"));
  EXPECT_TRUE(valueIs(fromDict, "hidden", "0"));
  // Neither holds an annotation: the box keeps its own (none).
  EXPECT_STREQ(jbox_get_annotation(fromProto), jbox_get_annotation(box(p, kFlags)));
  // A key the clone does not hold is simply left deleted, so the prototype ends as it began for
  // both names.
  for (const char *key : {"hint", "hidden"}) {
    dictionary_deleteentry(proto, gensym(key));
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(before, gensym(key), &n, &av) == KERR_NONE) dictionary_appendatoms(proto, gensym(key), n, av);
  }
  freeobject(reinterpret_cast<t_object *>(before));
}

// "rect" stands in for a missing "patching_rect", and the class prototype's
// "rect" for a dictionary that has neither; the rectangle is read as any
// other value, in its place among the others.
TEST_F(JboxReading, ARectangleComesFromPatchingRectThenRectThenThePrototype) {
  t_class *c = testBoxClass(kFlags);
  t_dictionary *proto = dictionary_prototypefromclass(c);
  ASSERT_TRUE(proto);
  t_dictionary *before = dictionary_clone(proto);
  const t_atom_float protoRect[] = {7, 8, 90, 30};
  t_atom r[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, protoRect[i]);
  dictionary_deleteentry(proto, gensym("rect"));
  dictionary_appendatoms(proto, gensym("rect"), 4, r);
  // The first row holds both names and "patching_rect" wins; the next two hold "rect" alone, once
  // followed by another key; the last holds neither and gets the prototype's 7 8 90 30 set above.
  struct Row {
    const char *json;
    const char *expected;
  } rows[] = {
      {R"("patching_rect":[5,6,70,20],"rect":[1,2,3,4])", "5. 6. 70. 20."},
      {R"("rect":[1,2,33,44])", "1. 2. 33. 44."},
      {R"("rect":[1,2,33,44],"hidden":1)", "1. 2. 33. 44."},
      {R"("hint":"no rectangle")", "7. 8. 90. 30."},
  };
  t_object *p = empty();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.json);
    t_object *x = box(p, kFlags, row.json);
    ASSERT_TRUE(x);
    EXPECT_TRUE(valueIs(x, "patching_rect", row.expected));
  }
  // The test's rectangle is removed before the clone is asked, so a prototype that had no "rect"
  // goes back to having none. The clone is freed after its atoms have been appended.
  dictionary_deleteentry(proto, gensym("rect"));
  long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(before, gensym("rect"), &n, &av) == KERR_NONE) dictionary_appendatoms(proto, gensym("rect"), n, av);
  freeobject(reinterpret_cast<t_object *>(before));
}

}  // namespace
