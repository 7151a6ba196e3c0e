// The send and receive bus: delivery at once and queued to other
// schedulers, order, completion, creation rules, "set", value, and the
// delivery-time attach and detach of receives.

#include <atomic>
#include <functional>
#include <thread>

#include "objects/message/through.h"
#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using zel::message::t_through;

// A stand-in patcher whose "#S" gives objects made for it a scheduler.
class SchedulerPatcher {
 public:
  // Stores the scheduler in the patcher under "#S", where an object under construction can look it
  // up. A scheduler is no t_object to the compiler, hence the cast.
  explicit SchedulerPatcher(t_scheduler *s) {
    static t_class *c = [] {
      t_class *k = class_new("bustest_patcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    patcher_ = static_cast<t_object *>(object_alloc(c));
    object_obex_storeflags(patcher_, gensym("#S"), reinterpret_cast<t_object *>(s), 1);
  }
  // Frees the patcher object alone; the schedulers belong to the fixture. Objects made inside live
  // on after this, so they must have taken their scheduler while being created.
  ~SchedulerPatcher() { freeobject(patcher_); }
  // Runs make while the patcher is the one objects are made for.
  t_object *inside(const std::function<t_object *()> &make) {
    // The old binding is put back afterwards, so calls can nest and later objects are made without
    // this patcher.
    t_symbol *hashP = gensym("#P");
    t_object *previous = hashP->s_thing;
    hashP->s_thing = patcher_;
    t_object *x = make();
    hashP->s_thing = previous;
    return x;
  }

 private:
  t_object *patcher_;
};

// An object that runs an action on every message it gets.
struct Action {
  t_object ob;
  // Borrowed: the function must live as long as the object can still get messages.
  std::function<void()> *run;
};
// Takes the object alone and ignores the message, so one function can serve under all the names
// below.
void actionAny(Action *x) { (*x->run)(); }
// The result is not on the fixture's list of owned objects. The test that makes it must free it,
// after taking it off any outlet that is still alive.
t_object *actionObject(std::function<void()> *run) {
  static t_class *c = [] {
    t_class *k = class_new("bustest_action", nullptr, nullptr, sizeof(Action), nullptr, 0);
    // "anything" alone is not enough: bang, int, float and list have handlers of their own, so the
    // function is registered for each of them as well.
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(actionAny)), "anything",
                    atomtype_gimme, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(actionAny)), "bang", 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(actionAny)), "int", atomtype_long, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(actionAny)), "float", atomtype_float,
                    0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(actionAny)), "list", atomtype_gimme,
                    0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<Action *>(object_alloc(c));
  x->run = run;
  return &x->ob;
}

// Adds two schedulers to the message fixture: worker_, which onWorker makes current on its thread,
// and other_, whose queue moves when a test runs it by hand.
class Bus : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    worker_ = scheduler_new();
    other_ = scheduler_new();
  }
  // The base class goes first and frees the objects still owned, some of which were made on these
  // schedulers.
  void TearDown() override {
    MessageTest::TearDown();
    freeobject(reinterpret_cast<t_object *>(worker_));
    freeobject(reinterpret_cast<t_object *>(other_));
  }
  // Runs fn on a thread whose current scheduler is the worker scheduler.
  void onWorker(const std::function<void()> &fn) {
    std::thread t([&] {
      // The current scheduler is set per thread, so it must be set inside the thread. It is
      // cleared again before the thread ends.
      scheduler_set(worker_);
      fn();
      scheduler_set(nullptr);
    });
    // Waiting here keeps the captured references valid and lets a test read what fn wrote without
    // a lock.
    t.join();
  }
  // The patcher lasts just for this call, while the object made stays with the fixture.
  t_object *makeOn(t_scheduler *s, const char *cls, const std::string &args) {
    SchedulerPatcher patcher(s);
    return patcher.inside([&] { return make(cls, args); });
  }
  t_scheduler *worker_ = nullptr;
  t_scheduler *other_ = nullptr;
};

// From the main thread the receive on the worker scheduler also hears each message at once; no
// scheduler has to be run.
TEST_F(Bus, MainThreadSendsReachEveryReceiveAtOnceKeepingTheirKind) {
  t_object *s = make("send", "bus1");
  t_object *here = make("receive", "bus1");
  t_object *there = makeOn(worker_, "receive", "bus1");
  ASSERT_TRUE(s && here && there);
  Probe &in = probe(s);
  Probe &a = probe(here);
  Probe &b = probe(there);
  struct Case {
    const char *input, *heard;
  } cases[] = {{"bang", "0 bang"}, {"3", "0 int 3"}, {"2.5", "0 float 2.5"}, {"1 2", "0 list 1 2"}, {"foo 1", "0 foo 1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    in.send(0, c.input);
    EXPECT_EQ(a.take(), std::vector<std::string>{c.heard});
    EXPECT_EQ(b.take(), std::vector<std::string>{c.heard});
  }
}

// Each receive feeds an action that notes its number, so the order of delivery can be read off: 2,
// then 1.
TEST_F(Bus, TheReceiveMadeLaterHearsFirst) {
  t_object *s = make("send", "bus2");
  std::vector<int> order;
  std::function<void()> first = [&] { order.push_back(1); }, second = [&] { order.push_back(2); };
  t_object *r1 = make("receive", "bus2");
  t_object *r2 = make("receive", "bus2");
  t_object *a1 = actionObject(&first), *a2 = actionObject(&second);
  outlet_add(outlet_nth(r1, 0), a1);
  outlet_add(outlet_nth(r2, 0), a2);
  probe(s).send(0, "bang");
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  // The actions are taken off the outlets before they are freed, because the receives live on
  // until TearDown and would keep pointers to them.
  outlet_rm(outlet_nth(r1, 0), a1);
  outlet_rm(outlet_nth(r2, 0), a2);
  freeobject(a1);
  freeobject(a2);
}

// The same send is immediate for the receive on the sending thread's own scheduler and queued for
// the other one.
TEST_F(Bus, WorkerSendsReachItsOwnSchedulerAtOnceAndOthersWhenTheirSchedulerRuns) {
  t_object *s = makeOn(worker_, "send", "bus3");
  t_object *local = makeOn(worker_, "receive", "bus3");
  t_object *remote = makeOn(other_, "receive", "bus3");
  ASSERT_TRUE(s && local && remote);
  Probe &in = probe(s);
  Probe &l = probe(local);
  Probe &r = probe(remote);
  std::vector<std::string> heardOnWorker;
  onWorker([&] {
    in.send(0, "foo 1");
    in.send(0, "2.5");
    // Taken while still on the worker thread, which proves that the delivery was immediate and not
    // made later.
    heardOnWorker = l.take();
    EXPECT_TRUE(r.take().empty()) << "queued for the other scheduler";
  });
  EXPECT_EQ(heardOnWorker, (std::vector<std::string>{"0 foo 1", "0 float 2.5"}));
  // A time far ahead, so that whatever is queued is due. Both messages must come out in the order
  // they were sent.
  scheduler_run(other_, 1e12);
  EXPECT_EQ(r.take(), (std::vector<std::string>{"0 foo 1", "0 float 2.5"}));
}

struct Completion {
  // Atomic because done() is called on the worker thread as well as on the main thread.
  std::atomic<int> calls{0};
  static void done(void *arg) { static_cast<Completion *>(arg)->calls++; }
};

// Completion must run exactly once in each of three cases: nothing is queued, one delivery is
// queued, and the queued part is skipped.
TEST_F(Bus, CompletionRunsOnceAtOnceOrAfterTheLastQueuedDelivery) {
  t_object *remote = makeOn(other_, "receive", "bus4");
  t_object *local = makeOn(worker_, "receive", "bus4");
  ASSERT_TRUE(remote && local);
  t_through *bus = zel::message::through_find(gensym("bus4"));
  ASSERT_NE(bus, nullptr);
  Probe &r = probe(remote);
  Completion main, queued, skipped;
  // Names worker_ as its scheduler but is called from the main thread. The calling thread decides,
  // so delivery and completion are both immediate.
  zel::message::through_scheduler_sendit_extended(bus, worker_, nullptr, 0, gensym("bang"), 0, nullptr,
                                                  Completion::done, &main);
  EXPECT_EQ(main.calls, 1) << "from the main thread nothing is queued";
  r.take();
  onWorker([&] {
    zel::message::through_scheduler_sendit_extended(bus, worker_, nullptr, 0, gensym("bang"), 0, nullptr,
                                                    Completion::done, &queued);
    zel::message::through_scheduler_sendit_extended(bus, worker_, nullptr, 1, gensym("preset"), 0, nullptr,
                                                    Completion::done, &skipped);
  });
  // The local receive has been served, but the remote one still waits, so completion must not have
  // run yet.
  EXPECT_EQ(queued.calls, 0);
  EXPECT_EQ(skipped.calls, 1) << "a skipped group queues nothing";
  scheduler_run(other_, 1e12);
  EXPECT_EQ(queued.calls, 1);
  EXPECT_EQ(r.take(), (std::vector<std::string>{"0 bang"})) << "preset skipped the queued group";
  // A second run at a later time shows that the completion was not left in the queue.
  scheduler_run(other_, 2e12);
  EXPECT_EQ(queued.calls, 1);
}

TEST_F(Bus, ReceiveInletsSetAndNameClashes) {
  // The box makes its inlets from the class's no-inlet flag, which each
  // creation sets from the name.
  t_object *unnamed = make("receive");
  ASSERT_NE(unnamed, nullptr);
  // The flag belongs to the class, not to the object, and the next creation overwrites it. It must
  // be read before another receive is made.
  EXPECT_EQ(object_class(unnamed)->no_inlet, 0);
  t_object *named = make("receive", "bus5");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(object_class(named)->no_inlet, 1);

  t_object *s = make("send", "bus5");
  Probe &in = probe(s);
  Probe &p = probe(named);
  object_method(named, gensym("set"), gensym("bus5"));
  in.send(0, "1");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 int 1"}) << "set to the same name changes nothing";

  // Binds the name to an object that is not a bus. "set" must refuse it and keep the old
  // connection, and send, receive and value must all refuse to be made with it.
  t_object *other = make("print");
  gensym("taken_name")->s_thing = other;
  console_.take();
  object_method(named, gensym("set"), gensym("taken_name"));
  in.send(0, "2");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 int 2"}) << "keeps the old bus";
  auto lines = console_.take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].text, "taken_name: already exists");
  EXPECT_EQ(make("send", "taken_name"), nullptr);
  EXPECT_EQ(make("receive", "taken_name"), nullptr);
  EXPECT_EQ(make("value", "taken_name"), nullptr);
  // Unbinds the name, so that it doesn't go on pointing at the print object.
  gensym("taken_name")->s_thing = nullptr;

  object_method(named, gensym("set"), gensym(""));
  in.send(0, "3");
  EXPECT_TRUE(p.take().empty()) << "no bus after set with the empty symbol";
}

// Send, receive and value all hold the same name. It stays bound while one of them is left and is
// cleared with the last, whatever its kind.
TEST_F(Bus, FreeingTheLastHolderUnbindsTheName) {
  t_object *s = make("send", "bus6");
  t_object *r = make("receive", "bus6");
  t_object *v = make("value", "bus6");
  ASSERT_TRUE(s && r && v);
  EXPECT_NE(zel::message::through_find(gensym("bus6")), nullptr);
  for (t_object *x : {s, r, v}) {
    EXPECT_NE(gensym("bus6")->s_thing, nullptr);
    // Taken off the owned list first, or TearDown would free it again.
    owned_.erase(std::find(owned_.begin(), owned_.end(), x));
    freeobject(x);
  }
  EXPECT_EQ(gensym("bus6")->s_thing, nullptr);
}

TEST_F(Bus, HelpTexts) {
  char text[500];
  t_object *s = make("send", "bus7");
  t_object *r = make("receive", "bus7");
  t_object *u = make("receive");
  object_method(s, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, "Message to Send to receive bus7");
  object_method(r, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, "set Changes Receive Source (currently bus7)");
  object_method(u, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, "set Changes Receive Source (currently not assigned)");
  object_method(r, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, "Message Received from send bus7");
}

// The new receive can't join while the bus is delivering, so its attachment is put off to the main
// queue.
TEST_F(Bus, AReceiveMadeDuringADeliveryOverItsBusAttachesFromTheMainQueue) {
  t_object *s = make("send", "bus8");
  t_object *r = makeOn(worker_, "receive", "bus8");
  t_object *late = nullptr;
  std::function<void()> makeOne = [&] {
    // The second bang runs this action again; the check keeps it from making another receive.
    if (!late) late = makeOn(other_, "receive", "bus8");
  };
  t_object *a = actionObject(&makeOne);
  outlet_add(outlet_nth(r, 0), a);
  Probe &in = probe(s);
  in.send(0, "bang");
  ASSERT_NE(late, nullptr);
  Probe &p = probe(late);
  // Runs the put-off attachment. Without it the second bang could pass before late is on the bus.
  sched_dequeue();
  in.send(0, "bang");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 bang"});
  for (const ConsoleLine &line : console_.lines())
    EXPECT_EQ(line.text.find("can't connect receive"), std::string::npos) << "attached on the first retry";
  outlet_rm(outlet_nth(r, 0), a);
  freeobject(a);
}

// The receive is freed from inside its own delivery. If the sender held a lock that freeing also
// needs, this would hang.
TEST_F(Bus, AReceiveFreedByTheMessageItPassesOnDoesNotDeadlock) {
  t_object *s = make("send", "bus9");
  t_object *r = makeOn(worker_, "receive", "bus9");
  std::function<void()> freeIt = [&] {
    // r is set to null once freed, so a further call does nothing.
    if (!r) return;
    owned_.erase(std::find(owned_.begin(), owned_.end(), r));
    freeobject(r);
    r = nullptr;
  };
  t_object *a = actionObject(&freeIt);
  outlet_add(outlet_nth(r, 0), a);
  Probe &in = probe(s);
  in.send(0, "bang");
  EXPECT_EQ(r, nullptr);
  // A new receive under the same name shows that the bus still works after the free; the send has
  // kept it alive.
  t_object *again = makeOn(worker_, "receive", "bus9");
  Probe &p = probe(again);
  in.send(0, "5");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 int 5"});
  // No outlet_rm is needed here, because the outlet went away with the freed receive.
  freeobject(a);
}

// The receive in keep must miss nothing while others join and leave: 4 threads of 2000 bangs make
// 8000.
TEST_F(Bus, FourThreadsSendWhileReceivesComeAndGo) {
  t_object *s = make("send", "bus10");
  t_object *keep = make("receive", "bus10");
  // Atomic because the action runs on the sending threads.
  std::atomic<long> heard{0};
  std::function<void()> count = [&] { heard++; };
  t_object *a = actionObject(&count);
  outlet_add(outlet_nth(keep, 0), a);
  // The pointer stays valid during the test, since s and keep hold the bus throughout.
  t_through *bus = zel::message::through_find(gensym("bus10"));
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int i = 0; i < 4; ++i)
    senders.emplace_back([&] {
      for (int n = 0; n < 2000; ++n)
        zel::message::through_scheduler_sendit(bus, scheduler_get(), nullptr, 0, gensym("bang"), 0, nullptr);
    });
  for (int n = 0; n < 200; ++n) {
    t_object *r = makeOn(n % 2 ? worker_ : other_, "receive", "bus10");
    // make() has just added r at the end of the owned list, so dropping the last entry takes off
    // exactly this one.
    owned_.pop_back();
    freeobject(r);
  }
  for (std::thread &t : senders) t.join();
  EXPECT_EQ(heard.load(), 4 * 2000);
  outlet_rm(outlet_nth(keep, 0), a);
  freeobject(a);
  (void)s;
}

// "value" and "v" make the same kind of object. Objects of one name share one message: storing
// through one is heard through another, and nothing comes out until a bang.
TEST_F(Bus, ValueSharesOneStoredMessage) {
  t_object *v1 = make("value", "val1");
  t_object *v2 = make("v", "val1");
  ASSERT_TRUE(v1 && v2);
  Probe &a = probe(v1);
  Probe &b = probe(v2);
  a.send(0, "5");
  EXPECT_TRUE(a.take().empty()) << "storing sends nothing";
  b.send(0, "bang");
  EXPECT_EQ(b.take(), std::vector<std::string>{"0 int 5"});
  // An argument at creation overwrites the shared message, so the existing v2 now answers 7.
  ASSERT_NE(make("value", "val1 7"), nullptr);
  b.send(0, "bang");
  EXPECT_EQ(b.take(), std::vector<std::string>{"0 int 7"});
  // Stored against sent: a list of one number comes back as a plain int, while the other messages
  // keep their form.
  struct Case {
    const char *stored, *sent;
  } cases[] = {{"list 4", "0 int 4"}, {"symbol S", "0 symbol S"}, {"foo 1 2", "0 foo 1 2"},
               {"1 2", "0 list 1 2"}, {"2.5", "0 float 2.5"},   {"bar", "0 bar"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    a.send(0, c.stored);
    b.send(0, "bang");
    EXPECT_EQ(b.take(), std::vector<std::string>{c.sent});
  }
  a.send(0, "9");
  // The send uses the same name as the values, yet its 3 must not replace the stored 9.
  t_object *s = make("send", "val1");
  probe(s).send(0, "3");
  b.send(0, "bang");
  EXPECT_EQ(b.take(), std::vector<std::string>{"0 int 9"}) << "bus messages leave the value alone";
}

// A number is no name, so "3" is refused like a missing argument. Each refusal posts one line,
// which makes two.
TEST_F(Bus, ValueWithoutANameIsRefused) {
  console_.take();
  EXPECT_EQ(make("value"), nullptr);
  EXPECT_EQ(make("value", "3"), nullptr);
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "value: new: missing or bad arguments");
  EXPECT_EQ(lines[0].kind, postkind_error);
}

// One thread reads the shared message through v2 while the main thread replaces it through v1, so
// the message must outlast a store that happens during its sending.
TEST_F(Bus, StoringWhileAnotherThreadSendsNeverReadsFreedAtoms) {
  t_object *v1 = make("value", "val2 1 2 3");
  t_object *v2 = make("value", "val2");
  std::atomic<long> heard{0};
  std::function<void()> count = [&] { heard++; };
  t_object *a = actionObject(&count);
  outlet_add(outlet_nth(v2, 0), a);
  std::thread banger([&] {
    for (int n = 0; n < 5000; ++n) typedmess(v2, gensym("bang"), 0, nullptr);
  });
  // The first store replaces three atoms with four, so the length changes as well as the contents.
  std::vector<t_atom> atoms = atomsOf("4 5 6 7");
  for (int n = 0; n < 5000; ++n) typedmess(v1, gensym("list"), (long)atoms.size(), atoms.data());
  banger.join();
  // Each bang must send exactly one message, be it the old or the new one, hence 5000.
  EXPECT_EQ(heard.load(), 5000);
  outlet_rm(outlet_nth(v2, 0), a);
  freeobject(a);
}

}  // namespace
}  // namespace zel::test
