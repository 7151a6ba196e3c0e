// pack and unpack: slots typed by their arguments, hot and cold inlets,
// "set", "nth", "send" and "preset"; elements sent from the last to the first.

#include "tests/objects/message/message_testing.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"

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

// An unpack whose outlets feed the inlets of a pack, driven from a kernel
// outlet: each value reaches its slot inside the delivery of the list,
// through the typed outlets' road into the pack's proxies, and the pack
// sends once, when its first slot is filled last.
TEST_F(Pack, ValuesFromAnUnpackFillTheirSlotsInsideOneDelivery) {
  struct Row {
    const char *args;
    const char *list;
    std::vector<std::string> heard;
  };
  std::vector<Row> rows = {
      {"f 0 s f", "1.5 2 hey 3.5", {"0 list 1.5 2 hey 3.5"}},
      {"f 0 s f", "1 2.5 3 4", {"0 list 1. 2  4."}},
      {"0 0", "7 8 9", {"0 list 7 8"}},
      {"s 0", "foo 5", {"0 foo 5"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.args) + " <- " + r.list);
    t_object *pack = make("pack", r.args);
    t_object *unpack = make("unpack", r.args);
    ASSERT_TRUE(pack && unpack);
    for (long k = 0; k < inlet_count(pack); ++k)
      ASSERT_EQ(outlet_add(outlet_nth(unpack, k), k == 0 ? static_cast<void *>(pack) : inlet_nth(pack, k)), 0);
    Probe heard(pack);
    void *head = outlet_new(nullptr, nullptr);
    ASSERT_EQ(outlet_add(head, unpack), 0);
    sendText(head, r.list);
    EXPECT_EQ(heard.take(), r.heard);
    freeobject(static_cast<t_object *>(head));
  }
}

// Another object's proxy call under way on the thread when a value reaches
// a pack's leftmost inlet: that proxy's number (which its owner asked for
// first) is not the pack's inlet, so the value fills the first slot and the
// pack sends.
struct Forwarder {
  t_object ob;
  t_object *to;
  t_atom_long inlet;
};
void *forwarderInt(Forwarder *x, t_atom_long v) {
  x->inlet = proxy_getinlet(&x->ob);
  t_atom a;
  atom_setlong(&a, v);
  typedmess(x->to, gensym("int"), 1, &a);
  return nullptr;
}

TEST_F(Pack, AnotherOwnersProxyCallLeavesTheValueInTheFirstSlot) {
  static t_class *forwarders = [] {
    t_class *c = class_new("packtest_forwarder", nullptr, nullptr, sizeof(Forwarder), nullptr, 0);
    class_addmethod(c, asMethod(forwarderInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  t_object *pack = make("pack", "0 0 0 0");
  ASSERT_NE(pack, nullptr);
  Probe heard(pack);
  heard.send(3, "9");  // the pack's own proxy for inlet 3 answers first
  auto *f = static_cast<Forwarder *>(object_alloc(forwarders));
  f->to = pack;
  void *proxy = proxy_new(f, 3, nullptr);
  ASSERT_NE(proxy, nullptr);
  proxy_int(proxy, 5);
  EXPECT_EQ(f->inlet, 3);
  EXPECT_EQ(heard.take(), (std::vector<std::string>{"0 list 5 0 0 9"}));
  proxy_delete(proxy);
  freeobject(&f->ob);
}

// A pack's proxy whose inlet was given another target no longer answers
// for the pack: a value it still passes on fills the first slot.
TEST_F(Pack, AProxyNoLongerBehindItsInletFillsTheFirstSlot) {
  t_object *pack = make("pack", "0 0 0");
  ASSERT_NE(pack, nullptr);
  Probe heard(pack);
  heard.send(2, "5");  // found behind inlet 2
  auto *inlet = static_cast<t_inlet *>(inlet_nth(pack, 2));
  ASSERT_NE(inlet, nullptr);
  t_object *proxy = inlet->target;
  inlet_to(inlet, pack);
  proxy_int(proxy, 7);
  EXPECT_EQ(heard.take(), (std::vector<std::string>{"0 list 7 0 5"}));
  inlet_to(inlet, proxy);
  proxy_int(proxy, 8);
  heard.send(0, "bang");
  EXPECT_EQ(heard.take(), (std::vector<std::string>{"0 list 7 0 8"}));
}

TEST_F(Unpack, AnAtomOfItsElementsTypeLeavesAsItIs) {
  std::vector<Case> cases = {
      {"f f", {{0, "1.5 2.5", {"1 float 2.5", "0 float 1.5"}}, {0, "bang", {"1 float 2.5", "0 float 1.5"}}}},
      {"0 f", {{0, "3 4.5", {"1 float 4.5", "0 int 3"}}, {0, "-2", {"0 int -2"}}, {0, "0.5", {"0 int 0"}}}},
      {"s s", {{0, "a b", {"1 b", "0 a"}}}},
  };
  runCases(this, "unpack", cases, [this](const char *k, const char *a) { return make(k, a); });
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
