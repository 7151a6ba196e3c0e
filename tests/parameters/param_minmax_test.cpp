// Range overrides: classes that declare a range of their own keep it and
// the parameter's range in step, through minimum and maximum attributes, a
// size attribute or the toggles' fixed enumerations.

#include <string>

#include "tests/parameters/param_testing.h"
#include "zel/parameter_object.h"

namespace zel::test {
namespace {

using zel::parameters::t_param_object;

// Interns the name, so equal texts give the same t_symbol pointer.
t_symbol *sym(const char *s) { return gensym(s); }

// A box class with "lo", "hi" and "size" attributes of its own.
struct Ranged {
  // Must stay the first member: hasRange and make cast between the object's pointer and Ranged.
  ParamBox box;
  double lo;
  double hi;
  t_atom_long size;
  // Not an attribute. A test sets it directly and hasRange hands it back as the class's answer.
  long hasrange;
};

// The offsets are taken in Ranged, so a class given these attributes must be made with
// sizeof(Ranged), as declared does.
void addRangeAttrs(t_class *c) {
  class_addattr(c, attr_offset_new("lo", gensym("float64"), 0, nullptr, nullptr, offsetof(Ranged, lo)));
  class_addattr(c, attr_offset_new("hi", gensym("float64"), 0, nullptr, nullptr, offsetof(Ranged, hi)));
  class_addattr(c, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(Ranged, size)));
}

long hasRange(t_object *x) { return reinterpret_cast<Ranged *>(x)->hasrange; }

// The attributes are handed to the class maker before class_parameter_mappable runs, so that lo,
// hi and size are there when info.first and info.second name them.
t_class *declared(const char *name, t_parameter_mappable_info info) {
  t_class *c = makeParamBoxClass(name, sizeof(Ranged), addRangeAttrs, false);
  class_parameter_mappable(c, &info);
  return c;
}

// The braces zero every other field, so a test that sets only flags has override_kind 0, null
// names and no hasminmax_get.
t_parameter_mappable_info kind(t_atom_long flags) {
  t_parameter_mappable_info info{};
  info.flags = flags;
  return info;
}

class RangeOverrides : public ParamTest {
 protected:
  // The cast holds for classes made by declared, whose objects are as large as Ranged; a plain
  // ParamBox class would be too small.
  Ranged *make(t_class *c) { return reinterpret_cast<Ranged *>(makeBox(true, c)); }
};

TEST_F(RangeOverrides, AToggleKeepsItsTwoItems) {
  // Static, so the class is registered once under its name even when the test is repeated in one
  // process.
  static t_class *c = declared("paramtesttoggle", kind(1));
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(class_parameter_getinfo(c, 1, &n, &atoms), 0);
  EXPECT_EQ(atomsText(n, atoms), "2");
  sysmem_freeptr(atoms);
  // The first array is freed by now, so the pointer is cleared before the next call fills it.
  atoms = nullptr;
  ASSERT_EQ(class_parameter_getinfo(c, 7, &n, &atoms), 0);
  EXPECT_EQ(atomsText(n, atoms), "1");
  sysmem_freeptr(atoms);
  // An assignment yields an lvalue in C++, so this clears atoms and passes its address in one
  // expression.
  EXPECT_EQ(class_attr_attr_getvalueof(c, sym("##parameter_minmax##"), sym("readonly"), &n, &(atoms = nullptr)), 0);
  EXPECT_EQ(atomsText(n, atoms), "1");
  sysmem_freeptr(atoms);
  Ranged *x = make(c);
  t_param_object *r = record(x);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, zel::parameters::kEnum);
  // On an ordinary range 0 to 5 would mean six whole numbers; the toggle stays at its two items.
  setVia(x, "parameter_range", "0 5");
  EXPECT_EQ(getAttr(r, "parameter_enum"), "0 1");
}

TEST_F(RangeOverrides, MinimumAndMaximumAttributesFollowTheRangeBothWays) {
  t_parameter_mappable_info info = kind(0x10);
  // With this kind, first names the minimum attribute and second the maximum.
  info.override_kind = 1;
  info.first = sym("lo");
  info.second = sym("hi");
  static t_class *c = declared("paramtestminmax", info);
  Ranged *x = make(c);
  t_param_object *r = record(x);
  ASSERT_NE(r, nullptr);
  // Type 0 is Float, so the range that follows is read as two numbers and not as items.
  object_attr_setlong(r, sym("parameter_type"), 0);
  // From parameter to box: setting the range writes 10 to lo and 20 to hi, and the record holds
  // the same pair.
  setVia(x, "parameter_range", "10 20");
  EXPECT_DOUBLE_EQ(x->lo, 10);
  EXPECT_DOUBLE_EQ(x->hi, 20);
  EXPECT_EQ(getAttr(r, "parameter_range"), "10 20");
  // From box to parameter: setting the class's own hi to 30 also moves the record's mmax to 30.
  object_attr_setfloat(x, sym("hi"), 30);
  EXPECT_DOUBLE_EQ(x->hi, 30);
  EXPECT_DOUBLE_EQ(r->mmax, 30);
}

TEST_F(RangeOverrides, ASizeGivesItemsOrARange) {
  t_parameter_mappable_info info = kind(0x10);
  // This kind takes one attribute, a count n, and derives the range 0 to n - 1 from it.
  info.override_kind = 2;
  info.first = sym("size");
  static t_class *c = declared("paramtestsize", info);
  Ranged *x = make(c);
  t_param_object *r = record(x);
  object_attr_setlong(r, sym("parameter_type"), 2);
  // On an Enum, size 8 becomes eight items, named 0 to 7.
  object_attr_setlong(x, sym("size"), 8);
  EXPECT_EQ(x->size, 8);
  EXPECT_EQ(getAttr(r, "parameter_enum"), "0 1 2 3 4 5 6 7");
  // Now a Float: the same size is set again so that the range is derived anew, with 8 giving 0 to
  // 7.
  object_attr_setlong(r, sym("parameter_type"), 0);
  object_attr_setlong(x, sym("size"), 8);
  EXPECT_EQ(getAttr(r, "parameter_range"), "0 7");
  // A size below one is refused; a huge one is held to the 256 items.
  object_attr_setlong(x, sym("size"), 0);
  EXPECT_EQ(x->size, 8);
  object_attr_setlong(r, sym("parameter_type"), 2);
  object_attr_setlong(x, sym("size"), 100000000);
  // The limit is written back to the box's own field as well, so size and the number of items
  // agree.
  EXPECT_EQ(x->size, 256);
  EXPECT_EQ(r->enum_count, 256);
}

TEST_F(RangeOverrides, ANoRangeAnswerMakesTheRangeUnreadable) {
  t_parameter_mappable_info info = kind(0x10);
  info.override_kind = 1;
  info.first = sym("lo");
  info.second = sym("hi");
  info.hasminmax_get = hasRange;
  static t_class *c = declared("paramtesthasrange", info);
  Ranged *x = make(c);
  long n = 0;
  t_atom *atoms = nullptr;
  // The class now answers that it has no range, so the read must fail although lo and hi exist.
  x->hasrange = 0;
  EXPECT_NE(object_attr_getvalueof(x, sym("##parameter_minmax##"), &n, &atoms), 0);
  sysmem_freeptr(atoms);
  atoms = nullptr;
  x->hasrange = 1;
  // Written straight into the fields, past the attribute setters, so the answer "3 4" has to come
  // from the box's present values.
  x->lo = 3;
  x->hi = 4;
  ASSERT_EQ(object_attr_getvalueof(x, sym("##parameter_minmax##"), &n, &atoms), 0);
  EXPECT_EQ(atomsText(n, atoms), "3 4");
  sysmem_freeptr(atoms);
}

TEST_F(RangeOverrides, ANotMappableClassGetsNoOverrides) {
  // The toggle test's flags value 1 gives the class a ##parameter_minmax## attribute; with 0x1000
  // added, neither override attribute is made.
  static t_class *c = declared("paramtestnomap", kind(0x1001));
  EXPECT_EQ(class_attr_get(c, sym("##parameter_minmax##")), nullptr);
  EXPECT_EQ(class_attr_get(c, sym("##parameter_hasminmax##")), nullptr);
  long n = 0;
  t_atom *atoms = nullptr;
  // The parameter_mappable attribute itself still exists, but is marked invisible.
  ASSERT_EQ(class_attr_attr_getvalueof(c, sym("parameter_mappable"), sym("invisible"), &n, &atoms), 0);
  EXPECT_EQ(atomsText(n, atoms), "1");
  sysmem_freeptr(atoms);
}

TEST_F(RangeOverrides, TheToggleEnumerationsAndReadyMadeAnswers) {
  long n = 0;
  t_atom *atoms = nullptr;
  // A null object is accepted, since the two texts are the same whichever object asks.
  ASSERT_EQ(object_parameter_enum_toggle_offon(nullptr, &n, &atoms), 0);
  EXPECT_EQ(atomsText(n, atoms), "off on");
  sysmem_freeptr(atoms);
  atoms = nullptr;
  ASSERT_EQ(object_parameter_enum_toggle_zeroone(nullptr, &n, &atoms), 0);
  EXPECT_EQ(atomsText(n, atoms), "0 1");
  sysmem_freeptr(atoms);
  // With no place for the count and the atoms the call reports -1, and there is no array to free.
  EXPECT_EQ(object_parameter_enum_toggle_zeroone(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(object_parameter_hasminmax_true(), 1);
  EXPECT_EQ(object_parameter_hasminmax_false(), 0);
}

}  // namespace
}  // namespace zel::test
