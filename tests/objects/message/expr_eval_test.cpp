// Evaluating expressions: numbers, precedence, every operator with its
// integer and float forms, division by zero, 64-bit wrapping without
// undefined arithmetic, the functions, and the evaluator's own errors.

#include <cmath>
#include <cstdio>
#include <limits>

#include "tests/objects/message/expr_testing.h"
#include "zel/expr.h"

namespace zel::test {
namespace {

using namespace zel::expr;
struct EvalCase {
  std::string text, args, value;
  std::vector<std::string> lines;
};

class ExprEval : public ExprTest {
 protected:
  // The console is emptied before every row, so the lines compared belong to that row alone. An
  // empty list is a check too: the row must post nothing.
  void runCases(const std::vector<EvalCase> &cases) {
    for (const EvalCase &c : cases) {
      SCOPED_TRACE(c.text + " with " + c.args);
      console_.take();
      EXPECT_EQ(evaluate(c.text, c.args), c.value);
      EXPECT_EQ(texts(console_.take()), c.lines);
    }
  }
};

TEST_F(ExprEval, NumbersPrecedenceAndOperators) {
  const std::string dz = "divide by zero detected";
  // Grouping follows C: in 1 | 2 ^ 3 & 6 the & gives 2, then 2 ^ 2 gives 0, then 1 | 0 gives 1.
  // The operators %, &&, ||, & and ~ cut floats to integers first, so 7 % 2.5 is 7 % 2 = 1, 5 %
  // 0.5 divides by zero, and 0.5 && 1 is 0. A comparison with a float operand answers with a
  // float. A shift count wraps at 64, so 1 << 65 shifts by 1.
  std::vector<EvalCase> cases = {
      {"0x1F", "", "int 31", {}},
      {"0xffFF", "", "int 65535", {}},
      {"3.", "", "float 3.", {}},
      {".5", "", "float 0.5", {}},
      {"1 - 2 - 3", "", "int -4", {}},
      {"2*-3", "", "int -6", {}},
      {"-$i1", "5", "int -5", {}},
      {"2-$i1", "5", "int -3", {}},
      {"2 + 3 * 4", "", "int 14", {}},
      {"(2 + 3) * 4", "", "int 20", {}},
      {"1 + 2 == 3", "", "int 1", {}},
      {"1 | 2 ^ 3 & 6", "", "int 1", {}},
      {"-2 * -3", "", "int 6", {}},
      {"7 / 2", "", "int 3", {}},
      {"-7 / 2", "", "int -3", {}},
      {"7 / 2.", "", "float 3.5", {}},
      {"7 % 2.5", "", "int 1", {}},
      {"-7 % 3", "", "int -1", {}},
      {"1 / 0", "", "int 1", {dz}},
      {"1. / 0", "", "float 1.", {}},
      {"1. / 0.", "", "float 1.", {}},
      {"3 / 0.", "", "float 3.", {dz}},
      {"5 % 0", "", "int 0", {dz}},
      {"5 % 0.5", "", "int 0", {dz}},
      {"1 == 1.", "", "float 1.", {}},
      {"1 == 1", "", "int 1", {}},
      {"2 < 1.5", "", "float 0.", {}},
      {"2 >= 2", "", "int 1", {}},
      {"3 != 3", "", "int 0", {}},
      {"0.5 && 1", "", "int 0", {}},
      {"1.5 && 2", "", "int 1", {}},
      {"0 || 0.5", "", "int 0", {}},
      {"0 || -2", "", "int 1", {}},
      {"1 << 65", "", "int 2", {}},
      {"-8 >> 1", "", "int -4", {}},
      {"6.9 & 3", "", "int 2", {}},
      {"~0", "", "int -1", {}},
      {"~2.5", "", "int -3", {}},
      {"!0.", "", "int 1", {}},
      {"!3", "", "int 0", {}},
      {"-(-1.5)", "", "float 1.5", {}},
      {"$f1 * 2", "1.25", "float 2.5", {}},
      {"$i1 + $f2", "2 0.5", "float 2.5", {}},
  };
  runCases(cases);
}

TEST_F(ExprEval, WrappingAndTheSmallestIntegerNeverTrap) {
  // The extremes are passed as inlet values because a negative literal in the text would be a
  // unary minus applied to a positive number.
  const std::string lo = std::to_string(std::numeric_limits<long long>::min());
  const std::string hi = std::to_string(std::numeric_limits<long long>::max());
  // Results keep the low 64 bits: hi * 2 is 2^64 - 2, which reads as -2, and negating lo gives lo
  // again. The rows lo / -1 and lo % -1 matter because the plain C++ operations are undefined
  // there. A float that is NaN or too large becomes lo when cut to an integer, which is why
  // sqrt(-1) % 2 is lo % 2 = 0.
  std::vector<EvalCase> cases = {
      {"$i1 / -1", lo, "int " + lo, {}},
      {"$i1 % -1", lo, "int 0", {}},
      {"$i1 + 1", hi, "int " + lo, {}},
      {"$i1 - 1", lo, "int " + hi, {}},
      {"$i1 * 2", hi, "int -2", {}},
      {"-$i1", lo, "int " + lo, {}},
      {"abs($i1)", lo, "int " + lo, {}},
      {"1 << 63", "", "int " + lo, {}},
      {"-1 << 1", "", "int -2", {}},
      {"9223372036854775808", "", "int " + lo, {}},
      {"0xFFFFFFFFFFFFFFFFF", "", "int -1", {}},
      {"fact(25)", "", "int 7034535277573963776", {}},
      {"int(sqrt(-1))", "", "int " + lo, {}},
      {"int(pow(10., 300))", "", "int " + lo, {}},
      {"int(-pow(10., 300))", "", "int " + lo, {}},
      {"int(-2.9)", "", "int -2", {}},
      {"sqrt(-1) % 2", "", "int 0", {}},
  };
  runCases(cases);
}

TEST_F(ExprEval, BothOperandsOfLogicalOperatorsAreEvaluated) {
  // store() serves as a visible side effect: the table changes only if the right operand really
  // ran, even though the left one already decides the result.
  StandInTable t("t", {0, 0});
  EXPECT_EQ(evaluate("0 && store(\"t\", 0, 5)"), "int 0");
  EXPECT_EQ(evaluate("1 || store(\"t\", 1, 6)"), "int 1");
  EXPECT_EQ(t.entries, (std::vector<t_atom_long>{5, 6}));
}

TEST_F(ExprEval, Functions) {
  // The result type can depend on the arguments: min and max return the winning argument with its
  // own type, and pow stays an integer for two integers, so 2 to the -1 is 0.5 cut to 0. 66!
  // contains the factor 2 exactly 64 times, so its low 64 bits are 0. The huge fact() argument
  // must also give 0, without a loop over that many factors. Both fmod rows with a zero divisor
  // agree with a divisor of 1.
  std::vector<EvalCase> cases = {
      {"fact(0)", "", "int 1", {}},
      {"fact(-3)", "", "int 0", {}},
      {"fact(5)", "", "int 120", {}},
      {"fact(2.9)", "", "int 2", {}},
      {"fact(66)", "", "int 0", {}},
      {"fact(1000000000000000)", "", "int 0", {}},
      {"round(2.5)", "", "float 3.", {}},
      {"round(-2.5)", "", "float -3.", {}},
      {"round(7)", "", "float 7.", {}},
      {"ceil(1.2)", "", "float 2.", {}},
      {"floor(-1.2)", "", "float -2.", {}},
      {"pow(2, 10)", "", "int 1024", {}},
      {"pow(2, -1)", "", "int 0", {}},
      {"pow(2., 3)", "", "float 8.", {}},
      {"min(1, 2.5)", "", "int 1", {}},
      {"min(3, 2.5)", "", "float 2.5", {}},
      {"max(1, 2.5)", "", "float 2.5", {}},
      {"max(3, 2.5)", "", "int 3", {}},
      {"max(\"a\", \"a\")", "", "symbol a", {}},
      {"fmod(5.5, 0)", "", "float 0.5", {}},
      {"fmod(7, 0.)", "", "float 0.", {}},
      {"fmod(7, 3)", "", "float 1.", {}},
      {"int(2.7)", "", "int 2", {}},
      {"float(3)", "", "float 3.", {}},
      {"abs(-3)", "", "int 3", {}},
      {"abs(-2.5)", "", "float 2.5", {}},
      {"bitfill(3)", "", "int 127", {}},
      {"bitfill(2.9)", "", "int 0", {}},
      {"sqrt(16)", "", "float 4.", {}},
      {"exp(0)", "", "float 1.", {}},
      {"log10(100)", "", "float 2.", {}},
      {"ln(1)", "", "float 0.", {}},
      {"log(1)", "", "float 0.", {}},
      {"sin(0) + cos(0) + tan(0)", "", "float 1.", {}},
      {"asin(0) + acos(1) + atan(0)", "", "float 0.", {}},
      {"sinh(0) + cosh(0) + tanh(0)", "", "float 1.", {}},
      {"atan2(0, -1)", "", "float 3.14159", {}},
  };
  runCases(cases);
}

TEST_F(ExprEval, RandomLiesInItsHalfOpenRange) {
  struct Range {
    long lo, hi;
  } ranges[] = {{3, 7}, {-5, -2}, {0, 1}};
  for (const Range &r : ranges) {
    SCOPED_TRACE(std::to_string(r.lo) + ".." + std::to_string(r.hi));
    std::vector<t_atom> atoms = oneAtom("random($i1, $i2)");
    t_atom types[kSlots];
    // Compiled once and evaluated repeatedly with the same arguments, so any variation comes from
    // random itself.
    void *x = expr_new(1, atoms.data(), types);
    ASSERT_NE(x, nullptr);
    t_atom args[2];
    atom_setlong(&args[0], r.lo);
    atom_setlong(&args[1], r.hi);
    // Both start values lie outside the allowed results, for 3..7 at 7 and 2, so the checks below
    // cannot pass unless values were really drawn.
    long low = r.hi, high = r.lo - 1;
    for (int i = 0; i < 2000; ++i) {
      t_atom v;
      ASSERT_EQ(expr_eval(x, 2, args, &v), 1);
      ASSERT_EQ(v.a_type, atomtype_long);
      low = std::min<long>(low, (long)v.a_w.w_long);
      high = std::max<long>(high, (long)v.a_w.w_long);
    }
    // Equality checks two things at once: nothing fell outside the range, and both ends were
    // reached. With at most four possible values, 2000 draws make missing an end practically
    // impossible.
    EXPECT_EQ(low, r.lo);
    EXPECT_EQ(high, r.hi - 1);
    freeobject(static_cast<t_object *>(x));
  }
}

TEST_F(ExprEval, CaseDecidesBetweenTheTableFunctions) {
  // The lower-case functions take the whole table, the capitalised ones a range whose end is
  // excluded: Sum from 1 to 2 adds entry 1 alone, giving 20.
  StandInTable t("t", {10, 20, 30});
  EXPECT_EQ(evaluate("sum(\"t\")"), "int 60");
  EXPECT_EQ(evaluate("Sum(\"t\", 1, 2)"), "int 20");
  EXPECT_EQ(evaluate("avg(\"t\")"), "int 20");
  EXPECT_EQ(evaluate("Avg(\"t\", 0, 1)"), "int 10");
}

TEST_F(ExprEval, ADamagedTokenArrayFailsWithAMessage) {
  t_expr *x = shell();
  // Prefix order: the operator comes first, then its operands, then the end marker.
  ExToken tokens[4];
  tokens[0].type = kOp;
  tokens[0].v.i = 0x12345;
  tokens[1].type = kInt;
  tokens[1].v.i = 1;
  tokens[2].type = kInt;
  tokens[2].v.i = 2;
  tokens[3].type = kEnd;
  tokens[3].v.i = 0;
  console_.take();
  ExValue r;
  EXPECT_EQ(ex_eval(x, tokens, &r), nullptr);
  char expected[64];
  // The text printed for %p depends on the C library, so the expected line is built with the same
  // conversion instead of being written out.
  std::snprintf(expected, sizeof expected, "ex_print: bad op 0x%p", (void *)0x12345);
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, expected);
  EXPECT_EQ(lines[0].source, &x->ob);

  // Now the operator is valid but the array ends after one operand, so the second is reported
  // missing. Ending it right after the operator reports the first.
  tokens[0].v.i = kOpAdd;
  tokens[2].type = kEnd;
  EXPECT_EQ(ex_eval(x, tokens, &r), nullptr);
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"ex_eval: not enough nodes 2\n"});
  tokens[1].type = kEnd;
  EXPECT_EQ(ex_eval(x, tokens, &r), nullptr);
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"ex_eval: not enough nodes 1\n"});
  // A signal inlet gets through the compiler, as $~2 + 1 does in the parse tests, but has no value
  // for ex_eval to use.
  tokens[0].type = kSignalVar;
  tokens[0].v.i = 0;
  EXPECT_EQ(ex_eval(x, tokens, &r), nullptr);
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"ex_eval: unexpected type 20"});
}

TEST_F(ExprEval, ASymbolTakesPartAsItsIdentity) {
  EXPECT_EQ(evaluate("\"$s1\" == \"$s1\""), "error") << "quoted references belong in functions";
  // A quoted symbol cannot stand beside an operator, so max of two equal symbols is used to obtain
  // a symbol value. Equal names compare equal, and a symbol counts as nonzero, so ! gives 0.
  EXPECT_EQ(evaluate("max(\"a\", \"a\") == max(\"a\", \"a\")"), "int 1");
  EXPECT_EQ(evaluate("max(\"a\", \"a\") != max(\"b\", \"b\")"), "int 1");
  EXPECT_EQ(evaluate("!max(\"a\", \"a\")"), "int 0");
}

}  // namespace
}  // namespace zel::test
