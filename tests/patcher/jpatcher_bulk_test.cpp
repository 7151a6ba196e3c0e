// Bulk updates of cords after many boxes moved, transaction notices to the
// views, list swaps and box listeners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/patcher/cord_testing.h"
#include "zel/jpatcher_bulk.h"

namespace {

using zel::test::arrivals;
using zel::test::CaseTextfield;
using zel::test::CordTest;
using zel::test::updates;

// Hears what a view is told through object_notify.
struct NoticeListener {
  // The object header comes first because object_alloc's result is used both as this struct and as
  // a t_object.
  t_object ob;
  // Borrowed from the test, which sets it after object_alloc; the notify method records nothing
  // while it is null.
  std::vector<std::string> *heard;
};

t_class *noticeListenerClass() {
  // The static local builds and registers the class on the first call, so later calls return the
  // same class instead of registering the name twice.
  static t_class *c = [] {
    t_class *k = class_new("bulktest_listener", nullptr, nullptr, sizeof(NoticeListener), nullptr, 0);
    // The unary plus turns the captureless lambda into a plain function pointer for asMethod. The
    // message name alone is kept; sender and data are ignored.
    class_addmethod(k, zel::asMethod(+[](NoticeListener *x, t_symbol *, t_symbol *msg, void *, void *) {
                      if (x->heard) x->heard->push_back(msg->s_name);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Tests act on a small patcher and read the effects from the strings a view heard, or from
// arrivals() and updates(). Those two keep collecting across steps, so a test clears them before
// the step it wants to measure.
class Bulk : public CordTest {
 protected:
  // Boxes of the receiver class in a row, 100 apart.
  t_object *boxes(const std::vector<std::string> &ids, const std::string &lines = "") {
    std::vector<std::string> parts;
    // The order of ids is the left-to-right order: {"S", "A", "B"} puts S at 10, A at 110 and B at
    // 210, which decides the order an outlet fires in.
    double x = 10;
    for (const std::string &id : ids) {
      parts.push_back(obj(id, "cordtest_recv " + id + " 1 1", x, 10));
      x += 100;
    }
    return make(docWith(join(parts), lines));
  }
  // Top and size are the same on every call, so successive moves of a box differ in x alone.
  static void moveTo(t_object *box, double x) { jbox_setrect(box, gensym("patching_rect"), x, 10, 60, 22); }
  static long changed(const std::vector<std::string> &heard) {
    long n = 0;
    // The whole string must match; each match adds 1, since the comparison converts to 0 or 1.
    for (const std::string &h : heard) n += h == "linenotify linechanged";
    return n;
  }
};

TEST_F(Bulk, AMovedDestinationWaitsForFinishAndResortsItsOutletOnce) {
  t_object *p = boxes({"S", "A", "B"}, join({line("S", 0, "A", 0), line("S", 0, "B", 0)}));
  outlet_int(jbox_getoutlet(B(p, "S"), 0), 1);
  ASSERT_EQ(arrivals(), (std::vector<std::string>{"B:0 1", "A:0 1"})) << "rightmost first";
  arrivals().clear();
  std::vector<std::string> heard;
  view(p, &heard);
  updates().clear();

  jpatcher_beginbulkupdate(p);
  // A goes from 110 to 900, past B at 210, so the right-to-left order turns from B, A into A, B.
  moveTo(B(p, "A"), 900);
  EXPECT_EQ(changed(heard), 0);
  EXPECT_TRUE(updates().empty());
  outlet_int(jbox_getoutlet(B(p, "S"), 0), 2);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"B:0 2", "A:0 2"})) << "not sorted before finish";
  arrivals().clear();
  jpatcher_finishbulkupdate(p);
  EXPECT_EQ(rec(p)->markmask, 0);
  EXPECT_EQ(rec(p)->bulkupdate, 0);
  EXPECT_EQ(changed(heard), 1) << "only the cord to the moved box";
  ASSERT_FALSE(updates().empty());
  for (const std::string &u : updates()) EXPECT_EQ(u.substr(u.size() - 2), " 2");
  outlet_int(jbox_getoutlet(B(p, "S"), 0), 3);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"A:0 3", "B:0 3"}));

  // A move that keeps the order tells the ends nothing.
  updates().clear();
  jpatcher_beginbulkupdate(p);
  // A is already right of B at 210, so going from 900 to 950 leaves the order A, B as it was.
  moveTo(B(p, "A"), 950);
  jpatcher_finishbulkupdate(p);
  EXPECT_TRUE(updates().empty());
}

TEST_F(Bulk, ACordBetweenBoxesThatStayedIsLeftAlone) {
  t_object *p = boxes({"P", "Q", "R", "T"}, join({line("P", 0, "Q", 0), line("R", 0, "T", 0)}));
  std::vector<std::string> heard;
  view(p, &heard);
  // Shows that the untouched cord exists, so the count of 1 below can't come from P to Q being
  // absent.
  ASSERT_NE(cord(p, "P", 0, "Q", 0), nullptr);
  jpatcher_beginbulkupdate(p);
  moveTo(B(p, "T"), 700);
  jpatcher_finishbulkupdate(p);
  // Only the cord to the moved box is refreshed (and its paths dropped).
  EXPECT_EQ(changed(heard), 1);
}

TEST_F(Bulk, NestedUpdatesUseTheirOwnBit) {
  t_object *p = boxes({"S", "A"}, line("S", 0, "A", 0));
  std::vector<std::string> heard;
  view(p, &heard);
  jpatcher_beginbulkupdate(p);
  EXPECT_EQ(rec(p)->markmask, 1);
  moveTo(B(p, "A"), 500);
  // A move sets the bit of the innermost open update, here bit 1, on the box.
  EXPECT_EQ(zel::patcher::asBox(B(p, "A"))->marks & 1, 1);
  jpatcher_beginbulkupdate(p);
  EXPECT_EQ(rec(p)->markmask, 2);
  // The inner finish works with mask 2, which A doesn't carry, so its cord waits; the mask then
  // steps back to 1 for the outer finish.
  jpatcher_finishbulkupdate(p);
  EXPECT_EQ(changed(heard), 0) << "the outer update's mark is not the inner's";
  EXPECT_EQ(rec(p)->markmask, 1);
  jpatcher_finishbulkupdate(p);
  EXPECT_EQ(changed(heard), 1);
  EXPECT_EQ(rec(p)->markmask, 0);
}

// Boxes read while the patcher was never shown settle their size when it is
// first shown: a cord with both ends settling is refreshed once, with its
// ends where the settled boxes put them, inside an open update or not.
TEST_F(Bulk, FirstShowingRefreshesACordBetweenSettlingBoxesOnce) {
  for (const bool outer : {false, true}) {
    SCOPED_TRACE(outer ? "inside an open update" : "alone");
    CaseTextfield table({{"cordtest_recv A 1 1", -1, 60, 40, 2, 20, 18},
                         {"cordtest_recv B 1 1", -1, 60, 40, 2, 20, 18},
                         {"cordtest_recv C 1 1", -1, 60, 40, 2, 20, 18}});
    t_object *p = boxes({"A", "B", "C"}, join({line("A", 0, "B", 0), line("B", 0, "C", 0), line("A", 0, "C", 0)}));
    ASSERT_EQ(lineCount(p), 3);
    std::vector<std::string> heard;
    view(p, &heard);
    if (outer) jpatcher_beginbulkupdate(p);
    // Settling three boxes touches six cord ends, yet each of the three cords may be reported
    // once. Inside an open update the reports are held until the outer finish.
    jpatcher_update_boxes_before_vis(p);
    long settled = 0;
    // rfind with position 0 is a prefix test, needed because more text follows the attribute name.
    for (const std::string &h : heard) settled += h.rfind("boxnotify patching_rect ", 0) == 0;
    EXPECT_EQ(settled, 3) << "every box took its shown size";
    EXPECT_EQ(changed(heard), outer ? 0 : 3);
    if (outer) jpatcher_finishbulkupdate(p);
    EXPECT_EQ(changed(heard), 3) << "one notice per cord";
    EXPECT_EQ(rec(p)->bulkupdate, 0);
    double x = 0, y = 0;
    ASSERT_EQ(jpatchline_getstartpoint(cord(p, "A", 0, "B", 0), &x, &y), KERR_NONE);
    EXPECT_EQ(y, rect(B(p, "A"), "patching_rect")[1] + 40) << "the cord leaves the settled box's bottom";
    // Emptied so that anything heard from here on belongs to the second showing.
    heard.clear();
    jpatcher_update_boxes_before_vis(p);
    EXPECT_TRUE(heard.empty()) << "a second showing has nothing left to settle";
  }
}

TEST_F(Bulk, AFinishWithoutABeginIsHarmless) {
  t_object *p = boxes({"S", "A"}, line("S", 0, "A", 0));
  std::vector<std::string> heard;
  view(p, &heard);
  // Marked by hand with the first update's bit, so a finish that assumed an update was open would
  // report the cord to A.
  zel::patcher::asBox(B(p, "A"))->marks = 1;
  jpatcher_finishbulkupdate(p);
  EXPECT_EQ(rec(p)->markmask, 0);
  EXPECT_EQ(rec(p)->bulkupdate, 0);
  EXPECT_EQ(changed(heard), 0);
  zel::patcher::asBox(B(p, "A"))->marks = 0;
  // A null patcher has to be accepted; returning from the call is the whole check.
  jpatcher_finishbulkupdate(nullptr);
}

TEST_F(Bulk, ATransactionNoticeWithoutAViewReachesEveryViewOnce) {
  t_object *p = empty();
  std::vector<std::string> one, two;
  // The views get no list of their own, because the listeners attached below do the recording.
  t_object *v1 = &view(p, nullptr)->ob, *v2 = &view(p, nullptr)->ob;
  auto *l1 = static_cast<NoticeListener *>(object_alloc(noticeListenerClass()));
  auto *l2 = static_cast<NoticeListener *>(object_alloc(noticeListenerClass()));
  l1->heard = &one;
  l2->heard = &two;
  // The namespace must be the one noticeListenerClass registers its class under.
  ASSERT_EQ(object_attach_byptr_register(l1, v1, gensym("nobox")), KERR_NONE);
  ASSERT_EQ(object_attach_byptr_register(l2, v2, gensym("nobox")), KERR_NONE);
  jpatcher_notifybegintransaction(p, nullptr);
  EXPECT_EQ(one, (std::vector<std::string>{"begintransaction"}));
  EXPECT_EQ(two, (std::vector<std::string>{"begintransaction"}));
  // Naming v2 limits the notice to that view, so the first listener stays at its single entry.
  jpatcher_notifyendtransaction(p, v2);
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(two, (std::vector<std::string>{"begintransaction", "endtransaction"}));
  // Listeners are detached while both they and their views still exist, before either side is
  // released.
  object_detach_byptr(l1, v1);
  object_detach_byptr(l2, v2);
  object_unregister(v1);
  object_unregister(v2);
  freeobject(&l1->ob);
  freeobject(&l2->ob);
}

TEST_F(Bulk, SwappingTheBoxListKeepsTheBoxes) {
  t_object *p = boxes({"A", "B", "C"});
  t_linklist *fresh = linklist_new();
  // The new order, back to front: C, A, B.
  for (const char *id : {"C", "A", "B"}) linklist_append(fresh, B(p, id));
  jpatcher_swapboxlist(p, fresh);
  // The patcher holds the very list it was handed, not a copy, so the test doesn't free it.
  EXPECT_EQ(rec(p)->boxes, fresh);
  std::vector<std::string> seen;
  // Walking from box to box checks the neighbours each box reports after the swap, beyond the list
  // pointer itself.
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) seen.push_back(zel::test::nameOfBox(b));
  EXPECT_EQ(seen, (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(jpatcher_get_count(p), 3);
  // A null list is ignored and the current one stays in place.
  jpatcher_swapboxlist(p, nullptr);
  EXPECT_EQ(rec(p)->boxes, fresh);
}

TEST_F(Bulk, TheListenerListGoesWithItsLastListener) {
  t_object *p = empty();
  t_object *a = &view(nullptr, nullptr)->ob, *b = &view(nullptr, nullptr)->ob;
  jpatcher_addboxlistener(p, a);
  jpatcher_addboxlistener(p, b);
  // Adding a again leaves the size at 2, and the single removal of a below is enough to take it
  // out.
  jpatcher_addboxlistener(p, a);
  ASSERT_NE(rec(p)->boxlisteners, nullptr);
  EXPECT_EQ(linklist_getsize(rec(p)->boxlisteners), 2);
  jpatcher_removeboxlistener(p, a);
  EXPECT_NE(rec(p)->boxlisteners, nullptr);
  jpatcher_removeboxlistener(p, b);
  // With the last listener gone the field is null rather than an empty list, so code reading it
  // must allow for null.
  EXPECT_EQ(rec(p)->boxlisteners, nullptr);
}

}  // namespace
