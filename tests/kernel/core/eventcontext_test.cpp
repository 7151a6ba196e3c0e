/*
 * Exercises the per-thread stack of event contexts, which eventcontext_begin pushes,
 * eventcontext_end pops and ec_previous links from the innermost record to the outermost. The
 * fixture hides the stack its thread already had, so each test starts with none open. The tests
 * check the top after pushes and pops, then use up the record pool, make an allocation fail and
 * run several threads at once. The last two tests open no contexts: they cover the context number
 * and the global notifier, whose state outlives a test and is put back by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/core/eventcontext_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

// Closes whatever a test left open on this thread.
class EventContext : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    // Swapping in null hands back the old top, which TearDown needs; without the swap the
    // expectations of an empty stack would depend on what this thread had open before.
    saved_ = eventcontext_set(nullptr);
  }
  void TearDown() override {
    while (eventcontext_get()) eventcontext_end();
    // Comes after the loop has emptied the test's own stack; restored earlier, the saved contexts
    // would be popped by that loop too.
    eventcontext_set(saved_);
  }

 private:
  t_eventcontext *saved_ = nullptr;
};

TEST_F(EventContext, ContextsNestPerThread) {
  // Only the address matters: it is cast to an object pointer and compared, so it need not be a
  // real object.
  int box = 0;
  t_eventcontext *ui = eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CODE_MOUSE, 0, nullptr);
  t_eventcontext *load = eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_LOADBANG, 7,
                                            reinterpret_cast<t_object *>(&box));
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(eventcontext_get(), load);
  EXPECT_EQ(load->ec_previous, ui);
  EXPECT_EQ(load->ec_class, 8);
  EXPECT_EQ(load->ec_code, 1025);
  EXPECT_EQ(load->ec_value, 7);
  EXPECT_EQ(load->ec_object, reinterpret_cast<t_object *>(&box));
  // The question covers the whole stack, not just its top: with class 8 opened inside class 2 both
  // answer 1, and once the inner one ends only 2 does.
  EXPECT_EQ(eventcontext_insideclass(2), 1);
  EXPECT_EQ(eventcontext_insideclass(8), 1);
  EXPECT_EQ(eventcontext_insideclass(3), 0);
  eventcontext_end();
  EXPECT_EQ(eventcontext_get(), ui);
  EXPECT_EQ(eventcontext_insideclass(2), 1);
  EXPECT_EQ(eventcontext_insideclass(8), 0);
  eventcontext_end();
  EXPECT_EQ(eventcontext_get(), nullptr);
  eventcontext_end();  // nothing open: harmless
  EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST_F(EventContext, IdsGrowByOneWithEachContext) {
  t_eventcontext *a = eventcontext_begin(0, 0, 0, nullptr);
  // Copied while the context is open, because the end gives the record back and it may then
  // describe another context.
  t_atom_long first = a->ec_id;
  eventcontext_end();
  t_eventcontext *b = eventcontext_begin(0, 0, 0, nullptr);
  t_eventcontext *c = eventcontext_begin(0, 0, 0, nullptr);
  EXPECT_EQ(b->ec_id, first + 1);
  // Nesting makes no difference to the numbering: if first is 5, b gets 6 and c, opened inside b,
  // gets 7.
  EXPECT_EQ(c->ec_id, first + 2);
  EXPECT_GT(first, 0);
}

TEST_F(EventContext, ThreadsDoNotSeeEachOthersContexts) {
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
  // Starts as a non-null marker, and inside as -1, so that the expected null and 0 can only have
  // been written by the other thread.
  t_eventcontext *seen = reinterpret_cast<t_eventcontext *>(1);
  long inside = -1;
  std::thread other([&] {
    seen = eventcontext_get();
    eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, 0, 0, nullptr);
    inside = eventcontext_insideclass(EVENTCONTEXT_CLASS_UI);
    eventcontext_end();
  });
  // The join must come before seen and inside are read; until then the other thread may still be
  // writing them.
  other.join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(eventcontext_insideclass(EVENTCONTEXT_CLASS_MIDI), 0);
}

TEST_F(EventContext, SetHidesAndRestoresTheStack) {
  t_eventcontext *outer = eventcontext_begin(1, 0, 0, nullptr);
  t_eventcontext *inner = eventcontext_begin(2, 0, 0, nullptr);
  // Only the thread's top pointer is swapped, so the returned pointer is the one way back to both
  // records; the ec_previous links still join them.
  t_eventcontext *hidden = eventcontext_set(nullptr);
  EXPECT_EQ(hidden, inner);
  EXPECT_EQ(eventcontext_get(), nullptr);
  EXPECT_EQ(eventcontext_insideclass(1), 0);
  EXPECT_EQ(eventcontext_set(hidden), nullptr);
  EXPECT_EQ(eventcontext_get(), inner);
  EXPECT_EQ(inner->ec_previous, outer) << "records are not touched";
}

TEST_F(EventContext, PastThePoolRecordsComeFromTheHeap) {
  // Other threads of the program may hold a few pool records; take what is
  // left, then one more.
  std::vector<t_eventcontext *> open;
  for (int i = 0; i < zel::eventcontext::kPoolRecords; ++i) {
    t_eventcontext *r = eventcontext_begin(0, i, 0, nullptr);
    open.push_back(r);
    // The first heap record shows that the pool has run out. If it never comes, the loop has taken
    // kPoolRecords pool records, so either way the next begin must go to the heap.
    if (!zel::eventcontext::inPool(r)) break;
  }
  t_eventcontext *extra = eventcontext_begin(0, 999, 0, nullptr);
  ASSERT_NE(extra, nullptr);
  EXPECT_FALSE(zel::eventcontext::inPool(extra));
  EXPECT_EQ(extra->ec_inuse, 0) << "heap records are never marked in use";
  EXPECT_EQ(extra->ec_code, 999);
  eventcontext_end();  // freed, the pool untouched
  EXPECT_EQ(eventcontext_get(), open.back());
  size_t pooled = 0;
  for (t_eventcontext *r : open) pooled += zel::eventcontext::inPool(r) && r->ec_inuse == 1;
  // At most one record in open, the one that stopped the loop, can be from the heap, hence the
  // allowance of one.
  EXPECT_GE(pooled, open.size() - 1);
  for (size_t i = 0; i < open.size(); ++i) eventcontext_end();
  EXPECT_EQ(eventcontext_get(), nullptr);
  for (t_eventcontext *r : open) {
    // Asked before any field is read: a heap record was freed by its end, so only pool records may
    // still be looked at.
    if (zel::eventcontext::inPool(r)) {
      EXPECT_EQ(r->ec_inuse, 0) << "given back";
    }
  }
}

TEST_F(EventContext, WhenNoRecordCanBeHadTheStackStaysBalanced) {
  std::vector<t_eventcontext *> open;
  for (int i = 0; i < zel::eventcontext::kPoolRecords; ++i) open.push_back(eventcontext_begin(0, 0, 0, nullptr));
  t_eventcontext *top = eventcontext_get();
  // With the pool used up above, the next begin has to allocate, and this makes that one
  // allocation fail.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, nullptr), nullptr);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(eventcontext_get(), top);
  eventcontext_end();  // the pair of the failed begin closes nothing
  EXPECT_EQ(eventcontext_get(), top);
  // The failed begin was paired with the end before this one, so only now does top close. Callers
  // can thus pair each begin with an end without looking at the result.
  eventcontext_end();
  EXPECT_NE(eventcontext_get(), top);
  while (eventcontext_get()) eventcontext_end();
}

TEST_F(EventContext, FreeingAnObjectClearsItFromThisThreadsContexts) {
  Probe *p = newProbe("ctx");
  t_eventcontext *r = eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, ob(p));
  t_eventcontext *inner = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, nullptr);
  // The object belongs to the outer record, so clearing it takes a walk down the stack beyond the
  // current top.
  freeobject(ob(p));
  EXPECT_EQ(r->ec_object, nullptr);
  EXPECT_EQ(inner->ec_object, nullptr);
}

TEST_F(EventContext, ContextsOpenAndCloseOnManyThreadsWithoutLocks) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number t is copied, since the loop variable changes while the threads run; faults
    // is shared and therefore atomic.
    threads.emplace_back([t, &faults] {
      for (int i = 0; i < kRounds; ++i) {
        int depth = 1 + i % 5;
        for (int d = 0; d < depth; ++d) eventcontext_begin(t, d, i, nullptr);
        t_eventcontext *r = eventcontext_get();
        // Walks from the top down, so codes must fall from depth - 1 to 0: round 7 has depth 3 and
        // expects 2, 1, 0, then null. A record handed to two threads at once would show the wrong
        // class or value.
        for (int d = depth - 1; d >= 0; --d, r = r->ec_previous)
          if (!r || r->ec_class != t || r->ec_code != d || r->ec_value != i) ++faults;
        if (r) ++faults;
        for (int d = 0; d < depth; ++d) eventcontext_end();
        if (eventcontext_get()) ++faults;
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(faults.load(), 0);
}

TEST_F(EventContext, TheContextNumberKeepsThreeDigits) {
  long savedSwitch = utils_usecontext(1);
  long savedNumber = utils_getcontextnumber();
  EXPECT_EQ(utils_contextinuse(), 1);
  utils_setcontext(nullptr, 1234);
  EXPECT_EQ(utils_getcontextnumber(), 234);
  utils_setcontext(nullptr, 7);
  EXPECT_EQ(utils_getcontextnumber(), 7);
  // 0x10000 has no bits set in its low 16, so it switches the context off; the 1 returned is the
  // previous setting.
  EXPECT_EQ(utils_usecontext(0x10000), 1) << "only the low 16 bits count";
  EXPECT_EQ(utils_contextinuse(), 0);
  utils_setcontext(nullptr, savedNumber);
  utils_usecontext(savedSwitch);
}

TEST_F(EventContext, TheGlobalNotifierIsMadeOnceAndBound) {
  EXPECT_EQ(global_eventnotifier_init(), 1);
  t_object *notifier = gensym("##eventnotifier##")->s_thing;
  ASSERT_NE(notifier, nullptr);
  EXPECT_EQ(object_classname(notifier), gensym("##global_eventnotifier##"));
  EXPECT_EQ(global_eventnotifier_init(), 1);
  EXPECT_EQ(gensym("##eventnotifier##")->s_thing, notifier) << "the same instance";
  // Takes the binding away while the instance lives on: init then answers 0 and does not report
  // success. The binding is put back below so that later lookups in this process find the
  // notifier.
  gensym("##eventnotifier##")->s_thing = nullptr;
  EXPECT_EQ(global_eventnotifier_init(), 0) << "an instance without its binding";
  gensym("##eventnotifier##")->s_thing = notifier;
}

}  // namespace
