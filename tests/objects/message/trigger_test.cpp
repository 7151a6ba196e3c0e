// trigger: every outlet fires, rightmost first, each converting the input
// to its argument's kind; outlet types and help texts.

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Trigger = MessageTest;

// The object header comes first and alone, since the class needs no state of its own.
struct Bang {
  t_object ob;
};
void *bangOnly(Bang *) { return nullptr; }

// A receiver that understands "bang" alone: a typed outlet of another type
// cannot be connected to it, an untyped one can.
t_object *bangReceiver() {
  // The static local registers the class once, however often a receiver is requested.
  static t_class *c = [] {
    t_class *k = class_new("messagetest_bangonly", nullptr, nullptr, sizeof(Bang), nullptr, 0);
    // The step through void (*)() lets the handler's differing signature be cast to method without
    // a function-type warning.
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(bangOnly)), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// Converted values can be empty or constant. An s entry turns a number into the empty symbol,
// hence "0 " with nothing behind it, and "1 2" gets that symbol as its selector, hence two blanks.
// The entries 3, 2.5 and bar ignore the input's value, #1 passes the input as it came, and no
// arguments at all give two outlets.
TEST_F(Trigger, EachEntryConvertsTheInputRightToLeft) {
  struct Case {
    const char *args, *input;
    std::vector<std::string> heard;
  } cases[] = {
      {"b i", "5", {"1 int 5", "0 bang"}},
      {"s", "5", {"0 "}},
      {"s", "2.5", {"0 "}},
      {"s", "foo 1", {"0 foo 1"}},
      {"s", "1 2", {"0  1 2"}},
      {"s", "bang", {"0 bang"}},
      {"l", "foo 1 2", {"0 foo 1 2"}},
      {"l", "1 2", {"0 list 1 2"}},
      {"l", "7", {"0 int 7"}},
      {"l", "bang", {"0 bang"}},
      {"i", "foo", {"0 int 0"}},
      {"i f", "2.7", {"1 float 2.7", "0 int 2"}},
      {"f", "1 2", {"0 float 1."}},
      {"foo", "1", {"0 foo"}},
      {"3 2.5 bar", "bang", {"2 bar", "1 float 2.5", "0 int 3"}},
      {"#1", "4", {"0 int 4"}},
      {"#1", "hello 1", {"0 hello 1"}},
      {"", "5", {"1 int 5", "0 int 5"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.args) + " <- " + c.input);
    t_object *x = make("trigger", c.args);
    ASSERT_NE(x, nullptr);
    Probe &p = probe(x);
    p.send(0, c.input);
    EXPECT_EQ(p.take(), c.heard);
  }
}

TEST_F(Trigger, AnEmptyListSendsNothing) {
  t_object *x = make("t", "b");
  Probe &p = probe(x);
  // A list selector with no atoms. Even the b entry, which bangs for a number, stays silent here.
  typedmess(x, gensym("list"), 0, nullptr);
  EXPECT_TRUE(p.take().empty());
}

TEST_F(Trigger, OutletsAreTypedByTheirKind) {
  struct Case {
    const char *args;
    bool bangOnlyConnects;
  } cases[] = {{"foo", false}, {"getstate", true}, {"i", false}, {"l", true}, {"b", true}, {"", true}};
  // One receiver serves for the whole table, because outlet_canadd is only asked and no cord is
  // made. Note that no arguments give an outlet that accepts it, while an explicit i does not.
  t_object *r = bangReceiver();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_object *x = make("trigger", c.args);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(outlet_canadd(outlet_nth(x, 0), r) != 0, c.bangOnlyConnects);
  }
  // It was allocated directly and not through make(), so the test frees it itself.
  freeobject(r);
}

TEST_F(Trigger, AnArgumentThatIsNoNumberNorSymbolGetsNoOutlet) {
  t_object *other = make("trigger", "i");
  t_atom args[3];
  atom_setsym(&args[0], gensym("b"));
  // An object atom can't be written as argument text, so the atoms are built by hand and passed to
  // object_new_typed.
  atom_setobj(&args[1], other);
  atom_setsym(&args[2], gensym("i"));
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("trigger"), 3, args));
  ASSERT_NE(x, nullptr);
  // The object bypassed make(), so it is handed to the fixture's list of owned objects here.
  owned_.push_back(x);
  // The skipped argument leaves no gap: i, the third argument, becomes outlet 1.
  EXPECT_EQ(outlet_count(x), 2);
  Probe &p = probe(x);
  p.send(0, "6");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"1 int 6", "0 bang"}));
}

TEST_F(Trigger, OutletHelpCountsOrderFromTheRight) {
  t_object *x = make("trigger", "b i 7 2.5 foo l s #1 f");
  const char *expected[] = {"Output Order 9 (bang)",     "Output Order 8 (int)",   "Output Order 7 (7)",
                            "Output Order 6 (2.500000)", "Output Order 5 (foo)",   "Output Order 4 (list)",
                            "Output Order 3 (symbol)",   "Output Order 2 (anything)", "Output Order 1 (float)"};
  // The order number is 9 minus the outlet index, so outlet 0 is ninth and outlet 8 fires first.
  // The buffer is cleared on each pass so that a call that writes nothing can't match the previous
  // text.
  for (long k = 0; k < 9; ++k) {
    char text[500] = "";
    object_method(x, gensym("assist"), nullptr, (void *)2, (void *)k, text);
    EXPECT_STREQ(text, expected[k]);
  }
  char text[500] = "";
  // The first number chooses the side: 2 asked for outlets above, 1 asks for the inlet.
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, "Message to be Fanned to Multiple Outputs");
}

}  // namespace
}  // namespace zel::test
