// The index map: positions and look-ups after appends, inserts, deletes and
// sorts, growth, refusal of a pointer held twice, and readers on one thread
// while another appends.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dataview/indexmap_internal.h"
#include "tests/dataview/dataview_testing.h"
#include "zel/zel.h"

namespace {

using zel::dataview::indexmap_getcapacity;

// Items are the letters of a string; the map holds pointers into it.
struct Items {
  // One letter has one address for the whole test, so a pointer read back from the map names its
  // letter. The string must not be reassigned or grown while a map holds pointers into it.
  std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Takes 'a' to 'z' only: 'c' gives the address of letters[2], while a capital would give an
  // index far outside the string.
  void *at(char c) { return &letters[(size_t)(c - 'a')]; }
};

// Reads each datum as a char, so it fits only maps whose pointers lead to characters.
std::string order(t_indexmap *m) {
  std::string out;
  for (t_atom_long i = 0, n = indexmap_getsize(m); i < n; ++i) out += *static_cast<char *>(indexmap_datafromindex(m, i));
  return out;
}

// Every position's data reports that position back.
void expectConsistent(t_indexmap *m) {
  // The out value starts at -1, which no position has, so a look-up that returned 0 without
  // writing a position would still fail.
  for (t_atom_long i = 0, n = indexmap_getsize(m); i < n; ++i) {
    t_atom_long at = -1;
    EXPECT_EQ(indexmap_indexfromdata(m, indexmap_datafromindex(m, i), &at), 0);
    EXPECT_EQ(at, i);
  }
}

// Non-zero means that a may stand before b.
long forwards(void *a, void *b) { return *static_cast<char *>(a) <= *static_cast<char *>(b); }
// Non-zero for equal items: keeps their order.
long byUpper(void *a, void *b) { return (*static_cast<char *>(a) & ~0x20) <= (*static_cast<char *>(b) & ~0x20); }

// A map is made and freed for every test. It is freed in TearDown, before the fixture's own
// letters go, so its pointers stay valid as long as it lives.
class IndexMap : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::dataview::startDataViewKernel();
    map = indexmap_new();
    ASSERT_NE(map, nullptr);
  }
  void TearDown() override { freeobject(&map->ob); }
  t_indexmap *map = nullptr;
  Items items;
};

TEST_F(IndexMap, OperationsGiveTheseOrders) {
  struct Case {
    const char *name;
    std::function<void(t_indexmap *, Items &)> ops;
    const char *expected;
  } cases[] = {
      {"appends", [](t_indexmap *m, Items &it) { for (char c : std::string("abc")) indexmap_append(m, it.at(c)); }, "abc"},
      {"insert at 0", [](t_indexmap *m, Items &it) {
         for (char c : std::string("abc")) indexmap_append(m, it.at(c));
         indexmap_insert(m, 0, it.at('z'));
       }, "zabc"},
      {"insert in the middle", [](t_indexmap *m, Items &it) {
         for (char c : std::string("abc")) indexmap_append(m, it.at(c));
         indexmap_insert(m, 2, it.at('z'));
       }, "abzc"},
      {"insert below 0 is clamped", [](t_indexmap *m, Items &it) {
         for (char c : std::string("ab")) indexmap_append(m, it.at(c));
         indexmap_insert(m, -5, it.at('z'));
       }, "zab"},
      {"insert past the size is clamped", [](t_indexmap *m, Items &it) {
         for (char c : std::string("ab")) indexmap_append(m, it.at(c));
         indexmap_insert(m, 99, it.at('z'));
       }, "abz"},
      {"delete one", [](t_indexmap *m, Items &it) {
         for (char c : std::string("abcd")) indexmap_append(m, it.at(c));
         EXPECT_EQ(indexmap_delete(m, it.at('b')), 0);
       }, "acd"},
      {"delete what is not held", [](t_indexmap *m, Items &it) {
         for (char c : std::string("abc")) indexmap_append(m, it.at(c));
         EXPECT_EQ(indexmap_delete(m, it.at('q')), -1);
       }, "abc"},
      {"delete first and last of five", [](t_indexmap *m, Items &it) {
         for (char c : std::string("abcde")) indexmap_append(m, it.at(c));
         // 'a' stands here twice and 'x' was not appended, so four entries remove two items and
         // the rest are passed over.
         void *gone[] = {it.at('a'), it.at('e'), it.at('a'), it.at('x')};
         indexmap_delete_multi(m, 4, gone);
       }, "bcd"},
      {"a pointer held already is refused", [](t_indexmap *m, Items &it) {
         // The second 'a' is the same address as the first and is dropped. The insert of 'b' at 0
         // is refused as well, and does not move the 'b' at position 1.
         for (char c : std::string("abca")) indexmap_append(m, it.at(c));
         indexmap_insert(m, 0, it.at('b'));
       }, "abc"},
      {"sort", [](t_indexmap *m, Items &it) {
         for (char c : std::string("dbca")) indexmap_append(m, it.at(c));
         indexmap_sort(m, forwards);
       }, "abcd"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // The cases share one map, so it is emptied first; letters left from the case before would be
    // refused as held already.
    indexmap_clear(map);
    k.ops(map, items);
    EXPECT_EQ(order(map), k.expected);
    // Inserts, deletes and sorts shift positions, so the look-up from data to position is checked
    // apart from the order.
    expectConsistent(map);
  }
}

TEST_F(IndexMap, ANewMapIsEmptyAndReadsNullEverywhere) {
  EXPECT_EQ(indexmap_getsize(map), 0);
  EXPECT_EQ(indexmap_datafromindex(map, 0), nullptr);
  EXPECT_EQ(indexmap_datafromindex(map, -1), nullptr);
  t_atom_long at = 77;
  EXPECT_EQ(indexmap_indexfromdata(map, items.at('a'), &at), -1);
  EXPECT_EQ(at, 77) << "the out value is left alone";
  EXPECT_EQ(indexmap_getcapacity(map), 100);
}

TEST_F(IndexMap, AHundredAndOneAppendsGrowTheArrayOnceAndKeepPositions) {
  // Sized in one go: adding elements one by one could move the vector's storage and leave the map
  // with stale pointers.
  std::vector<int> data(101);
  for (int &d : data) indexmap_append(map, &d);
  EXPECT_EQ(indexmap_getsize(map), 101);
  // The first 100 fit the capacity of a new map; the 101st makes it grow to 200.
  EXPECT_EQ(indexmap_getcapacity(map), 200);
  for (int i = 0; i < 101; ++i) ASSERT_EQ(indexmap_datafromindex(map, i), &data[(size_t)i]);
  expectConsistent(map);
  // Clearing also takes the capacity back to that of a new map.
  indexmap_clear(map);
  EXPECT_EQ(indexmap_getsize(map), 0);
  EXPECT_EQ(indexmap_getcapacity(map), 100);
}

TEST_F(IndexMap, SortingKeepsItemsTheComparisonCallsEqualInTheirOrder) {
  // "a" and "A" are equal for the comparison: each pair keeps its order.
  std::string mixed = "bAaBc";
  for (char &c : mixed) indexmap_append(map, &c);
  // The comparison masks out bit 0x20, so 'a' (0x61) counts as 'A' (0x41). 'A' stands before 'a'
  // in "bAaBc" and 'b' before 'B', which gives "AabBc".
  indexmap_sort(map, byUpper);
  EXPECT_EQ(order(map), "AabBc");
  expectConsistent(map);
}

TEST_F(IndexMap, LookUpsStayRightAtManyRows) {
  std::vector<int> data(50000);
  for (int &d : data) indexmap_append(map, &d);
  // Steps of 997 sample 51 positions, from 0 to 49850.
  for (size_t i = 0; i < data.size(); i += 997) {
    t_atom_long at = -1;
    ASSERT_EQ(indexmap_indexfromdata(map, &data[i], &at), 0);
    EXPECT_EQ(at, (t_atom_long)i);
  }
  indexmap_insert(map, 0, &data[0]);  // held: refused
  EXPECT_EQ(indexmap_getsize(map), 50000);
}

// The chooser appends on the scheduler's thread while a component paints
// on the main thread: readers never see a freed array or a half-made entry.
using IndexMapThreads = IndexMap;

TEST_F(IndexMapThreads, ReadersOnOneThreadSeeWholeItemsWhileAnotherAppends) {
  constexpr int kItems = 20000;
  std::vector<int> data(kItems);
  // Each int holds its own position, so the reader can check an entry by its value alone. All are
  // written before the thread starts.
  for (int i = 0; i < kItems; ++i) data[(size_t)i] = i;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int &d : data) indexmap_append(map, &d);
    done = true;
  });
  long bad = 0;
  while (!done) {
    const t_atom_long n = indexmap_getsize(map);
    if (n == 0) continue;
    // The last position is the newest entry, the one most likely to be caught half made.
    const t_atom_long i = n - 1;
    auto *d = static_cast<int *>(indexmap_datafromindex(map, i));
    t_atom_long at = -1;
    // The null test comes first, as the later ones read through d. The same entry is checked both
    // ways: position to data and data to position.
    if (!d || *d != i || indexmap_indexfromdata(map, d, &at) != 0 || at != i) ++bad;
  }
  // Joined before the final size is read, so that every append has finished; the loop above may
  // end after few rounds, or none, if the writer is quick.
  writer.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(indexmap_getsize(map), kItems);
}

}  // namespace
