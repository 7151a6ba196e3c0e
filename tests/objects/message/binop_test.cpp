// The operator objects: one table over every class and both forms, the
// forms' edge cases (division by zero, shifts, the smallest integer), the
// fuzzy comparisons and the help texts.

#include <cmath>
#include <limits>

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Operators = MessageTest;

// One row: the class, its creation arguments, the messages sent as inlet and text, and the output
// expected from all of them together, written as outlet, type and value.
struct Case {
  const char *klass, *args;
  std::vector<std::pair<long, const char *>> inputs;
  std::vector<std::string> heard;
};

// The type of the argument picks the form. With "1" an incoming 2.7 is cut to 2 and gives 3; with
// "1." it gives 3.7. An empty argument or a symbol gives the integer form with 0 on the right. The
// right inlet and "set" store a value without output.
TEST_F(Operators, EveryClassInBothForms) {
  // Integer "/" by 0 returns the left side, so 9 / 0 is 9, while "%" by 0 gives 0. Both round
  // toward zero: -7 / 2 is -3 and -7 % 3 is -1. The float "%" by 0 keeps the fraction, 2.75 to
  // 0.75. Shift counts use their low 6 bits: 65 and -63 both shift by 1, and 64 shifts by 0.
  Case cases[] = {
      {"+", "1", {{0, "2.7"}}, {"0 int 3"}},
      {"+", "1.", {{0, "2.7"}}, {"0 float 3.7"}},
      {"+", "1.", {{0, "2"}}, {"0 float 3."}},
      {"-", "2", {{0, "set 5"}, {0, "bang"}}, {"0 int 3"}},
      {"-", "2.5", {{0, "set 5."}, {0, "bang"}}, {"0 float 2.5"}},
      {"*", "3", {{0, "-4"}}, {"0 int -12"}},
      {"*", "0.5", {{0, "3"}}, {"0 float 1.5"}},
      {"/", "2", {{0, "-7"}}, {"0 int -3"}},
      {"/", "0", {{0, "9"}}, {"0 int 9"}},
      {"/", "3", {{1, "0"}, {0, "9"}}, {"0 int 9"}},
      {"/", "4.", {{0, "3"}}, {"0 float 0.75"}},
      {"/", "4.", {{1, "2."}, {0, "3"}}, {"0 float 1.5"}},
      {">", "1", {{0, "2"}, {0, "1"}}, {"0 int 1", "0 int 0"}},
      {">", "1.5", {{0, "1.6"}, {0, "1"}}, {"0 int 1", "0 int 0"}},
      {">=", "1", {{0, "1"}, {0, "0"}}, {"0 int 1", "0 int 0"}},
      {">=", "1.5", {{0, "1.5"}, {0, "1.4"}}, {"0 int 1", "0 int 0"}},
      {"<", "1", {{0, "0"}, {0, "1"}}, {"0 int 1", "0 int 0"}},
      {"<", "1.5", {{0, "1.4"}}, {"0 int 1"}},
      {"<=", "1", {{0, "1"}, {0, "2"}}, {"0 int 1", "0 int 0"}},
      {"<=", "1.5", {{0, "1.5"}, {0, "1.6"}}, {"0 int 1", "0 int 0"}},
      {"==", "3", {{0, "3"}, {0, "3.9"}, {0, "4"}}, {"0 int 1", "0 int 1", "0 int 0"}},
      {"==", "0.5", {{0, "0.5"}, {0, "0"}}, {"0 int 1", "0 int 0"}},
      {"!=", "3", {{0, "3"}, {0, "4"}}, {"0 int 0", "0 int 1"}},
      {"!=", "0.5", {{0, "0.5"}, {0, "1"}}, {"0 int 0", "0 int 1"}},
      {"&&", "2", {{0, "5"}, {0, "0"}}, {"0 int 1", "0 int 0"}},
      {"&", "1", {{0, "7"}, {0, "6"}}, {"0 int 1", "0 int 0"}},
      {"||", "0", {{0, "0"}, {0, "-3"}}, {"0 int 0", "0 int 1"}},
      {"|", "4", {{0, "3"}}, {"0 int 7"}},
      {"%", "3", {{0, "-7"}, {0, "7"}}, {"0 int -1", "0 int 1"}},
      {"%", "0", {{0, "7"}, {0, "-7"}}, {"0 int 0", "0 int 0"}},
      {"%", "5", {{1, "0"}, {0, "7"}}, {"0 int 0"}},
      {"%", "0.", {{0, "2.75"}}, {"0 float 0.75"}},
      {"%", "2.5", {{0, "7"}}, {"0 float 2."}},
      {">>", "65", {{0, "8"}, {0, "-8"}}, {"0 int 4", "0 int -4"}},
      {">>", "1", {{1, "-63"}, {0, "-8"}}, {"0 int -4"}},
      {"<<", "64", {{0, "5"}}, {"0 int 5"}},
      {"<<", "2", {{0, "-3"}}, {"0 int -12"}},
      {"+", "", {{1, "4"}, {0, "bang"}}, {"0 int 4"}},
      {"+", "foo", {{0, "1"}}, {"0 int 1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.klass) + " " + c.args);
    t_object *x = make(c.klass, c.args);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    for (auto &[inlet, text] : c.inputs) p.send(inlet, text);
    // The whole output is compared at once, so a surplus message, such as one caused by the right
    // inlet, fails the row too.
    EXPECT_EQ(p.take(), c.heard);
  }
}

// Results outside the 64-bit range wrap: hi * 2 is 2^64 - 2, which reads as -2. The true value of
// lo / -1 is one above hi, and many processors trap on it, so it needs its own handling and gives
// lo. A shift by -1 counts as 63.
TEST_F(Operators, IntegerResultsWrapAndNothingTraps) {
  const t_atom_long lo = std::numeric_limits<t_atom_long>::min(), hi = std::numeric_limits<t_atom_long>::max();
  struct Row {
    const char *klass;
    t_atom_long left, right, result;
  } rows[] = {
      {"/", lo, -1, lo},       {"%", lo, -1, 0},       {"+", hi, 1, lo},  {"-", lo, 1, hi},
      {"*", hi, 2, -2},        {"<<", -1, 63, lo},     {">>", lo, 63, -1}, {"<<", 1, -1, lo},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.klass);
    t_object *x = make(r.klass);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    // The right operand goes first because the left one triggers the calculation. The values are
    // passed directly and not as text, so the extreme integers arrive unchanged.
    object_method(x, gensym("in1"), (void *)r.right);
    object_method(x, gensym("int"), (void *)r.left);
    ASSERT_EQ(p.heard().size(), 1u);
    EXPECT_EQ(atom_getlong(&p.heard()[0].atoms[0]), r.result);
  }
}

// The float form has no special case for zero: 3 / 0 is infinite and 0 / 0 is not a number. The
// integer form returns the left side instead.
TEST_F(Operators, FloatDivisionByZeroGivesWhatTheArithmeticGives) {
  t_object *x = make("/", "0.");
  Probe p(x);
  p.send(0, "3");
  p.send(0, "0");
  ASSERT_EQ(p.heard().size(), 2u);
  EXPECT_TRUE(std::isinf(atom_getfloat(&p.heard()[0].atoms[0])));
  EXPECT_TRUE(std::isnan(atom_getfloat(&p.heard()[1].atoms[0])));
}

// The inputs sit 0.00000001 away from 0.1, so the plain comparison tells them apart and "epsilon"
// does not. A number sets a wider tolerance: with 0.5, an input of 0.14 still equals 0.1.
TEST_F(Operators, FuzzyComparisonsOfTheFloatForms) {
  struct Row {
    const char *klass, *args, *input;
    t_atom_long result;
  } rows[] = {
      {"==", "0.1 @fuzzy epsilon", "0.10000001", 1}, {"==", "0.1 @fuzzy epsilon", "0", 0},
      {"==", "0.1", "0.10000001", 0},                {"!=", "0.1 @fuzzy epsilon", "0.10000001", 0},
      {">=", "0.1 @fuzzy epsilon", "0.09999999", 1}, {">=", "0.1", "0.09999999", 0},
      {"<=", "0.1 @fuzzy epsilon", "0.10000001", 1}, {"<=", "0.1", "0.10000001", 0},
      {"==", "0.1 @fuzzy 0.5", "0.14", 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.klass) + " " + r.args + " <- " + r.input);
    t_object *x = make(r.klass, r.args);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    p.send(0, r.input);
    ASSERT_EQ(p.heard().size(), 1u);
    // The answer of a float comparison is still an integer, 0 or 1.
    EXPECT_EQ(p.heard()[0].selector, "int");
    EXPECT_EQ(atom_getlong(&p.heard()[0].atoms[0]), r.result);
  }
}

TEST_F(Operators, FuzzyRefusesOtherSymbolsAndKeepsTheTolerance) {
  t_object *x = make("==", "0.1 @fuzzy epsilon");
  ASSERT_NE(x, nullptr);
  t_atom a;
  atom_setsym(&a, gensym("loose"));
  // The setter must report an error as well as leave the old value. The comparison further down
  // shows that the tolerance itself survived, not just the attribute's symbol.
  EXPECT_NE(object_attr_setvalueof(x, gensym("fuzzy"), 1, &a), KERR_NONE);
  EXPECT_EQ(object_attr_getsym(x, gensym("fuzzy")), gensym("epsilon"));
  Probe p(x);
  p.send(0, "0.10000001");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"0 int 1"}));
}

TEST_F(Operators, AFloatArgumentToAnIntegerOnlyOperatorMakesNothing) {
  t_object *box = make("+", "0");
  // Errors during creation are tied to the object bound to "#B". Any object will do here, so a "+"
  // plays the box.
  gensym("#B")->s_thing = box;
  for (const char *name : {"&&", "&", "||", "|", ">>", "<<"}) {
    SCOPED_TRACE(name);
    // Empties the console, so that the count of one line below belongs to this operator alone.
    console_.take();
    EXPECT_EQ(make(name, "1.5"), nullptr);
    std::vector<ConsoleLine> lines = console_.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "int only");
    EXPECT_EQ(lines[0].kind, postkind_error);
    EXPECT_EQ(lines[0].source, box) << "posted on the box being made";
  }
  // Unbound again, so that later errors are not tied to this object.
  gensym("#B")->s_thing = nullptr;
}

// The call takes 1 for an inlet or 2 for an outlet, then the index, and writes into text. The
// outlet's line is built from the operator's own symbol.
TEST_F(Operators, HelpTexts) {
  t_object *x = make("<=", "1.");
  char text[500] = "";
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, "Result = Left <= Right");
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, "Set Left Operand, Trigger the Calculation");
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)1, text);
  EXPECT_STREQ(text, "Set Right Operand");
  object_method(x, gensym("opname"), text);
  EXPECT_STREQ(text, "<=");
}

}  // namespace
}  // namespace zel::test
