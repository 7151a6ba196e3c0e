// Outlets: creation and numbering, connecting with its checks, the order of
// links, removal, monitors, notification upstream and freeing.

#include "tests/kernel/core/outlet_testing.h"

#include <thread>

#include "zel/host/sched.h"

namespace zel::test {
namespace {

// The tests wire small graphs of recording receivers, send through them and compare what was
// recorded, in order, with what is expected. The record and the console are both emptied by
// reading them, so each check sees only what happened since the last read, and a bare read
// discards earlier output. Objects handed to the fixture are disconnected and then freed when a
// test ends. Whatever is made outside that list, such as an outlet without an owner or a
// scheduler, has to be freed by the test itself.
class Outlets : public OutletTest {};

// The list grows from right alone to left, right, then left, right, last, and finally left, mid,
// right, last. Numbers are therefore positions, not identities: right is 0 when made and 2 at the
// end. An index past the end gives null.
TEST_F(Outlets, NewestOutletIsNumberZeroAppendGoesLast) {
  Recv *x = recv("x");
  void *right = outlet_new(x, nullptr);
  void *left = intout(x);
  void *last = outlet_append(x, nullptr, gensym("float"));
  void *mid = outlet_insert_after(x, nullptr, nullptr, left);
  EXPECT_EQ(outlet_count(x), 4);
  EXPECT_EQ(outlet_nth(x, 0), left);
  EXPECT_EQ(outlet_nth(x, 1), mid);
  EXPECT_EQ(outlet_nth(x, 2), right);
  EXPECT_EQ(outlet_nth(x, 3), last);
  EXPECT_EQ(outlet_nth(x, 4), nullptr);
  EXPECT_EQ(outlet_ordinal(left), 0);
  EXPECT_EQ(outlet_ordinal(last), 3);
  EXPECT_EQ(outlet_count(recv("empty")), 0);
  // Without an owner there is no list to search, and the number is 0. Teardown finds outlets
  // through their owners, so this one is freed by hand.
  void *loose = outlet_new(nullptr, "bang");
  EXPECT_EQ(outlet_ordinal(loose), 0);
  freeobject(static_cast<t_object *>(loose));
}

// The search counts both outlets of x without meeting the stray one and stops at 2. A result equal
// to the outlet count thus means "not found", not a valid index.
TEST_F(Outlets, OrdinalOfOutletMissingFromOwnerListIsListLength) {
  Recv *x = recv("x");
  outlet_new(x, nullptr);
  outlet_new(x, nullptr);
  Recv *other = recv("other");
  auto *stray = static_cast<t_outlet *>(outlet_new(other, nullptr));
  stray->owner = &x->ob;  // claims an owner that does not list it
  EXPECT_EQ(outlet_ordinal(stray), 2);
  // The owner must match the list that really holds the outlet again before teardown frees both
  // objects.
  stray->owner = &other->ob;
}

TEST_F(Outlets, NewestConnectionIsDeliveredFirst) {
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  Recv *r1 = recv("r1"), *r2 = recv("r2");
  ASSERT_EQ(outlet_add(o, r1), 0);
  ASSERT_EQ(outlet_add(o, r2), 0);
  EXPECT_EQ(outlet_get(o), r2);
  // The order counts from the head of the list, where new links go: r2 is 0, r1 has moved to 1,
  // and an object that was never connected gives -1.
  EXPECT_EQ(outlet_getorder(o, r2), 0);
  EXPECT_EQ(outlet_getorder(o, r1), 1);
  EXPECT_EQ(outlet_getorder(o, src), -1);
  EXPECT_EQ(outlet_hasmultipleconnections(o), 1);
  outlet_bang(o);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r2 bang", "r1 bang"}));
}

TEST_F(Outlets, DuplicateIsRefusedWithWarningCanaddIsSilent) {
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  Recv *r = recv("r");
  ASSERT_EQ(outlet_add(o, r), 0);
  lines();
  EXPECT_EQ(outlet_add(o, r), 1);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{warnLine(&r->ob, "outlet_add: already in table")}));
  // The two calls answer in opposite senses: outlet_add returns 0 for success, while 0 from
  // outlet_canadd means the connection can't be made.
  EXPECT_EQ(outlet_canadd(o, r), 0);
  // A null receiver is refused as well, but without a warning. The empty console below covers both
  // this call and outlet_canadd.
  EXPECT_EQ(outlet_add(o, nullptr), 1);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(outlet_hasmultipleconnections(o), 0);
}

// A receiver whose "checkin" accepts only "int".
long onlyInt(Recv *, t_symbol *s) { return s == gensym("int") ? 0 : 1; }

// The receiver does have an "int" method, which would be enough for a float outlet, so the refusal
// here comes from its "checkin" alone.
TEST_F(Outlets, CheckinMayDeclineWithItsReport) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_picky", nullptr, nullptr, sizeof(Recv), nullptr, 0);
    class_addmethod(k, fn(onlyInt), "checkin", atomtype_cant, 0);
    class_addmethod(k, fn(recvInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *picky = own(static_cast<Recv *>(object_alloc(c)));
  Recv *src = recv("src");
  void *fl = floatout(src);
  void *in = intout(src);
  lines();
  EXPECT_EQ(outlet_add(fl, picky), 1);
  // The error is attached to the sending object and names both classes, sender first. The reason
  // follows as a separate post that belongs to no object.
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{
                         errorLine(&src->ob, "can't connect (outlettest_full) to (outlettest_picky)"),
                         {postkind_post, kPostFlags, nullptr, "(doesn't match \"float\")"}}));
  EXPECT_EQ(outlet_add(in, picky), 0);
}

// Whether another thread finds the region held: asked from a "checkin",
// which runs while the connection is made.
t_critical g_probedRegion = nullptr;
bool g_regionWasBusy = false;
// The connecting thread waits in join while it may hold the region, so the helper must only try to
// enter; a blocking enter would deadlock. A result of 0 means it got in and has to leave again.
// The join also makes the plain bool safe to read afterwards.
long probeRegion(Recv *, t_symbol *) {
  std::thread([] {
    if (critical_tryenter(g_probedRegion) == 0) {
      critical_exit(g_probedRegion);
      g_regionWasBusy = false;
    } else {
      g_regionWasBusy = true;
    }
  }).join();
  return 0;
}

TEST_F(Outlets, ConnectingHoldsTheRegionOfTheOwnersScheduler) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_probe", nullptr, nullptr, sizeof(Recv), nullptr, 0);
    class_addmethod(k, fn(probeRegion), "checkin", atomtype_cant, 0);
    class_addmethod(k, fn(recvInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_scheduler *global = scheduler_getglobal();
  t_scheduler *mine = scheduler_new();
  ASSERT_NE(mine, nullptr);
  struct Case {
    const char *name;
    t_scheduler *stored;  // the owner's #S, or null for none
    t_critical region;    // the region the connection must hold
  };
  const Case cases[] = {
      {"own scheduler", mine, mine->s_critical},
      {"no scheduler of its own", nullptr, global->s_critical},
  };
  auto connectHolds = [&](t_scheduler *stored, t_critical region) {
    Recv *src = recv("src");
    if (stored) object_obex_store(&src->ob, gensym("#S"), reinterpret_cast<t_object *>(stored));
    auto *probe = own(static_cast<Recv *>(object_alloc(c)));
    g_probedRegion = region;
    // Cleared first, so that a "checkin" that never ran counts as a failure instead of repeating
    // the previous answer.
    g_regionWasBusy = false;
    EXPECT_EQ(outlet_add(intout(src), probe), 0);
    // The entry is taken out because src lives until teardown, while the scheduler is freed before
    // that.
    if (stored) object_obex_store(&src->ob, gensym("#S"), nullptr);
    return g_regionWasBusy;
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(connectHolds(row.stored, row.region));
  }
  // With the second scheduler gone the global one may be the only one again.
  freeobject(reinterpret_cast<t_object *>(mine));
  EXPECT_TRUE(connectHolds(nullptr, global->s_critical));
}

// The receiver kind is searched for method names, so "int_float" has both number methods but no
// "bang" and is refused. "anything" accepts an unknown selector such as "foo". Unlike a "checkin"
// refusal, this one prints nothing.
TEST_F(Outlets, TypedOutletNeedsAMethodThatCanTakeIt) {
  struct Row {
    const char *outletType;
    const char *receiverKind;
    short refused;
  };
  const Row rows[] = {
      {"int", "float", 0},    // numbers stand in for each other
      {"bang", "int_float", 1},
      {"list", "int", 0},
      {"foo", "anything", 0},
      {"foo", "bang", 1},
      {"set", "set", 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.outletType) + " to " + row.receiverKind);
    Recv *src = recv("src");
    void *o = outlet_new(src, row.outletType);
    Recv *r = recv("r", row.receiverKind);
    EXPECT_EQ(outlet_add(o, r), row.refused);
    EXPECT_TRUE(lines().empty());
  }
  // An outlet without a type is not checked against methods: even a receiver that has none can be
  // connected.
  void *untyped = outlet_new(recv("src"), nullptr);
  EXPECT_EQ(outlet_add(untyped, recv("bare", "none")), 0);
}

TEST_F(Outlets, RemovingKeepsTheOthersInOrderAndReportsStrangers) {
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  Recv *a = recv("a"), *b = recv("b"), *c = recv("c");
  outlet_add(o, a);
  outlet_add(o, b);
  outlet_add(o, c);
  // Taking out the middle link turns c, b, a into c, a. A second removal finds nothing and is
  // reported as a bug, not ignored.
  outlet_rm(o, b);
  outlet_bang(o);
  EXPECT_EQ(calls(), (std::vector<std::string>{"c bang", "a bang"}));
  lines();
  outlet_rm(o, b);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{bugLine("outlet_rm: wasn't in table")}));
}

TEST_F(Outlets, RemovingATwiceConnectedReceiverTakesTheFirstLinkOnly) {
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  Recv *r = recv("r");
  // outlet_doadd skips the duplicate check, which is how the same receiver gets linked twice here.
  outlet_doadd(o, r);
  outlet_doadd(o, r);
  outlet_rm(o, r);
  EXPECT_EQ(outlet_get(o), r);
  EXPECT_EQ(outlet_hasmultipleconnections(o), 0);
}

TEST_F(Outlets, EnableTogglesOnlyTheDisabledFlag) {
  auto *o = static_cast<t_outlet *>(outlet_new(recv("src"), nullptr));
  // Another flag is set beforehand, so that overwriting the whole word instead of changing one bit
  // would show.
  o->flags.fetch_or(OUTLET_TRUNCATED);
  outlet_enable(o, 0);
  EXPECT_EQ(o->flags.load(), OUTLET_TRUNCATED | OUTLET_DISABLED);
  outlet_enable(o, 1);
  EXPECT_EQ(o->flags.load(), OUTLET_TRUNCATED);
}


TEST_F(Outlets, MonitorSeesEachMessageOnItsLinkUntilRemoved) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_monitor", nullptr, nullptr, sizeof(Monitor), nullptr, 0);
    class_addmethod(k, fn(monitorSees), "monitor", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *m = own(static_cast<Monitor *>(object_alloc(c)));
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  Recv *r = recv("r");
  outlet_add(o, r);
  // The monitor belongs to the link to r, not to the outlet as a whole. It gets the selector and
  // arguments before r does, hence "monitor int 7" ahead of "r int 7".
  outlet_addmonitor(o, &m->ob, r, gensym("monitor"), 1);
  outlet_int(o, 7);
  EXPECT_EQ(calls(), (std::vector<std::string>{"monitor int 7", "r int 7"}));
  outlet_removemonitor(o, r, gensym("monitor"), 1);
  outlet_int(o, 8);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r int 8"}));
  EXPECT_TRUE(zel::dispatch::isLive(m));  // kept, never freed by the link
}

// The same on an outlet's only link, for typed and untyped outlets and for
// sends nested inside another delivery (the relay passes each int on).
void *relayOn(Recv *x, t_atom_long v) {
  // Nothing is recorded here, so nested and direct sends leave the same list of calls.
  outlet_int(x->out, v);
  return nullptr;
}

TEST_F(Outlets, MonitorOnTheOnlyLinkOfEachKindOfOutlet) {
  static t_class *monitors =
      testClass("outlettest_monitor_kinds", sizeof(Monitor), {{"monitor", fn(monitorSees), atomtype_cant}});
  static t_class *relays = testClass("outlettest_relay_on", sizeof(Recv), {{"int", fn(relayOn), atomtype_long}});
  for (bool typed : {false, true}) {
    for (bool nested : {false, true}) {
      SCOPED_TRACE(std::string(typed ? "typed" : "untyped") + (nested ? ", nested" : ""));
      auto *m = own(static_cast<Monitor *>(object_alloc(monitors)));
      auto *relay = own(static_cast<Recv *>(object_alloc(relays)));
      relay->out = typed ? intout(relay) : outlet_new(relay, nullptr);
      void *head = intout(recv("head"));
      outlet_add(head, relay);
      void *o = relay->out;
      Recv *r = recv("r");
      outlet_add(o, r);
      // A nested send goes from head through the relay to o, so o sends while head's delivery is
      // still running; otherwise o is used directly.
      auto send = [&](t_atom_long v) { nested ? outlet_int(head, v) : outlet_int(o, v); };
      outlet_addmonitor(o, &m->ob, r, gensym("monitor"), 1);
      send(7);
      EXPECT_EQ(calls(), (std::vector<std::string>{"monitor int 7", "r int 7"}));
      outlet_removemonitor(o, r, gensym("monitor"), 1);
      send(8);
      EXPECT_EQ(calls(), (std::vector<std::string>{"r int 8"}));
    }
  }
}

void *userconnect(Recv *x, void *outlet) {
  // The number recorded is that of the outlet passed in, which shows which outlet the owner was
  // told about.
  recordf("%s userconnect %lld", tagOf(x).c_str(), (long long)outlet_ordinal(outlet));
  return nullptr;
}

TEST_F(Outlets, NotifyReachesOwnerOrLooksThroughChainedInlets) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_userconnect", nullptr, nullptr, sizeof(Recv), nullptr, 0);
    class_addmethod(k, fn(userconnect), "userconnect", atomtype_cant, 0);
    class_addmethod(k, fn(recvBang), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *up = own(static_cast<Recv *>(object_alloc(c)));
  up->tag = "up";
  void *upOut = outlet_new(up, nullptr);
  outlet_notify(upOut);
  EXPECT_EQ(calls(), (std::vector<std::string>{"up userconnect 0"}));

  // A subpatcher box: its inlet feeds an outlet inside.
  Recv *box = recv("box");
  Recv *inside = recv("inside");
  void *innerOut = outlet_new(inside, nullptr);
  // The inlet leads to innerOut, so the path upstream from innerOut runs back through this inlet
  // to whatever feeds it. Once upOut is connected, notifying innerOut reaches up, with upOut's
  // number 0 and not innerOut's.
  void *boxInlet = inlet4(box, innerOut, nullptr, nullptr);
  inlet_chain(boxInlet);
  ASSERT_EQ(outlet_add(upOut, boxInlet), 0);
  outlet_notify(innerOut);
  EXPECT_EQ(calls(), (std::vector<std::string>{"up userconnect 0"}));
}

TEST_F(Outlets, Gets2FindsTheTypeThroughSubpatcherInlets) {
  Recv *older = recv("older"), *newer = recv("newer");
  void *signal = outlet_new(older, "signal");
  void *plain = outlet_new(newer, nullptr);
  Recv *box = recv("box"), *inside = recv("inside");
  void *innerOut = outlet_new(inside, nullptr);
  void *boxInlet = inlet4(box, innerOut, nullptr, nullptr);
  inlet_chain(boxInlet);
  // The untyped outlet is linked last and so becomes source 0, with the signal outlet at 1.
  // outlet_gets2 passes over the untyped source to find "signal", while outlet_gets2_nth reports
  // exactly the source asked for, even when its type is null.
  outlet_doadd(signal, boxInlet);
  outlet_doadd(plain, boxInlet);
  t_object *owner = nullptr;
  long ordinal = -1;
  EXPECT_EQ(outlet_gets2(innerOut, &owner, &ordinal), gensym("signal"));
  EXPECT_EQ(owner, &older->ob);
  EXPECT_EQ(ordinal, 0);
  t_symbol *type = gensym("unset");
  outlet_gets2_nth(innerOut, 1, &owner, &type, &ordinal, 0);
  EXPECT_EQ(type, gensym("signal"));
  outlet_gets2_nth(innerOut, 0, &owner, &type, &ordinal, 0);
  EXPECT_EQ(type, nullptr);
  EXPECT_EQ(owner, &newer->ob);
}

TEST_F(Outlets, FreeingAConnectedOutletLeavesInletsWithoutIt) {
  Recv *src = recv("src"), *dst = recv("dst");
  void *o = outlet_new(src, nullptr);
  auto *in = static_cast<t_inlet *>(inlet_new(dst, nullptr));
  ASSERT_EQ(outlet_add(o, in), 0);
  // Connecting also records the outlet on the inlet's side. Freeing the outlet has to clear that
  // entry, or the inlet would keep a pointer to freed memory.
  ASSERT_NE(in->sources, nullptr);
  freeobject(static_cast<t_object *>(o));
  EXPECT_EQ(in->sources, nullptr);
  EXPECT_EQ(outlet_count(src), 0);
}

TEST_F(Outlets, DeleteAsksThePatcherToFreeItsCords) {
  Recv *patcher = recv("patcher");
  Recv *boxHolder = recv("box");
  Recv *x = recv("x");
  placeIn(x, patcher);
  object_obex_storeflags(x, gensym("#B"), &boxHolder->ob, 2);
  static t_class *c = [] {
    t_class *k = class_new("outlettest_patcher", nullptr, nullptr, sizeof(Recv), nullptr, 0);
    // The plus turns the lambda into a plain function pointer. Both the box from "#B" and the
    // outlet must arrive non-null, otherwise "?" is recorded.
    class_addmethod(k, fn(+[](Recv *, void *box, void *, void *io) {
                      recordf("freelinesconnectedto %s", box && io ? "box outlet" : "?");
                      return (void *)nullptr;
                    }),
                    "freelinesconnectedto", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *p = own(static_cast<Recv *>(object_alloc(c)));
  // From here the "#P" entry of x names p, whose class has the method that outlet_delete calls
  // before the outlet leaves the list.
  placeIn(x, p);
  void *o = outlet_new(x, nullptr);
  outlet_delete(o);
  EXPECT_EQ(calls(), (std::vector<std::string>{"freelinesconnectedto box outlet"}));
  EXPECT_EQ(outlet_count(x), 0);
}

// One outlet may feed several inlets of the same receiver: each is its own
// connection, delivered newest first like any other.
TEST_F(Outlets, OneOutletReachesTwoInletsOfTheSameReceiver) {
  struct Case {
    const char *name;
    void *(*second)(Recv *x);
    const char *heard;
  };
  // Static, so that the proxy lambda can use its address without a capture; a capturing lambda
  // would not convert to the function pointer in Case.
  static t_atom_long where = 0;
  const Case cases[] = {
      {"inlet", [](Recv *x) { return inlet_new(x, nullptr); }, "x int 5"},
      {"intin", [](Recv *x) { return intin(x, 1); }, "x in1 5"},
      {"proxy", [](Recv *x) { return proxy_new(x, 1, &where); }, "x int 5"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Recv *src = recv("src");
    void *o = outlet_new(src, nullptr);
    Recv *x = recv("x");
    void *second = k.second(x);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(outlet_add(o, x), 0);
    EXPECT_EQ(outlet_add(o, second), 0);
    EXPECT_TRUE(lines().empty());
    // The second inlet is connected last, so it takes place 0 and is heard first: for "intin" that
    // gives "x in1 5", then "x int 5".
    EXPECT_EQ(outlet_getorder(o, second), 0);
    EXPECT_EQ(outlet_getorder(o, x), 1);
    outlet_int(o, 5);
    EXPECT_EQ(calls(), (std::vector<std::string>{k.heard, "x int 5"}));
    // Taking one away leaves the other.
    outlet_rm(o, second);
    outlet_int(o, 5);
    EXPECT_EQ(calls(), (std::vector<std::string>{"x int 5"}));
    // A proxy is an object of its own; inlets go with their owner.
    if (std::string(k.name) == "proxy") freeobject(static_cast<t_object *>(second));
  }
}

}  // namespace
}  // namespace zel::test
