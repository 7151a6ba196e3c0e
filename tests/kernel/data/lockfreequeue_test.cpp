/*
 * Tests a fixed-size queue meant for one producer and one consumer, call by call on a single
 * thread and then with two real threads. push and pop answer 0 when done, 1 for full or empty, 2
 * when the other side is in the middle of a copy, and -1 for null arguments. writecount and
 * readcount each go up once before a copy and once after it, so some tests change them by hand to
 * stage a half-finished operation or a wrap-around.
 */
#include "zel/lockfreequeue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "kernel/data/lockfreequeue_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"

namespace {

struct QueueDeleter {
  void operator()(t_lockfreequeue *q) const { lockfreequeue_free(q); }
};
using Queue = std::unique_ptr<t_lockfreequeue, QueueDeleter>;

Queue makeQueue(t_atom_long capacity, t_atom_long itemsize) {
  return Queue(lockfreequeue_new(capacity, itemsize));
}

// Pushes distinct 64-byte patterns until the queue reports full; the count.
int fillCount(t_lockfreequeue *q) {
  // Sized for the largest item used with it, as push reads a whole item of the queue's rounded
  // size: 33 becomes 64.
  unsigned char item[64];
  int n = 0;
  for (;;) {
    std::memset(item, n + 1, sizeof item);
    long r = lockfreequeue_push(q, item);
    if (r != 0) {
      EXPECT_EQ(r, 1);
      return n;
    }
    // Ends the loop with -1 if the queue never reports full.
    if (++n > 1 << 20) return -1;
  }
}

// Pops one item into a buffer pre-filled with 0xEE; the bytes written.
int poppedBytes(t_lockfreequeue *q) {
  // The item popped is the first one pushed, filled with the byte 1, so the first 0xEE marks where
  // the copy stopped.
  unsigned char out[64];
  std::memset(out, 0xEE, sizeof out);
  if (lockfreequeue_pop(q, out) != 0) return -1;
  int n = 0;
  while (n < 64 && out[n] != 0xEE) ++n;
  return n;
}

// ASSERT_EQ needs a function returning void, and a failure leaves only this helper, not the test
// that called it.
void pushValue(t_lockfreequeue *q, uint64_t v) { ASSERT_EQ(lockfreequeue_push(q, &v), 0); }

uint64_t popValue(t_lockfreequeue *q) {
  uint64_t v = ~uint64_t(0);
  EXPECT_EQ(lockfreequeue_pop(q, &v), 0);
  return v;
}

}  // namespace

TEST(Lockfreequeue, SizesAreDefaultedAndRoundedToPowersOfTwo) {
  // Capacities below 2 become 32 and item sizes below 1 become 8; other sizes go up to the next
  // power of two, as 33 to 64 and 12 to 16.
  struct Row {
    t_atom_long capacity, itemsize;
    int slots, bytes;
  };
  const Row rows[] = {
      {0, 0, 32, 8},   {1, -5, 32, 8}, {-100, 8, 32, 8}, {33, 12, 64, 16},
      {2, 1, 2, 1},    {3, 3, 4, 4},   {64, 8, 64, 8},   {5, 33, 8, 64},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << "new(" << row.capacity << ", " << row.itemsize << ")");
    Queue q = makeQueue(row.capacity, row.itemsize);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(fillCount(q.get()), row.slots);
    EXPECT_EQ(poppedBytes(q.get()), row.bytes);
  }
}

TEST(Lockfreequeue, FullReportedUntilAPopFreesASlot) {
  Queue q = makeQueue(2, 8);
  ASSERT_NE(q, nullptr);
  uint64_t v = 0;
  EXPECT_EQ(lockfreequeue_isempty(q.get()), 1);
  EXPECT_EQ(lockfreequeue_pop(q.get(), &v), 1);
  pushValue(q.get(), 10);
  EXPECT_EQ(lockfreequeue_isempty(q.get()), 0);
  pushValue(q.get(), 11);
  v = 12;
  EXPECT_EQ(lockfreequeue_push(q.get(), &v), 1);
  EXPECT_EQ(popValue(q.get()), 10u);
  pushValue(q.get(), 12);
  // v still holds 12 here. Had this refused push stored anything, a second 12 would follow the
  // pops of 11 and 12.
  EXPECT_EQ(lockfreequeue_push(q.get(), &v), 1);
  EXPECT_EQ(popValue(q.get()), 11u);
  EXPECT_EQ(popValue(q.get()), 12u);
  EXPECT_EQ(lockfreequeue_pop(q.get(), &v), 1);
  EXPECT_EQ(lockfreequeue_isempty(q.get()), 1);
}

TEST(Lockfreequeue, PopWhileOnlyItemIsBeingWrittenIsBusy) {
  Queue q = makeQueue(4, 8);
  ASSERT_NE(q, nullptr);
  // The producer's first increment, its copy not yet finished.
  q->writecount.fetch_add(1);
  uint64_t v = 0;
  // With writecount one step ahead, an item has been started but not finished. pop must answer
  // busy, not empty, and isempty already counts the item.
  EXPECT_EQ(lockfreequeue_pop(q.get(), &v), 2);
  EXPECT_EQ(lockfreequeue_isempty(q.get()), 0);
  const uint64_t written = 77;
  std::memcpy(q->buffer, &written, sizeof written);
  q->writecount.fetch_add(1);
  EXPECT_EQ(popValue(q.get()), 77u);
}

TEST(Lockfreequeue, PushIntoFullQueueWhileOldestIsBeingReadIsBusy) {
  Queue q = makeQueue(2, 8);
  ASSERT_NE(q, nullptr);
  pushValue(q.get(), 1);
  pushValue(q.get(), 2);
  // The consumer's first increment: it is still copying item 1 out.
  q->readcount.fetch_add(1);
  uint64_t v = 3;
  // The slot of item 1 becomes free only with the second readcount step. Until then a push would
  // overwrite what the consumer is copying.
  EXPECT_EQ(lockfreequeue_push(q.get(), &v), 2);
  q->readcount.fetch_add(1);
  pushValue(q.get(), 3);
  EXPECT_EQ(popValue(q.get()), 2u);
  EXPECT_EQ(popValue(q.get()), 3u);
}

TEST(Lockfreequeue, CountersWrapAroundWithoutLosingOrderOrFullness) {
  Queue q = makeQueue(4, 8);
  ASSERT_NE(q, nullptr);
  // The start value is even, so no copy is in progress. The sixth step, after three pushes, wraps
  // the counter to 0; twelve pushes make 24 steps and leave it at 18.
  q->writecount.store(UINT32_MAX - 5);
  q->readcount.store(UINT32_MAX - 5);
  EXPECT_EQ(lockfreequeue_isempty(q.get()), 1);
  uint64_t next = 0, expected = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 4; ++i) pushValue(q.get(), next++);
    uint64_t v = 0;
    EXPECT_EQ(lockfreequeue_push(q.get(), &v), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(popValue(q.get()), expected++);
    EXPECT_EQ(lockfreequeue_pop(q.get(), &v), 1);
  }
  EXPECT_LT(q->writecount.load(), 100u);  // it did wrap
}

TEST(Lockfreequeue, NullArgumentsAreRefused) {
  Queue q = makeQueue(4, 8);
  ASSERT_NE(q, nullptr);
  uint64_t v = 0;
  EXPECT_EQ(lockfreequeue_push(nullptr, &v), -1);
  EXPECT_EQ(lockfreequeue_pop(nullptr, &v), -1);
  EXPECT_EQ(lockfreequeue_push(q.get(), nullptr), -1);
  EXPECT_EQ(lockfreequeue_pop(q.get(), nullptr), -1);
  EXPECT_EQ(lockfreequeue_isempty(nullptr), 1);
  EXPECT_EQ(lockfreequeue_isempty(q.get()), 1);
  lockfreequeue_free(nullptr);
}

TEST(Lockfreequeue, SizesWhoseCountersOrBytesWouldOverflowAreRefused) {
  // In the first row the capacity would round up to 2^31 slots. At two counter steps per item, one
  // pass over them takes 2^32 steps, more than a 32-bit counter can tell apart.
  const t_atom_long rows[][2] = {
      {(t_atom_long(1) << 30) + 1, 1},
      {INT64_MAX, 8},
      {2, INT64_MAX},
      {t_atom_long(1) << 30, t_atom_long(1) << 20},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << "new(" << row[0] << ", " << row[1] << ")");
    EXPECT_EQ(lockfreequeue_new(row[0], row[1]), nullptr);
  }
}

TEST(Lockfreequeue, AllocationFailureGivesNullAndLogs) {
  zel::test::LogCapture log;
  zel::sysmem::failNextAllocations(1);
  t_lockfreequeue *q = lockfreequeue_new(8, 8);
  // Disarms the failure in case it was not used up, so it cannot reach a later test.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(q, nullptr);
  EXPECT_NE(log.take().find("sysmem_newptr: unable to allocate"), std::string::npos);
}

// One producer and one consumer thread: every item arrives once, whole and
// in order, whatever mix of full, empty and busy results they meet.
class LockfreequeueThreads : public testing::TestWithParam<int> {};

TEST_P(LockfreequeueThreads, EveryItemArrivesOnceInOrder) {
  struct Item {
    // check is the complement of seq, so an item mixed from two writes shows up even if one half
    // looks right.
    uint64_t seq;
    uint64_t check;
  };
  constexpr uint64_t kItems = 1000000;
  Queue q = makeQueue(GetParam(), sizeof(Item));
  // Must come before the thread starts: returning from the test with an unjoined thread would end
  // the program.
  ASSERT_NE(q, nullptr);

  std::thread producer([&] {
    for (uint64_t i = 0; i < kItems; ++i) {
      const Item item{i, ~i};
      while (lockfreequeue_push(q.get(), &item) != 0) std::this_thread::yield();
    }
  });
  uint64_t popped = 0, bad = 0;
  while (popped < kItems) {
    Item item{};
    if (lockfreequeue_pop(q.get(), &item) != 0) {
      std::this_thread::yield();
      continue;
    }
    // popped is also the next expected sequence number, so a lost, repeated or reordered item
    // counts as bad.
    if (item.seq != popped || item.check != ~popped) ++bad;
    ++popped;
  }
  producer.join();
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(lockfreequeue_isempty(q.get()), 1);
}

// With two slots the threads keep running into each other; with 1024 they have far more room
// between them.
INSTANTIATE_TEST_SUITE_P(Capacities, LockfreequeueThreads, testing::Values(2, 64, 1024));
