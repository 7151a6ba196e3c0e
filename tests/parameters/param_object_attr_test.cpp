// The runtime attributes: the limits each setter applies and what it derives.

#include "kernel/files/loader_internal.h"
#include "tests/parameters/param_testing.h"
#include "zel/host/object_attr.h"

using namespace zel::parameters;

namespace zel::test {
namespace {

class ParamAttr : public ParamTest {};

// Each case: set-up attributes, then one attribute set, then what is read.
struct AttrCase {
  // Goes into the trace, so a failure names the case it belongs to.
  const char *what;
  // Applied from first to last. The order counts, because a setter's limits depend on the type
  // already in force.
  std::vector<std::pair<const char *, const char *>> sets;
  std::vector<std::pair<const char *, const char *>> reads;
};

TEST_F(ParamAttr, SettersApplyTheirLimits) {
  // Limits either clamp or replace. Type 7 is held to 4 and -3 to 0; an Int range of 0 to 1000
  // keeps its minimum and gets the maximum 0 + 255. A mode the type doesn't allow falls back to 0,
  // as 2 does on an Int. Input of the wrong kind leaves the earlier value: after order 4, "x"
  // still reads 4.
  const AttrCase cases[] = {
      {"type 7 is File", {{"parameter_type", "7"}}, {{"parameter_type", "4"}}},
      {"type -3 is Float", {{"parameter_type", "-3"}}, {{"parameter_type", "0"}}},
      {"Enum without items",
       {{"parameter_unitstyle", "3"}, {"parameter_type", "2"}},
       {{"parameter_enum", "0 1"}, {"parameter_lmin", "0"}, {"parameter_lmax", "1"}, {"parameter_unitstyle", "10"}}},
      {"Int range is at most 255 wide", {{"parameter_type", "1"}, {"parameter_range", "0 1000"}},
       {{"parameter_range", "0 255"}}},
      {"Float range is ordered", {{"parameter_range", "5 2"}}, {{"parameter_range", "2 5"}}},
      {"unit style 3 on an Enum is Custom", {{"parameter_enum", "a b c"}, {"parameter_type", "2"},
                                             {"parameter_unitstyle", "3"}}, {{"parameter_unitstyle", "9"}}},
      {"unit style 12 on a Float is Native", {{"parameter_unitstyle", "12"}}, {{"parameter_unitstyle", "10"}}},
      {"mode 2 on an Int", {{"parameter_type", "1"}, {"parameter_modmode", "2"}}, {{"parameter_modmode", "0"}}},
      {"mode 4 on an Int", {{"parameter_type", "1"}, {"parameter_modmode", "4"}}, {{"parameter_modmode", "4"}}},
      {"any mode on an Enum", {{"parameter_type", "2"}, {"parameter_modmode", "3"}}, {{"parameter_modmode", "0"}}},
      {"Unipolar sets the clip modulation", {{"parameter_modmode", "1"}},
       {{"parameter_modmode", "1"}, {"parameter_clipmodulation_value", "1"}}},
      {"visibility 0 on a Blob", {{"parameter_type", "3"}, {"parameter_invisible", "0"}},
       {{"parameter_invisible", "1"}}},
      {"visibility 5 on a Float", {{"parameter_invisible", "5"}}, {{"parameter_invisible", "2"}}},
      {"steps -5", {{"parameter_steps", "-5"}}, {{"parameter_steps", "0"}}},
      {"initial keeps one atom on a Float", {{"parameter_initial", "1 2 3"}}, {{"parameter_initial", "1"}}},
      {"initial keeps all atoms on a Blob", {{"parameter_type", "3"}, {"parameter_initial", "1 2 3"}},
       {{"parameter_initial", "1 2 3"}}},
      {"modrange needs numbers and is ordered", {{"parameter_modrange", "9 -3"}, {"parameter_modrange", "a 1"}},
       {{"parameter_modmin", "-3"}, {"parameter_modmax", "9"}}},
      {"units as one text", {{"parameter_units", "%.1f Hz"}}, {{"parameter_units", "%.1f Hz"}}},
      {"order needs an integer", {{"parameter_order", "4"}, {"parameter_order", "x"}}, {{"parameter_order", "4"}}},
  };
  for (const AttrCase &c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each case, so a type or range set by one case can't change the limits seen
    // by the next.
    t_param_object *x = make();
    for (auto &s : c.sets) setAttr(x, s.first, s.second);
    // Reading goes through the attributes and not the fields, so derived values such as
    // parameter_lmax are checked as a user sees them.
    for (auto &r : c.reads) EXPECT_EQ(getAttr(x, r.first), r.second) << r.first;
  }
}

TEST_F(ParamAttr, MaximumOnAnEnumWithoutItemsMakesThem) {
  t_param_object *x = make();
  // Written to the field directly because the type setter would fill in the items "0 1", and the
  // missing-items case would not arise.
  x->type = kEnum;  // an Enum whose items were never set
  // A maximum of 5 on an empty Enum makes six items, since 0 counts too.
  setAttr(x, "parameter_mmax", "5");
  EXPECT_EQ(getAttr(x, "parameter_enum"), "0 1 2 3 4 5");
  setAttr(x, "parameter_enum", "lo mid hi");
  // Once there are items, a new maximum must not replace them; a range read on an Enum returns the
  // item names.
  setAttr(x, "parameter_mmax", "9");
  EXPECT_EQ(getAttr(x, "parameter_enum"), "lo mid hi");
  EXPECT_EQ(getAttr(x, "parameter_range"), "lo mid hi");
}

TEST_F(ParamAttr, LongNameChangeRefilesAndEmptyNameKeepsOld) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  // The load function files records of an owner in a patcher.
  object_obex_storeflags(o, gensym("#P"), makePatcher(), 2);
  // The record counts as loaded before the first rename; the checks below clear this field to see
  // whether the load function sets it again.
  x->loaded = 1;
  setAttr(x, "parameter_longname", "Cutoff");
  EXPECT_EQ(getAttr(x, "parameter_longname"), "Cutoff");
  EXPECT_EQ(x->loaded, 1);  // the load function ran again
  t_symbol *old = nullptr;
  // Cleared so that a 1 afterwards can only come from the load function running during this
  // rename.
  x->loaded = 0;
  setAttr(x, "parameter_longname", "Gain");
  // The name before the latest change is kept on the record: after Cutoff became Gain,
  // old_longname is Cutoff.
  ASSERT_EQ(object_obex_lookupsym(x, gensym("old_longname"), &old), 0);
  EXPECT_EQ(old, gensym("Cutoff"));
  EXPECT_EQ(x->loaded, 1);
  x->loaded = 0;
  // No atoms means an empty name. The record stays Gain, yet the load function still runs.
  object_attr_setvalueof(x, gensym("parameter_longname"), 0, nullptr);
  EXPECT_EQ(getAttr(x, "parameter_longname"), "Gain");
  EXPECT_EQ(x->loaded, 1);
}

// While a patcher loads, a new long name does not run the load function
// again: the load sends the parameters their loadbang itself.
TEST_F(ParamAttr, LongNameDuringALoadLeavesTheLoadFunctionAlone) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  object_obex_storeflags(o, gensym("#P"), makePatcher(), 2);
  x->loaded = 0;
  // Opens the load state that inLoad reports; it must be closed again below, or later tests would
  // run as if a patcher were loading.
  zel::files::loader::beginOutermostLoad();
  ASSERT_TRUE(zel::files::loader::inLoad());
  setAttr(x, "parameter_longname", "Loading");
  zel::files::loader::endOutermostLoad(nullptr);
  EXPECT_EQ(getAttr(x, "parameter_longname"), "Loading");
  EXPECT_EQ(x->loaded, 0);
  // The same kind of change outside a load does run the load function, which shows that the load
  // state made the difference.
  setAttr(x, "parameter_longname", "Loaded");
  EXPECT_EQ(x->loaded, 1);
}

TEST_F(ParamAttr, LinkedNameRenamesTheBox) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  // The owner is stored as its own box, so the rename ends up in its varname, where the test can
  // read it.
  object_obex_storeflags(o, gensym("#B"), &o->ob, 2);
  // Linking has to be on before the long name changes for the box to follow.
  setAttr(x, "parameter_linknames", "1");
  setAttr(x, "parameter_longname", "Drive");
  EXPECT_EQ(o->varname, gensym("Drive"));
  EXPECT_EQ(x->renaming, 0);
}

TEST_F(ParamAttr, NewMinimumAboveTheValueMovesItOnceLoaded) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  setAttr(x, "parameter_mmin", "20");
  EXPECT_EQ(o->sets, 0);  // not loaded: the owner is left alone
  // Puts the minimum back to 0, so that the next step is a real rise past the value.
  setAttr(x, "parameter_mmin", "0");
  // From here on the owner may be written to.
  x->loaded = 1;
  setAttr(x, "parameter_mmin", "30");
  // The value lies below the new minimum of 30, so it's raised to 30 in the record and sent to the
  // owner. Exactly one set is expected; a second would mean the change had been sent twice.
  EXPECT_DOUBLE_EQ(x->linear, 30);
  EXPECT_DOUBLE_EQ(o->value, 30);
  EXPECT_EQ(o->sets, 1);
}

TEST_F(ParamAttr, MappingIndexRejectsNonIntegers) {
  t_param_object *x = make();
  setAttr(x, "parameter_mapping_index", "3");
  t_atom a;
  atom_setfloat(&a, 2.5);
  // Called directly to see the return code: 2.5 is refused as a whole, not rounded, and the index
  // stays 3.
  EXPECT_EQ(object_attr_setvalueof(x, gensym("parameter_mapping_index"), 1, &a), -1);
  EXPECT_EQ(getAttr(x, "parameter_mapping_index"), "3");
}

TEST_F(ParamAttr, InfoTextsReachTheOwner) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  setAttr(x, "parameter_info", "turns it up");
  setAttr(x, "parameter_annotation_name", "Volume");
  // Symbols are interned, so comparing pointers compares the texts.
  EXPECT_EQ(o->annotation, gensym("turns it up"));
  EXPECT_EQ(o->annotation_name, gensym("Volume"));
  // Here an empty set clears the text, unlike an empty long name, which leaves the old one in
  // place.
  object_attr_setvalueof(x, gensym("parameter_info"), 0, nullptr);
  EXPECT_EQ(getAttr(x, "parameter_info"), "");
}

TEST_F(ParamAttr, ReadOnlyAndHiddenAttributes) {
  t_param_object *x = make();
  EXPECT_FALSE(object_attr_usercanset(x, gensym("parameter_focus")));
  EXPECT_FALSE(object_attr_usercanget(x, gensym("parameter_index")));
  EXPECT_FALSE(object_attr_usercanset(x, gensym("parameter_index")));
  // The set is ignored and the attribute still reads 0.
  setAttr(x, "parameter_learning_mode", "3");
  EXPECT_EQ(getAttr(x, "parameter_learning_mode"), "0");
}

TEST_F(ParamAttr, TypeKeepsTheOwnersInspectorStateInStep) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  setAttr(x, "parameter_type", "1");
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_getenumenabled(o, gensym("_parameter_modmode"), &n, &atoms), 0);
  // One flag for each mode from 0 to 4. An Int allows modes 0 and 4, the same rule by which the
  // setter turns mode 2 into 0.
  EXPECT_EQ(atomsText(n, atoms), "1 0 0 0 1");
  sysmem_freeptr(atoms);
  EXPECT_EQ(object_attr_getdisabled(o, gensym("_parameter_steps")), 0);
  // A Blob has no use for steps or modulation, so both are disabled on the owner's copies of the
  // attributes.
  setAttr(x, "parameter_type", "3");
  EXPECT_NE(object_attr_getdisabled(o, gensym("_parameter_steps")), 0);
  EXPECT_NE(object_attr_getdisabled(o, gensym("_parameter_modmode")), 0);
  // Going back to Float must enable steps again, so the state follows each type change and doesn't
  // stick.
  setAttr(x, "parameter_type", "0");
  EXPECT_EQ(object_attr_getdisabled(o, gensym("_parameter_steps")), 0);
}

TEST_F(ParamAttr, InitialEnableTakesTheCurrentValueOnceLoaded) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  // Placed in the owner directly, so the record can learn of 33 only by asking the owner.
  o->value = 33;
  setAttr(x, "parameter_initial_enable", "1");
  EXPECT_EQ(getAttr(x, "parameter_initial"), "");
  x->loaded = 1;
  // The same 1 is set again; the setter acts even when the number doesn't change, and now that the
  // record is loaded it takes the owner's 33 as the initial value.
  setAttr(x, "parameter_initial_enable", "1");
  EXPECT_EQ(getAttr(x, "parameter_initial"), "33");
}

TEST_F(ParamAttr, InstanceInAnAbstractionRecordsItsOverrides) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  // Set on the owner under the underscored name. The record is neither loaded nor in an
  // abstraction, so no override is noted.
  object_attr_setlong(o, gensym("_parameter_steps"), 4);
  EXPECT_EQ(x->overrides, nullptr);
  x->loaded = 1;
  x->in_abstraction = 1;
  // With both flags up, the same kind of change creates the overrides dictionary.
  object_attr_setlong(o, gensym("_parameter_steps"), 9);
  ASSERT_NE(x->overrides, nullptr);
  t_atom_long steps = 0;
  // The key is the record's own attribute name, without the owner's leading underscore.
  EXPECT_EQ(dictionary_getlong(x->overrides, gensym("parameter_steps"), &steps), 0);
  EXPECT_EQ(steps, 9);
}

}  // namespace
}  // namespace zel::test
