// array.compare, .change, .index, .shuffle, .subarray/.slice, .remove,
// .union/.unique/.sect and .indexmap.

#include <algorithm>
#include <sstream>

#include "tests/objects/data/array_ops_testing.h"

namespace zel::test {
namespace {

// Checks the operators that compare arrays, pick or drop parts of them, combine them as sets or
// reorder them. Fixed results sit in one table. Shuffle has no fixed result, so its two outputs
// are checked against each other: the indexes from outlet 1 must explain the array from outlet 0.
class ArraySelect : public ArrayOpsTest {};

TEST_F(ArraySelect, ComparingSelectingReordering) {
  // The range rows show how the operators differ on "0 1 2 3 4". Subarray includes its end, so "1
  // 3" gives [1 2 3], and "3 1" runs backwards. Slice stops before its end, so "1 3" gives [1 2];
  // an end of 0 means up to the last element and -1 counts from the back. Indexmap also counts
  // negatives from the back and clamps the rest, so on "a b c" -3 picks a and 9 picks c.
  runTable({
      {"array.compare", "", 1, {{1, "3 2 1"}, {0, "1 2 3"}}, {"0: int 0"}},
      {"array.compare", "@unordered 1", 1, {{1, "3 2 1"}, {0, "1 2 3"}}, {"0: int 1"}},
      {"array.compare", "", 1, {{1, ""}, {0, ""}}, {"0: int 1"}},
      {"array.compare", "", 1, {{1, "1."}, {0, "1"}}, {"0: int 0"}},
      {"array.change", "", 2, {{0, "1 2"}, {0, "1 2"}, {0, "3"}}, {"1: int 1", "0: [1 2]", "1: int 0", "1: int 1", "0: [3]"}},
      {"array.index", "-1", 2, {{0, "4 5 6"}}, {"1: [4 5]", "0: int 6"}},
      {"array.index", "7", 2, {{0, "4 5 6"}}, {"1: [4 5 6]"}},
      {"array.at", "0 @remainder 0", 2, {{1, "1"}, {0, "4 foo 6"}}, {"0: foo"}},
      {"array.subarray", "1 3", 1, {{0, "0 1 2 3 4"}}, {"0: [1 2 3]"}},
      {"array.subarray", "3 1", 1, {{0, "0 1 2 3 4"}}, {"0: [3 2 1]"}},
      {"array.sub", "-2", 1, {{0, "0 1 2 3 4"}}, {"0: [3 4]"}},
      {"array.subarray", "", 1, {{1, "1 3"}, {0, "0 1 2 3 4"}}, {"0: [1 2 3]"}},
      {"array.slice", "1 3", 1, {{0, "0 1 2 3 4"}}, {"0: [1 2]"}},
      {"array.slice", "1 0", 1, {{0, "0 1 2 3 4"}}, {"0: [1 2 3 4]"}},
      {"array.slice", "1 5", 1, {{0, "0 1 2 3 4"}}, {"0: [1 2 3 4]"}},
      {"array.slice", "1 9", 1, {{0, "0 1 2 3 4"}}, {"0: [1 2 3 4]"}},
      {"array.slice", "1 -1", 1, {{0, "0 1 2 3 4"}}, {"0: [1 2 3]"}},
      {"array.slice", "3 1", 1, {{0, "0 1 2 3 4"}}, {"0: []"}},
      {"array.slice", "1 3", 1, {{0, ""}}, {"0: []"}},
      {"array.remove", "1 2", 1, {{0, "a b c d"}}, {"0: [a d]"}},
      {"array.remove", "1 0", 1, {{0, "a b c d"}}, {"0: [a c d]"}},
      {"array.remove", "-1", 1, {{0, "a b c d"}}, {"0: [a b c d]"}},
      {"array.remove", "", 1, {{2, "3"}, {1, "2"}, {0, "a b c d"}}, {"0: [a b]"}},
      {"array.union", "", 1, {{1, "2 3"}, {0, "1 2 2"}}, {"0: [1 2 3]"}},
      {"array.unique", "", 1, {{1, "2 3"}, {0, "1 2 2"}}, {"0: [1]"}},
      {"array.sect", "", 1, {{1, "2 3"}, {0, "1 2 2"}}, {"0: [2]"}},
      {"array.sect", "", 1, {{1, "2 3"}, {0, ""}}, {"0: []"}},
      {"array.indexmap", "2 0 -3 9", 1, {{0, "a b c"}}, {"0: [c a a c]"}},
      {"array.indexmap", "", 1, {{1, "2 0"}, {0, "a b c"}, {1, ""}, {0, "x y z"}}, {"0: [c a]", "0: [z x]"}},
      {"array.indexmap", "1 2", 1, {{0, ""}}, {"0: []"}},
  });
}

// The reordered indexes and the array, checked against each other.
void expectShuffled(const std::vector<std::string> &lines, const std::vector<int> &source) {
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].rfind("1: list ", 0), 0u) << lines[0];
  // The prefix "1: list " is 8 characters long, and what follows is the indexes.
  std::istringstream in(lines[0].substr(8));
  std::vector<int> order;
  for (int i; in >> i;) order.push_back(i);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> identity(source.size());
  for (size_t i = 0; i < identity.size(); ++i) identity[i] = (int)i;
  // Sorted, the indexes must be 0 to n-1, which rules out a repeated or missing element.
  EXPECT_EQ(sorted, identity);
  std::string expect = "0: [";
  // Indexes 2 0 1 over 10 20 30 must therefore give "0: [30 10 20]".
  for (size_t i = 0; i < order.size(); ++i) expect += (i ? " " : "") + std::to_string(source[order[i]]);
  EXPECT_EQ(lines[1], expect + "]");
}

TEST_F(ArraySelect, ShuffleSendsAPermutationAndTheArrayReorderedByIt) {
  t_object *x = make("array.shuffle");
  watch(x, 2);
  input(x, 0, "10 20 30");
  expectShuffled(heard(), {10, 20, 30});
  // The right inlet replaces the stored array without sending, and the bang then shuffles these
  // four values instead of the earlier three.
  input(x, 1, "4 5 6 7");
  EXPECT_TRUE(heard().empty());
  input(x, 0, "bang");
  expectShuffled(heard(), {4, 5, 6, 7});
  // An empty array produces no message from either outlet, not an empty list.
  input(x, 0, "");
  EXPECT_TRUE(heard().empty());
}

}  // namespace
}  // namespace zel::test
