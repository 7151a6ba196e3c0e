// dictionary_appendatoms_flags with dictflag_clone: atoms without objects
// are stored as given, objects among them as clones the dictionary owns,
// and the caller's atoms and objects stay the caller's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/data/dictionary_testing.h"

namespace {

using namespace zel::test;

using DictionaryCloneAtoms = DictionaryTest;

TEST_F(DictionaryCloneAtoms, StoresPlainAtomsAsGivenAndObjectsAsClones) {
  struct Case {
    const char *name;
    bool withObject;
  };
  const Case cases[] = {{"numbers and symbols", false}, {"an object among them", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Counted *held = c.withObject ? newCounted() : nullptr;
    std::vector<t_atom> given(4);
    atom_setlong(&given[0], 7);
    atom_setfloat(&given[1], 2.5);
    atom_setsym(&given[2], gensym("word"));
    if (held)
      atom_setobj(&given[3], ob(held));
    else
      atom_setlong(&given[3], -1);
    const std::vector<t_atom> before = given;
    ASSERT_EQ(dictionary_appendatoms_flags(d_, key("list"), 4, given.data(), dictflag_clone), KERR_NONE);

    long n = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d_, key("list"), &n, &av), KERR_NONE);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(atom_getlong(av), 7);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 2.5);
    EXPECT_EQ(atom_getsym(av + 2), gensym("word"));
    long cloneId = 0;
    if (held) {
      ASSERT_EQ(av[3].a_type, atomtype_obj);
      Counted *stored = asCounted(av[3].a_w.w_obj);
      EXPECT_NE(stored, held);
      EXPECT_EQ(stored->clonedFrom, held->id);
      cloneId = stored->id;
    } else {
      EXPECT_EQ(atom_getlong(av + 3), -1);
    }
    for (size_t i = 0; i < given.size(); ++i) {
      EXPECT_EQ(given[i].a_type, before[i].a_type) << i;
      EXPECT_EQ(given[i].a_w.w_long, before[i].a_w.w_long) << i;
    }

    // Replacing the entry frees the clone, never the caller's object.
    dictionary_appendlong(d_, key("list"), 0);
    if (held) {
      EXPECT_EQ(freesOf(cloneId), 1);
      EXPECT_EQ(freesOf(held), 0);
      freeobject(ob(held));
      EXPECT_EQ(freesOf(held), 1);
    }
  }
}

}  // namespace
