// The records a dictionary the reader sizes takes from shared blocks (its
// entries, table entries, slot lists and order elements): what callers see
// stays as with single blocks, through every change after the read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "kernel/data/json_internal.h"
#include "kernel/data/linklist_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "zel/eventcontext.h"
#include "tests/kernel/data/json_testing.h"

namespace {

using namespace zel::test;

class ReaderBlocks : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
  }
};

t_symbol *key(int i) { return gensym(("k" + std::to_string(i)).c_str()); }

// An object of n keys k0.. holding i, each fifth a small object, long
// enough for the reader to size its blocks.
std::string bigObject(int n) {
  std::string text = "{";
  for (int i = 0; i < n; ++i) {
    text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":";
    text += i % 5 ? std::to_string(i) : "{\"inner\":" + std::to_string(i) + ",\"t\":\"x:y\"}";
  }
  return text + "}";
}

TEST_F(ReaderBlocks, ALargeObjectSharesItsKeyRecords) {
  constexpr int kKeys = 3000;
  std::string text = bigObject(kKeys);
  ASSERT_GE((t_atom_long)text.size(), zel::json::kPooledLength);
  for (int i = 0; i < kKeys; ++i) key(i);
  Parsed warm = parseJson(bigObject(100));  // the classes and symbols a read makes once
  warm.release();
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  Parsed p = parseJson(text);
  ASSERT_EQ(p.err, 0) << p.message;
  // Single blocks took four per key and more for each inner object (with
  // its string nine in all now); the 59 slot lists of 3,000 keys take a
  // block each for their share.
  long long made = zel::sysmem::liveAllocations() - before;
  EXPECT_LT(made, kKeys / 5 * 9 + 200);
  EXPECT_EQ(dictionary_getentrycount(p.dict()), kKeys);
  std::vector<std::string> keys = orderedKeys(p.dict());
  ASSERT_EQ(keys.size(), (size_t)kKeys);
  for (int i = 0; i < kKeys; ++i) EXPECT_EQ(keys[i], key(i)->s_name);
  t_atom_long v = -1;
  EXPECT_EQ(dictionary_getlong(p.dict(), key(kKeys - 1), &v), 0);
  EXPECT_EQ(v, kKeys - 1);
  p.release();
  zel::object::releaseHeldBlocks();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "the blocks go with the tree";
}

// Deleting, replacing, chucking and adding keys past the block's room, then
// clearing: each step checked against a model of the key order.
TEST_F(ReaderBlocks, ChangesAfterTheReadKeepOrderAndValues) {
  constexpr int kKeys = 1500;
  Parsed p = parseJson(bigObject(kKeys));
  ASSERT_EQ(p.err, 0) << p.message;
  t_dictionary *d = p.dict();
  std::vector<std::string> model;
  for (int i = 0; i < kKeys; ++i) model.push_back(key(i)->s_name);
  auto drop = [&](int i) { model.erase(std::find(model.begin(), model.end(), key(i)->s_name)); };
  for (int i = 0; i < kKeys; i += 3) {
    ASSERT_EQ(dictionary_deleteentry(d, key(i)), 0);
    drop(i);
  }
  for (int i = 1; i < kKeys; i += 3) ASSERT_EQ(dictionary_appendlong(d, key(i), -i), 0);  // in place
  for (int i = 2; i < kKeys; i += 15) {
    ASSERT_EQ(dictionary_chuckentry(d, key(i)), 0);
    drop(i);
  }
  for (int i = kKeys; i < 2 * kKeys; ++i) {
    ASSERT_EQ(dictionary_appendlong(d, key(i), i), 0);
    model.push_back(key(i)->s_name);
  }
  for (int i = 0; i < kKeys; i += 3) {  // back, at the end
    ASSERT_EQ(dictionary_appendlong(d, key(i), 7), 0);
    model.push_back(key(i)->s_name);
  }
  EXPECT_EQ(orderedKeys(d), model);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(d, key(4), &v), 0);
  EXPECT_EQ(v, -4);
  EXPECT_EQ(dictionary_getlong(d, key(2 * kKeys - 1), &v), 0);
  EXPECT_EQ(v, 2 * kKeys - 1);
  EXPECT_NE(dictionary_getlong(d, key(2), &v), 0) << "chucked";
  t_dictionary *copy = dictionary_clone(d);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(orderedKeys(copy), model);
  freeobject(reinterpret_cast<t_object *>(copy));
  ASSERT_EQ(dictionary_clear(d), 0);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  ASSERT_EQ(dictionary_appendlong(d, key(1), 1), 0);
  EXPECT_EQ(orderedKeys(d), std::vector<std::string>{"k1"});
  p.release();
}

// A blob read into a dictionary hands it the read tree's records and blocks.
TEST_F(ReaderBlocks, ADeserializedBlobTakesItsBlocks) {
  constexpr int kKeys = 2000;
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(dictionary_appendlong(d, gensym("old"), 1), 0);
  ASSERT_EQ(dictionary_deserializeblob(d, 0, bigObject(kKeys).c_str()), 0);
  EXPECT_EQ(dictionary_getentrycount(d), kKeys);
  for (int i = 0; i < kKeys; i += 2) ASSERT_EQ(dictionary_deleteentry(d, key(i)), 0);
  ASSERT_EQ(dictionary_appendlong(d, gensym("new"), 2), 0);
  std::vector<std::string> keys = orderedKeys(d);
  ASSERT_EQ(keys.size(), (size_t)kKeys / 2 + 1);
  EXPECT_EQ(keys.front(), "k1");
  EXPECT_EQ(keys.back(), "new");
  freeobject(reinterpret_cast<t_object *>(d));
}

// A read array and each read text are one block with their contents;
// every later change moves the contents to a block of their own and keeps
// the values (the sanitizer builds catch a record's own block freed).
TEST_F(ReaderBlocks, ReadArraysAndTextsAreOneBlockEach) {
  const std::string text = "[\"a\",\"bc\",[1,2.5]]";
  parseJson(text).release();
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  Parsed p = parseJson(text);
  ASSERT_EQ(p.err, 0) << p.message;
  zel::object::releaseHeldBlocks();  // the reader and its stack
  EXPECT_EQ(zel::sysmem::liveAllocations() - before, 4) << "two arrays, two texts";
  p.release();

  using Change = void (*)(t_atomarray *);
  struct Row {
    const char *name;
    Change change;
    const char *held;
  } rows[] = {
      {"kept", [](t_atomarray *) {}, "[L1,F2.5,T\"x\"]"},
      {"append",
       [](t_atomarray *a) {
         t_atom more;
         atom_setlong(&more, 7);
         atomarray_appendatom(a, &more);
       },
       "[L1,F2.5,T\"x\",L7]"},
      {"shrink", [](t_atomarray *a) { atomarray_shrink(a); }, "[L1,F2.5,T\"x\"]"},
      {"chuck", [](t_atomarray *a) { atomarray_chuckindex(a, 0); }, "[F2.5,T\"x\"]"},
      {"clear",
       [](t_atomarray *a) {
         t_atom text = a->atoms[2];  // a clear leaves the array's objects to their holder
         atomarray_clear(a);
         freeobject(text.a_w.w_obj);
       },
       "[]"},
      {"blob", [](t_atomarray *a) { atomarray_deserializeblob(a, 0, "[4,5]"); }, "[L4,L5]"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Parsed read = parseJson("[1,2.5,\"x\"]");
    ASSERT_TRUE(read.has());
    auto *a = reinterpret_cast<t_atomarray *>(read.object());
    r.change(a);
    EXPECT_EQ(dump(read.value), r.held);
    t_atom copy;
    atom_setobj(&copy, atomarray_duplicate(a));
    EXPECT_EQ(dump(copy), r.held);
    freeobject(copy.a_w.w_obj);
    read.release();
  }
}

class RecordBlocks : public KernelTest {};

int g_values[8];

TEST_F(RecordBlocks, AListTakesItsReservedElementsThenSingleBlocks) {
  for (long room : {2L, 5L}) {
    SCOPED_TRACE(room);
    t_linklist *x = linklist_new();
    linklist_flags(x, ownflag_data);
    zel::linklist::reserve(x, room);
    long long before = zel::sysmem::liveAllocations();
    linklist_append(x, &g_values[0]);
    linklist_append(x, &g_values[1]);
    EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "taken from the list or its block";
    for (int i = 2; i < 7; ++i) linklist_append(x, &g_values[i]);
    EXPECT_EQ(linklist_deleteobject(x, &g_values[1]), 0);
    EXPECT_EQ(linklist_chuckindex(x, 4), 4);  // the value 5
    linklist_insertindex(x, &g_values[7], 0);
    std::vector<void *> expected{&g_values[7], &g_values[0], &g_values[2], &g_values[3], &g_values[4],
                                 &g_values[6]};
    ASSERT_EQ(linklist_getsize(x), (t_atom_long)expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(linklist_getindex(x, (long)i), expected[i]);
    linklist_clear(x);
    EXPECT_EQ(linklist_getsize(x), 0);
    linklist_append(x, &g_values[3]);
    EXPECT_EQ(linklist_getindex(x, 0), &g_values[3]);
    freeobject(reinterpret_cast<t_object *>(x));
  }
}

// Past its room, with keys removed, a new slot count and a clear, a table
// with a block answers as one without.
TEST_F(RecordBlocks, ATableWithABlockAnswersAsOneWithout) {
  t_hashtab *x = hashtab_new(7);
  t_hashtab *plain = hashtab_new(7);
  zel::hashtab::reserve(x, 10);
  ASSERT_NE(x->pool, nullptr);
  for (t_hashtab *t : {x, plain}) {
    for (int i = 0; i < 30; ++i) ASSERT_EQ(hashtab_storelong(t, key(i), i), 0);
    for (int i = 0; i < 30; i += 4) ASSERT_EQ(hashtab_delete(t, key(i)), 0);
    ASSERT_EQ(hashtab_chuckkey(t, key(1)), 0);
    ASSERT_EQ(hashtab_storelong(t, key(0), 100), 0);
  }
  auto keysOf = [](t_hashtab *t) {
    // Into room of the caller's.
    std::vector<t_symbol *> out((size_t)hashtab_getsize(t));
    long n = (long)out.size();
    t_symbol **room = out.data();
    hashtab_getkeys(t, &n, &room);
    out.resize((size_t)n);
    return out;
  };
  EXPECT_EQ(keysOf(x), keysOf(plain));
  ASSERT_EQ(hashtab_setslotcount(x, 31), 0);
  ASSERT_EQ(hashtab_setslotcount(plain, 31), 0);
  EXPECT_EQ(keysOf(x), keysOf(plain));
  for (int i = 0; i < 30; ++i) {
    t_atom_long a = -1, b = -1;
    EXPECT_EQ(hashtab_lookuplong(x, key(i), &a), hashtab_lookuplong(plain, key(i), &b));
    EXPECT_EQ(a, b);
  }
  hashtab_clear(x);
  EXPECT_EQ(hashtab_getsize(x), 0);
  ASSERT_EQ(hashtab_storelong(x, key(3), 3), 0);
  EXPECT_EQ(hashtab_getsize(x), 1);
  freeobject(reinterpret_cast<t_object *>(x));
  freeobject(reinterpret_cast<t_object *>(plain));
}

// A list made with its elements' room in its own block, and a table made
// with its slot array in its records' block, against plain ones: the same
// contents through growth past the room, removals, a new slot count and a
// clear, and freed without a block left behind.
TEST_F(RecordBlocks, RoomInTheRecordsOwnBlockAnswersAsAPlainOne) {
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  for (long room : {2L, 5L}) {
    SCOPED_TRACE(room);
    t_linklist *x = zel::linklist::newReadonlyWithRoom(0, room);
    t_linklist *plain = linklist_new();
    ASSERT_NE(x, nullptr);
    std::vector<std::vector<void *>> seen;
    for (t_linklist *l : {x, plain}) {
      linklist_flags(l, ownflag_data);
      for (int i = 0; i < 7; ++i) linklist_append(l, &g_values[i]);
      linklist_deleteobject(l, &g_values[1]);
      linklist_insertindex(l, &g_values[7], 0);
      std::vector<void *> values;
      for (long i = 0; i < linklist_getsize(l); ++i) values.push_back(linklist_getindex(l, i));
      seen.push_back(values);
    }
    EXPECT_EQ(seen[0], seen[1]);
    freeobject(reinterpret_cast<t_object *>(x));
    freeobject(reinterpret_cast<t_object *>(plain));
  }
  t_hashtab *x = zel::hashtab::makeReserved(7, 10);
  t_hashtab *plain = hashtab_new(7);
  ASSERT_NE(x->pool, nullptr);
  EXPECT_EQ(x->slotcount, plain->slotcount);
  for (t_hashtab *t : {x, plain}) {
    for (int i = 0; i < 30; ++i) ASSERT_EQ(hashtab_storelong(t, key(i), i), 0);
    for (int i = 0; i < 30; i += 4) ASSERT_EQ(hashtab_delete(t, key(i)), 0);
  }
  for (long slots : {7L, 31L}) {
    SCOPED_TRACE(slots);
    ASSERT_EQ(hashtab_setslotcount(x, slots), 0);
    EXPECT_EQ(hashtab_getsize(x), hashtab_getsize(plain));
    auto valuesOf = [](t_hashtab *t) {
      std::vector<t_atom_long> out;
      for (int i = 0; i < 30; ++i) {
        t_atom_long v = -1;
        out.push_back(hashtab_lookuplong(t, key(i), &v) == 0 ? v : -1);
      }
      return out;
    };
    EXPECT_EQ(valuesOf(x), valuesOf(plain));
  }
  hashtab_clear(x);
  EXPECT_EQ(hashtab_getsize(x), 0);
  ASSERT_EQ(hashtab_storelong(x, key(3), 3), 0);
  freeobject(reinterpret_cast<t_object *>(x));
  freeobject(reinterpret_cast<t_object *>(plain));
  zel::object::releaseHeldBlocks();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

// A table whose block's lists were taken and then freed by a clear, and
// whose new slot lists come from elsewhere as many as the block held, frees
// those lists when it goes, not the block's a second time.
TEST_F(RecordBlocks, ATableGoingAwayAfterAClearFreesTheListsItHolds) {
  // Keys in distinct slots of seven, so that each takes a list of its own.
  std::vector<t_symbol *> keys;
  std::vector<bool> taken(7, false);
  for (int i = 0; keys.size() < 4; ++i) {
    t_symbol *k = key(1000 + i);
    size_t slot = (size_t)((uintptr_t)k % 7);
    if (taken[slot]) continue;
    taken[slot] = true;
    keys.push_back(k);
  }
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  t_hashtab *x = zel::hashtab::makeReserved(7, 2);
  ASSERT_NE(x->pool, nullptr);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(hashtab_storelong(x, keys[i], i), 0);
  hashtab_clear(x);
  for (int i = 2; i < 4; ++i) ASSERT_EQ(hashtab_storelong(x, keys[i], i), 0);
  EXPECT_EQ(hashtab_getsize(x), 2);
  freeobject(reinterpret_cast<t_object *>(x));
  zel::object::releaseHeldBlocks();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

// A value whose freeing clears the dictionary that held it, as a value of a
// dictionary shared with another thread may find it cleared meanwhile.
struct Clearer {
  t_object ob;
};
t_dictionary *g_cleared = nullptr;

void *clearerFree(Clearer *) {
  if (g_cleared) dictionary_clear(g_cleared);
  return nullptr;
}

t_object *newClearer() {
  static t_class *c = [] {
    t_class *k = class_new("blockclearer", nullptr, fn(clearerFree), sizeof(Clearer), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// An entry of the block taken out by a delete is ended after the lock is let
// go; a clear in between must leave the block to it (the address sanitizer
// sees the entry written after its block was freed otherwise).
TEST_F(ReaderBlocks, AnEntryDeletedWhileTheDictionaryIsClearedKeepsItsBlock) {
  Parsed p = parseJson(bigObject(1500));
  ASSERT_EQ(p.err, 0) << p.message;
  ASSERT_NE(p.dict()->entries, nullptr);
  ASSERT_EQ(dictionary_appendobject(p.dict(), key(7), newClearer()), 0);  // in place, in the block
  g_cleared = p.dict();
  EXPECT_EQ(dictionary_deleteentry(p.dict(), key(7)), 0);
  g_cleared = nullptr;
  EXPECT_EQ(dictionary_getentrycount(p.dict()), 0);
  ASSERT_EQ(dictionary_appendlong(p.dict(), key(1), 1), 0);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(p.dict(), key(1), &v), 0);
  EXPECT_EQ(v, 1);
  p.release();
}

// An array of small objects, long enough for the reader to size them: each
// object {"a":i,"b":"x"} and, every third, a longer one of five keys.
std::string smallObjects(int n) {
  std::string text = "[";
  for (int i = 0; i < n; ++i) {
    text += i ? ",{\"a\":" : "{\"a\":";
    text += std::to_string(i) + (i % 3 ? ",\"b\":\"x\"}" : ",\"b\":\"x\",\"c\":1,\"d\":2.5,\"e\":[1]}");
  }
  return text + "]";
}

// A read dictionary is three blocks: its record, its table's record, and one
// for its entries, its table's slot array, slot lists and entries and its
// order list; its texts and arrays are one block each.
TEST_F(ReaderBlocks, AReadDictionaryIsThreeBlocks) {
  constexpr int kObjects = 900;
  const std::string text = smallObjects(kObjects);
  ASSERT_GE((t_atom_long)text.size(), zel::json::kPooledLength);
  parseJson(smallObjects(30)).release();
  zel::object::releaseHeldBlocks();
  long long before = zel::sysmem::liveAllocations();
  Parsed p = parseJson(text);
  ASSERT_EQ(p.err, 0) << p.message;
  zel::object::releaseHeldBlocks();  // the reader and its stack
  // The outer array, then per object three blocks and its text, and the
  // inner array of every third.
  EXPECT_EQ(zel::sysmem::liveAllocations() - before, 1 + kObjects * 4 + (kObjects + 2) / 3);
  long n = 0;
  t_atom *objects = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(p.object()), &n, &objects);
  ASSERT_EQ(n, kObjects);
  EXPECT_EQ(dump(objects[3]), "{a:L3,b:T\"x\",c:L1,d:F2.5,e:[L1]}");
  EXPECT_EQ(dump(objects[4]), "{a:L4,b:T\"x\"}");
  p.release();
  zel::object::releaseHeldBlocks();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "the blocks go with the tree";
}

// The table and order list of a read dictionary share their block with its
// entries: every way a table or order list leaves the dictionary, or the
// dictionary leaves them, lets the block go once both are gone and keeps it
// while either is used (the address sanitizer sees a use after free).
TEST_F(ReaderBlocks, TheSharedBlockGoesWithTheLastOfItsHolders) {
  using Step = void (*)(t_dictionary *read);
  struct Row {
    const char *name;
    Step step;
  } rows[] = {
      {"freed as read", [](t_dictionary *) {}},
      {"cleared", [](t_dictionary *d) { ASSERT_EQ(dictionary_clear(d), 0); }},
      {"locking on",
       [](t_dictionary *d) {
         ASSERT_EQ(dictionary_readonly(d, 0), 0);
         ASSERT_EQ(dictionary_appendlong(d, gensym("added"), 5), 0);
       }},
      {"cloned into",
       [](t_dictionary *d) {
         t_dictionary *source = dictionary_new();
         dictionary_appendlong(source, gensym("only"), 1);
         ASSERT_EQ(dictionary_clone_to_existing(source, d), 0);
         freeobject(reinterpret_cast<t_object *>(source));
       }},
      {"contents given away",
       [](t_dictionary *d) {
         // The blob's read dictionary takes d's contents and goes with them.
         ASSERT_EQ(dictionary_deserializeblob(d, 0, "{\"k1\":1,\"k2\":2}"), 0);
         EXPECT_EQ(dictionary_getentrycount(d), 2);
       }},
      {"entry deleted",
       [](t_dictionary *d) {
         ASSERT_EQ(dictionary_deleteentry(d, key(5)), 0);
         ASSERT_EQ(dictionary_appendlong(d, key(5), 5), 0);
       }},
  };
  const std::string text = bigObject(1200);
  parseJson(text).release();
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    zel::object::releaseHeldBlocks();
    long long before = zel::sysmem::liveAllocations();
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0) << p.message;
    ASSERT_NE(p.dict()->entries, nullptr);
    r.step(p.dict());
    // Whatever the dictionary holds now answers and can be written.
    std::vector<std::string> keys = orderedKeys(p.dict());
    for (const std::string &k : keys) {
      t_atom a;
      EXPECT_EQ(dictionary_getatom(p.dict(), gensym(k.c_str()), &a), 0) << k;
    }
    EXPECT_FALSE(writeJson(p.dict()).empty());
    p.release();
    zel::object::releaseHeldBlocks();
    EXPECT_EQ(zel::sysmem::liveAllocations(), before);
  }
}

// An order list someone gave a store stays alive, with its block, after the
// dictionary that made it is gone.
TEST_F(ReaderBlocks, AnOrderListWithAStoreOutlivesItsDictionary) {
  Parsed p = parseJson(bigObject(1200));
  ASSERT_EQ(p.err, 0) << p.message;
  t_linklist *order = p.dict()->order;
  void *block = p.dict()->entries;
  ASSERT_EQ(object_obex_storelong(order, gensym("mark"), 7), 0);
  p.release();
  auto *ob = reinterpret_cast<t_object *>(order);
  EXPECT_EQ(ob->o_magic, OBJECT_MAGIC) << "still alive";
  t_atom_long mark = 0;
  EXPECT_EQ(object_obex_lookuplong(order, gensym("mark"), &mark), 0);
  EXPECT_EQ(mark, 7);
  EXPECT_EQ(linklist_getsize(order), 0);
  // What its holder would do: end it (its store and the store's holder),
  // then the block goes.
  object_obex_free_internal(ob);
  if (ob->o_inlet) freeobject(static_cast<t_object *>(ob->o_inlet));
  linklist_free(order);
  sysmem_freeptr(block);
}

// Records ended in their block still leave this thread's event contexts and
// free watches as freeobject would: no context keeps naming them, and each
// watch hears that its record went.
TEST_F(ReaderBlocks, RecordsEndedInTheirBlockLeaveContextsAndWatches) {
  Parsed p = parseJson(bigObject(1200));
  ASSERT_EQ(p.err, 0) << p.message;
  t_dictionary *d = p.dict();
  auto *entry = reinterpret_cast<t_object *>(zel::dictionary::findEntry(d, key(3)));
  auto *nested = reinterpret_cast<t_object *>(zel::dictionary::findEntry(d, key(5)));
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(nested, nullptr);
  auto *order = reinterpret_cast<t_object *>(d->order);
  t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, entry);
  t_eventcontext *inner = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, order);
  {
    zel::object::FreeWatch watchEntry(entry);
    zel::object::FreeWatch watchOrder(order);
    zel::object::FreeWatch watchOther(nested);
    zel::object::FreeWatch watchNothing(&p);
    p.release();
    EXPECT_TRUE(watchEntry.freed());
    EXPECT_TRUE(watchOrder.freed());
    EXPECT_TRUE(watchOther.freed());
    EXPECT_FALSE(watchNothing.freed());
  }
  EXPECT_EQ(outer->ec_object, nullptr);
  EXPECT_EQ(inner->ec_object, nullptr);
  eventcontext_end();
  eventcontext_end();
  EXPECT_EQ(eventcontext_get(), nullptr);
}

// A read array someone retained stays alive when its tree goes, and goes
// with the last release.
bool carvedRecord(void *record) { return zel::sysmem::detail::carved(static_cast<char *>(record) - 16); }

TEST_F(ReaderBlocks, ALargeReadIsCarvedAndAPartKeptOutlivesTheTree) {
#ifdef ZEL_SANITIZED
  GTEST_SKIP() << "regions stay shut under a sanitizer";
#endif
  std::string text = bigObject(4000);
  ASSERT_GE((t_atom_long)text.size(), zel::json::kRegionFrom);
  for (int i = 0; i < 4000; ++i) key(i);  // symbols are kept for good
  gensym("added");
  Parsed small = parseJson(bigObject(100));
  ASSERT_EQ(small.err, 0) << small.message;
  EXPECT_FALSE(carvedRecord(small.dict())) << "a small text's records are plain blocks";
  small.release();
  zel::object::releaseHeldBlocks();
  const long long before = zel::sysmem::liveAllocations();
  Parsed p = parseJson(text);
  ASSERT_EQ(p.err, 0) << p.message;
  EXPECT_TRUE(carvedRecord(p.dict()));
  // The inner object of k0 taken out of the tree, which then goes.
  t_dictionary *inner = nullptr;
  ASSERT_EQ(dictionary_deleteentry(p.dict(), key(0)), KERR_NONE);
  ASSERT_EQ(dictionary_getdictionary(p.dict(), key(5), reinterpret_cast<t_object **>(&inner)), KERR_NONE);
  ASSERT_EQ(dictionary_chuckentry(p.dict(), key(5)), KERR_NONE);
  EXPECT_TRUE(carvedRecord(inner));
  p.release();
  // Reads that follow carve around the kept object.
  for (int i = 0; i < 3; ++i) {
    Parsed again = parseJson(text);
    ASSERT_EQ(again.err, 0) << again.message;
    again.release();
  }
  t_atom_long v = -1;
  EXPECT_EQ(dictionary_getlong(inner, gensym("inner"), &v), KERR_NONE);
  EXPECT_EQ(v, 5);
  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(inner, gensym("t"), &s), KERR_NONE);
  EXPECT_STREQ(s ? s->s_name : "", "x:y");
  dictionary_appendlong(inner, gensym("added"), 7);  // grows outside any region
  EXPECT_EQ(dictionary_getentrycount(inner), 3);
  freeobject(reinterpret_cast<t_object *>(inner));
  zel::object::releaseHeldBlocks();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

TEST_F(ReaderBlocks, AFailedLargeReadLeavesNoBlocks) {
  std::string text = bigObject(4000);
  text.resize(text.size() - 40);  // cut inside the last keys
  text += "}x";
  for (int i = 0; i < 4000; ++i) key(i);
  Parsed warm = parseJson(bigObject(100));
  warm.release();
  zel::object::releaseHeldBlocks();
  const long long before = zel::sysmem::liveAllocations();
  Parsed p = parseJson(text);
  EXPECT_NE(p.err, 0);
  EXPECT_FALSE(p.has());
  zel::object::releaseHeldBlocks();
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

TEST_F(ReaderBlocks, ARetainedReadArrayOutlivesItsTree) {
  Parsed p = parseJson(R"({"a":{"t":[1,2.5],"n":1},"b":2})");
  ASSERT_EQ(p.err, 0) << p.message;
  t_dictionary *inner = nullptr;
  ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym("a"), reinterpret_cast<t_object **>(&inner)), KERR_NONE);
  t_atomarray *array = nullptr;
  ASSERT_EQ(dictionary_getatomarray(inner, gensym("t"), reinterpret_cast<t_object **>(&array)), KERR_NONE);
  auto *ob = reinterpret_cast<t_object *>(array);
  ASSERT_EQ(object_retain(ob), KERR_NONE);
  zel::object::FreeWatch watch(ob);
  p.release();
  EXPECT_FALSE(watch.freed());
  EXPECT_EQ(ob->o_magic, OBJECT_MAGIC);
  EXPECT_EQ(atomarray_getsize(array), 2);
  freeobject(ob);
  EXPECT_TRUE(watch.freed());
}

}  // namespace

namespace {

// An array of n objects {k1: i, k2: "x"}, long enough for the reader to
// size each object's blocks.
std::string pairObjects(int n, const std::string &k1, const std::string &k2) {
  std::string text = "[";
  for (int i = 0; i < n; ++i)
    text += (i ? ",{\"" : "{\"") + k1 + "\":" + std::to_string(i) + ",\"" + k2 + "\":\"x\"}";
  return text + "]";
}

t_dictionary *objectAt(const Parsed &p, long i) {
  long n = 0;
  t_atom *objects = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(p.object()), &n, &objects);
  return i < n ? reinterpret_cast<t_dictionary *>(objects[i].a_w.w_obj) : nullptr;
}

}  // namespace

// Two keys in one slot of a read table (its list holds the second outside
// itself), or in slots of their own: every block goes with the tree.
TEST_F(ReaderBlocks, AReadTableFreesWhatItsSlotListsHoldOutsideThem) {
  Parsed sample = parseJson(pairObjects(1200, "a", "b"));
  ASSERT_EQ(sample.err, 0) << sample.message;
  ASSERT_NE(objectAt(sample, 0)->entries, nullptr);
  const uint64_t slots = (uint64_t)zel::dictionary::slotCountOf(objectAt(sample, 0));
  sample.release();
  // Two names whose symbols share a slot, and two that do not.
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) names.push_back("slot" + std::to_string(i));
  auto slotOf = [&](const std::string &n) { return (uint64_t)(uintptr_t)gensym(n.c_str()) % slots; };
  std::string same1, same2, apart1, apart2;
  for (size_t i = 0; i < names.size() && same2.empty(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (slotOf(names[i]) == slotOf(names[j])) {
        same1 = names[j];
        same2 = names[i];
        break;
      }
  ASSERT_FALSE(same2.empty());
  apart1 = names[0];
  for (const std::string &n : names)
    if (slotOf(n) != slotOf(apart1)) {
      apart2 = n;
      break;
    }
  struct Row {
    const char *name;
    std::string k1, k2;
  } rows[] = {{"one slot", same1, same2}, {"two slots", apart1, apart2}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    const std::string text = pairObjects(900, r.k1, r.k2);
    ASSERT_GE((t_atom_long)text.size(), zel::json::kPooledLength);
    zel::object::releaseHeldBlocks();
    long long before = zel::sysmem::liveAllocations();
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0) << p.message;
    t_dictionary *d = objectAt(p, 7);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->entries, nullptr) << "made in shared blocks";
    t_atom_long v = -1;
    EXPECT_EQ(dictionary_getlong(d, gensym(r.k1.c_str()), &v), 0);
    EXPECT_EQ(v, 7);
    t_atom eighth;
    atom_setobj(&eighth, objectAt(p, 8));
    EXPECT_EQ(dump(eighth), "{" + r.k1 + ":L8," + r.k2 + ":T\"x\"}");
    p.release();
    zel::object::releaseHeldBlocks();
    EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "the blocks go with the tree";
  }
}

// A read text, in an entry or in an array, goes with its tree as freeobject
// would end it: watches hear it, contexts and "#X" stop naming it, and one
// someone retained stays until its last release.
TEST_F(ReaderBlocks, AReadTextGoesWithItsTreeAsFreeobjectEndsIt) {
  enum How { Watched, InAContext, BoundToX, Retained };
  struct Case {
    const char *name;
    How how;
  };
  const Case cases[] = {{"watched", Watched}, {"in a context", InAContext}, {"bound to #X", BoundToX},
                        {"retained", Retained}};
  // The text under "t" and the first of the array under "a".
  auto textOf = [](t_dictionary *d, bool inArray) -> t_object * {
    t_dictionary_entry *e = zel::dictionary::findEntry(d, gensym(inArray ? "a" : "t"));
    if (!e || e->value.a_type != atomtype_obj) return nullptr;
    if (!inArray) return e->value.a_w.w_obj;
    auto *array = reinterpret_cast<t_atomarray *>(e->value.a_w.w_obj);
    return array->count > 0 && array->atoms[0].a_type == atomtype_obj ? array->atoms[0].a_w.w_obj : nullptr;
  };
  zel::object::holdFreedBlocks(true);  // the freed text is looked at
  for (bool inArray : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inArray ? ", in an array" : ", in an entry"));
      Parsed p = parseJson("{\"t\":\"words\",\"a\":[\"more\",1]}");
      ASSERT_EQ(p.err, 0) << p.message;
      t_object *text = textOf(p.dict(), inArray);
      ASSERT_NE(text, nullptr);
      ASSERT_EQ(object_classname(text), gensym("string"));
      t_object *boundBefore = gensym("#X")->s_thing;
      if (c.how == BoundToX) gensym("#X")->s_thing = text;
      if (c.how == Retained) ASSERT_EQ(object_retain(text), KERR_NONE);
      t_eventcontext *context =
          c.how == InAContext ? eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, text) : nullptr;
      {
        zel::object::FreeWatch watch(text);
        p.release();
        EXPECT_EQ(watch.freed(), c.how != Retained);
      }
      if (context) {
        EXPECT_EQ(context->ec_object, nullptr);
        eventcontext_end();
      }
      if (c.how == BoundToX) {
        EXPECT_EQ(gensym("#X")->s_thing, nullptr);
        gensym("#X")->s_thing = boundBefore;
      }
      if (c.how == Retained) {
        ASSERT_EQ(text->o_magic, OBJECT_MAGIC) << "still alive";
        EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(text)), inArray ? "more" : "words");
        freeobject(text);
      }
      EXPECT_EQ(text->o_magic, 0);
      EXPECT_EQ(within_freeobject(), 0);
    }
  }
  zel::object::holdFreedBlocks(false);
  zel::object::releaseHeldBlocks();
}

// The entry of `wanted` among those a walk hands out.
t_symbol *g_wanted = nullptr;
t_hashtab_entry *g_found = nullptr;
void keepWanted(t_hashtab_entry *e, void *) {
  if (e->key == g_wanted) g_found = e;
}
long noOrder(void *, void *) { return 0; }
// Whether a kernel block is still allocated: freeing clears its guard word.
bool liveBlock(const void *block) { return static_cast<const int64_t *>(block)[-1] == 0x474F4F44; }

// However a caller was handed a read table's entry, one it then gave a
// store stays alive when its tree goes: a table whose entries were never
// handed out lets them go with their block unvisited, so each way must count.
TEST_F(ReaderBlocks, ATableEntryHandedOutAnyWayOutlivesItsTreeWithAStore) {
  struct Way {
    const char *name;
    void (*handOut)(t_hashtab *);  // leaves the entry of g_wanted in g_found
  };
  const Way ways[] = {
      {"lookupentry", [](t_hashtab *t) { hashtab_lookupentry(t, g_wanted, &g_found); }},
      {"funall", [](t_hashtab *t) { hashtab_funall(t, zel::asMethod(keepWanted), nullptr); }},
      {"funall_sorted", [](t_hashtab *t) { hashtab_funall_sorted(t, zel::asMethod(keepWanted), nullptr, noOrder); }},
      {"entriestolinklist",
       [](t_hashtab *t) {
         t_linklist *list = hashtab_entriestolinklist(t, nullptr);
         for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
           keepWanted(static_cast<t_hashtab_entry *>(linklist_getindex(list, i)), nullptr);
         linklist_chuck(list);
       }},
  };
  const std::string text = pairObjects(1200, "a", "b");
  for (const Way &w : ways) {
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0) << p.message;
    t_dictionary *d = objectAt(p, 3);
    void *block = d->entries;
    ASSERT_NE(block, nullptr) << w.name;
    g_wanted = gensym("a");
    g_found = nullptr;
    w.handOut(zel::dictionary::tableOf(d));
    t_hashtab_entry *entry = g_found;
    ASSERT_NE(entry, nullptr) << w.name;
    auto *ob = reinterpret_cast<t_object *>(entry);
    ASSERT_EQ(object_obex_storelong(ob, gensym("mark"), 5), 0) << w.name;
    p.release();
    ASSERT_TRUE(liveBlock(block)) << w.name << ": the entry keeps its block";
    EXPECT_EQ(ob->o_magic, OBJECT_MAGIC) << w.name << ": still alive";
    EXPECT_EQ(entry->key, gensym("a")) << w.name;
    t_atom_long mark = 0;
    EXPECT_EQ(object_obex_lookuplong(ob, gensym("mark"), &mark), 0) << w.name;
    EXPECT_EQ(mark, 5) << w.name;
    // What its holder would do: end its store, then the block goes.
    object_obex_free_internal(ob);
    if (ob->o_inlet) freeobject(static_cast<t_object *>(ob->o_inlet));
    sysmem_freeptr(block);
  }
}

// A read table's entry someone gave a store stays alive, with its block,
// when its tree goes; one only watched is ended, and its watch hears it.
TEST_F(ReaderBlocks, ATableEntryWithAStoreOutlivesItsTree) {
  const std::string text = pairObjects(1200, "a", "b");
  ASSERT_GE((t_atom_long)text.size(), zel::json::kPooledLength);
  {
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0) << p.message;
    t_dictionary *d = objectAt(p, 3);
    void *block = d->entries;
    ASSERT_NE(block, nullptr);
    t_hashtab_entry *entry = nullptr;
    ASSERT_EQ(hashtab_lookupentry(zel::dictionary::tableOf(d), gensym("a"), &entry), 0);
    auto *ob = reinterpret_cast<t_object *>(entry);
    ASSERT_EQ(object_obex_storelong(ob, gensym("mark"), 9), 0);
    p.release();
    EXPECT_EQ(ob->o_magic, OBJECT_MAGIC) << "still alive";
    EXPECT_EQ(entry->key, gensym("a"));
    t_atom_long mark = 0;
    EXPECT_EQ(object_obex_lookuplong(ob, gensym("mark"), &mark), 0);
    EXPECT_EQ(mark, 9);
    // What its holder would do: end its store, then the block goes.
    object_obex_free_internal(ob);
    if (ob->o_inlet) freeobject(static_cast<t_object *>(ob->o_inlet));
    sysmem_freeptr(block);
  }
  {
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0) << p.message;
    t_hashtab_entry *entry = nullptr;
    ASSERT_EQ(hashtab_lookupentry(zel::dictionary::tableOf(objectAt(p, 3)), gensym("b"), &entry), 0);
    zel::object::FreeWatch watch(entry);
    p.release();
    EXPECT_TRUE(watch.freed());
  }
}
