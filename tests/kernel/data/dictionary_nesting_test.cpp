// Containers nested far deeper than any document: built in code, they are
// freed without running out of stack, and the walks over them (copy,
// compare, print) refuse past the JSON depth with an error instead of
// crashing; a nesting within the limit is walked as before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/nesting_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "tests/kernel/core/objcore_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::ConsoleLine;

constexpr long kVeryDeep = 100000;

t_object *ob(void *x) { return static_cast<t_object *>(x); }

// A dictionary holding a dictionary under "in", `levels` deep; the innermost
// holds n = 1.
t_dictionary *nestedDictionaries(long levels) {
  t_dictionary *inner = dictionary_new();
  dictionary_appendlong(inner, gensym("n"), 1);
  for (long i = 1; i < levels; ++i) {
    t_dictionary *outer = dictionary_new();
    dictionary_appendlong(outer, gensym("level"), i);
    EXPECT_EQ(dictionary_appenddictionary(outer, gensym("in"), ob(inner)), 0);
    inner = outer;
  }
  return inner;
}

// Dictionaries and atom arrays in turn: each array holds a number and the
// next dictionary.
t_dictionary *alternating(long levels) {
  t_dictionary *inner = dictionary_new();
  for (long i = 1; i < levels; ++i) {
    t_atom pair[2];
    atom_setlong(&pair[0], i);
    atom_setobj(&pair[1], inner);
    t_dictionary *outer = dictionary_new();
    EXPECT_EQ(dictionary_appendatoms(outer, gensym("list"), 2, pair), 0);
    inner = outer;
  }
  return inner;
}

// An atom array holding an atom array, `levels` deep.
t_atomarray *nestedArrays(long levels) {
  t_atomarray *inner = atomarray_new(0, nullptr);
  for (long i = 1; i < levels; ++i) {
    t_atom a;
    atom_setobj(&a, inner);
    t_atomarray *outer = atomarray_new(1, &a);
    atomarray_flags(outer, ATOMARRAY_FLAG_FREECHILDREN);
    inner = outer;
  }
  return inner;
}

class Nesting : public zel::test::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    string_initclass();
    console_.take();
  }
  // The console errors so far, forgotten.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console_.take())
      if (l.kind == 1) out.push_back(l.text);
    return out;
  }
  zel::test::TestConsole console_;
};

TEST_F(Nesting, VeryDeepContainersAreFreed) {
  struct Case {
    const char *what;
    t_object *(*make)();
  };
  const Case cases[] = {
      {"dictionaries", [] { return ob(nestedDictionaries(kVeryDeep)); }},
      {"dictionaries and arrays in turn", [] { return ob(alternating(kVeryDeep)); }},
      {"arrays", [] { return ob(nestedArrays(kVeryDeep)); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *top = c.make();
    ASSERT_NE(top, nullptr);
    freeobject(top);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(Nesting, CopyingAVeryDeepDictionaryIsRefusedWithAnError) {
  t_dictionary *deep = nestedDictionaries(kVeryDeep);
  EXPECT_EQ(dictionary_clone(deep), nullptr);
  std::vector<std::string> said = errors();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "dictionary: nested deeper than 512 levels, not copied");

  // Into an existing dictionary: it is left empty, not half filled.
  t_dictionary *target = dictionary_new();
  dictionary_appendlong(target, gensym("old"), 1);
  EXPECT_EQ(dictionary_clone_to_existing(deep, target), -1);
  EXPECT_EQ(dictionary_getentrycount(target), 0);
  EXPECT_EQ(dictionary_copy_to_existing(deep, target), -1);
  EXPECT_EQ(errors().size(), 2u);
  freeobject(ob(target));
  freeobject(ob(deep));
}

TEST_F(Nesting, CopyingVeryDeepArraysIsRefusedWithAnError) {
  t_atomarray *deep = nestedArrays(kVeryDeep);
  EXPECT_EQ(atomarray_clone(deep), nullptr);
  std::vector<std::string> said = errors();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "atomarray: nested deeper than 512 levels, not copied");
  freeobject(ob(deep));
}

TEST_F(Nesting, PrintingAndComparingAVeryDeepDictionaryIsRefusedWithAnError) {
  t_dictionary *deep = nestedDictionaries(kVeryDeep);
  t_dictionary *again = nestedDictionaries(kVeryDeep);
  char *text = nullptr;
  EXPECT_EQ(dictionary_stringify(deep, &text), -1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(errors(), std::vector<std::string>{"dictionary_stringify: nested deeper than 512 levels"});

  dictionary_dump(deep, 1, 0);
  EXPECT_EQ(errors(), std::vector<std::string>{"dictionary_dump: nested deeper than 512 levels"});

  EXPECT_EQ(dictionary_compare(deep, again, 0), 1);
  EXPECT_EQ(errors(),
            std::vector<std::string>{"dictionary_compare: nested deeper than 512 levels, taken as different"});
  freeobject(ob(again));
  freeobject(ob(deep));
}

TEST_F(Nesting, NestingWithinTheLimitIsCopiedComparedAndPrinted) {
  const long levels = zel::nesting::kMaxDepth - 12;
  t_dictionary *deep = nestedDictionaries(levels);
  t_dictionary *copy = dictionary_clone(deep);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dictionary_compare(deep, copy, 0), 0);
  // The copy is whole: its innermost value is there.
  t_dictionary *at = copy;
  for (long i = 1; i < levels; ++i) {
    t_object *in = nullptr;
    ASSERT_EQ(dictionary_getdictionary(at, gensym("in"), &in), 0) << "level " << i;
    at = reinterpret_cast<t_dictionary *>(in);
  }
  t_atom_long n = 0;
  EXPECT_EQ(dictionary_getlong(at, gensym("n"), &n), 0);
  EXPECT_EQ(n, 1);
  char *text = nullptr;
  ASSERT_EQ(dictionary_stringify(copy, &text), 0);
  EXPECT_NE(std::string(text).find(std::string(3 * (levels - 1), ' ') + "n: 1"), std::string::npos);
  sysmem_freeptr(text);

  t_dictionary *alt = alternating(levels / 2);
  t_dictionary *altCopy = dictionary_clone(alt);
  ASSERT_NE(altCopy, nullptr);
  EXPECT_EQ(dictionary_compare(alt, altCopy, 0), 0);
  EXPECT_TRUE(errors().empty());
  for (t_dictionary *d : {deep, copy, alt, altCopy}) freeobject(ob(d));
}

}  // namespace
