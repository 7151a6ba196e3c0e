// Outlet delivery: the walks of each message kind through typed and untyped
// outlets, disabled outlets, the stack guard and the recovery from an
// overflow, and links removed while deliveries walk them.

#include <pthread.h>

#include <atomic>
#include <ostream>
#include <thread>

#include "kernel/core/outlet_send_internal.h"
#include "tests/kernel/core/outlet_testing.h"
#include "tests/support/test_console.h"
#include "zel/qelem.h"

namespace zel::test {
namespace {

class Delivery : public OutletTest {};

TEST_F(Delivery, EachKindReachesItsMethodWithConvertedArguments) {
  Recv *src = recv("src");
  void *untyped = outlet_new(src, nullptr);
  Recv *r = recv("r");
  outlet_add(untyped, r);
  t_atom list[3];
  atom_setlong(&list[0], 1);
  atom_setfloat(&list[1], 2.5);
  atom_setsym(&list[2], gensym("x"));
  t_atom three;
  atom_setfloat(&three, 3.9);
  outlet_bang(untyped);
  outlet_int(untyped, 5);
  outlet_float(untyped, 0.5);
  outlet_list(untyped, gensym("anylabel"), 3, list);
  outlet_anything(untyped, gensym("foo"), 2, list);
  outlet_anything(untyped, gensym("set"), 1, &three);  // typed "set": float truncated
  outlet_anything(untyped, gensym("list"), 2, list);   // rerouted to outlet_list
  EXPECT_EQ(calls(), (std::vector<std::string>{"r bang", "r int 5", "r float 0.5", "r list 1 2.5 'x",
                                               "r foo 1 2.5", "r set 3", "r list 1 2.5"}));
  EXPECT_TRUE(lines().empty());
}

TEST_F(Delivery, TypedOutletCallsTheMethodCachedAtConnection) {
  Recv *src = recv("src");
  void *typed = intout(src);
  Recv *floats = recv("floats", "float");
  Recv *ints = recv("ints", "int");
  outlet_add(typed, floats);  // allowed; cached method is nullfn
  outlet_add(typed, ints);
  EXPECT_NE(outlet_int(typed, 4), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"ints int 4"}));
  EXPECT_TRUE(lines().empty());
}

TEST_F(Delivery, UntypedNumbersReachOnlyTheExactMethod) {
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  Recv *floats = recv("floats", "float");
  outlet_add(o, floats);
  outlet_int(o, 5);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(&floats->ob, "doesn't understand \"int\"")}));
}

// Links of untyped outlets remember the method they found; a change of the
// receiver's methods after that is followed. Each case runs once as the
// outermost delivery and once nested inside another.
void *recvIntAgain(Recv *x, t_atom_long v) {
  recordf("%s int again %lld", tagOf(x).c_str(), (long long)v);
  return nullptr;
}
void *recvListAgain(Recv *x, t_symbol *s, long count, t_atom *atoms) {
  record(tagOf(x) + " again " + symText(s) + " " + atomsText(count, atoms));
  return nullptr;
}
void *recvOwnInt(Recv *x, t_atom_long v) {
  recordf("%s own int %lld", tagOf(x).c_str(), (long long)v);
  return nullptr;
}

// A relay: every int it gets goes on out of its outlet, so that the send
// under test is nested in another delivery.
struct Relay {
  t_object ob;
  void *out;
};
void *relayInt(Relay *x, t_atom_long v) {
  outlet_int(x->out, v);
  return nullptr;
}
void *relayList(Relay *x, t_symbol *, long count, t_atom *atoms) {
  outlet_list(x->out, nullptr, (short)count, atoms);
  return nullptr;
}

struct MethodChange {
  const char *name;
  bool nested;
};

class RememberedMethods : public OutletTest, public ::testing::WithParamInterface<MethodChange> {
 protected:
  // A class of its own, since each case changes its methods.
  t_class *freshClass(const char *kind) {
    static int made = 0;
    std::string name = std::string("outlettest_changing_") + kind + std::to_string(++made);
    if (std::string(kind) == "int") return testClass(name.c_str(), sizeof(Recv), {{"int", fn(recvInt), atomtype_long}});
    if (std::string(kind) == "list")
      return testClass(name.c_str(), sizeof(Recv), {{"list", fn(recvGimme), atomtype_gimme}});
    return testClass(name.c_str(), sizeof(Recv), {});
  }
  Recv *receiver(t_class *c) {
    auto *x = own(static_cast<Recv *>(object_alloc(c)));
    x->tag = "r";
    return x;
  }
  // The outlet to send through: the receiver's own, or the relay's in
  // front of it; last (when given) is the receiver's.
  void *sender(Recv *r, void **last = nullptr) {
    void *o = outlet_new(recv("src"), nullptr);
    outlet_add(o, r);
    if (last) *last = o;
    if (!GetParam().nested) return o;
    static t_class *relay = testClass("outlettest_relay", sizeof(Relay),
                                      {{"int", fn(relayInt), atomtype_long}, {"list", fn(relayList), atomtype_gimme}});
    auto *x = own(static_cast<Relay *>(object_alloc(relay)));
    x->out = o;
    void *head = outlet_new(recv("head"), nullptr);
    outlet_add(head, x);
    return head;
  }
};

TEST_P(RememberedMethods, ReplacedIntMethodIsCalledNext) {
  t_class *c = freshClass("int");
  void *o = sender(receiver(c));
  outlet_int(o, 1);
  outlet_int(o, 2);
  class_addmethod(c, fn(recvIntAgain), "int", atomtype_long, 0);
  outlet_int(o, 3);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r int 1", "r int 2", "r int again 3"}));
}

TEST_P(RememberedMethods, MissingIntMethodIsFoundOnceAdded) {
  t_class *c = freshClass("none");
  Recv *r = receiver(c);
  void *o = sender(r);
  outlet_int(o, 1);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(&r->ob, "doesn't understand \"int\"")}));
  class_addmethod(c, fn(recvInt), "int", atomtype_long, 0);
  outlet_int(o, 2);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r int 2"}));
  EXPECT_TRUE(lines().empty());
}

TEST_P(RememberedMethods, PerObjectMethodTakesOverFromTheRememberedOne) {
  t_class *c = freshClass("int");
  Recv *r = receiver(c);
  void *o = sender(r);
  outlet_int(o, 1);
  ASSERT_EQ(object_addmethod(r, fn(recvOwnInt), "int", atomtype_long, 0), KERR_NONE);
  outlet_int(o, 2);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r int 1", "r own int 2"}));
}

TEST_P(RememberedMethods, ReplacedListMethodIsCalledNext) {
  t_class *c = freshClass("list");
  void *o = sender(receiver(c));
  t_atom a[2];
  atom_setlong(&a[0], 1);
  atom_setlong(&a[1], 2);
  outlet_list(o, nullptr, 2, a);
  class_addmethod(c, fn(recvListAgain), "list", atomtype_gimme, 0);
  outlet_list(o, nullptr, 2, a);
  outlet_list(o, nullptr, 0, a);  // an empty list reaches nobody
  EXPECT_EQ(calls(), (std::vector<std::string>{"r list 1 2", "r again list 1 2"}));
}

TEST_P(RememberedMethods, PerObjectListMethodTakesOverFromTheRememberedOne) {
  t_class *c = freshClass("list");
  Recv *r = receiver(c);
  void *o = sender(r);
  t_atom a[2];
  atom_setlong(&a[0], 1);
  atom_setfloat(&a[1], 2.5);
  outlet_list(o, nullptr, 2, a);
  ASSERT_EQ(object_addmethod(r, fn(recvListAgain), "list", atomtype_gimme, 0), KERR_NONE);
  outlet_list(o, nullptr, 2, a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r list 1 2.5", "r again list 1 2.5"}));
}

// A monitor on the only link of an outlet hears each list before the
// receiver, also when the list is sent inside another delivery.
TEST_P(RememberedMethods, MonitoredListLinkTellsTheMonitorFirst) {
  static t_class *monitors =
      testClass("outlettest_list_monitor", sizeof(Monitor), {{"monitor", fn(monitorSees), atomtype_cant}});
  Recv *r = receiver(freshClass("list"));
  void *last = nullptr;
  void *o = sender(r, &last);
  auto *m = own(static_cast<Monitor *>(object_alloc(monitors)));
  t_atom a[2];
  atom_setlong(&a[0], 3);
  atom_setlong(&a[1], 4);
  outlet_list(o, nullptr, 2, a);
  outlet_addmonitor(last, &m->ob, r, gensym("monitor"), 1);
  outlet_list(o, nullptr, 2, a);
  outlet_removemonitor(last, r, gensym("monitor"), 1);
  outlet_list(o, nullptr, 2, a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r list 3 4", "monitor list 3 4", "r list 3 4", "r list 3 4"}));
}

INSTANTIATE_TEST_SUITE_P(Sends, RememberedMethods,
                         ::testing::Values(MethodChange{"outermost", false}, MethodChange{"nested", true}),
                         [](const ::testing::TestParamInfo<MethodChange> &i) { return std::string(i.param.name); });

TEST_F(Delivery, DisabledOutletDeliversNothing) {
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  outlet_add(o, recv("r"));
  outlet_enable(o, 0);
  t_atom a;
  atom_setlong(&a, 1);
  EXPECT_EQ(outlet_bang(o), nullptr);
  EXPECT_EQ(outlet_int(o, 1), nullptr);
  EXPECT_EQ(outlet_float(o, 1), nullptr);
  EXPECT_EQ(outlet_list(o, nullptr, 1, &a), nullptr);
  EXPECT_EQ(outlet_anything(o, gensym("foo"), 1, &a), nullptr);
  EXPECT_EQ(outlet_bang(nullptr), nullptr);
  EXPECT_TRUE(calls().empty());
  outlet_enable(o, 1);
  EXPECT_NE(outlet_bang(o), nullptr);
  EXPECT_EQ(calls().size(), 1u);
}

// Removes its own link, or another link, from inside its method.
struct Cutter {
  t_object ob;
  void *outlet;
  void *victim;
};
void *cutterBang(Cutter *x) {
  record("cutter bang");
  outlet_rm(x->outlet, x->victim ? x->victim : x);
  return nullptr;
}

t_class *cutterClass() {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_cutter", nullptr, nullptr, sizeof(Cutter), nullptr, 0);
    class_addmethod(k, fn(cutterBang), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Delivery, ReceiverThatRemovesALinkDuringTheWalk) {
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  Recv *after = recv("after");
  Recv *next = recv("next");
  auto *self = own(static_cast<Cutter *>(object_alloc(cutterClass())));
  self->outlet = o;
  outlet_add(o, after);
  outlet_add(o, self);  // removes itself: the walk goes on
  outlet_bang(o);
  EXPECT_EQ(calls(), (std::vector<std::string>{"cutter bang", "after bang"}));
  auto *other = own(static_cast<Cutter *>(object_alloc(cutterClass())));
  other->outlet = o;
  other->victim = next;
  outlet_add(o, next);
  outlet_add(o, other);  // removes the link the walk took next: it is passed over
  outlet_bang(o);
  EXPECT_EQ(calls(), (std::vector<std::string>{"cutter bang", "after bang"}));
  zel::outlet::reclaim();
  EXPECT_EQ(zel::outlet::retiredCount(), 0);
}

// A feedback loop: the object's own outlet connected to its own inlet.
Recv *looper(OutletTest &, const char *tag, std::vector<t_object *> &owned) {
  Recv *x = newRecv(tag);
  owned.push_back(&x->ob);
  x->out = outlet_new(x, nullptr);
  outlet_add(x->out, x);
  return x;
}

constexpr const char *kOverflow = "stack overflow -- outlets are disabled until this message is cleared";

TEST_F(Delivery, FeedbackLoopDisablesItsTopPatcherUntilDismissed) {
  TestPatchers patchers;
  Recv *patcher = recv("patcher"), *otherPatcher = recv("other patcher");
  Recv *loop = looper(*this, "loop", owned_);
  placeIn(loop, patcher);
  Recv *bystander = recv("bystander");
  void *byOut = outlet_new(bystander, nullptr);
  outlet_add(byOut, recv("listener"));
  placeIn(bystander, otherPatcher);
  int32_t before = zel::outlet::insideOverflow().load();
  TestConsole console;

  EXPECT_NE(outlet_bang(loop->out), nullptr);  // the outermost walked; inner ones stopped
  EXPECT_GT(loop->calls, 100);
  EXPECT_TRUE(patchers.disabled(&patcher->ob));
  calls();
  sched_dequeue();  // the error goes up on the main thread
  auto errors = patchers.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, kOverflow);
  EXPECT_EQ(errors[0].patcher, &patcher->ob);
  EXPECT_EQ(errors[0].owner, &loop->ob);
  // Also one console line, from the looping object: the error bar may be
  // hidden behind another or have no window to show in.
  std::vector<ConsoleLine> lines;
  for (const ConsoleLine &l : console.take())
    if (l.text.find("stack overflow") != std::string::npos) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(lines[0].source, &loop->ob);
  EXPECT_EQ(lines[0].text,
            "stack overflow: the outlets of its top-level patcher are disabled until the patcher's error is cleared");

  loop->limit = 1;  // would stop at once if it were delivered
  EXPECT_EQ(outlet_bang(loop->out), nullptr);
  EXPECT_NE(outlet_bang(byOut), nullptr);  // other patchers keep delivering
  EXPECT_EQ(calls(), (std::vector<std::string>{"listener bang"}));

  object_method(errors[0].client, gensym("errordismissed"));
  EXPECT_FALSE(patchers.disabled(&patcher->ob));
  EXPECT_EQ(zel::outlet::insideOverflow().load(), before);
  loop->calls = 0;
  EXPECT_NE(outlet_bang(loop->out), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"loop bang"}));
}

// An object in a disabled patcher sends nothing from inside another's
// delivery, whatever else is disabled meanwhile: a count of two disabled
// patchers must not pass for an outlet's road bits.
TEST_F(Delivery, DisabledPatcherStopsInnerSendsWithAnotherDisabled) {
  struct Case {
    const char *name;
    bool typed;
  };
  for (const Case &c : {Case{"typed", true}, Case{"untyped", false}}) {
    SCOPED_TRACE(c.name);
    TestPatchers patchers;
    Recv *patcher = recv("patcher"), *otherPatcher = recv("other patcher");
    Recv *relay = recv("relay"), *other = recv("other");
    relay->out = c.typed ? bangout(relay) : outlet_new(relay, nullptr);
    outlet_add(relay->out, recv("listener"));
    placeIn(relay, patcher);
    placeIn(other, otherPatcher);
    void *head = outlet_new(nullptr, nullptr);
    outlet_add(head, relay);
    int32_t before = zel::outlet::insideOverflow().load();
    object_patcher_disableoutlets(&relay->ob);
    object_patcher_disableoutlets(&other->ob);
    ASSERT_EQ(zel::outlet::insideOverflow().load(), before + 2);
    calls();

    EXPECT_NE(outlet_bang(head), nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"relay bang"}));

    sched_dequeue();
    for (const auto &e : patchers.errors()) object_method(e.client, gensym("errordismissed"));
    EXPECT_EQ(zel::outlet::insideOverflow().load(), before);
    EXPECT_NE(outlet_bang(head), nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"relay bang", "listener bang"}));
    outlet_rm(head, relay);
    freeobject(static_cast<t_object *>(head));
  }
}

TEST_F(Delivery, OverflowWithoutTopPatcherLeavesNoLastingState) {
  TestPatchers patchers;
  Recv *loop = looper(*this, "loop", owned_);
  int32_t before = zel::outlet::insideOverflow().load();
  outlet_bang(loop->out);
  EXPECT_EQ(zel::outlet::insideOverflow().load(), before);
  EXPECT_TRUE(patchers.errors().empty());
  loop->limit = loop->calls + 1;
  calls();
  EXPECT_NE(outlet_bang(loop->out), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"loop bang"}));
}

// A list feedback loop: each list goes on out of its own outlet into its
// own inlet, inside the delivery that brought it.
struct ListLoop {
  t_object ob;
  void *out;
  long calls;
};
void *listLoopList(ListLoop *x, t_symbol *, long count, t_atom *atoms) {
  ++x->calls;
  outlet_list(x->out, nullptr, (short)count, atoms);
  return nullptr;
}

TEST_F(Delivery, ListFeedbackLoopIsStoppedByTheGuard) {
  static t_class *loops =
      testClass("outlettest_listloop", sizeof(ListLoop), {{"list", fn(listLoopList), atomtype_gimme}});
  TestPatchers patchers;
  Recv *patcher = recv("patcher");
  auto *loop = own(static_cast<ListLoop *>(object_alloc(loops)));
  loop->out = outlet_new(loop, nullptr);
  ASSERT_EQ(outlet_add(loop->out, loop), 0);
  placeIn(loop, patcher);
  void *head = outlet_new(recv("src"), nullptr);
  ASSERT_EQ(outlet_add(head, loop), 0);
  t_atom a[2];
  atom_setlong(&a[0], 1);
  atom_setlong(&a[1], 2);
  EXPECT_NE(outlet_list(head, nullptr, 2, a), nullptr);
  EXPECT_GT(loop->calls, 100);
  EXPECT_TRUE(patchers.disabled(&patcher->ob));
  sched_dequeue();
  auto errors = patchers.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, kOverflow);
  EXPECT_EQ(errors[0].owner, &loop->ob);
  object_method(errors[0].client, gensym("errordismissed"));
  EXPECT_FALSE(patchers.disabled(&patcher->ob));
}

// Runs fn on a thread with the given stack size.
template <typename F>
void onThread(size_t stackBytes, F fn) {
  struct Box {
    F *fn;
  } box{&fn};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, &attr,
                           [](void *p) -> void * {
                             (*static_cast<Box *>(p)->fn)();
                             return nullptr;
                           },
                           &box),
            0);
  pthread_attr_destroy(&attr);
  pthread_join(t, nullptr);
}

TEST_F(Delivery, FeedbackLoopOnAThreadWithASmallStack) {
  TestPatchers patchers;
  Recv *patcher = recv("patcher");
  Recv *loop = looper(*this, "loop", owned_);
  placeIn(loop, patcher);
  onThread(256 * 1024, [&] { outlet_bang(loop->out); });
  EXPECT_TRUE(patchers.disabled(&patcher->ob));
  EXPECT_GT(loop->calls, 10);
  sched_dequeue();
  auto errors = patchers.errors();
  ASSERT_EQ(errors.size(), 1u);
  object_method(errors[0].client, gensym("errordismissed"));
  EXPECT_FALSE(patchers.disabled(&patcher->ob));
}

// Recurses until its frame lies below the given address, then calls on:
// the first delivery then starts deep in the stack.
__attribute__((noinline)) void deep(char *until, void (*then)(void *), void *arg) {
  volatile char pad[1024];
  pad[0] = 1;
  if (static_cast<char *>(__builtin_frame_address(0)) > until)
    deep(until, then, arg);
  else
    then(arg);
  pad[1] = pad[0];
}

TEST_F(Delivery, GuardHoldsWhenTheFirstDeliveryStartsDeepInItsStack) {
  TestPatchers patchers;
  Recv *patcher = recv("patcher");
  Recv *loop = looper(*this, "loop", owned_);
  placeIn(loop, patcher);
  onThread(2 * 1024 * 1024, [&] {
    // Leaves about 96 KiB of the stack the thread really has (sanitizers
    // keep part of it for their own thread state).
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    void *lowest = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &lowest, &size);
    pthread_attr_destroy(&attr);
    auto left = (size_t)(static_cast<char *>(__builtin_frame_address(0)) - static_cast<char *>(lowest));
    ASSERT_GT(left, 128u * 1024);
    deep(static_cast<char *>(lowest) + 96 * 1024, [](void *x) { outlet_bang(static_cast<Recv *>(x)->out); },
         loop);
  });
  EXPECT_TRUE(patchers.disabled(&patcher->ob));
  sched_dequeue();
  auto errors = patchers.errors();
  ASSERT_EQ(errors.size(), 1u);
  object_method(errors[0].client, gensym("errordismissed"));
}

// A feedback loop that records nothing, for many threads.
struct Quiet {
  t_object ob;
  void *out;
};
void *quietBang(Quiet *x) {
  outlet_bang(x->out);
  return nullptr;
}

TEST_F(Delivery, OverflowsOnManyThreadsAtOnceDisableThePatcherOnce) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_quiet", nullptr, nullptr, sizeof(Quiet), nullptr, 0);
    class_addmethod(k, fn(quietBang), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  TestPatchers patchers;
  Recv *patcher = recv("patcher");
  std::vector<Quiet *> loops;
  for (int i = 0; i < 6; ++i) {
    auto *loop = own(static_cast<Quiet *>(object_alloc(c)));
    loop->out = outlet_new(loop, nullptr);
    outlet_add(loop->out, loop);
    placeIn(loop, patcher);
    loops.push_back(loop);
  }
  int32_t before = zel::outlet::insideOverflow().load();
  // Small stacks keep the nesting within what thread sanitizers can follow.
  static std::atomic<int> ready;
  ready.store(0);
  static int total;
  total = (int)loops.size();
  std::vector<pthread_t> threads(loops.size());
  for (size_t i = 0; i < loops.size(); ++i) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    ASSERT_EQ(pthread_create(&threads[i], &attr,
                             [](void *p) -> void * {
                               ready.fetch_add(1);
                               while (ready.load() < total) std::this_thread::yield();
                               outlet_bang(static_cast<Quiet *>(p)->out);
                               return nullptr;
                             },
                             loops[i]),
              0);
    pthread_attr_destroy(&attr);
  }
  for (pthread_t t : threads) pthread_join(t, nullptr);
  sched_dequeue();
  auto errors = patchers.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(zel::outlet::insideOverflow().load(), before + 1);
  object_method(errors[0].client, gensym("errordismissed"));
  EXPECT_EQ(zel::outlet::insideOverflow().load(), before);
  EXPECT_FALSE(patchers.disabled(&patcher->ob));
}

// The overflow count and the event-probing switch share the word every
// delivery tests: changing one never changes the other, even when the count
// goes below 0, and deliveries go on while either is set.
TEST_F(Delivery, OverflowCountAndEventProbingStayApart) {
  Recv *r = recv("r", "bang");
  void *o = outlet_new(recv("src"), nullptr);
  ASSERT_EQ(outlet_add(o, r), 0);
  int32_t before = zel::outlet::insideOverflow().load();
  zel::outlet::setEventProbing(true);
  zel::outlet::insideOverflow().fetch_sub(before + 1);
  EXPECT_EQ(zel::outlet::insideOverflow().load(), -1);
  EXPECT_NE(zel::outlet::deliveryWord() & zel::outlet::kEventProbing, 0u);
  EXPECT_NE(outlet_bang(o), nullptr);
  zel::outlet::setEventProbing(false);
  EXPECT_EQ(zel::outlet::insideOverflow().load(), -1);
  zel::outlet::insideOverflow().fetch_add(before + 1);
  EXPECT_EQ(zel::outlet::insideOverflow().load(), before);
  EXPECT_EQ(zel::outlet::deliveryWord() & zel::outlet::kEventProbing, 0u);
  EXPECT_NE(outlet_bang(o), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r bang", "r bang"}));
}

// A relay: on "bang" sends its value on with the exported or the host's
// inline sender and keeps the sender's answer.
struct SenderRelay {
  t_object ob;
  void *out;
  char kind;  // 'b', 'i' or 'f'
  bool inlined;
  void *answer;
};
void *senderRelaySend(SenderRelay *x) {
  if (x->inlined)
    x->answer = x->kind == 'b'   ? zel::outlet::sendBang(x->out)
                : x->kind == 'i' ? zel::outlet::sendInt(x->out, 7)
                                 : zel::outlet::sendFloat(x->out, 2.5);
  else
    x->answer = x->kind == 'b' ? outlet_bang(x->out) : x->kind == 'i' ? outlet_int(x->out, 7) : outlet_float(x->out, 2.5);
  return nullptr;
}
t_class *senderRelayClass() {
  static t_class *c = testClass("outlettest_senderrelay", sizeof(SenderRelay), {{"bang", fn(senderRelaySend), 0}});
  return c;
}

// What one send did: the calls, the console and the sender's answer.
struct SentBy {
  std::vector<std::string> calls;
  std::vector<std::string> lines;
  bool answered;
  bool operator==(const SentBy &o) const { return calls == o.calls && lines == o.lines && answered == o.answered; }
};
void PrintTo(const SentBy &s, std::ostream *os) {
  *os << (s.answered ? "answered" : "0");
  for (const std::string &c : s.calls) *os << " | " << c;
  for (const std::string &l : s.lines) *os << " | console: " << l;
}

// The inline senders do what the exported ones do, inside a delivery (from
// a relay) and outside one, whatever the outlet.
TEST_F(Delivery, InlineSendersDoWhatTheExportedOnesDo) {
  struct Case {
    const char *name;
    char kind;
    const char *outlet;  // "own" typed, "untyped", "other" typed, "off" (disabled), "none" (null)
    int links;
    const char *receiver;  // receivers' class
  };
  const Case cases[] = {
      {"typed bang, one link", 'b', "own", 1, "full"},
      {"typed int, one link", 'i', "own", 1, "full"},
      {"typed float, one link", 'f', "own", 1, "full"},
      {"typed int, two links", 'i', "own", 2, "full"},
      {"typed int, no link", 'i', "own", 0, "full"},
      {"untyped int", 'i', "untyped", 1, "full"},
      {"untyped int without the method", 'i', "untyped", 1, "float"},
      {"int from a float outlet", 'i', "other", 1, "full"},
      {"float from an int outlet", 'f', "other", 1, "full"},
      {"disabled typed bang", 'b', "off", 1, "full"},
      {"null outlet", 'f', "none", 0, "full"},
  };
  for (const Case &c : cases) {
    for (bool outermost : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (outermost ? ", outermost" : ", inside a delivery"));
      SentBy sent[2];
      for (bool inlined : {false, true}) {
        auto *relay = own(static_cast<SenderRelay *>(object_alloc(senderRelayClass())));
        relay->kind = c.kind;
        relay->inlined = inlined;
        std::string outlet = c.outlet;
        char type = outlet == "other" ? (c.kind == 'i' ? 'f' : 'i') : c.kind;
        if (outlet == "untyped")
          relay->out = outlet_new(relay, nullptr);
        else if (outlet != "none")
          relay->out = type == 'b' ? bangout(relay) : type == 'i' ? intout(relay) : floatout(relay);
        for (int i = 0; i < c.links; ++i) outlet_add(relay->out, recv(i ? "second" : "first", c.receiver));
        if (outlet == "off") outlet_enable(relay->out, 0);
        void *head = outlet_new(nullptr, nullptr);
        outlet_add(head, relay);
        lines();
        calls();
        if (outermost)
          senderRelaySend(relay);
        else
          outlet_bang(head);
        sent[inlined].calls = calls();
        for (const ConsoleLine &l : lines()) sent[inlined].lines.push_back(l.text);
        sent[inlined].answered = relay->answer != nullptr;
        outlet_rm(head, relay);
        freeobject(static_cast<t_object *>(head));
      }
      EXPECT_EQ(sent[1], sent[0]);
      bool delivers = std::string(c.outlet) != "off" && std::string(c.outlet) != "none";
      EXPECT_EQ(sent[0].answered, delivers);
      EXPECT_EQ(sent[0].calls.empty(), !delivers || c.links == 0 || std::string(c.receiver) != "full");
    }
  }
}

// A feedback loop through the inline sender trips the guard as one through
// the exported sender does, and disables its patcher.
TEST_F(Delivery, InlineSenderFeedbackLoopIsStoppedByTheGuard) {
  TestPatchers patchers;
  Recv *patcher = recv("patcher");
  auto *loop = own(static_cast<SenderRelay *>(object_alloc(senderRelayClass())));
  loop->kind = 'b';
  loop->inlined = true;
  loop->out = bangout(loop);
  outlet_add(loop->out, loop);
  placeIn(loop, patcher);
  int32_t before = zel::outlet::insideOverflow().load();

  EXPECT_NE(outlet_bang(loop->out), nullptr);
  EXPECT_TRUE(patchers.disabled(&patcher->ob));
  EXPECT_EQ(zel::outlet::insideOverflow().load(), before + 1);
  sched_dequeue();
  auto errors = patchers.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, kOverflow);
  EXPECT_EQ(errors[0].owner, &loop->ob);
  loop->answer = reinterpret_cast<void *>(1);
  senderRelaySend(loop);
  EXPECT_EQ(loop->answer, nullptr);  // the patcher stays disabled

  object_method(errors[0].client, gensym("errordismissed"));
  EXPECT_EQ(zel::outlet::insideOverflow().load(), before);
  lines();
  outlet_rm(loop->out, loop);
}

TEST(StackGuard, LimitsFollowTheStackAndItsRealEnd) {
  EXPECT_EQ(zel::outlet::mainStackSizeFor(0, false), 8 * 1024 * 1024);  // unlimited or unknown
  EXPECT_EQ(zel::outlet::mainStackSizeFor(0, true), 8 * 1024 * 1024);
  EXPECT_EQ(zel::outlet::mainStackSizeFor(1 << 20, true), 1 << 20);
  static char stack[1 << 20];
  char *top = stack + sizeof stack;
  EXPECT_EQ(zel::outlet::stackLimit(top, 524288, nullptr), top - 524288 + 65536);
  // A first frame deep in the stack: the real end bounds the limit.
  char *deepFrame = stack + 100000;
  EXPECT_EQ(zel::outlet::stackLimit(deepFrame, 524288, stack), stack + 65536);
}

// Counts what reaches it, from any thread.
struct Counter {
  t_object ob;
  std::atomic<long> n;
};
void *counterInt(Counter *x, t_atom_long v) {
  x->n.fetch_add(v);
  return nullptr;
}

// Many threads deliver through one outlet while others connect and remove
// receivers; every walk must read only live or retired links.
TEST_F(Delivery, LinksChangeSafelyWhileOtherThreadsDeliver) {
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  static t_class *c = [] {
    t_class *k = class_new("outlettest_counter", nullptr, nullptr, sizeof(Counter), nullptr, 0);
    class_addmethod(k, fn(counterInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  constexpr int kReceivers = 8;
  Counter *rs[kReceivers];
  for (auto &r : rs) r = own(static_cast<Counter *>(object_alloc(c)));
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::vector<std::thread> senders;
  senders.emplace_back([&] {  // queries walk the links too
    while (!stop.load()) outlet_getorder(o, rs[0]);
  });
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&] {
      while (!stop.load()) {
        outlet_int(o, 1);
        sent.fetch_add(1);
      }
    });
  for (int round = 0; round < 2000 || sent.load() < 2000; ++round) {
    Counter *r = rs[round % kReceivers];
    if (outlet_connected(o, r))
      outlet_rm(o, r);
    else
      outlet_add(o, r);
  }
  for (Counter *r : rs)
    if (!outlet_connected(o, r)) outlet_add(o, r);
  for (long until = sent.load() + 1000; sent.load() < until;) std::this_thread::yield();
  stop.store(true);
  for (auto &t : senders) t.join();
  zel::outlet::reclaim();
  EXPECT_EQ(zel::outlet::retiredCount(), 0);
  long received = 0;
  for (Counter *r : rs) received += r->n.load();
  EXPECT_GT(received, 0);
}

}  // namespace
}  // namespace zel::test
