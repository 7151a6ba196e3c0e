// The small state objects: abs, accum, bag, bangbang, change, int,
// stripnote and grab, in one table of inputs and what leaves the outlets.

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using StateObjects = MessageTest;

// State carries from step to step within a case, and the numbers depend on it. With accum at 0,
// the input -2.5 leaves as -3 but stays stored as -2.5: adding 4 gives 1.5, which leaves as 2. Had
// the rounded -3 been stored, the bang would give 1.
TEST_F(StateObjects, InputsAndOutputs) {
  struct Step {
    long inlet;
    const char *input;
    // Outputs in order of arrival, outlet number first, so bangbang with 3 outlets reads "2 bang",
    // "1 bang", "0 bang". An empty list demands silence.
    std::vector<std::string> heard;
  };
  struct Case {
    const char *cls, *args;
    std::vector<Step> steps;
  } cases[] = {
      {"abs", "0.", {{0, "-3", {"0 float 3."}}, {0, "-2.5", {"0 float 2.5"}}}},
      {"abs", "", {{0, "-3", {"0 int 3"}}, {0, "-2.7", {"0 int 2"}}}},
      {"accum", "0", {{0, "2.5", {"0 int 3"}}, {0, "-2.5", {"0 int -3"}}, {1, "4", {}}, {0, "bang", {"0 int 2"}}}},
      {"accum", "1.5", {{2, "2", {}}, {0, "bang", {"0 float 3."}}, {1, "0.25", {}}, {0, "bang", {"0 float 3.25"}}}},
      {"accum", "", {{0, "set 7", {}}, {2, "0.5", {}}, {0, "bang", {"0 int 4"}}}},
      {"bag", "", {{0, "1", {}}, {0, "bang", {}}, {1, "1", {}}, {0, "1", {}}, {0, "1", {}}, {0, "2", {}},
                   {0, "bang", {"0 int 2", "0 int 1"}}, {0, "length", {"0 int 2"}}, {0, "cut", {"0 int 1"}},
                   {1, "0", {}}, {0, "2", {}}, {0, "length", {"0 int 0"}}}},
      {"bag", "dup", {{1, "1", {}}, {0, "1", {}}, {0, "1", {}}, {0, "bang", {"0 int 1", "0 int 1"}},
                      {0, "clear", {}}, {0, "bang", {}}}},
      {"bangbang", "3", {{0, "foo", {"2 bang", "1 bang", "0 bang"}}}},
      {"b", "", {{0, "1", {"1 bang", "0 bang"}}}},
      {"change", "", {{0, "0", {}}, {0, "5", {"1 int 1", "0 int 5"}}, {0, "5", {}}, {0, "0", {"2 int 1", "0 int 0"}}}},
      {"change", "+", {{0, "1", {"1 int 1", "0 int 1"}}, {0, "3", {"0 int 1"}}, {0, "2", {}}}},
      {"change", "0 -", {{0, "2", {"1 int 1"}}, {0, "1", {"0 int -1"}}}},
      {"change", "0.5", {{0, "0.5", {}}, {0, "0.7", {"0 float 0.7"}}, {0, "set 3", {}}, {0, "3", {}}}},
      {"int", "", {{0, "3.9", {"0 int 3"}}, {1, "8", {}}, {0, "bang", {"0 int 8"}}}},
      {"i", "4", {{0, "bang", {"0 int 4"}}, {0, "set 6", {}}, {0, "bang", {"0 int 6"}}}},
      {"stripnote", "", {{0, "60", {}}, {1, "90", {}}, {0, "62", {"1 int 90", "0 int 62"}}, {1, "0", {}}, {0, "64", {}}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + c.args);
    t_object *x = make(c.cls, c.args);
    // ASSERT leaves the whole test, so a class that can't be created also stops the cases after
    // it.
    ASSERT_NE(x, nullptr);
    Probe &p = probe(x);
    for (const Step &s : c.steps) {
      SCOPED_TRACE(std::to_string(s.inlet) + " <- " + s.input);
      p.send(s.inlet, s.input);
      // take() also empties the record, so a step is compared with its own output alone.
      EXPECT_EQ(p.take(), s.heard);
    }
  }
}

// The count is held between bounds: 100 gives 40 outlets and 0 gives 2.
TEST_F(StateObjects, CreationLimitsAndRefusals) {
  EXPECT_EQ(outlet_count(make("bangbang", "100")), 40);
  EXPECT_EQ(outlet_count(make("bangbang", "0")), 2);
  // Drained first so that the count of one line below covers the failed creation alone.
  console_.take();
  EXPECT_EQ(make("accum", "foo"), nullptr);
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "accum: bad input arg");
  // Without a name grab adds one outlet to the count, through which it sends: 3 gives 4. With a
  // name that outlet is absent, so 2 stays 2, and a count of -1 ends at 0.
  EXPECT_EQ(outlet_count(make("grab", "3")), 4);
  EXPECT_EQ(outlet_count(make("grab", "2 name")), 2);
  EXPECT_EQ(outlet_count(make("grab", "-1 name")), 0);
}

TEST_F(StateObjects, SendByNameFromBagAndInt) {
  t_object *target = make("int");
  Probe &t = probe(target);
  // Binding by hand makes the int reachable by name. The symbol outlives this test, so the binding
  // is cleared at the end, before it could point to a freed object.
  gensym("state_target")->s_thing = target;
  t_object *bag = make("bag");
  t_object *i = make("int", "5");
  Probe &b = probe(bag);
  Probe &n = probe(i);
  b.send(1, "1");
  b.send(0, "3");
  b.send(0, "4");
  // With a name alone the bag sends its contents, newest first, and the target int echoes them.
  // With "length" behind the name, the answer 2 goes to the target instead of the bag's outlet.
  b.send(0, "send state_target");
  EXPECT_EQ(t.take(), (std::vector<std::string>{"0 int 4", "0 int 3"}));
  b.send(0, "send state_target length");
  EXPECT_EQ(t.take(), (std::vector<std::string>{"0 int 2"}));
  n.send(0, "send state_target 9");
  EXPECT_EQ(t.take(), (std::vector<std::string>{"0 int 9"}));
  // The 9 sent by name has also replaced the stored 5. As take() returns the banged 9 only, the
  // send itself left nothing at the int's own outlet.
  n.send(0, "bang");
  EXPECT_EQ(n.take(), (std::vector<std::string>{"0 int 9"}));
  console_.take();
  b.send(0, "send 3");
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "missing or incorrect arguments to send");
  // Nothing is bound to this name, and no output is compared: the step just has to return.
  b.send(0, "send nobody_has_this");
  gensym("state_target")->s_thing = nullptr;
}

TEST_F(StateObjects, GrabTakesTheOutputOfWhatItSendsTo) {
  // Without a name: through the grab outlet into an int.
  t_object *g = make("grab");
  t_object *target = make("int", "7");
  Probe &tp = probe(target);
  ASSERT_EQ(outlet_add(outlet_nth(g, 1), target), 0);
  Probe &gp = probe(g);
  gp.send(0, "bang");
  // The probe's own recorder on the grab outlet is grabbed too (it has no
  // outlets to stand in for).
  EXPECT_EQ(gp.take(), (std::vector<std::string>{"1 bang", "0 int 7"}));
  EXPECT_TRUE(tp.take().empty()) << "the int's own cords are bypassed";
  outlet_rm(outlet_nth(g, 1), target);

  // With a name bound to receives: the objects after them answer to grab.
  t_object *r = make("receive", "grabbed");
  t_object *after = make("int", "11");
  Probe &ap = probe(after);
  ASSERT_EQ(outlet_add(outlet_nth(r, 0), after), 0);
  t_object *named = make("grab", "1 grabbed");
  Probe &np = probe(named);
  // The bang reaches the int through the receive, and its 11 comes out of grab's single outlet
  // while the int's own probe hears nothing.
  np.send(0, "bang");
  EXPECT_EQ(np.take(), (std::vector<std::string>{"0 int 11"}));
  EXPECT_TRUE(ap.take().empty());
  outlet_rm(outlet_nth(r, 0), after);
}

}  // namespace
}  // namespace zel::test
