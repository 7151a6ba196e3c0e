// The element a list keeps inside its record, the leftovers of a clear that
// walks keep until the last one ends, and a table's first store into a slot.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/object_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "kernel/data/hashtab_internal.h"
#include "kernel/data/linklist_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/objcore_testing.h"
#include "zel/class_super.h"

namespace {

using namespace zel::test;

class ListRoom : public KernelTest {};

int g_values[8];
void *v(int i) { return &g_values[i]; }
t_object *asObject(void *x) { return static_cast<t_object *>(x); }

std::vector<void *> valuesOf(t_linklist *x) {
  std::vector<void *> out;
  for (long i = 0; i < linklist_getsize(x); ++i) out.push_back(linklist_getindex(x, i));
  return out;
}

// The element inside serves one value at a time and is taken again once its
// value has gone, by every way of taking a value out.
TEST_F(ListRoom, TheElementInsideIsTakenAgainOnceLetGo) {
  struct Case {
    const char *name;
    void (*remove)(t_linklist *x);
  };
  const Case cases[] = {
      {"deleteindex", [](t_linklist *x) { linklist_deleteindex(x, 0); }},
      {"chuckobject", [](t_linklist *x) { linklist_chuckobject(x, v(0)); }},
      {"clear", [](t_linklist *x) { linklist_clear(x); }},
      {"prune", [](t_linklist *x) {
         linklist_prune(x, [](void *a, void *b) -> long { return a == b; }, v(0), 1);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    t_linklist *x = linklist_new();
    linklist_flags(x, ownflag_data);
    zel::linklist::reserve(x, 1);
    long long before = zel::sysmem::liveAllocations();
    ASSERT_EQ(linklist_append(x, v(0)), 1);
    EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "the first value takes the element inside";
    ASSERT_EQ(linklist_append(x, v(1)), 2);
    EXPECT_EQ(zel::sysmem::liveAllocations(), before + 1) << "the second one a block";
    c.remove(x);
    if (linklist_getsize(x) == 1) linklist_chuckobject(x, v(1));
    EXPECT_EQ(linklist_getsize(x), 0);
    EXPECT_EQ(zel::sysmem::liveAllocations(), before);
    ASSERT_EQ(linklist_append(x, v(2)), 1);
    ASSERT_EQ(linklist_append(x, v(3)), 2);
    EXPECT_EQ(zel::sysmem::liveAllocations(), before + 1) << "the element inside taken again";
    EXPECT_EQ(valuesOf(x), (std::vector<void *>{v(2), v(3)}));
    freeobject(asObject(x));
  }
}

// Walks within walks on a list cleared by the innermost one: each walk stops
// on the emptied elements it still holds, which live until the last walk
// ends; values are freed once, the elements all given back.
TEST_F(ListRoom, AClearDuringNestedWalksKeepsItsLeftoversUntilTheLastWalkEnds) {
  for (int depth : {1, 2, 3}) {
    SCOPED_TRACE(depth);
    freeobject(ob(newProbe("made once")));  // the probe class, made on first use, stays
    events().clear();
    long long before = zel::sysmem::liveAllocations();
    t_linklist *x = linklist_new();
    for (const char *name : {"a", "b", "c", "d"}) linklist_append(x, newProbe(name));
    struct Ctx {
      t_linklist *x;
      int depth;
      int level;
      std::vector<int> visits;
      t_atom_long sizeAfterClear;
    } ctx{x, depth, 0, std::vector<int>((size_t)depth, 0), -1};
    // Each level walks and, on its first value, starts the next level's walk.
    struct Level {
      static void *visit(Probe *, Ctx *c) {
        int level = c->level;
        if (++c->visits[(size_t)level] > 1) return nullptr;
        if (level + 1 < c->depth) {
          ++c->level;
          linklist_funall(c->x, zel::asMethod(&Level::visit), c);
          --c->level;
        } else {
          linklist_clear(c->x);
          c->sizeAfterClear = linklist_getsize(c->x);
          linklist_append(c->x, newProbe("late"));
        }
        return nullptr;
      }
    };
    linklist_funall(x, zel::asMethod(&Level::visit), &ctx);
    EXPECT_EQ(ctx.sizeAfterClear, 0);
    for (int level = 0; level < depth; ++level)
      EXPECT_EQ(ctx.visits[(size_t)level], 1) << "no walk visits an emptied value, level " << level;
    for (const char *name : {"free a", "free b", "free c", "free d"}) EXPECT_EQ(count(events(), name), 1) << name;
    EXPECT_EQ(x->walks, nullptr);
    EXPECT_EQ(valuesOf(x).size(), 1u);
    freeobject(asObject(x));
    EXPECT_EQ(count(events(), "free late"), 1);
    EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "every element given back";
  }
}

// A list that cannot have its block makes nothing and leaves nothing.
TEST_F(ListRoom, AListWithoutMemoryIsNull) {
  long long before = zel::sysmem::liveAllocations();
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(linklist_new(), nullptr);
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
  t_linklist *x = linklist_new();
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x->lock, nullptr);
  linklist_readonly(x, 1);
  linklist_readonly(x, 0);
  EXPECT_EQ(linklist_append(x, v(0)), 1);
  freeobject(asObject(x));
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

// Keys that all fall in one slot of a table of `slots`.
std::vector<t_symbol *> keysOfOneSlot(long slots, size_t n, int salt) {
  std::vector<t_symbol *> out;
  uintptr_t slot = 0;
  for (int i = 0; out.size() < n; ++i) {
    t_symbol *k = gensym(("room" + std::to_string(salt) + "_" + std::to_string(i)).c_str());
    uintptr_t s = (uintptr_t)k % (uintptr_t)slots;
    if (out.empty()) slot = s;
    if (s == slot) out.push_back(k);
  }
  return out;
}

// First stores racing into one empty slot of new tables: one list is kept,
// every key lands in it, and what the losing stores made is given back.
TEST_F(ListRoom, RacingFirstStoresIntoOneSlotKeepOneList) {
  constexpr int kThreads = 4, kRounds = 200;
  std::vector<t_symbol *> keys = keysOfOneSlot(59, kThreads, 1);
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  for (int round = 0; round < kRounds; ++round) {
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, ownflag_data);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([x, &keys, t] { hashtab_storelong(x, keys[(size_t)t], t); });
    for (auto &t : threads) t.join();
    ASSERT_EQ(hashtab_getsize(x), kThreads);
    ASSERT_EQ(x->lists, 1);
    for (int t = 0; t < kThreads; ++t) {
      t_atom_long n = -1;
      ASSERT_EQ(hashtab_lookuplong(x, keys[(size_t)t], &n), 0);
      EXPECT_EQ(n, t);
    }
    freeobject(asObject(x));
  }
  zel::object::releaseHeldBlocks();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

// A slot's keys deleted and stored again, in a table without a block and in
// one made for a known number of keys: the slot list's element inside is
// taken again, and the table answers as before.
TEST_F(ListRoom, ASlotEmptiedAndFilledAgainAnswersAsBefore) {
  std::vector<t_symbol *> keys = keysOfOneSlot(7, 3, 2);
  for (t_atom_long reserved : {0, 10}) {
    SCOPED_TRACE(reserved);
    t_hashtab *x = zel::hashtab::makeReserved(7, reserved);
    hashtab_flags(x, ownflag_data);
    for (int round = 0; round < 3; ++round) {
      for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(hashtab_storelong(x, keys[i], (t_atom_long)i), 0);
      for (size_t i = 0; i < keys.size(); ++i) {
        t_atom_long n = -1;
        ASSERT_EQ(hashtab_lookuplong(x, keys[i], &n), 0);
        EXPECT_EQ(n, (t_atom_long)i);
      }
      ASSERT_EQ(hashtab_delete(x, keys[1]), 0);
      ASSERT_EQ(hashtab_delete(x, keys[0]), 0);
      ASSERT_EQ(hashtab_delete(x, keys[2]), 0);
      EXPECT_EQ(hashtab_getsize(x), 0);
    }
    freeobject(asObject(x));
  }
}

// A new slot count short of memory at any step, for a table whose slot
// array is in its own block: every entry stays, with its value, at one slot
// count or the other, and nothing is left behind.
TEST_F(ListRoom, EachFailedAllocationOfANewSlotCountKeepsEveryEntry) {
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  bool failedOnce = false;
  for (int n = 0;; ++n) {
    ASSERT_LT(n, 1000);
    t_hashtab *x = hashtab_new(7);
    hashtab_flags(x, ownflag_data);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(hashtab_storelong(x, gensym(("slots" + std::to_string(i)).c_str()), i), 0);
    zel::sysmem::failAllocationAfter(n);
    hashtab_setslotcount(x, 31);
    bool failed = zel::sysmem::failAllocationAfter(-1) == -1;
    failedOnce = failedOnce || failed;
    EXPECT_EQ(hashtab_getsize(x), 20) << n;
    for (int i = 0; i < 20; ++i) {
      t_atom_long value = -1;
      EXPECT_EQ(hashtab_lookuplong(x, gensym(("slots" + std::to_string(i)).c_str()), &value), 0) << n;
      EXPECT_EQ(value, i) << n;
    }
    if (!failed) EXPECT_EQ(x->slotcount, 31);
    freeobject(asObject(x));
    zel::object::releaseHeldBlocks();
    EXPECT_EQ(zel::sysmem::liveAllocations(), before) << n;
    if (!failed) break;
  }
  EXPECT_TRUE(failedOnce);
}

// A plug-in's class built on the kernel's list or table class: its instance,
// made through the kernel class's constructor, has the subclass's size.
struct SubList {
  t_linklist list;
  long extra[8];
};
struct SubTable {
  t_hashtab table;
  long extra[8];
};

TEST_F(ListRoom, ASubclassOfTheListOrTableClassGetsAnInstanceOfItsSize) {
  struct Case {
    const char *base;
    const char *name;
    long size;
  };
  for (const Case &c : {Case{"linklist", "room_sublist", (long)sizeof(SubList)},
                        Case{"hashtab", "room_subtable", (long)sizeof(SubTable)}}) {
    SCOPED_TRACE(c.base);
    static t_class *sub;
    // The kernel passes up to eight pointer arguments on: give all eight (the
    // table's slot count among them, 0 for the default).
    sub = class_new(c.name, zel::asMethod(+[]() -> void * {
                      return class_super_construct(sub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
                    }),
                    nullptr, c.size, nullptr, 0);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(class_subclass(class_findbyname(gensym("nobox"), gensym(c.base)), sub), KERR_NONE);
    class_register(gensym("nobox"), sub);
    auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym(c.name)));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_class(x), sub);
    EXPECT_GE(sysmem_ptrsize(x), (t_ptr_size)c.size);
    freeobject(x);
  }
}

// Two threads on one slot of a writable table made for a known number of
// keys, whose slot lists keep their locks in the table's block: one stores,
// replaces and deletes its key while the other stores its own, reads it
// back and walks the table. Every step sees a whole list, the keys end with
// the last values stored, and the table then goes without leaving anything.
TEST_F(ListRoom, AReservedWritableTableKeepsItsSlotLockedUnderTwoThreads) {
  constexpr int kRounds = 2000;
  std::vector<t_symbol *> keys = keysOfOneSlot(59, 3, 3);
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  for (t_atom_long reserved : {2, 8}) {
    SCOPED_TRACE(reserved);
    t_hashtab *x = hashtab_new(0);
    zel::hashtab::reserve(x, reserved);
    hashtab_flags(x, ownflag_data);
    ASSERT_EQ(hashtab_storelong(x, keys[2], -1), 0);
    std::atomic<int> walkedBad{0};
    std::thread changer([&] {
      for (int i = 0; i < kRounds; ++i) {
        hashtab_storelong(x, keys[0], i);
        hashtab_storelong(x, keys[0], i + 1);
        if (i + 1 < kRounds) hashtab_delete(x, keys[0]);
      }
    });
    std::thread reader([&] {
      for (int i = 0; i < kRounds; ++i) {
        hashtab_storelong(x, keys[1], i);
        t_atom_long n = -1;
        if (hashtab_lookuplong(x, keys[1], &n) != 0 || n != i) walkedBad.fetch_add(1);
        long seen = 0;
        hashtab_funall(x, zel::asMethod(+[](t_hashtab_entry *, long *count) { ++*count; }), &seen);
        if (seen < 2 || seen > 3) walkedBad.fetch_add(1);
      }
    });
    changer.join();
    reader.join();
    EXPECT_EQ(walkedBad.load(), 0);
    EXPECT_EQ(hashtab_getsize(x), 3);
    const t_atom_long expected[] = {kRounds, kRounds - 1, -1};
    for (size_t i = 0; i < keys.size(); ++i) {
      t_atom_long n = 0;
      ASSERT_EQ(hashtab_lookuplong(x, keys[i], &n), 0);
      EXPECT_EQ(n, expected[i]);
    }
    freeobject(asObject(x));
  }
  zel::object::releaseHeldBlocks();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

// A table made for a known number of keys, chucked after keys shared a
// slot, went past its room or the table was read or switched: its values
// stay with their owners, and nothing it made is left behind.
TEST_F(ListRoom, AChuckedTableWithSharedSlotsKeepsItsValuesAndLeavesNothing) {
  struct Case {
    const char *name;
    t_atom_long reserved;
    size_t sharing;  // keys stored in one slot
    bool readonly;   // read-only before the stores
    bool switched;   // read-only and back after the stores (the lists make locks)
    bool looked;     // an entry handed out by a look-up
  };
  const Case cases[] = {
      {"one key a slot", 4, 1, false, false, false},
      {"keys sharing a slot", 4, 3, false, false, false},
      {"more keys than room", 2, 4, false, false, false},
      {"read-only, sharing", 4, 3, true, false, false},
      {"switched after the stores", 4, 3, false, true, false},
      {"an entry looked up", 4, 3, false, false, true},
  };
  std::vector<t_symbol *> shared = keysOfOneSlot(59, 4, 4);
  t_symbol *alone = gensym("roomalone");
  freeobject(ob(newProbe("first")));  // the probe class is made once
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    events().clear();
    t_hashtab *x = hashtab_new(0);
    if (c.readonly) hashtab_readonly(x, 1);
    zel::hashtab::reserve(x, c.reserved);
    std::vector<Probe *> values;
    for (size_t i = 0; i < c.sharing; ++i) {
      values.push_back(newProbe("shared"));
      ASSERT_EQ(hashtab_store(x, shared[i], ob(values.back())), 0);
    }
    values.push_back(newProbe("alone"));
    ASSERT_EQ(hashtab_store(x, alone, ob(values.back())), 0);
    if (c.switched) {
      hashtab_readonly(x, 1);
      hashtab_readonly(x, 0);
    }
    if (c.looked) {
      t_hashtab_entry *entry = nullptr;
      ASSERT_EQ(hashtab_lookupentry(x, shared[1], &entry), 0);
      EXPECT_EQ(entry->value, ob(values[1]));
    }
    for (size_t i = 0; i < c.sharing; ++i) {
      t_object *found = nullptr;
      ASSERT_EQ(hashtab_lookup(x, shared[i], &found), 0);
      EXPECT_EQ(found, ob(values[i]));
    }
    hashtab_chuck(x);
    EXPECT_EQ(count(events(), "free shared") + count(events(), "free alone"), 0);
    for (Probe *v : values) freeobject(ob(v));
    EXPECT_EQ(count(events(), "free shared"), (int)c.sharing);
    zel::object::releaseHeldBlocks();
    EXPECT_EQ(zel::sysmem::liveAllocations(), before);
  }
}

}  // namespace
