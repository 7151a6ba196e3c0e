/*
 * Exercises the atom array from its storage to its text forms: growth, ownership of objects,
 * copying, locking, and calls through its class. Many tests look into the count, capacity, atoms
 * and lock fields directly, since the point is often what happened to the block. Ownership hangs
 * on ATOMARRAY_FLAG_FREECHILDREN and is checked with counted objects, whose frees can be read
 * back; a test frees by hand whatever an array has let go. Allocation failures are injected with
 * failNextAllocations, which is set back to 0 right after the call under test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/atomarray_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "tests/support/log_capture.h"

namespace {

using namespace zel::test;

class Atomarray : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
  }
};

t_object *asObject(t_atomarray *x) { return reinterpret_cast<t_object *>(x); }

// Reads the integer word of each atom without looking at its tag, and takes no lock. It suits
// arrays of integers that no other thread is changing.
std::vector<t_atom_long> longs(t_atomarray *x) {
  std::vector<t_atom_long> out;
  for (t_atom_long i = 0; i < x->count; ++i) out.push_back(x->atoms[i].a_w.w_long);
  return out;
}

// The array gets its own copy of the atoms, so the local vector may go away. It starts with no
// flags and with no spare capacity.
t_atomarray *numbers(std::initializer_list<t_atom_long> values) {
  std::vector<t_atom> atoms;
  for (t_atom_long v : values) atoms.push_back(L(v));
  return atomarray_new((long)atoms.size(), atoms.data());
}

TEST_F(Atomarray, NewCopiesOrFillsWithIntegerZeros) {
  t_atomarray *zeros = atomarray_new(3, nullptr);
  ASSERT_EQ(atomarray_getsize(zeros), 3);
  EXPECT_EQ(zeros->capacity, 3u);
  EXPECT_EQ(atomarray_getflags(zeros), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(zeros->atoms[i].a_type, atomtype_long);
    EXPECT_EQ(zeros->atoms[i].a_w.w_long, 0);
  }
  t_atom src[2] = {S("a"), F(1.5)};
  t_atomarray *copy = atomarray_new(2, src);
  // The atoms are copied into a block of the array's own, so src may live on the stack.
  EXPECT_NE(copy->atoms, src);
  EXPECT_EQ(copy->atoms[0].a_w.w_sym, gensym("a"));
  EXPECT_DOUBLE_EQ(copy->atoms[1].a_w.w_float, 1.5);
  t_atomarray *empty = atomarray_new(0, nullptr);
  // An empty array has no block at all, so atoms is null until something is added.
  EXPECT_EQ(empty->atoms, nullptr);
  EXPECT_EQ(empty->capacity, 0u);

  // No block of this size can be had, yet the object itself is still made, just without atoms.
  t_atomarray *starved = atomarray_new(LONG_MAX, nullptr);
  ASSERT_NE(starved, nullptr);
  EXPECT_EQ(atomarray_getsize(starved), 0) << "no block gives an empty array";
  for (t_atomarray *x : {zeros, copy, empty, starved}) freeobject(asObject(x));
}

TEST_F(Atomarray, GrowsByDoublingThenByAMillionAtoms) {
  t_atomarray *x = atomarray_new(0, nullptr);
  std::vector<t_atom_ulong> capacities;
  for (int i = 0; i < 5; ++i) {
    t_atom a = L(i);
    atomarray_appendatom(x, &a);
    capacities.push_back(x->capacity);
  }
  // The capacity after each append: a new block is needed for the first, second, third and fifth
  // atom, but not for the fourth, which fits in 4.
  EXPECT_EQ(capacities, (std::vector<t_atom_ulong>{1, 2, 4, 4, 8}));
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{0, 1, 2, 3, 4}));

  // The rows run in order on one array, and each starts from the capacity that the row before
  // left. The first doubles 8 seventeen times to reach 0x100000.
  struct Row {
    t_atom_long reserve;
    t_atom_ulong capacity;
  } rows[] = {
      {0x100000, 0x100000},  // 8 doubled up to the limit
      {0x100001, 0x200000},  // doubled once more: it was at the limit
      {0x200001, 0x300000},  // then a million atoms a step
      {0x100, 0x300000},     // never smaller
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.reserve);
    EXPECT_EQ(atomarray_reserve(x, r.reserve), 0);
    EXPECT_EQ(x->capacity, r.capacity);
  }
  EXPECT_EQ(atomarray_getsize(x), 5) << "reserving keeps the atoms";
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{0, 1, 2, 3, 4}));
  freeobject(asObject(x));
}

TEST_F(Atomarray, ReserveBelowTheCountCutsWithoutFreeing) {
  Counted *c = newCounted();
  t_atom atoms[3] = {L(1), L(2), objAtom(c)};
  t_atomarray *x = atomarray_new(3, atoms);
  atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
  EXPECT_EQ(atomarray_reserve(x, 1), 0);
  EXPECT_EQ(atomarray_getsize(x), 1);
  // Reserving less than the count lowers the count alone; the block keeps its size.
  EXPECT_EQ(x->capacity, 3u);
  EXPECT_EQ(freesOf(c), 0);
  freeobject(asObject(x));
  EXPECT_EQ(freesOf(c), 0) << "cut atoms are no longer the array's";
  // The array gave up this object when it was cut, so the test has to free it.
  freeobject(ob(c));
}

TEST_F(Atomarray, FailedGrowthLeavesTheArray) {
  t_atomarray *x = numbers({1, 2});
  LogCapture log;
  zel::sysmem::failNextAllocations(1);
  // A failed reserve reports its error and keeps the old block, unlike atomarray_setatoms, which
  // ends up empty.
  EXPECT_EQ(atomarray_reserve(x, 100), KERR_OUTOFMEM);
  zel::sysmem::failNextAllocations(1);
  t_atom a = L(3);
  // The array's contents and capacity, checked below, show that the failed append added nothing.
  atomarray_appendatom(x, &a);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{1, 2}));
  EXPECT_EQ(x->capacity, 2u);
  EXPECT_NE(log.take().find("sysmem_newptr: unable to allocate block"), std::string::npos);
  freeobject(asObject(x));
}

TEST_F(Atomarray, ShrinkFitsTheCount) {
  t_atomarray *x = numbers({1, 2, 3});
  atomarray_reserve(x, 40);
  // Doubling goes 3, 6, 12, 24, 48 and stops at the first capacity that holds 40.
  ASSERT_EQ(x->capacity, 48u) << "3 doubled past 40";
  EXPECT_EQ(atomarray_shrink(x), 0);
  EXPECT_EQ(x->capacity, 3u);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{1, 2, 3}));
  zel::sysmem::failNextAllocations(1);
  // This reserve fails and leaves the capacity at 3, so the next one doubles from 3 through 6 to
  // 12.
  atomarray_reserve(x, 8);
  zel::sysmem::failNextAllocations(0);
  atomarray_reserve(x, 8);
  zel::sysmem::failNextAllocations(1);
  // Failing to get a smaller block is not an error, because the atoms are still whole in the
  // larger one.
  EXPECT_EQ(atomarray_shrink(x), 0);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(x->capacity, 12u) << "the old block stays when no smaller one can be had";
  atomarray_clear(x);
  // With no atoms left, shrinking drops the block altogether instead of keeping a small one.
  atomarray_shrink(x);
  EXPECT_EQ(x->capacity, 0u);
  EXPECT_EQ(x->atoms, nullptr);
  freeobject(asObject(x));
}

// Which calls free an owned object: each row starts from an owning array
// {1, object, 2} and says whether the object was freed.
TEST_F(Atomarray, OwnedObjectsAreFreedOnlyWhenTheyLeave) {
  // The same flag is set for each row, yet calls differ. Replacing the whole list or disposing of
  // it frees the object, while clear, chuckindex, setindex and reserve let it go unfreed. Whoever
  // uses those has to keep a pointer and free the object. For deleteindex the last argument
  // chooses.
  struct Row {
    const char *call;
    void (*run)(t_atomarray *x);
    int freed;
  } rows[] = {
      {"setatoms", [](t_atomarray *x) { t_atom a = L(9); atomarray_setatoms(x, 1, &a); }, 1},
      {"clear", [](t_atomarray *x) { atomarray_clear(x); }, 0},
      {"dispose", [](t_atomarray *x) { atomarray_dispose(x); }, 1},
      {"dispose_nolock_free", [](t_atomarray *x) { atomarray_dispose_nolock_free(x); }, 1},
      {"chuckindex", [](t_atomarray *x) { atomarray_chuckindex(x, 1); }, 0},
      {"deleteindex free", [](t_atomarray *x) { atomarray_deleteindex_nolock(x, 1, 1); }, 1},
      {"deleteindex keep", [](t_atomarray *x) { atomarray_deleteindex_nolock(x, 1, 0); }, 0},
      {"setindex", [](t_atomarray *x) { t_atom a = L(9); atomarray_setindex(x, 1, &a); }, 0},
      {"reserve down", [](t_atomarray *x) { atomarray_reserve(x, 1); }, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.call);
    Counted *c = newCounted();
    t_atom atoms[3] = {L(1), objAtom(c), L(2)};
    t_atomarray *x = atomarray_new(3, atoms);
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
    r.run(x);
    EXPECT_EQ(freesOf(c), r.freed);
    bool stillHeld = false;
    // Looks only at atoms below the count, since those are the ones that still belong to the
    // array.
    for (t_atom_long i = 0; i < x->count; ++i) stillHeld |= atom_getobj(x->atoms + i) == ob(c);
    freeobject(asObject(x));
    // Whatever the array still holds goes with it; what it let go stays.
    EXPECT_EQ(freesOf(c), r.freed + (stillHeld ? 1 : 0));
    // Rows that let the object go leave it to the test. After "deleteindex keep" the array holds
    // {1, 2}, so freeing the array does not reach the object.
    if (freesOf(c) == 0) freeobject(ob(c));
  }
}

TEST_F(Atomarray, WithoutOwnershipNothingIsFreed) {
  Counted *c = newCounted();
  t_atom a = objAtom(c);
  // The ownership flag is never set, so the object can be replaced, put back, disposed of and
  // appended again while its one real owner, the test, keeps it.
  t_atomarray *x = atomarray_new(1, &a);
  t_atom n = L(0);
  atomarray_setatoms(x, 1, &n);
  atomarray_setatoms(x, 1, &a);
  atomarray_dispose(x);
  // Disposing empties the array but does not end its life; it takes new atoms afterwards.
  atomarray_appendatom(x, &a);
  freeobject(asObject(x));
  EXPECT_EQ(freesOf(c), 0);
  freeobject(ob(c));
}

TEST_F(Atomarray, SettingAnOwnedObjectAgainKeepsItAlive) {
  Counted *a = newCounted(), *b = newCounted();
  t_atom ab[2] = {objAtom(a), objAtom(b)};
  t_atomarray *x = atomarray_new(2, ab);
  atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
  // The same two objects in the other order. Freeing every old atom before storing the new ones
  // would destroy both, so an old object may be freed only if the new list lacks it.
  t_atom ba[2] = {objAtom(b), objAtom(a)};
  EXPECT_EQ(atomarray_setatoms(x, 2, ba), 0);
  EXPECT_EQ(freesOf(a), 0);
  EXPECT_EQ(freesOf(b), 0);
  EXPECT_EQ(atom_getobj(x->atoms), ob(b));
  // The array's own atoms given back to it.
  EXPECT_EQ(atomarray_setatoms(x, 1, x->atoms + 1), 0);
  // The list was {b, a}, and its second atom became the whole new list. Only b left, so only b is
  // freed, and a moved to the front from within the same block.
  EXPECT_EQ(freesOf(b), 1);
  EXPECT_EQ(freesOf(a), 0);
  EXPECT_EQ(atom_getobj(x->atoms), ob(a));
  // Growing past the capacity follows the same rule.
  t_atom grown[3] = {L(1), objAtom(a), L(2)};
  // Three atoms do not fit the capacity of 2, so the list has to move to a larger block; a is in
  // both lists and survives.
  EXPECT_EQ(atomarray_setatoms(x, 3, grown), 0);
  EXPECT_EQ(freesOf(a), 0);
  freeobject(asObject(x));
  EXPECT_EQ(freesOf(a), 1);
  // Still 1: b had left the array before, so freeing the array must not free it a second time.
  EXPECT_EQ(freesOf(b), 1);
}

TEST_F(Atomarray, SetAtomsOutOfMemoryEmptiesTheArray) {
  t_atomarray *x = numbers({1, 2});
  t_atom many[5] = {L(1), L(2), L(3), L(4), L(5)};
  zel::sysmem::failNextAllocations(1);
  // The old atoms are not kept here. After -1 the array is empty but usable, as the next setatoms
  // shows.
  EXPECT_EQ(atomarray_setatoms(x, 5, many), -1);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(atomarray_getsize(x), 0);
  EXPECT_EQ(atomarray_setatoms(x, 5, many), 0);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{1, 2, 3, 4, 5}));
  EXPECT_EQ(atomarray_setatoms(nullptr, 1, many), -1);
  freeobject(asObject(x));
}

TEST_F(Atomarray, IndexAccessStaysInRange) {
  t_atomarray *x = numbers({10, 20, 30});
  t_atom a;
  EXPECT_EQ(atomarray_getindex(x, 2, &a), 0);
  EXPECT_EQ(a.a_w.w_long, 30);
  // 3 is the count itself, the first index past the end.
  for (long bad : {3L, -1L, 100L}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(atomarray_getindex(x, bad, &a), -1);
    EXPECT_EQ(atomarray_setindex(x, bad, &a), -1);
  }
  EXPECT_EQ(atomarray_getindex(x, 0, nullptr), -1);
  t_atom s = S("s");
  EXPECT_EQ(atomarray_setindex(x, 1, &s), 0);
  EXPECT_EQ(x->atoms[1].a_w.w_sym, gensym("s"));
  long count = 0;
  t_atom *own = nullptr;
  EXPECT_EQ(atomarray_getatoms(x, &count, &own), 0);
  EXPECT_EQ(count, 3);
  // Nothing is copied here: the caller gets a pointer into the array, must not free it, and cannot
  // count on it after a call that moves the block.
  EXPECT_EQ(own, x->atoms) << "the array's own storage";
  EXPECT_EQ(atomarray_getatoms(x, nullptr, &own), -1);
  freeobject(asObject(x));
}

TEST_F(Atomarray, InsertingAndRemoving) {
  t_atomarray *x = atomarray_new(0, nullptr);
  t_atom five = L(5), six = L(6), seven = L(7);
  atomarray_insertatom_atindex(x, 1, &five);
  EXPECT_EQ(atomarray_getsize(x), 0) << "an empty array takes index 0 only";
  atomarray_insertatom_atindex(x, 0, &five);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{5}));
  // An index equal to the count appends. Larger ones, like 5 for three atoms below, are ignored.
  atomarray_insertatom_atindex(x, 1, &seven);
  atomarray_insertatom_atindex(x, 1, &six);
  atomarray_insertatom_atindex(x, 5, &six);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{5, 6, 7}));
  t_atom front[2] = {L(1), L(2)};
  atomarray_prependatoms(x, 2, front);
  atomarray_appendatoms(x, 2, front);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{1, 2, 5, 6, 7, 1, 2}));
  atomarray_chuckindex(x, 0);
  // After the first removal six atoms are left, so 6 is just past the end; it and -1 change
  // nothing.
  atomarray_chuckindex(x, 6);
  atomarray_chuckindex(x, -1);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{2, 5, 6, 7, 1, 2}));
  // Its own atoms, appended while the block moves.
  atomarray_appendatoms(x, 3, x->atoms);
  // The source lies in the array's own block, so its three atoms have to stay readable until they
  // are copied, even when growth brings a new block.
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{2, 5, 6, 7, 1, 2, 2, 5, 6}));
  // Index 8 is the last atom, a 6. Prepending moves everything up by one, so the value has to be
  // taken before the move.
  atomarray_prependatom(x, x->atoms + 8);
  EXPECT_EQ(x->atoms[0].a_w.w_long, 6);
  freeobject(asObject(x));

  t_atomarray *y = atomarray_new(0, nullptr);
  atomarray_prependatoms(y, 2, front);
  EXPECT_EQ(longs(y), (std::vector<t_atom_long>{1, 2}));
  freeobject(asObject(y));
}

TEST_F(Atomarray, ShiftMovesWithoutChangingTheCount) {
  // Direction -1 moves the atoms after index down by one over it, and the last atom then appears
  // twice. Direction 1 moves the atoms from index on up by one, the last falls off, and index
  // keeps its old value. Direction 0, or an index equal to the count, changes nothing and still
  // gives 0.
  struct Row {
    long index, direction;
    std::vector<t_atom_long> result;
  } rows[] = {
      {1, -1, {1, 3, 4, 4}},
      {1, 1, {1, 2, 2, 3}},
      {0, 1, {1, 1, 2, 3}},
      {2, 0, {1, 2, 3, 4}},
      {4, 1, {1, 2, 3, 4}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.index) + " " + std::to_string(r.direction));
    t_atomarray *x = numbers({1, 2, 3, 4});
    EXPECT_EQ(atomarray_shift(x, r.index, r.direction), 0);
    EXPECT_EQ(longs(x), r.result);
    freeobject(asObject(x));
  }
  // With setindex: a new first atom in a list of fixed length.
  t_atomarray *x = numbers({1, 2, 3});
  atomarray_shift(x, 0, 1);
  t_atom zero = L(0);
  atomarray_setindex(x, 0, &zero);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{0, 1, 2}));
  freeobject(asObject(x));
}

TEST_F(Atomarray, CopyingOut) {
  t_atomarray *x = numbers({1, 2, 3, 4, 5});
  t_atom two[2];
  t_atom *into = two;
  // With a buffer and a count from the caller, the count is the room available: two of the five
  // atoms are copied and nothing is allocated.
  long count = 2;
  EXPECT_EQ(atomarray_copyatoms(x, &count, &into), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(two[1].a_w.w_long, 2);

  // A count of 0 with a null pointer asks for a new block of exactly the right size, which the
  // caller frees.
  count = 0;
  t_atom *made = nullptr;
  EXPECT_EQ(atomarray_copyatoms(x, &count, &made), 0);
  ASSERT_EQ(count, 5);
  EXPECT_NE(made, x->atoms);
  EXPECT_EQ(made[4].a_w.w_long, 5);
  EXPECT_EQ(sysmem_ptrsize(made), 5 * (t_ptr_size)sizeof(t_atom));
  sysmem_freeptr(made);

  t_atomarray *empty = atomarray_new(0, nullptr);
  // Starts from a pointer that is not null, to prove that copying from an empty array clears it
  // along with giving -1.
  made = reinterpret_cast<t_atom *>(&count);
  count = 0;
  EXPECT_EQ(atomarray_copyatoms(empty, &count, &made), -1);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atomarray_copyatoms(x, nullptr, &made), -1);

  zel::sysmem::failNextAllocations(1);
  made = nullptr;
  count = 0;
  EXPECT_EQ(copyatoms(3, x->atoms, &count, &made), -1);
  zel::sysmem::failNextAllocations(0);
  // On failure the outputs stay null and 0, so there is nothing for the caller to free.
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(count, 0);
  freeobject(asObject(empty));
  freeobject(asObject(x));
}

TEST_F(Atomarray, DuplicateSharesObjectsCloneClonesThem) {
  Counted *c = newCounted();
  Counted *o = newOpaque();
  t_atom atoms[3] = {objAtom(c), L(1), objAtom(o)};
  t_atomarray *x = atomarray_new(3, atoms);
  atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);

  t_atomarray *dup = atomarray_duplicate(x);
  // The duplicate holds the same object pointers, so it must not own them; with the flag copied,
  // both arrays would free the same object.
  EXPECT_EQ(atomarray_getflags(dup), 0);
  EXPECT_EQ(atom_getobj(dup->atoms), ob(c));

  LogCapture log;
  t_atomarray *clone = atomarray_clone(x);
  ASSERT_NE(clone, nullptr);
  // The clone holds objects of its own, so it keeps the flag and frees them itself.
  EXPECT_EQ(atomarray_getflags(clone), ATOMARRAY_FLAG_FREECHILDREN);
  auto *cc = asCounted(static_cast<t_object *>(atom_getobj(clone->atoms)));
  ASSERT_NE(cc, c);
  EXPECT_EQ(cc->clonedFrom, c->id);
  EXPECT_EQ(clone->atoms[1].a_w.w_long, 1);
  EXPECT_EQ(clone->atoms[2].a_type, atomtype_obj);
  // Keeping the original pointer here would give the opaque object two owners, as the clone has
  // the ownership flag too.
  EXPECT_EQ(atom_getobj(clone->atoms + 2), nullptr) << "no clone: a null object";
  EXPECT_NE(log.take().find("atomarray_clone: non-clonable entity; class is opaque"), std::string::npos);

  freeobject(asObject(clone));
  EXPECT_EQ(freesOf(cc->id), 1);
  freeobject(asObject(dup));
  // Freeing the clone and the duplicate has not touched the original object; only its owner x does
  // that below.
  EXPECT_EQ(freesOf(c), 0);
  freeobject(asObject(x));
  EXPECT_EQ(freesOf(c), 1);
  EXPECT_EQ(freesOf(o), 1);
}

TEST_F(Atomarray, CloneAtomsKeepsWhatCannotBeCloned) {
  Counted *c = newCounted();
  Counted *o = newOpaque();
  t_atom atoms[2] = {objAtom(c), objAtom(o)};
  LogCapture log;
  long count = 0;
  t_atom *made = nullptr;
  EXPECT_EQ(cloneatoms(2, atoms, &count, &made), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(asCounted(static_cast<t_object *>(atom_getobj(made)))->clonedFrom, c->id);
  // Unlike atomarray_clone, this keeps the original pointer when an object cannot be cloned. The
  // result can mix new objects with shared ones, so the caller may free only the clones, as is
  // done below.
  EXPECT_EQ(atom_getobj(made + 1), ob(o));
  EXPECT_NE(log.take().find("cloneatoms: non-clonable object; class is opaque"), std::string::npos);
  freeobject(static_cast<t_object *>(atom_getobj(made)));
  sysmem_freeptr(made);

  t_atomarray *x = atomarray_new(2, atoms);
  count = 0;
  made = nullptr;
  EXPECT_EQ(atomarray_cloneatoms(x, &count, &made), 0);
  EXPECT_NE(atom_getobj(made), ob(c));
  EXPECT_EQ(atom_getobj(made + 1), ob(o));
  freeobject(static_cast<t_object *>(atom_getobj(made)));
  sysmem_freeptr(made);
  // This array was never made an owner, so the two original objects are still there for the test
  // to free.
  freeobject(asObject(x));
  freeobject(ob(c));
  freeobject(ob(o));
}

TEST_F(Atomarray, CloneToExistingTakesTheSourcesFlagsAndItsOwnLock) {
  Counted *c = newCounted();
  t_atom a = objAtom(c);
  t_atomarray *source = atomarray_new(1, &a);
  // 0x40 has no part in the checks beyond showing that other flag bits travel with the clone.
  atomarray_flags(source, ATOMARRAY_FLAG_FREECHILDREN | 0x40);
  t_atomarray *target = numbers({7, 8});
  atomarray_flags(target, ATOMARRAY_FLAG_USELOCK);
  t_systhread_rwlock own = target->lock;
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(atomarray_clone_to_existing(source, target), 0);
  // The target takes all flags of the source and keeps its own lock flag, although the source has
  // none.
  EXPECT_EQ(atomarray_getflags(target), ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK | 0x40);
  // The lock has to remain the same object while the contents are replaced.
  EXPECT_EQ(target->lock, own);
  EXPECT_EQ(atomarray_getsize(target), 1);
  EXPECT_NE(atom_getobj(target->atoms), ob(c));

  t_atomarray *locked = numbers({1});
  atomarray_flags(locked, ATOMARRAY_FLAG_USELOCK);
  t_atomarray *plain = atomarray_new(0, nullptr);
  EXPECT_EQ(atomarray_clone_to_existing(locked, plain), 0);
  EXPECT_NE(plain->lock, nullptr) << "cloning copies the lock flag";
  // The flag is copied but the lock is not; sharing one would tie the two arrays together and
  // leave both to free it.
  EXPECT_NE(plain->lock, locked->lock);

  // Cloning an array onto itself is refused.
  EXPECT_EQ(atomarray_clone_to_existing(source, source), -1);
  EXPECT_EQ(atomarray_clone_to_existing(nullptr, target), -1);
  for (t_atomarray *x : {source, target, locked, plain}) freeobject(asObject(x));
  // One free, by the source. The target became an owner too, but of its own clone.
  EXPECT_EQ(freesOf(c), 1);
}

TEST_F(Atomarray, SetAtomsCloneStoresClones) {
  Counted *c = newCounted();
  Counted *o = newOpaque();
  t_atom atoms[2] = {objAtom(c), objAtom(o)};
  t_atomarray *x = atomarray_new(0, nullptr);
  atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
  LogCapture log;
  EXPECT_EQ(atomarray_setatoms_clone(x, 2, atoms), 0);
  EXPECT_EQ(asCounted(static_cast<t_object *>(atom_getobj(x->atoms)))->clonedFrom, c->id);
  // The rule is that of atomarray_clone, not of cloneatoms: an object that cannot be cloned
  // becomes null. So this owning array never holds the originals, and freeing it leaves their
  // counts at 0.
  EXPECT_EQ(atom_getobj(x->atoms + 1), nullptr);
  freeobject(asObject(x));
  EXPECT_EQ(freesOf(c), 0);
  EXPECT_EQ(freesOf(o), 0);
  freeobject(ob(c));
  freeobject(ob(o));
}

TEST_F(Atomarray, TheLockFollowsFlag2) {
  t_atomarray *x = numbers({1});
  // Without the flag there is no lock, and locking simply gives null.
  EXPECT_EQ(atomarray_rdlock(x), nullptr);
  atomarray_flags(x, ATOMARRAY_FLAG_USELOCK | 0x100);
  EXPECT_EQ(atomarray_getflags(x), ATOMARRAY_FLAG_USELOCK | 0x100);
  t_systhread_rwlock lock = atomarray_wrlock(x);
  ASSERT_NE(lock, nullptr);
  // While the write lock is held, the count is read from the field and atoms are added with the
  // _nolock variant.
  EXPECT_EQ(x->count, 1) << "_nolock calls under the caller's lock";
  t_atom two = L(2);
  atomarray_appendatoms_nolock(x, 1, &two);
  EXPECT_EQ(atomarray_wrunlock(x), lock);
  EXPECT_EQ(atomarray_getsize(x), 2);
  atomarray_flags(x, 0);
  // Clearing the flag also gets rid of the lock, so no thread may still be holding or waiting for
  // it at that point.
  EXPECT_EQ(x->lock, nullptr);
  EXPECT_EQ(atomarray_rdlock(x), nullptr);
  freeobject(asObject(x));
}

TEST_F(Atomarray, FunallVisitsAtomsThatCallbacksAdd) {
  t_atomarray *x = numbers({1});
  atomarray_flags(x, ATOMARRAY_FLAG_USELOCK);
  struct Walk {
    t_atomarray *x;
    std::vector<t_atom_long> seen;
  } walk{x, {}};
  // The walk starts with one atom. Seeing 1 adds 2, seeing 2 adds 3, and 3 adds nothing, so the
  // end is reached only if the count is looked at afresh on each step.
  atomarray_funall(x, fn(+[](t_atom *a, Walk *w) {
                     w->seen.push_back(a->a_w.w_long);
                     // The lock is released around the call.
                     if (a->a_w.w_long < 3) {
                       // The value is read before the append, so nothing here depends on the
                       // atom's address while the array grows.
                       t_atom next = L(a->a_w.w_long + 1);
                       atomarray_appendatom(w->x, &next);
                     }
                     return (void *)nullptr;
                   }),
                   &walk);
  EXPECT_EQ(walk.seen, (std::vector<t_atom_long>{1, 2, 3}));
  freeobject(asObject(x));
}

TEST_F(Atomarray, ThreadSafeArrayUnderConcurrentUse) {
  t_atomarray *x = atomarray_new(0, nullptr);
  atomarray_flags(x, ATOMARRAY_FLAG_USELOCK);
  constexpr int kPerThread = 3000;
  auto writer = [x](t_atom_long tag) {
    for (int i = 0; i < kPerThread; ++i) {
      t_atom a = L(tag);
      atomarray_appendatom(x, &a);
    }
  };
  auto reader = [x] {
    for (int i = 0; i < kPerThread; ++i) {
      t_atom a;
      t_atom_long n = atomarray_getsize(x);
      // Size and atom are fetched in two separate calls, so the array may grow in between. The
      // index stays valid because no thread removes anything.
      if (n > 0 && atomarray_getindex(x, (long)(n - 1), &a) == 0) {
        // The writers store only 1 and 2; any other value would mean that an atom was read half
        // written or from an old block.
        ASSERT_TRUE(a.a_w.w_long == 1 || a.a_w.w_long == 2);
      }
      long count = 0;
      t_atom *copy = nullptr;
      // While the array is still empty this gives -1 and no block, so only a successful copy is
      // freed.
      if (atomarray_copyatoms(x, &count, &copy) == 0) sysmem_freeptr(copy);
    }
  };
  std::thread a(writer, 1), b(writer, 2), c(reader);
  a.join();
  b.join();
  c.join();
  // Read after all joins, so no lock is needed for a stable value. Fewer than 6000 would mean that
  // appends had overwritten each other.
  EXPECT_EQ(atomarray_getsize(x), 2 * kPerThread);
  freeobject(asObject(x));
}

TEST_F(Atomarray, TheClassAnswersBySelector) {
  ASSERT_NE(class_findbyname(gensym("nobox"), gensym("atomarray")), nullptr);
  t_atom atoms[2] = {L(4), L(5)};
  // The constructor takes the same pair as atomarray_new, a count and the atoms, with the count
  // passed as a pointer-sized argument.
  auto *x = static_cast<t_atomarray *>(object_new(gensym("nobox"), gensym("atomarray"), (void *)2, atoms));
  ASSERT_NE(x, nullptr);
  // A method's result comes back as a pointer-sized value, so the size has to be cast to an
  // integer.
  EXPECT_EQ((t_atom_long)object_method(x, gensym("getsize")), 2);
  t_atom six = L(6);
  object_method(x, gensym("append"), &six);
  EXPECT_EQ(longs(x), (std::vector<t_atom_long>{4, 5, 6}));
  auto *copy = reinterpret_cast<t_atomarray *>(object_clone(asObject(x)));
  ASSERT_NE(copy, nullptr);
  // Cloning by way of the class gives a separate array with equal contents, and each is freed on
  // its own.
  EXPECT_EQ(longs(copy), longs(x));
  t_atom a = objAtom(x);
  EXPECT_TRUE(atomisatomarray(&a));
  freeobject(asObject(copy));
  freeobject(asObject(x));
}

TEST_F(Atomarray, TextFormsThroughTheJsonClasses) {
  t_atomarray *x = numbers({1, 2, 3});
  long length = 0;
  char *text = nullptr;
  EXPECT_EQ(atomarray_getvaluetext(x, &length, &text), 0);
  EXPECT_STREQ(text, "[ 1, 2, 3 ]");
  // The length leaves out the terminator: "[ 1, 2, 3 ]" has 11 characters.
  EXPECT_EQ(length, 11);
  sysmem_freeptr(text);
  t_atom a = objAtom(x);
  long size = 0;
  char *rendered = nullptr;
  atom_gettext(1, &a, &size, &rendered, 0);
  EXPECT_STREQ(rendered, "[ 1, 2, 3 ]") << "atoms render arrays by their value text";
  sysmem_freeptr(rendered);
  t_handle blob = nullptr;
  EXPECT_EQ(atomarray_serializeblob(x, &blob), 0);
  ASSERT_NE(blob, nullptr);
  // A handle points to the pointer to the text, hence the dereference, and it is released with
  // sysmem_freehandle and not sysmem_freeptr.
  EXPECT_STREQ(*blob, "[ 1, 2, 3 ]");
  sysmem_freehandle(blob);

  // A parsed array hands its atoms over; its texts become symbols.
  Counted *c = newCounted();
  t_atom held = objAtom(c);
  atomarray_setatoms(x, 1, &held);
  atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
  EXPECT_EQ(atomarray_deserializeblob(x, 0, "[5, \"five\"]"), 0);
  // Deserializing replaces the whole list, so an owning array frees the objects it held.
  EXPECT_EQ(freesOf(c), 1) << "its old atoms go by its own flags";
  ASSERT_EQ(atomarray_getsize(x), 2);
  EXPECT_EQ(x->atoms[0].a_w.w_long, 5);
  EXPECT_EQ(x->atoms[1].a_type, atomtype_sym);
  EXPECT_EQ(x->atoms[1].a_w.w_sym, gensym("five"));
  EXPECT_EQ(atomarray_deserializeblob(x, 0, "{\"a\":1}"), 0) << "another value is freed";
  // An object is valid text but not an array, so the call gives 0 and the two atoms stay. A return
  // of 0 therefore does not prove that the contents changed.
  EXPECT_EQ(atomarray_getsize(x), 2);
  EXPECT_EQ(atomarray_deserializeblob(x, 0, "junk"), -1);
  // Text that does not parse gives -1, and the array again keeps what it had.
  EXPECT_EQ(atomarray_getsize(x), 2);
  freeobject(asObject(x));
}

}  // namespace
