// The message stack while tracing: one node per outlet call naming sender,
// outlet and receiver, 256 arguments at most, and the abort that stops the
// rest of a chain until its outermost call returns.

#include "kernel/core/msg_stack_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "tests/kernel/core/outlet_testing.h"

namespace zel::test {
namespace {

// Records the stack as seen from inside the receiving method.
struct Watcher {
  t_object ob;
  void *out;
};
void *watcherInt(Watcher *x, t_atom_long v) {
  t_msg_stack_node *top = msg_stack_getstacktop(msg_stack_current());
  recordf("int %lld depth %lld dst %s", (long long)v, (long long)msg_stack_objectcount(),
          top && msg_stack_node_getdst(top) == &x->ob ? "me" : "other");
  if (v == 99) msg_debug_abort();
  if (x->out && v > 0) outlet_int(x->out, v - 1);
  return nullptr;
}

t_class *watcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_watcher", nullptr, nullptr, sizeof(Watcher), nullptr, 0);
    class_addmethod(k, fn(watcherInt), "int", atomtype_long, 0);
    class_addmethod(k, fn(recvIn1), "in1", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class MessageStack : public OutletTest {
 protected:
  void SetUp() override {
    OutletTest::SetUp();
    msg_debug_settrace(1);
  }
  void TearDown() override {
    msg_debug_settrace(0);
    OutletTest::TearDown();
  }
};

TEST_F(MessageStack, NodesFollowTheChainAndAreGoneAfterIt) {
  auto *a = own(static_cast<Watcher *>(object_alloc(watcherClass())));
  auto *b = own(static_cast<Watcher *>(object_alloc(watcherClass())));
  void *head = outlet_new(recv("src"), nullptr);
  outlet_add(head, a);
  a->out = outlet_new(a, nullptr);
  outlet_add(a->out, inlet_new(b, nullptr));  // an inlet stands for its owner
  outlet_int(head, 1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 1 depth 1 dst me", "int 0 depth 2 dst me"}));
  EXPECT_EQ(msg_stack_objectcount(), 0);
  EXPECT_EQ(msg_stack_contains_object(&a->ob), 0);
}

TEST_F(MessageStack, StatisticsRecordKeepsTheFirstFourAtoms) {
  msg_stack_init();
  t_object *source = &recv("src")->ob;
  t_atom atoms[6];
  for (int i = 0; i < 6; ++i) atom_setlong(&atoms[i], 10 + i);
  auto *x = static_cast<t_msg_stack_stats *>(
      object_new(gensym("nobox"), gensym("msg_stack_stats"), source, (t_atom_long)7, 6L, atoms));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->objectclass, object_class(source));
  EXPECT_EQ(x->value, 7);
  EXPECT_EQ(x->count, 6);
  EXPECT_EQ(atom_getlong(&x->atoms[3]), 13);
  x->held = &newRecv("held", "full")->ob;
  object_free(x);  // frees the held object too; ASan reports a leak or a double free
}

TEST_F(MessageStack, NodeKeepsAtMost256Arguments) {
  std::vector<t_atom> atoms(300);
  for (auto &a : atoms) atom_setlong(&a, 1);
  t_msg_stack_node *n = msg_stack_node_new(nullptr, gensym("list"), 300, atoms.data());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->argc, 256);
  EXPECT_EQ(msg_stack_node_getsize(n), 1);
  EXPECT_EQ(msg_stack_node_getindex(n, 1), nullptr);
  freeobject(&n->ob);
}

TEST_F(MessageStack, AbortStopsTheChainAndTheNextMessageGoesThrough) {
  auto *a = own(static_cast<Watcher *>(object_alloc(watcherClass())));
  a->out = outlet_new(a, nullptr);
  outlet_add(a->out, a);
  void *head = outlet_new(recv("src"), nullptr);
  outlet_add(head, a);
  outlet_int(head, 99);  // aborts inside: its own send goes nowhere
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 99 depth 1 dst me"}));
  EXPECT_EQ(msg_stack_objectcount(), 0);
  outlet_int(head, 1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 1 depth 1 dst me", "int 0 depth 2 dst me"}));
}

TEST_F(MessageStack, NodeAttributesDescribeTheMessage) {
  Recv *r = recv("r");
  t_atom atoms[2];
  atom_setlong(&atoms[0], 1);
  atom_setsym(&atoms[1], gensym("b"));
  t_msg_stack_node *n = msg_stack_node_new(&r->ob, gensym("foo"), 2, atoms);
  ASSERT_NE(n, nullptr);
  auto read = [&](const char *name) {
    long count = 0;
    t_atom *out = nullptr;
    EXPECT_EQ(object_attr_getvalueof(n, gensym(name), &count, &out), KERR_NONE) << name;
    std::string text = atomsText(count, out);
    sysmem_freeptr(out);
    return text;
  };
  EXPECT_EQ(read("classsym"), "'outlettest_full");
  EXPECT_EQ(read("messagesym"), "'foo");
  EXPECT_EQ(read("arguments"), "1 'b");
  EXPECT_EQ(read("breakpoint"), "'");
  EXPECT_EQ(read("senderclasssym"), "'");
  EXPECT_EQ(read("patchersym"), "'<none>");
  n->watchpoint = 3;
  EXPECT_EQ(read("breakpoint"), "3");
  t_atom one;
  t_atom *given = &one;
  long count = 1;
  object_attr_getvalueof(n, gensym("arguments"), &count, &given);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(atom_getlong(&one), 1);
  t_atom v;
  atom_setsym(&v, gensym("other"));
  object_attr_setvalueof(n, gensym("messagesym"), 1, &v);  // read-only
  EXPECT_EQ(read("messagesym"), "'foo");
  freeobject(&n->ob);
}

// The application's nested loop: "run" reports what the debugger shows and
// continues at once; "quit" ends the loop.
void *appRun(Recv *) {
  recordf("run canstep %ld", msg_debug_canstep());
  msg_debug_continue();
  return nullptr;
}
void *appQuit(Recv *) {
  record("quit");
  return nullptr;
}

TEST_F(MessageStack, BreakConnectionPausesInTheNestedLoopInAnEditor) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_app", nullptr, nullptr, sizeof(Recv), nullptr, 0);
    class_addmethod(k, fn(appRun), "run", 0);
    class_addmethod(k, fn(appQuit), "quit", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *app = own(static_cast<Recv *>(object_alloc(c)));
  t_symbol *bound = gensym("zelapplication");
  t_object *previous = bound->s_thing;
  bound->s_thing = &app->ob;
  Recv *r = recv("r");
  void *o = outlet_new(recv("src"), nullptr);
  outlet_add(o, r);
  outlet_addmonitor(o, &recv("watchpoint")->ob, r, gensym("monitor"), 2);  // break, no monitoring

  outlet_int(o, 1);  // the runtime edition never pauses
  EXPECT_EQ(calls(), (std::vector<std::string>{"r int 1"}));
  zel::core::setTargetFlags(0x20);
  outlet_int(o, 2);
  EXPECT_EQ(calls(), (std::vector<std::string>{"run canstep 1", "quit", "r int 2"}));
  EXPECT_EQ(msg_debug_canstep(), 0);
  zel::core::setTargetFlags(0);
  bound->s_thing = previous;
}

}  // namespace
}  // namespace zel::test
