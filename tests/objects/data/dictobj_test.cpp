// Dictionaries by name: the registry, conversions, type names, atom
// safety, sending and validation.

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/objects/data/data_testing.h"

namespace zel::test {
namespace {

using Dictobj = DataTest;

t_dictionary *dictOf(const char *json) {
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(dictionary_deserializeblob(d, 0, json), KERR_NONE);
  return d;
}

// A kernel outlet with a listener on it.
struct Out {
  explicit Out(t_object *owner) : outlet(outlet_new(owner, nullptr)), listener(owner, 0) {}
  void *outlet;
  Listener listener;
};

TEST_F(Dictobj, RegisterMakesAFreshNameAndAnswersTheHolder) {
  t_dictionary *a = dictionary_new();
  t_symbol *name = gensym("");
  ASSERT_EQ(dictobj_register((t_object *)a, &name), (t_object *)a);
  EXPECT_TRUE(symbol_is_unique(name));
  t_dictionary *b = dictionary_new();
  t_symbol *same = name;
  EXPECT_EQ(dictobj_register((t_object *)b, &same), (t_object *)a);  // b is freed
  EXPECT_EQ(dictobj_namefromptr((t_object *)a), name);
  dictobj_release((t_object *)a);
  EXPECT_EQ(dictobj_findregistered_retain(name), (t_object *)a);
  dictobj_release((t_object *)a);
  dictobj_release((t_object *)a);
  EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
}

TEST_F(Dictobj, ConvertAtomsTakesPairsAsCopies) {
  t_dictionary *d = dictOf("{\"k\": 1}");
  t_symbol *name = gensym("conv_d");
  dictobj_register((t_object *)d, &name);
  std::vector<t_atom> in = atoms("dictionary conv_d 5");
  t_atom out[3];
  ASSERT_EQ(dictobj_convertatoms2((long)in.size(), in.data(), out), 2);
  auto *copy = (t_dictionary *)atom_getobj(&out[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, d);
  EXPECT_EQ(dictionary_compare(copy, d, 0), 0);
  EXPECT_EQ(out[1].a_w.w_long, 5);
  freeobject((t_object *)copy);
  EXPECT_EQ(dictobj_convertatoms((long)in.size(), in.data(), 0, out), 3);
  freeobject((t_object *)d);
}

TEST_F(Dictobj, TypeNamesAndSafety) {
  t_atomarray *array = atomarray_new(0, nullptr);
  t_dictionary *d = dictionary_new();
  t_string *s = string_new("t");
  t_atom a[5];
  a[0].a_type = atomtype_nothing;
  atom_setlong(&a[1], 1);
  atom_setfloat(&a[2], 1.5);
  atom_setsym(&a[3], gensym("x"));
  atom_setobj(&a[4], array);
  const char *names[] = {"null", "int", "float", "symbol", "array"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dictobj_atomtotype(&a[i]), gensym(names[i])) << i;
  struct Case {
    void *o;
    const char *name;
  } cases[] = {{d, "dictionary_object"}, {array, "atomarray_object"}, {s, "string_object"}};
  for (const Case &c : cases) {
    t_atom x;
    atom_setobj(&x, c.o);
    dictobj_atom_safety(&x);
    EXPECT_EQ(x.a_w.w_sym, gensym(c.name));
    freeobject((t_object *)c.o);
  }
}

// Names a fresh dictionary with the allocation after `skip` failing; true
// when the naming reported a failed single symbol.
bool nameWithFailure(TestConsole &console, int skip) {
  t_dictionary *d = dictionary_new();
  t_atom x;
  atom_setobj(&x, d);
  console.take();
  zel::sysmem::failAllocationAfter(skip);
  long r = dictobj_atom_safety_flags_regob(&x, 1);
  zel::sysmem::failAllocationAfter(-1);
  EXPECT_EQ(x.a_type, atomtype_sym);
  t_symbol *space = nullptr, *name = nullptr;
  const bool registered = object_findregisteredbyptr(&space, &name, d) == 0;
  // Named, or refused with the empty symbol when not even a fresh name
  // could be made.
  if (r != 0) {
    EXPECT_EQ(r, 1) << skip;
    EXPECT_FALSE(registered) << skip;
    EXPECT_EQ(x.a_w.w_sym, gensym("")) << skip;
  }
  bool reported = false;
  for (const ConsoleLine &l : console.take())
    if (l.text.find("could not create registered object single symbol for u") != std::string::npos) {
      reported = true;
      EXPECT_EQ(std::string(x.a_w.w_sym->s_name).rfind("obj:dictionary:u", 0), 0u);
    }
  // A registration holds the dictionary once more; a failed one does not,
  // and a second free would reach freed memory.
  freeobject((t_object *)d);
  if (registered) freeobject((t_object *)d);
  return reported;
}

TEST_F(Dictobj, ANamingThatFailsIsReported) {
  bool reported = false;
  for (int skip = 0; skip < 40; ++skip) reported |= nameWithFailure(console_, skip);
  EXPECT_TRUE(reported);
}

// The symbol table takes a new block every so many names; a failure just
// there left the fresh name null. Every naming shifts the table's fill, so
// the early failure points are tried at every fill of a block.
TEST_F(Dictobj, ANamingSurvivesTheSymbolTableRunningOutAtAnyFill) {
  for (int round = 0; round < 400; ++round)
    for (int skip = 0; skip < 3; ++skip) nameWithFailure(console_, skip);
}

TEST_F(Dictobj, OneUnregisteredDictionaryIsSentByAFreshName) {
  t_object *owner = make("array");
  Out out(owner);
  t_dictionary *d = dictionary_new();
  t_atom a;
  atom_setobj(&a, d);
  dictobj_outlet_atoms_prefix_ext(out.outlet, nullptr, 1, &a, 0);
  dictobj_outlet_atoms_prefix_ext(out.outlet, nullptr, 1, &a, 0);
  auto heard = out.listener.take();
  ASSERT_EQ(heard.size(), 2u);
  t_symbol *name = dictobj_namefromptr((t_object *)d);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(heard[0], std::string("dictionary ") + name->s_name);
  EXPECT_EQ(heard[1], heard[0]);
  freeobject((t_object *)d);
}

TEST_F(Dictobj, Validation) {
  struct Case {
    const char *schema, *candidate;
    long expected;
  } cases[] = {
      {"{\"k\": \"*\"}", "{\"k\": [1, 2]}", 1},      {"{\"k\": \"*\"}", "{\"j\": 1}", 0},
      {"{\"k\": 1}", "{\"k\": 1, \"extra\": 2}", 1}, {"{\"k\": [1, 2]}", "{\"k\": 1}", 0},
      {"{\"k\": \"a\"}", "{\"k\": \"a\"}", 1},       {"{\"k\": {\"n\": 1}}", "{\"k\": {\"n\": 1}}", 1},
      {"{\"k\": {\"n\": 1}}", "{\"k\": {\"n\": 2}}", 0}, {"{\"k\": 1}", "{\"k\": 1.0}", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.schema) + " / " + c.candidate);
    t_dictionary *s = dictOf(c.schema), *k = dictOf(c.candidate);
    EXPECT_EQ(dictobj_validate(s, k), c.expected);
    freeobject((t_object *)s);
    freeobject((t_object *)k);
  }
  EXPECT_EQ(dictobj_validate(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace zel::test
