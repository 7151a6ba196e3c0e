// The legacy float-value and swap objects, made through "#N".

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using LegacyFloat = MessageTest;
using Swap = MessageTest;

TEST_F(LegacyFloat, StoresAndSendsItsValue) {
  struct Case {
    const char *name, *args;
    std::vector<std::pair<long, const char *>> inputs;
    std::vector<std::string> heard;
  } cases[] = {
      {"f", "", {{0, "bang"}}, {"0 float 0."}},
      {"float", "2.5", {{0, "bang"}}, {"0 float 2.5"}},
      {"f", "", {{0, "3"}, {0, "bang"}}, {"0 float 3.", "0 float 3."}},
      {"f", "", {{0, "1.25"}}, {"0 float 1.25"}},
      {"f", "", {{1, "7.5"}, {0, "bang"}}, {"0 float 7.5"}},
      {"f", "", {{0, "set 4.5"}, {0, "bang"}}, {"0 float 4.5"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    t_object *x = legacy(c.name, c.args);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    for (auto &[inlet, text] : c.inputs) p.send(inlet, text);
    EXPECT_EQ(p.take(), c.heard);
  }
}

TEST_F(LegacyFloat, SendGoesThroughSinglePrecisionToTheBoundObject) {
  t_object *x = legacy("f", "1.5");
  t_object *receiver = legacy("f");
  ASSERT_TRUE(x && receiver);
  Probe heard(receiver);
  Probe p(x);
  gensym("floattest_receiver")->s_thing = receiver;
  p.send(0, "send floattest_receiver 16777217");
  ASSERT_EQ(heard.heard().size(), 1u);
  EXPECT_EQ(atom_getfloat(&heard.heard()[0].atoms[0]), 16777216.0);
  heard.take();
  p.send(0, "bang");
  ASSERT_EQ(p.heard().size(), 1u);
  EXPECT_EQ(atom_getfloat(&p.heard()[0].atoms[0]), 16777216.0) << "the value is stored";
  p.send(0, "send floattest_receiver");
  EXPECT_EQ(heard.take(), (std::vector<std::string>{"0 float 1.67772e+07"}));
  gensym("floattest_receiver")->s_thing = nullptr;
  p.send(0, "send floattest_unbound 3");
  p.take();
  p.send(0, "bang");
  EXPECT_EQ(atom_getfloat(&p.heard()[0].atoms[0]), 16777216.0) << "nothing happens for an unbound name";
  console_.take();
  p.send(0, "send 5");
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(lines[0].source, x);
  EXPECT_EQ(lines[0].text, "missing or incorrect arguments to send");
}

TEST_F(Swap, TheRightOutletFirstCarriesWhatCameInAtTheLeft) {
  struct Case {
    const char *name, *args;
    std::vector<std::pair<long, const char *>> inputs;
    std::vector<std::string> heard;
  } cases[] = {
      {"swap", "5", {{0, "2"}}, {"1 int 2", "0 int 5"}},
      {"fswap", "5", {{0, "2"}}, {"1 float 2.", "0 int 5"}},
      {"swap", "2.5", {{0, "7.9"}}, {"1 int 7", "0 float 2.5"}},
      {"fswap", "2.5", {{0, "7.9"}}, {"1 float 7.9", "0 float 2.5"}},
      {"swap", "", {{1, "3"}, {0, "bang"}}, {"1 int 0", "0 int 3"}},
      {"swap", "1.5", {{1, "4.25"}, {0, "1"}}, {"1 int 1", "0 float 4.25"}},
      {"swap", "foo", {{0, "1"}}, {"1 int 1", "0 int 0"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    t_object *x = legacy(c.name, c.args);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    for (auto &[inlet, text] : c.inputs) p.send(inlet, text);
    EXPECT_EQ(p.take(), c.heard);
  }
}

TEST_F(Swap, TooManyArgumentsWarnAndTheFirstCounts) {
  console_.take();
  t_object *x = legacy("swap", "1 2");
  ASSERT_NE(x, nullptr);
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_warning);
  EXPECT_EQ(lines[0].text, "swap: too many arguments");
  Probe p(x);
  p.send(0, "9");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"1 int 9", "0 int 1"}));
}

}  // namespace
}  // namespace zel::test
