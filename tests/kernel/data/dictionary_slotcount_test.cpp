// A new slot count given to a dictionary's own table (hashtab_setslotcount
// on the table zel::dictionary::tableOf gives, as a caller holding it may
// do): the dictionary still finds every key, through its key index too, and the table's entries stay
// the records a look-up handed out before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/object_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/data/json_testing.h"

namespace {

using namespace zel::test;

using TableSlotCount = ValuesTest;

t_symbol *key(long i) { return gensym(("sc" + std::to_string(i)).c_str()); }

std::string readText(long keys) {
  std::string text = "{";
  for (long i = 0; i < keys; ++i) text += (i ? ",\"sc" : "\"sc") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

struct Case {
  const char *name;
  long keys;
  bool read;  // made by the JSON reader (its records in shared blocks)
  long slots;
};

TEST_F(TableSlotCount, TheDictionaryFindsEveryKeyAfterItsTableIsResized) {
  const Case cases[] = {
      {"few keys, fewer slots", 10, false, 3},
      {"indexed, fewer slots", 200, false, 7},
      {"indexed, more slots", 200, false, 401},
      {"read and indexed, fewer slots", 300, true, 5},
      {"read and indexed, more slots", 300, true, 601},
  };
  string_initclass();  // the reader's texts
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (long i = 0; i < c.keys + 20; ++i) key(i);
    zel::object::releaseHeldBlocks();
    long long before = zel::sysmem::liveAllocations();
    Parsed p;
    t_dictionary *d = nullptr;
    if (c.read) {
      p = parseJson(readText(c.keys));
      ASSERT_EQ(p.err, 0) << p.message;
      d = p.dict();
    } else {
      d = dictionary_new();
      for (long i = 0; i < c.keys; ++i) ASSERT_EQ(dictionary_appendlong(d, key(i), i), KERR_NONE);
    }
    std::vector<t_hashtab_entry *> entries;
    for (long i = 0; i < c.keys; ++i) {
      t_hashtab_entry *e = nullptr;
      ASSERT_EQ(hashtab_lookupentry(zel::dictionary::tableOf(d), key(i), &e), 0);
      entries.push_back(e);
    }
    std::vector<std::string> order = orderedKeys(d);

    ASSERT_EQ(hashtab_setslotcount(zel::dictionary::tableOf(d), c.slots), 0);
    EXPECT_EQ(zel::dictionary::tableOf(d)->slotcount, c.slots | 1);
    EXPECT_EQ(hashtab_getsize(zel::dictionary::tableOf(d)), c.keys);
    for (long i = 0; i < c.keys; ++i) {
      t_atom_long v = -1;
      ASSERT_EQ(dictionary_getlong(d, key(i), &v), KERR_NONE) << i;
      EXPECT_EQ(v, i);
      t_hashtab_entry *e = nullptr;
      ASSERT_EQ(hashtab_lookupentry(zel::dictionary::tableOf(d), key(i), &e), 0);
      EXPECT_EQ(e, entries[(size_t)i]) << "the same entry record";
    }
    EXPECT_EQ(orderedKeys(d), order);

    // Changes after the resize go through table, index and order alike.
    for (long i = 0; i < c.keys; i += 3) ASSERT_EQ(dictionary_deleteentry(d, key(i)), KERR_NONE);
    for (long i = 1; i < c.keys; i += 3) ASSERT_EQ(dictionary_appendlong(d, key(i), -i), KERR_NONE);
    for (long i = c.keys; i < c.keys + 20; ++i) ASSERT_EQ(dictionary_appendlong(d, key(i), i), KERR_NONE);
    for (long i = 0; i < c.keys + 20; ++i) {
      t_atom_long v = 0;
      t_zel_err err = dictionary_getlong(d, key(i), &v);
      if (i < c.keys && i % 3 == 0) {
        EXPECT_EQ(err, KERR_GENERIC) << i;
      } else {
        ASSERT_EQ(err, KERR_NONE) << i;
        EXPECT_EQ(v, i < c.keys && i % 3 == 1 ? -i : i) << i;
      }
    }
    EXPECT_EQ(dictionary_getentrycount(d), c.keys - (c.keys + 2) / 3 + 20);
    EXPECT_EQ(hashtab_getsize(zel::dictionary::tableOf(d)), dictionary_getentrycount(d));

    if (c.read)
      p.release();
    else
      freeobject(reinterpret_cast<t_object *>(d));
    zel::object::releaseHeldBlocks();
    EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "nothing left behind";
  }
}

// A plain table keeps every entry of a key, in store order, through a
// resize, and the records a look-up handed out stay valid.
TEST_F(TableSlotCount, APlainTableKeepsItsEntryRecordsAndTheirOrder) {
  t_hashtab *x = hashtab_new(0);
  ASSERT_NE(x, nullptr);
  // Each key's values in store order: a look-up finds the first.
  std::vector<std::vector<t_atom_long>> stored(10);
  auto append = [&](long k, t_atom_long v) {
    ASSERT_EQ(hashtab_storeflags(x, key(k), reinterpret_cast<t_object *>(v), ownflag_data | storeflag_append), 0);
    stored[(size_t)k].push_back(v);
  };
  for (long i = 0; i < 40; ++i) append(i % 10, i);
  auto firstEntries = [&] {
    std::vector<t_hashtab_entry *> out;
    for (long k = 0; k < 10; ++k) {
      t_hashtab_entry *e = nullptr;
      EXPECT_EQ(hashtab_lookupentry(x, key(k), &e), 0);
      out.push_back(e);
    }
    return out;
  };
  for (long slots : {1L, 13L, 101L}) {
    SCOPED_TRACE(slots);
    std::vector<t_hashtab_entry *> before = firstEntries();
    ASSERT_EQ(hashtab_setslotcount(x, slots), 0);
    EXPECT_EQ(x->slotcount, slots);
    EXPECT_EQ(hashtab_getsize(x), 40);
    std::vector<t_hashtab_entry *> after = firstEntries();
    for (long k = 0; k < 10; ++k) {
      ASSERT_NE(after[(size_t)k], nullptr);
      EXPECT_EQ(after[(size_t)k], before[(size_t)k]) << "the same entry record";
      EXPECT_EQ(reinterpret_cast<t_atom_long>(after[(size_t)k]->value), stored[(size_t)k].front());
      EXPECT_EQ(after[(size_t)k]->owner, x);
    }
    // The key's next entry comes up when its first goes.
    ASSERT_EQ(hashtab_delete(x, key(0)), 0);
    stored[0].erase(stored[0].begin());
    t_object *v = nullptr;
    ASSERT_EQ(hashtab_lookup(x, key(0), &v), 0);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(v), stored[0].front());
    append(0, 100 + slots);
  }
  freeobject(reinterpret_cast<t_object *>(x));
}

// Short of memory for the new slot lists, the table stays as it was.
TEST_F(TableSlotCount, WithoutMemoryTheTableStaysAsItWas) {
  t_dictionary *d = dictionary_new();
  for (long i = 0; i < 100; ++i) ASSERT_EQ(dictionary_appendlong(d, key(i), i), KERR_NONE);
  long slots = zel::dictionary::tableOf(d)->slotcount;
  for (int skip = 0; skip < 6; ++skip) {
    SCOPED_TRACE(skip);
    zel::sysmem::failAllocationAfter(skip);
    hashtab_setslotcount(zel::dictionary::tableOf(d), 1001);
    bool failed = zel::sysmem::failAllocationAfter(-1) == -1;
    if (failed) {
      EXPECT_EQ(zel::dictionary::tableOf(d)->slotcount, slots);
    }
    slots = zel::dictionary::tableOf(d)->slotcount;
    EXPECT_EQ(hashtab_getsize(zel::dictionary::tableOf(d)), 100);
    for (long i = 0; i < 100; ++i) {
      t_atom_long v = -1;
      ASSERT_EQ(dictionary_getlong(d, key(i), &v), KERR_NONE) << i;
      EXPECT_EQ(v, i);
    }
  }
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
