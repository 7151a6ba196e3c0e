// The value path: clip, step, round, bend and hand over; conversions; blobs.

#include <cmath>

#include "tests/parameters/param_testing.h"

using namespace zel::parameters;

namespace zel::test {
namespace {

// Follows a number from automation through clipping, stepping, rounding and the exponent to the
// owner, and back when the owner changes by itself. The record keeps the linear value and the
// owner gets the bent one. The last tests cover values stored as a blob and the copying of atoms
// that hold objects.
class ParamValue : public ParamTest {};

struct PathCase {
  const char *setup;  // parameter_type, then extra attributes as "name value" pairs
  double in;
  double linear;
};

TEST_F(ParamValue, ClipStepAndRound) {
  // Five steps on 0 to 10 lie 10 / (5 - 1) = 2.5 apart, so 3.7 / 2.5 = 1.48 rounds to step 1,
  // which is 2.5. For Int, 63.5 rounds up to 64. The Enum has three items, so its highest value is
  // 2 and 7 is clipped to it.
  const PathCase cases[] = {
      {"float 0 10 steps 5", 3.7, 2.5}, {"float 0 10 steps 5", -4, 0}, {"float 0 10 steps 5", 99, 10},
      {"int 0 127", 63.5, 64},          {"int 0 127", -0.5, 0},        {"enum", 1.5, 2},
      {"enum", 7, 2},
  };
  for (const PathCase &c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " " + std::to_string(c.in));
    Owner *o = nullptr;
    t_param_object *x = loaded(&o);
    std::string s = c.setup;
    // The first word alone picks the branch; the ranges and steps are written out below, and the
    // rest of the text only shows up in the trace.
    if (s.rfind("float", 0) == 0) {
      setAttr(x, "parameter_range", "0 10");
      setAttr(x, "parameter_steps", "5");
    } else if (s.rfind("int", 0) == 0) {
      setAttr(x, "parameter_type", "1");
    } else {
      setAttr(x, "parameter_enum", "a b c");
      setAttr(x, "parameter_type", "2");
    }
    param_object_parameter_settreloval(x, c.in);
    EXPECT_DOUBLE_EQ(x->linear, c.linear);
    EXPECT_DOUBLE_EQ(o->value, c.linear);
  }
}

TEST_F(ParamValue, IntAutomationInsideOneStepDoesNotReachTheOwner) {
  Owner *o = nullptr;
  t_param_object *x = loaded(&o);
  setAttr(x, "parameter_type", "1");
  param_object_parameter_settreloval(x, 64);
  long sets = o->sets;
  // 64.3 rounds to 64, which the owner already has, so the tick sends nothing. 65 is a new step
  // and goes out once.
  x->automation_value = 64.3;
  param_object_tick(x, 1, 0);
  EXPECT_EQ(o->sets, sets);
  x->automation_value = 65;
  param_object_tick(x, 1, 0);
  EXPECT_EQ(o->sets, sets + 1);
  EXPECT_DOUBLE_EQ(o->value, 65);
}

TEST_F(ParamValue, ExponentBendsAndConversionsAgree) {
  Owner *o = nullptr;
  t_param_object *x = loaded(&o);
  setAttr(x, "parameter_range", "0 100");
  setAttr(x, "parameter_exponent", "2");
  // 50 is halfway along the range, and 0.5 squared is 0.25, so the owner gets 25. The way back
  // takes the square root, so the conversions below must return exactly 50 and 0.5.
  param_object_parameter_settreloval(x, 50);
  EXPECT_DOUBLE_EQ(o->value, 25);
  EXPECT_DOUBLE_EQ(param_object_real2linear(x, 25), 50);
  EXPECT_DOUBLE_EQ(param_object_distance2real(x, 0.5), 25);
  EXPECT_DOUBLE_EQ(param_object_real2distance(x, 25), 0.5);
}

TEST_F(ParamValue, ZeroWidthRangeGivesNoNaN) {
  Owner *o = nullptr;
  t_param_object *x = loaded(&o);
  // Both ends are equal, so finding a position in the range would divide by zero. The value must
  // settle on 3 and the distance on 0.
  setAttr(x, "parameter_range", "3 3");
  setAttr(x, "parameter_exponent", "2");
  param_object_parameter_settreloval(x, 7);
  EXPECT_DOUBLE_EQ(o->value, 3);
  EXPECT_DOUBLE_EQ(param_object_real2distance(x, 3), 0);
  EXPECT_DOUBLE_EQ(param_object_distance2real(x, 0.7), 3);
  EXPECT_FALSE(std::isnan(param_object_real2linear(x, 3)));
}

TEST_F(ParamValue, OwnerReportingDuringItsUpdateIsSetOnce) {
  Owner *o = nullptr;
  t_param_object *x = loaded(&o);
  o->report = 1;
  // The owner now reports back to the record while it is being set. Without a guard that report
  // would start another update; one set and an unchanged 42 show that it does not.
  o->feedback = x;
  param_object_parameter_settreloval(x, 42);
  EXPECT_EQ(o->sets, 1);
  EXPECT_DOUBLE_EQ(o->value, 42);
  EXPECT_DOUBLE_EQ(x->linear, 42);
  // Drops the owner's pointer to the record before the fixture cleans up both.
  o->feedback = nullptr;
}

TEST_F(ParamValue, OwnersOwnChangeBecomesTheLinearValue) {
  Owner *o = nullptr;
  t_param_object *x = loaded(&o);
  setAttr(x, "parameter_range", "0 100");
  setAttr(x, "parameter_exponent", "2");
  o->value = 36;
  object_notify(o, gensym("setvalueof"), nullptr);
  // The owner's 36 is 0.36 of the range, and its square root 0.6 gives the linear 60. The count of
  // sets stays 0, because the value must not be sent back to the owner it came from.
  EXPECT_DOUBLE_EQ(x->linear, 60);
  EXPECT_EQ(o->sets, 0);
}

// -1 stands for no blob at all, which keeps it apart from a blob with no atoms.
long blobCount(t_param_object *x) { return x->blob ? (long)atomarray_getsize(x->blob) : -1; }

TEST_F(ParamValue, BlobIsStoredOnlyWhereItBelongs) {
  t_atom a[2];
  atom_setlong(&a[0], 1);
  atom_setlong(&a[1], 2);
  t_param_object *x = make();
  // The same two atoms are refused while parameter_invisible is 2 and stored once it is 1. The
  // Float record below behaves alike: nothing is kept at its default of 0, one atom at 1.
  setAttr(x, "parameter_type", "3");
  setAttr(x, "parameter_invisible", "2");
  param_object_parameter_setblobval(x, 2, a);
  EXPECT_EQ(blobCount(x), -1);
  setAttr(x, "parameter_invisible", "1");
  param_object_parameter_setblobval(x, 2, a);
  EXPECT_EQ(blobCount(x), 2);
  t_param_object *f = make();
  param_object_parameter_setblobval(f, 1, a);
  EXPECT_EQ(blobCount(f), -1);
  setAttr(f, "parameter_invisible", "1");
  param_object_parameter_setblobval(f, 1, a);
  EXPECT_EQ(blobCount(f), 1);
}

TEST_F(ParamValue, StoredOnlyOwnerChangeGoesToTheBlob) {
  Owner *o = nullptr;
  t_param_object *x = loaded(&o);
  setAttr(x, "parameter_invisible", "1");
  o->value = 12;
  object_notify(o, gensym("modified"), nullptr);
  ASSERT_EQ(blobCount(x), 1);
  t_atom a;
  atomarray_getindex(x->blob, 0, &a);
  EXPECT_DOUBLE_EQ(atom_getfloat(&a), 12);
}

TEST_F(ParamValue, CurrentFixUpClonesValuesAndDropsOtherObjects) {
  t_string *s = string_new("text");
  t_dictionary *d = dictionary_new();
  t_object *other = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  t_atom in[4], out[4];
  atom_setobj(&in[0], s);
  atom_setobj(&in[1], d);
  atom_setobj(&in[2], other);
  atom_setsym(&in[3], gensym("sym"));
  // Strings and dictionaries are cloned, so the results belong to the caller and are freed apart
  // from the originals. A patcher is not a value to copy, so a symbol takes its place. Plain
  // symbols pass through unchanged.
  for (int i = 0; i < 4; ++i) param_utils_atom_fix_objects(&in[i], &out[i]);
  ASSERT_EQ(out[0].a_type, atomtype_obj);
  EXPECT_NE(out[0].a_w.w_obj, (t_object *)s);
  EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(out[0].a_w.w_obj)), "text");
  ASSERT_EQ(out[1].a_type, atomtype_obj);
  EXPECT_NE(out[1].a_w.w_obj, (t_object *)d);
  EXPECT_EQ(atom_getsym(&out[2]), gensym(""));
  EXPECT_EQ(atom_getsym(&out[3]), gensym("sym"));
  object_free(out[0].a_w.w_obj);
  object_free(out[1].a_w.w_obj);
  object_free(s);
  object_free(d);
  object_free(other);
}

TEST_F(ParamValue, LegacyFixUpTurnsStringsIntoSymbols) {
  t_string *s = string_new("words");
  t_atom in, out;
  atom_setobj(&in, s);
  // The older form turns the string into a symbol, so the result holds no object to free and no
  // longer depends on the string.
  param_utils_atom_fix_objects_legacy(&in, &out, 0);
  EXPECT_EQ(atom_getsym(&out), gensym("words"));
  object_free(s);
  t_param_object *x = make();
  // A count of 1 with a null atom list is refused with -1.
  EXPECT_EQ(param_object_atomlist_fix_objects(x, 1, nullptr, &out, 0), -1);
}

}  // namespace
}  // namespace zel::test
