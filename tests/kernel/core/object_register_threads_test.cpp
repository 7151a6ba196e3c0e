/*
 * Calls the registration functions from several threads at once and checks the totals once the
 * threads have joined. Counter objects act as server and as clients; a tick sent to the server
 * adds one to an atomic in each client that hears it, so what was heard can be compared with what
 * was sent. Threads share the server, the names and the atomics, but not the clients they attach.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "tests/kernel/core/object_register_testing.h"

namespace {

using namespace zel::test;

struct Counter {
  t_object ob;
  std::atomic<long> ticks;
};

// Counts ticks alone, so the notices sent when a server is freed do not disturb the totals.
// Relaxed order is enough because the totals are read after join.
t_zel_err counterNotify(Counter *x, t_symbol *, t_symbol *message, void *, void *) {
  static t_symbol *const tick = gensym("tick");
  if (message == tick) x->ticks.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

t_class *counterClass() {
  static t_class *c = notifyClass("regtest_counter", sizeof(Counter), fn(counterNotify));
  return c;
}

Counter *newCounter() {
  auto *x = static_cast<Counter *>(object_alloc(counterClass()));
  // object_alloc runs no C++ constructor, so the atomic has to be constructed in place before any
  // thread touches it.
  new (&x->ticks) std::atomic<long>(0);
  return x;
}

using RegistryThreads = Registry;

// Two threads notify while three others attach and detach clients of their
// own: clients attached throughout hear every notification exactly once,
// the others never more often, and nothing retired is left behind.
TEST_F(RegistryThreads, NotifyingWhileOthersAttachAndDetach) {
  constexpr int kNotifiers = 2, kNotifications = 3000;
  constexpr int kChurners = 3, kTransient = 16, kSteady = 8;
  Counter *server = newCounter();
  ASSERT_EQ(object_register(nobox(), gensym("regtest_threads"), server), server);
  std::vector<Counter *> steady;
  for (int i = 0; i < kSteady; ++i) {
    steady.push_back(newCounter());
    ASSERT_EQ(object_attach_byptr(steady.back(), server), 0);
  }
  std::vector<std::vector<Counter *>> transient(kChurners);
  for (auto &set : transient)
    for (int i = 0; i < kTransient; ++i) set.push_back(newCounter());

  // Notifiers go on until the churners have been through enough rounds.
  constexpr long kRounds = 200;
  // The two loops end each other: a notifier goes on past 3000 while fewer than 200 rounds are
  // done, and a churner goes on until no notifier runs. Fixed counts on both sides could end with
  // hardly any overlap.
  std::atomic<int> running{kNotifiers};
  std::atomic<long> rounds{0}, sent{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kNotifiers; ++t)
    threads.emplace_back([&] {
      for (long i = 0; i < kNotifications || rounds.load() < kRounds; ++i) {
        object_notify(server, gensym("tick"), nullptr);
        sent.fetch_add(1);
      }
      running.fetch_sub(1);
    });
  for (int t = 0; t < kChurners; ++t)
    threads.emplace_back([&, t] {
      // Tested between rounds only, so a churner leaves with its 16 clients detached.
      while (running.load() > 0) {
        for (Counter *c : transient[t]) object_attach(nobox(), gensym("regtest_threads"), c);
        for (Counter *c : transient[t]) object_detach(nobox(), gensym("regtest_threads"), c);
        rounds.fetch_add(1);
      }
    });
  for (std::thread &t : threads) t.join();

  EXPECT_GE(rounds.load(), kRounds);
  for (Counter *c : steady) EXPECT_EQ(c->ticks.load(), sent.load());
  long heard = 0;
  for (auto &set : transient)
    for (Counter *c : set) {
      EXPECT_LE(c->ticks.load(), sent.load());
      heard += c->ticks.load();
    }
  EXPECT_GT(heard, 0) << "some notifications met attached transient clients";
  EXPECT_EQ(zel::registration::retiredCount(), 0);
  for (auto &set : transient)
    for (Counter *c : set) freeobject(&c->ob);
  for (Counter *c : steady) freeobject(&c->ob);
  freeobject(&server->ob);
}

// Registrations, look-ups and unregistrations of many names from several
// threads at once keep every table consistent.
TEST_F(RegistryThreads, RegisteringFromSeveralThreads) {
  constexpr int kThreads = 4, kRounds = 300;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        Counter *c = newCounter();
        t_symbol *name = object_register_unique(nobox(), gensym("regtest_race"), c);
        if (!name || object_findregistered(nobox(), name) != c) wrong.fetch_add(1);
        // Freeing the object is the sole unregistration here; the search below fails if it leaves
        // a name behind.
        freeobject(&c->ob);
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  long n = 0;
  t_symbol **names = nullptr;
  object_register_getnames(nobox(), &n, &names);
  // Searching back from position 0 can match at the start only: "regtest_race1" gives 0, and a
  // name with the text further on gives npos.
  for (long i = 0; i < n; ++i) EXPECT_EQ(std::string(names[i]->s_name).rfind("regtest_race", 0), std::string::npos);
  sysmem_freeptr(names);
}

}  // namespace
