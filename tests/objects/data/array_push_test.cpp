// array.wrap, .push/.unshift/.pop/.shift and .stream/.tuplewise.

#include "tests/objects/data/array_ops_testing.h"

namespace zel::test {
namespace {

// Checks the operators that keep an array between messages: what they store, what they send and
// when they stay silent. The table covers sequences of steps on one box, where each expected line
// depends on the steps before it. A derived fixture adds a named array box, so that an "array"
// message can be compared with a plain list. The last test also reads the console, to tell a
// dropped value with a warning from one dropped silently.
class ArrayPush : public ArrayOpsTest {};

TEST_F(ArrayPush, WrapPushStream) {
  // In the stream rows each element first reports on outlet 1 whether the window is full, then
  // outlet 0 sends the window. Size 3 fed "1 2 3 4" reports 0, 0, 1 and sends [1 2 3], then
  // reports 1 and sends [2 3 4]. A negative size sends the same windows reversed. For pop and
  // shift, the remaining array leaves outlet 2 before the element leaves outlet 1, and an empty
  // array ends in a bang from outlet 0.
  runTable({
      {"array.wrap", "", 1, {{0, "1 2 3"}}, {"0: [[1 2 3]]"}},
      {"array.wrap", "", 1, {{0, ""}}, {"0: [[]]"}},
      {"array.wrap", "", 1, {{0, "foo 1"}, {0, "bang"}}, {"0: [[foo 1]]", "0: [[foo 1]]"}},
      {"array.push", "", 1, {{0, "1 2"}, {0, "3"}}, {"0: [1 2]", "0: [1 2 3]"}},
      {"array.push", "@wrapmode 1", 1, {{0, "1 2"}, {0, "3"}}, {"0: [[1 2]]", "0: [[1 2] [3]]"}},
      {"array.unshift", "", 1, {{1, "x"}, {0, "a b"}}, {"0: [a b x]"}},
      {"array.push", "", 1, {{1, "7 8"}, {0, "bang"}, {0, "9"}}, {"0: [7 8]", "0: [7 8 9]"}},
      {"array.push", "", 1, {{0, "1"}, {0, "clear"}, {0, "2"}}, {"0: [1]", "0: [2]"}},
      {"array.pop", "", 3, {{1, "1 2 3"}, {0, "bang"}}, {"2: [1 2]", "1: int 3"}},
      {"array.pop", "", 3, {{0, "bang"}}, {"2: []", "0: bang"}},
      {"array.shift", "", 3, {{1, "a b"}, {0, "bang"}, {0, "bang"}, {0, "bang"}},
       {"2: [b]", "1: a", "2: []", "1: b", "2: []", "0: bang"}},
      {"array.shift", "", 3, {{0, "5"}}, {}},
      {"array.stream", "3", 2, {{0, "1 2 3 4"}},
       {"1: int 0", "1: int 0", "1: int 1", "0: [1 2 3]", "1: int 1", "0: [2 3 4]"}},
      {"array.stream", "-3", 2, {{0, "1 2 3 4"}},
       {"1: int 0", "1: int 0", "1: int 1", "0: [3 2 1]", "1: int 1", "0: [4 3 2]"}},
      {"array.stream", "0", 2, {{0, "1 2"}}, {"1: int 1", "0: []", "1: int 1", "0: []"}},
      {"array.stream", "2", 2, {{0, "1 2"}, {0, "bang"}}, {"1: int 0", "1: int 1", "0: [1 2]", "1: int 1", "0: [1 2]"}},
      {"array.stream", "2", 2, {{0, "1"}, {1, "3"}, {0, "5"}}, {"1: int 0", "1: int 0", "1: int 0"}},
      {"array.tuplewise", "2", 2, {{0, "1 2 3"}, {0, "clear"}, {0, "4 5"}},
       {"1: int 0", "0: [1 2]", "1: int 1", "0: [2 3]", "1: int 0", "0: [4 5]"}},
  });
}

// An "array" message names an array of three elements.
class ArrayPushByName : public ArrayPush {
 protected:
  void SetUp() override {
    ArrayPush::SetUp();
    box_ = make("array", "@name push_named");
    // Inlet 1 stores the value without sending it. The box is owned by the fixture, so the name
    // stays valid until TearDown.
    send(box_, 1, "4 5 6");
  }
  void sendNamed(t_object *x, long inlet) { send(x, inlet, "array push_named"); }
  t_object *box_ = nullptr;
};

TEST_F(ArrayPushByName, AnArrayIntoTheLeftInletIsOneNestedElement) {
  for (const char *args : {"", "@wrapmode 1"}) {
    SCOPED_TRACE(args);
    t_object *x = make("array.push", args);
    watch(x, 1);
    input(x, 0, "1");
    sendNamed(x, 0);
    std::vector<std::string> lines = heard();
    ASSERT_EQ(lines.size(), 2u);
    // Wrapmode changes how the plain "1" is kept, as 1 or as [1]. The named array is one nested
    // element either way.
    EXPECT_EQ(lines[1], *args ? "0: [[1] [4 5 6]]" : "0: [1 [4 5 6]]");
  }
}

TEST_F(ArrayPushByName, AnArrayIntoTheRightInletSetsByWrapmode) {
  for (const char *args : {"", "@wrapmode 1"}) {
    SCOPED_TRACE(args);
    t_object *x = make("array.push", args);
    watch(x, 1);
    sendNamed(x, 1);
    input(x, 0, "bang");
    // Here wrapmode decides: without it the named array becomes the single element of the kept
    // array, with it the named array's elements become the kept array.
    EXPECT_EQ(heard(), std::vector<std::string>{*args ? "0: [4 5 6]" : "0: [[4 5 6]]"});
  }
}

// A value in the left inlet is dropped, with a warning from array.pop only;
// the kept array is as it was, empty or not.
TEST_F(ArrayPush, PopWarnsOfAValueInItsLeftInletAndShiftDropsItSilently) {
  struct Case {
    const char *name, *kept;
    size_t warnings;
    std::vector<std::string> afterBang;
  } cases[] = {
      {"array.pop", "", 1, {"2: []", "0: bang"}},
      {"array.shift", "", 0, {"2: []", "0: bang"}},
      {"array.pop", "a b", 1, {"2: [a]", "1: b"}},
      {"array.shift", "a b", 0, {"2: [b]", "1: a"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " [" + c.kept + "]");
    t_object *x = make(c.name);
    watch(x, 3);
    if (*c.kept) input(x, 1, c.kept);
    // Discards whatever creation and filling printed, so the count below belongs to the "5" alone.
    console_.take();
    input(x, 0, "5");
    EXPECT_TRUE(heard().empty());
    std::vector<ConsoleLine> lines = console_.take();
    ASSERT_EQ(lines.size(), c.warnings);
    if (c.warnings)
      EXPECT_NE(lines[0].text.find("only accepts bang or 'clear' in left inlet"), std::string::npos) << lines[0].text;
    input(x, 0, "bang");
    // The bang proves the kept array was untouched: after "a b", pop still leaves [a] and sends b.
    EXPECT_EQ(heard(), c.afterBang);
    EXPECT_TRUE(console_.take().empty());
  }
}

}  // namespace
}  // namespace zel::test
