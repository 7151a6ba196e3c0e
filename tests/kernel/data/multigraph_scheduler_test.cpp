// The multigraph scheduler and the parallel iterator: nodes handed out in
// dependency order, one pass after another, on several worker threads.
// Run under ThreadSanitizer to show the pass bookkeeping is race-free.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "tests/kernel/data/multigraph_testing.h"

namespace {

using namespace zel::test;

// Start and end stamps of each node in the current pass, from one counter.
struct PassLog {
  // Stamps are values of the shared clock, not times. Zero means the node has not been reached
  // since the last reset, because the first value logVisit draws is 1.
  struct Stamps {
    std::atomic<long> start{0}, end{0}, visits{0};
  };
  std::atomic<long> clock{0};
  // Workers look entries up at the same time without a lock, which holds only while the map itself
  // does not change during a pass; just the atomics inside it do.
  std::map<t_multinode *, std::unique_ptr<Stamps>> stamps;  // filled before a pass
  // reset leaves this and the clock alone, so one bad worker id also fails the check of every
  // later pass.
  std::atomic<long> badWorker{0};
  long workers = 0;

  explicit PassLog(t_multigraph *g, long workerCount) : workers(workerCount) {
    for (t_atom_long i = 0; i < linklist_getsize(g->nodes); ++i)
      stamps[static_cast<t_multinode *>(linklist_getindex(g->nodes, (long)i))] =
          std::make_unique<Stamps>();
  }
  void reset() {
    for (auto &s : stamps) s.second->start = s.second->end = s.second->visits = 0;
  }
  // Every node once, each after all its sources ended.
  void check(t_multigraph *g) {
    for (auto &s : stamps) EXPECT_EQ(s.second->visits.load(), 1) << nameOf(s.first);
    for (t_atom_long i = 0; i < linklist_getsize(g->edges); ++i) {
      auto *e = static_cast<t_multiedge *>(linklist_getindex(g->edges, (long)i));
      // Strict order is meant, as two drawn stamps never share a value. If a ends at 2 and b
      // starts at 3, a>b holds; a destination that was not visited keeps start 0 and fails.
      EXPECT_LT(stamps.at(e->source)->end.load(), stamps.at(e->destination)->start.load())
          << nameOf(e->source) << ">" << nameOf(e->destination);
    }
    EXPECT_EQ(badWorker.load(), 0);
  }
};

void logVisit(t_sysparallel_worker *w, t_multinode *n, void *data) {
  auto *log = static_cast<PassLog *>(data);
  // at does not insert, so a node the log was not built with throws instead of changing the map
  // under other workers.
  PassLog::Stamps &s = *log->stamps.at(n);
  if (w->id < 0 || w->id >= log->workers) log->badWorker++;
  s.start = ++log->clock;
  s.visits++;
  // Yielding between the two stamps gives other workers a chance to start a dependent node too
  // early, which check would then see.
  std::this_thread::yield();
  s.end = ++log->clock;
}

class SchedulerTest : public GraphTest {
 protected:
  void TearDown() override {
    // Freed in reverse order of making: the iterator was built on the scheduler and the scheduler
    // on the fixture's graph.
    if (iterator) multigraph_parallel_iterator_free(iterator);
    if (scheduler) freeobject(reinterpret_cast<t_object *>(scheduler));
    GraphTest::TearDown();
  }
  t_multigraph_scheduler *makeScheduler() {
    scheduler = multigraph_scheduler_new(graph);
    EXPECT_NE(scheduler, nullptr);
    return scheduler;
  }

  t_multigraph_scheduler *scheduler = nullptr;
  t_multigraph_parallel_iterator *iterator = nullptr;
};

std::string names(std::initializer_list<t_multinode *> nodes) {
  std::string out;
  for (t_multinode *n : nodes) out += (out.empty() ? "" : " ") + std::string(nameOf(n));
  return out;
}

TEST_F(SchedulerTest, ChainIsHandedOutOneNodeAtATime) {
  edges("a>b b>c");
  t_multigraph_scheduler *s = makeScheduler();
  // The second round passes only if complete puts the scheduler back to its starting state.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    t_multinode *a = multigraph_scheduler_acquire(s);
    // release answers how many nodes it made ready: a frees b, so 1, while c has nothing after it
    // and gives 0.
    EXPECT_EQ(multigraph_scheduler_release(s, a), 1);
    t_multinode *b = multigraph_scheduler_acquire(s);
    EXPECT_EQ(multigraph_scheduler_release(s, b), 1);
    t_multinode *c = multigraph_scheduler_acquire(s);
    EXPECT_EQ(multigraph_scheduler_release(s, c), 0);
    EXPECT_EQ(names({a, b, c}), "a b c");
    EXPECT_EQ(multigraph_scheduler_acquire(s), nullptr);  // the pass is over
    EXPECT_EQ(multigraph_scheduler_complete(s), 0);
  }
}

TEST_F(SchedulerTest, DiamondSinkWaitsForBothBranches) {
  edges("a>b a>c b>d c>d");
  t_multigraph_scheduler *s = makeScheduler();
  t_multinode *a = multigraph_scheduler_acquire(s);
  EXPECT_EQ(nameOf(a), std::string("a"));
  EXPECT_EQ(multigraph_scheduler_release(s, a), 2);
  t_multinode *first = multigraph_scheduler_acquire(s);
  t_multinode *second = multigraph_scheduler_acquire(s);
  std::set<std::string> branches = {nameOf(first), nameOf(second)};
  EXPECT_EQ(branches, (std::set<std::string>{"b", "c"}));
  // d draws from two nodes. The first release leaves one source outstanding and readies nothing;
  // the second makes d ready.
  EXPECT_EQ(multigraph_scheduler_release(s, first), 0);
  EXPECT_EQ(multigraph_scheduler_release(s, second), 1);
  t_multinode *d = multigraph_scheduler_acquire(s);
  EXPECT_EQ(nameOf(d), std::string("d"));
  EXPECT_EQ(multigraph_scheduler_release(s, d), 0);
  EXPECT_EQ(multigraph_scheduler_acquire(s), nullptr);
}

TEST_F(SchedulerTest, PassesOnManyWorkersRespectEveryEdge) {
  edges("a>b a>c b>d c>d d>e e>f a>f");
  makeScheduler();
  // The log takes its nodes from the graph here, so it has to come after the edges are built.
  // logVisit uses the 4 as the bound for worker ids, so it must match the iterator's worker count.
  PassLog log(graph, 4);
  iterator = multigraph_parallel_iterator_new(scheduler, &log, logVisit, 4, 0);
  ASSERT_NE(iterator, nullptr);
  for (int pass = 0; pass < 50; ++pass) {
    SCOPED_TRACE(pass);
    log.reset();
    ASSERT_EQ(multigraph_parallel_iterator_execute(iterator), 0);
    // Reading the stamps here relies on execute coming back only after the pass has ended.
    log.check(graph);
    multigraph_scheduler_complete(scheduler);
  }
}

struct Meeting {
  std::atomic<bool> bStarted{false}, cStarted{false};
  std::atomic<bool> bSawC{false}, cSawB{false};
};

// b waits for c to start and c for b: only workers running both at once
// get through.
void meet(t_sysparallel_worker *, t_multinode *n, void *data) {
  auto *m = static_cast<Meeting *>(data);
  std::string name = nameOf(n);
  if (name != "b" && name != "c") return;
  bool isB = name == "b";
  (isB ? m->bStarted : m->cStarted) = true;
  std::atomic<bool> &other = isB ? m->cStarted : m->bStarted;
  // The time limit turns a scheduler that runs the branches one after the other into a failed
  // expectation instead of a hang.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!other && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  (isB ? m->bSawC : m->cSawB) = other.load();
}

TEST_F(SchedulerTest, DiamondBranchesRunAtTheSameTime) {
  edges("a>b a>c b>d c>d");
  makeScheduler();
  Meeting m;
  iterator = multigraph_parallel_iterator_new(scheduler, &m, meet, 4, 0);
  ASSERT_EQ(multigraph_parallel_iterator_execute(iterator), 0);
  EXPECT_TRUE(m.bSawC);
  EXPECT_TRUE(m.cSawB);
}

void countVisit(t_sysparallel_worker *, t_multinode *, void *data) {
  static_cast<std::atomic<int> *>(data)->fetch_add(1);
}

class IdleSchedulerTest : public SchedulerTest {
 protected:
  // Runs one pass on four workers; the nodes visited.
  int visitsOfOnePass() {
    // Call this once per test, since a second call would overwrite the pointers TearDown frees.
    // The iterator is given the address of the local counter, so no pass may run after the return.
    makeScheduler();
    std::atomic<int> visits{0};
    iterator = multigraph_parallel_iterator_new(scheduler, &visits, countVisit, 4, 0);
    EXPECT_EQ(multigraph_parallel_iterator_execute(iterator), 0);
    return visits.load();
  }
  void cycle(const char *x, const char *y) {
    // The relaxed connect is needed because multigraph_connect refuses the edge that closes a
    // cycle.
    multigraph_connect_relaxed(graph, (*this)[x], 0, (*this)[y], 0, nullptr, 0);
    multigraph_connect_relaxed(graph, (*this)[y], 0, (*this)[x], 0, nullptr, 0);
  }
};

TEST_F(IdleSchedulerTest, GraphWithoutNodesRunsNothing) { EXPECT_EQ(visitsOfOnePass(), 0); }

TEST_F(IdleSchedulerTest, CycleWithoutSourcesRunsNothing) {
  node("x");
  node("y");
  cycle("x", "y");
  EXPECT_EQ(visitsOfOnePass(), 0);
}

// The source counts as ready, but a cyclic graph has no chain to hand out.
TEST_F(IdleSchedulerTest, CycleFedByASourceRunsNothing) {
  edges("s>x");
  node("y");
  cycle("x", "y");
  EXPECT_EQ(visitsOfOnePass(), 0);
}

// A node drawing from outside the graph is pending but never ready; a pass
// that started would leave every worker waiting.
TEST_F(SchedulerTest, PendingNodesWithNoneReadyDoNotStartAPass) {
  t_multinode *outside = multinode_new(1, 1, (void *)"outside", ownflag_reference);
  t_multinode *b = multinode_new(1, 1, (void *)"b", ownflag_reference);
  // Joined before b is added and through the nodes alone, so the graph does not list this edge,
  // yet b enters it with an incoming count of 1 and is no source.
  ASSERT_NE(multinode_connect(outside, 0, b, 0, nullptr, 0), nullptr);
  multigraph_add(graph, b);
  makeScheduler();
  std::atomic<int> visits{0};
  iterator = multigraph_parallel_iterator_new(scheduler, &visits, countVisit, 2, 0);
  EXPECT_EQ(multigraph_parallel_iterator_execute(iterator), 0);
  EXPECT_EQ(visits.load(), 0);
  // outside does not belong to the graph, so the test takes the edge off b, which stays with the
  // graph, and frees the edge and outside itself.
  t_multiedge *e = multinode_disconnect(outside, 0, b, 0);
  freeobject(&e->ob);
  freeobject(&outside->ob);
}

struct Seen {
  std::atomic<void *> data{nullptr};
  // -1 differs from the 4 the test expects, so a callback that did not run cannot pass.
  std::atomic<long> priority{-1};
};

// The data argument is itself under test and may be the iterator, so the callback finds its record
// through a global that is set before the pass.
void *g_seenData = nullptr;

void noteData(t_sysparallel_worker *w, t_multinode *, void *data) {
  auto *seen = static_cast<Seen *>(g_seenData);
  seen->data = data;
  seen->priority = w->task->priority;
}

TEST_F(SchedulerTest, IteratorHandsItsDataAndTaskFlags) {
  edges("a>b");
  makeScheduler();
  Seen seen;
  g_seenData = &seen;
  iterator = multigraph_parallel_iterator_new(scheduler, nullptr, noteData, 2, 4);
  ASSERT_EQ(multigraph_parallel_iterator_execute(iterator), 0);
  EXPECT_EQ(seen.data.load(), iterator);  // no data: the iterator itself
  EXPECT_EQ(seen.priority.load(), 4);
  int mine = 0;
  multigraph_parallel_iterator_data(iterator, &mine);
  multigraph_scheduler_complete(scheduler);
  ASSERT_EQ(multigraph_parallel_iterator_execute(iterator), 0);
  EXPECT_EQ(seen.data.load(), &mine);
}

TEST_F(SchedulerTest, IteratorRunsTheSchedulerItIsGiven) {
  edges("a>b");
  makeScheduler();
  t_multigraph *other = multigraph_new(nullptr, 0);
  for (const char *name : {"p", "q", "r"})
    multigraph_add(other, multinode_new(1, 1, (void *)name, ownflag_reference));
  t_multigraph_scheduler *second = multigraph_scheduler_new(other);
  std::atomic<int> visits{0};
  // The first graph has two nodes and the other three, so a count of 3 shows which scheduler ran.
  iterator = multigraph_parallel_iterator_new(scheduler, &visits, countVisit, 3, 0);
  multigraph_parallel_iterator_scheduler(iterator, second);
  ASSERT_EQ(multigraph_parallel_iterator_execute(iterator), 0);
  EXPECT_EQ(visits.load(), 3);
  freeobject(reinterpret_cast<t_object *>(second));
  freeobject(&other->ob);
}

TEST_F(SchedulerTest, RandomGraphsOnEightWorkers) {
  constexpr int kNodes = 300;
  std::mt19937 rng(7);
  std::vector<t_multinode *> nodes;
  for (int i = 0; i < kNodes; ++i) {
    nodes.push_back(multinode_new(2, 2, (void *)"n", ownflag_reference));
    multigraph_add(graph, nodes.back());
  }
  std::uniform_int_distribution<int> pick(0, kNodes - 1), port(0, 1);
  for (int i = 0; i < 900; ++i) {
    int a = pick(rng), b = pick(rng);
    // Edges run from the lower to the higher index, so no cycle can form and connect must accept
    // each one. A draw of 7 and 3 becomes 3>7; equal draws are skipped, so there are at most 900
    // edges.
    if (a == b) continue;
    if (a > b) std::swap(a, b);
    ASSERT_EQ(multigraph_connect(graph, nodes[a], port(rng), nodes[b], port(rng), nullptr, 0), 0);
  }
  makeScheduler();
  PassLog log(graph, 8);
  iterator = multigraph_parallel_iterator_new(scheduler, &log, logVisit, 8, 0);
  for (int pass = 0; pass < 10; ++pass) {
    SCOPED_TRACE(pass);
    log.reset();
    ASSERT_EQ(multigraph_parallel_iterator_execute(iterator), 0);
    log.check(graph);
    multigraph_scheduler_complete(scheduler);
  }
}

}  // namespace
