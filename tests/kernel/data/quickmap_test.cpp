/*
 * Checks the map that pairs two pointer keys and answers from either side. Symbols serve as the
 * first key and plain numbers, cast to pointers by n(), as the second. One test follows a pair
 * from adding to dropping, and the other asks for second keys the map does not hold and expects
 * the next one above, within limits at both ends.
 */
#include <gtest/gtest.h>

#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

class Quickmap : public KernelTest {};

void *n(t_ptr_int v) { return reinterpret_cast<void *>(v); }

TEST_F(Quickmap, LooksUpBothWays) {
  t_quickmap *x = quickmap_new();
  EXPECT_EQ(object_classname(x), gensym("quickmap"));
  quickmap_add(x, gensym("quarter"), n(480));
  void *out = nullptr;
  EXPECT_EQ(quickmap_lookup_key1(x, gensym("quarter"), &out), 0);
  EXPECT_EQ(out, n(480));
  EXPECT_EQ(quickmap_lookup_key2(x, n(480), &out), 0);
  EXPECT_EQ(out, gensym("quarter"));
  // The output still holds the symbol from the lookup before, so this shows that a miss overwrites
  // it with null.
  EXPECT_EQ(quickmap_lookup_key2(x, n(1), &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(quickmap_lookup_key1(x, gensym("quarter"), nullptr), -1);
  EXPECT_EQ(quickmap_drop(x, gensym("quarter"), n(480)), 0);
  EXPECT_EQ(quickmap_lookup_key1(x, gensym("quarter"), &out), -1);
  EXPECT_EQ(quickmap_drop(x, gensym("quarter"), n(480)), -1);
  freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(Quickmap, ApproximateLookupFindsTheNextKeyAbove) {
  t_quickmap *x = quickmap_new();
  quickmap_add(x, gensym("quarter"), n(480));
  quickmap_add(x, gensym("half"), n(960));
  quickmap_readonly(x, 1);
  struct Row {
    t_ptr_int asked;
    t_zel_err result;
    t_ptr_int found;
    const char *name;
  } rows[] = {
      {500, 0, 960, "half"},
      {480, 0, 480, "quarter"},
      {1000, -1, 1000, nullptr},
      {-1, 0, 480, "quarter"},
  };
  // Asking for 500 finds 960, the next key up. Nothing lies above 1000, so that error hands back
  // the number asked for and a null first key.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.asked);
    void *key1 = nullptr, *found = nullptr;
    EXPECT_EQ(quickmap_lookup_key2_approximate(x, n(r.asked), &key1, &found), r.result);
    EXPECT_EQ(found, n(r.found));
    EXPECT_EQ(key1, r.name ? static_cast<void *>(gensym(r.name)) : nullptr);
  }
  freeobject(reinterpret_cast<t_object *>(x));

  t_quickmap *low = quickmap_new();
  quickmap_add(low, gensym("zero"), n(0));
  quickmap_add(low, gensym("ten"), n(10));
  void *key1 = nullptr, *found = nullptr;
  EXPECT_EQ(quickmap_lookup_key2_approximate(low, n(-5), &key1, &found), -1)
      << "the first key is a candidate only from -1 up";
  EXPECT_EQ(found, n(-5));
  freeobject(reinterpret_cast<t_object *>(low));
}

}  // namespace
