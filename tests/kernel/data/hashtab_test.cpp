/*
 * Tests the hash table from slot layout up to concurrent use. Entries sit in linked lists, one per
 * used slot, chosen by the key's address, and several tests look straight into x->slots to confirm
 * it. Probe objects log their freeing and the notifications they receive into the shared events()
 * list, so most ownership checks count lines there. Flags on the table or on an entry decide
 * whether a value is freed as an object, freed as memory or left alone. A test must free by hand
 * whatever the table was told not to own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "kernel/data/hashtab_internal.h"
#include "kernel/data/linklist_internal.h"
#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

class Hashtab : public KernelTest {
 protected:
  // The event list is shared between tests, so it is emptied after the base setup to keep earlier
  // records out of the counts.
  void SetUp() override {
    KernelTest::SetUp();
    events().clear();
  }
};

t_object *asObject(t_hashtab *x) { return reinterpret_cast<t_object *>(x); }

// gensym returns the same symbol for the same name, so key(i) can be called again instead of
// keeping the pointer. The table relies on this, since it hashes and compares addresses.
t_symbol *key(int i) { return gensym(("key" + std::to_string(i)).c_str()); }

// A client attached to the table, recording its notifications as events.
Probe *watch(t_hashtab *x) {
  Probe *client = newProbe("client");
  EXPECT_EQ(object_attach_byptr_register(client, x, gensym("nobox")), 0);
  return client;
}

// Call this while the table still exists, as detaching needs both objects. The client is detached
// before it is freed.
void unwatch(t_hashtab *x, Probe *client) {
  object_detach_byptr(client, x);
  freeobject(ob(client));
}

// Zero and negative requests give the default of 59, an even count is raised by one (10 becomes
// 11), and odd counts stay as they are, even 1.
TEST_F(Hashtab, SlotCountsAreOdd) {
  struct Row {
    long asked;
    t_atom_long made;
  } rows[] = {{0, 59}, {-5, 59}, {10, 11}, {13, 13}, {1, 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.asked);
    t_hashtab *x = hashtab_new(r.asked);
    EXPECT_EQ(x->slotcount, r.made);
    freeobject(asObject(x));
  }
}

TEST_F(Hashtab, SlotIsTheKeyAddressModuloTheCount) {
  t_hashtab *x = hashtab_new(13);
  hashtab_flags(x, ownflag_data);
  // Forty keys in 13 slots force sharing: at least one slot holds four or more, so the search by
  // key inside a slot is exercised too.
  for (int i = 0; i < 40; ++i) hashtab_storelong(x, key(i), i);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    t_linklist *slot = x->slots[(uint64_t)(uintptr_t)key(i) % 13];
    ASSERT_NE(slot, nullptr);
    void *entry = nullptr;
    EXPECT_GE(linklist_findfirst_hashkey(slot, &entry, key(i)), 0);
    ASSERT_NE(entry, nullptr);
    // Numbers are stored in the value pointer itself, so the expected value is i cast to a
    // pointer.
    EXPECT_EQ(static_cast<t_hashtab_entry *>(entry)->value, reinterpret_cast<t_object *>((t_atom_long)i));
    EXPECT_EQ(static_cast<t_hashtab_entry *>(entry)->owner, x);
  }
  // A null key counts as address 0, and 0 % 13 is slot 0.
  hashtab_storelong(x, nullptr, 7);
  t_atom_long n = 0;
  EXPECT_EQ(hashtab_lookuplong(x, nullptr, &n), 0);
  EXPECT_EQ(n, 7);
  EXPECT_NE(x->slots[0], nullptr) << "a null key uses slot 0";
  freeobject(asObject(x));
}

TEST_F(Hashtab, StoreLookupAndReplace) {
  t_hashtab *x = hashtab_new(0);
  Probe *first = newProbe("first"), *second = newProbe("second");
  EXPECT_EQ(hashtab_store(x, key(1), ob(first)), 0);
  EXPECT_EQ(hashtab_store(x, key(1), ob(second)), 0);
  EXPECT_EQ(count(events(), "free first"), 1) << "the replaced object is freed";
  EXPECT_EQ(hashtab_getsize(x), 1);
  t_object *found = nullptr;
  EXPECT_EQ(hashtab_lookup(x, key(1), &found), 0);
  EXPECT_EQ(found, ob(second));

  // Replacing normally frees the old value, so storing the same pointer again has to be
  // recognised, or the table would keep a freed object.
  EXPECT_EQ(hashtab_store(x, key(1), ob(second)), 0);
  EXPECT_EQ(count(events(), "free second"), 0) << "storing the held value again keeps it";

  // A miss clears the output pointer, so the object found earlier does not linger. A null output
  // pointer gives -1 even for a key that is present.
  EXPECT_EQ(hashtab_lookup(x, key(2), &found), -1);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(hashtab_lookup(x, key(1), nullptr), -1);
  // The 9 is there to show that a failed lookup resets the flags to 0.
  long flags = 9;
  EXPECT_EQ(hashtab_lookupflags(x, key(2), &found, &flags), -1);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(hashtab_lookupflags(x, key(1), &found, nullptr), -1);
  t_hashtab_entry *entry = nullptr;
  EXPECT_EQ(hashtab_lookupentry(x, key(1), &entry), 0);
  EXPECT_EQ(entry->key, key(1));
  freeobject(asObject(x));
  EXPECT_EQ(count(events(), "free second"), 1);
}

TEST_F(Hashtab, AppendKeepsEveryEntryAndLookupFindsTheOldest) {
  t_hashtab *x = hashtab_new(0);
  // The values 1 and 2 are bare numbers cast to object pointers. Without ownflag_data, freeing the
  // table would treat them as objects.
  hashtab_flags(x, ownflag_data);
  hashtab_storeflags(x, key(1), reinterpret_cast<t_object *>(1), storeflag_append);
  hashtab_storeflags(x, key(1), reinterpret_cast<t_object *>(2), storeflag_append);
  EXPECT_EQ(hashtab_getsize(x), 2);
  t_atom_long n = 0;
  hashtab_lookuplong(x, key(1), &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(hashtab_getkeyflags(x, key(1)), 0) << "store flags are not kept in the entry";
  freeobject(asObject(x));
}

// A refused store must leave the first entry as it was, both its value 1 and its reference flag.
// The same flag on an absent key stores normally.
TEST_F(Hashtab, UniqueStoreRefusesAPresentKey) {
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, ownflag_data);
  hashtab_storeflags(x, key(1), reinterpret_cast<t_object *>(1), ownflag_reference);
  ConsoleCapture log;
  EXPECT_EQ(hashtab_storeflags(x, key(1), reinterpret_cast<t_object *>(2), storeflag_unique), -1);
  EXPECT_TRUE(log.contains("hashtab_storeflags: collison (key1)"));
  t_object *value = nullptr;
  long flags = 0;
  hashtab_lookupflags(x, key(1), &value, &flags);
  EXPECT_EQ(value, reinterpret_cast<t_object *>(1));
  EXPECT_EQ(flags, ownflag_reference);
  EXPECT_EQ(hashtab_storeflags(x, key(2), reinterpret_cast<t_object *>(3), storeflag_unique), 0);
  freeobject(asObject(x));
}

// Which values delete, clear and chuckkey free, by table and entry flags.
TEST_F(Hashtab, FreeFlagsDecideWhatIsFreed) {
  struct Row {
    long tableflags;
    long entryflags;
    bool freed;
  } rows[] = {
      {0, 0, true}, {0, ownflag_reference, false}, {0, ownflag_data, false},
      {ownflag_reference, 0, false}, {ownflag_data, 0, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.tableflags << "/" << r.entryflags);
    events().clear();
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, r.tableflags);
    // The four probes leave by different ways: a by delete, b by chuckkey, c and d by clear. So
    // three are freed or none, and b never.
    Probe *p[4] = {newProbe("a"), newProbe("b"), newProbe("c"), newProbe("d")};
    for (int i = 0; i < 4; ++i) hashtab_storeflags(x, key(i), ob(p[i]), r.entryflags);
    EXPECT_EQ(hashtab_delete(x, key(0)), 0);
    EXPECT_EQ(hashtab_delete(x, key(0)), -1);
    EXPECT_EQ(hashtab_chuckkey(x, key(1)), 0);
    EXPECT_EQ(hashtab_clear(x), -1) << "clear reports -1 although it succeeded";
    EXPECT_EQ(hashtab_getsize(x), 0);
    EXPECT_EQ(count(events(), "free b"), 0) << "chuckkey never frees";
    EXPECT_EQ(count(events(), "free a") + count(events(), "free c") + count(events(), "free d"), r.freed ? 3 : 0);
    // The table let go of b without freeing it, so the test must. The other three are freed here
    // only in the rows where the table did not own them; otherwise they would be freed twice.
    freeobject(ob(p[1]));
    if (!r.freed)
      for (int i : {0, 2, 3}) freeobject(ob(p[i]));
    freeobject(asObject(x));
  }
}

TEST_F(Hashtab, MemoryValuesAndPlainNumbers) {
  t_hashtab *x = hashtab_new(0);
  // Under this flag values are released as plain memory blocks. The number and the symbol stored
  // beside them are skipped, and an empty log shows that no release complained.
  hashtab_flags(x, ownflag_memory);
  hashtab_store(x, key(1), static_cast<t_object *>(sysmem_newptrclear(24)));
  hashtab_store(x, key(2), static_cast<t_object *>(sysmem_newptrclear(24)));
  hashtab_storelong(x, key(3), 12345);
  hashtab_storesym(x, key(4), gensym("text"));
  ConsoleCapture log;
  EXPECT_EQ(hashtab_delete(x, key(1)), 0);
  hashtab_clear(x);
  EXPECT_EQ(log.text(), "") << "memory values go as memory; numbers and symbols are never freed";
  freeobject(asObject(x));

  t_hashtab *plain = hashtab_new(0);
  hashtab_storelong(plain, key(1), 99);
  hashtab_storesym(plain, key(2), gensym("s"));
  hashtab_clear(plain);
  t_symbol *s = nullptr;
  // A cleared table stays usable: the same key takes a new value.
  hashtab_storesym(plain, key(2), gensym("t"));
  EXPECT_EQ(hashtab_lookupsym(plain, key(2), &s), 0);
  EXPECT_EQ(s, gensym("t"));
  freeobject(asObject(plain));
}

// Replacing a value sends a second "new" message and no "free" message. A null value is announced
// like any other, and chuckkey sends "free" although it leaves the value alone. Both keys are gone
// before the clear, which therefore adds just the one message for the table.
TEST_F(Hashtab, ClientsAreToldOfEntriesComingAndGoing) {
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, ownflag_data);
  Probe *client = watch(x);
  hashtab_storelong(x, key(1), 1);
  hashtab_storelong(x, key(1), 2);
  hashtab_store_safe(x, key(2), nullptr);
  hashtab_delete(x, key(1));
  hashtab_chuckkey(x, key(2));
  hashtab_clear(x);
  EXPECT_EQ(events(), (std::vector<std::string>{
                          "client got hashtab_entry_new key1",
                          "client got hashtab_entry_new key1",
                          "client got hashtab_entry_new key2",
                          "client got hashtab_entry_free key1",
                          "client got hashtab_entry_free key2",
                          "client got hashtab_free",
                      }));
  unwatch(x, client);
  freeobject(asObject(x));
}

TEST_F(Hashtab, SilentTablesAndEntriesNotifyNothing) {
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, ownflag_data | ownflag_silent);
  Probe *client = watch(x);
  hashtab_storelong(x, key(1), 1);
  hashtab_delete(x, key(1));
  hashtab_clear(x);
  EXPECT_EQ(count(events(), "client got hashtab_entry_new key1"), 0);
  EXPECT_EQ(count(events(), "client got hashtab_free"), 0);

  // Setting the flags replaces the earlier ones, so the table is no longer silent. From here on
  // silence is chosen per entry: key1 carries the flag and is announced neither on storing nor on
  // deletion, while key2 is announced both times.
  hashtab_flags(x, ownflag_data);
  events().clear();
  hashtab_storeflags(x, key(1), nullptr, ownflag_silent);
  hashtab_storeflags(x, key(2), nullptr, 0);
  hashtab_delete(x, key(1));
  hashtab_delete(x, key(2));
  EXPECT_EQ(events(), (std::vector<std::string>{"client got hashtab_entry_new key2",
                                                "client got hashtab_entry_free key2"}));
  unwatch(x, client);
  freeobject(asObject(x));
}

TEST_F(Hashtab, KeysIntoANewBlockOrTheCallersArray) {
  t_hashtab *x = hashtab_new(0);
  for (int i = 0; i < 5; ++i) hashtab_storelong(x, key(i), i);
  // A null pointer asks for a new block, which the caller frees with sysmem_freeptr.
  long n = 0;
  t_symbol **keys = nullptr;
  EXPECT_EQ(hashtab_getkeys(x, &n, &keys), 0);
  ASSERT_EQ(n, 5);
  std::vector<std::string> names;
  for (long i = 0; i < n; ++i) names.push_back(keys[i]->s_name);
  // Keys come out in slot order, which depends on symbol addresses, so they are sorted before
  // comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"key0", "key1", "key2", "key3", "key4"}));
  sysmem_freeptr(keys);

  // With an array passed in, n is its capacity on entry and the number written on return. Of five
  // keys only two are copied, and the pointer stays the caller's.
  t_symbol *room[2] = {nullptr, nullptr};
  t_symbol **mine = room;
  n = 2;
  hashtab_getkeys(x, &n, &mine);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(mine, room);
  EXPECT_NE(room[1], nullptr);

  // An empty table sets the pointer to null even when an array was passed, so a caller has to keep
  // its own pointer to the array.
  t_hashtab *empty = hashtab_new(0);
  n = 3;
  keys = room;
  hashtab_getkeys(empty, &n, &keys);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(keys, nullptr);
  freeobject(asObject(empty));
  freeobject(asObject(x));
}

TEST_F(Hashtab, ResizingKeepsEveryEntryAndTellsNobody) {
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, ownflag_data);
  for (int i = 0; i < 30; ++i) hashtab_storelong(x, key(i), i);
  // Adds a second entry under key0, which makes 31 entries for 30 keys. The lookup below still
  // expects 0 for that key, not 100, so moving the entries must keep their order.
  hashtab_storeflags(x, key(0), reinterpret_cast<t_object *>(100), storeflag_append);
  // The client is attached after the stores, so an event could only come from the resizing.
  Probe *client = watch(x);
  EXPECT_EQ(hashtab_setslotcount(x, 100), 0);
  EXPECT_EQ(x->slotcount, 101);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(hashtab_getsize(x), 31) << "two entries of one key both survive";
  for (int i = 0; i < 30; ++i) {
    t_atom_long n = -1;
    EXPECT_EQ(hashtab_lookuplong(x, key(i), &n), 0);
    EXPECT_EQ(n, i);
  }
  t_hashtab_entry *entry = nullptr;
  hashtab_lookupentry(x, key(3), &entry);
  EXPECT_EQ(entry->owner, x);
  unwatch(x, client);
  freeobject(asObject(x));
}

TEST_F(Hashtab, WalksAndConversions) {
  t_hashtab *x = hashtab_new(0);
  Probe *p[3] = {newProbe("a"), newProbe("b"), newProbe("c")};
  for (int i = 0; i < 3; ++i) hashtab_store(x, key(i), ob(p[i]));
  // The fourth value is plain memory. Its flag keeps the object walks below from sending it
  // messages and has the table release it as memory.
  hashtab_storeflags(x, key(9), reinterpret_cast<t_object *>(sysmem_newptrclear(8)), ownflag_memory);

  int entries = 0;
  // Walk callbacks are lambdas without captures, so the unary plus can turn them into function
  // pointers. State travels through the extra argument.
  auto countEntry = [](t_hashtab_entry *, int *n) -> void * {
    ++*n;
    return nullptr;
  };
  hashtab_funall(x, fn(+countEntry), &entries);
  EXPECT_EQ(entries, 4);

  std::vector<std::string> sorted;
  // A nonzero answer means that a goes before b.
  auto byKey = [](t_hashtab_entry *a, t_hashtab_entry *b) -> long {
    return std::string(a->key->s_name) < std::string(b->key->s_name);
  };
  auto record = [](t_hashtab_entry *e, std::vector<std::string> *out) -> void * {
    out->push_back(e->key->s_name);
    return nullptr;
  };
  hashtab_funall_sorted(x, fn(+record), &sorted, cmpfn(+byKey));
  EXPECT_EQ(sorted, (std::vector<std::string>{"key0", "key1", "key2", "key9"}));

  // Three probes receive 3 each, which gives the 9 checked next.
  hashtab_methodall(x, gensym("poke"), (void *)3);
  EXPECT_EQ(p[0]->value + p[1]->value + p[2]->value, 9) << "the memory value gets no message";
  int objects = 0;
  auto countObject = [](Probe *, int *n) -> void * {
    ++*n;
    return nullptr;
  };
  // This walk passes the stored value instead of the entry, and skips the memory block: three
  // calls, against four from hashtab_funall.
  hashtab_objfunall(x, fn(+countObject), &objects);
  EXPECT_EQ(objects, 3);

  void *found = nullptr;
  auto isB = [](void *value, void *b) -> long { return value == b; };
  EXPECT_EQ(hashtab_findfirst(x, &found, cmpfn(+isB), p[1]), 0);
  EXPECT_EQ(found, p[1]);
  // No stored value is null, so nothing matches; the call answers -1 and clears the earlier
  // result.
  EXPECT_EQ(hashtab_findfirst(x, &found, cmpfn(+isB), nullptr), -1);
  EXPECT_EQ(found, nullptr);

  t_linklist *values = hashtab_tolinklist(x, nullptr);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(linklist_getsize(values), 4);
  // The list shares its values with the table, so it is chucked rather than freed. Freeing the
  // values here would leave the table with dead pointers.
  linklist_chuck(values);
  t_hashtab *empty = hashtab_new(0);
  EXPECT_EQ(hashtab_tolinklist(empty, nullptr), nullptr);
  freeobject(asObject(empty));

  EXPECT_EQ((t_atom_long)object_method(x, gensym("class_hashtab")), 1);
  EXPECT_EQ((t_atom_long)object_method(x, gensym("getsize")), 4);
  freeobject(asObject(x));
  // One event per probe, which shows that the walks and the conversion freed nothing and that the
  // table freed each object once.
  EXPECT_EQ(events().size(), 3u);
}

// The changed flags must land on the element in the slot's list, because delete decides there
// whether to free. With the reference flag set afterwards, the probe outlives its entry and the
// test frees it.
TEST_F(Hashtab, KeyFlagsReachTheSlotElement) {
  t_hashtab *x = hashtab_new(0);
  Probe *p = newProbe("kept");
  hashtab_store(x, key(1), ob(p));
  EXPECT_EQ(hashtab_keyflags(x, key(1), ownflag_reference), 0);
  EXPECT_EQ(hashtab_keyflags(x, key(2), ownflag_reference), -1);
  t_hashtab_entry *entry = nullptr;
  hashtab_lookupentry(x, key(1), &entry);
  // 59 is the default slot count that hashtab_new(0) gives.
  EXPECT_EQ(linklist_getobjptrflags(x->slots[(uint64_t)(uintptr_t)key(1) % 59], entry), ownflag_reference);
  EXPECT_EQ(hashtab_delete(x, key(1)), 0);
  EXPECT_EQ(count(events(), "free kept"), 0);
  EXPECT_EQ(hashtab_getsize(x), 0);
  freeobject(ob(p));
  freeobject(asObject(x));
}

// The values survive and go back to the caller, but the table itself is gone after this call and
// must not be used again. The answer is -1 here as well.
TEST_F(Hashtab, ChuckFreesTheTableOnly) {
  t_hashtab *x = hashtab_new(0);
  Probe *p = newProbe("survivor");
  hashtab_store(x, key(1), ob(p));
  EXPECT_EQ(hashtab_chuck(x), -1);
  EXPECT_EQ(count(events(), "free survivor"), 0);
  freeobject(ob(p));
}

TEST_F(Hashtab, PrintPostsTheSlotStatistics) {
  t_hashtab *x = hashtab_new(0);
  hashtab_storelong(x, key(1), 1);
  {
    // The inner block ends this capture before the next one starts, so the text for the empty
    // table is not mixed with this one.
    ConsoleCapture console;
    hashtab_print(x);
    std::string text = console.text();
    EXPECT_NE(text.find("contains 1 entries"), std::string::npos);
    EXPECT_NE(text.find("total size is 1 entries"), std::string::npos);
    EXPECT_NE(text.find("using 1 out of 59 slots"), std::string::npos);
    EXPECT_NE(text.find("average entries per non-empty slot is 1.000000"), std::string::npos);
    EXPECT_NE(text.find("maximum entries in a slot is 1"), std::string::npos);
  }
  t_hashtab *empty = hashtab_new(0);
  ConsoleCapture console;
  hashtab_print(empty);
  EXPECT_TRUE(console.contains("total size is 0 entries"));
  EXPECT_TRUE(console.contains("using 0 out of 59 slots"));
  freeobject(asObject(empty));
  freeobject(asObject(x));
}

// Stores of distinct keys from several threads, with readers: no slot list
// made by a racing first store is lost.
TEST_F(Hashtab, ConcurrentStoresOfDistinctKeysAllLand) {
  // Thread t stores keys t * 200 to t * 200 + 199, so no two threads write the same key. The 800
  // keys share 59 slots, so the threads keep meeting in the same lists.
  constexpr int kThreads = 4, kKeys = 200;
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, ownflag_data);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([x, t] {
      for (int i = 0; i < kKeys; ++i) {
        t_symbol *k = key(t * kKeys + i);
        hashtab_storelong(x, k, i);
        t_atom_long n = -1;
        hashtab_lookuplong(x, k, &n);
        // No other thread writes this key, so the value just stored has to be readable at once.
        if (n != i) ADD_FAILURE() << k->s_name;
        // Reads a key of the next thread, the last thread wrapping round to the first. It may not
        // be stored yet, so the result is ignored; the point is to read while others write.
        hashtab_lookuplong(x, key((t + 1) % kThreads * kKeys + i), &n);
      }
    });
  }
  // The size is only final once every writer has finished.
  for (auto &t : threads) t.join();
  EXPECT_EQ(hashtab_getsize(x), kThreads * kKeys);
  freeobject(asObject(x));
}

TEST_F(Hashtab, NullTableIsAccepted) {
  // Starts non-null to show that a lookup without a table still clears the output.
  t_object *value = reinterpret_cast<t_object *>(1);
  EXPECT_EQ(hashtab_store(nullptr, key(1), nullptr), -1);
  EXPECT_EQ(hashtab_lookup(nullptr, key(1), &value), -1);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(hashtab_delete(nullptr, key(1)), -1);
  EXPECT_EQ(hashtab_getsize(nullptr), 0);
  EXPECT_EQ(hashtab_clear(nullptr), -1);
  EXPECT_EQ(hashtab_getkeyflags(nullptr, key(1)), 0);
}

}  // namespace
