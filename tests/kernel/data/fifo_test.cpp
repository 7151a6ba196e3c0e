/*
 * Exercises a bounded history of symbols, kept newest first. The tests fill it one symbol at a
 * time or from an atom array, then read the order back through held. The limit given to fifo_new
 * decides when the oldest symbol falls out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

class Fifo : public KernelTest {};

// The atoms arrive in a block that is freed here once the names are copied. Both variables need
// their start values, because an empty history leaves them untouched.
std::vector<std::string> held(t_fifo *x) {
  long n = 0;
  t_atom *atoms = nullptr;
  fifo_symbols_toatoms_newestfirst(x, &n, &atoms);
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) out.push_back(atoms[i].a_w.w_sym->s_name);
  sysmem_freeptr(atoms);
  return out;
}

using Names = std::vector<std::string>;

TEST_F(Fifo, KeepsTheNewestWithoutDuplicates) {
  t_fifo *x = fifo_new(3);
  EXPECT_EQ(object_classname(x), gensym("fifo"));
  for (const char *s : {"a", "b", "c"}) EXPECT_EQ(fifo_add_unique(x, gensym(s)), nullptr);
  EXPECT_EQ(fifo_add_unique(x, gensym("d")), gensym("a")) << "the oldest is dropped past the limit";
  EXPECT_EQ(held(x), (Names{"d", "c", "b"}));
  // Adding a symbol already held moves it to the front and drops nothing, so the result is null
  // and the count stays at 3.
  EXPECT_EQ(fifo_add_unique(x, gensym("c")), nullptr);
  EXPECT_EQ(held(x), (Names{"c", "d", "b"}));
  EXPECT_EQ(fifo_add_unique(x, gensym("c")), nullptr);
  EXPECT_EQ(held(x), (Names{"c", "d", "b"})) << "the newest again changes nothing";
  EXPECT_EQ(fifo_contains(x, gensym("d")), 1);
  EXPECT_EQ(fifo_contains(x, gensym("a")), 0);
  EXPECT_EQ(fifo_getitemcount(x), 3);
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Fifo, LoadingFromAtoms) {
  t_atom atoms[3];
  const char *names[3] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    atoms[i].a_type = atomtype_sym;
    atoms[i].a_w.w_sym = gensym(names[i]);
  }
  // With flags 0 the first atom ends up newest; flag 4 reverses this, so the last atom does.
  struct Row {
    long flags;
    Names expected;
  } rows[] = {{0, {"x", "y", "z"}}, {4, {"z", "y", "x"}}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.flags);
    t_fifo *x = fifo_new(10);
    fifo_symbols_fromatoms(x, 3, atoms, r.flags);
    EXPECT_EQ(held(x), r.expected);
    freeobject(reinterpret_cast<t_object *>(x));
  }

  t_fifo *dup = fifo_new(10);
  fifo_symbols_fromatoms(dup, 3, atoms, 0);
  fifo_symbols_fromatoms(dup, 3, atoms, 0);
  EXPECT_EQ(fifo_getitemcount(dup), 6) << "without flag 2 duplicates are added";
  freeobject(reinterpret_cast<t_object *>(dup));
  t_fifo *unique = fifo_new(10);
  fifo_symbols_fromatoms(unique, 3, atoms, 2);
  fifo_symbols_fromatoms(unique, 3, atoms, 2);
  EXPECT_EQ(held(unique), (Names{"x", "y", "z"}));
  freeobject(reinterpret_cast<t_object *>(unique));
  // With room for two of three atoms, the first two stay and "z" is lost, because the front of the
  // array counts as newest.
  t_fifo *small = fifo_new(2);
  fifo_symbols_fromatoms(small, 3, atoms, 0);
  EXPECT_EQ(held(small), (Names{"x", "y"}));
  freeobject(reinterpret_cast<t_object *>(small));
}

// The count and the pointer keep what the caller put in, so a caller must set both beforehand to
// recognise an empty history.
TEST_F(Fifo, AnEmptyHistoryLeavesTheCallersAtomsAlone) {
  t_fifo *x = fifo_new(3);
  long n = 7;
  t_atom mine;
  t_atom *atoms = &mine;
  EXPECT_EQ(fifo_symbols_toatoms_newestfirst(x, &n, &atoms), KERR_NONE);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(atoms, &mine);
  fifo_symbols_fromatoms(x, 0, nullptr, 0);
  EXPECT_EQ(fifo_getitemcount(x), 0);
  EXPECT_EQ(fifo_getitemcount(nullptr), 0);
  freeobject(reinterpret_cast<t_object *>(x));
}

}  // namespace
