// Patcher domains as a plug-in uses them: the bundle "zeltestdomain" is
// built on the exported functions only and makes the name space "zdom",
// whose objects keep nodes in their patcher's graph "zgraph".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/patcher/patcher_testing.h"
#include "tests/support/test_console.h"
#include "zel/jpatcher_lines.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/patcherdomain.h"
#include "zel/proxy.h"

namespace {

using zel::test::KernelEnvironment;
using zel::test::PatcherTest;

// The pointer is never read; it exists so that the call runs during static initialisation, before
// the tests start. GoogleTest owns the environment from then on, so nothing here deletes it.
const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

t_symbol *s(const char *text) { return gensym(text); }

// The result of object_method is a pointer, so T has to be a pointer or an integer wide enough to
// hold one, such as t_atom_long.
template <class T>
T answer(t_object *x, const char *message) {
  return reinterpret_cast<T>(object_method(x, s(message)));
}

class Domains : public PatcherTest {
 protected:
  // Classes stay registered after the suite ends, so finding "zdnode" means the bundle is already
  // loaded and a second load is skipped.
  static void SetUpTestSuite() {
    if (class_findbyname(s("zdom"), s("zdnode"))) return;
    // The comment box lies outside this system: a class of that name stands in.
    if (!class_findbyname(s("box"), s("comment"))) {
      // The class has no constructor and is never instantiated here; it just has to be findable by
      // name. It is registered before the bundle loads because the first test expects a "comment"
      // class in "zdom" as well.
      t_class *c = class_new("comment", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_register(s("box"), c);
    }
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestdomain.zlo";
    // Splits the full path into a folder id and a bare file name, the two forms
    // external_bundleload takes. Zero means success for both calls.
    ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
    ASSERT_EQ(external_bundleload(name, "zeltestdomain", path), 0);
  }
  // A "zdom" patcher of object boxes, each {id, text} with an x position.
  t_object *domainPatcher(const std::vector<std::pair<std::string, std::string>> &boxes) {
    std::string list;
    // The position grows before it is used, so two boxes stand at x 100 and 200, left to right in
    // the order given.
    int x = 0;
    for (const auto &b : boxes) {
      if (!list.empty()) list += ",";
      list += box("newobj", b.second, b.first,
                  R"(,"patching_rect":[)" + std::to_string(x += 100) + ",100.0,60.0,22.0]");
    }
    return makeIn(R"({"patcher":{"boxes":[)" + list + "]}}");
  }
  // Loads with nothing bound to "#P", and clears it again afterwards so that objects made later by
  // loose() do not find a patcher there. A loaded patcher goes into the fixture's owned_ list; a
  // failed load returns null for the test to check.
  t_object *makeIn(const std::string &json) {
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer_namespace(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr, s("zdom"));
    gensym("#P")->s_thing = nullptr;
    if (p) owned_.push_back(p);
    return p;
  }
  // The two lookups below are chained without a null check, so an id must be that of a box the
  // test put into the patcher.
  static t_object *boxIn(t_object *p, const char *id) { return jpatcher_getboxfromid(p, s(id)); }
  static t_object *objectIn(t_object *p, const char *id) { return jbox_get_object(boxIn(p, id)); }
  static t_multinode *nodeOf(t_object *o) { return answer<t_multinode *>(o, "node"); }
  static t_multigraph *graphOf(t_object *o) {
    return static_cast<t_multigraph *>(object_method(o, s("patcherdomain_getmultigraph"), s("zgraph")));
  }
  // Makes an object without a box, passing every argument as an integer atom. It belongs to
  // whatever patcher "#P" holds at that moment, normally none, and the caller frees it.
  static t_object *loose(const char *cls, std::vector<long> args) {
    std::vector<t_atom> atoms(args.size());
    for (size_t i = 0; i < args.size(); ++i) atom_setlong(&atoms[i], args[i]);
    return static_cast<t_object *>(object_new_typed(s("zdom"), s(cls), (long)atoms.size(), atoms.data()));
  }
  // Counts up to the terminating null. A null array counts as 0, which is how an object without
  // proxies or outlets answers.
  static long entries(void **a) {
    long n = 0;
    while (a && a[n]) ++n;
    return n;
  }
};

TEST_F(Domains, ANameSpaceGetsTheObjectBoxAndCommentOnceAndItsFactory) {
  EXPECT_NE(class_findbyname(s("zdom"), s("newobj")), nullptr);
  EXPECT_NE(class_findbyname(s("zdom"), s("comment")), nullptr);
  EXPECT_NE(object_findregistered(s("jpatcher_classfactory"), s("zdom")), nullptr) << "the plug-in gave a function";
  EXPECT_EQ(patcherdomain_namespace_init(s("zdomfresh"), nullptr), nullptr) << "copying went well";
  t_class *copied = class_findbyname(s("zdomfresh"), s("newobj"));
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(class_findbyname(s("zdomfresh"), s("comment")), nullptr);
  // A null result from the first call therefore means the class was just copied, while a non-null
  // one means it was already there.
  EXPECT_EQ(patcherdomain_namespace_init(s("zdomfresh"), nullptr), copied) << "the existing class, nothing copied";
  EXPECT_EQ(object_findregistered(s("jpatcher_classfactory"), s("zdomfresh")), nullptr) << "no function, no factory";
}

TEST_F(Domains, ObjectBoxesOfTheNameSpaceAreMadeThroughItsFactory) {
  t_object *counter = loose("zdnode", {});
  // Read after the counter object itself was made, so it is already included. The sum below holds
  // because "made" counts both classes together and does not drop when an object is freed: from 1
  // it goes to 3.
  const t_atom_long before = answer<t_atom_long>(counter, "made");
  freeobject(counter);
  t_object *p = domainPatcher({{"a", "zdnode 1 1"}, {"b", "zdend 1"}});
  ASSERT_NE(p, nullptr);
  t_object *a = objectIn(p, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(object_classname(a), s("zdnode"));
  EXPECT_EQ(answer<t_atom_long>(a, "made"), before + 2);
}

TEST_F(Domains, InletsAreProxiesNumberedFromTheHighestDown) {
  struct Case {
    long inlets;
    // One entry fewer than the inlets, since the leftmost inlet is the object itself: 3 inlets
    // give proxies 2 and 1, and 1 inlet gives none.
    std::vector<t_atom_long> numbers;  // each proxy's inlet number, array order
  };
  for (const Case &c : {Case{1, {}}, Case{3, {2, 1}}, Case{4, {3, 2, 1}}}) {
    SCOPED_TRACE(c.inlets);
    t_object *x = loose("zdnode", {c.inlets, 1});
    ASSERT_NE(x, nullptr);
    void **inlets = answer<void **>(x, "inletarray");
    if (c.numbers.empty()) {
      EXPECT_EQ(inlets, nullptr);
    }
    ASSERT_EQ(entries(inlets), (long)c.numbers.size());
    for (size_t i = 0; i < c.numbers.size(); ++i) {
      // An integer sent into the proxy reaches the object, which then reports the inlet it came in
      // by.
      proxy_int(inlets[i], 5);
      EXPECT_EQ(answer<t_atom_long>(x, "lastinlet"), c.numbers[i]) << i;
    }
    freeobject(x);
  }
}

TEST_F(Domains, OutletsShrinkFromTheLastAndGrowAtTheEnd) {
  t_object *x = loose("zdnode", {1, 4});
  ASSERT_NE(x, nullptr);
  void **outlets = answer<void **>(x, "outletarray");
  ASSERT_EQ(entries(outlets), 4);
  for (long i = 0; i < 4; ++i) EXPECT_EQ(outlets[i], outlet_nth(x, i)) << "first outlet first";
  // Kept to compare by identity: the first outlet must survive both resizes, which shows that
  // removal and growth happen at the far end.
  void *first = outlets[0];
  // The arguments are the new inlet count, then the new outlet count.
  object_method(x, s("resize"), (void *)1, (void *)1);
  EXPECT_EQ(outlet_count(x), 1);
  EXPECT_EQ(outlet_nth(x, 0), first);
  EXPECT_EQ(entries(answer<void **>(x, "outletarray")), 1);
  object_method(x, s("resize"), (void *)1, (void *)3);
  EXPECT_EQ(outlet_count(x), 3);
  EXPECT_EQ(outlet_nth(x, 0), first);
  // Fetched again because the array read before the resizes need not be the current one.
  outlets = answer<void **>(x, "outletarray");
  ASSERT_EQ(entries(outlets), 3);
  EXPECT_EQ(outlets[2], outlet_nth(x, 2));
  object_method(x, s("resize"), (void *)3, (void *)0);
  EXPECT_EQ(outlet_count(x), 0);
  EXPECT_EQ(answer<void **>(x, "outletarray"), nullptr);
  EXPECT_EQ(entries(answer<void **>(x, "inletarray")), 2) << "grown from none to two proxies";
  freeobject(x);
}

TEST_F(Domains, ShrinkingTakesTheCordsAtRemovedOutletsAndInletsFirst) {
  t_object *p = domainPatcher({{"a", "zdnode 1 4"}, {"b", "zdnode 3 1"}, {"c", "zdend 1"}});
  ASSERT_NE(p, nullptr);
  // Three cords, one for each outcome: a's outlet 3 to c goes with the outlet, a's outlet 0 to b's
  // inlet 2 goes with the inlet, and a's outlet 1 to b's inlet 0 touches neither and stays.
  ASSERT_EQ(jpatcher_connectobj(p, boxIn(p, "a"), 3, boxIn(p, "c"), 0, 0, 0, 0), KERR_NONE);
  ASSERT_EQ(jpatcher_connectobj(p, boxIn(p, "a"), 0, boxIn(p, "b"), 2, 0, 0, 0), KERR_NONE);
  ASSERT_EQ(jpatcher_connectobj(p, boxIn(p, "a"), 1, boxIn(p, "b"), 0, 0, 0, 0), KERR_NONE);
  // Two outlets remain, 0 and 1, so only the cord at outlet 3 is affected by this step.
  object_method(objectIn(p, "a"), s("resize"), (void *)1, (void *)2);
  EXPECT_EQ(jpatcher_getpatchline(p, boxIn(p, "a"), 3, boxIn(p, "c"), 0), nullptr);
  object_method(objectIn(p, "b"), s("resize"), (void *)1, (void *)1);
  EXPECT_EQ(jpatcher_getpatchline(p, boxIn(p, "a"), 0, boxIn(p, "b"), 2), nullptr);
  EXPECT_NE(jpatcher_getpatchline(p, boxIn(p, "a"), 1, boxIn(p, "b"), 0), nullptr) << "kept ends keep their cords";
  // Walking the whole list also finds a cord left behind with an end that the lookups above would
  // not match.
  long cords = 0;
  for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++cords;
  EXPECT_EQ(cords, 1);
}

TEST_F(Domains, APatchersGraphGoesWithItsLastNodeAndIsItsOwn) {
  t_object *p = domainPatcher({{"a", "zdnode 1 1"}, {"b", "zdend 1"}});
  ASSERT_NE(p, nullptr);
  t_multigraph *g = graphOf(objectIn(p, "a"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(graphOf(objectIn(p, "b")), g);
  EXPECT_EQ(linklist_getsize(g->nodes), 2);
  // Another patcher has a graph of its own under the same name.
  t_object *other = domainPatcher({{"z", "zdend 1"}});
  ASSERT_NE(other, nullptr);
  t_multigraph *og = graphOf(objectIn(other, "z"));
  ASSERT_NE(og, nullptr);
  EXPECT_NE(og, g);
  EXPECT_EQ(linklist_getsize(og->nodes), 1);
  // Emptied and refilled: a new graph holding only the new node.
  jpatcher_deleteobj(p, boxIn(p, "a"));
  jpatcher_deleteobj(p, boxIn(p, "b"));
  // Binding the patcher to "#P" lets an object without a box join its graph; the binding is
  // removed at once so nothing made later joins too.
  gensym("#P")->s_thing = p;
  t_object *late = loose("zdend", {1});
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(late, nullptr);
  t_multigraph *fresh = graphOf(late);
  ASSERT_NE(fresh, nullptr);
  // The count is tested rather than the address, because a new graph may be allocated where the
  // old one was.
  EXPECT_EQ(linklist_getsize(fresh->nodes), 1);
  // No box holds this object, so the test frees it itself.
  freeobject(late);
}

TEST_F(Domains, ACordThatWouldCloseALoopIsRefused) {
  t_object *p = domainPatcher({{"a", "zdnode 1 1"}, {"b", "zdnode 1 1"}, {"c", "zdnode 1 1"}});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(jpatcher_connectobj(p, boxIn(p, "a"), 0, boxIn(p, "b"), 0, 0, 0, 0), KERR_NONE);
  ASSERT_EQ(jpatcher_connectobj(p, boxIn(p, "b"), 0, boxIn(p, "c"), 0, 0, 0, 0), KERR_NONE);
  t_multigraph *g = graphOf(objectIn(p, "a"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(linklist_getsize(g->edges), 2) << "each cord is an edge";
  // With a to b to c in place, c to a would close the loop. The reverse, a to c, is just a second
  // path in the same direction and is accepted.
  EXPECT_EQ(patcherdomain_simple_connectionaccept(objectIn(p, "c"), objectIn(p, "a"), 0, 0), 0);
  EXPECT_EQ(patcherdomain_simple_connectionaccept(objectIn(p, "a"), objectIn(p, "c"), 0, 0), 1);
  // The canvas asks before it lets a dragged cord end on an inlet.
  EXPECT_EQ(jbox_outletcanconnecttoinlet(boxIn(p, "a"), boxIn(p, "c"), 0, 0), 0);
  // The receiving box comes first here, opposite to the function above: this asks about a cord
  // from a to c, the previous line about c to a.
  EXPECT_EQ(jbox_outletcanconnecttoinlet(boxIn(p, "c"), boxIn(p, "a"), 0, 0), 1);

  // A script makes the cord all the same: the graph says so and stays as it is.
  zel::test::TestConsole console;
  // The result is not checked; what counts is that the edges stay at 2 and the console line
  // appears.
  jpatcher_connectobj(p, boxIn(p, "c"), 0, boxIn(p, "a"), 0, 0, 0, 0);
  EXPECT_EQ(linklist_getsize(g->edges), 2);
  bool said = false;
  for (const auto &l : console.take()) said = said || l.text == "infinite loop connecting outlet 0 to (zdnode) inlet 0";
  EXPECT_TRUE(said);
  // In the call below c is the source but a is the object asked, so it acts as the receiving end:
  // it answers 0 and adds no edge, even with a null cord.
  t_object *c = objectIn(p, "c");
  // Only the source end acts.
  EXPECT_EQ(patcherdomain_simple_patchlineupdate(objectIn(p, "a"), nullptr, 1, c, 0, objectIn(p, "a"), 0), 0);
  EXPECT_EQ(linklist_getsize(g->edges), 2);
}

TEST_F(Domains, RemovedCordsLeaveTheGraph) {
  t_object *p = domainPatcher({{"a", "zdnode 1 1"}, {"b", "zdend 1"}});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(jpatcher_connectobj(p, boxIn(p, "a"), 0, boxIn(p, "b"), 0, 0, 0, 0), KERR_NONE);
  t_multigraph *g = graphOf(objectIn(p, "a"));
  ASSERT_EQ(linklist_getsize(g->edges), 1);
  // Freeing the cord object directly is enough to take its edge out of the graph.
  freeobject(jpatcher_getpatchline(p, boxIn(p, "a"), 0, boxIn(p, "b"), 0));
  EXPECT_EQ(linklist_getsize(g->edges), 0);
  // The graph has no edges left, so this refusal cannot come from a loop.
  EXPECT_EQ(patcherdomain_simple_connectionaccept(objectIn(p, "b"), objectIn(p, "a"), 0, 0), 0)
      << "an end without outlets has no output node";
}

TEST_F(Domains, AnOutletsEdgesStandFromTheRightmostEndDown) {
  t_object *p = makeIn(R"({"patcher":{"boxes":[)" +
                     box("newobj", "zdnode 1 1", "src", R"(,"patching_rect":[10.0,10.0,60.0,22.0])") + "," +
                     box("newobj", "zdend 1", "x300", R"(,"patching_rect":[300.0,200.0,60.0,22.0])") + "," +
                     box("newobj", "zdend 1", "x100", R"(,"patching_rect":[100.0,200.0,60.0,22.0])") + "," +
                     box("newobj", "zdend 1", "x200", R"(,"patching_rect":[200.0,200.0,60.0,22.0])") + "]}}");
  ASSERT_NE(p, nullptr);
  // Connected in the order 300, 100, 200, which is neither rising nor falling, so a list kept in
  // order of creation would fail.
  for (const char *id : {"x300", "x100", "x200"})
    ASSERT_EQ(jpatcher_connectobj(p, boxIn(p, "src"), 0, boxIn(p, id), 0, 0, 0, 0), KERR_NONE) << id;
  t_multinode *node = nodeOf(objectIn(p, "src"));
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->outputcount, 1);
  std::vector<double> ends;
  for (long i = 0; i < linklist_getsize(node->outputs[0]); ++i) {
    // Each edge carries its patch cord as data, which gives the x position where the cord ends.
    auto *e = static_cast<t_multiedge *>(linklist_getindex(node->outputs[0], i));
    double x = 0, y = 0;
    jpatchline_get_endpoint(static_cast<t_object *>(e->data), &x, &y);
    ends.push_back(x);
  }
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_GT(ends[0], ends[1]);
  EXPECT_GT(ends[1], ends[2]);
  // The boxes are 60 wide, so an end at 300 or more lies on "x300" and one below 200 on "x100".
  // With the falling order checked above, "x200" is left for the middle.
  EXPECT_GE(ends[0], 300.0);
  EXPECT_LT(ends[2], 200.0);
}

}  // namespace
