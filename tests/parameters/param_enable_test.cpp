// Parameter-enabled classes and objects: what registration gives a class,
// the info ids and dummy attributes, switching parameter mode, the start
// values a record takes, the saved enable state and the wrapped messages.

#include <string>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "parameters/param_owner_internal.h"
#include "tests/parameters/param_testing.h"
#include "zel/host/object_attr.h"
#include "zel/parameter_object.h"

namespace zel::test {
namespace {

using zel::parameters::t_param_object;

t_symbol *sym(const char *s) { return gensym(s); }

class ParamEnable : public ParamTest {
 protected:
  std::string classAttrAttr(t_class *c, const char *attr, const char *name) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (class_attr_attr_getvalueof(c, sym(attr), sym(name), &n, &atoms) != 0) return "<none>";
    std::string out = atomsText(n, atoms);
    sysmem_freeptr(atoms);
    return out;
  }
  bool posted(const std::string &text) {
    for (const ConsoleLine &l : console_.lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- classes ----

TEST_F(ParamEnable, RegistrationMakesABoxClassAParameter) {
  t_class *c = paramBoxClass();
  EXPECT_TRUE(c->flags & CLASS_FLAG_PARAMETER);
  EXPECT_EQ(classAttrAttr(c, "parameter_enable", "order"), "5");
  EXPECT_EQ(classAttrAttr(c, "parameter_enable", "category"), "Parameter");
  EXPECT_EQ(classAttrAttr(c, "parameter_enable", "label"), "Parameter Mode Enable");
  EXPECT_EQ(classAttrAttr(c, "parameter_mappable", "order"), "10");
  EXPECT_EQ(classAttrAttr(c, "parameter_mappable", "default"), "1");
  EXPECT_EQ(classAttrAttr(c, "parameter_mappable", "category"), "Parameter");
  // The sticky category ends with the set-up.
  class_addattr(c, attribute_new_parse("paramtestlater", gensym("long"), 0, "0"));
  EXPECT_EQ(classAttrAttr(c, "paramtestlater", "category"), "<none>");
}

TEST_F(ParamEnable, AClassWithItsOwnEnableGetsNothing) {
  static t_class *c = makeParamBoxClass("paramtestownenable", sizeof(ParamBox), [](t_class *k) {
    class_addattr(k, attribute_new_parse("parameter_enable", gensym("long"), 0, "0"));
  });
  EXPECT_FALSE(c->flags & CLASS_FLAG_PARAMETER);
  EXPECT_EQ(class_attr_get(c, sym("parameter_mappable")), nullptr);
  EXPECT_EQ(class_attr_get(c, sym("_parameter_range")), nullptr);
}

TEST_F(ParamEnable, ClassesRegisteredBeforeStartUpGetTheirAttributes) {
  for (t_class *c : {earlyBoxClass(), earlierBoxClass()}) {
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->name->s_name);
    EXPECT_TRUE(c->flags & CLASS_FLAG_PARAMETER);
    EXPECT_NE(class_attr_get(c, sym("parameter_enable")), nullptr);
    EXPECT_NE(class_attr_get(c, sym("_parameter_range")), nullptr);
    EXPECT_NE(class_attr_get(c, sym("annotation_name")), nullptr);
  }
  ParamBox *x = makeBox(true, earlierBoxClass());
  EXPECT_NE(record(x), nullptr);
}

TEST_F(ParamEnable, DummyAttributesMirrorTheShownOnes) {
  t_class *c = paramBoxClass();
  EXPECT_NE(class_attr_get(c, sym("_parameter_range")), nullptr);
  EXPECT_NE(class_attr_get(c, sym("_parameter_longname")), nullptr);
  EXPECT_EQ(class_attr_get(c, sym("_parameter_index")), nullptr);
  EXPECT_EQ(class_attr_get(c, sym("_parameter_mapping_index")), nullptr);
  EXPECT_EQ(classAttrAttr(c, "_parameter_range", "save"), "<none>");
  EXPECT_EQ(classAttrAttr(c, "_parameter_range", "hidefromquickref"), "1");
  EXPECT_EQ(classAttrAttr(c, "annotation_name", "label"), "Info View Title");
  ParamBox *x = makeBox();
  object_attr_setsym(x, sym("_parameter_longname"), sym("gain"));
  EXPECT_EQ(record(x)->longname, sym("gain"));
  EXPECT_EQ(object_attr_getsym(x, sym("_parameter_longname")), sym("gain"));
  EXPECT_EQ(object_attr_getinvisible(x, sym("_parameter_longname")), 0);
  zel::parameters::object_parameter_disable_dummy_attrs(&x->ob);
  EXPECT_EQ(object_attr_getinvisible(x, sym("_parameter_longname")), 1);
  EXPECT_EQ(object_attr_getinvisible(x, sym("annotation_name")), 1);
}

TEST_F(ParamEnable, AnEditInsideTheHostMarksTheParameterDirty) {
  ParamBox *x = makeBox();
  putInHost(&x->ob);
  t_param_object *r = record(x);
  r->index = -1;
  object_attr_setsym(x, sym("_parameter_longname"), sym("a"));
  EXPECT_EQ(r->dirty, 0);
  r->index = 3;
  object_attr_setsym(x, sym("_parameter_longname"), sym("b"));
  EXPECT_EQ(r->dirty, 1);
}

// ---- info ids ----

TEST_F(ParamEnable, InfoIdsAndTheirSymbols) {
  EXPECT_EQ(object_parameter_type2symbol(19), sym(""));
  EXPECT_EQ(object_parameter_type2symbol(99), sym(""));
  EXPECT_EQ(object_parameter_type2symbol(-1), sym(""));
  EXPECT_EQ(object_parameter_type2symbol(4), sym("parameter_longname"));
  EXPECT_EQ(object_parameter_symbol2type(sym("devicestatechanged")), 35);
  EXPECT_EQ(object_parameter_symbol2type(sym("parameter_range")), 39);
  EXPECT_EQ(object_parameter_symbol2type(sym("nothing")), -1);
}

TEST_F(ParamEnable, SetInfoByIdRefusesTheStateAndReadOnlyAttributes) {
  ParamBox *x = makeBox();
  t_atom a;
  atom_setlong(&a, 1);
  EXPECT_EQ(object_parameter_setinfo(&x->ob, 35, 1, &a), -1);
  EXPECT_EQ(object_parameter_setinfo(&x->ob, 22, 1, &a), 0);
  EXPECT_EQ(record(x)->focus, 0);
  atom_setsym(&a, sym("drive"));
  EXPECT_EQ(object_parameter_setinfo(&x->ob, 4, 1, &a), 0);
  EXPECT_EQ(record(x)->longname, sym("drive"));
  ParamBox *off = makeBox(false);
  EXPECT_EQ(object_parameter_setinfo(&off->ob, 4, 1, &a), -1);
}

TEST_F(ParamEnable, ClassDefaultsRoundTripThroughThePrototype) {
  static t_class *c = makeParamBoxClass("paramtestproto", sizeof(ParamBox), nullptr);
  t_atom two[2];
  atom_setfloat(&two[0], -5);
  atom_setfloat(&two[1], 5);
  ASSERT_EQ(class_parameter_setinfo(c, 39, 2, two), 0);
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(class_parameter_getinfo(c, 39, &n, &atoms), 0);
  EXPECT_EQ(atomsText(n, atoms), "-5 5");
  sysmem_freeptr(atoms);
  atoms = nullptr;
  EXPECT_EQ(class_parameter_getinfo(c, 4, &n, &atoms), -1);
  EXPECT_EQ(class_parameter_setinfo(c, 19, 2, two), -1);
  t_dictionary *proto = dictionary_prototypefromclass(c);
  EXPECT_TRUE(dictionary_hasentry(proto, sym("##parameter_prototype##")));
}

// ---- parameter mode ----

TEST_F(ParamEnable, TheFixedTypeAndBlobTypeHideMapping) {
  static t_class *plain = [] {
    t_class *k = class_new("paramtestplain", nullptr, nullptr, sizeof(ParamBox), nullptr, 0);
    class_obexoffset_set(k, offsetof(ParamBox, store));
    class_register(gensym("nobox"), k);
    class_parameter_init(k);
    return k;
  }();
  struct Case {
    long flags;
    long enable;
  };
  for (Case cs : {Case{0, 3}, Case{1, 0}}) {
    auto *x = static_cast<ParamBox *>(object_alloc(plain));
    others_.insert(others_.begin(), &x->ob);
    ASSERT_EQ(object_parameter_init_flags(&x->ob, 3, cs.flags), 0);
    t_object *info = nullptr;
    ASSERT_EQ(object_obex_lookup(x, sym("_parameter_initinfo"), &info), 0);
    t_atom_long v = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(info), sym("parameter_type_enable"), &v);
    EXPECT_EQ(v, cs.enable);
    EXPECT_EQ(object_attr_getlong(x, sym("parameter_mappable")), 0);
    EXPECT_EQ(object_attr_getinvisible(x, sym("parameter_mappable")), 1);
  }
}

TEST_F(ParamEnable, AFailingRecordLeavesParameterModeOff) {
  ParamBox *x = makeBox(false);
  zel::sysmem::failNextAllocations(1);
  object_attr_setlong(x, sym("parameter_enable"), 1);
  zel::sysmem::failNextAllocations(0);
  EXPECT_TRUE(posted("paramtestbox: could not create parameter object"));
  EXPECT_EQ(object_attr_getlong(x, sym("parameter_enable")), 0);
  EXPECT_EQ(record(x), nullptr);
}

TEST_F(ParamEnable, SwitchingOffKeepsTheRecordForTheNextTime) {
  ParamBox *x = makeBox();
  t_param_object *r = record(x);
  ASSERT_NE(r, nullptr);
  object_obex_storeflags(x, gensym("#P"), makePatcher(), 2);
  EXPECT_EQ(object_attr_getlong(x, sym("parameter_enable")), 1);
  setVia(x, "parameter_longname", "cutoff");
  setVia(x, "parameter_range", "20 2000");
  ASSERT_TRUE(r->loaded);
  t_object *valueof = object_attr_get(x, sym("valueof"));
  object_attr_setlong(x, sym("parameter_enable"), 1);
  EXPECT_EQ(object_attr_get(x, sym("valueof")), valueof);
  EXPECT_EQ(record(x), r);
  object_attr_setlong(x, sym("parameter_enable"), 0);
  EXPECT_EQ(record(x), r);
  EXPECT_EQ(r->bogus, 1);
  EXPECT_EQ(object_attr_get(x, sym("valueof")), nullptr);
  EXPECT_EQ(object_attr_getinvisible(x, sym("_parameter_longname")), 1);
  object_attr_setlong(x, sym("parameter_enable"), 1);
  EXPECT_EQ(r->bogus, 0);
  EXPECT_EQ(getVia(x, "parameter_longname"), "cutoff");
  EXPECT_EQ(getVia(x, "parameter_range"), "20 2000");
}

TEST_F(ParamEnable, SavedStartValues) {
  struct Case {
    const char *saved;
    double linear;
    double speedlim;
  };
  const Case cases[] = {
      {R"({"parameter_speedlim":0})", 0, 1.0},
      {R"({"parameter_mmin":0.0,"parameter_mmax":100.0,"parameter_exponent":2.0,"parameter_zelval":25.0})", 50, 1.0},
      {R"({"parameter_mmin":0.0,"parameter_mmax":100.0,"parameter_zelval":250.0})", 100, 1.0},
      {R"({"parameter_mmin":5.0,"parameter_mmax":5.0,"parameter_exponent":2.0,"parameter_zelval":7.0})", 5, 1.0},
      {R"({"parameter_mmin":0.0,"parameter_mmax":10.0,"parameter_exponent":0.0,"parameter_zelval":4.0})", 4, 1.0},
  };
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.saved);
    ParamBox *x = makeBox(false);
    t_dictionary *attrs = dictionary_new();
    t_jsonreader *reader = jsonreader_new();
    t_atom result;
    atom_setobj(&result, nullptr);
    jsonreader_parse(reader, cs.saved, &result);
    freeobject(reinterpret_cast<t_object *>(reader));
    auto *valueof = reinterpret_cast<t_dictionary *>(atom_getobj(&result));
    ASSERT_NE(valueof, nullptr);
    dictionary_appenddictionary(attrs, sym("valueof"), reinterpret_cast<t_object *>(valueof));
    object_obex_store(x, sym("saved_attribute_attributes"), reinterpret_cast<t_object *>(attrs));
    object_attr_setlong(x, sym("parameter_type_enable"), 2);
    object_attr_setlong(x, sym("parameter_enable"), 1);
    t_param_object *r = record(x);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->linear, cs.linear);
    EXPECT_DOUBLE_EQ(r->automation_value, cs.linear);
    EXPECT_DOUBLE_EQ(r->speedlim, cs.speedlim);
  }
}

TEST_F(ParamEnable, SavedEnableStateOfTheBoxBeingMade) {
  EXPECT_EQ(object_parameter_getenable_savestate(), -1);
  paramBoxClass();
  std::string json =
      R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"paramtestbox","id":"obj-1",)"
      R"("saved_object_attributes":{"parameter_enable":1}}},)"
      R"({"box":{"zelclass":"newobj","text":"paramtestbox","id":"obj-2"}}]}})";
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(p, nullptr);
  patchers_.push_back(p);
  auto *a = reinterpret_cast<ParamBox *>(jbox_get_object(jpatcher_getboxfromid(p, sym("obj-1"))));
  auto *b = reinterpret_cast<ParamBox *>(jbox_get_object(jpatcher_getboxfromid(p, sym("obj-2"))));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->savestate, 1);
  EXPECT_EQ(b->savestate, -1);
  // The saved enable state switched the first one on as the box was made.
  EXPECT_EQ(object_attr_getlong(a, sym("parameter_enable")), 1);
  EXPECT_EQ(object_attr_getlong(b, sym("parameter_enable")), 0);
  EXPECT_EQ(object_parameter_getenable_savestate(), -1);
}

TEST_F(ParamEnable, DictionaryProcessingSkipsTheDummies) {
  ParamBox *x = makeBox();
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, sym("_parameter_longname"), sym("skipped"));
  dictionary_appendsym(d, sym("annotation_name"), sym("kept"));
  object_parameter_dictionary_process(&x->ob, d);
  object_free(d);
  EXPECT_NE(record(x)->longname, sym("skipped"));
  EXPECT_EQ(record(x)->annotation_name, sym("kept"));
}

TEST_F(ParamEnable, QueriesOnAnObjectThatIsNoParameter) {
  ParamBox *x = makeBox(false);
  EXPECT_EQ(object_parameter_is_initialized(&x->ob), 0);
  EXPECT_EQ(object_parameter_get_order(&x->ob), 0);
  EXPECT_EQ(object_parameter_is_automated(&x->ob), 0);
  EXPECT_EQ(object_parameter_wants_focus(&x->ob), -1);
  EXPECT_EQ(object_parameter_current_to_initial(&x->ob), -1);
  EXPECT_EQ(class_parameter_addmethod(nullptr, nullptr, "int", 0, 0), -2);
}

TEST_F(ParamEnable, TypeRulesReachTheOwnersDummyAttributes) {
  ParamBox *x = makeBox();
  t_param_object *r = record(x);
  object_attr_setlong(r, sym("parameter_type"), zel::parameters::kFloat);
  object_attr_setlong(r, sym("parameter_modmode"), zel::parameters::kModBipolar);
  object_attr_setlong(r, sym("parameter_type"), zel::parameters::kInt);
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_getenumenabled(x, sym("_parameter_modmode"), &n, &atoms), 0);
  EXPECT_EQ(atomsText(n, atoms), "1 0 0 0 1");
  sysmem_freeptr(atoms);
  EXPECT_EQ(r->modmode, zel::parameters::kModAbsolute);
  object_attr_setlong(r, sym("parameter_type"), zel::parameters::kEnum);
  EXPECT_NE(object_attr_getdisabled(x, sym("_parameter_units")), 0);
  object_attr_setlong(r, sym("parameter_unitstyle"), zel::parameters::kUnitCustom);
  EXPECT_EQ(object_attr_getdisabled(x, sym("_parameter_units")), 0);
  object_attr_setlong(r, sym("parameter_type_enable"), 2);
  object_attr_setlong(r, sym("parameter_type"), zel::parameters::kBlob);
  for (const char *n : {"_parameter_range", "_parameter_exponent", "_parameter_steps", "_parameter_speedlim",
                        "_parameter_defer", "_parameter_unitstyle", "parameter_mappable"})
    EXPECT_NE(object_attr_getdisabled(x, sym(n)), 0) << n;
}

// ---- wrapped messages ----

TEST_F(ParamEnable, WrappedMessagesReachTheClassAndReportWhenOn) {
  ParamBox *x = makeBox(false);
  object_method_typed(x, sym("int"), 1, [] {
    static t_atom a;
    atom_setlong(&a, 7);
    return &a;
  }(), nullptr);
  EXPECT_EQ(x->ints, 1);
  EXPECT_DOUBLE_EQ(x->value, 7);
  EXPECT_EQ(record(x), nullptr);
  object_attr_setlong(x, sym("parameter_enable"), 1);
  t_param_object *r = record(x);
  t_atom a;
  atom_setlong(&a, 9);
  object_method_typed(x, sym("int"), 1, &a, nullptr);
  EXPECT_EQ(x->ints, 2);
  EXPECT_DOUBLE_EQ(r->linear, 9);
  // The pre-method doubles the float; the post-method takes the report.
  atom_setfloat(&a, 1.5);
  double before = r->linear;
  object_method_typed(x, sym("float"), 1, &a, nullptr);
  EXPECT_DOUBLE_EQ(x->value, 3.0);
  EXPECT_DOUBLE_EQ(x->posted, 3.0);
  EXPECT_DOUBLE_EQ(r->linear, before);
  // Another selector is reported with the selector first.
  r->type = zel::parameters::kBlob;
  r->invisible = zel::parameters::kStoredOnly;
  r->loaded = 1;
  atom_setlong(&a, 4);
  object_method_typed(x, sym("set"), 1, &a, nullptr);
  EXPECT_EQ(x->anythings, 1);
  EXPECT_STREQ(x->lastset, "set 4");
  // Registered unchanged: the class's own function.
  method raw = zgetfn(&x->ob, sym("raw"));
  object_method(x, sym("raw"));
  EXPECT_EQ(x->anythings, 2);
  EXPECT_NE(raw, nullptr);
}

}  // namespace
}  // namespace zel::test
