// Readers, walkers and a writer on one list at once. Run under
// ThreadSanitizer to show the locking is complete.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/data/linklist_internal.h"
#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

constexpr int kValues = 64;
constexpr int kWriterSteps = 3000;
constexpr int kReaderSteps = 1500;
constexpr int kReaders = 3;

int g_pool[kValues];

bool inPool(void *p) {
  auto *i = static_cast<int *>(p);
  return i >= g_pool && i < g_pool + kValues;
}

// The list pointer is set before the threads start and not changed afterwards. The other two
// fields are written by several threads at once and so have to be atomic.
struct Shared {
  t_linklist *list;
  std::atomic<bool> bad{false};
  std::atomic<long> visits{0};
};

// The visit total is read after the joins, which provide the ordering, so a relaxed increment is
// enough. Indices divisible by 7 are removed, 10 of the 64. Another thread may have taken the
// value out already, so the result of the removal is ignored.
void *visit(void *value, Shared *s) {
  if (!inPool(value)) s->bad = true;
  s->visits.fetch_add(1, std::memory_order_relaxed);
  // Walkers remove some of what they visit while others walk too.
  if ((static_cast<int *>(value) - g_pool) % 7 == 0) linklist_chuckobject(s->list, value);
  return nullptr;
}

long matches(void *value, void *wanted) { return value == wanted; }

void reader(Shared *s, int seed) {
  unsigned r = (unsigned)seed;
  for (int i = 0; i < kReaderSteps; ++i) {
    // Each thread steps its own generator from its own seed, so no state is shared and its choices
    // repeat from run to run. Unsigned arithmetic makes the overflow well defined.
    r = r * 1103515245u + 12345u;
    switch (r % 5) {
      case 0: {
        void *p = linklist_getindex(s->list, (long)(r >> 8) % 32);
        // Null is a fair answer, as the index may lie past the end at that moment.
        if (p && !inPool(p)) s->bad = true;
        break;
      }
      case 1:
        linklist_objptr2index(s->list, &g_pool[(r >> 8) % kValues]);
        break;
      case 2: {
        void *out = nullptr;
        linklist_findfirst(s->list, &out, cmpfn(matches), &g_pool[(r >> 8) % kValues]);
        if (out && !inPool(out)) s->bad = true;
        break;
      }
      default:
        linklist_funall(s->list, fn(visit), s);
    }
  }
}

void writer(Shared *s) {
  for (int i = 0; i < kWriterSteps; ++i) {
    void *p = &g_pool[i % kValues];
    // Every four steps add three values and delete at most one, so the list keeps gaining material
    // for the walkers, and one value can be in it several times.
    switch (i % 4) {
      case 0:
      case 1:
        linklist_append(s->list, p);
        break;
      case 2:
        linklist_insertindex(s->list, p, i % 5);
        break;
      default:
        linklist_deleteindex(s->list, i % 3);
    }
  }
}

// Forward and back links agree and the count matches the elements.
void expectConsistent(t_linklist *x) {
  // Reads the elements directly without locking, so it may run only after the threads are joined.
  t_atom_long n = 0;
  t_llelem *prev = nullptr;
  for (t_llelem *e = x->first; e; prev = e, e = e->next) {
    EXPECT_EQ(e->prev, prev);
    EXPECT_EQ(e->deferred, 0);
    ++n;
  }
  EXPECT_EQ(x->last, prev);
  EXPECT_EQ(linklist_getsize(x), n);
  // No walk may remain registered and no removal may still be waiting once the last walk is over.
  EXPECT_EQ(x->walks, nullptr);
  EXPECT_EQ(x->pending, 0);
}

class LinklistThreads : public KernelTest, public testing::WithParamInterface<long> {};

TEST_P(LinklistThreads, ReadersWalkersAndAWriterShareOneList) {
  Shared s;
  s.list = linklist_new_locktype(GetParam());
  linklist_flags(s.list, ownflag_data);
  for (int i = 0; i < kValues; ++i) linklist_append(s.list, &g_pool[i]);
  std::vector<std::thread> threads;
  threads.emplace_back(writer, &s);
  for (int i = 0; i < kReaders; ++i) threads.emplace_back(reader, &s, i + 1);
  for (auto &t : threads) t.join();
  EXPECT_FALSE(s.bad.load()) << "a reader saw a value that was never stored";
  EXPECT_GT(s.visits.load(), 0);
  expectConsistent(s.list);
  freeobject(reinterpret_cast<t_object *>(s.list));
}

// Lock type 2 is left out because such a list has no lock and cannot be shared like this.
INSTANTIATE_TEST_SUITE_P(LockTypes, LinklistThreads, testing::Values(0L, 1L),
                         [](const testing::TestParamInfo<long> &info) {
                           return info.param == 0 ? std::string("Mutex") : std::string("ReadWrite");
                         });

}  // namespace
