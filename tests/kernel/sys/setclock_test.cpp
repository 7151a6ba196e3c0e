/*
 * Drives setclock objects by sending them numbers or by polling the scheduler at chosen times,
 * then checks which client clocks fired and what time the object reads. A test builds a setclock
 * with make, sets recording clocks from client on it, and moves time with send or sched_takepoll;
 * firings collect in the shared rec in the order they happen. Setclocks are bound to their name
 * through the symbol's s_thing, so the tests use different names. The fixture frees clients and
 * setclocks before the base fixture checks that no clock is left set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/sys/setclock_internal.h"
#include "tests/kernel/core/atom_testing.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"

namespace {

using namespace zel::test;

class Setclock : public SchedTest {
 protected:
  Recorder rec;
  // Held by pointer because each clock keeps the address of its Tagged, which must not move when
  // the vector grows. The entries must also outlive the clocks that point to them.
  std::vector<std::unique_ptr<Tagged>> tags;
  std::vector<std::unique_ptr<ClockHolder>> clocks;
  std::vector<t_object *> made;

  void SetUp() override {
    SchedTest::SetUp();
    zel::setclock::initClass();
  }
  // Clients are freed before the setclocks they may still be set on, and setclocks in reverse
  // order of creation. Both must be gone before the base TearDown, which expects an empty global
  // clock list.
  void TearDown() override {
    clocks.clear();
    for (auto it = made.rbegin(); it != made.rend(); ++it) freeobject(*it);
    SchedTest::TearDown();
  }

  // Returns null when the arguments are refused, and records just the objects that were made, so
  // TearDown has no null to free. The casts rely on ob being the first member of t_setclock.
  t_setclock *make(std::vector<t_atom> args) {
    auto *x = static_cast<t_object *>(
        object_new_typed(gensym("box"), gensym("setclock"), (long)args.size(), args.data()));
    if (x) made.push_back(x);
    return reinterpret_cast<t_setclock *>(x);
  }
  // Frees a setclock in the middle of a test. It leaves the made list first, since TearDown would
  // otherwise free it again.
  void drop(t_setclock *x) {
    for (auto it = made.begin(); it != made.end(); ++it)
      if (*it == &x->ob) {
        made.erase(it);
        break;
      }
    freeobject(&x->ob);
  }
  // Makes a clock that records its tag when it fires. The fixture owns it, so a test may unset it
  // but must not free it.
  t_clock *client(const std::string &tag) {
    tags.push_back(std::make_unique<Tagged>(Tagged{&rec, tag}));
    t_clock *c = clock_new(tags.back().get(), fn(recordFiring));
    clocks.push_back(std::make_unique<ClockHolder>(c));
    return c;
  }
  static void send(t_setclock *x, double n) { object_method_float(x, gensym("float"), n); }
  // Sends any message that takes one number, such as "float", "reset" or "ft1", through the typed
  // path.
  static void object_method_float(t_setclock *x, t_symbol *s, double n) {
    t_atom a;
    atom_setfloat(&a, n);
    object_method_typed(x, s, 1, &a, nullptr);
  }
};

// A box that keeps the floats its inlet receives.
struct Listener {
  // Must stay first: the same memory is used as a t_object and as a Listener.
  t_object ob;
  // Belongs to the test, which must keep the vector alive until the listener is freed.
  std::vector<double> *heard;
};

void *listenerFloat(Listener *x, double v) {
  x->heard->push_back(v);
  return nullptr;
}

Listener *newListener(std::vector<double> *heard) {
  // The class is built and registered on the first call and shared by later listeners.
  static t_class *c = [] {
    t_class *k = class_new("setclock_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, fn(listenerFloat), "float", atomtype_float, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<Listener *>(object_alloc(c));
  x->heard = heard;
  return x;
}

TEST_F(Setclock, PassModeFiresClientsWhenItsTimeArrives) {
  t_setclock *x = make({S("sc_pass")});
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(gensym("sc_pass")->s_thing, &x->ob);
  // The client is due at 100 counted from time 0. The number 99 leaves it waiting and 100 itself
  // fires it, so the due time is inclusive.
  setclock_fdelay(x, client("c"), 100);
  send(x, 99);
  EXPECT_TRUE(rec.firings.empty());
  send(x, 100);
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"c"});
  EXPECT_EQ(setclock_fgettime(x), 100);
  EXPECT_EQ(setclock_gettime(x), 100);

  std::vector<double> heard;
  Listener *listener = newListener(&heard);
  ASSERT_EQ(outlet_add(x->outlet, listener), 0);
  typedmess(&x->ob, gensym("bang"), 0, nullptr);
  EXPECT_EQ(heard, std::vector<double>{100}) << "bang sends the time";
  // The outlet must let go of the listener before it is freed, or it would keep a pointer to dead
  // memory.
  outlet_rm(x->outlet, listener);
  freeobject(&listener->ob);
}

TEST_F(Setclock, AnInactiveSetclockSendsNothingOnBang) {
  // An unknown mode does not stop the object from being made; it only leaves it inactive, so the
  // bang has no time to send.
  t_setclock *x = make({S("sc_nomode"), S("nosuchmode")});
  ASSERT_NE(x, nullptr);
  std::vector<double> heard;
  Listener *listener = newListener(&heard);
  ASSERT_EQ(outlet_add(x->outlet, listener), 0);
  typedmess(&x->ob, gensym("bang"), 0, nullptr);
  EXPECT_TRUE(heard.empty());
  outlet_rm(x->outlet, listener);
  freeobject(&listener->ob);
}

TEST_F(Setclock, AddModeAddsEachNumber) {
  t_setclock *x = make({S("sc_add"), S("add")});
  // The sums are 40, 80 and 120, so the third number passes the due time of 100. The time then
  // reads 120, not the due time.
  setclock_delay(x, client("c"), 100);
  send(x, 40);
  send(x, 40);
  EXPECT_TRUE(rec.firings.empty());
  send(x, 40);
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"c"});
  EXPECT_EQ(setclock_fgettime(x), 120);
}

TEST_F(Setclock, ClientsOfOneTimeFireInTheOrderSet) {
  t_setclock *x = make({S("sc_order")});
  t_clock *a = client("a"), *b = client("b"), *late = client("late");
  // The latest client is set first, which shows that due time decides before the order of setting;
  // a and b share a time and keep their order.
  setclock_fdelay(x, late, 60);
  setclock_fdelay(x, a, 50);
  setclock_fdelay(x, b, 50);
  send(x, 100);
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"a", "b", "late"}));
  setclock_fdelay(x, a, 10);  // at 110
  setclock_unset(x, a);
  send(x, 200);
  EXPECT_EQ(rec.firings.size(), 3u) << "an unset client never fires";
}

TEST_F(Setclock, MulModeAdvancesByIntervalOverMultiplierPerTick) {
  t_setclock *x = make({S("sc_mul"), S("mul"), F(2)});
  double start = setclock_fgettime(x);
  // An interval of 5 divided by the multiplier 2 gives 2.5 per tick.
  EXPECT_EQ(x->rate, 2.5);
  // Three polls run three ticks, 3 x 2.5 = 7.5. The long step to the first poll counts as one
  // tick, not as one for each interval that went by.
  sched_takepoll(1, T(100));
  sched_takepoll(1, T(105));
  sched_takepoll(1, T(110));
  EXPECT_DOUBLE_EQ(setclock_fgettime(x) - start, 7.5);
  clock_unset(x->tick);
}

TEST_F(Setclock, InterpModeSpreadsEachNumberOverTheLastSpacing) {
  t_setclock *x = make({S("sc_interp"), S("interp")});
  // Sends the number 10 ten times, at 100, 110 and so on up to 190. It needs its own clock to set
  // itself again, so that field is filled in after clock_new.
  struct Feeder {
    t_setclock *x;
    t_clock *clock;
    int left;
  } feeder{x, nullptr, 10};
  // The plus sign turns the lambda into a plain function pointer.
  feeder.clock = clock_new(&feeder, fn(+[](Feeder *f) {
                             t_atom ten;
                             atom_setlong(&ten, 10);
                             object_method_typed(f->x, gensym("int"), 1, &ten, nullptr);
                             if (--f->left > 0) clock_fdelay(f->clock, 10);
                           }));
  // Declared after feeder, so the clock is freed while its owner still exists.
  ClockHolder hold(feeder.clock);
  clock_fset(feeder.clock, T(100));
  double last = -1;
  for (int ms = 100; ms <= 200; ++ms) {
    sched_takepoll(1, T(ms));
    // With a base of 90 and a last input of 10, the time may reach 99 at most.
    EXPECT_LE(x->time, x->base + x->lastinput - 1) << "short of the last number, at " << ms;
    // By 120 three numbers have come in, giving two spacings to work from; the early polls are
    // left out of the check that time never steps back.
    if (ms > 120) {
      EXPECT_GE(x->time, last) << "at " << ms;
    }
    last = x->time;
  }
  // Ten numbers of 10 add up to 100, and the tolerance is a little over one number.
  EXPECT_NEAR(x->time, 100, 12) << "about a millisecond per millisecond";
  clock_unset(x->tick);
}

TEST_F(Setclock, ResetKeepsTheInterpolationWhereItWasPut) {
  t_setclock *x = make({S("sc_reset"), S("interp")});
  object_method_float(x, gensym("reset"), 50);
  EXPECT_EQ(x->time, 50);
  EXPECT_EQ(x->base, 50);
  sched_takepoll(1, T(100));  // runs nothing: interp waits for input
  zel::invoke(x->tick->c_fn, x);  // one tick by hand
  // Fails if the tick works from a value that reset did not move, since the time would then fall
  // back from 50.
  EXPECT_GE(x->time, 49) << "the accumulator holds 1024 times the time";
}

TEST_F(Setclock, TheIntervalIsClamped) {
  t_setclock *x = make({S("sc_interval"), S("mul")});
  // The interval is raised to 0.001 or lowered to 50000. No multiplier is given, so the rate
  // equals the interval.
  object_method_float(x, gensym("ft1"), 0);
  EXPECT_EQ(x->interval, 0.001);
  object_method_float(x, gensym("ft1"), 100000);
  EXPECT_EQ(x->interval, 50000);
  EXPECT_EQ(x->rate, 50000) << "mul mode follows the interval";
  clock_unset(x->tick);
}

TEST_F(Setclock, ASecondSetclockForwardsAndInheritsTheName) {
  t_setclock *first = make({S("sc_shared")});
  t_setclock *second = make({S("sc_shared")});
  EXPECT_EQ(gensym("sc_shared")->s_thing, &first->ob);
  setclock_fdelay(first, client("c"), 30);
  // The number goes to the second object but moves the first, which holds the name and the client.
  send(second, 30);
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"c"});
  EXPECT_EQ(first->time, 30);
  drop(first);
  EXPECT_EQ(gensym("sc_shared")->s_thing, &second->ob);
  setclock_fdelay(second, client("d"), 5);
  // The number 40 is past the due time whether second starts from 0, due at 5, or from the 30
  // already reached, due at 35.
  send(second, 40);
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"c", "d"}));
  drop(second);
  EXPECT_EQ(gensym("sc_shared")->s_thing, nullptr);
}

TEST_F(Setclock, BadArgumentsModesAndNames) {
  TestConsole console;
  t_atom none = F(3);
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("setclock"), 1, &none), nullptr);
  t_setclock *odd = make({S("sc_odd"), S("wobble")});
  ASSERT_NE(odd, nullptr);
  setclock_fdelay(odd, client("c"), 0);
  send(odd, 10);
  EXPECT_TRUE(rec.firings.empty()) << "an inactive setclock does nothing";
  // The client never fired, so it has to be unset by hand.
  clock_unset(clocks.back()->c);
  t_object *other = newOwner();
  // Puts an object that is no setclock behind the name, so the next setclock finds it taken.
  gensym("sc_taken")->s_thing = other;
  t_setclock *inert = make({S("sc_taken")});
  EXPECT_EQ(gensym("sc_taken")->s_thing, other);
  t_setclock *m = make({S("sc_slave"), S("ext")});
  // The temporary vector lives until the call returns, so the pointer to its atom stays valid.
  object_method_typed(m, gensym("clock"), 1, std::vector<t_atom>{S("sc_taken")}.data(), nullptr);
  object_method_typed(m, gensym("clock"), 1, std::vector<t_atom>{S("sc_slave")}.data(), nullptr);
  EXPECT_EQ(m->master, nullptr) << "a setclock cannot drive itself";
  std::vector<std::string> texts;
  for (const ConsoleLine &l : console.take()) texts.push_back(l.text);
  // Compares the whole list, so an extra or missing message fails as well as a wrong order.
  EXPECT_EQ(texts, (std::vector<std::string>{"setclock: bad arguments", "setclock: no mode wobble",
                                             "sc_taken in use", "sc_taken not a setclock",
                                             "sc_slave not a setclock"}));
  drop(inert);
  // The symbol is cleared before the object is freed, so the name does not point to dead memory.
  gensym("sc_taken")->s_thing = nullptr;
  freeobject(other);
  clock_unset(m->tick);
}

TEST_F(Setclock, SlavedSetclocksTickOnTheirMaster) {
  t_setclock *master = make({S("sc_master")});
  t_setclock *slave = make({S("sc_slaved"), S("ext")});
  // Stops the slave's own tick, so that just the master can fire its client.
  clock_unset(slave->tick);
  object_method_typed(slave, gensym("clock"), 1, std::vector<t_atom>{S("sc_master")}.data(), nullptr);
  EXPECT_EQ(slave->master, master);
  setclock_fdelay(slave, client("c"), 0);  // ext keeps its time at 0
  send(master, 1);
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"c"}) << "the master's time drove the slave's tick";
  EXPECT_EQ(setclock_fgettime(slave), 0);
  drop(master);
  // Freeing the master must clear the slave's pointer to it.
  EXPECT_EQ(slave->master, nullptr);
}

TEST_F(Setclock, TimeReadsByMode) {
  t_setclock *ext = make({S("sc_ext"), S("ext")});
  EXPECT_EQ(setclock_fgettime(ext), 0);
  double fromScheduler = clock_returntime();
  // Not an equality, because time may move on between the two reads.
  EXPECT_GE(setclock_fgettime(nullptr), fromScheduler);
  // Starts at -1 so that the 0 below proves the call wrote its result.
  double t = -1;
  setclock_getftime(ext, &t);
  EXPECT_EQ(t, 0);
  clock_unset(ext->tick);
}

}  // namespace
