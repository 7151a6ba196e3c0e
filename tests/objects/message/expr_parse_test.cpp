// Compiling expressions: every diagnostic with the echo that follows it,
// what compiles, the prefix form of the tricky minus signs, numbers, and
// compilations on several threads at once.

#include <atomic>
#include <thread>

#include "tests/objects/message/expr_testing.h"

namespace zel::test {
namespace {

using namespace zel::expr;
using ExprParse = ExprTest;

// Compiles texts without going through evaluate(), so the token array, the inlet slots and the
// source of each console line can be inspected directly. A return of 1 means failure and leaves no
// tokens; 0 means the object holds an array closed by kEnd. Most objects come from shell(), which
// keeps them for the fixture to free, while the threaded test allocates and frees its own. Only
// that test also evaluates what it compiled.
struct ErrorCase {
  const char *text;
  const char *error;                // posted on the object being compiled
  std::vector<std::string> echo;    // plain posts after it, one per token
};

TEST_F(ExprParse, EachCompileErrorPostsOnTheObjectThenEchoesTheTokens) {
  // The echo begins where the failing step was working, not always at the start of the text: 2 +
  // foo echoes only foo, and 1 >= 2 * only the last operator. Errors found while reading
  // characters, such as $x1, echo nothing. Inlets are echoed as stored, counted from zero, so $s1
  // appears as $s0.
  const ErrorCase cases[] = {
      {"$i1 + $f1", "inlets can only have one type: $f1", {}},
      {"$i0", "inlet out of range: $i0", {}},
      {"$i10 + 1", "inlet out of range: $i10 + 1", {}},
      {"max(1,2,3)", "function \"max\" needs 2 arguments", {"max ", "(", "1 ", ",", "2 ", ",", "3 ", ") "}},
      {"foo(1)", "function foo not found", {"foo ", "(", "1 ", ") "}},
      {"Sin(1)", "function Sin not found", {"Sin ", "(", "1 ", ") "}},
      {"(1+2", "open parenthesis not matched", {"(", "1 ", "+", "2 "}},
      {"t[1", "open bracket not matched", {"[", "1 "}},
      {"[1)", "parenthesis or brackets not matched", {") "}},
      {"2 + foo", "bad string \"foo\"", {"foo "}},
      {"\"foo\"", "symbols allowed for functions only", {"\"foo\" "}},
      {"1,2", "illegal comma", {",", "2 "}},
      {"+1", "not a unary operator", {"+", "1 "}},
      {"1 = 1", " =", {}},
      {"- -1", "missing operand", {"-", "-", "1 "}},
      {"!~1", "missing operand", {"!", "~", "1 "}},
      {"1 2", "missing operation", {"1 ", "2 "}},
      {"1 >= 2 *", "missing operand", {"*"}},
      {"1;", "expr: ';' not implemented\n", {}},
      {"()", "empty \"()\"", {"(", ") "}},
      {"t[]", "empty \"[]\"", {"[", "] "}},
      {"size()", "missing argument", {"size ", "(", ") "}},
      {"$s1 + 1", "tables need left bracket", {"$s0 ", "+", "1 "}},
      {"\"\"", "empty symbol: \"\"", {}},
      {"\"12\"", "bad symbol name: 12\"", {}},
      {"size(\"t)", "missing '\"'", {}},
      {"$x1", "syntax error $x1", {}},
      {"$i1.5", "syntax error $i1.5", {}},
      {"1 @ 2", "syntax error @ 2", {}},
      {"$f1 * 2.5 == $i1", "inlets can only have one type: $i1", {}},
  };
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.text);
    t_expr *x = shell();
    console_.take();
    EXPECT_EQ(compile(x, c.text), 1);
    // A failed compilation must leave no half-built array behind for a later evaluation to run.
    EXPECT_EQ(x->tokens, nullptr);
    std::vector<ConsoleLine> lines = console_.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, c.error);
    EXPECT_EQ(lines[0].kind, postkind_error);
    EXPECT_EQ(lines[0].source, &x->ob);
    std::vector<std::string> echo;
    for (size_t i = 1; i < lines.size(); ++i) {
      echo.push_back(lines[i].text);
      EXPECT_EQ(lines[i].kind, postkind_post) << lines[i].text;
      EXPECT_EQ(lines[i].source, nullptr);
    }
    EXPECT_EQ(echo, c.echo);
  }
}

TEST_F(ExprParse, NumberErrorsArePostedWithoutAnObject) {
  // Unlike the errors above, these carry no source object, and the exact count of one shows that
  // no echo follows.
  for (const char *text : {"0x1.5", "1e5", "1.2.3", "2.5f"}) {
    SCOPED_TRACE(text);
    console_.take();
    EXPECT_EQ(compile(shell(), text), 1);
    std::vector<ConsoleLine> lines = console_.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, std::string("expr: syntax error ") + text);
    EXPECT_EQ(lines[0].kind, postkind_error);
    EXPECT_EQ(lines[0].source, nullptr);
  }
}

// The return value is the only sign of failure here, so a caller cannot count on a message having
// been posted.
TEST_F(ExprParse, AnEmptyTextFailsWithoutAnyMessage) {
  for (const char *text : {"", "   \t "}) {
    console_.take();
    EXPECT_EQ(compile(shell(), text), 1);
    EXPECT_TRUE(console_.take().empty()) << "\"" << text << "\"";
  }
}

TEST_F(ExprParse, TextsThatCompile) {
  StandInTable t("t", {1, 2});
  // Near neighbours of the failing texts: !(~1) compiles where !~1 does not, because the
  // parentheses separate the two unary operators. No table called a_b#1 is created here, so a
  // table need not exist when the expression is compiled. $I1 and $i1 name the same inlet with the
  // same type.
  for (const char *text : {"size(\"t\")", "-(-1)", "t[1]", "$s1[2]", "size(\"$s1\")", "max(1, -2)", "3.",
                           ".5", "0x", "$I1 + $i1", "!(~1)", "1 - - (2)", "fact(5) * (2 + 3)", "a_b#1[0]",
                           "$~2 + 1", "[1 + 2] * 3", "Sum(\"t\", 0, -1) + sum(\"t\")"}) {
    SCOPED_TRACE(text);
    console_.take();
    t_expr *x = shell();
    EXPECT_EQ(compile(x, text), 0);
    EXPECT_NE(x->tokens, nullptr);
    EXPECT_TRUE(texts(console_.take()).empty());
  }
}

// The compiled form, one "type:value" per token.
std::string prefixForm(const t_expr *x) {
  std::string s;
  // Relies on the kEnd token to stop; no length is kept beside the array. Operators other than the
  // three of interest all print as op, and the stored inlet index is raised by 1 to match the
  // text.
  for (const ExToken *t = x->tokens; t->type != kEnd; ++t) {
    if (!s.empty()) s += ' ';
    if (t->type == kOp) s += t->v.i == kOpNeg ? "neg" : t->v.i == kOpSub ? "sub" : t->v.i == kOpMul ? "mul" : "op";
    else if (t->type == kInt) s += std::to_string((long long)t->v.i);
    else if (t->type == kIntVar) s += "$i" + std::to_string((long long)t->v.i + 1);
    else s += "?";
  }
  return s;
}

TEST_F(ExprParse, MinusIsUnaryAfterAnOperatorOrAtTheStart) {
  // A minus after a number or a closing parenthesis subtracts; elsewhere it negates and binds
  // tighter than *. In sub sub 1 2 3 the inner sub takes 1 and 2, so the text means (1 - 2) - 3 =
  // -4.
  const std::pair<const char *, const char *> cases[] = {
      {"-$i1", "neg $i1"},
      {"2-$i1", "sub 2 $i1"},
      {"2*-3", "mul 2 neg 3"},
      {"1 - 2 - 3", "sub sub 1 2 3"},
      {"-2 * 3", "mul neg 2 3"},
      {"(2)-1", "sub 2 1"},
  };
  for (auto &[text, form] : cases) {
    SCOPED_TRACE(text);
    t_expr *x = shell();
    ASSERT_EQ(compile(x, text), 0);
    EXPECT_EQ(prefixForm(x), form);
  }
}

TEST_F(ExprParse, TheLexerSetsTheInletTypes) {
  t_expr *x = shell();
  // The compilation fails, yet the slots are filled, so types are recorded before the grammar is
  // checked. Slot n - 1 belongs to inlet n; inlet 4 is not mentioned and stays at kEnd.
  ASSERT_EQ(compile(x, "$i1 + $f2 + $s3[0] + $~5 + \"$s7\""), 1) << "a quoted reference needs a function";
  EXPECT_EQ(x->slots[0].type, kIntVar);
  EXPECT_EQ(x->slots[1].type, kFloatVar);
  EXPECT_EQ(x->slots[2].type, kSymVar);
  EXPECT_EQ(x->slots[3].type, kEnd);
  EXPECT_EQ(x->slots[4].type, kSignalVar);
  EXPECT_EQ(x->slots[6].type, kSymVar);
}

TEST_F(ExprParse, CompilationsOnSeveralThreadsDoNotDisturbEachOther) {
  // The threads only count mismatches; the single check runs after both have finished.
  std::atomic<int> wrong{0};
  auto work = [&](const char *text, t_atom_long expected) {
    for (int i = 0; i < 300; ++i) {
      // Not shell(), because that appends to a list in the fixture, which two threads must not do
      // without a lock.
      t_expr *x = expr_alloc();
      ExValue r;
      // The order matters: ex_eval runs only if compilation succeeded, and r is read only if
      // evaluation did.
      if (ex_new(x, text) != 0 || !ex_eval(x, x->tokens, &r) || r.type != kInt || r.v.i != expected) ++wrong;
      freeobject(&x->ob);
    }
  };
  // The two texts differ in operators, functions and result, 127 here and 27 % 5 + 40 = 42 below,
  // so state leaking from one compilation into the other is likely to show up as a wrong value.
  std::thread a(work, "1 + 2 * 3 - (4 << 2) + 0x10 + fact(5)", 1 + 6 - 16 + 16 + 120);
  std::thread b(work, "max(7, 9) * min(100, 3) % 5 + abs(-40)", 27 % 5 + 40);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace zel::test
