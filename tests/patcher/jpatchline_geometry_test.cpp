// Patch-cord geometry: the end points from the boxes' inlet and outlet
// placement, the mid points and the messages that change them, snapping,
// straight ends and the right-angled layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/patcher/cord_testing.h"

namespace {

using zel::test::CordTest;

// The kernel environment is the one jpatcher_test.cpp adds to this program.

struct Pt {
  double x, y;
  // Exact comparison without a tolerance, so expected points are best computed from start() and
  // end() with the arithmetic the layout itself uses.
  bool operator==(const Pt &o) const { return x == o.x && y == o.y; }
};
// Lets a failed EXPECT_EQ print the coordinates instead of the raw bytes of the struct.
std::ostream &operator<<(std::ostream &out, const Pt &p) { return out << "(" << p.x << ", " << p.y << ")"; }

class Geometry : public CordTest {
 protected:
  // A source box at (sx, sy) corded from outlet 0 to inlet 1 of a box at (dx, dy).
  t_object *corded(double sx, double sy, double dx, double dy) {
    // The two numbers in a box text are its counts of inlets and outlets, so d has the inlet 1
    // that the cord asks for.
    p_ = make(docWith(join({obj("obj-1", "cordtest_recv s 1 2", sx, sy, 80, 22),
                            obj("obj-2", "cordtest_recv d 2 1", dx, dy, 80, 22)}),
                      line("obj-1", 0, "obj-2", 1)));
    return cord(p_, "obj-1", 0, "obj-2", 1);
  }
  // The middle of an inlet or outlet's placement rectangle on the canvas.
  static Pt ioMiddle(t_object *box, long index, bool outlet) {
    // io is relative to the box and r is the box on the canvas, both as x, y, width, height. A box
    // at x 10 with an inlet at x 5 and width 8 has its middle at 10 + 5 + 4 = 19.
    double io[4], r[4];
    EXPECT_EQ(jbox_ioplacement(box, nullptr, index, io, nullptr, outlet ? 1 : 0), 0);
    jbox_getrect(box, gensym("patching_rect"), r);
    return Pt{r[0] + io[0] + io[2] / 2, r[1] + io[1] + io[3] / 2};
  }
  static Pt start(t_object *l) {
    Pt p{0, 0};
    jpatchline_getstartpoint(l, &p.x, &p.y);
    return p;
  }
  static Pt end(t_object *l) {
    Pt p{0, 0};
    jpatchline_getendpoint(l, &p.x, &p.y);
    return p;
  }
  static std::vector<Pt> mids(t_object *l) {
    long n = 0;
    t_atom *av = nullptr;
    // With n 0 and av null the getter allocates the atoms itself, which makes this function the
    // one that frees them.
    object_attr_getvalueof(l, gensym("midpoints"), &n, &av);
    std::vector<Pt> out;
    for (long i = 0; i + 1 < n; i += 2) out.push_back(Pt{atom_getfloat(av + i), atom_getfloat(av + i + 1)});
    sysmem_freeptr(av);
    return out;
  }
  static long midAtoms(t_object *l) {
    // Starts at -1 so that a result of 0 shows the getter wrote the count, rather than leaving the
    // variable alone.
    long n = -1;
    t_atom *av = nullptr;
    object_attr_getvalueof(l, gensym("midpoints"), &n, &av);
    sysmem_freeptr(av);
    return n;
  }
  static void setMids(t_object *l, const std::vector<Pt> &pts) {
    std::vector<t_atom> v;
    for (const Pt &p : pts) {
      v.push_back(F(p.x));
      v.push_back(F(p.y));
    }
    // Goes through the attribute setter, which also works out the straight ends; points added with
    // jpatchline_insertsegment take another path.
    object_attr_setvalueof(l, gensym("midpoints"), (long)v.size(), v.data());
  }
  static t_atom F(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
  }
  static long changes(const std::vector<std::string> &heard) {
    long n = 0;
    // The comparison binds tighter than the conditional, and both bind tighter than +=, so this
    // adds 1 for each matching notice.
    for (const std::string &h : heard) n += h == "linenotify linechanged" ? 1 : 0;
    return n;
  }

  // Filled by corded() and null until then; tests that build their own patcher keep it in a local
  // variable.
  t_object *p_ = nullptr;
};

TEST_F(Geometry, EndPointsComeFromThePlacementOfTheOutletAndTheInlet) {
  t_object *l = corded(10, 10, 100, 200);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(start(l), ioMiddle(B(p_, "obj-1"), 0, true)) << "exactly the middle of the outlet";
  const Pt in = ioMiddle(B(p_, "obj-2"), 1, false);
  // Canvas y grows downward, so one unit above is a subtraction.
  EXPECT_EQ(end(l), (Pt{in.x, in.y - 1})) << "one unit above the middle of the inlet";
  EXPECT_EQ(doubles(l, "startpoint", 2), (std::vector<double>{start(l).x, start(l).y}));
  EXPECT_EQ(doubles(l, "endpoint", 2), (std::vector<double>{end(l).x, end(l).y}));
}

TEST_F(Geometry, ACordWithoutMidPoints) {
  t_object *l = corded(10, 10, 100, 200);
  std::vector<std::string> heard;
  view(p_, &heard);
  // Moving a point fails when there is none, while removing one, just below, succeeds and changes
  // nothing.
  EXPECT_EQ(jpatchline_setmidpoint(l, 0, 5, 5), -1);
  t_atom zero = Lg(0);
  EXPECT_EQ(object_method_typed(l, gensym("removesegment"), 1, &zero, nullptr), 0);
  EXPECT_EQ(jpatchline_get_nummidpoints(l), 0);
  // Drops whatever the calls above may have told, so the check covers offsetting alone.
  heard.clear();
  EXPECT_EQ(jpatchline_offsetmidpoints(l, 10, 10), 0);
  EXPECT_TRUE(heard.empty()) << "nothing moved, nothing told";
  EXPECT_EQ(midAtoms(l), 0);
}

TEST_F(Geometry, MidpointsTakePairsAndGrowTheBlock) {
  t_object *l = corded(10, 10, 400, 400);
  // Five atoms make the pairs (100, 100) and (200, 150); 999 has no partner.
  setAtoms(l, "midpoints", "100 100 200 150 999");
  EXPECT_EQ(jpatchline_get_nummidpoints(l), 2) << "an odd last value is ignored";
  // Two points still get a block of ten. Twelve points, below, get a block of exactly twelve.
  EXPECT_EQ(L(l)->trail->capacity, 10);

  std::string values;
  // Point i lies at 100 + 25 * i on both axes: point 5 at 225 and point 11 at 375.
  for (int i = 0; i < 12; ++i) values += std::to_string(100 + 25 * i) + " " + std::to_string(100 + 25 * i) + " ";
  setAtoms(l, "midpoints", values);
  ASSERT_EQ(jpatchline_get_nummidpoints(l), 12);
  EXPECT_EQ(L(l)->trail->capacity, 12);
  const std::vector<Pt> got = mids(l);
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[5], (Pt{225, 225}));
  EXPECT_EQ(got[11], (Pt{375, 375}));
}

TEST_F(Geometry, InsertAppendsPastTheEndAndRemoveTakesTheLastForAnyOtherIndex) {
  t_object *l = corded(10, 10, 400, 400);
  std::vector<std::string> heard;
  view(p_, &heard);
  // Index 99 is past the end each time, so the points are appended in the order (0, 0) to (9, 9)
  // and fill the block of ten exactly.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(jpatchline_insertsegment(l, 99, i, i), 0);
  EXPECT_EQ(L(l)->trail->capacity, 10);
  ASSERT_EQ(jpatchline_insertsegment(l, 0, -1, -1), 0) << "a full block grows";
  // The eleventh point does not fit in ten, and the block grows by twenty.
  EXPECT_EQ(L(l)->trail->capacity, 30);
  EXPECT_EQ(mids(l).front(), (Pt{-1, -1}));
  EXPECT_EQ(mids(l).back(), (Pt{9, 9}));
  // One notice for each insertion: ten appended and one put in front.
  EXPECT_EQ(changes(heard), 11);

  // The eleven points are -1 and then 0 to 9. Index -3 takes 9, index 50 takes 8 and index 0 takes
  // -1, which leaves 0 to 7.
  jpatchline_removesegment(l, -3);
  EXPECT_EQ(mids(l).back(), (Pt{8, 8}));
  jpatchline_removesegment(l, 50);
  EXPECT_EQ(mids(l).back(), (Pt{7, 7}));
  jpatchline_removesegment(l, 0);
  EXPECT_EQ(mids(l).front(), (Pt{0, 0}));
  EXPECT_EQ(jpatchline_get_nummidpoints(l), 8);
}

// Snapping one mid point against the point before it, with straightthresh 6.
struct SnapCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char *name;
  long index;       // 0: the first mid point (against the outlet), 1: the second (against the first)
  double dx, dy;    // where it is put, from the point before it
  double thresh;
  double ex, ey;    // where it ends up, from the point before it
};

class Snapping : public Geometry, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(Snapping, SetmidpointSnapsToThePreviousPoint) {
  const SnapCase &c = GetParam();
  t_object *l = corded(10, 10, 400, 400);
  const Pt s = start(l);
  // Lies 30 to the right of the outlet, well outside the threshold of 6, so the two possible
  // previous points have different x values.
  const Pt first{s.x + 30, s.y + 80};
  jpatchline_insertsegment(l, 0, first.x, first.y);
  jpatchline_insertsegment(l, 1, 300, 300);
  // Set after both insertions and before the move, so the move is judged by the case's own
  // threshold.
  jpatchline_set_straightthresh(l, c.thresh);
  const Pt prev = c.index == 0 ? s : first;
  ASSERT_EQ(jpatchline_setmidpoint(l, c.index, prev.x + c.dx, prev.y + c.dy), 0);
  EXPECT_EQ(mids(l)[(size_t)c.index], (Pt{prev.x + c.ex, prev.y + c.ey}));
}

// A distance below the threshold becomes 0 whatever its sign, so -5 snaps and 7 does not. The
// first point snaps in x alone: with dy 3 it stays, while the second point with the same offset is
// levelled to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Snapping,
    ::testing::Values(SnapCase{"FirstNearTheOutletsXGoesVertical", 0, 4, 100, 6, 0, 100},
                      SnapCase{"FirstJustOutsideTheThresholdStays", 0, 7, 100, 6, 7, 100},
                      SnapCase{"FirstNeverGoesHorizontal", 0, 100, 3, 6, 100, 3},
                      SnapCase{"SecondNearTheFirstsYGoesHorizontal", 1, 100, 3, 6, 100, 0},
                      SnapCase{"SecondNearTheFirstsXGoesVertical", 1, -5, 90, 6, 0, 90},
                      SnapCase{"NoThresholdNoSnapping", 1, 100, 3, 0, 100, 3}),
    [](const ::testing::TestParamInfo<SnapCase> &info) { return std::string(info.param.name); });

TEST_F(Geometry, AnIndexOutsideThePointsMovesTheLastOne) {
  t_object *l = corded(10, 10, 400, 400);
  jpatchline_insertsegment(l, 0, 50, 50);
  jpatchline_insertsegment(l, 1, 200, 200);
  // Index 7 names neither of the two points. The new place is 200 and 230 away from the first
  // point, too far to snap.
  ASSERT_EQ(jpatchline_setmidpoint(l, 7, 250, 280), 0);
  EXPECT_EQ(mids(l), (std::vector<Pt>{{50, 50}, {250, 280}}));
}

TEST_F(Geometry, LineupWithTheInletAboveLeavesDownAndEntersFromAbove) {
  t_object *l = corded(10, 300, 200, 20);
  const Pt s = start(l), e = end(l);
  // Makes sure the boxes really give the layout with the inlet above, since the other one has two
  // points instead of four.
  ASSERT_GT(s.y, e.y);
  ASSERT_EQ(jpatchline_lineup(l), 0);
  const double c = (s.x + e.x) / 2;
  // Down 10, across to the middle column, up to 10 above the inlet, then across to it. From (20,
  // 322) to (210, 19) that is (20, 332), (115, 332), (115, 9), (210, 9).
  EXPECT_EQ(mids(l), (std::vector<Pt>{{s.x, s.y + 10}, {c, s.y + 10}, {c, e.y - 10}, {e.x, e.y - 10}}));
}

TEST_F(Geometry, LineupWithTheInletBelowBendsAtTheMiddleHeight) {
  t_object *l = corded(10, 10, 200, 300);
  const Pt s = start(l), e = end(l);
  ASSERT_EQ(object_method_typed(l, gensym("lineup"), 0, nullptr, nullptr), 0);
  const double m = (s.y + e.y) / 2;
  EXPECT_EQ(mids(l), (std::vector<Pt>{{s.x, m}, {e.x, m}}));
  // The first and last segments are vertical, so both ends count as straight.
  EXPECT_EQ(jpatchline_get_straightstart(l), 1);
  EXPECT_EQ(jpatchline_get_straightend(l), 1);
}

TEST_F(Geometry, SettingMidpointsStraightensEndsWithinSixUnits) {
  t_object *l = corded(10, 10, 300, 300);
  const Pt s = start(l), e = end(l);
  // No snapping, so only the band of straight ends moves the points.
  jpatchline_set_straightthresh(l, 0);
  // The outer points lie 5.5 from the x of their ends, inside the band; the middle one has no end
  // beside it.
  setMids(l, {{s.x + 5.5, s.y + 50}, {e.x - 50, s.y + 120}, {e.x - 5.5, e.y - 40}});
  const std::vector<Pt> got = mids(l);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].x, s.x);
  EXPECT_EQ(got[2].x, e.x);
  EXPECT_EQ(jpatchline_get_straightstart(l), 1);
  EXPECT_EQ(jpatchline_get_straightend(l), 1);

  // Exactly 6 is outside the band. Setting the points works out both flags anew, so the earlier 1s
  // do not linger.
  setMids(l, {{s.x + 6, s.y + 50}, {e.x - 50, s.y + 120}, {e.x - 30, e.y - 40}});
  EXPECT_EQ(mids(l)[0].x, s.x + 6) << "the band is strict";
  EXPECT_EQ(jpatchline_get_straightstart(l), 0);
  EXPECT_EQ(jpatchline_get_straightend(l), 0);
}

TEST_F(Geometry, OffsettingMovesEveryPointAndKeepsStraightEnds) {
  t_object *l = corded(10, 10, 300, 300);
  const Pt s = start(l), e = end(l);
  setMids(l, {{s.x, s.y + 50}, {e.x - 80, s.y + 120}, {e.x, e.y - 40}});
  ASSERT_EQ(jpatchline_get_straightstart(l), 1);
  std::vector<std::string> heard;
  view(p_, &heard);
  ASSERT_EQ(jpatchline_offsetmidpoints(l, 20, 30), 0);
  // The offset is (20, 30). The middle point takes both parts, while the points on straight ends
  // take just the 30, because moving their x would tilt the vertical end segments.
  EXPECT_EQ(mids(l), (std::vector<Pt>{{s.x, s.y + 80}, {e.x - 60, s.y + 150}, {e.x, e.y - 10}}));
  EXPECT_EQ(changes(heard), 1);
}

TEST_F(Geometry, APendingCordEndsAtItsLastMidPointAndStraightensTheOneBefore) {
  t_object *p = make(docWith(obj("obj-1", "cordtest_recv s 1 1", 10, 10), ""));
  // The atoms stop after the source and its outlet, which leaves the cord without a destination.
  t_object *l = atomCord({O(p), O(B(p, "obj-1")), Lg(0)});
  ASSERT_NE(l, nullptr);
  jpatchline_insertsegment(l, 0, 40, 80);
  jpatchline_insertsegment(l, 1, 90, 120);
  jpatchline_insertsegment(l, 2, 130, 200);
  // With no inlet to ask, the last mid point serves as the end.
  EXPECT_EQ(end(l), (Pt{130, 200}));
  jpatchline_set_straightend(l, 1);
  // The last point is the end itself, so the point before it takes its x: (90, 120) becomes (130,
  // 120).
  ASSERT_EQ(object_method_typed(l, gensym("straighten"), 0, nullptr, nullptr), 0);
  EXPECT_EQ(mids(l), (std::vector<Pt>{{40, 80}, {130, 120}, {130, 200}}));
}

TEST_F(Geometry, ACordWithNoEndAtAllHasNoPoints) {
  t_object *p = make(docWith(obj("obj-1", "cordtest_recv s 1 1", 10, 10), ""));
  // No box has the id obj-9, so the source stays empty and the destination alone is found.
  t_object *l = atomCord({O(p), S("obj-9"), Lg(0), O(B(p, "obj-1")), Lg(0)});
  ASSERT_NE(l, nullptr) << "only a destination: pending from the other side";
  EXPECT_EQ(jpatchline_get_box1(l), nullptr);
  EXPECT_EQ(start(l), end(l)) << "without mid points both ends are the inlet";
  // Cleared directly in the record to reach a cord with neither end.
  L(l)->box2 = nullptr;
  double x = 1, y = 1;
  // On failure the coordinate is still written: x goes from 1 to 0.
  EXPECT_EQ(jpatchline_getstartpoint(l, &x, &y), -1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(jpatchline_getendpoint(l, &x, &y), -1);
}

}  // namespace
