#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "kernel/sys/systhread_internal.h"
#include "tests/kernel/sys/systhread_testing.h"
#include "tests/support/test_console.h"
#include "zel/systhread.h"

using zel::test::Gate;
using zel::test::ConsoleLine;
using zel::test::TestConsole;
using zel::test::SysThread;

namespace {

void *fromInt(intptr_t v) { return reinterpret_cast<void *>(v); }

struct Key {
  t_systhread_key k = 0;
  Key() { EXPECT_EQ(systhread_key_create(&k, nullptr), 0); }
  ~Key() { systhread_key_delete(k); }
};

}  // namespace

// ---- marks ----

TEST(SysthreadMarks, MainThreadIsTheTestMainUntilStartupMarksAnother) {
  EXPECT_EQ(systhread_ismainthread(), 1);
  long other = -1, afterMark = -1;
  SysThread t([&] {
    other = systhread_ismainthread();
    zel::systhread::markMainThread();
    afterMark = systhread_ismainthread();
    return nullptr;
  });
  t.join();
  long mainAfter = systhread_ismainthread();
  zel::systhread::markMainThread();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(afterMark, 1);
  EXPECT_EQ(mainAfter, 0);
  EXPECT_EQ(systhread_ismainthread(), 1);
}

TEST(SysthreadMarks, TimerMarkBelongsToTheMarkedThreadForGood) {
  long before = -1, after = -1, isrAfter = -1, otherThread = -1;
  Gate marked, checked;
  SysThread timer([&] {
    before = systhread_istimerthread();
    zel::systhread::markTimerThread();
    after = systhread_istimerthread();
    isrAfter = isr();
    marked.open();
    checked.wait();
    return nullptr;
  });
  marked.wait();
  SysThread other([&] {
    otherThread = systhread_istimerthread();
    return nullptr;
  });
  other.join();
  EXPECT_EQ(systhread_istimerthread(), 0);
  EXPECT_EQ(isr(), 0);
  checked.open();
  timer.join();
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(isrAfter, 1);
  EXPECT_EQ(otherThread, 0);
}

TEST(SysthreadMarks, AudioMarkNestsAndIgnoresUnmatchedEnd) {
  std::vector<long> seen;
  long otherDuring = -1;
  SysThread t([&] {
    seen.push_back(systhread_isaudiothread());
    systhread_markasaudiothread_begin();
    systhread_markasaudiothread_begin();
    seen.push_back(systhread_isaudiothread());
    SysThread other([&] {
      otherDuring = systhread_isaudiothread();
      return nullptr;
    });
    other.join();
    systhread_markasaudiothread_end();
    seen.push_back(systhread_isaudiothread());
    systhread_markasaudiothread_end();
    seen.push_back(systhread_isaudiothread());
    // Unbalanced: must not leave a negative count that reads as audio.
    systhread_markasaudiothread_end();
    seen.push_back(systhread_isaudiothread());
    systhread_markasaudiothread_begin();
    seen.push_back(systhread_isaudiothread());
    systhread_markasaudiothread_end();
    seen.push_back(systhread_isaudiothread());
    return nullptr;
  });
  t.join();
  EXPECT_EQ(seen, (std::vector<long>{0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(otherDuring, 0);
  EXPECT_EQ(systhread_isaudiothread(), 0);
}

// ---- keys ----

TEST(SysthreadKey, DestructorIsRefusedWithError) {
  t_systhread_key key = 12345;
  TestConsole console;
  EXPECT_EQ(systhread_key_create(&key, [](void *) {}), -1);
  EXPECT_EQ(key, 12345u);
  std::vector<ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(lines[0].text, "systhread_key_create: destructor must be NULL!");
  EXPECT_EQ(systhread_key_create(nullptr, nullptr), -1);
  EXPECT_TRUE(console.take().empty());
}

TEST(SysthreadKey, ValuesArePerThread) {
  Key a, b;
  EXPECT_EQ(systhread_getspecific(a.k), nullptr);
  ASSERT_EQ(systhread_setspecific(a.k, fromInt(1)), 0);
  ASSERT_EQ(systhread_setspecific(b.k, fromInt(2)), 0);
  void *otherA = fromInt(-1), *otherB = fromInt(-1);
  SysThread t([&] {
    otherA = systhread_getspecific(a.k);
    systhread_setspecific(b.k, fromInt(20));
    otherB = systhread_getspecific(b.k);
    return nullptr;
  });
  t.join();
  EXPECT_EQ(otherA, nullptr);
  EXPECT_EQ(otherB, fromInt(20));
  EXPECT_EQ(systhread_getspecific(a.k), fromInt(1));
  EXPECT_EQ(systhread_getspecific(b.k), fromInt(2));
  EXPECT_EQ(systhread_setspecific(a.k, nullptr), 0);
  EXPECT_EQ(systhread_getspecific(a.k), nullptr);
}

TEST(SysthreadKey, DeletedKeysValuesNeverShowThroughItsSuccessor) {
  t_systhread_key old = 0, fresh = 0;
  ASSERT_EQ(systhread_key_create(&old, nullptr), 0);
  ASSERT_EQ(systhread_setspecific(old, fromInt(42)), 0);
  ASSERT_EQ(systhread_key_delete(old), 0);
  EXPECT_EQ(systhread_getspecific(old), nullptr);
  EXPECT_EQ(systhread_setspecific(old, fromInt(43)), EINVAL);
  EXPECT_EQ(systhread_key_delete(old), EINVAL);
  ASSERT_EQ(systhread_key_create(&fresh, nullptr), 0);
  EXPECT_NE(fresh, old);
  // The successor takes the freed slot and must still read null.
  EXPECT_EQ(fresh & 0xffffffffu, old & 0xffffffffu);
  EXPECT_EQ(systhread_getspecific(fresh), nullptr);
  EXPECT_EQ(systhread_key_delete(fresh), 0);
  EXPECT_EQ(systhread_key_delete(0), EINVAL);
  EXPECT_EQ(systhread_setspecific(0, fromInt(1)), EINVAL);
  // A made-up key on a slot that was never used is not live either.
  EXPECT_EQ(systhread_setspecific(1000, fromInt(1)), EINVAL);
  EXPECT_EQ(systhread_getspecific(1000), nullptr);
}

TEST(SysthreadKey, ManyKeysUntilTheLimitThenOneMoreAfterADelete) {
  std::vector<t_systhread_key> keys;
  t_systhread_key k;
  long rc;
  while ((rc = systhread_key_create(&k, nullptr)) == 0) {
    keys.push_back(k);
    ASSERT_LE(keys.size(), 4096u);
  }
  EXPECT_EQ(rc, EAGAIN);
  EXPECT_GE(keys.size(), 900u);
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(systhread_setspecific(keys[i], fromInt((intptr_t)i + 1)), 0);
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(systhread_getspecific(keys[i]), fromInt((intptr_t)i + 1)) << i;
  }
  ASSERT_EQ(systhread_key_delete(keys[100]), 0);
  t_systhread_key again;
  EXPECT_EQ(systhread_key_create(&again, nullptr), 0);
  EXPECT_EQ(systhread_getspecific(again), nullptr);
  keys[100] = again;
  for (t_systhread_key key : keys) {
    systhread_setspecific(key, nullptr);
    EXPECT_EQ(systhread_key_delete(key), 0);
  }
}

namespace {

std::atomic<int> g_released{0};
std::atomic<intptr_t> g_releasedValue{0};
std::atomic<long> g_releasedOnAudio{-1};

void countRelease(void *value) {
  g_released.fetch_add(1);
  g_releasedValue.store(reinterpret_cast<intptr_t>(value));
  g_releasedOnAudio.store(systhread_isaudiothread());
}

}  // namespace

TEST(SysthreadKey, KernelKeyReleasesValuesWhenAnyThreadEnds) {
  t_systhread_key key;
  ASSERT_EQ(zel::systhread::keyCreateWithRelease(&key, countRelease), 0);
  g_released = 0;
  {
    SysThread t([&] {
      systhread_markasaudiothread_begin();
      systhread_setspecific(key, fromInt(77));
      return nullptr;
    });
  }
  EXPECT_EQ(g_released.load(), 1);
  EXPECT_EQ(g_releasedValue.load(), 77);
  // The thread's marks are still readable while its records are released.
  EXPECT_EQ(g_releasedOnAudio.load(), 1);

  std::thread plain([&] { systhread_setspecific(key, fromInt(78)); });
  plain.join();
  EXPECT_EQ(g_released.load(), 2);
  EXPECT_EQ(g_releasedValue.load(), 78);

  // A thread that cleared its value, or never set one, releases nothing.
  std::thread cleared([&] {
    systhread_setspecific(key, fromInt(79));
    systhread_setspecific(key, nullptr);
  });
  cleared.join();
  EXPECT_EQ(g_released.load(), 2);

  // After the key is deleted its old values are no longer released.
  Gate set, deleted;
  std::thread late([&] {
    systhread_setspecific(key, fromInt(80));
    set.open();
    deleted.wait();
  });
  set.wait();
  EXPECT_EQ(systhread_key_delete(key), 0);
  deleted.open();
  late.join();
  EXPECT_EQ(g_released.load(), 2);
}

namespace {

t_systhread_key g_stubbornKey;
std::atomic<int> g_stubbornCalls{0};

// Sets its value again every time it is released.
void stubbornRelease(void *value) {
  g_stubbornCalls.fetch_add(1);
  systhread_setspecific(g_stubbornKey, value);
}

}  // namespace

TEST(SysthreadKey, ReleaseThatSetsAgainStopsAfterAFewPasses) {
  ASSERT_EQ(zel::systhread::keyCreateWithRelease(&g_stubbornKey, stubbornRelease), 0);
  g_stubbornCalls = 0;
  std::thread t([] { systhread_setspecific(g_stubbornKey, fromInt(1)); });
  t.join();
  EXPECT_GE(g_stubbornCalls.load(), 2);
  EXPECT_LE(g_stubbornCalls.load(), 4);
  EXPECT_EQ(systhread_key_delete(g_stubbornKey), 0);
}

TEST(SysthreadKey, ThreadsUseKeysWhileOthersComeAndGo) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  Key shared;
  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> users;
  for (int i = 0; i < kThreads; ++i) {
    users.emplace_back([&, i] {
      for (int r = 0; r < kRounds; ++r) {
        systhread_setspecific(shared.k, fromInt(i * 100000 + r + 1));
        if (systhread_getspecific(shared.k) != fromInt(i * 100000 + r + 1)) mismatches++;
        if (r % 64 == 0) systhread_markasaudiothread_begin();
      }
    });
  }
  std::thread churn([&] {
    while (!stop.load()) {
      t_systhread_key k;
      if (systhread_key_create(&k, nullptr) == 0) {
        systhread_setspecific(k, fromInt(5));
        if (systhread_getspecific(k) != fromInt(5)) mismatches++;
        systhread_key_delete(k);
      }
    }
  });
  for (auto &u : users) u.join();
  stop = true;
  churn.join();
  EXPECT_EQ(mismatches.load(), 0);
}
