// array.flatten, .routepass and .group.

#include "kernel/core/atomarray_internal.h"
#include "tests/objects/data/array_ops_testing.h"

namespace zel::test {
namespace {

// Checks how arrays are flattened, routed by their first element and cut into groups. The table
// covers ordinary behaviour, including values held back between messages. Two further tests look
// at limits: how deep flattening goes, and a routepass with ten match values, whose output records
// are inspected through kernel internals.
class ArrayRestructure : public ArrayOpsTest {};

TEST_F(ArrayRestructure, FlattenRoutepassGroup) {
  // Group holds back what does not fill a group: size 2 fed "1 2 3" sends [1 2] and keeps 3, so "4
  // 5 6" gives [3 4] and [5 6]. A bang sends the rest, even when that is []. Changing the size
  // drops what was kept, so in the last row the earlier 1 is missing from [1 2 3].
  runTable({
      {"array.flatten", "", 1, {{0, "1 [2 [3 4]] 5"}}, {"0: [1 2 3 4 5]"}},
      {"array.flatten", "@mode 1", 1, {{0, "1 [2 [3 4]] 5"}}, {"0: [1 2 [3 4] 5]"}},
      {"array.flatten", "@mode 2", 1, {{0, "1 [2 [3 4]] 5"}}, {"0: [1 2 [3 4] 5]"}},
      {"array.routepass", "a b", 3, {{0, "a 1 2"}, {0, "b 3"}, {0, "c 4"}}, {"0: [a 1 2]", "1: [b 3]", "2: [c 4]"}},
      {"array.routepass", "a <empty>", 3, {{0, ""}}, {"1: []"}},
      {"array.routepass", "a b", 3, {{0, ""}}, {"2: []"}},
      {"array.routepass", "a b", 3, {{1, "7"}, {0, "7 x"}, {0, "a"}}, {"0: [7 x]", "2: [a]"}},
      {"array.routepass", "a b c d e f g h i j", 11, {{0, "j 1"}, {0, "z"}, {0, "a"}},
       {"9: [j 1]", "10: [z]", "0: [a]"}},
      {"array.group", "2", 1, {{0, "1 2 3"}, {0, "4 5 6"}, {0, "bang"}}, {"0: [1 2]", "0: [3 4]", "0: [5 6]", "0: []"}},
      {"array.group", "3", 1, {{0, "1 2"}, {0, "bang"}}, {"0: [1 2]"}},
      {"array.group", "", 1, {{0, "1 2"}}, {"0: [1]", "0: [2]"}},
      {"array.group", "2", 1, {{0, "1"}, {1, "3"}, {0, "1 2 3"}}, {"0: [1 2 3]"}},
  });
}

// 300 levels: the first 256 nested arrays are expanded, the next one stays
// an element holding the rest.
TEST_F(ArrayRestructure, FlattenExpandsDownTo256Levels) {
  t_object *x = make("array.flatten");
  watch(x, 1);
  input(x, 0, chainText(0, 299));
  EXPECT_EQ(heard(), std::vector<std::string>{"0: [" + numbersText(0, 256) + " [" + chainText(257, 299) + "]]"});
}

TEST_F(ArrayRestructure, RoutepassWithTenMatchValuesLocksEveryOutput) {
  t_object *x = make("array.routepass", "a b c d e f g h i j");
  ASSERT_NE(x, nullptr);
  EXPECT_GE(arrayobj_lockrecord_size(x), 11 + 11);
  watch(x, 11);
  // Inlets 1 to 10 set the match values, so inlet 10 replaces "j". Its matches leave outlet 9, and
  // outlet 10 takes arrays that match nothing.
  input(x, 10, "q");
  input(x, 0, "q 5");
  EXPECT_EQ(heard(), std::vector<std::string>{"9: [q 5]"});
  // Every output's write lock was let go: a writer gets in.
  for (long i = 0; i < 11; ++i) {
    t_object *list = nullptr;
    object_obex_lookup(x, gensym("arrayobj_outlets"), &list);
    auto *r = static_cast<t_arrayobj_outlet *>(linklist_getindex(reinterpret_cast<t_linklist *>(list), i));
    ASSERT_NE(r, nullptr);
    // Zero means the write lock was obtained. It would be refused if the send had left the lock
    // held.
    EXPECT_EQ(systhread_rwlock_trywrlock(r->array->lock), 0) << i;
    systhread_rwlock_wrunlock(r->array->lock);
  }
  char text[500] = "";
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)9, text);
  // The text names the value set through the inlet, not the creation argument it replaced.
  EXPECT_STREQ(text, "array out if comparison matches 'q'");
}

}  // namespace
}  // namespace zel::test
