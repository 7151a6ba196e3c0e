// route, routepass and messfilt: one table of cases; inlets that replace
// match values; messfilt's ten selectors.

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Route = MessageTest;

// The last outlet takes what matches nothing, so 1 foo has outlets 0 and 1 for matches and 2 for
// the rest. route strips the matched head and gives the remainder a new type: nothing left is a
// bang, one number an int or float, several a list, and a leading symbol becomes the selector.
// routepass keeps the head.
TEST_F(Route, MessagesLeaveTheOutletsOfEveryMatch) {
  // Numbers are compared as 32-bit floats at the head of a list, so 16777216. matches 16777217,
  // which rounds to it. A lone number must also agree in type: 1. does not match 1, though 1. 5
  // does.
  struct Case {
    const char *klass, *args;
    long inlet;
    const char *input;
    // One text per message in the order sent: outlet, selector, arguments. The order matters for
    // repeated matches: route foo foo bar answers from outlet 0 and then 1, messfilt list list
    // from outlet 1 and then 0.
    std::vector<std::string> heard;
  } cases[] = {
      {"route", "1 foo", 0, "1 2 3", {"0 list 2 3"}},
      {"route", "1 foo", 0, "foo bar", {"1 bar"}},
      {"route", "1 foo", 0, "2", {"2 int 2"}},
      {"route", "1 foo", 0, "1", {"0 bang"}},
      {"route", "1 foo", 0, "1 2", {"0 int 2"}},
      {"route", "1 foo", 0, "1 x y", {"0 x y"}},
      {"route", "1 foo", 0, "foo", {"1 bang"}},
      {"route", "1 foo", 0, "foo 7", {"1 int 7"}},
      {"route", "1 foo", 0, "foo 7 8", {"1 list 7 8"}},
      {"route", "1 foo", 0, "bar 7", {"2 bar 7"}},
      {"route", "1 foo", 0, "bang", {"2 bang"}},
      {"routepass", "1 foo", 0, "1 2 3", {"0 list 1 2 3"}},
      {"routepass", "1 foo", 0, "foo bar", {"1 foo bar"}},
      {"routepass", "1 foo", 0, "1", {"0 int 1"}},
      {"route", "int", 0, "42", {"0 int 42"}},
      {"route", "int", 0, "4.5", {"1 float 4.5"}},
      {"route", "float", 0, "4.5", {"0 float 4.5"}},
      {"route", "list", 0, "1 2", {"0 list 1 2"}},
      {"route", "list", 0, "1.5 2", {"0 list 1.5 2"}},
      {"route", "list", 0, "a 2", {"1 a 2"}},
      {"route", "1", 0, "1.", {"1 float 1."}},
      {"route", "1", 0, "1. 5", {"0 int 5"}},
      {"route", "16777217", 0, "16777216. 5", {"0 int 5"}},
      {"route", "0.1", 0, "0.1 5", {"0 int 5"}},
      {"route", "1.5", 0, "1.5", {"0 bang"}},
      {"route", "2.", 0, "2 5", {"0 int 5"}},
      {"route", "2.", 0, "2", {"1 int 2"}},
      {"route", "foo foo bar", 0, "foo 1", {"0 int 1", "1 int 1"}},
      {"route", "", 0, "0 9", {"0 int 9"}},
      {"route", "", 0, "bang", {"1 bang"}},
      {"route", "1 foo", 1, "5", {}},
      {"messfilt", "int foo", 0, "3", {"0 int 3"}},
      {"messfilt", "int foo", 0, "foo 1 2", {"1 list 1 2"}},
      {"messfilt", "int foo", 0, "foo", {"1 bang"}},
      {"messfilt", "int foo", 0, "foo x 2", {"1 x 2"}},
      {"messfilt", "int foo", 0, "2.5", {"2 float 2.5"}},
      {"messfilt", "list list", 0, "1 2", {"1 list 1 2", "0 list 1 2"}},
      {"messfilt", "bang", 0, "bang", {"0 bang"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.klass) + " " + c.args + " <- " + c.input);
    t_object *x = make(c.klass, c.args);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    p.send(c.inlet, c.input);
    // Comparing the whole vector also shows that no other outlet spoke; for the input to inlet 1
    // that means silence.
    EXPECT_EQ(p.take(), c.heard);
  }
}

// One object goes through all the steps, so each depends on the ones before. Inlet n replaces
// match value n - 1: after 7 in inlet 1, 7 1 leaves outlet 0 and 1 1 falls through to outlet 2. Of
// 9 8 the first atom is kept, and a bang in a right inlet stores the symbol bang as the value.
TEST_F(Route, RightInletsReplaceTheirMatchValue) {
  t_object *x = make("route", "1 foo");
  Probe p(x);
  struct Step {
    long inlet;
    const char *input;
    std::vector<std::string> heard;
  } steps[] = {
      {1, "7", {}},         {0, "7 1", {"0 int 1"}},  {0, "1 1", {"2 list 1 1"}}, {2, "bar", {}},
      {0, "bar 3", {"1 int 3"}}, {2, "9 8", {}},      {0, "9", {"1 bang"}},         {1, "bang", {}},
      {0, "bang", {"0 bang"}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(std::to_string(s.inlet) + " <- " + s.input);
    p.send(s.inlet, s.input);
    EXPECT_EQ(p.take(), s.heard);
  }
}

TEST_F(Route, MessfiltKeepsTenSelectors) {
  t_object *x = make("messfilt", "a b c d e f g h i j k l");
  ASSERT_NE(x, nullptr);
  // Twelve names are given and ten kept, a to j; the eleventh outlet is for rejected input.
  EXPECT_EQ(outlet_count(x), 11);
  Probe p(x);
  p.send(0, "j 1");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"9 int 1"}));
  // k lies past the tenth name, so it is no selector and the message passes whole, with k still in
  // front. The kept selector j was stripped from its message.
  p.send(0, "k 1");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"10 k 1"}));
}

TEST_F(Route, HelpAndHelpName) {
  t_object *x = make("route", "1 foo");
  t_object *pass = make("routepass", "1");
  char text[500] = "";
  // Inlet 2 belongs to the second match value, foo, since inlet 0 takes the input. Outlets have no
  // such offset: outlet 0 is the first match, 1, and outlet 2 comes after the last match.
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)2, text);
  EXPECT_STREQ(text, "Change Selector for Match foo");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, "Outputs if Input Matches 1");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)2, text);
  EXPECT_STREQ(text, "Input if Input Doesn't Match");
  object_method(x, gensym("helpname"), text);
  EXPECT_STREQ(text, "route");
  // The alias shares the class of route but must report its own name, so the object has to know
  // which name it was made with.
  object_method(pass, gensym("helpname"), text);
  EXPECT_STREQ(text, "routepass");
}

}  // namespace
}  // namespace zel::test
