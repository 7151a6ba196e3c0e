// Parallel tasks: worker counts, where each worker runs, the busy pool,
// benchmarks, and the high-priority thread budget shared with the audio
// framework. Many-thread tests: run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "kernel/sys/sysparallel_internal.h"
#include "tests/kernel/core/objcore_testing.h"
#include "tests/kernel/sys/systhread_testing.h"
#include "tests/support/test_console.h"

namespace {

using namespace zel::test;

// Tasks made through task() are freed in TearDown, when the locals of the test body are already
// gone. A task must therefore have finished executing before its test returns.
class SysparallelTest : public KernelTest {
 protected:
  void TearDown() override {
    for (t_sysparallel_task *t : tasks_) freeobject(&t->ob);
  }
  t_sysparallel_task *task(void *data, method proc, long count, char priority = 0) {
    t_sysparallel_task *t = sysparallel_task_new(data, proc, count);
    EXPECT_NE(t, nullptr);
    if (t) {
      // The priority is set after creation and before the first execution; the tests use it to
      // choose which pool a task runs on.
      t->priority = priority;
      tasks_.push_back(t);
    }
    return t;
  }
  // Frees a task before the test ends.
  void drop(t_sysparallel_task *t) {
    // The task leaves the list before it is freed, or TearDown would free it a second time. It
    // must have come from task(), since erasing the end iterator is undefined.
    tasks_.erase(std::find(tasks_.begin(), tasks_.end(), t));
    freeobject(&t->ob);
  }

 private:
  std::vector<t_sysparallel_task *> tasks_;
};

void *nothing(t_sysparallel_worker *) { return nullptr; }

// Which thread ran each worker, and how often each ran.
struct Where {
  // The thread ids need no atomics: within one execution each worker writes only the slot of its
  // own id, and the test reads them after the execution has returned.
  std::array<std::thread::id, SYSPARALLEL_MAX_WORKERS> thread{};
  std::array<std::atomic<int>, SYSPARALLEL_MAX_WORKERS> runs{};
  std::atomic<int> total{0};
};

void *noteWhere(t_sysparallel_worker *w) {
  auto *where = static_cast<Where *>(w->data);
  where->thread[(size_t)w->id] = std::this_thread::get_id();
  where->runs[(size_t)w->id]++;
  where->total++;
  return nullptr;
}

TEST_F(SysparallelTest, WorkerCountFollowsTheProcessorsAndStopsAt64) {
  const long processors = std::min<long>(sysparallel_processorcount(), 64);
  struct Row {
    // Zero and negative requests fall back to the processor count, itself capped at 64, while
    // positive ones are kept up to 64, so 100 gives 64.
    long asked, made;
  } rows[] = {{0, processors}, {-3, processors}, {1, 1}, {5, 5}, {64, 64}, {100, 64}};
  int data = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.asked);
    t_sysparallel_task *t = task(&data, zel::asMethod(nothing), r.asked);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->workercount, r.made);
    EXPECT_EQ(t->workersmade, r.made);
    for (long i = 0; i < r.made; ++i) {
      ASSERT_NE(t->workers[i], nullptr);
      EXPECT_EQ(t->workers[i]->id, i);
      EXPECT_EQ(t->workers[i]->task, t);
      EXPECT_EQ(t->workers[i]->data, &data);
    }
    // The slot after the last worker is null. With all 64 made, no slot beyond them is read.
    if (r.made < 64) {
      EXPECT_EQ(t->workers[r.made], nullptr);
    }
  }
  // A task without a worker procedure is refused. The call bypasses task(), which would report the
  // null result as a failure.
  EXPECT_EQ(sysparallel_task_new(&data, nullptr, 4), nullptr);
  EXPECT_GE(sysparallel_physical_processorcount(), 1);
  EXPECT_LE(sysparallel_physical_processorcount(), sysparallel_processorcount());
}

TEST_F(SysparallelTest, CallerRunsTheLastWorkerAndPoolThreadsTheRest) {
  Where where;
  t_sysparallel_task *t = task(&where, zel::asMethod(noteWhere), 6);
  std::array<std::thread::id, SYSPARALLEL_MAX_WORKERS> firstThreads{};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(sysparallel_task_execute(t), 0);
    EXPECT_EQ(where.total.load(), 6 * (round + 1));
    std::set<std::thread::id> poolThreads;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(where.runs[i].load(), round + 1);
    for (int i = 0; i < 5; ++i) {
      EXPECT_NE(where.thread[i], std::this_thread::get_id());
      poolThreads.insert(where.thread[i]);
    }
    // A set of five ids means that workers 0 to 4 ran on five different threads, none of them
    // shared.
    EXPECT_EQ(poolThreads.size(), 5u);
    EXPECT_EQ(where.thread[5], std::this_thread::get_id());
    if (round == 0) firstThreads = where.thread;
    EXPECT_EQ(where.thread, firstThreads);  // pool threads are made once and reused
  }
}

TEST_F(SysparallelTest, SingleWorkerRunsOnTheCallingThread) {
  Where where;
  // The only worker is also the last one, so it falls to the caller and no pool thread takes part.
  t_sysparallel_task *t = task(&where, zel::asMethod(noteWhere), 1);
  ASSERT_EQ(sysparallel_task_execute(t), 0);
  EXPECT_EQ(where.total.load(), 1);
  EXPECT_EQ(where.thread[0], std::this_thread::get_id());
}

// The started gate tells the test that the pool thread is occupied, and the release gate lets that
// thread finish. otherRuns counts the workers of the second task that ran meanwhile or later.
struct Hold {
  Gate started;
  Gate release;
  std::atomic<int> otherRuns{0};
};

void *holdPool(t_sysparallel_worker *w) {
  auto *h = static_cast<Hold *>(w->data);
  // Only worker 0 blocks. In a task of two workers it sits on the pool thread, while worker 1
  // returns at once on the thread that called execute, which then waits for worker 0.
  if (w->id == 0) {
    h->started.open();
    h->release.wait();
  }
  return nullptr;
}

void *countOther(t_sysparallel_worker *w) {
  static_cast<Hold *>(w->data)->otherRuns++;
  return nullptr;
}

// Holds a's pool thread inside worker 0 while the test looks at b.
void withPoolHeld(t_sysparallel_task *a, Hold &h, const std::function<void()> &look) {
  // The value -2 is neither success (0) nor refusal (-1), so a result that was never written would
  // be noticed.
  long result = -2;
  // Executing blocks its caller until all workers are done, so it needs a thread of its own while
  // the test looks around.
  std::thread runner([&] { result = sysparallel_task_execute(a); });
  // Without this wait, look() could run before the pool is busy, and a refusal would depend on
  // timing.
  h.started.wait();
  look();
  // The gate has to open before the join: the runner cannot return while worker 0 is still waiting
  // on it.
  h.release.open();
  runner.join();
  EXPECT_EQ(result, 0);
}

TEST_F(SysparallelTest, SharedPoolRefusesASecondExecution) {
  Hold h;
  t_sysparallel_task *a = task(&h, zel::asMethod(holdPool), 2);
  t_sysparallel_task *b = task(&h, zel::asMethod(countOther), 2);
  withPoolHeld(a, h, [&] {
    EXPECT_EQ(sysparallel_task_execute(b), -1);
    // A single worker would run on the caller and need no pool thread, yet the execution is still
    // refused while the pool is busy. The refusal also leaves the worker count as it was set.
    sysparallel_task_workercount(b, 1);
    EXPECT_EQ(sysparallel_task_execute(b), -1);
    EXPECT_EQ(b->workercount, 1);
  });
  EXPECT_EQ(h.otherRuns.load(), 0);
  EXPECT_EQ(sysparallel_task_execute(b), 0);
  EXPECT_EQ(h.otherRuns.load(), 1);
}

TEST_F(SysparallelTest, TasksWithTheirOwnPoolsRunSideBySide) {
  struct Row {
    // The first row shows that two medium tasks do not share a pool with each other. The others
    // pair different priorities, each with a pool of its own.
    char heldPriority, otherPriority;
  } rows[] = {{SYSPARALLEL_PRIORITY_MEDIUM, SYSPARALLEL_PRIORITY_MEDIUM},
              {32, 0},
              {0, (char)128},
              {SYSPARALLEL_PRIORITY_MEDIUM, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.heldPriority) << " " << int(r.otherPriority));
    Hold h;
    t_sysparallel_task *a = task(&h, zel::asMethod(holdPool), 2, r.heldPriority);
    t_sysparallel_task *b = task(&h, zel::asMethod(countOther), 3, r.otherPriority);
    withPoolHeld(a, h, [&] { EXPECT_EQ(sysparallel_task_execute(b), 0); });
    EXPECT_EQ(h.otherRuns.load(), 3);
    // The Hold lives for one row only, so the tasks that point to it are freed before it goes out
    // of scope.
    drop(a);
    drop(b);
  }
}

TEST_F(SysparallelTest, WorkercountTakesTheMagnitudeWithinTheWorkersMade) {
  t_sysparallel_task *t = task(nullptr, zel::asMethod(nothing), 8);
  const long processors = std::min<long>(sysparallel_processorcount(), 8);
  struct Row {
    // The sign is dropped and the result limited to the 8 workers made, so -100 becomes 100 and
    // then 8. Zero asks for the processor count under the same limit.
    long asked, want;
  } rows[] = {{3, 3}, {-3, 3}, {8, 8}, {100, 8}, {-100, 8}, {0, processors}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.asked);
    EXPECT_EQ(sysparallel_task_workercount(t, r.asked), 0);
    EXPECT_EQ(t->workercount, r.want);
  }
  Where where;
  sysparallel_task_data(t, &where);
  sysparallel_task_workerproc(t, zel::asMethod(noteWhere));
  // The lower count only limits how many workers run. New data and a new procedure still reach all
  // 8, as the last loop checks, so a later raise of the count finds no worker with stale settings.
  sysparallel_task_workercount(t, 3);
  ASSERT_EQ(sysparallel_task_execute(t), 0);
  EXPECT_EQ(where.total.load(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(where.runs[i].load(), 1);
  EXPECT_EQ(where.runs[3].load(), 0);
  for (long i = 0; i < 8; ++i) {
    EXPECT_EQ(t->workers[i]->data, &where);
    EXPECT_EQ(t->workers[i]->workerproc, zel::asMethod(noteWhere));
  }
}

// The classes are registered with the first task.
TEST_F(SysparallelTest, ClassesAnswerTheirMessages) {
  t_sysparallel_task *t = task(nullptr, zel::asMethod(nothing), 2);
  for (const char *name : {"sysparallel_task", "sysparallel_worker"})
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym(name)), nullptr) << name;
  Where where;
  object_method(t, gensym("data"), &where);
  object_method(t, gensym("workerproc"), zel::asMethod(noteWhere));
  EXPECT_EQ(object_method(t, gensym("execute")), nullptr);  // 0: it ran
  EXPECT_EQ(where.total.load(), 2);
  // Sent to a worker, "execute" runs that worker alone, which takes its count from 1 to 2.
  object_method(t->workers[1], gensym("execute"));
  EXPECT_EQ(where.runs[1].load(), 2);
  object_method(t, gensym("cancel"));
  EXPECT_EQ(t->cancel, 1);
}

// The gate opens after worker 0 has cancelled the task, so the other workers cannot look at the
// flag too early.
struct Cancelled {
  Gate flagged;
  std::atomic<int> saw{0};
};

void *watchCancel(t_sysparallel_worker *w) {
  auto *c = static_cast<Cancelled *>(w->data);
  if (w->id == 0) {
    sysparallel_task_cancel(w->task);
    c->flagged.open();
  } else {
    c->flagged.wait();
  }
  // Cancelling stops no worker; it sets a flag that a procedure has to poll. The load is atomic
  // because another thread wrote the flag.
  if (__atomic_load_n(&w->task->cancel, __ATOMIC_ACQUIRE)) c->saw++;
  return nullptr;
}

TEST_F(SysparallelTest, CancelFlagIsSeenByEveryWorker) {
  Cancelled c;
  t_sysparallel_task *t = task(&c, zel::asMethod(watchCancel), 4);
  EXPECT_EQ(t->cancel, 0);
  ASSERT_EQ(sysparallel_task_execute(t), 0);
  EXPECT_EQ(c.saw.load(), 4);
}

void *spin(t_sysparallel_worker *) {
  // The sleep gives each worker a known minimum, which the benchmark test checks as 2.0, its times
  // being in milliseconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return nullptr;
}

TEST_F(SysparallelTest, BenchmarkRecordsTimesAndPostsThem) {
  t_sysparallel_task *t = task(nullptr, zel::asMethod(spin), 3);
  ASSERT_EQ(sysparallel_task_execute(t), 0);
  // Without the benchmark flag an execution leaves the times at zero.
  EXPECT_EQ(t->begintime, 0.0);
  EXPECT_EQ(t->endtime, 0.0);
  t->benchmark = 1;
  ASSERT_EQ(sysparallel_task_execute(t), 0);
  EXPECT_GE(t->endtime - t->begintime, 2.0);
  for (int i = 0; i < 3; ++i) {
    t_sysparallel_worker *w = t->workers[i];
    // Each worker's span has to lie within the task's: the task notes its begin before any worker
    // starts and its end after the last has finished.
    EXPECT_GE(w->begintime, t->begintime);
    EXPECT_LE(w->endtime, t->endtime);
    EXPECT_GE(w->endtime - w->begintime, 2.0);
  }
  TestConsole console;
  sysparallel_task_benchprint(t);
  std::vector<ConsoleLine> lines = console.take();
  // Four heading lines, one line for each of the 3 workers and one for the average.
  ASSERT_EQ(lines.size(), 8u);
  auto starts = [&](size_t i, const std::string &prefix) {
    // rfind with position 0 matches only at the start of the line. The measured times vary, so
    // only the text before them is compared.
    EXPECT_EQ(lines[i].text.rfind(prefix, 0), 0u) << lines[i];
  };
  EXPECT_EQ(lines[0].text, "SYSPARALLEL BENCH");
  EXPECT_EQ(lines[1].text, "PROCESSOR COUNT: " + std::to_string(sysparallel_processorcount()));
  EXPECT_EQ(lines[2].text, "WORKER COUNT: 3");
  starts(3, "TOTAL TASK TIME:  ");
  for (int i = 0; i < 3; ++i) starts(4 + i, "WORKER[" + std::to_string(i) + "] TIME:  ");
  starts(7, "AVERAGE WORKER TIME: ");
  for (const ConsoleLine &l : lines) EXPECT_EQ(l.kind, postkind_post);
}

// A stand-in for the audio framework's "dsp" object.
struct FakeDsp {
  // The object header comes first, as the object is handed around as a t_object. The counters are
  // pointers into the fixture because object_alloc runs no C++ constructors for members.
  t_object ob;
  t_atom_long threads;
  std::atomic<long> *nextToken;
  std::mutex *lock;
  std::multiset<long> *joined;
  std::multiset<long> *left;
};

void *dspThreadCount(FakeDsp *x) { return (void *)(t_ptr_int)x->threads; }

void *dspJoin(FakeDsp *x) {
  // Counting before use makes the first token 1, so no thread gets 0, which would look like a null
  // answer. The lock is needed because pool threads may join at the same time.
  long token = ++*x->nextToken;
  std::lock_guard<std::mutex> hold(*x->lock);
  x->joined->insert(token);
  return (void *)(t_ptr_int)token;
}

void *dspLeave(FakeDsp *x, void *token) {
  std::lock_guard<std::mutex> hold(*x->lock);
  x->left->insert((long)(t_ptr_int)token);
  return nullptr;
}

t_class *fakeDspClass() {
  // The static initializer registers the class once, however many tests bind a "dsp" object.
  static t_class *c = [] {
    t_class *k = class_new("fakedsp", nullptr, nullptr, sizeof(FakeDsp), nullptr, 0);
    class_addmethod(k, fn(dspThreadCount), "audiothreadcount", atomtype_cant, 0);
    class_addmethod(k, fn(dspJoin), "audiothreadjoin", atomtype_cant, 0);
    class_addmethod(k, fn(dspLeave), "audiothreadleave", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class HighPriorityTest : public SysparallelTest {
 protected:
  void bindDsp(t_atom_long threads) {
    dsp_ = static_cast<FakeDsp *>(object_alloc(fakeDspClass()));
    dsp_->threads = threads;
    dsp_->nextToken = &nextToken;
    dsp_->lock = &lock;
    dsp_->joined = &joined;
    dsp_->left = &left;
    // The object is published only after its fields are filled, and with release order, so a
    // thread that loads the pointer with acquire sees them complete.
    __atomic_store_n(&gensym("dsp")->s_thing, &dsp_->ob, __ATOMIC_RELEASE);
  }
  void TearDown() override {
    SysparallelTest::TearDown();  // pool threads leave the framework first
    // The symbol is cleared before the object is freed, so no lookup can find a dead object.
    __atomic_store_n(&gensym("dsp")->s_thing, nullptr, __ATOMIC_RELEASE);
    if (dsp_) freeobject(&dsp_->ob);
  }

  std::atomic<long> nextToken{0};
  std::mutex lock;
  // Multisets keep duplicates, so a thread that left twice would make left differ from joined.
  std::multiset<long> joined, left;

 private:
  FakeDsp *dsp_ = nullptr;
};

struct Nested {
  std::atomic<int> outerRuns{0};
  std::atomic<int> innerRuns{0};
  t_sysparallel_task *inner = nullptr;
  std::atomic<long> innerResult{-2};
};

void *countInner(t_sysparallel_worker *w) {
  static_cast<Nested *>(w->data)->innerRuns++;
  return nullptr;
}

void *outerRunsInner(t_sysparallel_worker *w) {
  auto *n = static_cast<Nested *>(w->data);
  n->outerRuns++;
  // Only worker 0 starts the inner task, from inside the outer execution, so the inner one has to
  // make do with what the outer one left of the budget.
  if (w->id == 0 && n->inner) n->innerResult = sysparallel_task_execute(n->inner);
  return nullptr;
}

TEST_F(HighPriorityTest, ExecutionsShareTheFrameworksThreads) {
  bindDsp(4);
  Nested n;
  t_sysparallel_task *outer = task(&n, zel::asMethod(outerRunsInner), 8, SYSPARALLEL_PRIORITY_HIGH);
  n.inner = task(&n, zel::asMethod(countInner), 8, SYSPARALLEL_PRIORITY_HIGH);
  ASSERT_EQ(sysparallel_task_execute(outer), 0);
  // Of the 8 workers asked for, 4 run: three on pool threads and one on the caller. The inner
  // execution still gets one worker, on the thread that called it, which is already counted.
  EXPECT_EQ(n.outerRuns.load(), 4);
  EXPECT_EQ(n.innerResult.load(), 0);
  EXPECT_EQ(n.innerRuns.load(), 1);  // the outer execution took the whole budget
  EXPECT_EQ(outer->workercount, 8);  // restored afterwards
  EXPECT_EQ(n.inner->workercount, 8);
  EXPECT_EQ(zel::sysparallel::highNesting(), 0);
  {
    // The lock is held only in this block. Pool threads take it in dspLeave when the task is
    // dropped, so holding it across drop would block them.
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(joined.size(), 3u);  // one per pool thread of the outer task
  }
  drop(outer);
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(left, joined);
}

TEST_F(HighPriorityTest, NestedExecutionsTakeWhatTheBudgetLeaves) {
  bindDsp(6);
  Nested n;
  t_sysparallel_task *outer = task(&n, zel::asMethod(outerRunsInner), 2, SYSPARALLEL_PRIORITY_HIGH);
  n.inner = task(&n, zel::asMethod(countInner), 8, SYSPARALLEL_PRIORITY_HIGH);
  ASSERT_EQ(sysparallel_task_execute(outer), 0);
  EXPECT_EQ(n.outerRuns.load(), 2);
  // The thread that calls the inner execution is already among the 2 taken, so it adds one worker
  // to the 4 threads left.
  EXPECT_EQ(n.innerRuns.load(), 1 + 4);  // 6 threads, 2 taken by the outer execution
  EXPECT_EQ(zel::sysparallel::highBudget(), 0);
}

TEST_F(HighPriorityTest, WithoutAnAnswerThePhysicalCoresCount) {
  // A thread count of 0 counts as no answer.
  bindDsp(0);
  Where where;
  t_sysparallel_task *t = task(&where, zel::asMethod(noteWhere), 64, SYSPARALLEL_PRIORITY_HIGH);
  ASSERT_EQ(sysparallel_task_execute(t), 0);
  EXPECT_EQ(where.total.load(), std::min<long>(sysparallel_physical_processorcount(), 64));
}

// A pool thread that cannot be made leaves its worker to the caller.
TEST_F(SysparallelTest, WorkerWhoseThreadCannotBeMadeRunsOnTheCaller) {
  Where where;
  t_sysparallel_task *t = task(&where, zel::asMethod(noteWhere), 2, 32);
  sysparallel_task_workercount(t, 1);
  ASSERT_EQ(sysparallel_task_execute(t), 0);  // makes the pool, no thread yet
  sysparallel_task_workercount(t, 2);
  // The one planned failure hits the making of the pool thread for worker 0, which the earlier run
  // with a single worker had not needed.
  zel::sysmem::failNextAllocations(1);
  long result = sysparallel_task_execute(t);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(where.runs[0].load(), 2);  // alone the first time, then on the caller
  EXPECT_EQ(where.runs[1].load(), 1);
  EXPECT_EQ(where.thread[0], std::this_thread::get_id());
  // The failure is not remembered: the next execution tries again, and worker 0 moves to a pool
  // thread.
  ASSERT_EQ(sysparallel_task_execute(t), 0);
  EXPECT_NE(where.thread[0], std::this_thread::get_id());
}

struct Sums {
  // Plain longs are enough, as each slot belongs to one worker and executions of the same task
  // follow one another. Two overlapping runs of a worker could lose an addition.
  std::array<long, SYSPARALLEL_MAX_WORKERS> perWorker{};
};

void *addId(t_sysparallel_worker *w) {
  // Adding id + 1 lets worker 0 count too. After 200 rounds worker 7 must hold 200 * 8 = 1600, so
  // a missed or repeated run changes a sum.
  static_cast<Sums *>(w->data)->perWorker[(size_t)w->id] += w->id + 1;
  return nullptr;
}

TEST_F(SysparallelTest, ManyExecutionsFromSeveralThreads) {
  constexpr int kRounds = 200;
  Sums low, medium;
  t_sysparallel_task *a = task(&low, zel::asMethod(addId), 8);
  t_sysparallel_task *b = task(&medium, zel::asMethod(addId), 8, SYSPARALLEL_PRIORITY_MEDIUM);
  std::atomic<int> refused{0};
  auto loop = [&](t_sysparallel_task *t) {
    // A refused execution is tried again until it runs, so the sums stay exact in any case and
    // refusals are judged apart, by their own counter.
    for (int i = 0; i < kRounds; ++i)
      while (sysparallel_task_execute(t) != 0) refused++;
  };
  std::thread first(loop, a), second(loop, b);
  first.join();
  second.join();
  for (long i = 0; i < 8; ++i) {
    EXPECT_EQ(low.perWorker[(size_t)i], kRounds * (i + 1));
    EXPECT_EQ(medium.perWorker[(size_t)i], kRounds * (i + 1));
  }
  EXPECT_EQ(refused.load(), 0);  // different pools never refuse each other
}

}  // namespace
