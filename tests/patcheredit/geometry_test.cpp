// The box geometry queries on real patchers of "edcell" boxes: snapping,
// the nearest and next boxes, attribute filters, spans and cord hits.

#include "patcheredit/jpatcher_geometry.h"
#include "tests/patcheredit/edit_view_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"

namespace {

using zel::test::EditTest;
using zel::test::EditView;

// Each test builds a small patcher, hands a jpatcher_ query plain arrays of atoms that hold its
// boxes, and compares the boxes that come back by id. atomsOf turns ids into atoms; idsOf and idOf
// turn the answers back, so a failed check prints names instead of pointers. Views from viewOf
// belong to the fixture: a test may use the raw pointer for its whole body but must not free it.
class Geometry : public EditTest {
 protected:
  // The views are freed before the base TearDown, so they never outlive what the base class takes
  // down. The vector is not cleared, because gtest builds a new fixture object for each test.
  void TearDown() override {
    for (EditView *v : views) freeobject(&v->ob);
    EditTest::TearDown();
  }
  // The view is recorded before it is handed out, so a test that stops early at an ASSERT still
  // has it freed: gtest runs TearDown after a fatal failure too.
  EditView *viewOf(double x, double y, double w, double h) {
    views.push_back(zel::test::newEditView(x, y, w, h));
    return views.back();
  }
  // Order and repeats of ids are kept, and the tests count on both: {"a", "a", "c"} gives three
  // atoms. An empty list gives an empty vector, which callers pass along with a count of 0.
  static std::vector<t_atom> atomsOf(t_object *p, const std::vector<const char *> &ids) {
    std::vector<t_atom> a(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) atom_setobj(&a[i], boxOf(p, ids[i]));
    return a;
  }
  // The count comes in separately because the filters lower n but cannot shrink the caller's
  // vector. Going by the vector's size would also read entries the filter dropped.
  static std::vector<std::string> idsOf(long n, const t_atom *a) {
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(jbox_get_id(static_cast<t_object *>(atom_getobj(a + i)))->s_name);
    return out;
  }
  // A null box reads as "none", so a miss can stand in the same expected column as a real id.
  static const char *idOf(t_object *box) { return box ? jbox_get_id(box)->s_name : "none"; }
  std::vector<EditView *> views;
};

// ---- snapping a point ----

TEST_F(Geometry, SnapsEachKindWithinAClosedWindowOfTheTolerance) {
  // The box covers x 100 to 150 and y 100 to 120, with its centre at (125, 110). The table derives
  // from these numbers: kinds 1 and 3 snap x to the left and right edge, 2 and 4 snap y to the top
  // and bottom, 5 snaps y to the centre and 6 snaps x to the centre.
  t_object *p = patcherOf({cell("a", 100, 100, 50, 20)});
  EditView *v = viewOf(0, 0, 1000, 1000);
  struct Case {
    long kind;
    double x, y;  // the point, one tolerance (3) away from the edge or centre
    double snappedx, snappedy;
  };
  // The axis a kind ignores is left at 0, 100 or more away from the box, so each row also shows
  // that only the snapping axis is measured and that the other one is not moved.
  const Case cases[] = {
      {1, 103, 0, 100, 0},   {2, 0, 97, 0, 100},    {3, 147, 0, 150, 0},
      {4, 0, 123, 0, 120},   {5, 0, 107, 0, 110},   {6, 128, 0, 125, 0},
  };
  for (const Case &c : cases) {
    double x = c.x, y = c.y;
    // The count and array before the tolerance name the candidates, where 0 means every box; the
    // pair after it names the excluded boxes. The call writes the snapped point back through x and
    // y, hence the copies.
    EXPECT_EQ(jpatcher_snappointtoobject(p, &v->ob, &x, &y, 0, nullptr, 3, 0, nullptr, c.kind), boxOf(p, "a"))
        << "kind " << c.kind;
    EXPECT_EQ(x, c.snappedx) << "kind " << c.kind;
    EXPECT_EQ(y, c.snappedy) << "kind " << c.kind;
    // Just outside the window nothing snaps and the point stays.
    double fx = c.x + (c.x > c.snappedx ? 0.5 : c.x < c.snappedx ? -0.5 : 0);
    // This moves the point half a unit further out on the axis that snaps and adds 0 on the other.
    // For kind 1, x goes from 103 to 103.5, which is 3.5 from the edge; for kind 2, y goes from 97
    // to 96.5.
    double fy = c.y + (c.y > c.snappedy ? 0.5 : c.y < c.snappedy ? -0.5 : 0);
    const double ox = fx, oy = fy;
    EXPECT_EQ(jpatcher_snappointtoobject(p, &v->ob, &fx, &fy, 0, nullptr, 3, 0, nullptr, c.kind), nullptr)
        << "kind " << c.kind;
    EXPECT_EQ(fx, ox);
    EXPECT_EQ(fy, oy);
  }
}

TEST_F(Geometry, KindsOutsideOneToSixAndBoxesOutOfViewNeverSnap) {
  t_object *p = patcherOf({cell("a", 100, 100, 50, 20), cell("far", 2000, 2000, 50, 20)});
  EditView *v = viewOf(0, 0, 1000, 1000);
  // These are the values on either side of the valid range. The point (100, 100) is the box's own
  // top left corner, where kinds 1 and 2 would snap at distance 0, so only the kind can cause the
  // miss.
  for (long kind : {0L, 7L}) {
    double x = 100, y = 100;
    EXPECT_EQ(jpatcher_snappointtoobject(p, &v->ob, &x, &y, 0, nullptr, 3, 0, nullptr, kind), nullptr);
    EXPECT_EQ(x, 100);
  }
  // x is 1 away from the left edge of "far", well within the tolerance of 3. The box is passed
  // over only because it lies beyond the view's 1000 by 1000 area.
  double x = 2001, y = 0;
  EXPECT_EQ(jpatcher_snappointtoobject(p, &v->ob, &x, &y, 0, nullptr, 3, 0, nullptr, 1), nullptr);
  EXPECT_EQ(x, 2001);
  // Excluded boxes are no candidates either.
  std::vector<t_atom> ex = atomsOf(p, {"a"});
  // One unit from the left edge of "a" would snap if "a" were not excluded, and "far" is still out
  // of view, so no other candidate is left.
  x = 101;
  EXPECT_EQ(jpatcher_snappointtoobject(p, &v->ob, &x, &y, 0, nullptr, 3, 1, ex.data(), 1), nullptr);
}

TEST_F(Geometry, ExcludedBoxesGiveWayToTheNearestOtherInTheWindow) {
  // Three left edges within 3 of x = 101, at growing distances from y = 105.
  t_object *p = patcherOf({cell("a", 100, 100), cell("b", 102, 300), cell("c", 99, 500), cell("off", 120, 100)});
  EditView *v = viewOf(0, 0, 1000, 1000);
  struct Case {
    std::vector<const char *> candidates;  // empty: every box
    std::vector<const char *> excluded;
    const char *snapped;
    double x;
  };
  // For kind 1 the edges of "a", "b" and "c" are 1, 1 and 2 from x = 101 and pass the window,
  // while "off" is 19 away and never does. Among those that pass, the vertical distance decides:
  // "a" starts at y 100, "b" at 300 and "c" at 500. The last row lists "a" twice to show that one
  // exclusion removes every repeat of it.
  const Case cases[] = {
      {{}, {}, "a", 100},
      {{}, {"a"}, "b", 102},
      {{}, {"b", "a"}, "c", 99},
      {{}, {"off", "c", "b", "a"}, "none", 101},
      {{"c", "b", "off"}, {}, "b", 102},
      {{"c", "b", "off"}, {"b"}, "c", 99},
      {{"a", "a", "c"}, {"a"}, "c", 99},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("first excluded ") + (c.excluded.empty() ? "-" : c.excluded[0]));
    std::vector<t_atom> among = atomsOf(p, c.candidates), ex = atomsOf(p, c.excluded);
    double x = 101, y = 105;
    t_object *hit = jpatcher_snappointtoobject(p, &v->ob, &x, &y, (long)among.size(), among.data(), 3,
                                               (long)ex.size(), ex.data(), 1);
    EXPECT_STREQ(idOf(hit), c.snapped);
    EXPECT_EQ(x, c.x);
    // Kind 1 moves x alone, even though y took part in choosing the box.
    EXPECT_EQ(y, 105);
  }
}

TEST_F(Geometry, APresentationViewSnapsToThePresentationRectangles) {
  t_object *p = patcherOf({cell("shown", 100, 100), cell("plain", 200, 100)});
  t_object *shown = boxOf(p, "shown");
  // Only "shown" joins the presentation. Its rectangle there starts at x = 300, far from its
  // patching place at 100, so a hit tells which of the two was read.
  object_attr_setlong(shown, gensym("presentation"), 1);
  object_attr_set_xywh(shown, gensym("presentation_rect"), 300, 100, 50, 20);
  EditView *v = viewOf(0, 0, 1000, 1000);
  struct Case {
    long presentation;
    double x;
    const char *snapped;
    double snappedx;
  };
  // A box outside the presentation shows its patching rectangle there.
  const Case cases[] = {{1, 301, "shown", 300}, {1, 101, "none", 101}, {1, 201, "plain", 200},
                        {0, 301, "none", 301},  {0, 101, "shown", 100}, {0, 201, "plain", 200}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    // One view serves all rows and only its flag changes, so the query has to read the flag on
    // each call. With the flag on, x = 101 finds nothing because "shown" now stands at 300; with
    // it off, x = 301 finds nothing for the opposite reason.
    v->presentation = c.presentation;
    double x = c.x, y = 110;
    EXPECT_STREQ(idOf(jpatcher_snappointtoobject(p, &v->ob, &x, &y, 0, nullptr, 3, 0, nullptr, 1)), c.snapped);
    EXPECT_EQ(x, c.snappedx);
  }
}

TEST_F(Geometry, RectangleFilterReadsTheNamedRectangle) {
  t_object *p = patcherOf({cell("shown", 100, 100), cell("plain", 200, 100)});
  t_object *shown = boxOf(p, "shown");
  object_attr_setlong(shown, gensym("presentation"), 1);
  object_attr_set_xywh(shown, gensym("presentation_rect"), 300, 100, 50, 20);
  struct Case {
    const char *rect;
    t_rect area;
    std::vector<std::string> kept;
  };
  // "presentation_rect" of a box outside the presentation is its patching one.
  const Case cases[] = {
      {"patching_rect", {90, 90, 20, 20}, {"shown"}},
      {"patching_rect", {290, 90, 20, 20}, {}},
      {"presentation_rect", {90, 90, 20, 20}, {}},
      {"presentation_rect", {290, 90, 20, 20}, {"shown"}},
      {"presentation_rect", {190, 90, 20, 20}, {"plain"}},
      {"patching_size", {190, 90, 20, 20}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.rect) + " at " + std::to_string(c.area.x));
    // The filter packs the kept boxes into the array it was given and lowers n, so each row needs
    // a fresh list and count.
    std::vector<t_atom> boxes = atomsOf(p, {"shown", "plain"});
    long n = (long)boxes.size();
    // An area from x 90 to 110 meets the patching place of "shown", and one from 290 to 310 meets
    // its presentation place. In the last row the area would meet "plain" at 200, but the name is
    // neither of the two rectangles: the call still returns 0 and keeps no box.
    ASSERT_EQ(jpatcher_rectintersectsboxrect(p, &c.area, gensym(c.rect), &n, boxes.data()), 0);
    EXPECT_EQ(idsOf(n, boxes.data()), c.kept);
  }
}

TEST_F(Geometry, SnappingInAnEmptyPatcherChangesNothing) {
  t_object *p = empty();
  EditView *v = viewOf(0, 0, 1000, 1000);
  double x = 5, y = 6;
  EXPECT_EQ(jpatcher_snappointtoobject(p, &v->ob, &x, &y, 0, nullptr, 3, 0, nullptr, 1), nullptr);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

// ---- nearest box ----

TEST_F(Geometry, NearestOfOverlappingBoxesIsTheFrontMost) {
  t_object *p = patcherOf({cell("back", 10, 10, 100, 100), cell("front", 50, 50, 100, 100)});
  // The list names the back box first; the front one still wins.
  std::vector<t_atom> list = atomsOf(p, {"back", "front"});
  // The stacking order after loading is read, not assumed. jbox_get_nextobject walks from back to
  // front, so the box that follows another lies in front of it.
  const bool frontIsLast = jbox_get_nextobject(boxOf(p, "back")) == boxOf(p, "front");
  t_object *found = nullptr;
  ASSERT_EQ(jpatcher_nearestbox(p, nullptr, 2, list.data(), &found, 60, 60), 0);
  EXPECT_STREQ(idOf(found), frontIsLast ? "front" : "back");
  // The point (60, 60) is inside both boxes, so both are at distance 0 and depth has to decide.
  // The list stays the same for the second query, so it is the restacking that makes "back" the
  // answer, not its place in the list.
  object_method(boxOf(p, "back"), gensym("bringtofront"));
  ASSERT_EQ(jpatcher_nearestbox(p, nullptr, 2, list.data(), &found, 60, 60), 0);
  EXPECT_STREQ(idOf(found), "back");
}

TEST_F(Geometry, NearestOutsideAllBoxesIsTheClosestAndTiesGoToTheEarlier) {
  t_object *p = patcherOf({cell("l", 0, 0, 10, 10), cell("r", 30, 0, 10, 10), cell("far", 500, 500, 10, 10)});
  std::vector<t_atom> list = atomsOf(p, {"l", "r", "far"});
  t_object *found = nullptr;
  jpatcher_nearestbox(p, nullptr, 3, list.data(), &found, 20, 5);  // 10 from each
  EXPECT_STREQ(idOf(found), "l");
  // At x = 28 the gap to "r" is 2 and the gap to "l" is 18, so distance now overrides the list
  // order that settled the tie.
  jpatcher_nearestbox(p, nullptr, 3, list.data(), &found, 28, 5);
  EXPECT_STREQ(idOf(found), "r");
  // (0, 0) is a corner of "l", so there is a box to find; the -1 comes from having nowhere to
  // store it.
  EXPECT_EQ(jpatcher_nearestbox(p, nullptr, 3, list.data(), nullptr, 0, 0), -1);
}

// ---- next box in a direction ----

TEST_F(Geometry, FindNextBoxUpSkipsATouchingBox) {
  // "touch" ends exactly at the from box's top: its distance is 0.
  t_object *p = patcherOf({cell("from", 100, 100, 50, 20), cell("touch", 100, 80, 50, 20),
                           cell("above", 100, 10, 50, 20)});
  t_object *found = nullptr;
  // Direction 1 looks up, and the 0 count lets every box compete. "above" ends at y = 30, 70 away
  // from the start box, yet it wins over the touching one, since a box counts only when its
  // distance is more than 0.
  ASSERT_EQ(jpatcher_findnextbox(p, nullptr, boxOf(p, "from"), 1, 0, nullptr, &found), 0);
  EXPECT_STREQ(idOf(found), "above");
}

TEST_F(Geometry, FindNextBoxPrefersOverlapThenTheLaterOfEquals) {
  t_object *p = patcherOf({cell("from", 100, 100, 50, 20), cell("near_aside", 300, 130, 50, 20),
                           cell("far_below", 110, 400, 50, 20), cell("eq1", 100, 200, 20, 20),
                           cell("eq2", 130, 200, 20, 20)});
  t_object *found = nullptr;
  std::vector<t_atom> overlapOrNot = atomsOf(p, {"near_aside", "far_below"});
  // Direction 2 looks down from the bottom edge at y = 120. "near_aside" is only 10 below but at x
  // 300 to 350 shares no column with the start box. "far_below" is 280 below and covers x 110 to
  // 160, so the overlap outweighs the distance.
  jpatcher_findnextbox(p, nullptr, boxOf(p, "from"), 2, 2, overlapOrNot.data(), &found);
  EXPECT_STREQ(idOf(found), "far_below");
  std::vector<t_atom> equals = atomsOf(p, {"eq1", "eq2"});
  jpatcher_findnextbox(p, nullptr, boxOf(p, "from"), 2, 2, equals.data(), &found);
  EXPECT_STREQ(idOf(found), "eq2");
  // Both boxes are 80 below and lie wholly within the start box's width, so they tie. Reversing
  // the list reverses the winner: here the later of equals wins, the opposite of
  // jpatcher_nearestbox.
  std::vector<t_atom> reversed = atomsOf(p, {"eq2", "eq1"});
  jpatcher_findnextbox(p, nullptr, boxOf(p, "from"), 2, 2, reversed.data(), &found);
  EXPECT_STREQ(idOf(found), "eq1");
}

// ---- filters ----

TEST_F(Geometry, QueryAttrComparesSingleValues) {
  t_object *p = patcherOf({cell("five", 0, 0, 50, 20, R"(,"fontsize":5)"), cell("nine", 0, 40, 50, 20, R"(,"fontsize":9)"),
                           cell("two", 0, 80, 50, 20, R"(,"fontsize":2)")});
  t_atom five;
  atom_setfloat(&five, 5);
  struct Case {
    long op, negate;
    std::vector<std::string> kept;
  };
  // Against 5, op 1 keeps equal or greater values, -1 keeps smaller ones and 0 keeps equal ones;
  // negate turns the test round. So op 1 negated keeps the same box as op -1, and kept boxes stay
  // in list order.
  const Case cases[] = {
      {1, 0, {"five", "nine"}}, {-1, 0, {"two"}}, {1, 1, {"two"}}, {0, 0, {"five"}}, {0, 1, {"nine", "two"}},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> list = atomsOf(p, {"five", "nine", "two"});
    long n = 3;
    ASSERT_EQ(jpatcher_queryattr(p, gensym("fontsize"), c.op, c.negate, 1, &five, &n, list.data()), 0);
    EXPECT_EQ(idsOf(n, list.data()), c.kept) << "op " << c.op << " negate " << c.negate;
  }
  // A count mismatch tests false: only the negated query keeps the box.
  t_atom two[2];
  atom_setfloat(two, 5);
  atom_setfloat(two + 1, 5);
  std::vector<t_atom> list = atomsOf(p, {"five"});
  long n = 1;
  // The box has one fontsize and the query brings two values, so a matching first value is not
  // enough.
  jpatcher_queryattr(p, gensym("fontsize"), 0, 0, 2, two, &n, list.data());
  EXPECT_EQ(n, 0);
  // The same array is used again with only n set back to 1, which relies on the dropped box still
  // standing in slot 0.
  n = 1;
  jpatcher_queryattr(p, gensym("fontsize"), 0, 1, 2, two, &n, list.data());
  EXPECT_EQ(n, 1);
  // A missing attribute drops the box whatever the negation.
  n = 1;
  jpatcher_queryattr(p, gensym("nosuchattr"), 0, 1, 1, &five, &n, list.data());
  EXPECT_EQ(n, 0);
}

TEST_F(Geometry, QueryAttrUnknownOperatorPostsAndKeepsNothing) {
  t_object *p = patcherOf({cell("five", 0, 0, 50, 20, R"(,"fontsize":5)")});
  t_atom five;
  atom_setfloat(&five, 5);
  std::vector<t_atom> list = atomsOf(p, {"five"});
  long n = 1;
  // Messages already in the console are taken out first, so the one looked for below must come
  // from this query.
  console_.take();
  jpatcher_queryattr(p, gensym("fontsize"), 4, 0, 1, &five, &n, list.data());
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(zel::test::consoleHas(console_, "jpatcher_queryattr: unknown attr_op"));
}

TEST_F(Geometry, SortByZorderFrontFirstKeepsOuterMarks) {
  t_object *p = patcherOf({cell("a", 0, 0), cell("b", 0, 30), cell("c", 0, 60)});
  std::vector<std::string> backToFront;
  // The expected order is read from the patcher itself, back to front, and compared in reverse
  // below because the sort is asked for front first.
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) backToFront.push_back(idOf(b));
  // The test opens a level of marks, clears it and marks "b" alone. The sort may use marks of its
  // own, but afterwards "b" must still be marked and "a" must not. The pop at the end balances
  // this push.
  jpatcher_box_pushtemp(p);
  jpatcher_box_cleartemp(p);
  jpatcher_box_settemp(p, boxOf(p, "b"), 1);
  std::vector<t_atom> list = atomsOf(p, {"a", "b", "c"});
  jpatcher_sortboxes_byzorder(p, 1, 3, list.data());
  EXPECT_EQ(idsOf(3, list.data()), (std::vector<std::string>(backToFront.rbegin(), backToFront.rend())));
  EXPECT_TRUE(jpatcher_box_checktemp(p, boxOf(p, "b")));
  EXPECT_FALSE(jpatcher_box_checktemp(p, boxOf(p, "a")));
  jpatcher_box_poptemp(p);
}

// ---- span and cords ----

TEST_F(Geometry, BoxSpanTakesABulgingCordExceptInPresentation) {
  t_object *p = patcherOf({cell("a", 100, 100, 50, 20), cell("b", 100, 200, 50, 20)});
  ASSERT_EQ(jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0), 0);
  t_object *cord = jpatcher_getpatchline(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0);
  ASSERT_NE(cord, nullptr);
  // The new corner at x = 400 lies far right of both boxes, which end at x = 150, while its y of
  // 160 lies between them. Only the right side of the span can therefore show that the cord was
  // counted.
  ASSERT_EQ(jpatchline_insertsegment(cord, 0, 400, 160), 0);
  t_rect span{};
  ASSERT_EQ(jpatcher_boxspan(p, nullptr, 0, nullptr, &span), 0);
  EXPECT_EQ(span.x, 100);
  EXPECT_EQ(span.y, 100);
  EXPECT_EQ(span.x + span.width, 400);
  EXPECT_EQ(span.y + span.height, 220);
  // In presentation only boxes in the presentation count, and no cords.
  EditView *v = viewOf(0, 0, 1000, 1000);
  v->presentation = 1;
  for (const char *id : {"a", "b"}) {
    object_attr_setlong(boxOf(p, id), gensym("presentation"), 1);
    const double r[4] = {10, id[0] == 'a' ? 10.0 : 50.0, 30, 20};
    object_attr_setdouble_array(boxOf(p, id), gensym("presentation_rect"), 4, r);
  }
  // The rectangles cover y 10 to 30 and y 50 to 70 with the same x from 10 to 40, which makes 30
  // by 60. Counting the cord's corner at 400 would make the span far wider.
  ASSERT_EQ(jpatcher_boxspan(p, &v->ob, 0, nullptr, &span), 0);
  EXPECT_EQ(span.x, 10);
  EXPECT_EQ(span.y, 10);
  EXPECT_EQ(span.width, 30);
  EXPECT_EQ(span.height, 60);
  t_object *emptyPatcher = empty();
  // An empty patcher is a success with a zero span, and a null patcher is an error. span still
  // holds a width of 30 from the call before, so the 0 must have been written.
  ASSERT_EQ(jpatcher_boxspan(emptyPatcher, nullptr, 0, nullptr, &span), 0);
  EXPECT_EQ(span.width, 0);
  EXPECT_EQ(jpatcher_boxspan(nullptr, nullptr, 0, nullptr, &span), -1);
}

TEST_F(Geometry, LineHitTestAsksEachCordWithAFiveByFiveSquare) {
  t_object *p = patcherOf({cell("a", 100, 100, 50, 20), cell("b", 100, 200, 50, 20)});
  ASSERT_EQ(jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0), 0);
  t_object *cord = jpatcher_getpatchline(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0);
  // The handler below has to become a plain function pointer, so it cannot capture a local; a
  // static needs no capture. It is cleared because it keeps its contents if the test runs again in
  // the same process.
  static std::vector<double> asked;
  asked.clear();
  object_addmethod(cord, zel::asMethod(+[](t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv) -> t_zel_err {
                     for (long i = 0; i < argc; ++i) asked.push_back(atom_getfloat(argv + i));
                     // Answers part 3 of the cord when the square holds (120, 150), else a miss.
                     const bool holds = atom_getfloat(argv) <= 120 && 120 <= atom_getfloat(argv) + atom_getfloat(argv + 2) &&
                                        atom_getfloat(argv + 1) <= 150 &&
                                        150 <= atom_getfloat(argv + 1) + atom_getfloat(argv + 3);
                     atom_setlong(rv, holds ? 3 : -1);
                     return KERR_NONE;
                   }),
                   "hittest", atomtype_gimmeback, 0);
  t_object *hit = nullptr;
  // The handler answers 3 or -1, so the starting -7 cannot be mistaken for an answer.
  long part = -7;
  // The square starts 2 left of and above the point: (118, 152) gives x 116 to 121 and y 150 to
  // 155, which holds (120, 150) on its top edge.
  ASSERT_EQ(jpatcher_hittest_line(p, nullptr, &hit, &part, 118, 152), 0);
  EXPECT_EQ(asked, (std::vector<double>{116, 150, 5, 5}));
  EXPECT_EQ(hit, cord);
  EXPECT_EQ(part, 3);
  // This square covers x 108 to 113 and misses 120. hit still points to the cord from the first
  // query, so the check shows that a miss resets it to null.
  jpatcher_hittest_line(p, nullptr, &hit, &part, 110, 152);
  EXPECT_EQ(hit, nullptr);
}

}  // namespace

namespace {

TEST_F(Geometry, ConnectableInletsBetweenTwoLinesKeepOnlyBoxesInTheWedge) {
  t_object *p = patcherOf({cell("src", 100, 0, 50, 20), cell("in", 100, 100, 50, 20), cell("out", 400, 100, 50, 20),
                           cell("above", 100, -200, 50, 20)});
  // Two lines fanning down from the source: x = 50 and x = 250 bound the wedge.
  const double left[4] = {50, 0, 50, 1000};
  // Each line is x1, y1, x2, y2, and the point (125, 500) passed with them lies between the two.
  // "in" at x 100 to 150 is inside the wedge, and "out" at 400 to 450 is not.
  const double right[4] = {250, 0, 250, 1000};
  std::vector<t_atom> list = atomsOf(p, {"in", "out", "src"});
  long n = 3;
  ASSERT_EQ(jpatcher_hasconnectableinletbetweenlines(p, nullptr, boxOf(p, "src"), 0, &n, list.data(), 125, 500, left,
                                                     right),
            0);
  // The source itself cannot feed its own inlet.
  EXPECT_EQ(idsOf(n, list.data()), (std::vector<std::string>{"in"}));
  // The first query packed its list in place, so the second starts from a new one. "above" lies at
  // y -200 to -180, beyond the upper ends of both lines, and is kept all the same because its x is
  // between them.
  list = atomsOf(p, {"in", "out", "above"});
  n = 3;
  jpatcher_hasconnectableoutletbetweenlines(p, nullptr, boxOf(p, "src"), 0, &n, list.data(), 125, 500, left, right);
  EXPECT_EQ(idsOf(n, list.data()), (std::vector<std::string>{"in", "above"}));
}

}  // namespace
