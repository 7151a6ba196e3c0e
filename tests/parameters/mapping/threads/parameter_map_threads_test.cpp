// The mapping table from many threads: nested reads while writers wait, and
// events and queries on other threads while the main thread edits.

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "tests/parameters/mapping/mapping_testing.h"

using namespace zel::test;
using namespace zel::mapping;

namespace {

class MappingThreads : public MappingTest {};

// Waits for the work, failing (and ending the program, since its threads
// cannot be joined) when it does not end: a deadlock.
void finishes(std::future<void> &done, const char *what) {
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << what << " did not finish: the lock deadlocked";
    std::fflush(stdout);
    std::_Exit(1);
  }
  done.get();
}

TEST_F(MappingThreads, AReaderReadsAgainWhileAWriterWaits) {
  MapLock lock;
  std::atomic<bool> stop{false};
  std::atomic<long> nested{0};
  std::atomic<long> writes{0};
  auto work = std::async(std::launch::async, [&] {
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
      readers.emplace_back([&] {
        for (int k = 0; k < 2000; ++k) {
          lock.rdlock();
          // Long enough for a writer to announce itself in between.
          std::this_thread::yield();
          lock.rdlock();
          nested.fetch_add(1, std::memory_order_relaxed);
          lock.rdunlock();
          lock.rdunlock();
        }
      });
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i)
      writers.emplace_back([&] {
        while (!stop.load()) {
          if (lock.wrlock()) {
            writes.fetch_add(1, std::memory_order_relaxed);
            lock.wrunlock();
          }
          std::this_thread::yield();
        }
      });
    for (auto &t : readers) t.join();
    stop = true;
    for (auto &t : writers) t.join();
  });
  finishes(work, "nested reads beside writers");
  EXPECT_EQ(nested.load(), 8 * 2000);
  EXPECT_GT(writes.load(), 0);
  // A thread holding the lock for reading is refused the write lock rather
  // than waiting for itself.
  lock.rdlock();
  EXPECT_FALSE(lock.wrlock());
  lock.rdunlock();
  EXPECT_TRUE(lock.wrlock());
  lock.rdlock();  // a writer reads without waiting
  lock.rdunlock();
  lock.wrunlock();
}

TEST_F(MappingThreads, EventsAndQueriesOnOtherThreadsBesideEditsOnTheMainThread) {
  t_object *p = patcherWith({"a", "b", "c", "d"});
  const char *names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) file(p, "midi", (std::to_string(i + 1) + ".ctrl.0.chan.midi").c_str(), names[i], 0, 127);
  std::atomic<bool> stop{false};
  auto work = std::async(std::launch::async, [&] {
    std::vector<std::thread> threads;
    // One thread handles MIDI input, as the scheduler does; setting each
    // value reads the table again (the hub asks whether it is mapped).
    threads.emplace_back([&stop] {
      for (int k = 0; k < 2000 && !stop.load(); ++k) {
        t_midi_eventnotification e{3, (unsigned char)(k % 4 + 1), (unsigned char)(k % 128), 0, nullptr, 0};
        parameter_map_global_midievent(&e);
      }
    });
    for (int i = 0; i < 3; ++i)
      threads.emplace_back([p, i, &stop, &names] {
        for (int k = 0; k < 2000 && !stop.load(); ++k) {
          parameter_map_ismapped(p, gensym("midi"), gensym(names[(i + k) % 4]));
          parameter_map_mapcount_forsource(p, gensym("midi"));
        }
      });
    for (auto &t : threads) t.join();
  });
  // Edits of the controls the events move.
  for (int k = 0; k < 400 && work.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++k) {
    file(p, "midi", "99.ctrl.0.chan.midi", names[k % 4], 0, 127);
    file(p, "midi", (std::to_string(k % 4 + 1) + ".ctrl.0.chan.midi").c_str(), names[k % 4], 0, 127);
  }
  stop = true;
  finishes(work, "events beside edits");
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 4);
  for (const char *n : names) EXPECT_TRUE(parameter_map_ismapped(p, gensym("midi"), gensym(n)));
}

}  // namespace
