// select: the first matching value bangs its outlet; numbers by truncation
// or as floats ("matchfloat", "fuzzy"); the loose values of a select made
// without atoms; reject forms; the "fuzzy" and "exact" attributes.

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Select = MessageTest;

// The inputs are pairs of inlet and message, all sent to one object before its output is read
// once, so heard is the joined output of the whole series. Inputs to right inlets add nothing to
// it.
struct Case {
  const char *args;
  std::vector<std::pair<long, const char *>> inputs;
  std::vector<std::string> heard;
};

// An int value truncates the input, so 1.7 matches 1, while the float value 1.5 rejects 1 and 1.2.
// matchfloat turns truncation off. With fuzzy 0.5 the input 1.7 matches 1 although they differ by
// 0.7, so the tolerance is no plain absolute difference. Equal values bang the first outlet alone:
// 1 2 2 answers 2 from outlet 1.
TEST_F(Select, InputsMatchOrLeaveTheRejectOutlet) {
  // Without arguments the second atom of a list sets the value before the first is compared: 3 3
  // bangs at once, while 3 5 rejects 3 and leaves 5 to match next. With arguments that second atom
  // is ignored.
  Case cases[] = {
      {"1", {{0, "1.7"}}, {"0 bang"}},
      {"1 @matchfloat 1", {{0, "1.7"}}, {"1 float 1.7"}},
      {"1 @matchfloat 1 @fuzzy 0.5", {{0, "1.7"}}, {"0 bang"}},
      {"1 @matchfloat 1 @fuzzy 0.1", {{0, "1.7"}}, {"1 float 1.7"}},
      {"1 @matchfloat 1", {{0, "1"}}, {"0 bang"}},
      {"1.5", {{0, "1"}}, {"1 int 1"}},
      {"1.5", {{0, "1.5"}}, {"0 bang"}},
      {"1.5", {{0, "1.2"}}, {"1 float 1.2"}},
      {"1 2 2", {{0, "2"}}, {"1 bang"}},
      {"foo 3", {{0, "foo"}, {0, "3"}, {0, "bar"}}, {"0 bang", "1 bang", "2 bar"}},
      {"foo", {{0, "bang"}}, {"1 symbol bang"}},
      {"bang", {{0, "bang"}}, {"0 bang"}},
      {"foo", {{0, "symbol foo"}, {0, "symbol x"}}, {"0 bang", "1 symbol x"}},
      {"foo", {{0, "bar 1 2"}}, {"1 bar 1 2"}},
      {"3", {{0, "3 9"}, {0, "foo 9"}}, {"0 bang", "1 foo 9"}},
      {"", {{0, "3 5"}, {0, "5"}}, {"1 int 3", "0 bang"}},
      {"", {{0, "3 3"}}, {"0 bang"}},
      {"1", {{0, "3 5"}}, {"1 int 3"}},
      {"1 2", {{1, "7"}, {0, "7"}, {2, "x"}, {0, "x"}, {0, "9"}}, {"0 bang", "1 bang", "2 int 9"}},
      {"1", {{1, "2"}, {0, "2.5"}}, {"0 bang"}},
      {"1", {{1, "2.9"}, {0, "2"}}, {"0 bang"}},
      {"1", {{0, "in1 4"}, {0, "4"}}, {"0 bang"}},
      {"1", {{1, "1 2"}, {0, "1"}}, {"0 bang"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_object *x = make("select", c.args);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    // The order of sending matters, as a right inlet changes the value that later inputs are
    // tested against.
    for (auto &[inlet, text] : c.inputs) p.send(inlet, text);
    EXPECT_EQ(p.take(), c.heard);
  }
}

// The output follows the order of the inputs, not of the arguments: foo is sent first and answers
// from outlet 1.
TEST_F(Select, SelMakesTheSameObject) {
  t_object *x = legacy("sel", "4 foo");
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(object_classname(x)->s_name, "select");
  Probe p(x);
  p.send(0, "foo");
  p.send(0, "4");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"1 bang", "0 bang"}));
}

TEST_F(Select, FuzzyTakesNumbersAndEpsilonOnly) {
  t_object *x = make("select", "0.1 @matchfloat 1");
  ASSERT_NE(x, nullptr);
  Probe p(x);
  t_atom a;
  // The symbol epsilon is taken in place of a number. It must accept a difference of 0.00000001,
  // the gap between the value 0.1 and the input used throughout this test.
  atom_setsym(&a, gensym("epsilon"));
  EXPECT_EQ(object_attr_setvalueof(x, gensym("fuzzy"), 1, &a), KERR_NONE);
  p.send(0, "0.10000001");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"0 bang"}));
  atom_setsym(&a, gensym("nonsense"));
  // A refused value must leave both the attribute and the tolerance in use untouched, so the
  // setter has to check before it stores. An empty value is refused as well.
  EXPECT_NE(object_attr_setvalueof(x, gensym("fuzzy"), 1, &a), KERR_NONE);
  EXPECT_EQ(object_attr_getsym(x, gensym("fuzzy")), gensym("epsilon")) << "the old value stays";
  p.send(0, "0.10000001");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"0 bang"})) << "and so does the tolerance";
  EXPECT_NE(object_attr_setvalueof(x, gensym("fuzzy"), 0, nullptr), KERR_NONE);
  // With a tolerance of 0 the same input is rejected. The text below says 0.1 because the probe
  // prints fewer digits, not because the number was changed.
  atom_setfloat(&a, 0.0);
  EXPECT_EQ(object_attr_setvalueof(x, gensym("fuzzy"), 1, &a), KERR_NONE);
  p.send(0, "0.10000001");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"1 float 0.1"}));
}

// Both names reach one setting, so a write through either is seen through the other. The input in
// between shows that writing exact changes the matching too and not just the value read back.
TEST_F(Select, ExactReadsAndWritesMatchfloat) {
  t_object *x = make("select", "1");
  ASSERT_NE(x, nullptr);
  Probe p(x);
  EXPECT_EQ(object_attr_getlong(x, gensym("exact")), 0);
  object_attr_setlong(x, gensym("exact"), 1);
  EXPECT_EQ(object_attr_getlong(x, gensym("matchfloat")), 1);
  p.send(0, "1.7");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"1 float 1.7"}));
  object_attr_setlong(x, gensym("matchfloat"), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("exact")), 0);
}

TEST_F(Select, Help) {
  t_object *x = make("select", "foo 2");
  char text[500] = "";
  // Inlet numbers are one ahead of the values, because inlet 0 takes the input: inlet 1 sets foo,
  // whereas outlet 1 reports on 2.
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)1, text);
  EXPECT_STREQ(text, "Set Value (foo) to Match");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)1, text);
  EXPECT_STREQ(text, "bang if Input Matches 2");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)2, text);
  EXPECT_STREQ(text, "Input if Input Doesn't Match");
}

}  // namespace
}  // namespace zel::test
