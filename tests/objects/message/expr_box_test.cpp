// The expr box and the exported expr_new and expr_eval: creation and its
// failures, inlets in slot order, storing into slots, output types, the
// help texts, and the plug-in view of the slots.

#include <cstring>

#include "tests/objects/message/expr_testing.h"
#include "zel/expr.h"

namespace zel::test {
namespace {

using namespace zel::expr;

class ExprBox : public ExprTest {
 protected:
  // A box made from one atom holding the whole text.
  t_object *box(const std::string &text) {
    // One atom keeps quotes and spaces inside the text as they are, which expressions such as
    // size("$s3") need.
    std::vector<t_atom> atoms = oneAtom(text);
    return made(object_new_typed(gensym("box"), gensym("expr"), 1, atoms.data()));
  }
  // Registers the object with the fixture's owned list and passes null through, so a failed
  // creation can be tested by the caller.
  t_object *made(void *x) {
    if (x) owned_.push_back(static_cast<t_object *>(x));
    return static_cast<t_object *>(x);
  }
};

TEST_F(ExprBox, NoTextMakesNothingAndSaysSoOnTheBox) {
  t_object *creating = make("+", "0");
  // The symbol "#B" holds the object on whose behalf the box is being made; with no box to blame
  // yet, the error names that one as its source.
  gensym("#B")->s_thing = creating;
  console_.take();
  EXPECT_EQ(make("expr"), nullptr);
  // Cleared before the checks, since an ASSERT that fails returns at once and would leave the
  // binding for later tests.
  gensym("#B")->s_thing = nullptr;
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "missing an expression");
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(lines[0].source, creating);
}

TEST_F(ExprBox, ACompileErrorMakesNothing) {
  console_.take();
  EXPECT_EQ(make("expr", "1 +"), nullptr);
  EXPECT_EQ(texts(console_.take()), (std::vector<std::string>{"missing operand", "+"}));
}

TEST_F(ExprBox, InletsKeepTheirSlotsAndTakeTheirTypes) {
  t_object *x = make("expr", "$i1 + $f3");
  ASSERT_NE(x, nullptr);
  // The highest slot sets the number of inlets: $i1 and $f3 give three, and the unused slot 2
  // still gets an int inlet.
  EXPECT_EQ(inlet_count(x), 3);
  EXPECT_EQ(outlet_count(x), 1);
  EXPECT_NE(inlet_checkin(inlet_nth(x, 1), gensym("symbol")), 0) << "slot 1 has an int inlet";
  Probe &p = probe(x);
  p.send(2, "2");
  EXPECT_TRUE(p.take().empty()) << "the right inlets are cold";
  p.send(0, "1");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 float 3."});
  p.send(2, "2.25");
  // Slot 2 is not in the expression, so 100 changes nothing: 1 + 2.25 gives 3.25.
  p.send(1, "100");
  p.send(0, "1");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 float 3.25"});

  t_object *y = make("expr", "$s2[0] + $i1");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(inlet_count(y), 2);
  // Zero from inlet_checkin means the symbol is accepted, which is the opposite of the int inlet
  // above.
  EXPECT_EQ(inlet_checkin(inlet_nth(y, 1), gensym("symbol")), 0);
  EXPECT_EQ(inlet_count(make("expr", "1 + 2")), 1);
}

TEST_F(ExprBox, TheLeftInletConvertsToTheSlotType) {
  t_object *f = make("expr", "$f1 / 2");
  t_object *i = make("expr", "$i1 / 2");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(i, nullptr);
  Probe &pf = probe(f);
  Probe &pi = probe(i);
  pf.send(0, "5");
  // 5.7 is cut to 5 when stored in the int slot, and 5 / 2 in integers gives 2. The float box
  // divides 5 by 2 and gives 2.5.
  pi.send(0, "5.7");
  EXPECT_EQ(pf.take(), std::vector<std::string>{"0 float 2.5"});
  EXPECT_EQ(pi.take(), std::vector<std::string>{"0 int 2"});
  pi.send(0, "bang");
  EXPECT_EQ(pi.take(), std::vector<std::string>{"0 int 2"}) << "the slot keeps its value";
}

TEST_F(ExprBox, SetStoresWithoutOutput) {
  t_object *x = make("expr", "$i1 + $f2");
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  p.send(0, "set 1 2.5");
  EXPECT_TRUE(p.take().empty());
  p.send(0, "bang");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 float 3.5"});
}

TEST_F(ExprBox, StoringErrorsNameTheInletAndKeepTheValue) {
  // One slot of each kind: int, float and symbol. The symbol sits inside a string, yet still
  // counts as slot 3.
  t_object *x = box("$i1 + $f2 + size(\"$s3\")");
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  struct Step {
    const char *message;
    std::vector<std::string> lines;
  } steps[] = {
      {"set 4 0.5", {}},
      {"set foo", {"set: bad type for inlet 1"}},
      {"set 1 bar", {"list: bad type for inlet 2"}},
      {"set 1 2 3", {"expr_integer: bad type for inlet 3"}},
      {"set 1 2 3.5", {"expr_flt: bad type for inlet 3"}},
      {"set 1 2 3 4 5 6 7 8 9 10", {"expr_integer: inlet out of range 10", "expr_integer: bad type for inlet 3"}},
      {"set 1. 2 3 4 5 6 7 8 9 10.5", {"expr_flt: inlet out of range 10", "expr_integer: bad type for inlet 3"}},
      {"in2 5", {"expr_integer: bad type for inlet 3"}},
      {"ft2 5.5", {"expr_flt: bad type for inlet 3"}},
      {"sm1 foo", {"list: bad type for inlet 2"}},
      {"sm2 7", {"list: inlet 3 expects a symbol"}},
      {"in9 1", {"expr_integer: inlet out of range 10"}},
      {"ft9 1.5", {"expr_flt: inlet out of range 10"}},
      {"sm9 foo", {"list: inlet out of range 10"}},
      {"in5 3", {}},
      {"set 4 0.5", {}},
  };
  // The steps share one box, so their order matters. In the ten-value steps the complaint about
  // inlet 10 precedes the one about inlet 3, so values are stored from the last to the first. The
  // digit in "in2" counts from 0 while the error text counts from 1, hence inlet 3.
  for (const Step &s : steps) {
    SCOPED_TRACE(s.message);
    console_.take();
    p.send(0, s.message);
    EXPECT_EQ(texts(console_.take()), s.lines);
  }
  EXPECT_TRUE(p.take().empty());
  // The table has three values and the last step stored 4 and 0.5, so the bang gives 4 + 0.5 + 3 =
  // 7.5.
  StandInTable t("t", {1, 2, 3});
  p.send(0, "sm2 t");
  p.send(0, "bang");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 float 7.5"});
}

TEST_F(ExprBox, ASymbolResultSendsNothing) {
  // max of two strings yields a symbol, for which the box has no output, so it posts an error and
  // sends nothing.
  t_object *x = box("max(\"a\", \"b\")");
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  console_.take();
  p.send(0, "bang");
  EXPECT_TRUE(p.take().empty());
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "bang: unrecognized result 7");
  EXPECT_EQ(lines[0].source, x);
}

TEST_F(ExprBox, AnEvaluationErrorSendsNothing) {
  // A table that does not exist is no compile error: the box is made, and the lookup fails only
  // when it is evaluated.
  t_object *x = box("nosuch[$i1]");
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  console_.take();
  p.send(0, "3");
  EXPECT_TRUE(p.take().empty());
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"no such table \"nosuch\""});
}

TEST_F(ExprBox, ALongTextIsCutAndTheCutTextCompiled) {
  // "10 " and then "+ 1 " pairs: 255 characters end exactly after 63 pairs.
  std::string text = "10";
  for (int k = 0; k < 100; ++k) text += " + 1";
  console_.take();
  t_object *x = make("expr", text);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"expr: args truncated"});
  Probe &p = probe(x);
  p.send(0, "bang");
  // The 63 pairs that survive give 10 + 63 = 73; the whole text would give 110.
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 int 73"});
}

TEST_F(ExprBox, TextFromAtoms) {
  char buffer[256];
  std::vector<t_atom> atoms = atomsOf("1 + 0.1234567 foo");
  t_atom extra[4];
  atom_setlong(&extra[0], 5);
  extra[1].a_type = atomtype_semi;
  extra[2].a_type = atomtype_comma;
  extra[3].a_type = atomtype_dollar;
  extra[3].a_w.w_long = 3;
  atoms.insert(atoms.end(), extra, extra + 4);
  // An atom with no type adds nothing to the text, not even a space.
  t_atom nothing{};
  atoms.push_back(nothing);
  // Each other atom is followed by one space, which is counted in the 25. Floats get six decimals
  // with 0.1234567 rounded to 0.123457, and the dollar atom prints without its number 3.
  EXPECT_EQ(argstostr((long)atoms.size(), atoms.data(), buffer, sizeof buffer), 25);
  EXPECT_STREQ(buffer, "1 + 0.123457 foo 5 ; , $ ");
  console_.take();
  EXPECT_EQ(argstostr(1, atoms.data(), buffer, 0), 0);
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"argstostr: bad size"});
  // A buffer of 4 holds three characters and the closing zero, so the text is cut after "1 +" and
  // the returned length leaves the zero out.
  EXPECT_EQ(argstostr(3, atoms.data(), buffer, 4), 3);
  EXPECT_STREQ(buffer, "1 +");
}

TEST_F(ExprBox, ColdInletsAndHelp) {
  t_object *x = make("expr", "$i1 + $i2");
  ASSERT_NE(x, nullptr);
  char cold = 0;  // the caller presets hot
  object_method(x, gensym("inletinfo"), nullptr, (void *)0, &cold);
  EXPECT_EQ(cold, 0);
  object_method(x, gensym("inletinfo"), nullptr, (void *)1, &cold);
  EXPECT_EQ(cold, 1);
  char text[500] = "";
  // The first number picks the side, 1 for inlets and 2 for outlets, and the second is the index
  // counted from 0.
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, " Evaluate Expression, int $i1, float $f1, table $s1");
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)1, text);
  EXPECT_STREQ(text, "int $i2, float $f2, table $s2");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, " Expression Result");
}

TEST_F(ExprBox, ExprNewReportsTheSlotTypes) {
  std::vector<t_atom> atoms = oneAtom("$i1 + $f2 + $s3[0] + $~4 + $i9");
  t_atom types[kSlots];
  // Filled with a value that is no expected type, so the zeros for slots 5 to 8 prove that
  // expr_new writes unused slots too.
  for (t_atom &a : types) a.a_type = 99;
  void *x = made(expr_new(1, atoms.data(), types));
  ASSERT_NE(x, nullptr);
  const short expected[kSlots] = {atomtype_long, atomtype_float, atomtype_sym, atomtype_obj, 0, 0, 0, 0,
                                  atomtype_long};
  for (int k = 0; k < kSlots; ++k) EXPECT_EQ(types[k].a_type, expected[k]) << "slot " << k;
  // Unlike a box, this object gets no inlets for its slots and no outlet; values go in and out
  // through expr_eval.
  EXPECT_EQ(inlet_count(x), 1);
  EXPECT_EQ(outlet_count(x), 0);
}

TEST_F(ExprBox, ExprNewPostsTheBadExpression) {
  std::vector<t_atom> atoms = atomsOf("2 *");
  t_atom types[kSlots];
  console_.take();
  EXPECT_EQ(expr_new((long)atoms.size(), atoms.data(), types), nullptr);
  // The compiler's own two lines come first. The expression is then rebuilt from its atoms, which
  // is why a space follows the last one.
  EXPECT_EQ(texts(console_.take()), (std::vector<std::string>{"missing operand", "*", "bad expression 2 * "}));
  EXPECT_EQ(expr_new(0, nullptr, types), nullptr);
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"bad expression "});
}

TEST_F(ExprBox, ExprEvalRefusesOtherObjects) {
  t_object *other = make("print");
  ASSERT_NE(other, nullptr);
  t_atom result;
  // A preset value shows that a refused call leaves the result untouched.
  atom_setlong(&result, 42);
  console_.take();
  EXPECT_EQ(expr_eval(other, 0, nullptr, &result), 0);
  EXPECT_EQ(expr_eval(nullptr, 0, nullptr, &result), 0);
  EXPECT_EQ(texts(console_.take()),
            (std::vector<std::string>{"invalid object for expr_eval", "invalid object for expr_eval"}));
  EXPECT_EQ(result.a_w.w_long, 42);
}

TEST_F(ExprBox, ExprEvalWithoutArgumentsTurnsSlotsIntoIntegers) {
  std::vector<t_atom> atoms = oneAtom("$f1 * 2");
  t_atom types[kSlots];
  auto *x = reinterpret_cast<t_expr *>(made(expr_new(1, atoms.data(), types)));
  ASSERT_NE(x, nullptr);
  t_atom result;
  // With no arguments the float slot becomes an int slot holding 0, a change that outlasts the
  // call.
  ASSERT_EQ(expr_eval(x, 0, nullptr, &result), 1);
  EXPECT_EQ(valueText(result), "float 0.");
  EXPECT_EQ(x->slots[0].type, kInt);
  t_atom f;
  atom_setfloat(&f, 2.5);
  // The call still returns 1, but 2.5 is not stored in what is now an int slot, so the result
  // stays 0 instead of 5.
  ASSERT_EQ(expr_eval(x, 1, &f, &result), 1);
  EXPECT_EQ(valueText(result), "float 0.") << "the float no longer suits slot 0";
}

}  // namespace
}  // namespace zel::test
