#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/dictionary_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/data/dictionary_testing.h"

namespace {

using namespace zel::test;

class DictionaryCompare : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    other_ = dictionary_new();
  }
  void TearDown() override {
    freeobject(reinterpret_cast<t_object *>(other_));
    DictionaryTest::TearDown();
  }
  long compare(long unordered = 0) { return dictionary_compare(d_, other_, unordered); }

  t_dictionary *other_ = nullptr;
};

// Two keys whose symbols share a slot of a default table, and two that don't.
std::vector<t_symbol *> keysBySlot(bool sameSlot) {
  std::vector<t_symbol *> found;
  t_symbol *first = gensym("slotkey0");
  found.push_back(first);
  for (int i = 1; found.size() < 2; ++i) {
    t_symbol *s = gensym(("slotkey" + std::to_string(i)).c_str());
    bool shares = (uintptr_t)s % 59 == (uintptr_t)first % 59;
    if (shares == sameSlot) found.push_back(s);
  }
  return found;
}

TEST_F(DictionaryCompare, InsertionOrderMattersOnlyWithinASlot) {
  std::vector<t_symbol *> apart = keysBySlot(false);
  dictionary_appendlong(d_, apart[0], 1);
  dictionary_appendlong(d_, apart[1], 2);
  dictionary_appendlong(other_, apart[1], 2);
  dictionary_appendlong(other_, apart[0], 1);
  EXPECT_EQ(compare(), 0);

  dictionary_clear(d_);
  dictionary_clear(other_);
  std::vector<t_symbol *> together = keysBySlot(true);
  dictionary_appendlong(d_, together[0], 1);
  dictionary_appendlong(d_, together[1], 2);
  dictionary_appendlong(other_, together[1], 2);
  dictionary_appendlong(other_, together[0], 1);
  EXPECT_EQ(compare(), 1);
}

TEST_F(DictionaryCompare, ValuesMatchByTypeAndValue) {
  struct Case {
    const char *what;
    t_atom a, b;
    long expected;
  } cases[] = {
      {"close floats", F(1.0), F(1.0000001), 0},
      {"far floats", F(1.0), F(1.00001), 1},
      {"zero and 1e-300", F(0.0), F(1e-300), 1},
      {"zero and 1e-320", F(0.0), F(1e-320), 0},
      {"integer and float", L(1), F(1.0), 1},
      {"equal integers", L(-4), L(-4), 0},
      {"different integers", L(4), L(5), 1},
      {"same symbol", S("x"), S("x"), 0},
      {"different symbols", S("x"), S("y"), 1},
      {"nothing atoms", T(atomtype_nothing), T(atomtype_nothing), 1},
      {"separators", T(atomtype_semi), T(atomtype_semi), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dictionary_appendatom(d_, key("v"), &c.a);
    dictionary_appendatom(other_, key("v"), &c.b);
    EXPECT_EQ(compare(), c.expected);
  }
}

TEST_F(DictionaryCompare, DifferentKeysOrCountsDiffer) {
  EXPECT_EQ(compare(), 0) << "two empty dictionaries are equivalent";
  dictionary_appendlong(d_, key("a"), 1);
  EXPECT_EQ(compare(), 1);
  dictionary_appendlong(other_, key("b"), 1);
  EXPECT_EQ(compare(), 1);
}

TEST_F(DictionaryCompare, ArraysMatchInOrderUnlessUnordered) {
  t_atom forward[3] = {L(1), L(2), L(3)}, backward[3] = {L(3), L(2), L(1)};
  dictionary_appendatoms(d_, key("list"), 3, forward);
  dictionary_appendatoms(other_, key("list"), 3, backward);
  EXPECT_EQ(compare(0), 1);
  EXPECT_EQ(compare(1), 0);

  t_atom one[3] = {L(1), L(1), L(2)}, two[3] = {L(1), L(2), L(2)};
  dictionary_appendatoms(d_, key("list"), 3, one);
  dictionary_appendatoms(other_, key("list"), 3, two);
  EXPECT_EQ(compare(1), 1) << "each atom matches once";
}

TEST_F(DictionaryCompare, ListsAreComparedInFullPastADictionary) {
  t_atom a[3] = {objAtom(subWith(1)), L(2), L(3)};
  t_atom b[3] = {objAtom(subWith(1)), L(2), L(4)};
  dictionary_appendatoms(d_, key("mixed"), 3, a);
  dictionary_appendatoms(other_, key("mixed"), 3, b);
  EXPECT_EQ(compare(), 1);
  dictionary_appendlong(other_, key("mixed"), 0);
  t_atom c[3] = {objAtom(subWith(1)), L(2), L(3)};
  dictionary_appendatoms(other_, key("mixed"), 3, c);
  EXPECT_EQ(compare(), 0);
}

TEST_F(DictionaryCompare, NestedValuesCompareRecursively) {
  dictionary_appenddictionary(d_, key("sub"), reinterpret_cast<t_object *>(subWith(1)));
  dictionary_appenddictionary(other_, key("sub"), reinterpret_cast<t_object *>(subWith(1)));
  EXPECT_EQ(compare(), 0);
  dictionary_appenddictionary(other_, key("sub"), reinterpret_cast<t_object *>(subWith(2)));
  EXPECT_EQ(compare(), 1);

  // The unordered switch reaches arrays inside nested dictionaries.
  t_dictionary *x = dictionary_new(), *y = dictionary_new();
  t_atom fw[2] = {S("p"), S("q")}, bw[2] = {S("q"), S("p")};
  dictionary_appendatoms(x, key("l"), 2, fw);
  dictionary_appendatoms(y, key("l"), 2, bw);
  dictionary_appenddictionary(d_, key("sub"), reinterpret_cast<t_object *>(x));
  dictionary_appenddictionary(other_, key("sub"), reinterpret_cast<t_object *>(y));
  EXPECT_EQ(compare(0), 1);
  EXPECT_EQ(compare(1), 0);
}

TEST_F(DictionaryCompare, TextsMatchSymbolsOfTheSameText) {
  dictionary_appendstring(d_, key("t"), "hello");
  dictionary_appendsym(other_, key("t"), gensym("hello"));
  EXPECT_EQ(compare(), 0);
  // The comparison's converting read left a symbol behind.
  t_atom a;
  dictionary_getatom_unchanged(d_, key("t"), &a);
  EXPECT_EQ(a.a_type, atomtype_sym);
  EXPECT_EQ(dictionary_getentrycount(d_), 1);
}

TEST_F(DictionaryCompare, ObjectAtomsMatchByClassAndContent) {
  t_string *s1 = string_new("abc"), *s2 = string_new("abc"), *s3 = string_new("abd");
  t_atom a1 = objAtom(s1), a2 = objAtom(s2), a3 = objAtom(s3);
  EXPECT_EQ(dictionary_atoms_compare_objatom(&a1, &a2, 0), 0);
  EXPECT_EQ(dictionary_atoms_compare_objatom(&a1, &a3, 0), 1);

  Counted *c1 = newCounted(), *c2 = newCounted();
  t_atom o1 = objAtom(ob(c1)), o2 = objAtom(ob(c2));
  EXPECT_EQ(dictionary_atoms_compare_objatom(&o1, &o2, 0), 0) << "other classes match";
  EXPECT_EQ(dictionary_atoms_compare_objatom(&o1, &a1, 0), 1) << "classes differ";

  t_atom none = objAtom(nullptr), number = L(1);
  EXPECT_EQ(dictionary_atoms_compare_objatom(&o1, &none, 0), 1);
  EXPECT_EQ(dictionary_atoms_compare_objatom(&none, &none, 0), 0);
  EXPECT_EQ(dictionary_atoms_compare_objatom(&o1, &number, 0), 1);
  EXPECT_EQ(dictionary_atoms_compare_objatom(&none, &number, 0), 0);
  for (t_object *o : {ob(c1), ob(c2)}) freeobject(o);
  for (t_string *s : {s1, s2, s3}) freeobject(reinterpret_cast<t_object *>(s));
}

TEST_F(DictionaryCompare, UnorderedListsOfMixedTypes) {
  t_atom a[4] = {L(1), F(2.5), S("s"), L(1)};
  t_atom b[4] = {S("s"), L(1), L(1), F(2.5000000001)};
  EXPECT_EQ(dictionary_atoms_compare_unordered(4, a, 4, b), 0);
  EXPECT_EQ(dictionary_atoms_compare(4, a, 4, b, 0), 1);
  EXPECT_EQ(dictionary_atoms_compare_unordered(3, a, 4, b), 1);
  EXPECT_EQ(dictionary_atoms_compare_unordered(0, nullptr, 0, nullptr), 0);
}

TEST_F(DictionaryCompare, UnorderedComparisonWithoutMemoryReportsNoMatch) {
  t_atom a[2] = {L(1), L(2)};
  zel::sysmem::failNextAllocations(1);
  long result = dictionary_atoms_compare_unordered(2, a, 2, a);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(result, 1);
}

TEST_F(DictionaryCompare, TheDictionaryClassAnswersCompare) {
  dictionary_appendlong(d_, key("a"), 1);
  dictionary_appendlong(other_, key("a"), 1);
  auto result = (long)(t_ptr_int)object_method(reinterpret_cast<t_object *>(d_), gensym("compare"), other_, (void *)0);
  EXPECT_EQ(result, 0);
}

}  // namespace
