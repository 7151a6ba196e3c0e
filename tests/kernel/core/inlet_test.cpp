// Inlets and proxies: typed and untyped inlets, their checks and counts,
// the extension store that the first inlet may carry, and the inlet number
// a proxy records while its owner runs.

#include <atomic>
#include <functional>
#include <thread>

#include "tests/kernel/core/outlet_testing.h"

namespace zel::test {
namespace {

class Inlets : public OutletTest {};

TEST_F(Inlets, IntinMapsIntsAndTruncatedFloatsToInN) {
  Recv *x = recv("x");
  void *in = intin(x, 1);
  ASSERT_NE(in, nullptr);
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  ASSERT_EQ(outlet_add(o, in), 0);
  outlet_int(o, 3);
  outlet_float(o, -2.7);
  EXPECT_EQ(calls(), (std::vector<std::string>{"x in1 3", "x in1 -2"}));
}

// Typed outlets into number inlets: the same calls as through the untyped
// outlet above, also after the inlet is pointed at another target, and a
// float outlet into an int inlet truncates.
TEST_F(Inlets, TypedOutletsIntoNumberInletsFollowTheInletsTarget) {
  Recv *x = recv("x");
  Recv *y = recv("y");
  void *in = intin(x, 1);
  void *ft = floatin(x, 9);
  Recv *src = recv("src");
  void *ints = intout(src);
  void *floats = floatout(src);
  ASSERT_EQ(outlet_add(ints, in), 0);
  ASSERT_EQ(outlet_add(floats, in), 0);
  ASSERT_EQ(outlet_add(floats, ft), 0);
  outlet_int(ints, 3);
  outlet_float(floats, -2.7);
  inlet_to(in, y);
  outlet_int(ints, 4);
  EXPECT_EQ(calls(), (std::vector<std::string>{"x in1 3", "x ft9 -2.7", "x in1 -2", "y in1 4"}));
}

TEST_F(Inlets, OutOfRangeNumbersAreReportedAndGiveNull) {
  Recv *x = recv("x");
  const ConsoleLine head{postkind_post, kPostFlags, nullptr, "- external object error:"};
  for (short n : {0, 10}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(n ? floatin(x, n) : intin(x, n), nullptr);
    EXPECT_EQ(lines(), (std::vector<ConsoleLine>{
                           head, {postkind_post, kPostFlags, nullptr, "inlet " + std::to_string(n) + " out of range"}}));
  }
  void *ft = floatin(x, 9);
  ASSERT_NE(ft, nullptr);
  inlet_int(ft, 4);  // an int at a float inlet is converted
  EXPECT_EQ(calls(), (std::vector<std::string>{"x ft9 4"}));
}

TEST_F(Inlets, UntypedInletPassesMessagesThroughTypedDispatch) {
  Recv *x = recv("x");
  void *in = inlet_new(x, nullptr);
  Recv *src = recv("src");
  void *o = outlet_new(src, nullptr);
  outlet_add(o, in);
  t_atom three;
  atom_setlong(&three, 3);
  outlet_anything(o, gensym("set"), 1, &three);
  outlet_bang(o);
  EXPECT_EQ(calls(), (std::vector<std::string>{"x set 3", "x bang"}));
}

TEST_F(Inlets, TypedInletRefusesOtherMessagesForItsOwner) {
  Recv *x = recv("x");
  void *in = intin(x, 1);
  lines();
  inlet_bang(in);
  t_atom a;
  atom_setlong(&a, 1);
  inlet_list(in, gensym("list"), 1, &a);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(&x->ob, "inlet: bang: wrong message int"),
                                               errorLine(&x->ob, "inlet: list: wrong message or type")}));
  EXPECT_TRUE(calls().empty());
}

TEST_F(Inlets, CheckinOfAnIntInlet) {
  Recv *x = recv("x");
  void *in = intin(x, 1);
  struct Row {
    const char *type;
    long refused;
  };
  for (Row row : {Row{"int", 0}, Row{"float", 0}, Row{"list", 0}, Row{"bang", 1}, Row{"symbol", 1}}) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(inlet_checkin(in, gensym(row.type)), row.refused);
  }
  void *bangOut = bangout(recv("src"));
  EXPECT_EQ(outlet_add(bangOut, in), 1);
}

TEST_F(Inlets, CountsAndIndexes) {
  Recv *x = recv("x");
  EXPECT_EQ(inlet_count(x), 1);
  EXPECT_EQ(inlet_nth(x, 0), x);
  void *first = c_inlet_new(x, x, nullptr, nullptr);
  void *second = c_inlet_new(x, x, nullptr, nullptr);
  EXPECT_EQ(inlet_count(x), 3);
  EXPECT_EQ(inlet_nth(x, 1), second);
  EXPECT_EQ(inlet_nth(x, 2), first);
  EXPECT_EQ(inlet_nth(x, 3), nullptr);
  void *appended = inlet_append(x, x, nullptr, nullptr);
  void *between = inlet_insert_after(x, x, nullptr, nullptr, second);
  EXPECT_EQ(inlet_nth(x, 2), between);
  EXPECT_EQ(inlet_nth(x, 4), appended);
}

TEST_F(Inlets, DeletingTheOnlyInletKeepsTheStoreInAContainer) {
  Recv *x = recv("x");
  object_obex_storeflags(x, gensym("keep"), reinterpret_cast<t_object *>(x), 2);
  void *in = inlet_new(x, nullptr);
  ASSERT_EQ(static_cast<t_inlet *>(in)->store, object_obex_get(x));  // the store moved to the inlet
  inlet_delete(in);
  EXPECT_EQ(object_classname(x->ob.o_inlet), gensym("obex_container"));
  EXPECT_EQ(inlet_count(x), 0);
  t_object *kept = nullptr;
  EXPECT_EQ(object_obex_lookup(x, gensym("keep"), &kept), KERR_NONE);
  EXPECT_EQ(kept, &x->ob);
}

TEST_F(Inlets, SourcesAreRecordedAndForgotten) {
  Recv *x = recv("x");
  auto *in = static_cast<t_inlet *>(inlet_new(x, nullptr));
  void *a = outlet_new(recv("a"), nullptr);
  void *b = outlet_new(recv("b"), nullptr);
  outlet_add(a, in);
  outlet_add(b, in);
  ASSERT_NE(in->sources, nullptr);
  EXPECT_EQ(reinterpret_cast<void *>(in->sources->fn), b);  // newest first
  EXPECT_EQ(outlet_connected(a, x), 1);                    // through its inlet
  outlet_rm(a, in);
  EXPECT_EQ(reinterpret_cast<void *>(in->sources->fn), b);
  EXPECT_EQ(in->sources->next.load(), nullptr);
  lines();
  inlet_notify(in, recv("not an outlet"), in->sources);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(nullptr, "inlet: can only be connected to outlets")}));
}

// The owner of proxies: reports proxy_getinlet and the location in its
// methods, and may send out of its own outlet.
struct Multi {
  t_object ob;
  t_atom_long where;
  void *out;
  void *proxy;
};
void *multiInt(Multi *x, t_atom_long v) {
  recordf("int %lld inlet %lld where %lld", (long long)v, (long long)proxy_getinlet(&x->ob), (long long)x->where);
  if (x->out && v > 0) {
    outlet_int(x->out, v - 1);
    recordf("after send inlet %lld", (long long)proxy_getinlet(&x->ob));
  }
  return nullptr;
}
void *multiGimme(Multi *x, t_symbol *s, long count, t_atom *atoms) {
  record(symText(s) + " " + atomsText(count, atoms) + " inlet " + std::to_string(proxy_getinlet(&x->ob)));
  return nullptr;
}

t_class *newMultiClass(const char *name) {
  t_class *k = class_new(name, nullptr, nullptr, sizeof(Multi), nullptr, 0);
  class_addmethod(k, fn(multiInt), "int", atomtype_long, 0);
  class_addmethod(k, fn(multiGimme), "anything", atomtype_gimme, 0);
  class_register(gensym("nobox"), k);
  return k;
}

t_class *multiClass() {
  static t_class *c = newMultiClass("outlettest_multi");
  return c;
}

class Proxies : public OutletTest {};

TEST_F(Proxies, InletNumberDuringTheOwnersMethodOnly) {
  auto *x = own(static_cast<Multi *>(object_alloc(multiClass())));
  x->where = 77;
  void *p = own(static_cast<t_object *>(proxy_new(x, 2, &x->where)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(x->where, 0);  // set to 0 when the proxy is made
  EXPECT_NE(zel::classes::fromObject(x)->flags & CLASS_FLAG_PROXYMASTER, 0u);
  x->where = 5;
  void *in = proxy_getinletptr(p);
  void *o = outlet_new(recv("src"), nullptr);
  ASSERT_EQ(outlet_add(o, in), 0);
  outlet_int(o, 0);
  t_atom a;
  atom_setlong(&a, 9);
  outlet_anything(o, gensym("foo"), 1, &a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 0 inlet 2 where 2", "foo 9 inlet 2"}));
  EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  EXPECT_EQ(x->where, 5);
}

TEST_F(Proxies, OwnerSendingBackIntoItsLeftInletSeesZero) {
  auto *x = own(static_cast<Multi *>(object_alloc(multiClass())));
  void *p = own(static_cast<t_object *>(proxy_new(x, 1, nullptr)));
  x->out = outlet_new(x, nullptr);
  ASSERT_EQ(outlet_add(x->out, x), 0);  // back into its leftmost inlet
  proxy_int(p, 1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 1 inlet 1 where 0", "int 0 inlet 0 where 0",
                                               "after send inlet 1"}));
}

// The same from inside another delivery, through an untyped and a typed
// outlet of the owner: the owner's own delivery still hands the inlet
// number over.
TEST_F(Proxies, OwnerSendingBackFromInsideADeliverySeesZero) {
  for (bool typed : {false, true}) {
    auto *x = own(static_cast<Multi *>(object_alloc(multiClass())));
    void *p = own(static_cast<t_object *>(proxy_new(x, 1, nullptr)));
    x->out = typed ? intout(x) : outlet_new(x, nullptr);
    ASSERT_EQ(outlet_add(x->out, x), 0);
    void *src = outlet_new(recv("src"), nullptr);
    ASSERT_EQ(outlet_add(src, proxy_getinletptr(p)), 0);
    outlet_int(src, 1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"int 1 inlet 1 where 0", "int 0 inlet 0 where 0",
                                                 "after send inlet 1"}))
        << (typed ? "typed" : "untyped");
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  }
}

// An owner whose proxy's value, reached inside another delivery, makes it
// send a list back into its own leftmost inlet: there the answer is 0, and
// the proxy's number again once the list has gone.
t_class *relayClass();
void *listOwnerInt(Multi *x, t_atom_long v) {
  t_atom a[2];
  atom_setlong(&a[0], v);
  atom_setlong(&a[1], v + 1);
  outlet_list(x->out, nullptr, 2, a);
  recordf("after list inlet %lld", (long long)proxy_getinlet(&x->ob));
  return nullptr;
}

TEST_F(Proxies, OwnerSendingAListBackFromInsideADeliverySeesZero) {
  static t_class *owners = testClass("outlettest_listowner", sizeof(Multi),
                                     {{"int", fn(listOwnerInt), atomtype_long}, {"list", fn(multiGimme), atomtype_gimme}});
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "untyped");
    auto *x = own(static_cast<Multi *>(object_alloc(owners)));
    void *p = own(static_cast<t_object *>(proxy_new(x, 2, nullptr)));
    x->out = outlet_new(x, nullptr);
    ASSERT_EQ(outlet_add(x->out, x), 0);
    auto *relay = own(static_cast<Multi *>(object_alloc(relayClass())));
    relay->out = typed ? intout(relay) : outlet_new(relay, nullptr);
    ASSERT_EQ(outlet_add(relay->out, proxy_getinletptr(p)), 0);
    void *head = intout(recv("src"));
    ASSERT_EQ(outlet_add(head, relay), 0);
    outlet_int(head, 5);
    EXPECT_EQ(calls(), (std::vector<std::string>{"list 5 6 inlet 0", "after list inlet 2"}));
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  }
}

// Which inlet is remembered once found; a proxy whose inlet is given
// another target, or taken away, no longer counts for the owner, and one
// given its inlet back counts again.
TEST_F(Proxies, ARetargetedOrDetachedProxyNoLongerAnswersForItsOwner) {
  auto *x = own(static_cast<Multi *>(object_alloc(multiClass())));
  void *p = own(static_cast<t_object *>(proxy_new(x, 3, nullptr)));
  void *in = proxy_getinletptr(p);
  proxy_int(p, 0);
  proxy_int(p, 0);  // answered from what the first call found
  inlet_to(in, recv("elsewhere"));
  proxy_int(p, 0);
  inlet_to(in, p);
  proxy_int(p, 0);
  proxy_setinletptr(p, nullptr);
  proxy_int(p, 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 0 inlet 3 where 0", "int 0 inlet 3 where 0",
                                               "int 0 inlet 0 where 0", "int 0 inlet 3 where 0",
                                               "int 0 inlet 0 where 0"}));
  proxy_setinletptr(p, in);
}

// The class becomes a proxy master only after the owner's outlet exists:
// deliveries of that outlet still keep the owner's inlet number.
TEST_F(Proxies, OutletMadeBeforeTheFirstProxyKeepsTheInletNumber) {
  static int made = 0;
  std::string name = "outlettest_multi_late" + std::to_string(++made);
  auto *x = own(static_cast<Multi *>(object_alloc(newMultiClass(name.c_str()))));
  x->out = outlet_new(x, nullptr);
  ASSERT_EQ(zel::classes::fromObject(x)->flags & CLASS_FLAG_PROXYMASTER, 0u);
  void *p = own(static_cast<t_object *>(proxy_new(x, 1, nullptr)));
  ASSERT_EQ(outlet_add(x->out, x), 0);
  proxy_int(p, 1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 1 inlet 1 where 0", "int 0 inlet 0 where 0",
                                               "after send inlet 1"}));
}

TEST_F(Proxies, CheckinAsksTheOwnersMethods) {
  Recv *ints = recv("ints", "int");
  void *p = own(static_cast<t_object *>(proxy_new(ints, 1, nullptr)));
  EXPECT_EQ(proxy_checkin(p, gensym("float")), 0);
  EXPECT_EQ(proxy_checkin(p, gensym("bang")), 1);
  void *bangOut = bangout(recv("src"));
  EXPECT_EQ(outlet_add(bangOut, proxy_getinletptr(p)), 1);
  void *intOut = intout(recv("src2"));
  EXPECT_EQ(outlet_add(intOut, proxy_getinletptr(p)), 0);
}

// Checks on every call that the inlet number is the one its thread sends to.
struct Checker {
  t_object ob;
  std::atomic<long> wrong;
  std::atomic<long> seen;
};
void *checkerInt(Checker *x, t_atom_long expected) {
  x->seen.fetch_add(1);
  if (proxy_getinlet(&x->ob) != expected) x->wrong.fetch_add(1);
  return nullptr;
}

TEST_F(Proxies, EachThreadSeesItsOwnProxy) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_checker", nullptr, nullptr, sizeof(Checker), nullptr, 0);
    class_addmethod(k, fn(checkerInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = own(static_cast<Checker *>(object_alloc(c)));
  void *p1 = own(static_cast<t_object *>(proxy_new(x, 1, nullptr)));
  void *p2 = own(static_cast<t_object *>(proxy_new(x, 2, nullptr)));
  std::thread a([&] {
    for (int i = 0; i < 20000; ++i) proxy_int(p1, 1);
  });
  std::thread b([&] {
    for (int i = 0; i < 20000; ++i) proxy_int(p2, 2);
  });
  a.join();
  b.join();
  EXPECT_EQ(x->seen.load(), 40000);
  EXPECT_EQ(x->wrong.load(), 0);
}

// An owner of proxies for single values: each method reports the value,
// proxy_getinlet and the location (an int above 0 goes on as in multiInt).
void *valueBang(Multi *x) {
  recordf("bang inlet %lld where %lld", (long long)proxy_getinlet(&x->ob), (long long)x->where);
  return nullptr;
}
void *valueFloat(Multi *x, double v) {
  recordf("float %g inlet %lld where %lld", v, (long long)proxy_getinlet(&x->ob), (long long)x->where);
  return nullptr;
}
void *relayInt(Multi *x, t_atom_long v) {
  outlet_int(x->out, v);
  return nullptr;
}
t_class *valueOwnerClass() {
  static t_class *c = testClass("outlettest_valueowner", sizeof(Multi),
                                {{"bang", fn(valueBang), 0}, {"int", fn(multiInt), atomtype_long},
                                 {"float", fn(valueFloat), atomtype_float}});
  return c;
}
t_class *relayClass() {
  static t_class *c = testClass("outlettest_relay", sizeof(Multi), {{"int", fn(relayInt), atomtype_long}});
  return c;
}

// Typed outlets straight into a proxy's inlet, on the short road and with
// event probing on (the framed road), with and without a location: the
// owner sees the proxy's number and location during its method only.
TEST_F(Proxies, TypedOutletsIntoTheInletSeeTheNumberDuringTheCallOnly) {
  for (bool framed : {false, true})
    for (bool located : {false, true}) {
      SCOPED_TRACE(testing::Message() << "framed " << framed << " located " << located);
      auto *x = own(static_cast<Multi *>(object_alloc(valueOwnerClass())));
      void *p = own(static_cast<t_object *>(proxy_new(x, 4, located ? &x->where : nullptr)));
      x->where = 7;
      Recv *src = recv("src");
      void *outs[] = {bangout(src), intout(src), floatout(src)};
      for (void *o : outs) ASSERT_EQ(outlet_add(o, proxy_getinletptr(p)), 0);
      zel::outlet::setEventProbing(framed);
      outlet_bang(outs[0]);
      outlet_int(outs[1], 0);
      outlet_float(outs[2], 1.5);
      zel::outlet::setEventProbing(false);
      std::string where = located ? "4" : "7";
      EXPECT_EQ(calls(), (std::vector<std::string>{"bang inlet 4 where " + where, "int 0 inlet 4 where " + where,
                                                   "float 1.5 inlet 4 where " + where}));
      EXPECT_EQ(proxy_getinlet(&x->ob), 0);
      EXPECT_EQ(x->where, 7);
    }
}

// From inside a delivery a typed outlet reaches the owner's proxy; what the
// owner sends from its typed outlet meanwhile reaches another owner's proxy
// with that proxy's number, or its own leftmost inlet with 0, and the owner
// has its number back after.
TEST_F(Proxies, NestedCallsThroughTypedOutletsEachSeeTheirOwnNumber) {
  for (bool intoItself : {false, true}) {
    SCOPED_TRACE(intoItself ? "into itself" : "into another owner's proxy");
    auto *relay = own(static_cast<Multi *>(object_alloc(relayClass())));
    auto *x = own(static_cast<Multi *>(object_alloc(valueOwnerClass())));
    auto *y = own(static_cast<Multi *>(object_alloc(valueOwnerClass())));
    void *px = own(static_cast<t_object *>(proxy_new(x, 4, nullptr)));
    void *py = own(static_cast<t_object *>(proxy_new(y, 2, nullptr)));
    relay->out = intout(relay);
    x->out = intout(x);
    ASSERT_EQ(outlet_add(relay->out, proxy_getinletptr(px)), 0);
    ASSERT_EQ(outlet_add(x->out, intoItself ? static_cast<void *>(x) : proxy_getinletptr(py)), 0);
    void *head = intout(recv("src"));
    ASSERT_EQ(outlet_add(head, relay), 0);
    outlet_int(head, 1);
    std::string inner = intoItself ? "int 0 inlet 0 where 0" : "int 0 inlet 2 where 0";
    EXPECT_EQ(calls(), (std::vector<std::string>{"int 1 inlet 4 where 0", inner, "after send inlet 4"}));
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
    EXPECT_EQ(proxy_getinlet(&y->ob), 0);
  }
}

// A typed outlet into a proxy's inlet follows the inlet: to another
// target, back to the proxy, to the owner when the proxy lets go of it.
TEST_F(Proxies, TypedOutletsFollowTheInletsTarget) {
  auto *x = own(static_cast<Multi *>(object_alloc(valueOwnerClass())));
  void *p = own(static_cast<t_object *>(proxy_new(x, 3, nullptr)));
  void *in = proxy_getinletptr(p);
  void *o = intout(recv("src"));
  ASSERT_EQ(outlet_add(o, in), 0);
  inlet_to(in, recv("elsewhere"));
  outlet_int(o, 0);
  inlet_to(in, p);
  outlet_int(o, 0);
  proxy_setinletptr(p, nullptr);
  outlet_int(o, 0);
  proxy_setinletptr(p, in);
  outlet_int(o, 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"elsewhere int 0", "int 0 inlet 3 where 0", "int 0 inlet 0 where 0",
                                               "int 0 inlet 3 where 0"}));
}

// An owner without the value's method: the proxy reports it on either road.
TEST_F(Proxies, TypedOutletIntoAnOwnerWithoutTheMethodReports) {
  for (bool framed : {false, true}) {
    SCOPED_TRACE(framed ? "framed" : "short");
    Recv *x = recv("x", "int");
    void *p = own(static_cast<t_object *>(proxy_new(x, 1, nullptr)));
    void *o = floatout(recv("src"));
    ASSERT_EQ(outlet_add(o, proxy_getinletptr(p)), 0);
    lines();
    zel::outlet::setEventProbing(framed);
    outlet_float(o, 2.5);
    zel::outlet::setEventProbing(false);
    EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(&x->ob, "doesn't understand \"float\"")}));
    EXPECT_TRUE(calls().empty());
  }
}

// A monitored link from a typed outlet into a proxy's inlet, sent on from
// outside any delivery and from inside one: the monitor hears each value
// before the owner, which sees the proxy's number; once the monitor is
// gone the owner alone, with the same number.
TEST_F(Proxies, MonitoredLinkIntoTheInletTellsTheMonitorFirst) {
  static t_class *monitors =
      testClass("outlettest_proxy_monitor", sizeof(Monitor), {{"monitor", fn(monitorSees), atomtype_cant}});
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "outermost");
    auto *m = own(static_cast<Monitor *>(object_alloc(monitors)));
    auto *relay = own(static_cast<Multi *>(object_alloc(relayClass())));
    auto *x = own(static_cast<Multi *>(object_alloc(valueOwnerClass())));
    void *p = own(static_cast<t_object *>(proxy_new(x, 4, nullptr)));
    void *in = proxy_getinletptr(p);
    relay->out = intout(relay);
    ASSERT_EQ(outlet_add(relay->out, in), 0);
    void *head = intout(recv("src"));
    ASSERT_EQ(outlet_add(head, relay), 0);
    auto send = [&](t_atom_long v) { nested ? outlet_int(head, v) : outlet_int(relay->out, v); };
    outlet_addmonitor(relay->out, &m->ob, in, gensym("monitor"), 1);
    send(0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"monitor int 0", "int 0 inlet 4 where 0"}));
    outlet_removemonitor(relay->out, in, gensym("monitor"), 1);
    send(0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"int 0 inlet 4 where 0"}));
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  }
}

// Asks which inlet for itself and for two other objects.
struct Asker {
  t_object ob;
  t_object *other;
  t_object *stranger;
};
void *askerInt(Asker *x, t_atom_long) {
  recordf("self %lld other %lld stranger %lld", (long long)proxy_getinlet(&x->ob),
          (long long)proxy_getinlet(x->other), (long long)proxy_getinlet(x->stranger));
  return nullptr;
}

// Not only the owner: any object one of whose inlets targets the active
// proxy hears its number, as long as that inlet does; an object without
// such an inlet hears 0.
TEST_F(Proxies, AnyObjectWithAnInletBeforeTheActiveProxyHearsItsNumber) {
  static t_class *askers = testClass("outlettest_asker", sizeof(Asker), {{"int", fn(askerInt), atomtype_long}});
  auto *x = own(static_cast<Asker *>(object_alloc(askers)));
  Recv *other = recv("other");
  x->other = &other->ob;
  x->stranger = &recv("stranger")->ob;
  void *p = own(static_cast<t_object *>(proxy_new(x, 6, nullptr)));
  void *borrowed = inlet4(other, other, nullptr, nullptr);
  ASSERT_NE(borrowed, nullptr);
  inlet_to(borrowed, p);
  void *o = intout(recv("src"));
  ASSERT_EQ(outlet_add(o, proxy_getinletptr(p)), 0);
  outlet_int(o, 0);
  proxy_int(p, 0);
  inlet_to(borrowed, other);
  outlet_int(o, 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"self 6 other 6 stranger 0", "self 6 other 6 stranger 0",
                                               "self 6 other 0 stranger 0"}));
  EXPECT_EQ(proxy_getinlet(&x->ob), 0);
}

// An owner with none of the single-value methods: each value reports its
// own selector on the owner's behalf, sent straight to the proxy or from
// typed outlets inside a delivery, and the owner is not called.
TEST_F(Proxies, EachMissingValueMethodReportsItsOwnSelector) {
  Recv *x = recv("x", "anything");
  void *p = own(static_cast<t_object *>(proxy_new(x, 1, nullptr)));
  auto *relay = own(static_cast<Multi *>(object_alloc(relayClass())));
  Recv *src = recv("src");
  void *outs[] = {bangout(src), intout(src), floatout(src)};
  for (void *o : outs) ASSERT_EQ(outlet_add(o, proxy_getinletptr(p)), 0);
  struct Case {
    const char *selector;
    std::function<void()> send;
  };
  const Case cases[] = {
      {"bang", [&] { proxy_bang(p); }},
      {"int", [&] { proxy_int(p, 1); }},
      {"float", [&] { proxy_float(p, 1.5); }},
      {"bang", [&] { outlet_bang(outs[0]); }},
      {"int", [&] { outlet_int(outs[1], 1); }},
      {"float", [&] { outlet_float(outs[2], 1.5); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.selector);
    lines();
    c.send();
    std::string text = std::string("doesn't understand \"") + c.selector + "\"";
    EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(&x->ob, text.c_str())}));
  }
  // Inside a delivery, on the short road, the same.
  relay->out = intout(relay);
  ASSERT_EQ(outlet_add(relay->out, proxy_getinletptr(p)), 0);
  void *head = intout(recv("head"));
  ASSERT_EQ(outlet_add(head, relay), 0);
  lines();
  outlet_int(head, 2);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(&x->ob, "doesn't understand \"int\"")}));
  EXPECT_TRUE(calls().empty());
}

TEST_F(Proxies, DeleteRemovesItsInlet) {
  Recv *x = recv("x");
  void *p = proxy_append(x, 1, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  proxy_delete(p);
  EXPECT_EQ(inlet_count(x), 1);
}

}  // namespace
}  // namespace zel::test
