// Nodes, edges, graphs, walks and dependency chains of the multigraph.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "tests/kernel/data/multigraph_testing.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"

namespace {

using namespace zel::test;

void freeNode(t_multinode *n) { freeobject(&n->ob); }

std::vector<t_multiedge *> portEdges(t_linklist *port) {
  std::vector<t_multiedge *> out;
  for (t_atom_long i = 0; i < linklist_getsize(port); ++i)
    out.push_back(static_cast<t_multiedge *>(linklist_getindex(port, (long)i)));
  return out;
}

// ---- nodes and edges ----

TEST_F(GraphTest, NodePortsFollowTheCountsAndBelowOneGiveNone) {
  struct Row {
    long in, out;
    t_atom_long wantIn, wantOut;
  } rows[] = {{1, 1, 1, 1}, {3, 2, 3, 2}, {0, 4, 0, 4}, {-5, 0, 0, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.in << " " << r.out);
    t_multinode *n = multinode_new(r.in, r.out, nullptr, ownflag_reference);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->inputcount, r.wantIn);
    EXPECT_EQ(n->outputcount, r.wantOut);
    // A side without ports has a null array, not an empty one, so code walking the ports must go
    // by the count.
    EXPECT_EQ(n->inputs == nullptr, r.wantIn == 0);
    EXPECT_EQ(n->outputs == nullptr, r.wantOut == 0);
    for (t_atom_long i = 0; i < r.wantIn; ++i) EXPECT_EQ(linklist_getsize(n->inputs[i]), 0);
    for (t_atom_long i = 0; i < r.wantOut; ++i) EXPECT_EQ(linklist_getsize(n->outputs[i]), 0);
    EXPECT_EQ(n->incoming, 0);
    EXPECT_EQ(n->outgoing, 0);
    freeNode(n);
  }
}

// Data of nodes and of edges is freed by the shared free flags: as an
// object for 0, as a memory block for 4, never when 1 or 2 is set.
TEST_F(GraphTest, NodeAndEdgeDataAreFreedByTheirFlags) {
  // The memory row expects no event although the block is freed, because freeing raw memory runs
  // no destructor. kept is false there too, so the test does not touch the data again.
  struct Row {
    long flags;
    const char *freed;  // the destructor event expected, or null
    bool kept;          // the probe outlives the node or edge
  } rows[] = {{ownflag_object, "free data", false},
              {ownflag_reference, nullptr, true},
              {ownflag_data, nullptr, true},
              {ownflag_reference | ownflag_memory, nullptr, true},
              {ownflag_memory, nullptr, false}};
  for (bool edge : {false, true}) {
    for (const Row &r : rows) {
      SCOPED_TRACE(testing::Message() << (edge ? "edge " : "node ") << r.flags);
      events().clear();
      Probe *data = newProbe("data");
      t_multinode *a = loose(1, 1);
      t_multinode *b = loose(1, 1);
      if (edge) {
        t_multiedge *e = multinode_connect(a, 0, b, 0, data, r.flags);
        ASSERT_NE(e, nullptr);
        // The edge is taken off both nodes first. Disconnecting hands it back without freeing it,
        // so its data goes with the freeobject below.
        multinode_disconnect(a, 0, b, 0);
        freeobject(&e->ob);
      } else {
        t_multinode *n = multinode_new(1, 1, data, r.flags);
        freeNode(n);
      }
      EXPECT_EQ(count(events(), "free data"), r.freed ? 1 : 0);
      if (r.kept) {
        EXPECT_FALSE(object_isnogood(ob(data)));
        freeobject(ob(data));
      }
    }
  }
}

TEST_F(GraphTest, EdgeJoinsBothPortListsAndOnlyConnectCountsIt) {
  t_multinode *a = loose(1, 2);
  t_multinode *b = loose(3, 1);
  // multiedge_new enters the edge in both port lists but leaves outgoing and incoming at 0.
  // multinode_connect does the same and counts, so after both calls the lists hold two edges and
  // the counts say 1.
  t_multiedge *plain = multiedge_new(a, 1, b, 2, nullptr, ownflag_reference);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->source, a);
  EXPECT_EQ(plain->outlet, 1);
  EXPECT_EQ(plain->destination, b);
  EXPECT_EQ(plain->inlet, 2);
  EXPECT_EQ(portEdges(a->outputs[1]), std::vector<t_multiedge *>{plain});
  EXPECT_EQ(portEdges(b->inputs[2]), std::vector<t_multiedge *>{plain});
  EXPECT_EQ(a->outgoing, 0);
  EXPECT_EQ(b->incoming, 0);

  t_multiedge *counted = multinode_connect(a, 1, b, 2, nullptr, ownflag_reference);
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(a->outgoing, 1);
  EXPECT_EQ(b->incoming, 1);
  EXPECT_EQ(portEdges(a->outputs[1]), (std::vector<t_multiedge *>{plain, counted}));

  multiedge_disconnect(plain, nullptr);
  multiedge_disconnect(counted, nullptr);
  freeobject(&plain->ob);
  freeobject(&counted->ob);
}

TEST_F(GraphTest, EdgeCreationRefusesBadArgumentsWithoutSideEffects) {
  t_multinode *a = loose(1, 2);
  t_multinode *b = loose(2, 1);
  t_multinode *bare = loose(0, 0);
  struct Row {
    const char *what;
    t_multinode *s;
    long outlet;
    t_multinode *d;
    long inlet;
  } rows[] = {{"null source", nullptr, 0, b, 0}, {"null destination", a, 0, nullptr, 0},
              {"outlet past the end", a, 2, b, 0}, {"negative outlet", a, -1, b, 0},
              {"inlet past the end", a, 0, b, 2},  {"no ports", bare, 0, bare, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(multiedge_new(r.s, r.outlet, r.d, r.inlet, nullptr, 0), nullptr);
    EXPECT_EQ(multinode_connect(r.s, r.outlet, r.d, r.inlet, nullptr, 0), nullptr);
    EXPECT_EQ(multigraph_connect_relaxed(graph, r.s, r.outlet, r.d, r.inlet, nullptr, 0), -1);
  }
  // The row with the inlet past the end has a valid outlet, so an edge attached to its source
  // before the inlet was checked would show up in a's list here.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(linklist_getsize(a->outputs[i]), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(linklist_getsize(b->inputs[i]), 0);
  EXPECT_EQ(a->outgoing, 0);
  EXPECT_EQ(b->incoming, 0);
  EXPECT_EQ(linklist_getsize(graph->edges), 0);
}

TEST_F(GraphTest, EdgeThatCannotBeMadeLeavesTheCallersData) {
  events().clear();
  t_multinode *a = loose(1, 1);
  t_multinode *b = loose(1, 1);
  Probe *data = newProbe("data");
  // Armed only after the nodes and the probe exist, since making them allocates too. The later
  // call with 0 disarms it before anything else allocates.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(multinode_connect(a, 0, b, 0, data, ownflag_object), nullptr);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(count(events(), "free data"), 0);
  EXPECT_EQ(linklist_getsize(a->outputs[0]), 0);
  EXPECT_EQ(linklist_getsize(b->inputs[0]), 0);
  EXPECT_EQ(a->outgoing + b->incoming, 0);
  freeobject(ob(data));
}

TEST_F(GraphTest, NodeDisconnectHandsBackTheFirstMatchingEdge) {
  t_multinode *a = loose(1, 1);
  t_multinode *b = loose(2, 1);
  // This edge shares the outlet but goes to inlet 1. Being first in a's output list, it would be
  // returned by a search that ignored the inlet.
  t_multiedge *toOther = multinode_connect(a, 0, b, 1, nullptr, 0);
  t_multiedge *first = multinode_connect(a, 0, b, 0, nullptr, 0);
  t_multiedge *second = multinode_connect(a, 0, b, 0, nullptr, 0);
  EXPECT_EQ(multinode_disconnect(a, 0, b, 0), first);
  EXPECT_EQ(a->outgoing, 2);
  EXPECT_EQ(b->incoming, 2);
  EXPECT_EQ(portEdges(a->outputs[0]), (std::vector<t_multiedge *>{toOther, second}));
  EXPECT_EQ(portEdges(b->inputs[0]), std::vector<t_multiedge *>{second});
  EXPECT_FALSE(object_isnogood(&first->ob));  // handed back, not freed
  EXPECT_EQ(multinode_disconnect(a, 0, a, 0), nullptr);
  EXPECT_EQ(multinode_disconnect(a, 3, b, 0), nullptr);
  freeobject(&first->ob);
  for (t_multiedge *e : {toOther, second}) {
    multiedge_disconnect(e, nullptr);
    freeobject(&e->ob);
  }
}

TEST_F(GraphTest, EdgeDisconnectLeavesTheExceptedEndAlone) {
  t_multinode *a = loose(1, 1);
  t_multinode *b = loose(1, 1);
  t_multiedge *e = multinode_connect(a, 0, b, 0, nullptr, 0);
  // The second argument names an end to skip: the edge leaves b's input list and stays in a's
  // output list. The call with null finishes the job and still answers 0 although b's side is
  // already gone.
  EXPECT_EQ(multiedge_disconnect(e, a), 0);
  EXPECT_EQ(linklist_getsize(a->outputs[0]), 1);
  EXPECT_EQ(linklist_getsize(b->inputs[0]), 0);
  EXPECT_EQ(a->outgoing, 1);  // counts are the caller's business here
  EXPECT_EQ(b->incoming, 1);
  EXPECT_EQ(multiedge_disconnect(e, nullptr), 0);
  EXPECT_EQ(linklist_getsize(a->outputs[0]), 0);
  EXPECT_EQ(multiedge_disconnect(nullptr, nullptr), -1);
  freeobject(&e->ob);
}

// A node freed with edges attached takes them out of its neighbours, so a
// walk from a neighbour never reaches freed memory.
TEST_F(GraphTest, FreeingANodeWithEdgesDetachesThemFromItsNeighbours) {
  t_multinode *a = loose(1, 1);
  t_multinode *b = multinode_new(1, 1, nullptr, ownflag_reference);  // freed below
  t_multinode *c = loose(1, 1);
  t_multiedge *ab = multinode_connect(a, 0, b, 0, nullptr, 0);
  t_multiedge *bc = multinode_connect(b, 0, c, 0, nullptr, 0);
  // Freeing the node detaches its edges but does not free them, so ab and bc remain the test's to
  // free below.
  freeNode(b);
  EXPECT_EQ(linklist_getsize(a->outputs[0]), 0);
  EXPECT_EQ(linklist_getsize(c->inputs[0]), 0);
  EXPECT_EQ(multinode_hasdescendant(a, c), 0);
  freeobject(&ab->ob);
  freeobject(&bc->ob);
}

TEST_F(GraphTest, ResizeKeepsSurvivingPortsAndAddsEmptyOnes) {
  t_multinode *a = loose(2, 1);
  t_multinode *b = loose(1, 1);
  t_multiedge *e = multinode_connect(b, 0, a, 0, nullptr, 0);
  // Comparing the list pointer, not just its contents, shows that a surviving port is carried over
  // and not rebuilt.
  t_linklist *kept = a->inputs[0];
  EXPECT_EQ(multinode_resizeio(a, 4, 0), -1);  // answers -1 even when it resized
  EXPECT_EQ(a->inputcount, 4);
  EXPECT_EQ(a->outputcount, 0);
  EXPECT_EQ(a->outputs, nullptr);
  EXPECT_EQ(a->inputs[0], kept);
  EXPECT_EQ(portEdges(a->inputs[0]), std::vector<t_multiedge *>{e});
  for (int i = 1; i < 4; ++i) {
    ASSERT_NE(a->inputs[i], nullptr);
    EXPECT_EQ(linklist_getsize(a->inputs[i]), 0);
  }
  // Shrinking from 4 to 1 drops the three empty inlets and must keep inlet 0 with its list.
  EXPECT_EQ(multinode_resizeio(a, 1, -3), -1);
  EXPECT_EQ(a->inputcount, 1);
  EXPECT_EQ(a->inputs[0], kept);
  // Growing from 1 to 3 inlets needs memory, so the next allocation is made to fail. The return
  // value would say nothing, as success gives -1 too; the count and the list pointer are what
  // tell.
  zel::sysmem::failNextAllocations(1);
  multinode_resizeio(a, 3, 0);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(a->inputcount, 1);  // a failed resize changes nothing
  EXPECT_EQ(a->inputs[0], kept);
  multinode_disconnect(b, 0, a, 0);
  freeobject(&e->ob);
}

// ---- graphs ----

TEST_F(GraphTest, ClassesAreRegisteredInNobox) {
  for (const char *name : {"multinode", "multiedge", "graph", "multigraph_scheduler"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym(name)), nullptr);
  }
}

TEST_F(GraphTest, AddReturnsTheNodeCountAndSortsSourcesAndSinks) {
  listen();
  // A node without edges counts as both a source and a sink, which is why each new node enters
  // both lists.
  EXPECT_EQ(multigraph_add(graph, multinode_new(1, 1, (void *)"a", ownflag_reference)), 1);
  EXPECT_EQ(multigraph_add(graph, multinode_new(1, 1, (void *)"b", ownflag_reference)), 2);
  EXPECT_EQ(spell(graph->nodes), "a b");
  EXPECT_EQ(spell(graph->sources), "a b");
  EXPECT_EQ(spell(graph->sinks), "a b");
  EXPECT_EQ(heard, (std::vector<std::string>{"add a", "add b"}));
  EXPECT_EQ(multigraph_add(graph, nullptr), -1);
  EXPECT_EQ(multigraph_add(nullptr, nullptr), -1);
}

TEST_F(GraphTest, ConnectRefusesAnEdgeThatClosesACycle) {
  edges("a>b b>c");
  // Listening starts after the setup, so heard holds just what the tested calls send.
  listen();
  // With a>b and b>c in place, b>a closes a cycle directly, c>a closes it through b, and a>a is a
  // cycle of one.
  struct Row {
    const char *from, *to;
  } rows[] = {{"b", "a"}, {"c", "a"}, {"a", "a"}, {"c", "b"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.from) + ">" + r.to);
    EXPECT_EQ(multigraph_connect(graph, (*this)[r.from], 0, (*this)[r.to], 0, nullptr, 0), -1);
  }
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(linklist_getsize(graph->edges), 2);
  EXPECT_EQ((*this)["a"]->incoming, 0);
  EXPECT_EQ(spell(graph->sources), "a");
  EXPECT_EQ(spell(graph->sinks), "c");
  EXPECT_EQ(multigraph_connect(graph, (*this)["a"], 0, (*this)["c"], 0, nullptr, 0), 0);
  EXPECT_EQ(heard, std::vector<std::string>{"connect a>c"});
}

TEST_F(GraphTest, SourcesAndSinksFollowEveryEdgeChange) {
  node("a");
  node("b");
  node("c");
  // Each step starts from the state the one before left. A node that becomes a source or sink
  // again goes to the end of its list. After b>c is cut, c still has a>c and is no source, while b
  // becomes a sink: sources a, sinks c b.
  struct Step {
    bool connect;
    const char *from, *to;
    const char *sources, *sinks;
  } steps[] = {{true, "a", "b", "a c", "b c"},
               {true, "b", "c", "a", "c"},
               {true, "a", "c", "a", "c"},
               {false, "b", "c", "a", "c b"},
               {false, "a", "c", "a c", "c b"},
               {false, "a", "b", "a c b", "c b a"}};
  for (const Step &s : steps) {
    SCOPED_TRACE(std::string(s.connect ? "connect " : "disconnect ") + s.from + ">" + s.to);
    t_multinode *from = (*this)[s.from];
    t_multinode *to = (*this)[s.to];
    if (s.connect)
      ASSERT_EQ(multigraph_connect(graph, from, 0, to, 0, nullptr, 0), 0);
    else
      ASSERT_EQ(multigraph_disconnect(graph, from, 0, to, 0), 0);
    EXPECT_EQ(spell(graph->sources), s.sources);
    EXPECT_EQ(spell(graph->sinks), s.sinks);
  }
  EXPECT_EQ(multigraph_disconnect(graph, (*this)["a"], 0, (*this)["b"], 0), -1);
}

TEST_F(GraphTest, UpdatefastAnswersTheSourceAndSinkCounts) {
  t_multinode *a = node("a");
  node("b");
  // updatefast needs the counts from before the change, so the whole node is copied first. Here
  // incoming goes from 0 to 1: a leaves the sources, and the answer is one source plus two sinks.
  t_multinode before = *a;
  a->incoming = 1;  // as if an edge had arrived from outside the graph
  EXPECT_EQ(multigraph_updatefast(graph, a, &before), 1 + 2);
  EXPECT_EQ(spell(graph->sources), "b");
  before = *a;
  a->incoming = 0;
  EXPECT_EQ(multigraph_updatefast(graph, a, &before), 2 + 2);
  EXPECT_EQ(spell(graph->sources), "b a");
}

TEST_F(GraphTest, DoubleEdgesAreAllowedAndDisconnectTakesTheFirst) {
  node("a");
  node("b");
  // ownflag_data leaves the data unfreed, which string literals require; the two texts tell the
  // otherwise equal edges apart.
  ASSERT_EQ(multigraph_connect(graph, (*this)["a"], 0, (*this)["b"], 0, (void *)"first", ownflag_data), 0);
  ASSERT_EQ(multigraph_connect(graph, (*this)["a"], 0, (*this)["b"], 0, (void *)"second", ownflag_data), 0);
  EXPECT_EQ((*this)["b"]->incoming, 2);
  ASSERT_EQ(multigraph_disconnect(graph, (*this)["a"], 0, (*this)["b"], 0), 0);
  std::vector<t_multiedge *> left = portEdges((*this)["a"]->outputs[0]);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_STREQ(static_cast<const char *>(left[0]->data), "second");
  EXPECT_EQ(linklist_getsize(graph->edges), 1);
  EXPECT_EQ(spell(graph->sources), "a");  // b still has an incoming edge
}

TEST_F(GraphTest, RemoveNotifiesEachDisconnectBeforeRemove) {
  edges("a>b b>c a>c");
  listen();
  t_multinode *b = (*this)["b"];
  // The answer is the number of nodes left. Outgoing edges go before incoming ones, and the remove
  // notice comes last, after the node's edges have been reported gone.
  EXPECT_EQ(multigraph_remove(graph, b), 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"disconnect b>c", "disconnect a>b", "remove b"}));
  EXPECT_EQ(spell(graph->nodes), "a c");
  EXPECT_EQ(linklist_getsize(graph->edges), 1);
  EXPECT_EQ(b->incoming + b->outgoing, 0);
  EXPECT_EQ(spell(graph->sources), "a");
  EXPECT_EQ(spell(graph->sinks), "c");
  freeNode(b);  // the caller's again
}

TEST_F(GraphTest, DisconnectnodeLeavesTheNodeInTheGraph) {
  edges("a>b b>c");
  listen();
  EXPECT_EQ(multigraph_disconnectnode(graph, (*this)["b"]), 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"disconnect b>c", "disconnect a>b"}));
  EXPECT_EQ(spell(graph->nodes), "a b c");
  // b>c is cut first, so c joins the sources before b; on the sink side b comes before a for the
  // same reason.
  EXPECT_EQ(spell(graph->sources), "a c b");
  EXPECT_EQ(spell(graph->sinks), "c b a");
}

TEST_F(GraphTest, FreeingTheGraphFreesEveryNodeAndEdge) {
  events().clear();
  t_multigraph *g = multigraph_new(nullptr, 0);
  Probe *na = newProbe("node a");
  Probe *nb = newProbe("node b");
  Probe *edge = newProbe("edge");
  t_multinode *a = multinode_new(1, 1, na, ownflag_object);
  t_multinode *b = multinode_new(1, 1, nb, ownflag_object);
  multigraph_add(g, a);
  multigraph_add(g, b);
  ASSERT_EQ(multigraph_connect(g, a, 0, b, 0, edge, ownflag_object), 0);
  freeobject(&g->ob);
  // Comparing the whole list checks the order and that nothing is freed twice. Nodes go first, in
  // the order they were added, so the edge's data is still there when both its ends are gone.
  EXPECT_EQ(events(), (std::vector<std::string>{"free node a", "free node b", "free edge"}));
}

// ---- walks ----

struct WalkRecord {
  // record gets a bare pointer and needs the walk's own flags to know whether it is an edge, a
  // node's data or a node, so these must equal the flags given to multinode_iterfun.
  long flags;
  std::string stopAt;
  std::vector<std::string> handed;
};

void *record(void *thing, WalkRecord *w) {
  std::string name;
  if (w->flags & MULTINODE_ITER_EDGES) {
    auto *e = static_cast<t_multiedge *>(thing);
    name = std::string(nameOf(e->source)) + ">" + nameOf(e->destination);
  } else if (w->flags & MULTINODE_ITER_DATA) {
    name = static_cast<const char *>(thing);
  } else {
    name = nameOf(static_cast<t_multinode *>(thing));
  }
  w->handed.push_back(name);
  // A non-null answer is a request to stop, heeded with MULTINODE_ITER_BREAK; null lets the walk
  // go on.
  return name == w->stopAt ? thing : nullptr;
}

std::string joined(const std::vector<std::string> &parts) {
  std::string out;
  for (const auto &p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

TEST_F(GraphTest, WalkSwitches) {
  edges("a>b a>c b>d c>d d>e");
  // The walk goes depth first in the order the edges were made. From a it hands b, d, e and then
  // c, d, e, since d is reached along both branches; the once switch drops the second d and with
  // it e. Break cuts off what lies below the matching thing, not the whole walk: stopping at d
  // skips e, but c and its d still come.
  struct Row {
    const char *start;
    long flags;
    const char *stopAt;
    const char *handed;
  } rows[] = {
      {"a", 0, "", "b d e c d e"},
      {"a", MULTINODE_ITER_ONCE, "", "b d e c"},
      {"a", MULTINODE_ITER_SHALLOW, "", "b c"},
      {"a", MULTINODE_ITER_SELF | MULTINODE_ITER_DATA, "", "a b d e c d e"},
      {"a", MULTINODE_ITER_SELF | MULTINODE_ITER_ONCE, "", "a b d e c"},
      {"a", MULTINODE_ITER_SELF | MULTINODE_ITER_EDGES, "", "a>b b>d d>e a>c c>d d>e"},
      {"d", MULTINODE_ITER_UPSTREAM, "", "b a c a"},
      {"d", MULTINODE_ITER_UPSTREAM | MULTINODE_ITER_ONCE, "", "b a c"},
      {"d", MULTINODE_ITER_UPSTREAM | MULTINODE_ITER_EDGES, "", "b>d a>b c>d a>c"},
      {"a", MULTINODE_ITER_BREAK, "b", "b"},
      {"a", MULTINODE_ITER_BREAK, "d", "b d c d"},
      {"a", 0, "d", "b d e c d e"},  // results matter only with the break switch
      {"a", MULTINODE_ITER_SELF | MULTINODE_ITER_BREAK, "a", "a"},
      {"e", 0, "", ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.start << " flags 0x" << std::hex << r.flags);
    WalkRecord w{r.flags, r.stopAt, {}};
    EXPECT_EQ(multinode_iterfun((*this)[r.start], r.flags, fn(record), &w), 0);
    EXPECT_EQ(joined(w.handed), r.handed);
  }
}

TEST_F(GraphTest, VisitOnceWalksEndOnACycle) {
  node("x");
  node("y");
  ASSERT_EQ(multigraph_connect_relaxed(graph, (*this)["x"], 0, (*this)["y"], 0, nullptr, 0), 0);
  ASSERT_EQ(multigraph_connect_relaxed(graph, (*this)["y"], 0, (*this)["x"], 0, nullptr, 0), 0);
  // Without the self switch the start is handed out when an edge leads back to it, so x comes
  // after y. With the switch x is handed first and counts as seen, giving x y.
  WalkRecord w{MULTINODE_ITER_ONCE, "", {}};
  multinode_iterfun((*this)["x"], w.flags, fn(record), &w);
  EXPECT_EQ(joined(w.handed), "y x");
  WalkRecord self{MULTINODE_ITER_ONCE | MULTINODE_ITER_SELF, "", {}};
  multinode_iterfun((*this)["x"], self.flags, fn(record), &self);
  EXPECT_EQ(joined(self.handed), "x y");
}

TEST_F(GraphTest, HasdescendantFollowsOutputsOnly) {
  edges("a>b b>c d>c");
  // a and d both reach c but not each other, because the edge d>c is not followed backwards. A
  // node is not its own descendant while no path leads back to it.
  struct Row {
    const char *from, *to;
    long want;
  } rows[] = {{"a", "c", 1}, {"a", "b", 1}, {"c", "a", 0}, {"a", "d", 0}, {"a", "a", 0}, {"d", "c", 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.from) + " to " + r.to);
    EXPECT_EQ(multinode_hasdescendant((*this)[r.from], (*this)[r.to]), r.want);
  }
  ASSERT_EQ(multigraph_connect_relaxed(graph, (*this)["c"], 0, (*this)["a"], 0, nullptr, 0), 0);
  EXPECT_EQ(multinode_hasdescendant((*this)["a"], (*this)["a"]), 1);  // a path back to itself
}

// A long chain is walked and ranked without running out of stack.
TEST_F(GraphTest, LongChainsAreWalkedAndRanked) {
  constexpr int kLength = 100000;
  std::vector<t_multinode *> chain;
  for (int i = 0; i < kLength; ++i) {
    chain.push_back(multinode_new(1, 1, (void *)"n", ownflag_reference));
    multigraph_add(graph, chain.back());
    if (i > 0) {
      // Each edge goes from an older node to a newer one, so no cycle can arise and the relaxed
      // connect is enough.
      ASSERT_EQ(multigraph_connect_relaxed(graph, chain[i - 1], 0, chain[i], 0, nullptr, 0), 0);
    }
  }
  EXPECT_EQ(multinode_hasdescendant(chain.front(), chain.back()), 1);
  t_linklist *order = multigraph_dependency_chain(graph, nullptr);
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(linklist_getsize(order), kLength);
  EXPECT_EQ(linklist_getindex(order, 0), chain.front());
  EXPECT_EQ(linklist_getindex(order, kLength - 1), chain.back());
  freeobject(reinterpret_cast<t_object *>(order));
}

// ---- dependency chains ----

TEST_F(GraphTest, ChainOfAChainIsInOrder) {
  edges("a>b b>c");
  t_linklist *chain = multigraph_dependency_chain(graph, nullptr);
  EXPECT_EQ(spell(chain), "a b c");
  EXPECT_EQ(linklist_getflags(chain), ownflag_reference);
  freeobject(reinterpret_cast<t_object *>(chain));
  EXPECT_FALSE(object_isnogood(&(*this)["a"]->ob));  // the list does not own its nodes
  chain = multinode_dependency_chain((*this)["b"], nullptr);
  EXPECT_EQ(spell(chain), "a b");
  freeobject(reinterpret_cast<t_object *>(chain));
}

TEST_F(GraphTest, ChainOfADiamondPutsEachNodeAfterItsSources) {
  edges("a>b a>c b>d c>d");
  // d is the only sink and everything leads to it, so both calls must list the same four nodes. b
  // and c do not depend on each other and may come in either order.
  for (bool wholeGraph : {true, false}) {
    SCOPED_TRACE(wholeGraph ? "graph" : "node d");
    t_linklist *chain = wholeGraph ? multigraph_dependency_chain(graph, nullptr)
                                   : multinode_dependency_chain((*this)["d"], nullptr);
    std::string order = spell(chain);
    EXPECT_TRUE(order == "a b c d" || order == "a c b d") << order;
    freeobject(reinterpret_cast<t_object *>(chain));
  }
}

TEST_F(GraphTest, ChainReportsACycle) {
  edges("a>b b>c c>d");
  // c>a closes the cycle a b c, while d stays a sink, so the chain has an end to start from and
  // meets the cycle upstream.
  ASSERT_EQ(multigraph_connect_relaxed(graph, (*this)["c"], 0, (*this)["a"], 0, nullptr, 0), 0);
  t_multinode *cycle = nullptr;
  EXPECT_EQ(multigraph_dependency_chain(graph, &cycle), nullptr);
  ASSERT_NE(cycle, nullptr);
  std::set<std::string> onCycle = {"a", "b", "c"};
  EXPECT_TRUE(onCycle.count(nameOf(cycle))) << nameOf(cycle);
  cycle = nullptr;
  EXPECT_EQ(multinode_dependency_chain((*this)["d"], &cycle), nullptr);
  EXPECT_NE(cycle, nullptr);
  EXPECT_EQ(multigraph_dependency_chain(graph, nullptr), nullptr);  // the pointer is optional
}

// b cannot come after itself, so a chain through it is refused.
TEST_F(GraphTest, ChainReportsANodeJoinedToItself) {
  edges("a>b b>c");
  ASSERT_EQ(multigraph_connect_relaxed(graph, (*this)["b"], 0, (*this)["b"], 0, nullptr, 0), 0);
  t_multinode *cycle = nullptr;
  EXPECT_EQ(multigraph_dependency_chain(graph, &cycle), nullptr);
  EXPECT_EQ(cycle, (*this)["b"]);
}

// c's visit shifts b, and with it the cycle a<>b above c, which c is not
// on: each shift of one end of the cycle ranks the other end below it
// again. The chain must still end and report the cycle.
TEST_F(GraphTest, ChainEndsWhenAShiftGoesRoundACycleAboveTheOrigin) {
  node("a");
  node("b");
  node("c");
  node("d");
  // Keep the order of the pairs: it fixes the order of the edges in the port lists, and the case
  // depends on the order in which nodes are visited.
  const char *pairs[][2] = {{"b", "d"}, {"c", "d"}, {"a", "d"}, {"b", "a"}, {"b", "c"}, {"a", "b"}};
  for (auto &p : pairs)
    ASSERT_EQ(multigraph_connect_relaxed(graph, (*this)[p[0]], 0, (*this)[p[1]], 0, nullptr, 0), 0);
  t_multinode *cycle = nullptr;
  EXPECT_EQ(multigraph_dependency_chain(graph, &cycle), nullptr);
  // The node reported need not lie on the cycle: here it is c, though only a and b feed each
  // other.
  EXPECT_EQ(cycle, (*this)["c"]);
}

// Layers of nodes each fed by two nodes of the layer above: the number of
// paths doubles with each layer, the number of nodes does not.
TEST_F(GraphTest, ChainOfADeepLatticeEnds) {
  // 64 layers of 16 make 1024 nodes, while a bottom node has 2 to the power 63 paths up to the top
  // layer, so a search that followed each path would not finish.
  constexpr int kLayers = 64, kWidth = 16;
  std::vector<t_multinode *> above, layer;
  for (int l = 0; l < kLayers; ++l) {
    layer.clear();
    for (int i = 0; i < kWidth; ++i) {
      t_multinode *n = multinode_new(1, 1, (void *)"n", ownflag_reference);
      multigraph_add(graph, n);
      if (!above.empty()) {
        ASSERT_EQ(multigraph_connect(graph, above[i], 0, n, 0, nullptr, 0), 0);
        ASSERT_EQ(multigraph_connect(graph, above[(i + 1) % kWidth], 0, n, 0, nullptr, 0), 0);
      }
      layer.push_back(n);
    }
    above = layer;
  }
  t_linklist *chain = multigraph_dependency_chain(graph, nullptr);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(linklist_getsize(chain), kLayers * kWidth);
  std::map<void *, long> position;
  for (t_atom_long i = 0; i < linklist_getsize(chain); ++i) position[linklist_getindex(chain, (long)i)] = (long)i;
  for (t_atom_long i = 0; i < linklist_getsize(graph->edges); ++i) {
    auto *e = static_cast<t_multiedge *>(linklist_getindex(graph->edges, (long)i));
    ASSERT_LT(position[e->source], position[e->destination]);
  }
  freeobject(reinterpret_cast<t_object *>(chain));
}

TEST_F(GraphTest, GraphWithoutSinksGivesAnEmptyChain) {
  node("x");
  node("y");
  multigraph_connect_relaxed(graph, (*this)["x"], 0, (*this)["y"], 0, nullptr, 0);
  multigraph_connect_relaxed(graph, (*this)["y"], 0, (*this)["x"], 0, nullptr, 0);
  // x and y each have an outgoing edge, so the graph has no sink to build a chain from. The answer
  // is an empty list, not null, and the caller still has to free it; null is the answer for a
  // cycle met upstream of a sink.
  t_linklist *chain = multigraph_dependency_chain(graph, nullptr);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(linklist_getsize(chain), 0);
  freeobject(reinterpret_cast<t_object *>(chain));
  t_multigraph *empty = multigraph_new(nullptr, 0);
  chain = multigraph_dependency_chain(empty, nullptr);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(linklist_getsize(chain), 0);
  freeobject(reinterpret_cast<t_object *>(chain));
  freeobject(&empty->ob);
}

// Random graphs, checked against a plain topological test: a chain exists
// exactly when no cycle lies upstream of a sink, holds every node that
// reaches a sink, and puts every node after the nodes it draws from.
class RandomGraph {
 public:
  // With acyclic set, edges run from the lower index to the higher and equal draws are dropped, so
  // the edge count is an upper limit. Otherwise nodes joined to themselves and longer cycles may
  // appear, which is why the connect is the relaxed one.
  RandomGraph(unsigned seed, int nodes, int edges, bool acyclic) : graph_(multigraph_new(nullptr, 0)) {
    std::mt19937 rng(seed);
    for (int i = 0; i < nodes; ++i) {
      nodes_.push_back(multinode_new(2, 2, nullptr, ownflag_reference));
      multigraph_add(graph_, nodes_.back());
    }
    std::uniform_int_distribution<int> pick(0, nodes - 1), port(0, 1);
    for (int i = 0; i < edges; ++i) {
      int a = pick(rng), b = pick(rng);
      if (acyclic && a == b) continue;
      if (acyclic && a > b) std::swap(a, b);
      multigraph_connect_relaxed(graph_, nodes_[a], port(rng), nodes_[b], port(rng), nullptr, 0);
      // The model keeps its own record of the edges, duplicates included, so the checks do not
      // lean on the graph's edge list.
      edges_.emplace_back(a, b);
    }
  }
  ~RandomGraph() { freeobject(&graph_->ob); }

  t_multigraph *graph() const { return graph_; }
  // An unknown pointer gives the node count, an index no real node has.
  int index(void *n) const { return int(std::find(nodes_.begin(), nodes_.end(), n) - nodes_.begin()); }

  // The nodes that reach a sink, and whether a cycle lies among them.
  std::set<int> reachingSinks() const {
    std::set<int> reach;
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i]->outgoing == 0) reach.insert((int)i);
    // Scans the edges until a round adds nothing. With edges 0>1 and 1>2 in that order, sink 2
    // brings in 1 in the first round, 0 in the second, and the third ends it. insert reports a
    // change only for a new member, so cycles do not keep it going.
    for (bool grew = true; grew;) {
      grew = false;
      for (auto [a, b] : edges_)
        if (reach.count(b) && reach.insert(a).second) grew = true;
    }
    return reach;
  }
  bool cyclicAmong(const std::set<int> &members) const {
    std::map<int, int> indegree;
    for (int m : members) indegree[m] = 0;
    // Double edges count twice here and are taken off twice in the loop below, which goes through
    // each recorded edge.
    for (auto [a, b] : edges_)
      if (members.count(a) && members.count(b)) ++indegree[b];
    std::vector<int> ready;
    for (auto [m, d] : indegree)
      if (d == 0) ready.push_back(m);
    size_t removed = 0;
    while (!ready.empty()) {
      int m = ready.back();
      ready.pop_back();
      ++removed;
      for (auto [a, b] : edges_)
        if (a == m && members.count(b) && --indegree[b] == 0) ready.push_back(b);
    }
    // Nodes on a cycle, or after one, do not drop to an indegree of 0 and are not removed, so a
    // shortfall means a cycle. With 0>1, 1>0 and 1>2, nothing is removed and 0 differs from 3.
    return removed != members.size();
  }
  const std::vector<std::pair<int, int>> &edges() const { return edges_; }

 private:
  t_multigraph *graph_;
  std::vector<t_multinode *> nodes_;
  std::vector<std::pair<int, int>> edges_;
};

TEST_F(GraphTest, ChainsOfRandomGraphsRespectEveryEdge) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    // Every third seed may have cycles. Sizes follow the seed too: seed 61 gives 5 nodes and asks
    // for 1 edge, and seed 60 gives 4 nodes without edges.
    bool acyclic = seed % 3 != 0;
    RandomGraph g(seed, 4 + seed % 30, (int)(seed % 60), acyclic);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::set<int> members = g.reachingSinks();
    bool cyclic = g.cyclicAmong(members);
    ASSERT_TRUE(!acyclic || !cyclic);
    t_multinode *cycle = nullptr;
    t_linklist *chain = multigraph_dependency_chain(g.graph(), &cycle);
    // A cycle from which no sink can be reached is not among the members, so a chain is still
    // expected then.
    ASSERT_EQ(chain == nullptr, cyclic);
    if (!chain) {
      EXPECT_NE(cycle, nullptr);
      continue;
    }
    std::map<int, long> position;
    for (t_atom_long i = 0; i < linklist_getsize(chain); ++i)
      position[g.index(linklist_getindex(chain, (long)i))] = (long)i;
    // A node listed twice would take one map entry, making the map smaller than the list.
    EXPECT_EQ(position.size(), (size_t)linklist_getsize(chain));  // each node once
    std::set<int> listed;
    for (auto [n, p] : position) listed.insert(n);
    EXPECT_EQ(listed, members);
    // Edges into nodes that reach no sink are passed over, as such nodes are not in the chain.
    for (auto [a, b] : g.edges())
      if (position.count(a) && position.count(b)) {
        EXPECT_LT(position[a], position[b]) << a << ">" << b;
      }
    freeobject(reinterpret_cast<t_object *>(chain));
  }
}

}  // namespace
