// Values between atoms, kernel dictionaries, bridge values (and their
// GVariant form) and page values.

#include <glib.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/support/scratch_kernel.h"
#include "web/bridge_values.h"
#include "web/common/BridgeValue.h"
#include "web/common/page_values.h"
#include "zel/zel.h"

using namespace zel::web;


namespace zel::web {
void PrintTo(const BridgeValue &v, std::ostream *os) { *os << CefValueToString(v); }
}  // namespace zel::web

namespace {

class Values : public testing::Test {
 protected:
  static void SetUpTestSuite() { zel::test::startKernelInScratchHome(0x21); }
};

t_atom longAtom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}

t_atomarray *arrayOf(std::initializer_list<t_atom_long> values) {
  std::vector<t_atom> atoms;
  for (t_atom_long v : values) atoms.push_back(longAtom(v));
  return atomarray_new(static_cast<long>(atoms.size()), atoms.data());
}

std::shared_ptr<BridgeList> listOf(std::initializer_list<BridgeValue> values) {
  auto l = BridgeList::create();
  for (const BridgeValue &v : values) l->append(v);
  return l;
}

}  // namespace

TEST_F(Values, AtomsBecomeAListWithItsTextForm) {
  t_dictionary *d = dictionary_new();
  dictionary_appendatomarray(d, gensym("a"), reinterpret_cast<t_object *>(arrayOf({1, 2})));
  t_atom atoms[4];
  atom_setlong(&atoms[0], 1);
  atom_setfloat(&atoms[1], 2.5);
  atom_setsym(&atoms[2], gensym("foo"));
  atom_setobj(&atoms[3], d);
  BridgeList list;
  SetListFromAtoms(4, atoms, list, 0);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.get(0), BridgeValue::integer(1));
  EXPECT_EQ(list.get(1), BridgeValue::real(2.5));
  EXPECT_EQ(list.get(2), BridgeValue::string("foo"));
  auto expected = BridgeDictionary::create();
  expected->set("a", BridgeValue::list(listOf({BridgeValue::integer(1), BridgeValue::integer(2)})));
  EXPECT_EQ(list.get(3), BridgeValue::dictionary(expected));
  EXPECT_EQ(CefListValueToString(&list), "[1, 2.500000, \"foo\", {\"a\" : [1, 2]}]");
  object_free(d);
}

TEST_F(Values, ListsGrowFromTheStartIndexAndKeepWhatHasNoCounterpart) {
  BridgeList list;
  list.set(0, BridgeValue::string("keep"));
  t_atom atoms[2];
  atom_setlong(&atoms[0], (t_atom_long{1} << 32) + 1);
  atoms[1].a_type = atomtype_nothing;
  atoms[1].a_w.w_long = 0;
  SetListFromAtoms(2, atoms, list, 2);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.get(0), BridgeValue::string("keep"));
  EXPECT_EQ(list.get(1).type(), BridgeType::Null);
  EXPECT_EQ(list.get(2), BridgeValue::integer(1));  // 2^32 + 1: its low 32 bits
  EXPECT_EQ(list.get(3).type(), BridgeType::Null);
  // Never shrinks.
  SetListFromAtoms(1, atoms, list, 0);
  EXPECT_EQ(list.size(), 4u);
}

TEST_F(Values, BridgeValuesBecomeAtoms) {
  auto emptyNested = BridgeValue::list(listOf({}));
  const struct {
    BridgeValue value;
    short type;
    t_atom_long l;
    double f;
    const char *s;
  } rows[] = {
      {BridgeValue::boolean(true), atomtype_long, 1, 0, nullptr},
      {BridgeValue::boolean(false), atomtype_long, 0, 0, nullptr},
      {BridgeValue::integer(-7), atomtype_long, -7, 0, nullptr},
      {BridgeValue::real(0.25), atomtype_float, 0, 0.25, nullptr},
      {BridgeValue::string("héllo"), atomtype_sym, 0, 0, "héllo"},
      {BridgeValue::string(""), atomtype_sym, 0, 0, ""},
      {BridgeValue::null(), atomtype_nothing, 0, 0, nullptr},
      {BridgeValue(), atomtype_nothing, 0, 0, nullptr},
      {BridgeValue::binary({1, 2}), atomtype_nothing, 0, 0, nullptr},
      {emptyNested, atomtype_nothing, 0, 0, nullptr},
  };
  for (const auto &r : rows) {
    auto l = listOf({r.value});
    t_atom a;
    atom_setlong(&a, 99);
    SetAtomFromCefListValue(*l, 0, &a);
    EXPECT_EQ(a.a_type, r.type) << CefValueToString(r.value);
    if (r.type == atomtype_long || r.type == atomtype_nothing) {
      EXPECT_EQ(a.a_w.w_long, r.l);
    }
    if (r.type == atomtype_float) {
      EXPECT_DOUBLE_EQ(a.a_w.w_float, r.f);
    }
    if (r.type == atomtype_sym) {
      EXPECT_STREQ(a.a_w.w_sym->s_name, r.s);
    }
  }
}

TEST_F(Values, NestedListsAndDictionariesBecomeOwnedObjects) {
  auto inner = BridgeDictionary::create();
  inner->set("k", BridgeValue::string("v"));
  auto l = listOf({BridgeValue::integer(1), BridgeValue::list(listOf({BridgeValue::integer(2), BridgeValue::null()})),
                   BridgeValue::dictionary(inner)});
  long count = 0;
  t_atom *atoms = nullptr;
  SetAtomsFromListOffset(*l, 1, &count, &atoms);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(atoms[0].a_type, atomtype_obj);
  EXPECT_TRUE(object_classname_compare(atoms[0].a_w.w_obj, gensym("atomarray")));
  auto *arr = reinterpret_cast<t_atomarray *>(atoms[0].a_w.w_obj);
  EXPECT_EQ(atomarray_getsize(arr), 2);
  EXPECT_EQ(atomarray_getflags(arr), 1);
  ASSERT_EQ(atoms[1].a_type, atomtype_obj);
  t_atom got;
  ASSERT_EQ(dictionary_getatom(reinterpret_cast<t_dictionary *>(atoms[1].a_w.w_obj), gensym("k"), &got), 0);
  EXPECT_EQ(got.a_w.w_sym, gensym("v"));
  FreeAtomsAndObjectsInAtoms(count, atoms);

  SetAtomsFromListOffset(*l, 3, &count, &atoms);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atoms, nullptr);
}

TEST_F(Values, ABridgeDictionaryReplacesTheKernelDictionarysContent) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("old"), 1);
  dictionary_appendlong(d, gensym("b"), 2);
  auto from = BridgeDictionary::create();
  from->set("b", BridgeValue::real(3.5));
  from->set("c", BridgeValue::string("x"));
  SetZelDictionaryFromDictionary(*from, d);
  t_atom a;
  EXPECT_NE(dictionary_getatom(d, gensym("old"), &a), 0);
  ASSERT_EQ(dictionary_getatom(d, gensym("b"), &a), 0);
  EXPECT_DOUBLE_EQ(a.a_w.w_float, 3.5);
  ASSERT_EQ(dictionary_getatom(d, gensym("c"), &a), 0);
  EXPECT_EQ(a.a_w.w_sym, gensym("x"));

  // And back, in the same order of keys.
  BridgeDictionary back;
  SetDictionaryFromZelDictionary(d, back);
  EXPECT_EQ(BridgeValue::dictionary(std::make_shared<BridgeDictionary>(back)), BridgeValue::dictionary(from));
  object_free(d);
}

TEST_F(Values, TextsBecomeAtoms) {
  const struct {
    const char *text;
    short type;
    t_atom_long l;
    double f;
    long result;
  } rows[] = {
      {"-3", atomtype_long, -3, 0, 1},
      {"-.5", atomtype_float, 0, -0.5, 1},
      {"1.2.3", atomtype_sym, 0, 0, 1},
      {"1-2", atomtype_sym, 0, 0, 1},
      {"7", atomtype_long, 7, 0, 1},
      {"x", atomtype_sym, 0, 0, 1},
      {"", atomtype_sym, 0, 0, 0},
      {"9223372036854775807", atomtype_long, INT64_MAX, 0, 1},
      {"123456789012345678901234567890", atomtype_float, 0, 123456789012345678901234567890.0, 1},
      {"-123456789012345678901234567890", atomtype_float, 0, -123456789012345678901234567890.0, 1},
      {"3.25", atomtype_float, 0, 3.25, 1},
      {"ab", atomtype_sym, 0, 0, 1},
  };
  for (const auto &r : rows) {
    t_atom a;
    EXPECT_EQ(make_atom(&a, r.text), r.result) << r.text;
    ASSERT_EQ(a.a_type, r.type) << r.text;
    if (r.type == atomtype_long) {
      EXPECT_EQ(a.a_w.w_long, r.l) << r.text;
    }
    if (r.type == atomtype_float) {
      EXPECT_DOUBLE_EQ(a.a_w.w_float, r.f) << r.text;
    }
    if (r.type == atomtype_sym) {
      EXPECT_STREQ(a.a_w.w_sym->s_name, r.text);
    }
  }
}

TEST_F(Values, ArraysLeaveAsNamedDictionariesReleasedWithTheVector) {
  auto l = listOf({BridgeValue::integer(1), BridgeValue::list(listOf({BridgeValue::integer(2), BridgeValue::integer(3)}))});
  long count = 0;
  t_atom *atoms = nullptr;
  SetAtomsFromList(*l, &count, &atoms);
  ReplaceObjectsWithNamedReferences(&count, &atoms);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(atoms[0].a_type, atomtype_long);
  EXPECT_EQ(atoms[0].a_w.w_long, 1);
  ASSERT_EQ(atoms[1].a_type, atomtype_sym);
  EXPECT_EQ(atoms[1].a_w.w_sym, gensym("dictionary"));
  ASSERT_EQ(atoms[2].a_type, atomtype_sym);
  t_symbol *name = atoms[2].a_w.w_sym;
  t_object *d = dictobj_findregistered_retain(name);
  ASSERT_NE(d, nullptr);
  t_atom a;
  ASSERT_EQ(dictionary_getatom(reinterpret_cast<t_dictionary *>(d), gensym("array"), &a), 0);
  ASSERT_EQ(a.a_type, atomtype_obj);
  long n = 0;
  t_atom *inner = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(a.a_w.w_obj), &n, &inner);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(inner[0].a_w.w_long, 2);
  EXPECT_EQ(inner[1].a_w.w_long, 3);
  dictobj_release(d);
  FreeAtomsAndObjectsInAtoms(count, atoms);
  EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
}

TEST_F(Values, ANameFromAPageReleasesNoDictionary) {
  // Someone else's registered dictionary, named by a page.
  t_dictionary *theirs = dictionary_new();
  dictionary_appendlong(theirs, gensym("n"), 5);
  t_symbol *name = gensym("someone_elses_dictionary");
  ASSERT_NE(dictobj_register(reinterpret_cast<t_object *>(theirs), &name), nullptr);
  auto l = listOf({BridgeValue::string("dictionary"), BridgeValue::string(name->s_name)});
  for (int round = 0; round < 3; ++round) {
    long count = 0;
    t_atom *atoms = nullptr;
    SetAtomsFromList(*l, &count, &atoms);
    ReplaceObjectsWithNamedReferences(&count, &atoms);
    ASSERT_EQ(count, 2);
    FreeAtomsAndObjectsInAtoms(count, atoms);
  }
  t_object *still = dictobj_findregistered_retain(name);
  ASSERT_EQ(still, reinterpret_cast<t_object *>(theirs));
  t_atom a;
  ASSERT_EQ(dictionary_getatom(theirs, gensym("n"), &a), 0);
  EXPECT_EQ(a.a_w.w_long, 5);
  dictobj_release(still);
  object_free(theirs);
}

TEST_F(Values, EveryBridgeTypeRoundTripsThroughItsGVariantForm) {
  auto d = BridgeDictionary::create();
  d->set("z", BridgeValue::integer(1));
  d->set("a", BridgeValue::list(listOf({BridgeValue::null(), BridgeValue::string("s")})));
  d->set("m", BridgeValue());
  const BridgeValue rows[] = {
      BridgeValue(),
      BridgeValue::null(),
      BridgeValue::boolean(true),
      BridgeValue::boolean(false),
      BridgeValue::integer(INT32_MIN),
      BridgeValue::real(-1.5e300),
      BridgeValue::string(""),
      BridgeValue::string("ünï \"q\""),
      BridgeValue::binary({}),
      BridgeValue::binary({0, 255, 7}),
      BridgeValue::dictionary(d),
      BridgeValue::dictionary(BridgeDictionary::create()),
      BridgeValue::list(listOf({BridgeValue::dictionary(d), BridgeValue::binary({1})})),
      BridgeValue::list(BridgeList::create()),
  };
  for (const BridgeValue &v : rows) {
    GVariant *g = g_variant_ref_sink(BridgeValueToGVariant(v));
    // Through the bytes, as between processes.
    GBytes *bytes = g_variant_get_data_as_bytes(g);
    GVariant *read = g_variant_ref_sink(g_variant_new_from_bytes(g_variant_get_type(g), bytes, FALSE));
    const BridgeValue back = BridgeValueFromGVariant(read);
    EXPECT_EQ(back, v) << CefValueToString(v) << " came back as " << CefValueToString(back);
    if (v.type() == BridgeType::Dictionary) {
      EXPECT_EQ(CefValueToString(back), CefValueToString(v));  // the key order too
    }
    g_variant_unref(read);
    g_bytes_unref(bytes);
    g_variant_unref(g);
  }
  // Anything else is invalid.
  GVariant *other = g_variant_ref_sink(g_variant_new_uint64(3));
  EXPECT_EQ(BridgeValueFromGVariant(other).type(), BridgeType::Invalid);
  g_variant_unref(other);
}

TEST_F(Values, TextForms) {
  auto d = BridgeDictionary::create();
  d->set("k", BridgeValue::null());
  d->set("j", BridgeValue::boolean(false));
  const struct {
    BridgeValue v;
    const char *text;
  } rows[] = {
      {BridgeValue(), "(invalid)"},
      {BridgeValue::null(), "null"},
      {BridgeValue::boolean(true), "true"},
      {BridgeValue::integer(-12), "-12"},
      {BridgeValue::real(1.0 / 3), "0.333333"},
      {BridgeValue::string("a\"b"), "\"a\"b\""},
      {BridgeValue::binary({1}), "(binary)"},
      {BridgeValue::dictionary(d), "{\"k\" : null, \"j\" : false}"},
      {BridgeValue::list(BridgeList::create()), "[]"},
  };
  for (const auto &r : rows) EXPECT_EQ(CefValueToString(r.v), r.text);
}

// ---- page values, in a JavaScriptCore context of the test's own

class PageValues : public testing::Test {
 protected:
  void SetUp() override { context_ = jsc_context_new(); }
  void TearDown() override { g_object_unref(context_); }
  BridgeValue fromScript(const char *script, PageValueCuts *cuts = nullptr) {
    JSCValue *v = jsc_context_evaluate(context_, script, -1);
    BridgeValue b = CefV8ValueToCefValue(v, cuts);
    g_object_unref(v);
    return b;
  }
  JSCContext *context_ = nullptr;
};

TEST_F(PageValues, PageValuesBecomeBridgeValues) {
  auto obj = BridgeDictionary::create();
  obj->set("a", BridgeValue::integer(1));
  obj->set("b", BridgeValue::string("x"));
  const struct {
    const char *script;
    BridgeValue expected;
  } rows[] = {
      {"new Date(0)", BridgeValue::null()},
      {"null", BridgeValue::null()},
      {"undefined", BridgeValue::null()},
      {"true", BridgeValue::boolean(true)},
      {"3.0", BridgeValue::integer(3)},
      {"3.5", BridgeValue::real(3.5)},
      {"-2147483648", BridgeValue::integer(INT32_MIN)},
      {"3000000000", BridgeValue::real(3000000000.0)},
      {"'text'", BridgeValue::string("text")},
      {"({a: 1, b: 'x'})", BridgeValue::dictionary(obj)},
      {"[3, [], 'y']", BridgeValue::list(listOf({BridgeValue::integer(3), BridgeValue::list(BridgeList::create()),
                                                 BridgeValue::string("y")}))},
      {"new Uint8Array(4)", BridgeValue::null()},
      {"new ArrayBuffer(8)", BridgeValue::null()},
  };
  for (const auto &r : rows) {
    const BridgeValue got = fromScript(r.script);
    EXPECT_EQ(got, r.expected) << r.script << " gave " << CefValueToString(got);
  }
}

TEST_F(PageValues, BridgeValuesBecomePageValues) {
  auto d = BridgeDictionary::create();
  d->set("n", BridgeValue::integer(4));
  d->set("l", BridgeValue::list(listOf({BridgeValue::real(0.5), BridgeValue::binary({1}), BridgeValue()})));
  JSCValue *page = CefValueToCefV8Value(context_, BridgeValue::dictionary(d));
  ASSERT_NE(page, nullptr);
  jsc_context_set_value(context_, "v", page);
  JSCValue *text = jsc_context_evaluate(context_, "JSON.stringify(v)", -1);
  gchar *s = jsc_value_to_string(text);
  EXPECT_STREQ(s, "{\"n\":4,\"l\":[0.5,null,null]}");
  g_free(s);
  g_object_unref(text);
  // And back unchanged but for the values with no page form.
  auto back = BridgeDictionary::create();
  back->set("n", BridgeValue::integer(4));
  back->set("l", BridgeValue::list(listOf({BridgeValue::real(0.5), BridgeValue::null(), BridgeValue::null()})));
  EXPECT_EQ(CefV8ValueToCefValue(page), BridgeValue::dictionary(back));
  g_object_unref(page);
}

TEST_F(PageValues, DeepAndCyclicPartsBecomeNull) {
  PageValueCuts cuts;
  const BridgeValue deep = fromScript("let a = []; for (let i = 0; i < 100000; ++i) a = [a]; a", &cuts);
  EXPECT_EQ(cuts.count, 1);
  int depth = 0;
  BridgeValue v = deep;
  while (v.type() == BridgeType::List) {
    ++depth;
    v = v.getList()->get(0);
  }
  EXPECT_EQ(depth, kMaxPageValueDepth);
  EXPECT_EQ(v.type(), BridgeType::Null);

  PageValueCuts cyclic;
  const BridgeValue self = fromScript("let o = {n: 1}; o.me = o; o.again = o; o", &cyclic);
  EXPECT_EQ(cyclic.count, 2);
  ASSERT_EQ(self.type(), BridgeType::Dictionary);
  EXPECT_EQ(self.getDictionary()->get("n"), BridgeValue::integer(1));
  EXPECT_EQ(self.getDictionary()->get("me").type(), BridgeType::Null);

  // The same object twice side by side is no cycle.
  const BridgeValue twice = fromScript("let s = {k: 2}; [s, s]");
  ASSERT_EQ(twice.type(), BridgeType::List);
  EXPECT_EQ(twice.getList()->get(1).type(), BridgeType::Dictionary);
}
