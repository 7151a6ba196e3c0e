// The A* grid search: paths with the built-in costs, the open list's
// tie-breaking, an owner's own step cost, time-outs and the cell key.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/sys/systimer_testing.h"
#include "tests/objects/message/message_testing.h"
#include "kernel/core/object_method_internal.h"
#include "zel/astar.h"
#include "kernel/sys/systimer_internal.h"
#include "zel/zel.h"

namespace {

using Cells = std::vector<std::pair<t_atom_long, t_atom_long>>;

// The path comes as a flat array of x, y pairs and n counts cells, not numbers: n = 2 with 0 0 0 1
// is (0,0), (0,1). The call returns -1 with or without a path, so an empty result is the sign of
// failure.
Cells pathOf(t_astar *s) {
  long n = -1;
  t_atom_long *pts = nullptr;
  EXPECT_EQ(astar_getpath(s, &n, &pts), -1);
  Cells out;
  for (long i = 0; i < n; ++i) out.emplace_back(pts[2 * i], pts[2 * i + 1]);
  // The array belongs to the caller once astar_getpath has returned it.
  if (pts) sysmem_freeptr(pts);
  return out;
}

class Astar : public ::testing::Test {
 protected:
  void SetUp() override { zel::test::startMessageObjects(); }
};

TEST_F(Astar, BuiltInCostsAndTieBreaking) {
  struct Case {
    const char *name;
    bool orthogonal;
    t_atom_long sx, sy, gx, gy;
    Cells expected;
  };
  // From (0,0) to (2,1) in four directions there are three paths of equal cost, three steps each.
  // The expected list pins the one that moves in y first, so a change in the open list's order
  // shows up here.
  const Case cases[] = {
      {"start is goal", false, 4, 7, 4, 7, {{4, 7}}},
      {"diagonal in eight directions", false, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"four directions, ties go to the newest", true, 0, 0, 2, 1, {{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"straight left", true, 0, 0, -3, 0, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new search for each case, so that no nodes are carried over from the one before.
    t_astar *s = astar_new(nullptr, 1500);
    ASSERT_NE(s, nullptr);
    astar_setorthogonal(s, c.orthogonal);
    EXPECT_EQ(astar_process(s, c.sx, c.sy, c.gx, c.gy), 0);
    EXPECT_EQ(pathOf(s), c.expected);
    astar_free(s);
  }
}

// An owner whose wall at x = 1 (rows -10 .. 10) is very dear to cross.
struct Walled {
  t_object ob;
  long calls;
};

// The price depends on the cell being entered. A straight step costs 10, so entering the wall
// costs 10000; the last argument is not used.
t_atom_long walledCost(Walled *x, t_astar *s, t_astarnode *node, t_atom_long cx, t_atom_long cy, t_atom_long) {
  ++x->calls;
  const t_atom_long base = astar_movementcost(s, node, cx, cy);
  return cx == 1 && cy >= -10 && cy <= 10 ? base * 1000 : base;
}

t_class *walledClass() {
  static t_class *c = [] {
    // The search finds the owner's cost method by the name "movementcost", so the name must match
    // exactly.
    t_class *k = class_new("astar_test_walled", nullptr, nullptr, sizeof(Walled), nullptr, 0);
    class_addmethod(k, zel::asMethod(walledCost), "movementcost", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Through the wall the path costs 10000 + 10. Around it by row 11 it takes 11 + 2 + 11 = 24 steps,
// or 240, so the detour wins clearly.
TEST_F(Astar, OwnersStepCostRoutesAroundTheWall) {
  auto *owner = static_cast<Walled *>(object_alloc(walledClass()));
  t_astar *s = astar_new(&owner->ob, 1500);
  astar_setorthogonal(s, 1);
  ASSERT_EQ(astar_process(s, 0, 0, 2, 0), 0);
  const Cells path = pathOf(s);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), (std::pair<t_atom_long, t_atom_long>(0, 0)));
  EXPECT_EQ(path.back(), (std::pair<t_atom_long, t_atom_long>(2, 0)));
  // Checks the cells one by one and not a fixed path, because going round either end of the wall
  // costs the same.
  for (const auto &cell : path) EXPECT_FALSE(cell.first == 1 && cell.second >= -10 && cell.second <= 10);
  EXPECT_GT(owner->calls, 0);
  // The search was given a pointer to its owner, so it is freed first.
  astar_free(s);
  freeobject(&owner->ob);
}

// Even with no time passed, 0 is more than -1, so the search fails although the start is the goal.
TEST_F(Astar, TimeLimitBelowZeroFailsAtTheFirstNode) {
  t_astar *s = astar_new(nullptr, -1);
  EXPECT_EQ(astar_process(s, 0, 0, 0, 0), -1);
  EXPECT_TRUE(pathOf(s).empty());
  astar_free(s);
}

// An owner whose step cost moves the held clock on by a millisecond.
struct Ticking {
  t_object ob;
  long calls;
};

t_atom_long tickingCost(Ticking *x, t_astar *s, t_astarnode *node, t_atom_long cx, t_atom_long cy, t_atom_long) {
  ++x->calls;
  // Time passes here and nowhere else, as the clock is held. This makes the time-out independent
  // of the machine's speed.
  zel::systimer::holdClockForTests(systimer_gettime() + 1);
  return astar_movementcost(s, node, cx, cy);
}

TEST_F(Astar, TimeLimitZeroFailsOnceAnyTimeHasPassed) {
  static t_class *c = [] {
    t_class *k = class_new("astar_test_ticking", nullptr, nullptr, sizeof(Ticking), nullptr, 0);
    class_addmethod(k, zel::asMethod(tickingCost), "movementcost", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  // The hold is shared by the whole process and is undone by the release at the end of the test.
  zel::systimer::holdClockForTests(1000);
  // No time passes: the start is the goal and is reached.
  t_astar *s = astar_new(nullptr, 0);
  // A limit of 0 still allows 0 elapsed, so the search gives up when the time is above the limit,
  // not when it is equal.
  EXPECT_EQ(astar_process(s, 2, 2, 2, 2), 0);
  EXPECT_EQ(pathOf(s), (Cells{{2, 2}}));
  astar_free(s);
  // The start node's four neighbours are costed, the clock moves, and the
  // next node taken fails.
  auto *owner = static_cast<Ticking *>(object_alloc(c));
  s = astar_new(&owner->ob, 0);
  astar_setorthogonal(s, 1);
  EXPECT_EQ(astar_process(s, 0, 0, 50, 0), -1);
  EXPECT_TRUE(pathOf(s).empty());
  // Exactly the start's neighbours were costed. A higher count would mean that another node was
  // expanded after the time had run out.
  EXPECT_EQ(owner->calls, 4);
  astar_free(s);
  freeobject(&owner->ob);
  zel::systimer::releaseClockForTests();
}

// A search that was never run gives an empty path, and a null search gives -1 from both calls.
TEST_F(Astar, FailedOrUnrunSearchGivesNoPath) {
  t_astar *s = astar_new(nullptr, 1500);
  EXPECT_TRUE(pathOf(s).empty());
  long n = 5;
  t_atom_long *pts = nullptr;
  EXPECT_EQ(astar_getpath(nullptr, &n, &pts), -1);
  EXPECT_EQ(astar_process(nullptr, 0, 0, 1, 1), -1);
  astar_free(s);
}

// The key holds the low 16 bits of x with y above them: (5, 1) gives 65536 + 5 = 65541. Adding
// 65536 to x changes none of those low bits, so the key stays the same.
TEST_F(Astar, CellsWhoseXDifferBy65536ShareAKey) {
  EXPECT_EQ(astar_cellkey(3, 2), astar_cellkey(3 + 65536, 2));
  EXPECT_NE(astar_cellkey(3, 2), astar_cellkey(3, 3));
  EXPECT_EQ(astar_cellkey(5, 1), (1 << 16) | 5);
}

TEST_F(Astar, BuiltInCostTable) {
  t_astar *s = astar_new(nullptr, 1500);
  // Run first to give the search its goal (6, -2), which the heuristic measures against: |6 - 0| +
  // |-2 - 0| = 8 steps of 10, or 80.
  ASSERT_EQ(astar_process(s, 0, 0, 6, -2), 0);
  // Built by hand with just its position set. From (2,2), one diagonal step costs 14 and one
  // straight step 10, and (5,5) is three diagonals away, 3 * 14 = 42.
  t_astarnode from{};
  from.x = 2;
  from.y = 2;
  EXPECT_EQ(astar_movementcost(s, &from, 3, 3), 14);
  EXPECT_EQ(astar_movementcost(s, &from, 2, 3), 10);
  EXPECT_EQ(astar_movementcost(s, &from, 5, 5), 42);
  EXPECT_EQ(astar_heuristiccost(s, 0, 0), 80);
  astar_free(s);
}

}  // namespace
