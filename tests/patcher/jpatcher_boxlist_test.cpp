// The patcher's index from each box to its list element, through growth and
// removals in an order that leaves entries displaced past the gaps: every
// box still linked is found at its own element, and its neighbours are the
// list's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_boxindex_internal.h"
#include "tests/patcher/jbox_testing.h"
#include "zel/host/linklist.h"

namespace {

using zel::test::BoxTest;

class JpatcherBoxlist : public BoxTest {};

// The list as the index sees it: each box's element holds it, and next and
// prev give the list's own neighbours.
void expectIndexAgrees(zel::patcher::Patcher *x, const std::vector<t_object *> &listed) {
  for (size_t i = 0; i < listed.size(); ++i) {
    t_llelem *e = zel::patcher::boxlist::element(x, listed[i]);
    ASSERT_TRUE(e) << "box " << i;
    EXPECT_EQ(e->value, listed[i]) << "box " << i;
    EXPECT_EQ(zel::patcher::boxlist::next(x, listed[i]), i + 1 < listed.size() ? listed[i + 1] : nullptr) << i;
    EXPECT_EQ(zel::patcher::boxlist::prev(x, listed[i]), i > 0 ? listed[i - 1] : nullptr) << i;
  }
}

TEST_F(JpatcherBoxlist, BoxesStayFoundThroughGrowthAndScatteredRemovals) {
  t_object *p = empty();
  std::vector<t_object *> made;
  // Enough boxes for the index to grow several times.
  for (int i = 0; i < 300; ++i) {
    t_object *b = box(p, 0);
    ASSERT_TRUE(b) << i;
    made.push_back(b);
  }
  zel::patcher::Patcher *x = rec(p);
  expectIndexAgrees(x, order(p));
  // Every seventh box, then every third of the rest, then the rest from the
  // middle out: removals next to and across the index's displaced entries.
  std::vector<t_object *> removing;
  for (size_t i = 0; i < made.size(); i += 7) removing.push_back(made[i]);
  for (size_t i = 1; i < made.size(); i += 3)
    if (std::find(removing.begin(), removing.end(), made[i]) == removing.end()) removing.push_back(made[i]);
  for (int round = 0; round < 2; ++round) {
    for (t_object *b : removing) {
      std::vector<t_object *> expected = order(p);
      expected.erase(std::find(expected.begin(), expected.end(), b));
      freeobject(b);
      made.erase(std::find(made.begin(), made.end(), b));
      ASSERT_EQ(order(p), expected);
    }
    expectIndexAgrees(x, order(p));
    removing.clear();
    const long n = (long)made.size(), mid = n / 2;
    for (long d = 0; d < n; ++d) {
      if (mid - 1 - d >= 0) removing.push_back(made[(size_t)(mid - 1 - d)]);
      if (mid + d < n) removing.push_back(made[(size_t)(mid + d)]);
    }
  }
  EXPECT_TRUE(order(p).empty());
  // A box linked after all that is found again.
  t_object *last = box(p, 0);
  ASSERT_TRUE(last);
  expectIndexAgrees(x, order(p));
  EXPECT_EQ(order(p), std::vector<t_object *>{last});
}

// The id table grows as boxes are linked one by one: every id is found at
// its box across the growth steps, and an unlinked box's id no longer is.
TEST_F(JpatcherBoxlist, BoxIdsAreFoundAcrossTheIdTablesGrowth) {
  t_object *p = empty();
  std::vector<t_object *> made;
  for (int i = 0; i < 1000; ++i) {
    t_object *b = box(p, 0);
    ASSERT_TRUE(b) << i;
    made.push_back(b);
  }
  auto idOf = [](t_object *b) { return zel::patcher::asBox(b)->id; };
  for (size_t i = 0; i < made.size(); ++i) {
    ASSERT_TRUE(idOf(made[i])) << i;
    EXPECT_EQ(jpatcher_getboxfromid(p, idOf(made[i])), made[i]) << i;
  }
  std::vector<t_symbol *> gone;
  for (size_t i = 0; i < made.size(); i += 2) {
    gone.push_back(idOf(made[i]));
    freeobject(made[i]);
    made[i] = nullptr;
  }
  for (t_symbol *id : gone) EXPECT_EQ(jpatcher_getboxfromid(p, id), nullptr) << id->s_name;
  for (t_object *b : made)
    if (b) EXPECT_EQ(jpatcher_getboxfromid(p, idOf(b)), b) << idOf(b)->s_name;
}

// The index against a plain map, through random stores, replacements and
// removals of items spaced as objects are (and spaced to share slots).
TEST(ElementIndex, AgreesWithAMapThroughStoresAndRemovals) {
  for (uintptr_t stride : {uintptr_t{16}, uintptr_t{48}, uintptr_t{4096}}) {
    SCOPED_TRACE(stride);
    std::vector<t_object *> items;
    for (uintptr_t i = 1; i <= 600; ++i) items.push_back(reinterpret_cast<t_object *>(0x100000 + i * stride));
    zel::patcher::ElementIndex index;
    std::map<t_object *, t_llelem *> model;
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
      t_object *item = items[random() % items.size()];
      if (random() % 3) {
        auto *e = reinterpret_cast<t_llelem *>(uintptr_t(step + 1) * 8);
        index.set(item, e);
        model[item] = e;
      } else {
        index.erase(item);
        model.erase(item);
      }
      if (step % 997 == 0)
        for (t_object *probe : items) {
          auto it = model.find(probe);
          ASSERT_EQ(index.find(probe), it == model.end() ? nullptr : it->second) << "step " << step;
        }
    }
    for (t_object *item : items) index.erase(item);
    for (t_object *item : items) ASSERT_EQ(index.find(item), nullptr);
  }
}

// The id index made room for more ids (as a paste does) between stores
// still finds every id at its box; a cleared index finds none.
TEST(BoxIdIndex, RoomMadeBetweenStoresKeepsEveryId) {
  zel::patcher::BoxIds ids;
  std::vector<t_symbol *> names;
  std::vector<t_object *> boxes;
  for (int i = 0; i < 500; ++i) {
    names.push_back(gensym(("reserve-" + std::to_string(i)).c_str()));
    boxes.push_back(reinterpret_cast<t_object *>(uintptr_t(0x200000) + uintptr_t(i) * 64));
  }
  for (int i = 0; i < 500; ++i) {
    if (i == 10) ids.reserve(300);
    if (i == 300) ids.reserve(2000);
    ids.set(names[i], boxes[i]);
  }
  EXPECT_EQ(ids.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(ids.find(names[i]), boxes[i]) << i;
  ids.reserve(10);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(ids.find(names[i]), boxes[i]) << "after a smaller reserve, " << i;
  ids.clear();
  EXPECT_EQ(ids.size(), 0u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(ids.find(names[i]), nullptr) << i;
  ids.set(names[0], boxes[1]);
  EXPECT_EQ(ids.find(names[0]), boxes[1]);
}

}  // namespace
