// Reading an attribute's value into a reading's room: the same atoms as
// object_attr_getvalueof for every kind of attribute, never cut short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/core/attr_testing.h"
#include "zel/host/object_attr.h"

namespace {

using namespace zel::test;
using zel::attr::ValueRead;

std::vector<t_atom> atomsOf(const ValueRead &v) { return std::vector<t_atom>(v.atoms, v.atoms + v.count); }

std::string numbers(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += (i > from ? " " : "") + std::to_string(i);
  return out;
}

// A getter of its own: "1 2 ... 12", through the kernel's array helper.
t_zel_err twelveGetter(void *, t_object *, long *count, t_atom **atoms) {
  char allocated = 0;
  if (atom_alloc_array(12, count, atoms, &allocated) != KERR_NONE) return KERR_GENERIC;
  for (long i = 0; i < 12; ++i) atom_setlong(*atoms + i, i + 1);
  return KERR_NONE;
}

using AttrValueRead = TesterTest;

TEST_F(AttrValueRead, ReadsWhatTheGetterProtocolReadsWithoutCuttingALongValue) {
  t->long_ = 5;
  t->counted[0] = 7;
  t->counted[1] = 8;
  t->counted_n = 2;
  t->symbol = gensym("sym");
  ASSERT_EQ(object_addattr_parse(t, "eight", gensym("long"), 0, numbers(1, 8).c_str()), KERR_NONE);
  ASSERT_EQ(object_addattr_parse(t, "nine", gensym("long"), 0, numbers(1, 9).c_str()), KERR_NONE);
  ASSERT_EQ(object_addattr_parse(t, "twenty", gensym("long"), 0, numbers(1, 20).c_str()), KERR_NONE);
  ASSERT_EQ(object_addattr(t, attribute_new("twelve", gensym("long"), 0, fn(twelveGetter), nullptr)), KERR_NONE);
  struct Row {
    const char *name;
    std::string text;
    bool inRoom;  // the room holds the value (no block of its own)
  } rows[] = {
      {"long", "5", true},                 // an offset attribute
      {"counted", "7 8", true},            // an offset array with its count field
      {"fixed", "0 0 0 0", true},          // one of fixed size
      {"symbol", "sym", true},             //
      {"eight", numbers(1, 8), true},      // a stored value just fitting the room
      {"nine", numbers(1, 9), false},      // one atom more than the room
      {"twenty", numbers(1, 20), false},   // far longer
      {"twelve", numbers(1, 12), false},   // a getter of its own allocates as it always did
  };
  ValueRead v;  // one reading for every row: each read starts afresh
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    t_symbol *name = gensym(r.name);
    ASSERT_EQ(zel::attr::readValue(&t->ob, name, nullptr, v), KERR_NONE);
    EXPECT_EQ(textOf(atomsOf(v)), r.text);
    EXPECT_EQ(textOf(atomsOf(v)), textOf(valueOf(t, r.name)));
    EXPECT_EQ(v.atoms == v.room, r.inRoom);
    // The attribute handed on reads the same.
    ValueRead handed;
    ASSERT_EQ(zel::attr::readValue(&t->ob, name, object_attr_get(t, name), handed), KERR_NONE);
    EXPECT_EQ(textOf(atomsOf(handed)), r.text);
  }
}

TEST_F(AttrValueRead, AnObjectValueComesBackAsThatObject) {
  Tester *other = newTester();
  t->object = &other->ob;
  ValueRead v;
  ASSERT_EQ(zel::attr::readValue(&t->ob, gensym("object"), nullptr, v), KERR_NONE);
  ASSERT_EQ(v.count, 1);
  EXPECT_EQ(atom_gettype(v.atoms), atomtype_obj);
  EXPECT_EQ(atom_getobj(v.atoms), &other->ob);
  freeobject(&other->ob);
}

TEST_F(AttrValueRead, AnOwnAttributeReadsOverTheClassOne) {
  t->long_ = 4;
  ASSERT_EQ(object_addattr_parse(t, "long", gensym("long"), 0, "77 78"), KERR_NONE);
  ValueRead v;
  ASSERT_EQ(zel::attr::readValue(&t->ob, gensym("long"), nullptr, v), KERR_NONE);
  EXPECT_EQ(textOf(atomsOf(v)), "77 78");
  // The class's attribute handed on reads the object's field.
  ASSERT_EQ(zel::attr::readValue(&t->ob, gensym("long"), class_attr_get(testerClass(), gensym("long")), v),
            KERR_NONE);
  EXPECT_EQ(textOf(atomsOf(v)), "4");
}

TEST_F(AttrValueRead, FailuresLeaveTheReadingEmpty) {
  ValueRead v;
  ASSERT_EQ(object_addattr_parse(t, "twenty", gensym("long"), 0, numbers(1, 20).c_str()), KERR_NONE);
  ASSERT_EQ(zel::attr::readValue(&t->ob, gensym("twenty"), nullptr, v), KERR_NONE);
  ASSERT_EQ(v.count, 20);
  struct Row {
    const char *what;
    t_object *x;
    t_symbol *name;
  } rows[] = {
      {"a missing attribute", &t->ob, gensym("nosuchattribute")},
      {"a null object", nullptr, gensym("long")},
      {"a null name", &t->ob, nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_NE(zel::attr::readValue(r.x, r.name, nullptr, v), KERR_NONE);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.atoms, v.room);
  }
}

}  // namespace
