// gate and switch: the open path is a retargeted kernel inlet; opening by
// number, "next", "bang", editor connections ("set", dictionaries) and the
// "connectionschanged" notice.

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Gate = MessageTest;

// A client that counts the notices it hears.
struct Listener {
  t_object ob;
  long changes;
};
void *listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == gensym("connectionschanged")) ++x->changes;
  return nullptr;
}
Listener *newListener(t_object *watched) {
  static t_class *c = [] {
    t_class *k = class_new("messagetest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(listenerNotify)), "notify",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *l = static_cast<Listener *>(object_alloc(c));
  object_attach_byptr_register(l, watched, gensym("box"));
  return l;
}

struct Step {
  long inlet;
  const char *message;
  std::vector<std::string> heard;
};

void run(Probe &p, const std::vector<Step> &steps) {
  for (const Step &s : steps) {
    SCOPED_TRACE(std::to_string(s.inlet) + " <- " + s.message);
    p.send(s.inlet, s.message);
    EXPECT_EQ(p.take(), s.heard);
  }
}

TEST_F(Gate, ControlNumbersChooseTheOutlet) {
  t_object *x = make("gate", "2");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 2);
  Probe p(x);
  run(p, {{1, "9", {}},
          {0, "5", {}},
          {1, "9", {"1 int 9"}},
          {1, "foo 1", {"1 foo 1"}},
          {0, "-3", {}},
          {1, "9", {"0 int 9"}},
          {0, "0", {}},
          {1, "9", {}},
          {0, "bang", {"0 int 0"}},
          {0, "1.9", {}},
          {0, "bang", {"0 int 1"}}});
}

TEST_F(Gate, CountsAndInitialPaths) {
  struct Case {
    const char *args;
    long outlets;
    long open;
  } cases[] = {{"", 1, 0}, {"1", 1, 0}, {"3 2", 3, 2}, {"3 7", 3, 3}, {"3 -1", 3, 0}, {"500", 100, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_object *x = make("gate", c.args);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(outlet_count(x), c.outlets);
    Probe p(x);
    p.send(0, "bang");
    EXPECT_EQ(p.take(), (std::vector<std::string>{"0 int " + std::to_string(c.open)}));
  }
}

TEST_F(Gate, NextWrapsToTheFirstOutlet) {
  t_object *x = make("gate", "3 3");
  Probe p(x);
  run(p, {{0, "next", {}}, {0, "bang", {"0 int 1"}}, {0, "next", {}}, {0, "bang", {"0 int 2"}}, {0, "0", {}},
          {0, "next", {}}, {0, "bang", {"0 int 1"}}});
}

TEST_F(Gate, AClosedPathReachesNoMethodOfTheObject) {
  t_object *x = make("gate", "2");
  Probe p(x);
  // Messages the gate itself would answer ("bang", "next", an integer)
  // entering the closed data path change nothing.
  run(p, {{1, "next", {}}, {1, "2", {}}, {1, "bang", {}}, {0, "bang", {"0 int 0"}}});
}

TEST_F(Gate, SetOpensFromAnEditorConnection) {
  t_object *x = make("gate", "3");
  Probe p(x);
  run(p, {{0, "set 0 1", {}},
          {0, "bang", {"0 int 0"}},
          {0, "set 0 1 1.", {}},
          {0, "bang", {"0 int 2"}},
          {0, "set 1 0 1.", {}},
          {0, "bang", {"0 int 2"}},
          {0, "set 0 5 1.", {}},
          {0, "bang", {"0 int 2"}},
          {0, "set 0 0 0.", {}},
          {0, "bang", {"0 int 0"}},
          {0, "set 0 2 1.", {}},
          {0, "set 0 -1 1.", {}},
          {0, "bang", {"0 int 0"}}});
}

TEST_F(Gate, ConnectionsDictionaryRestoresThePath) {
  for (const char *klass : {"gate", "switch"}) {
    SCOPED_TRACE(klass);
    t_object *x = make(klass, "3 2");
    t_object *y = make(klass, "3");
    ASSERT_TRUE(x && y);
    t_dictionary *d = dictionary_new();
    object_method(x, gensym("getconnections"), d);
    t_atom_long ins = 0, outs = 0;
    dictionary_getlong(d, gensym("numins"), &ins);
    dictionary_getlong(d, gensym("numouts"), &outs);
    EXPECT_EQ(std::string(klass) == "gate" ? outs : ins, 3);
    EXPECT_EQ(std::string(klass) == "gate" ? ins : outs, 1);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("connections")));
    object_method(y, gensym("setdictionary"), d);
    Probe p(y);
    p.send(0, "bang");
    EXPECT_EQ(p.take(), (std::vector<std::string>{"0 int 2"}));
    t_dictionary *closed = dictionary_new();
    object_method(make(klass, "3"), gensym("getconnections"), closed);
    EXPECT_FALSE(dictionary_hasentry(closed, gensym("connections")));
    object_method(y, gensym("setdictionary"), closed);
    p.send(0, "bang");
    EXPECT_EQ(p.take(), (std::vector<std::string>{"0 int 0"}));
    freeobject(reinterpret_cast<t_object *>(d));
    freeobject(reinterpret_cast<t_object *>(closed));
  }
}

TEST_F(Gate, SwitchPassesTheOpenInlet) {
  t_object *x = make("switch", "1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 3) << "control and two data inlets";
  Probe p(x);
  run(p, {{1, "4", {}},
          {2, "5", {}},
          {0, "-2", {}},
          {2, "5", {"0 int 5"}},
          {1, "4", {}},
          {0, "1", {}},
          {1, "a b", {"0 a b"}},
          {2, "5", {}},
          {0, "9", {}},
          {0, "bang", {"0 int 2"}},
          {0, "next", {}},
          {0, "bang", {"0 int 1"}},
          {0, "0", {}},
          {0, "next", {}},
          {0, "bang", {"0 int 1"}},
          {0, "set 1 0 1.", {}},
          {0, "bang", {"0 int 2"}},
          {0, "set 1 1 1.", {}},
          {0, "bang", {"0 int 2"}},
          {0, "set 0 0 0.", {}},
          {0, "bang", {"0 int 0"}}});
}

TEST_F(Gate, ClientsHearConnectionsChanged) {
  t_object *gate = make("gate", "2");
  t_object *sw = make("switch", "2");
  Listener *g = newListener(gate);
  Listener *s = newListener(sw);
  Probe pg(gate), ps(sw);
  pg.send(0, "1");
  pg.send(0, "1");
  EXPECT_EQ(g->changes, 2) << "a gate tells every time";
  ps.send(0, "1");
  ps.send(0, "1");
  EXPECT_EQ(s->changes, 1) << "a switch only when the path changed";
  pg.send(0, "next");
  ps.send(0, "next");
  EXPECT_EQ(g->changes, 3);
  EXPECT_EQ(s->changes, 2);
  pg.send(0, "set 0 0 1.");
  ps.send(0, "set 0 0 0.");
  EXPECT_EQ(g->changes, 3) << "editor connections are not told";
  EXPECT_EQ(s->changes, 2);
  object_detach_byptr(g, gate);
  object_detach_byptr(s, sw);
  freeobject(&g->ob);
  freeobject(&s->ob);
}

TEST_F(Gate, Help) {
  t_object *x = make("gate", "2 2");
  char text[500] = "";
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)1, text);
  EXPECT_STREQ(text, "Gate Output 2 (Currently Open)");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, "Gate Output 1 (Currently Closed)");
  t_object *s = make("switch", "2 1");
  object_method(s, gensym("assist"), nullptr, (void *)1, (void *)1, text);
  EXPECT_STREQ(text, "Switch Input 1 (Currently Open)");
  char cold = 0;
  object_method(x, gensym("inletinfo"), nullptr, (void *)0, &cold);
  EXPECT_EQ(cold, 1);
  object_method(x, gensym("inletinfo"), nullptr, (void *)1, &cold);
  EXPECT_EQ(cold, 0);
}

}  // namespace
}  // namespace zel::test
