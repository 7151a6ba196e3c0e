// Background tasks: requests on the four "backgroundtask" workers in queue
// order, completions on the worker or the main thread, cancelling, joining,
// purging, method calls, and termination. The service is one per process:
// tests that need it stopped or unstarted run in a child process. Run the
// many-thread test under ThreadSanitizer.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/sys/backgroundtask_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/objcore_testing.h"
#include "tests/kernel/sys/systhread_testing.h"
#include "tests/support/test_console.h"
#include "zel/eventcontext.h"
#include "zel/qelem.h"

namespace {

using namespace zel::test;

// One request's view of itself, filled by its functions.
struct Job {
  // The three gates order a test against its request: jobTask() opens started, waits on release if
  // block is set, and jobComplete() opens finished. A Job that lives on a test's stack must
  // outlast both functions, so a test waits, joins, cancels or purges before it returns.
  Gate started, release, finished;
  bool block = false;
  std::atomic<int> ran{0}, completed{0};
  std::thread::id taskThread, completeThread;
  std::string threadName;
  // The -1 here and in the two states below means "not recorded"; jobTask() leaves contextClass
  // alone when no event context is current.
  t_atom_long contextClass = -1;
  t_object *contextObject = nullptr;
  t_atom_long stateInTask = -1, stateInCompletion = -1;
  int index = 0;
  // Set together with orderLock, or left null: jobTask() locks *orderLock as soon as order is
  // non-null.
  std::vector<int> *order = nullptr;
  std::mutex *orderLock = nullptr;
};

// Runs on a worker. The plain fields are written before started opens, so a test that has waited
// on started can read them while the request is still held at release.
void jobTask(t_object *, void *args, t_backgroundtask *r) {
  auto *j = static_cast<Job *>(args);
  j->taskThread = std::this_thread::get_id();
  char name[32] = {0};
  pthread_getname_np(pthread_self(), name, sizeof name);
  j->threadName = name;
  if (t_eventcontext *c = eventcontext_get()) {
    j->contextClass = c->ec_class;
    j->contextObject = c->ec_object;
  }
  j->stateInTask = r->state;
  if (j->order) {
    std::lock_guard<std::mutex> hold(*j->orderLock);
    j->order->push_back(j->index);
  }
  j->ran++;
  j->started.open();
  // The wait comes after started has opened, so the test knows that this request now holds its
  // worker until release opens.
  if (j->block) j->release.wait();
}

// Runs on the worker or, for a main-thread request, in the queue run. Opening finished is the last
// use of the Job, because a test waiting on it goes on to read the fields and may then let the Job
// go.
void jobComplete(t_object *, void *args, t_backgroundtask *r) {
  auto *j = static_cast<Job *>(args);
  j->completeThread = std::this_thread::get_id();
  j->stateInCompletion = r->state;
  j->completed++;
  j->finished.open();
}

// Makes up a distinct address per number, owner(2) being 0x2000. No object stands behind it, so it
// serves purely as an identity to group requests by and must not be dereferenced.
t_object *owner(int n) { return reinterpret_cast<t_object *>((t_ptr_int)(0x1000 * n)); }

class BackgroundTest : public KernelTest {
 protected:
  // Opens every release gate before waiting on the first finished one; a test may have left some
  // or all of the blockers held. The wait keeps the Job records alive until the workers are done
  // with them.
  void TearDown() override {
    for (auto &j : blockers_) j->release.open();
    for (auto &j : blockers_) j->finished.wait();
  }

  // The returned request is good for reading only while it is known to be queued or held at its
  // release gate. A Job that does not block may have completed before this function returns.
  t_backgroundtask *queue(Job &j, t_object *x = nullptr, long flags = 0) {
    t_backgroundtask *r = nullptr;
    EXPECT_EQ(backgroundtask_execute(x, &j, jobTask, jobComplete, &r, flags), 0);
    EXPECT_NE(r, nullptr);
    return r;
  }

  // Occupies every worker (requests of x) until released.
  void occupyWorkers(t_object *x = nullptr) {
    // Four matches the number of workers, so one blocking request lands on each.
    for (int i = 0; i < 4; ++i) {
      blockers_.push_back(std::make_unique<Job>());
      blockers_.back()->block = true;
      queue(*blockers_.back(), x);
    }
    // Without this wait a blocker could still be in the queue, and a test that relies on no worker
    // being free would depend on timing.
    for (auto &j : blockers_) j->started.wait();
  }
  Job &blocker(int i) { return *blockers_[(size_t)i]; }
  void releaseAll() {
    for (auto &j : blockers_) j->release.open();
  }

 private:
  // Held by pointer because workers keep the address of a Job while the vector grows.
  std::vector<std::unique_ptr<Job>> blockers_;
};

TEST_F(BackgroundTest, RequestRunsOnANamedWorkerAndCompletesThere) {
  Job j;
  j.block = true;  // the request is freed once it completes: read it while it runs
  t_backgroundtask *r = queue(j, owner(1));
  j.started.wait();
  EXPECT_EQ(r->object, owner(1));
  EXPECT_EQ(r->args, &j);
  j.release.open();
  j.finished.wait();
  EXPECT_EQ(zel::backgroundtask::workerCount(), 4);
  EXPECT_EQ(j.threadName, "backgroundtask");
  EXPECT_NE(j.taskThread, std::this_thread::get_id());
  // With flags 0 the completion follows the task on the same worker thread; compare the
  // main-thread flag in MainThreadCompletionWaitsForTheQueueRun.
  EXPECT_EQ(j.completeThread, j.taskThread);
  EXPECT_EQ(j.contextClass, EVENTCONTEXT_CLASS_BACKGROUND);
  EXPECT_EQ(j.contextObject, owner(1));
  EXPECT_EQ(j.stateInTask, BACKGROUNDTASK_STATE_RUNNING);
  EXPECT_EQ(j.stateInCompletion, BACKGROUNDTASK_STATE_FINISHED);
  EXPECT_EQ(j.ran.load(), 1);
  EXPECT_EQ(j.completed.load(), 1);
}

TEST_F(BackgroundTest, AtMostFourRunAtOnceAndTheRestWait) {
  occupyWorkers();
  Job fifth;
  t_backgroundtask *r = queue(fifth);
  // The answer 0 says the request was taken out unrun, so neither of its functions will touch
  // fifth, which is about to go out of scope.
  EXPECT_EQ(backgroundtask_cancel(r), 0);  // still queued: no worker was free
  EXPECT_EQ(fifth.ran.load(), 0);
  EXPECT_EQ(fifth.completed.load(), 0);
}

TEST_F(BackgroundTest, OneFreeWorkerRunsTheQueueInOrder) {
  occupyWorkers();
  std::vector<int> order;
  std::mutex lock;
  Job jobs[6];
  for (int i = 0; i < 6; ++i) {
    jobs[i].index = i;
    jobs[i].order = &order;
    jobs[i].orderLock = &lock;
    queue(jobs[i]);
  }
  // Freeing a single blocker leaves one worker to drain the queue alone. With two free,
  // neighbouring jobs could overlap and the recorded order would not be fixed.
  blocker(0).release.open();
  // Job 5 is the last in the queue, so on a single worker its completion implies that jobs 0 to 4
  // have completed too.
  jobs[5].finished.wait();
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(BackgroundTest, CancellingARunningRequestWaitsForIt) {
  Job j;
  j.block = true;
  t_backgroundtask *r = queue(j);
  j.started.wait();
  // The delay makes it likely that the cancel is already waiting when the gate opens. The expected
  // results do not depend on it: a request that has begun answers 1 either way.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    j.release.open();
  });
  EXPECT_EQ(backgroundtask_cancel(r), 1);
  EXPECT_EQ(j.completed.load(), 1);  // finished, completion included
  opener.join();
  EXPECT_EQ(backgroundtask_cancel(r), 1);  // gone by now
}

// Join answers 0 once the request and its worker-side completion are over, and -1 for a request
// the running service does not know.
TEST_F(BackgroundTest, JoinWaitsForARequestAndRefusesAnUnknownOne) {
  Job j;
  j.block = true;
  t_backgroundtask *r = queue(j);
  j.started.wait();
  Gate joining;
  std::thread opener([&] {
    joining.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    j.release.open();
  });
  joining.open();
  EXPECT_EQ(backgroundtask_join(r), 0);
  EXPECT_EQ(j.completed.load(), 1);
  opener.join();
  // The request is gone, and r is passed merely as a value. Join reports that with -1, while
  // cancel answers 1 for the same situation, as the unknown request below shows.
  EXPECT_EQ(backgroundtask_join(r), -1);
  t_backgroundtask unknown = {};
  EXPECT_EQ(backgroundtask_join(&unknown), -1);
  EXPECT_EQ(backgroundtask_cancel(&unknown), 1);
}

TEST_F(BackgroundTest, JoinObjectWaitsForEveryRequestOfTheObject) {
  Job running, queued;
  running.block = true;
  queue(running, owner(2));
  // Other workers are free, so this request may run beside the blocked one or even finish first.
  // The join has to cover both whatever the order.
  queue(queued, owner(2));
  running.started.wait();
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    running.release.open();
  });
  EXPECT_EQ(backgroundtask_join_object(owner(2)), 0);
  EXPECT_EQ(running.completed.load(), 1);
  EXPECT_EQ(queued.completed.load(), 1);
  opener.join();
  EXPECT_EQ(backgroundtask_join_object(owner(3)), 0);  // none: returns at once
}

TEST_F(BackgroundTest, PurgeDropsTheObjectsQueuedRequestsUnrun) {
  // The blockers belong to owner 5 on purpose. Were they owner 4's, the purge below would wait for
  // them while releaseAll() comes only after it, and the test would hang.
  occupyWorkers(owner(5));
  Job first, second, kept;
  queue(first, owner(4));
  queue(kept, owner(5));
  queue(second, owner(4));
  EXPECT_EQ(backgroundtask_purge_object(owner(4)), 0);  // nothing of owner 4 runs
  releaseAll();
  kept.finished.wait();
  // This request is queued behind the places that first and second held, so once it has finished
  // the workers have gone past the point where those two would have been taken.
  Job last;
  queue(last);
  last.finished.wait();
  EXPECT_EQ(first.ran.load() + second.ran.load(), 0);
  EXPECT_EQ(first.completed.load() + second.completed.load(), 0);
}

TEST_F(BackgroundTest, PurgeWaitsForTheObjectsRunningRequests) {
  Job running;
  running.block = true;
  // Here the purged object has a request in progress, which can no longer be dropped; the purge
  // must return only after its completion has run.
  queue(running, owner(4));
  running.started.wait();
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    running.release.open();
  });
  EXPECT_EQ(backgroundtask_purge_object(owner(4)), 0);
  EXPECT_EQ(running.completed.load(), 1);
  opener.join();
}

TEST_F(BackgroundTest, MainThreadCompletionWaitsForTheQueueRun) {
  Job j;
  t_backgroundtask *r = queue(j, owner(6), BACKGROUNDTASK_FLAG_MAINTHREAD);
  backgroundtask_join(r);  // afterwards the request waits for the main thread
  EXPECT_EQ(j.ran.load(), 1);
  EXPECT_EQ(j.completed.load(), 0);
  // Runs the pending completion on the calling thread. Until then completed stays 0 although the
  // task itself has run, and j must stay alive.
  sched_dequeue();
  EXPECT_EQ(j.completed.load(), 1);
  EXPECT_EQ(j.completeThread, std::this_thread::get_id());
  EXPECT_EQ(j.stateInCompletion, BACKGROUNDTASK_STATE_FINISHED);
}

TEST_F(BackgroundTest, RefusalsLeaveNoRequest) {
  // Starts the service first, so that the allocation failures injected below hit the request and
  // not the start of the workers.
  ASSERT_EQ(backgroundtask_init(), 0);
  Job j;
  // Preset to a non-null address so that the null check afterwards proves the refused call wrote
  // to r.
  t_backgroundtask *r = reinterpret_cast<t_backgroundtask *>(&j);
  EXPECT_EQ(backgroundtask_execute(nullptr, &j, nullptr, jobComplete, &r, 0), -1);
  EXPECT_EQ(r, nullptr);
  r = reinterpret_cast<t_backgroundtask *>(&j);
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(backgroundtask_execute(nullptr, &j, jobTask, jobComplete, &r, 0), -1);
  // Clears whatever is left of the injected failure, so that later allocations in the test behave
  // normally.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(r, nullptr);
  t_atom a;
  atom_setlong(&a, 1);
  r = reinterpret_cast<t_backgroundtask *>(&j);
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(backgroundtask_execute_method(owner(1), gensym("x"), 1, &a, nullptr, nullptr, 1, &a, &r, 0),
            -1);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(j.ran.load(), 0);
}

// ---- method calls ----

struct Target {
  // Must stay the first member: the kernel treats the start of a Target as its object header, and
  // the tests cast between the two.
  t_object ob;
  std::vector<std::string> *calls;
  std::mutex *lock;
  t_object *context;
};

// Shared by the method functions below, which run on workers while the test thread reads the list;
// hence the lock around the append. The context object is left as it was when no event context is
// current.
void note(Target *x, const std::string &line) {
  if (t_eventcontext *c = eventcontext_get()) x->context = c->ec_object;
  std::lock_guard<std::mutex> hold(*x->lock);
  x->calls->push_back(line);
}

void *targetPoke(Target *x, t_atom_long n) {
  note(x, "poke " + std::to_string(n));
  return nullptr;
}

// Writes the selector, the atom count and the atoms as integers, so words with 3, 4, 5 gives
// "words 3 3 4 5". The selector in the text tells apart the three messages bound to this function.
void *targetWords(Target *x, t_symbol *s, long count, t_atom *atoms) {
  std::string line = std::string(s->s_name) + " " + std::to_string(count);
  for (long i = 0; i < count; ++i) line += " " + std::to_string(atom_getlong(atoms + i));
  note(x, line);
  return nullptr;
}

void *targetPrivate(Target *x) {
  note(x, "private");
  return nullptr;
}

t_class *targetClass() {
  // Built and registered once per process, on first use, because the tests share the class. It has
  // no constructor function, so whoever allocates a Target must fill in calls and lock before
  // queueing a call to it.
  static t_class *c = [] {
    t_class *k = class_new("bgtarget", nullptr, nullptr, sizeof(Target), nullptr, 0);
    class_addmethod(k, fn(targetPoke), "poke", atomtype_long, 0);
    class_addmethod(k, fn(targetWords), "words", atomtype_gimme, 0);
    class_addmethod(k, fn(targetWords), "list", atomtype_gimme, 0);
    class_addmethod(k, fn(targetWords), "done", atomtype_gimme, 0);
    // atomtype_cant keeps the method from being reached as a typed message, which the "private
    // method" row checks by expecting no recorded line.
    class_addmethod(k, fn(targetPrivate), "private", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class MethodCallTest : public BackgroundTest {
 protected:
  void SetUp() override {
    BackgroundTest::SetUp();
    target = static_cast<Target *>(object_alloc(targetClass()));
    target->calls = &calls;
    target->lock = &lock;
  }
  void TearDown() override {
    // The base class goes first: it releases the blockers and waits for them, and only then is the
    // target freed, since calls queued behind a blocker may name it.
    BackgroundTest::TearDown();
    freeobject(&target->ob);
  }
  std::vector<std::string> callsSoFar() {
    std::lock_guard<std::mutex> hold(lock);
    return calls;
  }
  // Queues the call and waits for it and its completion to have run.
  void run(t_object *x, t_symbol *s, std::vector<t_atom> atoms, t_object *cb = nullptr,
           t_symbol *cbs = nullptr, std::vector<t_atom> cbatoms = {}) {
    t_backgroundtask *r = nullptr;
    ASSERT_EQ(backgroundtask_execute_method(x, s, (long)atoms.size(), atoms.data(), cb, cbs,
                                            (long)cbatoms.size(), cbatoms.data(), &r, 0),
              0);
    // The result is ignored because the call may be finished and gone before the join looks for
    // it, which answers -1; in both cases the call is over afterwards.
    backgroundtask_join(r);
  }

  Target *target = nullptr;
  std::vector<std::string> calls;
  std::mutex lock;
};

std::vector<t_atom> longs(std::initializer_list<long> values) {
  std::vector<t_atom> out;
  for (long v : values) {
    out.emplace_back();
    atom_setlong(&out.back(), v);
  }
  return out;
}

TEST_F(MethodCallTest, CallsAreDispatchedAsTypedMessages) {
  t_object *x = &target->ob;
  std::vector<t_atom> named = longs({1, 2});
  std::vector<t_atom> fraction(1);
  atom_setfloat(&fraction[0], 6.75);
  // Puts a symbol in front, giving the atoms words 1 2. Queued without a selector, the first atom
  // becomes the message and the count drops to 2, hence "words 2 1 2".
  named.insert(named.begin(), t_atom{});
  atom_setsym(&named[0], gensym("words"));
  struct Row {
    const char *what;
    t_symbol *selector;
    std::vector<t_atom> atoms;
    std::vector<std::string> want;
  } rows[] = {
      {"typed argument", gensym("poke"), longs({5}), {"poke 5"}},
      {"argument converted", gensym("poke"), fraction, {"poke 6"}},
      {"variable list", gensym("words"), longs({3, 4, 5}), {"words 3 3 4 5"}},
      {"selector from the first atom", nullptr, named, {"words 2 1 2"}},
      {"no selector: a list", nullptr, longs({8, 9}), {"list 2 8 9"}},
      {"private method", gensym("private"), {}, {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // Needs no lock, because run() has joined the previous row's call and no worker is appending
    // now.
    calls.clear();
    run(x, r.selector, r.atoms);
    EXPECT_EQ(callsSoFar(), r.want);
  }
  // Left by the "list" row, the last one that reaches a method; the private row records nothing.
  EXPECT_EQ(target->context, x);  // the context names the target
}

TEST_F(MethodCallTest, CompletionGoesToItsOwnTarget) {
  Target *other = static_cast<Target *>(object_alloc(targetClass()));
  std::vector<std::string> otherCalls;
  other->calls = &otherCalls;
  other->lock = &lock;
  // The completion's selector and atoms are separate from the call's: the target sees "poke 1" and
  // the other object "done 2 7 8", that is two atoms, 7 and 8.
  run(&target->ob, gensym("poke"), longs({1}), &other->ob, gensym("done"), longs({7, 8}));
  EXPECT_EQ(callsSoFar(), std::vector<std::string>{"poke 1"});
  {
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(otherCalls, std::vector<std::string>{"done 2 7 8"});
  }
  freeobject(&other->ob);
}

TEST_F(MethodCallTest, AtomsAreCopiedWhenQueued) {
  occupyWorkers();
  std::vector<t_atom> atoms = longs({1});
  t_backgroundtask *r = nullptr;
  ASSERT_EQ(backgroundtask_execute_method(&target->ob, gensym("poke"), 1, atoms.data(), &target->ob,
                                          gensym("done"), 1, atoms.data(), &r, 0),
            0);
  // With all workers held, neither the call nor its completion can have run yet. Had the service
  // kept the caller's array, both would now read 99 where 1 is expected.
  atom_setlong(&atoms[0], 99);
  releaseAll();
  backgroundtask_join(r);
  EXPECT_EQ(callsSoFar(), (std::vector<std::string>{"poke 1", "done 1 1"}));
}

TEST_F(MethodCallTest, InvalidTargetIsReportedNotCalled) {
  t_object fake = {};
  TestConsole console;
  // run() asserts that queueing succeeds even for this zeroed header, so the target is checked
  // when the call is carried out, and the warning is there once run() returns.
  run(&fake, gensym("poke"), longs({1}));
  std::vector<ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "method poke called on invalid object");
  EXPECT_EQ(lines[0].kind, postkind_warning);
}

// A request belongs to its method call's target and completion target.
TEST_F(MethodCallTest, PurgeFindsCallsByTargetAndCompletionTarget) {
  // The blockers have a null object, so the purge below finds nothing of the other object in
  // progress and returns although the workers are still held.
  occupyWorkers();
  Target *other = static_cast<Target *>(object_alloc(targetClass()));
  std::vector<std::string> otherCalls;
  other->calls = &otherCalls;
  other->lock = &lock;
  t_backgroundtask *byTarget = nullptr, *byCompletion = nullptr, *kept = nullptr;
  std::vector<t_atom> one = longs({1});
  backgroundtask_execute_method(&other->ob, gensym("poke"), 1, one.data(), nullptr, nullptr, 0,
                                nullptr, &byTarget, 0);
  backgroundtask_execute_method(&target->ob, gensym("poke"), 1, one.data(), &other->ob,
                                gensym("done"), 0, nullptr, &byCompletion, 0);
  backgroundtask_execute_method(&target->ob, gensym("poke"), 1, one.data(), nullptr, nullptr, 0,
                                nullptr, &kept, 0);
  EXPECT_EQ(backgroundtask_purge_object(&other->ob), 0);
  releaseAll();
  backgroundtask_join(kept);
  // One "poke 1", not two: it comes from kept. The call that named the other object just for its
  // completion was dropped whole, its poke included.
  EXPECT_EQ(callsSoFar(), std::vector<std::string>{"poke 1"});
  {
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_TRUE(otherCalls.empty());
  }
  freeobject(&other->ob);
}

// ---- many threads ----

struct Tally {
  std::atomic<int> ran{0};
};

void tallyTask(t_object *, void *args, t_backgroundtask *) { static_cast<Tally *>(args)->ran++; }

TEST_F(BackgroundTest, ProducersCancellersAndJoinersAtOnce) {
  constexpr int kProducers = 4;
  constexpr int kEach = 150;
  Tally tallies[kProducers];
  std::atomic<int> cancelled{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p) {
    // p is captured by value because the loop variable changes while the threads run. Each
    // producer has its own owner and tally, so its joins concern its own requests.
    threads.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        t_backgroundtask *r = nullptr;
        EXPECT_EQ(backgroundtask_execute(owner(100 + p), &tallies[p], tallyTask, nullptr, &r, 0), 0);
        // A cancel that answers 0 removed the request unrun and is counted here; any other answer
        // means the task ran and was tallied. So each request counts exactly once, 4 * 150 = 600
        // in total.
        if (i % 3 == 0 && backgroundtask_cancel(r) == 0) cancelled++;
        if (i % 50 == 0) backgroundtask_join_object(owner(100 + p));
      }
      // The tallies live on the test's stack, so a producer may not end while its requests are
      // still queued or running.
      backgroundtask_join_object(owner(100 + p));
    });
  }
  for (auto &t : threads) t.join();
  int ran = 0;
  for (auto &t : tallies) ran += t.ran.load();
  EXPECT_EQ(ran + cancelled.load(), kProducers * kEach);
}

// ---- service life ----

void expectInChild(const std::function<bool()> &body) {
  // In this style the child process starts the test program afresh instead of continuing from a
  // fork, so it has neither the parent's worker threads nor its service state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        obex_init();
        std::_Exit(body() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(BackgroundService, BeforeTheFirstRequestEverythingAnswersZero) {
  expectInChild([] {
    t_backgroundtask bogus = {};
    // A running service answers 1 and -1 for an unknown request; before the start both calls give
    // 0. The worker count is read last, so it also shows that none of these calls started the
    // service.
    return backgroundtask_cancel(&bogus) == 0 && backgroundtask_join(&bogus) == 0 &&
           backgroundtask_join_object(owner(1)) == 0 && backgroundtask_purge_object(owner(1)) == 0 &&
           zel::backgroundtask::workerCount() == 0;
  });
}

struct Sleepers {
  // started runs ahead of ran by the number of tasks that are inside their sleep.
  std::atomic<int> started{0}, ran{0};
};

void sleepTask(t_object *, void *args, t_backgroundtask *) {
  auto *s = static_cast<Sleepers *>(args);
  s->started++;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  s->ran++;
}

TEST(BackgroundService, TerminateFinishesRunningWorkAndRefusesMore) {
  expectInChild([] {
    Sleepers s;
    // Four workers need about six rounds of 30 ms for 24 tasks, so the terminate call roughly 10
    // ms later meets running tasks and a long queue.
    for (int i = 0; i < 24; ++i) backgroundtask_execute(nullptr, &s, sleepTask, nullptr, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    backgroundtask_terminate();
    // Whatever had started has finished; nothing starts afterwards.
    bool finished = s.ran.load() == s.started.load();
    t_backgroundtask *r = nullptr;
    bool refused = backgroundtask_execute(nullptr, &s, sleepTask, nullptr, &r, 0) == -1 && !r;
    bool quiet = backgroundtask_cancel(r) == 0 && backgroundtask_purge_object(nullptr) == 0 &&
                 zel::backgroundtask::workerCount() == 0;
    int ran = s.ran.load();
    // Longer than one task's 30 ms sleep, so a task that began after the termination would have
    // raised ran by the time it is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    backgroundtask_terminate();  // a second call does nothing
    return finished && refused && quiet && s.ran.load() == ran;
  });
}

TEST(BackgroundService, TerminateBeforeStartRefusesRequests) {
  expectInChild([] {
    // Terminating an unstarted service closes it for the rest of the process: neither a request
    // nor an explicit init can start it afterwards.
    backgroundtask_terminate();
    Tally t;
    return backgroundtask_execute(nullptr, &t, tallyTask, nullptr, nullptr, 0) == -1 &&
           backgroundtask_init() == -1;
  });
}

}  // namespace
