// Clocks, queue elements, deferred calls and scheduled queues used from
// several threads at once while the timer thread runs and the test's main
// loop serves its requests, as the application's handlers will. Meant to
// run clean under ThreadSanitizer, which also reports lock-order inversions
// between the list mutex and the queue lock.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "tests/kernel/sys/sched_testing.h"

namespace {

using namespace zel::test;

constexpr int kWorkers = 4;
constexpr int kClocksPerWorker = 8;
constexpr int kRounds = 20000;

std::atomic<bool> g_finalPhase{false};

// A clock's owner argument. The two leading words keep it from passing for
// an object when the kernel reads a header from it.
struct Slot {
  void *header[2] = {nullptr, nullptr};
  std::atomic<int> fires{0};
  std::atomic<bool> final{false};
  std::atomic<int> finalFires{0};
  std::atomic<int> wrongFires{0};
};

void slotFired(Slot *s) {
  s->fires.fetch_add(1);
  if (!g_finalPhase.load()) return;
  if (s->final.load())
    s->finalFires.fetch_add(1);
  else
    s->wrongFires.fetch_add(1);
}

struct Counter {
  void *header[2] = {nullptr, nullptr};
  std::atomic<long> n{0};
};

// Deferred calls run only for a live object (or none), so they count here.
std::atomic<long> g_deferredRuns{0};
void countCall(t_object *, t_symbol *, long, t_atom *) { g_deferredRuns.fetch_add(1); }
void countValue(Counter *c, void *) { c->n.fetch_add(1); }
void countRun(Counter *c) { c->n.fetch_add(1); }

class SchedThreads : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    g_finalPhase = false;
    systimer_start(0);
  }
  void TearDown() override {
    systimer_stop();
    SchedTest::TearDown();
  }
};

TEST_F(SchedThreads, ClocksAndQueuesFromManyThreadsWhileTheMainLoopPolls) {
  std::vector<std::unique_ptr<Slot>> slots;
  std::vector<t_clock *> clocks;
  for (int i = 0; i < kWorkers * kClocksPerWorker; ++i) {
    slots.push_back(std::make_unique<Slot>());
    clocks.push_back(clock_new(slots.back().get(), fn(slotFired)));
  }
  // One clock in four runs its function through the main queue.
  for (size_t i = 0; i < clocks.size(); i += 4) clock_set_mainthread(clocks[i], 1);

  Counter shared, queued, churn;
  g_deferredRuns = 0;
  t_object *target = newOwner();
  t_qelem *sharedElement = qelem_new(&shared, fn(countRun));
  std::atomic<long> deferIssued{0}, queuedPushed{0};
  std::vector<void *> queues;
  for (int w = 0; w < kWorkers; ++w) queues.push_back(schedule_queue_new(&queued, fn(countValue)));

  std::atomic<int> running{kWorkers};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      std::mt19937 rng(1234 + w);
      Slot scratch;
      for (int round = 0; round < kRounds; ++round) {
        t_clock *c = clocks[w * kClocksPerWorker + rng() % kClocksPerWorker];
        switch (rng() % 6) {
          case 0:
          case 1:
            clock_fset(c, systimer_gettime() + (double)(rng() % 3));
            break;
          case 2:
            clock_unset(c);
            break;
          case 3:
            qelem_set(sharedElement);
            if (defer_low(target, fn(countCall), gensym("n"), 0, nullptr)) deferIssued.fetch_add(1);
            break;
          case 4: {
            t_clock *t = clock_new(&scratch, fn(countRun));
            clock_fset(t, systimer_gettime());
            freeobject(reinterpret_cast<t_object *>(t));
            churn.n.fetch_add(1);
            break;
          }
          default:
            if (schedule_queue(queues[w], &scratch) == 0) queuedPushed.fetch_add(1);
            break;
        }
        if (round % 64 == 0) std::this_thread::yield();
      }
      running.fetch_sub(1);
    });
  }
  while (running.load() > 0) zel::sched::runMainHandlers(2);
  for (auto &t : workers) t.join();

  // Between two runs of the main loop no clock is firing: the final settings
  // decide what may fire from now on.
  g_finalPhase = true;
  for (size_t i = 0; i < clocks.size(); ++i) {
    if (i % 2) {
      slots[i]->final = true;
      clock_fset(clocks[i], systimer_gettime() + 1.0);
    } else {
      clock_unset(clocks[i]);
    }
  }
  double until = systimer_gettime() + 5000.0;
  auto allFired = [&] {
    for (size_t i = 1; i < slots.size(); i += 2)
      if (slots[i]->finalFires.load() == 0) return false;
    return true;
  };
  while (!allFired() && systimer_gettime() < until) zel::sched::runMainHandlers(5);
  for (int i = 0; i < 20; ++i) zel::sched::runMainHandlers(1);
  drainQueues();

  long totalFires = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slots[i]->finalFires.load(), i % 2 ? 1 : 0);
    EXPECT_EQ(slots[i]->wrongFires.load(), 0) << "an unset clock fired";
    totalFires += slots[i]->fires.load();
  }
  EXPECT_GT(totalFires, (long)slots.size()) << "clocks also fired while the workers ran";
  EXPECT_EQ(g_deferredRuns.load(), deferIssued.load()) << "every deferred call ran once";
  EXPECT_GT(shared.n.load(), 0);
  for (void *q : queues) object_free(q);
  EXPECT_EQ(queued.n.load(), queuedPushed.load()) << "every queued value was handed over";
  EXPECT_GT(churn.n.load(), 0);

  for (t_clock *c : clocks) freeobject(reinterpret_cast<t_object *>(c));
  qelem_free(sharedElement);
  freeobject(target);
}

}  // namespace
