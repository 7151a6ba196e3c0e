/*
 * Runs the linklist calls through small scenarios and compares the resulting order, return codes
 * and releases. Most lists hold addresses inside one static int array, so their order can be
 * checked as a vector of indices, and they carry ownflag_data so that freeing the list leaves the
 * array alone. Ownership tests store Probe objects instead and read the event log that a freed
 * Probe writes to. Walk tests pass callbacks that change the list while it is calling them, then
 * compare what was visited, the size seen meanwhile and the size afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/data/linklist_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

class Linklist : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    // The log is shared between tests, and some of them compare its exact size, so entries left by
    // an earlier test would break them. Clearing after the base SetUp also drops whatever that
    // step logged.
    events().clear();
  }
};

// Plain values the lists hold without owning them.
int g_values[16];
// The address is the value: v(3) is &g_values[3], and subtracting g_values gives 3 back. The int
// stored there matters only to a callback that dereferences it.
void *v(int i) { return &g_values[i]; }

// ownflag_data is the default because the values point into a static array, which must not be
// released as objects or memory blocks. The caller frees the returned list.
t_linklist *listOf(std::initializer_list<int> items, long flags = ownflag_data) {
  t_linklist *x = linklist_new();
  linklist_flags(x, flags);
  for (int i : items) linklist_append(x, v(i));
  return x;
}

// Works only for lists filled through v(), since the pointer subtraction has no meaning for other
// addresses. A null value shows up as -1 instead of being subtracted.
std::vector<int> contents(t_linklist *x) {
  std::vector<int> out;
  for (long i = 0; i < linklist_getsize(x); ++i) {
    void *p = linklist_getindex(x, i);
    out.push_back(p ? (int)(static_cast<int *>(p) - g_values) : -1);
  }
  return out;
}

// Needed because the preprocessor splits a bare braced list at its commas when it is a macro
// argument; the parentheses of this call keep the list together inside EXPECT_EQ.
std::vector<int> ints(std::initializer_list<int> items) { return std::vector<int>(items); }

// A walk that runs `action` on every visited value and records the visits.
struct Visit {
  t_linklist *list;
  std::vector<int> seen;
  std::function<void(Visit &, int)> action;
};

// The visit is recorded before the action runs, so a value that the action removes still appears
// in seen. An empty action is skipped because calling an empty std::function throws.
void *visitStep(void *value, Visit *w) {
  int i = (int)(static_cast<int *>(value) - g_values);
  w->seen.push_back(i);
  if (w->action) w->action(*w, i);
  return nullptr;
}

// The Visit travels as the callback's argument, so two walks over the same list, one inside the
// other, keep separate records and separate actions.
void walk(Visit &w) { linklist_funall(w.list, fn(visitStep), &w); }

TEST_F(Linklist, AppendAndIndexInsertion) {
  t_linklist *x = linklist_new();
  linklist_flags(x, ownflag_data);
  EXPECT_EQ(linklist_insertindex(x, v(9), 4), 0) << "an empty list inserts at 0";
  linklist_clear(x);
  // The first value appended answers 1, while inserting into the empty list answered index 0, so
  // the two results are not interchangeable.
  EXPECT_EQ(linklist_append(x, v(0)), 1);
  freeobject(reinterpret_cast<t_object *>(x));

  // Indices outside the list are clamped. Index -3 inserts at the front and answers 0. Index 5 in
  // a list of three puts the 9 at position 3 but answers 2, the last index before the insertion,
  // so after clamping at the end the result is not the new value's index.
  struct Row {
    long index;
    t_atom_long result;
    std::vector<int> order;
  } rows[] = {
      {0, 0, {9, 0, 1, 2}},
      {-3, 0, {9, 0, 1, 2}},
      {1, 1, {0, 9, 1, 2}},
      {2, 2, {0, 1, 9, 2}},
      {5, 2, {0, 1, 2, 9}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.index);
    t_linklist *l = listOf({0, 1, 2});
    EXPECT_EQ(linklist_insertindex(l, v(9), r.index), r.result);
    EXPECT_EQ(contents(l), r.order);
    freeobject(reinterpret_cast<t_object *>(l));
  }
}

TEST_F(Linklist, FindingAndStepping) {
  t_linklist *x = listOf({0, 1, 2, 3});
  EXPECT_EQ(linklist_objptr2index(x, v(2)), 2);
  EXPECT_EQ(linklist_objptr2index(x, v(7)), -1);
  EXPECT_EQ(linklist_getindex(x, -1), nullptr);
  EXPECT_EQ(linklist_getindex(x, 4), nullptr);

  void *out = nullptr;
  auto atLeastTwo = [](void *value, void *) -> long { return *static_cast<int *>(value) >= 2; };
  // The predicate reads the ints behind the pointers, so each must hold its own index first; left
  // at zero, none would reach two.
  for (int i = 0; i < 4; ++i) g_values[i] = i;
  EXPECT_EQ(linklist_findfirst(x, &out, cmpfn(+atLeastTwo), nullptr), 2);
  EXPECT_EQ(out, v(2));
  auto never = [](void *, void *) -> long { return 0; };
  // A miss also resets out: it still held v(2) from the search before, so the null seen next was
  // written by this call.
  EXPECT_EQ(linklist_findfirst(x, &out, cmpfn(+never), nullptr), -1);
  EXPECT_EQ(out, nullptr);

  t_linklist *found = nullptr;
  linklist_findall(x, &found, cmpfn(+never), nullptr);
  EXPECT_EQ(found, nullptr);
  // A search without a match left the pointer null, so a caller has to test it before using or
  // freeing the list.
  linklist_findall(x, &found, cmpfn(+atLeastTwo), nullptr);
  ASSERT_NE(found, nullptr);
  // The result list belongs to the caller, yet its values are also in x. Marking it ownflag_data
  // lets it be freed without touching them.
  linklist_flags(found, ownflag_data);
  EXPECT_EQ(contents(found), ints({2, 3}));
  freeobject(reinterpret_cast<t_object *>(found));

  linklist_prev(x, v(2), &out);
  EXPECT_EQ(out, v(1));
  linklist_next(x, v(3), &out);
  EXPECT_EQ(out, nullptr);
  linklist_last(x, &out);
  EXPECT_EQ(out, v(3));
  EXPECT_EQ(linklist_objptr2nodeptr(x, v(7)), nullptr);
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Linklist, InsertingNextToValuesAndMoving) {
  t_linklist *x = listOf({0, 1, 2});
  EXPECT_NE(linklist_insertafterobjptr(x, v(5), v(0)), nullptr);
  EXPECT_NE(linklist_insertbeforeobjptr(x, v(6), v(2)), nullptr);
  EXPECT_EQ(linklist_insertafterobjptr(x, v(7), nullptr), nullptr) << "a null anchor is never found";
  EXPECT_EQ(linklist_insertbeforeobjptr(x, v(7), v(9)), nullptr);
  EXPECT_EQ(contents(x), ints({0, 5, 1, 6, 2}));
  // The first argument is the value that moves, the second the anchor. From 0 5 1 6 2, moving 0
  // after 2 gives 5 1 6 2 0, and moving 6 before 5 gives 6 5 1 2 0.
  EXPECT_NE(linklist_moveafterobjptr(x, v(0), v(2)), nullptr);
  EXPECT_NE(linklist_movebeforeobjptr(x, v(6), v(5)), nullptr);
  EXPECT_EQ(linklist_moveafterobjptr(x, v(9), v(2)), nullptr);
  // Moving a value next to itself counts as a success: it answers the value's own element and
  // leaves the order alone.
  EXPECT_EQ(linklist_moveafterobjptr(x, v(1), v(1)), linklist_objptr2nodeptr(x, v(1)));
  EXPECT_EQ(contents(x), ints({6, 5, 1, 2, 0}));
  linklist_append_unique(x, v(1));
  linklist_append_unique(x, v(8));
  EXPECT_EQ(contents(x), ints({6, 5, 1, 2, 0, 8}));
  linklist_substitute(x, v(8), v(3));
  EXPECT_EQ(contents(x), ints({6, 5, 1, 2, 0, 3}));
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Linklist, RemovalReportsIndexOrCount) {
  t_linklist *x = listOf({0, 1, 2, 3});
  EXPECT_EQ(linklist_chuckindex(x, 1), 1);
  EXPECT_EQ(linklist_chuckindex(x, 9), -1);
  // Success is 0 here, not the position: v(3) stood at index 2 of 0 2 3 at this point.
  EXPECT_EQ(linklist_chuckobject(x, v(3)), 0);
  EXPECT_EQ(linklist_chuckobject(x, v(3)), -1);
  EXPECT_EQ(linklist_deleteobject(x, v(9)), -1);
  // The list is 0 2 now, so removing the element of v(0) answers 1, the number of values left,
  // although it stood at index 0.
  EXPECT_EQ(linklist_chuckptr(x, linklist_objptr2nodeptr(x, v(0))), 1);
  EXPECT_EQ(contents(x), ints({2}));
  // removenode unlinks the element without releasing it, which is why the same pointer can be
  // handed in a second time and why the test frees it itself, after that second call.
  t_llelem *e = linklist_objptr2nodeptr(x, v(2));
  EXPECT_EQ(linklist_removenode(x, e), 0);
  EXPECT_EQ(linklist_removenode(x, e), -1) << "empty list";
  sysmem_freeptr(e);
  EXPECT_EQ(linklist_makearray(x, reinterpret_cast<void **>(g_values), 4), -1) << "empty list";
  freeobject(reinterpret_cast<t_object *>(x));
}

// Which values a removal frees, by list and element flags.
TEST_F(Linklist, FreeFlagsDecideWhatIsFreed) {
  // Element flags take precedence over the list's flags, and 0 leaves the decision to the list. In
  // an object list, ownflag_reference or ownflag_data on the element keeps the Probe alive, while
  // ownflag_memory still lets its free be logged.
  struct Row {
    long listflags;
    long elementflags;
    bool freed;
  } rows[] = {
      {ownflag_object, 0, true},          {ownflag_reference, 0, false}, {ownflag_data, 0, false},
      {ownflag_object, ownflag_reference, false}, {ownflag_object, ownflag_data, false},
      {ownflag_object, ownflag_memory, true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.listflags << "/" << r.elementflags);
    events().clear();
    t_linklist *x = linklist_new();
    linklist_flags(x, r.listflags);
    Probe *a = newProbe("a"), *b = newProbe("b"), *c = newProbe("c");
    linklist_append(x, a);
    linklist_append(x, b);
    linklist_append(x, c);
    for (Probe *p : {a, b, c}) linklist_objptrflags(x, p, r.elementflags);
    EXPECT_EQ(linklist_getobjptrflags(x, b), r.elementflags);
    // The three Probes leave by three routes: by index, by value and through clear. The expected
    // total of 3 or 0 therefore holds only if every route follows the flags alike.
    EXPECT_EQ(linklist_deleteindex(x, 0), 0);
    EXPECT_EQ(linklist_deleteobject(x, b), 0);
    linklist_clear(x);
    EXPECT_EQ(linklist_getsize(x), 0);
    EXPECT_EQ(count(events(), "free a") + count(events(), "free b") + count(events(), "free c"), r.freed ? 3 : 0);
    // Probes that the list did not release are still alive and belong to the test. In the other
    // rows these pointers already dangle, so this must stay conditional.
    if (!r.freed)
      for (Probe *p : {a, b, c}) freeobject(ob(p));
    freeobject(reinterpret_cast<t_object *>(x));
  }
}

TEST_F(Linklist, MemoryFlagFreesBlocksAsMemory) {
  t_linklist *x = linklist_new();
  linklist_flags(x, ownflag_memory);
  for (int i = 0; i < 3; ++i) linklist_append(x, sysmem_newptrclear(32));
  ConsoleCapture console;
  EXPECT_EQ(linklist_deleteindex(x, 1), 1);
  linklist_clear(x);
  freeobject(reinterpret_cast<t_object *>(x));
  EXPECT_EQ(console.text(), "") << "a memory block freed as an object would be reported";

  // The same blocks in an object list go to freeobject, which refuses them.
  t_linklist *y = linklist_new();
  void *block = sysmem_newptrclear(32);
  linklist_append(y, block);
  ConsoleCapture refusal;
  linklist_clear(y);
  EXPECT_TRUE(refusal.contains("bad object"));
  // The refused block is still allocated, so the test releases it. By then clear has taken it out
  // of the list, and freeing y does not meet it again.
  sysmem_freeptr(block);
  freeobject(reinterpret_cast<t_object *>(y));
}

TEST_F(Linklist, RemovalDuringWalkWaitsForWalkEnd) {
  Probe *p[4] = {newProbe("a"), newProbe("b"), newProbe("c"), newProbe("d")};
  t_linklist *x = linklist_new();
  for (Probe *q : p) linklist_append(x, q);
  std::vector<std::string> seen;
  struct Ctx {
    t_linklist *x;
    Probe **p;
    std::vector<std::string> *seen;
    t_atom_long deleted, sizeDuring;
    size_t freedDuring;
  } ctx{x, p, &seen, 0, 0, 0};
  // The lambda has to be captureless to convert to a function pointer, hence everything it needs
  // comes through Ctx.
  auto step = [](Probe *q, Ctx *c) -> void * {
    c->seen->push_back(q->tag);
    if (q == c->p[0]) {
      // Index 1 is b, while the walk stands on a. A removal of an element other than the one being
      // visited is the deferred kind: b's Probe goes now, its element when the walk ends, and the
      // walk passes over it.
      c->deleted = linklist_deleteindex(c->x, 1);
      c->sizeDuring = linklist_getsize(c->x);
      c->freedDuring = events().size();
    }
    return nullptr;
  };
  linklist_funall(x, fn(+step), &ctx);
  EXPECT_EQ(ctx.deleted, -1) << "a removal deferred by the walk answers -1";
  EXPECT_EQ(ctx.sizeDuring, 4) << "the emptied element stays counted while the walk runs";
  EXPECT_EQ(ctx.freedDuring, 1u) << "its value is freed at once";
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(linklist_getsize(x), 3);
  EXPECT_EQ(linklist_isiterating(x), 0);
  freeobject(reinterpret_cast<t_object *>(x));
  // One event came from b during the walk, the other three from a, c and d when the list was
  // freed.
  EXPECT_EQ(events().size(), 4u);
}

TEST_F(Linklist, ElementUnderVisitIsRemovedAtOnce) {
  Visit w{listOf({0, 1, 2, 3}), {}, nullptr};
  std::vector<t_atom_long> sizes;
  w.action = [&](Visit &walk, int i) {
    if (i == 1) {
      EXPECT_EQ(linklist_chuckobject(walk.list, v(1)), 0);
    }
    sizes.push_back(linklist_getsize(walk.list));
  };
  walk(w);
  EXPECT_EQ(w.seen, ints({0, 1, 2, 3}));
  // The size is taken after the action's removal, so visit 0 sees 4 and visit 1 already sees 3.
  // The walk still goes on to 2 and 3.
  EXPECT_EQ(sizes, (std::vector<t_atom_long>{4, 3, 3, 3}));
  freeobject(reinterpret_cast<t_object *>(w.list));
}

TEST_F(Linklist, NestedWalkDefersRemovalOfTheOuterElement) {
  t_linklist *x = listOf({0, 1, 2});
  Visit inner{x, {}, nullptr};
  std::vector<t_atom_long> sizes;
  inner.action = [&](Visit &walk, int i) {
    // The inner walk stands on 2 and removes 0, the element the outer walk is still visiting. It
    // cannot be unlinked before the outer walk has moved on from it.
    if (i == 2) linklist_chuckobject(walk.list, v(0));
    sizes.push_back(linklist_getsize(walk.list));
  };
  Visit outer{x, {}, nullptr};
  outer.action = [&](Visit &, int i) {
    if (i == 0) walk(inner);
    sizes.push_back(linklist_getsize(x));
  };
  walk(outer);
  EXPECT_EQ(outer.seen, ints({0, 1, 2}));
  // Six entries: the outer visit to 0 runs the whole inner walk, which adds three, and the outer
  // walk adds one for each of its own three visits. The removal shows up in none of them.
  EXPECT_EQ(sizes, (std::vector<t_atom_long>(6, 3))) << "deferred until both walks end";
  EXPECT_EQ(contents(x), ints({1, 2}));
  freeobject(reinterpret_cast<t_object *>(x));
}

// An inner walk removing the element it visits, which the outer walk goes on
// with next: the outer walk must still step on a live element.
TEST_F(Linklist, NestedWalkKeepsTheOuterWalksNextStep) {
  t_linklist *x = listOf({0, 1, 2, 3});
  Visit inner{x, {}, nullptr};
  inner.action = [&](Visit &walk, int i) {
    if (i == 1) {
      linklist_chuckobject(walk.list, v(1));
    }
  };
  Visit outer{x, {}, nullptr};
  outer.action = [&](Visit &, int i) {
    if (i == 0) walk(inner);
  };
  walk(outer);
  EXPECT_EQ(inner.seen, ints({0, 1, 2, 3}));
  // The outer walk stood on 0 while 1 was removed by the inner one, so it goes on with 2 and never
  // sees 1.
  EXPECT_EQ(outer.seen, ints({0, 2, 3}));
  EXPECT_EQ(contents(x), ints({0, 2, 3}));
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Linklist, ClearDuringWalkEmptiesAtOnce) {
  Probe *p[3] = {newProbe("a"), newProbe("b"), newProbe("c")};
  t_linklist *x = linklist_new();
  for (Probe *q : p) linklist_append(x, q);
  struct Ctx {
    t_linklist *x;
    int visits;
    t_atom_long size;
  } ctx{x, 0, -1};
  auto step = [](Probe *, Ctx *c) -> void * {
    // Clearing frees the very Probe being visited, so this callback must not touch its first
    // argument afterwards; it is left unnamed. The value appended after the clear joins the list
    // but is not visited by the running walk.
    if (++c->visits == 1) {
      linklist_clear(c->x);
      c->size = linklist_getsize(c->x);
      linklist_append(c->x, newProbe("late"));
    }
    return nullptr;
  };
  linklist_funall(x, fn(+step), &ctx);
  EXPECT_EQ(ctx.size, 0);
  EXPECT_EQ(ctx.visits, 1) << "no further value is visited";
  EXPECT_EQ(count(events(), "free a") + count(events(), "free b") + count(events(), "free c"), 3);
  EXPECT_EQ(linklist_getsize(x), 1);
  freeobject(reinterpret_cast<t_object *>(x));
  EXPECT_EQ(count(events(), "free late"), 1);
}

TEST_F(Linklist, PruneRemovesMatchesAndFreesByFlags) {
  for (long flags : {0L, 1L}) {
    SCOPED_TRACE(flags);
    events().clear();
    Probe *p[4] = {newProbe("keep"), newProbe("drop"), newProbe("keep"), newProbe("drop")};
    t_linklist *x = linklist_new();
    for (Probe *q : p) linklist_append(x, q);
    auto dropped = [](Probe *q, void *) -> long { return std::string(q->tag) == "drop"; };
    // With flags 0 the matching values are freed; with 1 they are only taken out, and the test has
    // to free p[1] and p[3] itself.
    linklist_prune(x, cmpfn(+dropped), nullptr, flags);
    EXPECT_EQ(linklist_getsize(x), 2);
    EXPECT_EQ(count(events(), "free drop"), flags ? 0 : 2);
    if (flags) {
      freeobject(ob(p[1]));
      freeobject(ob(p[3]));
    }
    freeobject(reinterpret_cast<t_object *>(x));
    EXPECT_EQ(count(events(), "free keep"), 2);
  }
}

TEST_F(Linklist, WalksStopAndSendMethods) {
  Probe *p[3] = {newProbe("a"), newProbe("b"), newProbe("c")};
  t_linklist *x = linklist_new();
  for (Probe *q : p) linklist_append(x, q);
  int visits = 0;
  // A nonzero return ends the walk: a and b are counted, c is not reached.
  auto stopAtB = [](Probe *q, int *n) -> long {
    ++*n;
    return std::string(q->tag) == "b";
  };
  EXPECT_EQ(linklist_funall_break(x, fn(+stopAtB), &visits), 1);
  EXPECT_EQ(visits, 2);

  linklist_methodall(x, gensym("poke"), (void *)5);
  EXPECT_EQ(p[0]->value + p[1]->value + p[2]->value, 15);
  // Each Probe holds 5 after the poke to all, so poking b with 2 answers 7 and brings the sum from
  // 15 to 17.
  EXPECT_EQ((t_atom_long)linklist_methodindex(x, 1, gensym("poke"), (void *)2), 7);
  EXPECT_EQ(linklist_methodindex(x, 9, gensym("poke"), (void *)2), nullptr);
  auto tagOf = [](Probe *q, void *) -> void * { return (void *)q->tag; };
  EXPECT_STREQ(static_cast<const char *>(linklist_funindex(x, 2, fn(+tagOf), nullptr)), "c");

  // From here on the list neither sends messages to its values nor frees them, so the 17 has to
  // stay and the Probes are released by hand below.
  linklist_flags(x, ownflag_data);
  linklist_methodall(x, gensym("poke"), (void *)100);
  EXPECT_EQ(linklist_methodindex(x, 0, gensym("poke"), (void *)1), nullptr);
  EXPECT_EQ(p[0]->value + p[1]->value + p[2]->value, 17) << "a data list sends nothing";
  for (Probe *q : p) freeobject(ob(q));
  freeobject(reinterpret_cast<t_object *>(x));
}

struct Keyed {
  int key;
  const char *name;
};

// This test is strict and the next one is not. issorted puts a pair of neighbours to the test it
// is given, so two equal keys pass only with the second.
long lessThan(Keyed *a, Keyed *b) { return a->key < b->key; }
long notAbove(Keyed *a, Keyed *b) { return a->key <= b->key; }

TEST_F(Linklist, SortMergesLinksAndTakesEqualRightFirst) {
  Keyed left{1, "left"}, right{1, "right"};
  t_linklist *x = linklist_new();
  linklist_flags(x, ownflag_data);
  linklist_append(x, &left);
  linklist_append(x, &right);
  linklist_sort(x, cmpfn(lessThan));
  EXPECT_EQ(linklist_getindex(x, 0), &right) << "equal values do not keep their order with a strict test";
  EXPECT_EQ(linklist_issorted(x, cmpfn(lessThan)), 0);
  EXPECT_EQ(linklist_issorted(x, cmpfn(notAbove)), 1);
  linklist_clear(x);

  std::vector<Keyed> many;
  // 101 is prime and does not divide 7919, so i from 0 to 100 yields every key from 0 to 100 once,
  // and the rest repeat some. The largest key is thus exactly 100.
  for (int i = 0; i < 200; ++i) many.push_back({(i * 7919) % 101, ""});
  // Addresses are taken only once the vector is complete; a later push_back could move the
  // elements and leave the list with dangling pointers.
  for (Keyed &k : many) linklist_append(x, &k);
  linklist_sort(x, cmpfn(notAbove));
  EXPECT_EQ(linklist_issorted(x, cmpfn(notAbove)), 1);
  EXPECT_EQ(linklist_getsize(x), 200);
  void *last = nullptr;
  linklist_last(x, &last);
  EXPECT_EQ(static_cast<Keyed *>(last)->key, 100);
  void *beforeLast = nullptr;
  linklist_prev(x, last, &beforeLast);
  EXPECT_LE(static_cast<Keyed *>(beforeLast)->key, 100) << "back links were rebuilt";

  // Key 5 is already in the list, so the check after the insertion needs the non-strict test:
  // equal neighbours would fail the strict one.
  Keyed k5{5, ""};
  t_atom_long at = linklist_insert_sorted(x, &k5, cmpfn(lessThan));
  EXPECT_EQ(at, linklist_objptr2index(x, &k5));
  EXPECT_EQ(linklist_issorted(x, cmpfn(notAbove)), 1);
  EXPECT_EQ(linklist_issorted(nullptr, cmpfn(lessThan)), 1);
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Linklist, RearrangingKeepsFlagsWithPositions) {
  t_linklist *x = listOf({0, 1, 2});
  // A positive step moves the last value to the front: 2 0 1, then 1 2 0. Three steps restore the
  // order, so five equal two. A negative step moves the first value to the end.
  linklist_rotate(x, 5);
  EXPECT_EQ(contents(x), ints({1, 2, 0})) << "five single steps";
  linklist_rotate(x, -1);
  EXPECT_EQ(contents(x), ints({2, 0, 1}));
  linklist_reverse(x);
  EXPECT_EQ(contents(x), ints({1, 0, 2}));
  void *first = nullptr;
  linklist_prev(x, v(0), &first);
  EXPECT_EQ(first, v(1));

  // The flag is put on position 0 while it holds 1. After the swap that position holds 2, so
  // looking the flag up by value now finds it under v(2).
  linklist_objptrflags(x, v(1), ownflag_reference);
  linklist_swap(x, 0, 2);
  EXPECT_EQ(contents(x), ints({2, 0, 1}));
  EXPECT_EQ(linklist_getobjptrflags(x, v(2)), ownflag_reference) << "flags stay with the position";
  EXPECT_EQ(linklist_getobjptrflags(x, v(1)), 0);
  // Index 3 is one past the end, and the swap then does nothing.
  linklist_swap(x, 0, 3);
  EXPECT_EQ(contents(x), ints({2, 0, 1}));

  linklist_shuffle(x);
  // The shuffled order cannot be predicted, so only the set of values is compared: none lost, none
  // doubled.
  std::vector<int> after = contents(x);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, ints({0, 1, 2}));

  void *array[2] = {nullptr, nullptr};
  // The given size limits the copy: three values are in the list, two are written, and the answer
  // is the number written.
  EXPECT_EQ(linklist_makearray(x, array, 2), 2);
  t_atom atoms[3];
  EXPECT_EQ(linklist_makeatomarray(x, 3, atoms), 3);
  EXPECT_EQ(atoms[2].a_type, atomtype_obj);
  EXPECT_EQ((void *)atoms[0].a_w.w_obj, array[0]);
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Linklist, LockTypesAndTheReadOnlySwitch) {
  t_linklist *plain = linklist_new();
  t_linklist *rw = linklist_new_locktype(1);
  t_linklist *none = linklist_new_locktype(2);
  t_linklist *ro = linklist_new_readonly(1);
  EXPECT_NE(plain->lock, nullptr);
  EXPECT_NE(rw->lock, nullptr);
  EXPECT_EQ(none->lock, nullptr);
  EXPECT_EQ(ro->lock, nullptr) << "made read-only, a list gets no mutex";
  linklist_readonly(ro, 0);
  EXPECT_NE(ro->lock, nullptr);
  linklist_readonly(none, 0);
  EXPECT_EQ(none->lock, nullptr) << "lock type 2 never gets a lock";

  linklist_readonly(plain, 1);
  linklist_append(plain, v(1));
  EXPECT_EQ(linklist_getindex(plain, 0), v(1)) << "read-only lists work without locking";
  linklist_readonly(plain, 0);
  for (t_linklist *l : {plain, rw, none, ro}) {
    linklist_flags(l, ownflag_data);
    linklist_append(l, v(2));
    // An appended value must be the last one. plain holds v(1) already, so the index is 1 there
    // and 0 in the other three lists.
    EXPECT_EQ(linklist_objptr2index(l, v(2)), linklist_getsize(l) - 1);
    freeobject(reinterpret_cast<t_object *>(l));
  }
}

// A value whose destructor uses the list that frees it.
t_linklist *g_reentered = nullptr;
// The free method receives just the value, so it reaches the list through the global. The appended
// v(5) gets its own ownflag_data because the list still treats its values as objects.
void *reenteringFree(Probe *) {
  events().push_back("size " + std::to_string(linklist_getsize(g_reentered)));
  linklist_append(g_reentered, v(5));
  linklist_objptrflags(g_reentered, v(5), ownflag_data);
  return nullptr;
}

TEST_F(Linklist, AValueMayUseTheListWhileItIsFreed) {
  t_class *c = class_new("lltest_reenter", nullptr, fn(reenteringFree), sizeof(Probe), nullptr, 0);
  g_reentered = linklist_new();
  for (int i = 0; i < 2; ++i) linklist_append(g_reentered, object_alloc(c));
  EXPECT_EQ(linklist_deleteindex(g_reentered, 0), 0) << "no lock is held while the value goes";
  linklist_clear(g_reentered);
  // deleteindex unlinks the first object before freeing it, so its free method sees size 1 and
  // appends v(5). clear empties the list before freeing the second, which sees 0 and appends v(5)
  // again; that one is the single value left.
  EXPECT_EQ(events(), (std::vector<std::string>{"size 1", "size 0"}));
  linklist_flags(g_reentered, ownflag_data);
  EXPECT_EQ(linklist_getsize(g_reentered), 1);
  freeobject(reinterpret_cast<t_object *>(g_reentered));
  // The class goes last, after both of its instances have been freed.
  class_free(c);
}

TEST_F(Linklist, ReadOnlyMayBeSwitchedOnAndOffFromDifferentThreads) {
  t_linklist *x = listOf({0, 1});
  std::thread on([x] { linklist_readonly(x, 1); });
  on.join();
  EXPECT_EQ(linklist_getindex(x, 1), v(1));
  std::thread off([x] { linklist_readonly(x, 0); });
  off.join();
  // Each thread is joined before the next starts, so nothing overlaps here. A lock left held by a
  // thread that has ended would keep this append waiting.
  std::thread user([x] { linklist_append(x, v(2)); });
  user.join();
  EXPECT_EQ(contents(x), ints({0, 1, 2})) << "the list locks normally again";
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Linklist, NullListIsAccepted) {
  EXPECT_EQ(linklist_append(nullptr, v(0)), -1);
  EXPECT_EQ(linklist_getsize(nullptr), 0);
  EXPECT_EQ(linklist_getindex(nullptr, 0), nullptr);
  EXPECT_EQ(linklist_deleteindex(nullptr, 0), -1);
  EXPECT_EQ(linklist_insertafterobjptr(nullptr, v(0), v(1)), nullptr);
  EXPECT_EQ(linklist_funall(nullptr, nullptr, nullptr), 0);
  linklist_clear(nullptr);
  linklist_sort(nullptr, nullptr);
}

TEST_F(Linklist, FailedAllocationLeavesTheListAsItWas) {
  t_linklist *x = listOf({0, 1});
  // Armed after the list is filled, so the single failure hits the next append. The insertion
  // after it succeeds, and 2 0 1 shows that the failed append left no element at the end.
  zel::sysmem::failNextAllocations(1);
  ConsoleCapture log;
  EXPECT_EQ(linklist_append(x, v(2)), -1);
  EXPECT_EQ(linklist_insertindex(x, v(2), 0), 0) << "the next allocation succeeds again";
  EXPECT_TRUE(log.contains("sysmem_newptr: unable to allocate block of size"));
  EXPECT_EQ(contents(x), ints({2, 0, 1}));
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Linklist, IsAnObjectOfTheRegisteredClass) {
  t_linklist *x = linklist_new();
  // gensym gives the same pointer for the same name, so symbols can be compared directly.
  EXPECT_EQ(object_classname(x), gensym("linklist"));
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("linklist")), object_class(x));
  object_method(x, gensym("append"), v(3));
  EXPECT_EQ((t_atom_long)object_method(x, gensym("getsize")), 1);
  // The list still has its default flags, under which freeing it would treat v(3) as an object, so
  // the flag must change before the release.
  linklist_flags(x, ownflag_data);
  freeobject(reinterpret_cast<t_object *>(x));
}

}  // namespace
