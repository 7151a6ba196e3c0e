/*
 * Checks the key store that hangs on an object: how it answers quick keys and other keys, which
 * values it frees, where it sits in the object, and how it takes failed allocations and racing
 * threads. Ownership is read off by counting lines such as "free owned" in events() after the
 * owner is freed, so a test has to free what the store does not own and must leave alone what it
 * does. Tests that inject allocation failures switch them off again before looking at the outcome.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/object_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

// The list is cleared after the base set-up, so a count holds only what the test caused. Tests
// that count frees in each round of a loop clear it again there.
class ObjectObex : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    events().clear();
  }
};

// An object that keeps its store pointer in a field of its own. The header comes first, so x and
// &x->ob are the same address; class_obexoffset_set tells the class where store lies.
struct WithOffset {
  t_object ob;
  t_hashtab *store;
  t_atom_long n;
};

// The lookup answers "#P" although the table lists no keys. A quick key that was never stored
// gives KERR_NONE with a null value, while an unknown other key gives KERR_GENERIC, so a caller
// asking for a quick key has to test the value and not only the error.
TEST_F(ObjectObex, QuickKeysLiveInTheStatusBlock) {
  Probe *p = newProbe("owner");
  Probe *patcher = newProbe("patcher");
  EXPECT_EQ(object_obex_store(ob(p), gensym("#P"), ob(patcher)), KERR_NONE);
  t_object *value = nullptr;
  EXPECT_EQ(object_obex_lookup(ob(p), gensym("#P"), &value), KERR_NONE);
  EXPECT_EQ(value, ob(patcher));
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(object_obex_get(ob(p)), &n, &keys);
  EXPECT_EQ(n, 0) << "\"#P\" is not in the table";
  sysmem_freeptr(keys);

  EXPECT_EQ(object_obex_lookup(ob(p), gensym("#B"), &value), KERR_NONE) << "a quick key is always answered";
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(object_obex_lookup(ob(p), gensym("absent"), &value), KERR_GENERIC);
  EXPECT_EQ(object_obex_lookup(ob(p), gensym("absent"), nullptr), KERR_GENERIC);
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free patcher"), 0) << "the owning patcher is not freed with the object";
  freeobject(ob(patcher));
}

// Two kinds of ownership side by side: a value stored without flags is freed with the store, one
// stored with ownflag_data is not. So kept outlives its owner and is freed by the test, while
// freeing owned there would free it twice.
TEST_F(ObjectObex, TheStoreFreesWhatItOwns) {
  Probe *p = newProbe("owner");
  Probe *owned = newProbe("owned"), *kept = newProbe("kept");
  object_obex_store(ob(p), gensym("owned"), ob(owned));
  object_obex_storeflags(ob(p), gensym("kept"), ob(kept), ownflag_data);
  object_obex_storelong(ob(p), gensym("number"), 77);
  object_obex_storesym(ob(p), gensym("name"), gensym("n"));
  t_atom_long number = 0;
  t_symbol *name = nullptr;
  EXPECT_EQ(object_obex_lookuplong(ob(p), gensym("number"), &number), KERR_NONE);
  EXPECT_EQ(number, 77);
  EXPECT_EQ(object_obex_lookupsym(ob(p), gensym("name"), &name), KERR_NONE);
  EXPECT_EQ(name, gensym("n"));
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free owned"), 1);
  EXPECT_EQ(count(events(), "free kept"), 0);
  freeobject(ob(kept));
}

// Chucking takes a key out and leaves the value to the caller. It fails with KERR_GENERIC when the
// object has no store yet, when the key is already gone and when the object is null.
TEST_F(ObjectObex, ChuckRemovesAKeyWithoutFreeingItsValue) {
  Probe *p = newProbe("owner");
  Probe *owned = newProbe("owned");
  EXPECT_EQ(object_obex_chuck(ob(p), gensym("owned")), KERR_GENERIC) << "no store yet";
  object_obex_store(ob(p), gensym("owned"), ob(owned));
  EXPECT_EQ(object_obex_chuck(ob(p), gensym("owned")), KERR_NONE);
  t_object *value = nullptr;
  EXPECT_EQ(object_obex_lookup(ob(p), gensym("owned"), &value), KERR_GENERIC);
  EXPECT_EQ(object_obex_chuck(ob(p), gensym("owned")), KERR_GENERIC) << "the key is gone";
  EXPECT_EQ(object_obex_chuck(nullptr, gensym("owned")), KERR_GENERIC);
  // The owner goes first: a count of 0 after it shows that the store kept no claim on the value,
  // and the test's own free then brings the count to 1.
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free owned"), 0) << "a chucked value is not freed with the store";
  freeobject(ob(owned));
  EXPECT_EQ(count(events(), "free owned"), 1);
}

// For a quick key the chuck tells whether there was a value, KERR_NONE the first time and
// KERR_GENERIC the second, while the lookup goes on returning KERR_NONE and only its value turns
// null.
TEST_F(ObjectObex, AChuckedQuickKeyIsNoLongerAnswered) {
  for (const char *key : {"attributes", "time"}) {
    SCOPED_TRACE(key);
    Probe *p = newProbe("owner");
    t_hashtab *table = hashtab_new(0);
    ASSERT_EQ(object_obex_store(ob(p), gensym(key), reinterpret_cast<t_object *>(table)), KERR_NONE);
    t_object *found = nullptr;
    EXPECT_EQ(object_obex_lookup(ob(p), gensym(key), &found), KERR_NONE);
    EXPECT_EQ(found, reinterpret_cast<t_object *>(table));
    EXPECT_EQ(object_obex_chuck(ob(p), gensym(key)), KERR_NONE);
    EXPECT_EQ(object_obex_lookup(ob(p), gensym(key), &found), KERR_NONE) << "a quick key is always answered";
    EXPECT_EQ(found, nullptr) << "the chucked value belongs to the caller";
    EXPECT_EQ(object_obex_chuck(ob(p), gensym(key)), KERR_GENERIC) << "the key is gone";
    freeobject(reinterpret_cast<t_object *>(table));
    freeobject(ob(p));
  }
}

// "attributes" is answered from the status block but kept in the table,
// which callers reach through object_obex_get: whatever they do to the table
// there, the quick slot answers what the table answers, never a freed value.
TEST_F(ObjectObex, TheAttributesQuickKeyFollowsItsTableChangedDirectly) {
  using Change = t_object *(*)(t_hashtab *store, t_symbol *key, t_hashtab *old);
  // Each case changes the table directly and frees old only where the table call leaves it to the
  // caller: chuckkey and store_safe do, while delete, clear and a plain store over the key dispose
  // of it themselves. A new case has to keep to this split, or the old table leaks or is freed
  // twice.
  const struct {
    const char *name;
    Change change;  // returns the value the table answers after it
  } cases[] = {
      {"delete", [](t_hashtab *store, t_symbol *key, t_hashtab *) -> t_object * {
         EXPECT_EQ(hashtab_delete(store, key), KERR_NONE);
         return nullptr;
       }},
      {"chuckkey", [](t_hashtab *store, t_symbol *key, t_hashtab *old) -> t_object * {
         EXPECT_EQ(hashtab_chuckkey(store, key), KERR_NONE);
         freeobject(reinterpret_cast<t_object *>(old));
         return nullptr;
       }},
      {"clear", [](t_hashtab *store, t_symbol *, t_hashtab *) -> t_object * {
         hashtab_clear(store);
         return nullptr;
       }},
      {"store over it", [](t_hashtab *store, t_symbol *key, t_hashtab *) -> t_object * {
         auto *now = reinterpret_cast<t_object *>(hashtab_new(0));
         EXPECT_EQ(hashtab_store(store, key, now), KERR_NONE);
         return now;
       }},
      {"store_safe over it", [](t_hashtab *store, t_symbol *key, t_hashtab *old) -> t_object * {
         auto *now = reinterpret_cast<t_object *>(hashtab_new(0));
         EXPECT_EQ(hashtab_store_safe(store, key, now), KERR_NONE);
         freeobject(reinterpret_cast<t_object *>(old));
         return now;
       }},
      {"delete with a second entry behind it", [](t_hashtab *store, t_symbol *key, t_hashtab *) -> t_object * {
         // With storeflag_append the new value goes behind the first under the same key instead of
         // replacing it, so the delete removes the first entry and the lookup has to find second.
         auto *second = reinterpret_cast<t_object *>(hashtab_new(0));
         EXPECT_EQ(hashtab_storeflags(store, key, second, storeflag_append), KERR_NONE);
         EXPECT_EQ(hashtab_delete(store, key), KERR_NONE);
         return second;
       }},
  };
  t_symbol *key = gensym("attributes");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Probe *p = newProbe("owner");
    t_hashtab *old = hashtab_new(0);
    ASSERT_EQ(object_obex_store(ob(p), key, reinterpret_cast<t_object *>(old)), KERR_NONE);
    t_object *expected = c.change(static_cast<t_hashtab *>(object_obex_get(ob(p))), key, old);
    // Starting from the old pointer exposes a lookup that writes no answer. The table may be freed
    // by now, so the pointer is only compared, not followed.
    t_object *found = reinterpret_cast<t_object *>(old);
    EXPECT_EQ(object_obex_lookup(ob(p), key, &found), KERR_NONE) << "a quick key is always answered";
    EXPECT_EQ(found, expected);
    freeobject(ob(p));
  }
}

// Repeats one store while allocation fails at a later point each time. n rises until the store
// succeeds, and both outcomes must have been seen by then. If the store still failed with n at 15,
// stored would stay false and the last check would report it.
TEST_F(ObjectObex, AStoreThatRunsOutOfMemoryLeavesTheQuickKeyEmpty) {
  bool refused = false, stored = false;
  for (int n = 0; n < 16 && !stored; ++n) {
    Probe *p = newProbe("owner");
    // The store is made beforehand, so the injected failure strikes the storing of the key and not
    // the making of the store.
    ASSERT_NE(object_obex_enforce(ob(p)), nullptr);
    t_hashtab *table = hashtab_new(0);
    ASSERT_NE(table, nullptr);
    zel::sysmem::failAllocationAfter(n);
    t_zel_err err = object_obex_store(ob(p), gensym("attributes"), reinterpret_cast<t_object *>(table));
    zel::sysmem::failAllocationAfter(-1);
    t_object *found = nullptr;
    object_obex_lookup(ob(p), gensym("attributes"), &found);
    if (err == KERR_NONE) {
      EXPECT_EQ(found, reinterpret_cast<t_object *>(table));
      stored = true;
    } else {
      EXPECT_EQ(found, nullptr) << "the caller still owns the table it offered";
      freeobject(reinterpret_cast<t_object *>(table));
      refused = true;
    }
    freeobject(ob(p));
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(stored);
}

// A store holding only quick keys has no slot array yet: its first other
// key, a slot count change and its freeing must all see it as an empty table.
TEST_F(ObjectObex, AStoreOfQuickKeysTakesOtherKeysLater) {
  // With keys first, a table of 12 keys is changed to 31 slots; with the slot count first, the
  // setting meets a table that has no keys and must still take all 12 afterwards.
  for (bool resizeFirst : {false, true}) {
    SCOPED_TRACE(resizeFirst ? "slot count set before the first key" : "keys first");
    events().clear();
    Probe *p = newProbe("owner");
    Probe *patcher = newProbe("patcher");
    ASSERT_EQ(object_obex_store(ob(p), gensym("#P"), ob(patcher)), KERR_NONE);
    t_hashtab *store = object_obex_get(ob(p));
    ASSERT_NE(store, nullptr);
    // Although "#P" is stored, the table reports 0 entries: a quick key of this kind does not
    // count as one.
    EXPECT_EQ(hashtab_getsize(store), 0);
    t_object *found = nullptr;
    EXPECT_EQ(hashtab_lookup(store, gensym("owned0"), &found), KERR_GENERIC);
    if (resizeFirst) EXPECT_EQ(hashtab_setslotcount(store, 31), KERR_NONE);
    // More keys than slots, so that slots hold several.
    constexpr int kKeys = 12;
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "owned" + std::to_string(i);
      ASSERT_EQ(object_obex_store(ob(p), gensym(key.c_str()), ob(newProbe("owned"))), KERR_NONE) << key;
    }
    if (!resizeFirst) EXPECT_EQ(hashtab_setslotcount(store, 31), KERR_NONE);
    EXPECT_EQ(hashtab_getsize(store), kKeys);
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "owned" + std::to_string(i);
      EXPECT_EQ(object_obex_lookup(ob(p), gensym(key.c_str()), &found), KERR_NONE) << key;
      EXPECT_NE(found, nullptr) << key;
    }
    EXPECT_EQ(object_obex_lookup(ob(p), gensym("#P"), &found), KERR_NONE);
    EXPECT_EQ(found, ob(patcher));
    freeobject(ob(p));
    EXPECT_EQ(count(events(), "free owned"), kKeys);
    EXPECT_EQ(count(events(), "free patcher"), 0);
    freeobject(ob(patcher));
  }
}

// A refused first key must leave an empty table that takes the same key once memory is back. The
// value can be offered again because the failed store did not take it over. Either way it ends up
// in the store, so freeing the owner frees it once.
TEST_F(ObjectObex, AFirstKeyRefusedForWantOfMemoryLeavesTheStoreUsable) {
  bool refused = false, stored = false;
  for (int n = 0; n < 16 && !stored; ++n) {
    events().clear();
    Probe *p = newProbe("owner");
    ASSERT_NE(object_obex_enforce(ob(p)), nullptr);
    Probe *value = newProbe("value");
    zel::sysmem::failAllocationAfter(n);
    t_zel_err err = object_obex_store(ob(p), gensym("first"), ob(value));
    zel::sysmem::failAllocationAfter(-1);
    t_object *found = nullptr;
    if (err == KERR_NONE) {
      EXPECT_EQ(object_obex_lookup(ob(p), gensym("first"), &found), KERR_NONE);
      EXPECT_EQ(found, ob(value));
      stored = true;
    } else {
      refused = true;
      EXPECT_EQ(count(events(), "free value"), 0) << "the caller still owns what it offered";
      EXPECT_EQ(object_obex_lookup(ob(p), gensym("first"), &found), KERR_GENERIC);
      EXPECT_EQ(hashtab_getsize(object_obex_get(ob(p))), 0);
      EXPECT_EQ(object_obex_store(ob(p), gensym("first"), ob(value)), KERR_NONE) << "the next store lands";
      EXPECT_EQ(object_obex_lookup(ob(p), gensym("first"), &found), KERR_NONE);
      EXPECT_EQ(found, ob(value));
    }
    freeobject(ob(p));
    EXPECT_EQ(count(events(), "free value"), 1);
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(stored);
}

// The first keys of a store, stored from two threads at once, must both
// land in one slot array.
TEST_F(ObjectObex, FirstKeysFromTwoThreadsAtOnceAreAllKept) {
  // Two threads meet at the making of the slot array only briefly, so the race is run 300 times,
  // each on a fresh object. The symbols are made beforehand, which keeps gensym out of the race.
  constexpr int kRounds = 300, kKeysEach = 3;
  std::vector<t_symbol *> keys[2];
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < kKeysEach; ++i) keys[t].push_back(gensym(("racer" + std::to_string(t) + "_" + std::to_string(i)).c_str()));
  for (int round = 0; round < kRounds; ++round) {
    Probe *p = newProbe("owner");
    t_hashtab *store = static_cast<t_hashtab *>(object_obex_enforce(ob(p)));
    ASSERT_NE(store, nullptr);
    std::atomic<int> ready{0};
    auto racer = [&](int t) {
      // Each thread counts itself in and spins until the other has done so too, so neither can
      // store its keys before the other is running.
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      // Thread 0 stores 1 and thread 1 stores 2, so no stored value equals the 0 that v starts
      // from below, and each value tells which thread wrote it.
      for (t_symbol *key : keys[t]) hashtab_storelong(store, key, t + 1);
    };
    std::thread a(racer, 0), b(racer, 1);
    a.join();
    b.join();
    ASSERT_EQ(hashtab_getsize(store), 2 * kKeysEach) << "round " << round;
    for (int t = 0; t < 2; ++t)
      for (t_symbol *key : keys[t]) {
        t_atom_long v = 0;
        ASSERT_EQ(object_obex_lookuplong(ob(p), key, &v), KERR_NONE) << key->s_name;
        EXPECT_EQ(v, t + 1);
      }
    freeobject(ob(p));
  }
}

// A store of quick keys alone takes its table with its first other key:
// first keys stored from two threads at once make one table between them.
TEST_F(ObjectObex, FirstOtherKeysOfAQuickKeysStoreFromTwoThreadsAreAllKept) {
  constexpr int kRounds = 300, kKeysEach = 3;
  std::vector<t_symbol *> keys[2];
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < kKeysEach; ++i) keys[t].push_back(gensym(("lightracer" + std::to_string(t) + "_" + std::to_string(i)).c_str()));
  Probe *patcher = newProbe("patcher");
  for (int round = 0; round < kRounds; ++round) {
    Probe *p = newProbe("owner");
    // Storing only "#P" leaves the object without a table. object_obex_enforce would not do here:
    // it returns a table, and nothing would be left to race for.
    ASSERT_EQ(object_obex_store(ob(p), gensym("#P"), ob(patcher)), KERR_NONE);
    std::atomic<int> ready{0};
    auto racer = [&](int t) {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      // The keys go in through the object, because fetching the table with object_obex_get first
      // would already make it.
      for (t_symbol *key : keys[t]) object_obex_storelong(ob(p), key, t + 1);
    };
    std::thread a(racer, 0), b(racer, 1);
    a.join();
    b.join();
    ASSERT_EQ(hashtab_getsize(object_obex_get(ob(p))), 2 * kKeysEach) << "round " << round;
    for (int t = 0; t < 2; ++t)
      for (t_symbol *key : keys[t]) {
        t_atom_long v = 0;
        ASSERT_EQ(object_obex_lookuplong(ob(p), key, &v), KERR_NONE) << key->s_name;
        EXPECT_EQ(v, t + 1);
      }
    t_object *found = nullptr;
    EXPECT_EQ(object_obex_lookup(ob(p), gensym("#P"), &found), KERR_NONE);
    EXPECT_EQ(found, ob(patcher));
    freeobject(ob(p));
  }
  freeobject(ob(patcher));
}

// An object whose class sets no offset gets its store through an "obex_container" object on
// o_inlet, which is null until object_obex_enforce puts one there. Further calls return the same
// store.
TEST_F(ObjectObex, WithoutAnOffsetTheStoreSitsInAContainerInlet) {
  Probe *p = newProbe("holder");
  EXPECT_EQ(ob(p)->o_inlet, nullptr);
  void *store = object_obex_enforce(ob(p));
  ASSERT_NE(store, nullptr);
  ASSERT_NE(ob(p)->o_inlet, nullptr);
  EXPECT_EQ(object_classname(ob(p)->o_inlet), gensym("obex_container"));
  EXPECT_EQ(object_obex_get(ob(p)), store);
  EXPECT_EQ(object_obex_enforce(ob(p)), store);

  // A second store offered to an object that has one is refused with a console message, and the
  // first stays in place. The refused one was not taken over, so the test frees it.
  t_hashtab *other = obex_new();
  ConsoleCapture console;
  EXPECT_EQ(object_obex_set_sneaky(ob(p), other), KERR_GENERIC);
  EXPECT_TRUE(console.contains("object_obex_set_sneaky: already existing outlet object hashtab for probe"));
  EXPECT_EQ(object_obex_get(ob(p)), store);
  freeobject(reinterpret_cast<t_object *>(other));
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free holder"), 1);
}

// With an offset set on the class, object_alloc itself fills in the store field. A retain then
// puts off the end by one call: the first freeobject only gives up the retain, so x->store may
// still be read, and the second frees the object. The class goes last, after its object.
TEST_F(ObjectObex, AnOffsetClassGetsItsStoreWhenAllocated) {
  t_class *c = class_new("obextest_offset", nullptr, nullptr, sizeof(WithOffset), nullptr, 0);
  class_obexoffset_set(c, offsetof(WithOffset, store));
  auto *x = static_cast<WithOffset *>(object_alloc(c));
  ASSERT_NE(x->store, nullptr);
  EXPECT_EQ(object_obex_get(x), x->store);
  EXPECT_EQ(x->ob.o_inlet, nullptr) << "no container is needed";
  EXPECT_EQ(object_retain(&x->ob), KERR_NONE);
  freeobject(&x->ob);
  EXPECT_NE(x->store, nullptr) << "still retained";
  freeobject(&x->ob);
  class_free(c);
}

// The first store of an object whose class keeps it at an offset shares the
// object's block: whatever the store becomes, the object's end frees it
// once and leaves nothing behind.
TEST_F(ObjectObex, AnOffsetStoreGoesWithItsObjectWhateverItBecame) {
  t_class *c = class_new("obextest_offsetends", nullptr, nullptr, sizeof(WithOffset), nullptr, 0);
  class_obexoffset_set(c, offsetof(WithOffset, store));
  Probe *owned = newProbe("owned");
  enum class Then { Nothing, QuickKey, TableKey, Registered, Retained };
  // The first round makes what is made once (symbols, tables of names).
  for (int round = 0; round < 2; ++round) {
    for (Then then : {Then::Nothing, Then::QuickKey, Then::TableKey, Then::Registered, Then::Retained}) {
      SCOPED_TRACE((int)then);
      // Blocks held back from earlier frees are released before the count is taken and again after
      // the object is freed; otherwise they would count as live and blur the difference.
      zel::object::releaseHeldBlocks();
      const long long before = zel::sysmem::liveAllocations();
      auto *x = static_cast<WithOffset *>(object_alloc(c));
      ASSERT_NE(x, nullptr);
      // Checked in the second round only, since the first also allocates things that last. A
      // difference of 1 means that the store took no block of its own.
      if (round == 1) EXPECT_EQ(zel::sysmem::liveAllocations() - before, 1) << "the object and its store are one block";
      switch (then) {
        case Then::Nothing:
          break;
        case Then::QuickKey:
          EXPECT_EQ(object_obex_store(x, gensym("#P"), ob(owned)), KERR_NONE);
          break;
        case Then::TableKey:
          EXPECT_EQ(object_obex_storelong(x, gensym("number"), 5), KERR_NONE);
          break;
        case Then::Registered:
          EXPECT_EQ(object_register(gensym("obextest_space"), gensym("obextest_ends"), x), x);
          break;
        case Then::Retained:
          // This case gives up its retain itself, so the freeobject after the switch is the second
          // one and ends the object, as in the other cases.
          EXPECT_EQ(object_obex_storelong(x, gensym("number"), 5), KERR_NONE);
          EXPECT_EQ(object_retain(&x->ob), KERR_NONE);
          freeobject(&x->ob);
          EXPECT_NE(x->store, nullptr) << "still retained";
          break;
      }
      t_atom_long number = 0;
      if (then == Then::TableKey || then == Then::Retained) {
        EXPECT_EQ(object_obex_lookuplong(x, gensym("number"), &number), KERR_NONE);
        EXPECT_EQ(number, 5);
      }
      freeobject(&x->ob);
      zel::object::releaseHeldBlocks();
      if (round == 1) EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "nothing of the object stays";
    }
  }
  EXPECT_EQ(count(events(), "free owned"), 0);
  freeobject(ob(owned));
  class_free(c);
}

// An object of a class with short_header set cannot take a store: enforcing returns null, and
// storing, setting and retaining give KERR_GENERIC. As the retain failed, a single freeobject ends
// the object.
TEST_F(ObjectObex, ShortHeaderClassesKeepNoStore) {
  t_class *c = class_new("obextest_short", nullptr, nullptr, 4 * sizeof(void *), nullptr, 0);
  c->short_header = 1;
  auto *x = static_cast<t_object *>(object_alloc(c));
  EXPECT_EQ(object_obex_enforce(x), nullptr);
  EXPECT_EQ(object_obex_store(x, gensym("k"), nullptr), KERR_GENERIC);
  EXPECT_EQ(object_retain(x), KERR_GENERIC);
  EXPECT_EQ(object_obex_set(x, nullptr), KERR_GENERIC);
  freeobject(x);
  class_free(c);
}

// The same method must be found before and after object_obex_enforce. For an object without a
// notify method the answer is null.
TEST_F(ObjectObex, NotifyMethodIsFoundAndCached) {
  Probe *p = newProbe("notified");
  EXPECT_EQ(object_obex_notify_get(ob(p)), fn(probeNotify));
  object_obex_enforce(ob(p));
  EXPECT_EQ(object_obex_notify_get(ob(p)), fn(probeNotify));
  t_object *mo = method_object_new(nullptr, nullptr);
  EXPECT_EQ(object_obex_notify_get(mo), nullptr);
  freeobject(mo);
  freeobject(ob(p));
}

// A store of quick keys alone keeps no table: asking for the table, or a
// first other key, makes one around the same status block, and whatever
// the store held before is still answered. The object's first inlet takes
// the store over from the container the same way in either form.
TEST_F(ObjectObex, AQuickKeysStoreTakesItsTableAroundTheSameStatusBlock) {
  enum class Then { AskTable, OtherKey, MakeInlet };
  for (Then then : {Then::AskTable, Then::OtherKey, Then::MakeInlet}) {
    SCOPED_TRACE((int)then);
    events().clear();
    Probe *p = newProbe("owner");
    Probe *patcher = newProbe("patcher"), *value = newProbe("value");
    ASSERT_EQ(object_obex_store(ob(p), gensym("#P"), ob(patcher)), KERR_NONE);
    // The retain has to survive the change as well: the first freeobject at the end gives it up,
    // and only the second frees the owner.
    ASSERT_EQ(object_retain(ob(p)), KERR_NONE);
    t_mobex *before = zel::obex::status(ob(p));
    ASSERT_NE(before, nullptr);
    t_object *found = ob(value);
    EXPECT_EQ(object_obex_lookup(ob(p), gensym("time"), &found), KERR_NONE) << "a quick key is always answered";
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(object_obex_lookup(ob(p), gensym("other"), &found), KERR_GENERIC);
    EXPECT_EQ(object_obex_chuck(ob(p), gensym("other")), KERR_GENERIC);
    if (then == Then::AskTable) {
      t_hashtab *table = object_obex_get(ob(p));
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(hashtab_getsize(table), 0);
      EXPECT_EQ(object_obex_get(ob(p)), table) << "made once";
    } else if (then == Then::OtherKey) {
      ASSERT_EQ(object_obex_store(ob(p), gensym("other"), ob(value)), KERR_NONE);
      EXPECT_EQ(object_obex_lookup(ob(p), gensym("other"), &found), KERR_NONE);
      EXPECT_EQ(found, ob(value));
    } else {
      ASSERT_NE(inlet_new(ob(p), nullptr), nullptr);
      // The new inlet now stands where the container stood, so what the container held must have
      // moved to it; the checks below look for the same status block and "#P".
      EXPECT_NE(object_classname(ob(p)->o_inlet), gensym("obex_container"));
    }
    EXPECT_EQ(zel::obex::status(ob(p)), before) << "the status block stays where it was";
    EXPECT_EQ(object_obex_lookup(ob(p), gensym("#P"), &found), KERR_NONE);
    EXPECT_EQ(found, ob(patcher));
    freeobject(ob(p));
    EXPECT_EQ(count(events(), "free owner"), 0) << "the retain held through the change";
    freeobject(ob(p));
    EXPECT_EQ(count(events(), "free owner"), 1);
    // Only the OtherKey case gave value to the store, which frees it with the owner; in the other
    // two cases it is still the test's to free.
    EXPECT_EQ(count(events(), "free value"), then == Then::OtherKey ? 1 : 0);
    if (then != Then::OtherKey) freeobject(ob(value));
    freeobject(ob(patcher));
  }
}

}  // namespace
