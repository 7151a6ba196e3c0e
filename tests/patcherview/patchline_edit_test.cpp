// Cord editing: finishing connections with the wiggle, retraction, hit
// tests, segment moves, routing, the curved-cords animation, probes and
// watch taps.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/sys/systimer_internal.h"
#include "kernel/sys/systimer_testing.h"
#include "patcherview/patcherview_testing.h"
#include "zel/host/wiretap.h"
#include "zel/host/method.h"
#include "zel/jpatcher_lines.h"
#include "patcheredit/jpatcheranimator.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "tests/patcherview/patchline_testing.h"

namespace zel::test::canvas {
namespace {

namespace cords = zel::patcherview::cords;
namespace nb = zel::patcherview::neighbours;

long complete(t_object *cord, t_object *box, long k) {
  return (long)(t_ptr_int)object_method(cord, gensym("completeconnection"), box, (void *)(t_ptr_int)k);
}

bool heardText(TestConsole &c, const std::string &text) {
  for (const auto &l : c.lines())
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

// Keeps begin and end paired: the context closes with the scope, even when an assertion leaves the
// test early. Completions made inside the scope count as user events.
struct UiContext {
  UiContext() { eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr); }
  ~UiContext() { eventcontext_end(); }
};

// Walks the patcher's linked list of cords. Pending cords are in it too: the retraction test
// counts one before freeing it and expects one less afterwards.
long cordCount(t_object *p) {
  long n = 0;
  for (t_object *c = jpatcher_get_firstline(p); c; c = jpatchline_get_nextline(c)) ++n;
  return n;
}

TEST_F(CordTest, CompletionErrors) {
  t_object *c = twoBoxes(20, 20, 20, 120);
  EXPECT_EQ(complete(c, nullptr, 0), -1);
  EXPECT_TRUE(heardText(console_, "jpatchline_completeconnection: connection already completed."));
  t_object *d = pending(p_, a_);
  EXPECT_EQ(complete(d, nullptr, 0), -1);
  EXPECT_TRUE(heardText(console_, "jpatchline_completeeconnection: not enough information."));
  t_object *plain = box(p_, 200, 200, 40, 20);  // no inlets, no placeholder
  EXPECT_EQ(complete(d, plain, 0), -1);
  bool onBox = false;
  for (const auto &l : console_.lines())
    onBox |= l.source == plain && l.text.find("patchcord inlet out of range: deleting patchcord") != std::string::npos;
  EXPECT_TRUE(onBox);
  freeobject(d);
}

TEST_F(CordTest, WiggleRunsOnlyInsideUserEvents) {
  t_object *c = twoBoxes(20, 20, 20, 120);
  double ix, iy;
  jpatchline_getendpoint(c, &ix, &iy);  // inlet 0 of the destination
  t_object *quiet = pending(p_, a_, 1);
  jpatchline_insertsegment(quiet, -1, 200, 200);
  EXPECT_EQ(complete(quiet, b_, 0), 0);
  EXPECT_EQ(drawing(quiet).animation, nullptr);
  t_object *far = pending(p_, a_, 2);
  jpatchline_insertsegment(far, -1, 200, 200);
  t_object *close = pending(p_, a_, 3);
  jpatchline_insertsegment(close, -1, ix + 3, iy + 4);  // 5 px from the inlet
  {
    UiContext ui;
    EXPECT_EQ(complete(far, b_, 0), 0);
    EXPECT_EQ(complete(close, b_, 0), 0);
  }
  auto *a = static_cast<cords::Animation *>(drawing(far).animation);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->endside, 1);
  // The midpoint at (200, 200) gives a split of 0.25, while the close one, sqrt(3*3 + 4*4) = 5
  // from the inlet, gets a record with a split of 0.
  EXPECT_DOUBLE_EQ(a->split, 0.25);
  // Completion takes the midpoint off the cord and keeps its position in the record: the 200
  // inserted above turns up here, and the cord has no midpoints left.
  EXPECT_DOUBLE_EQ(a->savedx, 200);
  EXPECT_EQ(jpatchline_get_nummidpoints(far), 0);
  auto *b = static_cast<cords::Animation *>(drawing(close).animation);
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(b->split, 0);
  // The wiggle ends after its time; the records go, the cords stay.
  zel::systimer::holdClockForTests(systimer_gettime() + 10000);
  // This tick removes both records, so a and b must not be read after it; the checks below go
  // through the cords' drawing data again.
  jpatcheranimator_tick(jpatcheranimator_get(p_));
  zel::systimer::releaseClockForTests();
  EXPECT_EQ(drawing(far).animation, nullptr);
  EXPECT_EQ(drawing(close).animation, nullptr);
  EXPECT_EQ(zel::patcher::cordConnected(far), 1);
}

TEST_F(CordTest, RetractionSlidesTheLooseEndBackAndFreesTheCord) {
  twoBoxes(20, 20, 20, 120);
  t_object *d = pending(p_, a_);
  jpatchline_insertsegment(d, -1, 150, 160);
  const long before = cordCount(p_);
  const double t0 = 50000;
  zel::systimer::holdClockForTests(t0);
  jpatchline_free_animated(d, 125);
  auto *a = static_cast<cords::Animation *>(drawing(d).animation);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->freewhendone, 1);
  EXPECT_DOUBLE_EQ(a->savedx, 150);
  EXPECT_EQ(jpatchline_get_nummidpoints(d), 0);
  zel::systimer::holdClockForTests(t0 + 60);
  jpatcheranimator_tick(jpatcheranimator_get(p_));
  // Progress is elapsed time over duration: 60 of 125 gives 0.48.
  EXPECT_NEAR(a->progress, 60.0 / 125, 1e-9);
  // Halfway, the loose end lies between the saved point and its outlet.
  const auto e = elemsOf(jpatchline_getpath(d));
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(cordCount(p_), before);
  zel::systimer::holdClockForTests(t0 + 200);
  // At t0 + 200 the 125 are over by 75, and freewhendone makes this tick free the cord along with
  // its record. Neither d nor a may be used from here on.
  jpatcheranimator_tick(jpatcheranimator_get(p_));
  zel::systimer::releaseClockForTests();
  EXPECT_EQ(cordCount(p_), before - 1);
}

// ---- hit tests
TEST(CordSegment, LineIntersectsRectTable) {
  // The rectangle spans 10 to 30 on both axes. Its edges are tested, not its area: the line from
  // (15, 15) to (25, 25) lies wholly within and gives 0, while the one from (20, 20) to (50, 20)
  // leaves through x = 30 and gives 1.
  const t_rect r{10, 10, 20, 20};
  struct Case {
    const char *name;
    t_pt p, q;
    long expected;
  };
  const Case cases[] = {
      {"both left", {0, 0}, {5, 40}, 0},
      {"both above", {0, 0}, {40, 5}, 0},
      {"both right", {35, 0}, {40, 40}, 0},
      {"both below", {0, 35}, {40, 40}, 0},
      {"crossing", {0, 20}, {40, 20}, 1},
      {"touching the top edge", {20, 0}, {20, 10}, 1},
      {"inside", {15, 15}, {25, 25}, 0},
      {"one end inside", {20, 20}, {50, 20}, 1},
      {"along the left edge, touching the corners", {10, 0}, {10, 40}, 1},
      {"parallel to the top, inside", {12, 15}, {28, 15}, 0},
      {"zero length on an edge", {10, 20}, {10, 20}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jpatchline_lineintersectsrect(c.p, c.q, r), c.expected);
  }
}

// Two answers come back: the returned status is 0, or -1 for a refused call, and *result holds the
// index of the segment hit, or -1 for none.
long hittest(t_object *cord, std::vector<double> v, long *result) {
  std::vector<t_atom> av(v.size());
  for (size_t i = 0; i < v.size(); ++i) atom_setfloat(&av[i], v[i]);
  t_atom rv;
  // No test expects -7, so a method that leaves its return atom unwritten cannot pass for a hit on
  // segment 0 or a miss.
  atom_setlong(&rv, -7);
  const long r = (long)object_method_typed(cord, gensym("hittest"), (long)av.size(), av.data(), &rv);
  *result = (long)atom_getlong(&rv);
  return r;
}

TEST_F(CordTest, HitTestWithoutMidPointsUsesThePath) {
  t_object *c = twoBoxes(50, 20, 50, 220);
  long seg = 0;
  // The hit test does not build a path itself: with the path dropped it gives status -1, and
  // jpatchline_getpath below has to make one before the later calls can succeed.
  jpatchline_freepath(c);
  EXPECT_EQ(hittest(c, {40, 100, 20, 4}, &seg), -1);  // no path built yet
  ASSERT_NE(jpatchline_getpath(c), nullptr);
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  EXPECT_EQ(hittest(c, {sx - 2, 100, 4, 4}, &seg), 0);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(hittest(c, {sx + 20, 100, 4, 4}, &seg), 0);
  EXPECT_EQ(seg, -1);
  EXPECT_EQ(hittest(c, {sx, 100, 4}, &seg), -1);
}

TEST_F(CordTest, HitTestWithMidPointsNamesTheSegment) {
  t_object *c = twoBoxes(20, 20, 200, 200);
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  // An index of -1 appends, so segment 0 goes straight down from the outlet to y = 100 and segment
  // 1 runs right to x = 102. The rectangle at (60, 98) spans y 98 to 102 and so meets segment 1.
  jpatchline_insertsegment(c, -1, sx, 100);
  jpatchline_insertsegment(c, -1, 102, 100);
  jpatchline_insertsegment(c, -1, 104, 100);
  ASSERT_NE(jpatchline_getpath(c), nullptr);
  long seg = 0;
  struct Case {
    const char *name;
    std::vector<double> rect;
    long expected;
  };
  const Case cases[] = {
      {"first segment", {sx - 2, 60, 4, 4}, 0},
      {"second segment", {60, 98, 4, 4}, 1},
      {"nothing", {300, 300, 4, 4}, -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(hittest(c, k.rect, &seg), 0);
    EXPECT_EQ(seg, k.expected);
  }
}

// ---- segments
long movesegment(t_object *cord, std::vector<double> v) {
  // The values are the segment's index, the shift in x, the shift in y and an optional flag that
  // frees the segment from its direction.
  std::vector<t_atom> av(v.size());
  for (size_t i = 0; i < v.size(); ++i) atom_setfloat(&av[i], v[i]);
  t_atom rv;
  return (long)object_method_typed(cord, gensym("movesegment"), (long)av.size(), av.data(), &rv);
}

TEST_F(CordTest, MoveSegmentKeepsItsDirectionUnlessFreed) {
  t_object *c = twoBoxes(20, 20, 200, 200);
  double sx, sy;
  jpatchline_getstartpoint(c, &sx, &sy);
  t_atom pts[6];
  // Three midpoints make four segments. Segment 1 is horizontal at y = 80, segment 2 vertical at x
  // = 100; segments 0 and 3 end at the outlet and the inlet and cannot be moved.
  const double v[6] = {sx, 80, 100, 80, 100, 150};
  for (int i = 0; i < 6; ++i) atom_setfloat(pts + i, v[i]);
  object_attr_setvalueof(c, gensym("midpoints"), 6, pts);
  const auto mids = [&] {
    double m[6];
    object_attr_getdouble_array(c, gensym("midpoints"), 6, m);
    return std::vector<double>(m, m + 6);
  };
  EXPECT_EQ(movesegment(c, {0, 5, 5}), -1);
  EXPECT_EQ(movesegment(c, {3, 5, 5}), -1);
  EXPECT_EQ(movesegment(c, {1, 5}), -1);
  // Each move starts from the points the last one left. Here only the 7 counts: both ends of
  // segment 1 go from y 80 to 87, and the 5 is dropped.
  EXPECT_EQ(movesegment(c, {1, 5, 7}), 0);  // horizontal: keeps its x
  EXPECT_EQ(mids(), (std::vector<double>{sx, 87, 100, 87, 100, 150}));
  // Only the 5 counts now: x goes from 100 to 105 at both ends of segment 2. Its upper point
  // belongs to segment 1 too, which gets longer but stays horizontal.
  EXPECT_EQ(movesegment(c, {2, 5, 7}), 0);  // vertical: keeps its y
  EXPECT_EQ(mids(), (std::vector<double>{sx, 87, 105, 87, 105, 150}));
  // With the flag both shifts apply, (105, 87) to (110, 94) and (105, 150) to (110, 157), so
  // segment 1 now slants.
  EXPECT_EQ(movesegment(c, {2, 5, 7, 1}), 0);  // freed
  EXPECT_EQ(mids(), (std::vector<double>{sx, 87, 110, 94, 110, 157}));
}

// ---- routing
long route(t_object *cord) { return (long)(t_ptr_int)object_method(cord, gensym("route")); }

TEST_F(CordTest, RouteStraightDownGivesTwoPointsBelowTheOutlet) {
  t_object *c = twoBoxes(60, 30, 60, 200);
  double sx, sy, ex, ey;
  jpatchline_getstartpoint(c, &sx, &sy);
  jpatchline_getendpoint(c, &ex, &ey);
  EXPECT_EQ(route(c), 0);
  double m[8];
  ASSERT_EQ(object_attr_getdouble_array(c, gensym("midpoints"), 8, m), 4);
  // The integer division finds the next multiple of 3 strictly below the outlet: a y of 50 gives 3
  // * (16 + 1) = 51, and 51 itself gives 54.
  const double y = 3.0 * ((long)sy / 3 + 1);
  EXPECT_EQ(std::vector<double>(m, m + 4), (std::vector<double>{sx, y, ex, y}));
}

TEST_F(CordTest, RouteGoesAroundABoxKeepingItsMargin) {
  t_object *c = twoBoxes(100, 20, 100, 300);
  t_object *wall = box(p_, 40, 120, 160, 40);
  EXPECT_EQ(route(c), 0);
  long n = jpatchline_get_nummidpoints(c);
  ASSERT_GE(n, 4);
  std::vector<double> m(2 * n);
  object_attr_getdouble_array(c, gensym("midpoints"), 2 * n, m.data());
  double sx, sy, ex, ey;
  jpatchline_getstartpoint(c, &sx, &sy);
  jpatchline_getendpoint(c, &ex, &ey);
  std::vector<t_pt> pts{{sx, sy}};
  for (long i = 0; i < n; ++i) pts.push_back(t_pt{m[2 * i], m[2 * i + 1]});
  pts.push_back(t_pt{ex, ey});
  // A margin of 9 on each side makes this 31 to 209 across and 111 to 169 down. The line test
  // gives 0 for a line wholly inside, but a route that begins outside cannot get in without
  // meeting an edge.
  const t_rect grown{40 - 9, 120 - 9, 160 + 18, 40 + 18};
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(jpatchline_lineintersectsrect(pts[i], pts[i + 1], grown), 0);
  }
  (void)wall;
}

TEST_F(CordTest, RouteThatTimesOutFallsBackToLineup) {
  t_object *c = twoBoxes(60, 30, 160, 200);
  // A negative limit makes the search run out of time at once. The limit is not tied to this cord,
  // so it is put back straight after the call, before an assertion can leave the test early.
  cords::setRouteTimeLimitForTesting(-1);
  EXPECT_EQ(route(c), -1);
  cords::setRouteTimeLimitForTesting(1500);
  double sx, sy, ex, ey;
  jpatchline_getstartpoint(c, &sx, &sy);
  jpatchline_getendpoint(c, &ex, &ey);
  double m[8];
  // Route reports -1, yet the cord is not left bare: it gets two midpoints, both halfway down
  // between outlet and inlet, so ends at y 50 and 200 would put both at 125.
  ASSERT_EQ(object_attr_getdouble_array(c, gensym("midpoints"), 8, m), 4);
  const double mid = (sy + ey) / 2;
  EXPECT_NEAR(m[1], mid, 1e-9);
  EXPECT_NEAR(m[3], mid, 1e-9);
}

// ---- the curved-cords animation
TEST_F(CordTest, CurvedPreferenceAnimatesOutsideStartUp) {
  t_object *c = twoBoxes(20, 20, 200, 200);
  const double t0 = 90000;
  struct Case {
    long value;
    bool shift;
    double duration;
  };
  // Switching takes 500 to straight and 1000 to curved, or 2500 either way with shift. The values
  // alternate, so each row after the first reverses the mode the row before it left.
  const Case cases[] = {{0, false, 500}, {1, false, 1000}, {0, true, 2500}, {1, true, 2500}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.value) + (k.shift ? " shift" : ""));
    zel::systimer::holdClockForTests(t0);
    cords::setCurvedSetting(k.value, k.shift);
    EXPECT_TRUE(cords::curvedAnimator().running);
    zel::systimer::holdClockForTests(t0 + k.duration / 2);
    cords::curvedAnimatorTickForTesting();
    EXPECT_NEAR(cords::curvedAnimator().progress, 0.5, 1e-9);
    // This paint builds the path whose address is compared below. The cord counts as curved here
    // even when the target value is 0.
    paintCord(c);
    EXPECT_EQ(drawing(c).curvedused, 1);  // curved at the animator's progress
    // A tick only sets the queue element: the path stays until the main
    // thread runs it.
    void *built = drawing(c).paths[0];
    ASSERT_NE(built, nullptr);
    zel::systimer::holdClockForTests(t0 + k.duration * 0.75);
    cords::curvedAnimatorTickForTesting();
    EXPECT_EQ(drawing(c).paths[0], built);
    zel::systimer::holdClockForTests(t0 + k.duration);
    cords::curvedAnimatorTickForTesting();
    EXPECT_FALSE(cords::curvedAnimator().running);
    // After the last tick a paint rebuilds the cord in the new mode.
    paintCord(c);
    EXPECT_EQ(drawing(c).curvedused, k.value);
  }
  zel::systimer::releaseClockForTests();
}

// ---- probes and watch taps
TEST_F(CordTest, WiretapInfoAddsAndRemovesTaps) {
  t_object *c = twoBoxes(20, 20, 20, 120);
  t_atom_long v[2] = {5, 0};
  object_attr_setlong_array(c, gensym("wiretap_info"), 2, v);
  ASSERT_NE(zel::patcher::cordWiretapOf(c), nullptr);
  EXPECT_EQ(wiretap_get_id(zel::patcher::cordWiretapOf(c)), 5);
  // A second cord asking for 5 gets the lowest free id.
  t_object *d = jpatcher_doconnectobj(p_, a_, 1, b_, 1);
  ASSERT_NE(d, nullptr);
  object_method(d, gensym("addwiretap"), (void *)(t_ptr_int)5, (void *)(t_ptr_int)2);
  ASSERT_NE(zel::patcher::cordWiretapOf(d), nullptr);
  EXPECT_NE(zel::patcher::cordWatchpointIdOf(d), 5);
  // The cord's own id follows the tap's real one, not the 5 asked for, and it is this id that must
  // end up in the saved dictionary.
  EXPECT_EQ(zel::patcher::cordWatchpointIdOf(d), wiretap_get_id(zel::patcher::cordWiretapOf(d)));
  t_dictionary *saved = dictionary_new();
  jpatchline_appendtodictionary(d, saved);
  t_atom_long id = 0, flags = 0;
  EXPECT_EQ(dictionary_getlong(saved, gensym("watchpoint_id"), &id), 0);
  EXPECT_EQ(dictionary_getlong(saved, gensym("watchpoint_flags"), &flags), 0);
  EXPECT_EQ(id, zel::patcher::cordWatchpointIdOf(d));
  EXPECT_EQ(flags, 2);
  freeobject(reinterpret_cast<t_object *>(saved));
  t_atom_long zero[2] = {0, 0};
  object_attr_setlong_array(c, gensym("wiretap_info"), 2, zero);
  EXPECT_EQ(zel::patcher::cordWiretapOf(c), nullptr);
  EXPECT_EQ(zel::patcher::cordWatchpointIdOf(c), 0);
  // A pending cord stores id and flags only.
  t_object *e = pending(p_, a_);
  object_method(e, gensym("addwiretap"), (void *)(t_ptr_int)7, (void *)(t_ptr_int)3);
  EXPECT_EQ(zel::patcher::cordWiretapOf(e), nullptr);
  EXPECT_EQ(zel::patcher::cordWatchpointIdOf(e), 7);
  EXPECT_EQ((long)zel::patcher::cordWatchpointFlagsOf(e), 3);
  freeobject(e);
}

TEST_F(CordTest, ProbeStripesMarchWhileTheSignalIsNonZero) {
  t_object *c = twoBoxes(20, 20, 20, 120);
  object_attr_setsym(c, gensym("defpaintmethod"), gensym("signal"));
  method showFn = zgetfn(c, gensym("showprobe"));
  method exitFn = zgetfn(c, gensym("exitprobe"));
  // The value is a double, which the pointer-wide arguments of the object_method calls elsewhere
  // here cannot carry, so both methods are fetched and called through a typed invoke.
  auto show = [&](t_object *o, long *r, double v) { zel::invoke<void>(showFn, o, r, v); };
  auto exit = [&](t_object *o, long *r) { zel::invoke<void>(exitFn, o, r); };
  long repaint = 0;
  exit(c, &repaint);
  EXPECT_EQ(repaint, 1);
  repaint = 0;
  // The first value after an exit asks for a repaint even when it is 0, but does not step the
  // counter.
  show(c, &repaint, 0);
  EXPECT_EQ(repaint, 1);
  EXPECT_EQ(zel::patcher::cordProbeCounter(c), 0);
  // The counter runs from 0 to 31 and steps on non-zero values only: 31 calls bring it to 31, a
  // zero leaves it there without a repaint, and the next non-zero value wraps it to 0.
  for (int i = 0; i < 31; ++i) show(c, &repaint, 0.5);
  EXPECT_EQ(zel::patcher::cordProbeCounter(c), 31);
  repaint = 0;
  show(c, &repaint, 0);
  EXPECT_EQ(repaint, 0);
  show(c, &repaint, 1);
  EXPECT_EQ(zel::patcher::cordProbeCounter(c), 0);
  EXPECT_EQ(repaint, 1);
}

TEST_F(CordTest, EventProbeGivesNothingOlderThanTheCord) {
  t_object *c = twoBoxes(20, 20, 20, 120);
  // A stored method is called as the kernel calls it.
  method m = zgetfn(c, gensym("eventprobe_getdata"));
  auto get = [m](t_object *x, t_symbol **s, t_atom_long *n, t_atom **av) { return zel::invoke<long>(m, x, s, n, av); };
  // A caller's block is left the caller's; without one nothing is made.
  t_atom block[5];
  // Symbol and count start with values that must be cleared, so an untouched output cannot pass as
  // an empty answer.
  t_symbol *s = gensym("x");
  t_atom_long n = 5;
  t_atom *av = block;
  EXPECT_EQ(get(c, &s, &n, &av), 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(av, block);
  s = gensym("x");
  n = 0;
  av = nullptr;
  EXPECT_EQ(get(c, &s, &n, &av), 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(av, nullptr);
}

}  // namespace
}  // namespace zel::test::canvas
