// The if box: choosing between the two messages, the outlets the parts
// ask for, sending to a named receiver, inlets made from the variables of
// condition and messages, type conflicts, and the help texts.

#include "tests/objects/message/expr_testing.h"

namespace zel::test {
namespace {

using IfThen = ExprTest;

TEST_F(IfThen, ThenAndElseLeaveTheLeftOutlet) {
  t_object *x = make("if", "$i1 > 5 then yes else no");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 1);
  Probe &p = probe(x);
  p.send(0, "7");
  p.send(0, "3");
  p.send(0, "5.9");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"0 yes", "0 no", "0 no"}));
}

TEST_F(IfThen, Out2UsesTheRightOutletAndNoElseSendsNothing) {
  t_object *x = make("if", "$i1 > 5 then out2 $i1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 2);
  Probe &p = probe(x);
  p.send(0, "7");
  p.send(0, "3");
  EXPECT_EQ(p.take(), std::vector<std::string>{"1 int 7"});

  t_object *both = make("if", "$i1 then out2 a else b $i1");
  ASSERT_NE(both, nullptr);
  Probe &q = probe(both);
  q.send(0, "1");
  q.send(0, "0");
  EXPECT_EQ(q.take(), (std::vector<std::string>{"1 a", "0 b 0"}));
}

TEST_F(IfThen, EmptyPartsSendNothing) {
  t_object *x = make("if", "$i1 then else");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 1);
  Probe &p = probe(x);
  p.send(0, "1");
  p.send(0, "0");
  EXPECT_TRUE(p.take().empty());
}

TEST_F(IfThen, SecondInletTakesItsTypeFromTheMessage) {
  t_object *x = make("if", "1 then $f2");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  Probe &p = probe(x);
  p.send(1, "2.5");
  EXPECT_TRUE(p.take().empty()) << "the right inlet is cold";
  p.send(0, "bang");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 float 2.5"});
  char cold = 0;
  object_method(x, gensym("inletinfo"), nullptr, (void *)1, &cold);
  EXPECT_EQ(cold, 1);
}

TEST_F(IfThen, ASymbolInletIsStoredForTheNextTest) {
  t_object *x = make("if", "$i1 then $s2 here else none");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(inlet_checkin(inlet_nth(x, 1), gensym("symbol")), 0);
  Probe &p = probe(x);
  p.send(1, "symbol hello");
  p.send(0, "1");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 hello here"});
}

TEST_F(IfThen, MinusZeroCountsAsTrue) {
  t_object *x = make("if", "$f1 then yes else no");
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  p.send(0, "0.");
  t_atom minusZero;
  atom_setfloat(&minusZero, -0.0);
  object_method_typed(x, gensym("float"), 1, &minusZero, nullptr);
  EXPECT_EQ(p.take(), (std::vector<std::string>{"0 no", "0 yes"}));
}

TEST_F(IfThen, WithoutThenNothingIsMade) {
  t_object *creating = make("+", "0");
  gensym("#B")->s_thing = creating;
  console_.take();
  EXPECT_EQ(make("if", "$i1 > 5 yes"), nullptr);
  gensym("#B")->s_thing = nullptr;
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "if: missing then");
  EXPECT_EQ(lines[0].source, creating);
}

TEST_F(IfThen, ABadConditionMakesNothing) {
  console_.take();
  EXPECT_EQ(make("if", "then yes"), nullptr);
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"bad expression "});
  EXPECT_EQ(make("if", "1 + then yes"), nullptr);
  EXPECT_EQ(texts(console_.take()), (std::vector<std::string>{"missing operand", "+", "bad expression 1 + "}));
}

TEST_F(IfThen, TypeConflictsKeepTheOldValue) {
  t_object *x = make("if", "$i1 > 0 then yes else no");
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  p.send(0, "set 5");
  console_.take();
  p.send(0, "set foo");
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "type conflict, 0, if 1, in 3");
  EXPECT_EQ(lines[0].source, x);
  p.send(0, "bang");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 yes"});
}

TEST_F(IfThen, AFloatIntoAnIntegerInletIsTruncated) {
  t_object *x = make("if", "1 then $i1 $i2");
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  p.send(0, "set 2.7");
  p.send(0, "ft1 -3.9");
  p.send(0, "bang");
  p.send(0, "4.5");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"0 list 2 -3", "0 list 4 -3"}));
}

TEST_F(IfThen, SendGoesToTheReceivesOfTheName) {
  t_object *r1 = make("receive", "iftest_foo");
  t_object *r2 = make("receive", "iftest_foo");
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  Probe &p1 = probe(r1);
  Probe &p2 = probe(r2);
  t_object *x = make("if", "$f1 == 0 then send iftest_foo bang else send iftest_foo other $f1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 0);
  Probe &p = probe(x);
  p.send(0, "0.");
  p.send(0, "1.5");
  EXPECT_TRUE(p.take().empty());
  const std::vector<std::string> heard{"0 bang", "0 other 1.5"};
  EXPECT_EQ(p1.take(), heard);
  EXPECT_EQ(p2.take(), heard);
}

TEST_F(IfThen, Help) {
  t_object *x = make("if", "$i1 then out2 a else b");
  ASSERT_NE(x, nullptr);
  char text[500] = "";
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)2, text);
  EXPECT_STREQ(text, "int = $i3, float = $f3");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, " Message Following \"then\" or \"else\"");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)1, text);
  EXPECT_STREQ(text, " Message if \"out2\" Follows then or else");
}

}  // namespace
}  // namespace zel::test
