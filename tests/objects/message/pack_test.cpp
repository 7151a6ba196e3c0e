// pack and unpack: slots typed by their arguments, hot and cold inlets,
// "set", "nth", "send" and "preset"; elements sent from the last to the first.

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Pack = MessageTest;
using Unpack = MessageTest;

struct Step {
  long inlet;
  const char *message;
  std::vector<std::string> heard;
};

struct Case {
  const char *args;
  std::vector<Step> steps;
};

void runCases(MessageTest *, const char *klass, const std::vector<Case> &cases,
              const std::function<t_object *(const char *, const char *)> &make) {
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(klass) + " " + c.args);
    t_object *x = make(klass, c.args);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    for (const Step &s : c.steps) {
      SCOPED_TRACE(std::to_string(s.inlet) + " <- " + s.message);
      p.send(s.inlet, s.message);
      EXPECT_EQ(p.take(), s.heard);
    }
  }
}

TEST_F(Pack, SlotsKeepTheirTypesAndOnlyTheLeftInletSends) {
  std::vector<Case> cases = {
      {"0 0.5 s", {{0, "bang", {"0 list 0 0.5 s"}}}},
      {"0 0", {{0, "2.7", {"0 list 2 0"}}, {1, "3.9", {}}, {0, "bang", {"0 list 2 3"}}}},
      {"f f", {{0, "4", {"0 list 4. 0."}}, {1, "foo", {}}, {0, "bang", {"0 list 4. 0."}}}},
      {"0 0 0", {{0, "set 1 2", {}}, {0, "bang", {"0 list 1 2 0"}}}},
      {"0 0 0", {{1, "5 6", {}}, {0, "bang", {"0 list 0 5 6"}}}},
      {"0 0 0", {{1, "bang", {}}, {2, "7", {}}, {0, "1 2", {"0 list 1 2 7"}}}},
      {"foo 1", {{0, "bang", {"0 foo 1"}}, {1, "9", {}}, {0, "bar", {"0 bar 9"}}}},
      {"0 s", {{1, "symbol hey", {}}, {0, "3", {"0 list 3 hey"}}, {1, "4", {}}, {0, "bang", {"0 list 3 "}}}},
      {"0 0 0", {{0, "go 8 9", {"0 list 0 8 9"}}}},
      {"s 0 0", {{0, "go 8 9", {"0 go 8 9"}}}},
      {"0 0 0", {{1, "go 8 9", {}}, {0, "bang", {"0 list 0 0 8"}}}},
      {"", {{1, "3", {}}, {0, "1", {"0 list 1 3"}}}},
      {"1 2.5 s", {{0, "nth 0", {}}, {0, "nth 4", {}}, {0, "nth 1", {"0 int 1"}}, {0, "nth 2", {"0 float 2.5"}},
                   {0, "nth 3", {"0 s"}}}},
  };
  runCases(this, "pack", cases, [this](const char *k, const char *a) { return make(k, a); });
}

TEST_F(Pack, SendGoesToTheBoundObjectOrNowhere) {
  t_object *x = make("pack", "1 2");
  t_object *target = make("pack", "0 0");
  ASSERT_TRUE(x && target);
  Probe heard(target);
  Probe p(x);
  p.send(0, "send packtest_unbound");
  EXPECT_TRUE(heard.take().empty());
  gensym("packtest_target")->s_thing = target;
  p.send(0, "send packtest_target");
  EXPECT_EQ(heard.take(), (std::vector<std::string>{"0 list 1 2"}));
  p.send(1, "send packtest_target");
  EXPECT_TRUE(heard.take().empty()) << "ignored in a right inlet";
  gensym("packtest_target")->s_thing = nullptr;
  EXPECT_TRUE(p.take().empty());
  console_.take();
  p.send(0, "send 5");
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(lines[0].source, x);
  EXPECT_EQ(lines[0].text, "missing or incorrect arguments to send");
}

TEST_F(Pack, PresetEntryHoldsEverySlotAndNothingWithoutABuffer) {
  std::string args;
  for (int i = 0; i < 200; ++i) args += std::to_string(i) + " ";
  t_object *x = make("pack", args);
  ASSERT_NE(x, nullptr);
  object_method(x, gensym("preset"));  // no preset being stored: nothing to write to
  t_binbuf *buffer = binbuf_new();
  // What a preset box storing a slot does: the buffer is the thing of "_preset".
  gensym("_preset")->s_thing = reinterpret_cast<t_object *>(buffer);
  object_method(x, gensym("preset"));
  gensym("_preset")->s_thing = nullptr;
  std::vector<t_atom> atoms;
  t_atom_long type = 0, value = 0;
  t_atom a;
  while (binbuf_getatom(buffer, &type, &value, &a) == 0) atoms.push_back(a);
  ASSERT_EQ(atoms.size(), 204u) << "object, class, list, 200 slots and the semicolon";
  EXPECT_EQ(atoms[0].a_type, atomtype_obj);
  EXPECT_EQ(atom_getobj(&atoms[0]), x);
  EXPECT_EQ(atomText(atoms[1]), "pack");
  EXPECT_EQ(atomText(atoms[2]), "list");
  EXPECT_EQ(atomText(atoms[3]), "0");
  EXPECT_EQ(atomText(atoms[202]), "199");
  EXPECT_EQ(atoms[203].a_type, atomtype_semi);
  freeobject(reinterpret_cast<t_object *>(buffer));
}

TEST_F(Pack, HelpNamesEachSlotsType) {
  t_object *x = make("pack", "1 2.5 s");
  char text[500] = "";
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, "int to be Element 1 In List, Causes Output");
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)2, text);
  EXPECT_STREQ(text, "symbol to be Element 3 In List");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, "Combined list from Inputs");
}

TEST_F(Unpack, ElementsLeaveFromTheLastToTheFirst) {
  std::vector<Case> cases = {
      {"0 0", {{0, "1 2 3", {"1 int 2", "0 int 1"}}, {0, "bang", {"1 int 2", "0 int 1"}}}},
      {"0 0", {{0, "1", {"0 int 1"}}, {0, "bang", {"1 int 0", "0 int 1"}}}},
      {"0 0", {{0, "foo 1", {"1 int 1", "0 int 0"}}}},
      {"0 0", {{0, "2.9 3.9", {"1 int 3", "0 int 2"}}}},
      {"f s 0", {{0, "1 hey 2.5", {"2 int 2", "1 hey", "0 float 1."}}, {0, "x", {"0 float 0."}}}},
      {"s s", {{0, "1 2.5", {"1 float 2.5", "0 int 1"}}}},
      {"", {{0, "5 6 7", {"1 int 6", "0 int 5"}}}},
  };
  runCases(this, "unpack", cases, [this](const char *k, const char *a) { return make(k, a); });
  runCases(this, "unpack", {cases[0]}, [this](const char *k, const char *a) { return legacy(k, a); });
}

}  // namespace
}  // namespace zel::test
