/*
 * Drives time values, which hold a time in ms, ticks, samples, note values or bars, beats and
 * units, through conversion, quantizing, scheduling and attribute access. The fixture builds an
 * owner with two time attributes and ties it to a scheduler, so that the values made for it find a
 * transport there. Tests move time on with advance(), and ownerCallback notes the scheduler time
 * of each callback in the calls list, so callback times can be compared exactly. The expected
 * numbers rest on 480 ticks per quarter note and, until a test changes the tempo, 500 ms per
 * quarter.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kernel/sys/setclock_internal.h"
#include "kernel/sys/timevalue_internal.h"
#include "tests/kernel/core/atom_testing.h"
#include "tests/kernel/sys/itm_testing.h"
#include "tests/support/test_console.h"

namespace {

using namespace zel::test;

// An owner with two time-valued attributes, a listened attribute and the
// methods time values call on their owner.
struct Owner {
  // Has to stay first: the object system takes a pointer to the Owner as a pointer to its header.
  t_object ob;
  double listened;
  long reschedules;
  // Borrowed from the fixture, which outlives the owner. While it is null, ownerCallback records
  // nothing.
  std::vector<double> *calls;  // scheduler times of callbacks
  t_timeobject *interval;
  t_timeobject *quantize;
};

// Only counts the requests that values send their owner when the transport changes; nothing is
// scheduled again, so a test sees the requests alone.
void *ownerReschedule(Owner *x, t_timeobject *) {
  ++x->reschedules;
  return nullptr;
}

// A plain clock calls it with the owner alone.
void ownerCallback(Owner *x) {
  double now = 0;
  // Asks for the time by way of the owner, so it is the time of the scheduler that SetUp stored on
  // it.
  object_getftime(&x->ob, &now);
  if (x->calls) x->calls->push_back(now);
}

// Built on the first call and kept in a static, so the class is registered once for the whole run.
// Only "interval" has time_flag_sampledefault, which decides how a number without a unit is read;
// "quantize" serves as the contrast.
t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("timevalue_owner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, fn(ownerReschedule), "reschedule", atomtype_cant, 0);
    class_time_addattr(k, "interval", "Interval", time_flag_transportattr | time_flag_sampledefault);
    class_time_addattr(k, "quantize", "Quantize", 0);
    class_addattr(k, attr_offset_new("listened", gensym("float64"), 0, nullptr, nullptr, offsetof(Owner, listened)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A patcher that says it runs as a device in the host, so that owners on
// its scheduler get transports of that scheduler.
struct PlugContext {
  t_object ob;
  t_atom_long plugcontext;
};

t_class *plugClass() {
  static t_class *c = [] {
    t_class *k = class_new("timevalue_plug", nullptr, nullptr, sizeof(PlugContext), nullptr, 0);
    // Made an attribute so that it can be asked for by name, without knowing the struct.
    class_addattr(k, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(PlugContext, plugcontext)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Links owner, scheduler, patcher and plug in a chain: the owner holds the scheduler under "#S",
// the scheduler's s_owner is the patcher, and the patcher holds plug, whose plugcontext is 1. With
// a link missing, the owner would not count as part of a device with its own scheduler.
class TimeValue : public TransportTest {
 protected:
  Owner *owner = nullptr;
  t_object *patcher = nullptr;
  PlugContext *plug = nullptr;
  std::vector<double> calls;
  std::vector<t_timeobject *> values;

  void SetUp() override {
    TransportTest::SetUp();
    plug = static_cast<PlugContext *>(object_alloc(plugClass()));
    plug->plugcontext = 1;
    patcher = newOwner();
    // Stored as plain data, so the patcher does not own plug; TearDown frees it separately.
    object_obex_storeflags(patcher, gensym("##pluginterface##"), &plug->ob, ownflag_data);
    sched->s_owner = patcher;
    owner = static_cast<Owner *>(object_alloc(ownerClass()));
    // Makes sure the owner has an obex before the next line stores into it.
    object_obex_enforce(owner);
    object_obex_storeflags(owner, gensym("#S"), reinterpret_cast<t_object *>(sched), ownflag_data);
    owner->calls = &calls;
  }
  // Values go first, as they refer to the owner. The scheduler's s_owner is cleared before the
  // patcher it points to is freed.
  void TearDown() override {
    for (t_timeobject *t : values) freeobject(&t->ob);
    freeobject(&owner->ob);
    sched->s_owner = nullptr;
    freeobject(patcher);
    freeobject(&plug->ob);
    TransportTest::TearDown();
  }

  // Makes a value for one of the owner's attributes and keeps it for TearDown to free, so a test
  // must not free it itself. A null result is handed on but not kept.
  t_timeobject *value(const char *attr, long flags) {
    t_timeobject *t = time_new(&owner->ob, gensym(attr), fn(ownerCallback), flags);
    if (t) values.push_back(t);
    return t;
  }
  // Passes no unit symbol, so the unit has to be among the atoms, as in {L(50), S("ms")}.
  void set(t_timeobject *t, std::vector<t_atom> atoms) { time_setvalue(t, nullptr, (long)atoms.size(), atoms.data()); }
};

TEST_F(TimeValue, ValuesShareTheOwnersTransport) {
  t_timeobject *a = value("interval", 0);
  t_timeobject *b = value("quantize", 0);
  ASSERT_NE(time_getitm(a), nullptr);
  EXPECT_EQ(time_getitm(a), time_getitm(b));
  EXPECT_EQ(time_getitm(a)->sched, sched) << "a device's owner follows its own scheduler";
  EXPECT_EQ(time_getnamed(&owner->ob, gensym("quantize")), b);
  EXPECT_EQ(time_getowner(a), &owner->ob);
}

TEST_F(TimeValue, QuantizingLandsOnTheGrid) {
  struct Row {
    double now, delay, expected;
  };
  // The target, now + delay, goes to the nearest multiple of 480 that is not before now. 100 + 480
  // = 580 goes down to 480, 380 ticks away; 300 + 480 = 780 goes up to 960, 660 away. For 10 + 0
  // the nearest multiple, 0, has passed, so 480 is taken, 470 away. At 960 with no delay the
  // target is on the grid and the answer is 0.
  const Row rows[] = {{100, 480, 380}, {300, 480, 660}, {100, 240, 380}, {10, 0, 470}, {960, 0, 0}};
  t_timeobject *t = value("interval", time_flag_ticksonly);
  t_timeobject *q = value("quantize", time_flag_ticksonly);
  time_setticks(q, 480);
  t_itm *itm = time_getitm(t);
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << "now " << row.now << " delay " << row.delay);
    // The first position is the one the transport leaves, the second the one it goes to.
    itm_seek(itm, itm_getticks(itm), row.now);
    time_setticks(t, row.delay);
    EXPECT_EQ(time_calcquantize(t, itm, q), row.expected);
  }
  EXPECT_EQ(time_calcquantize(t, itm, nullptr), 0) << "without a grid the delay stands";
}

TEST_F(TimeValue, LimitedSchedulingCallsBackOncePerInterval) {
  t_timeobject *t = value("interval", time_flag_clock | time_flag_owntick);
  t_atom hundred = L(100);
  time_setvalue(t, gensym("ms"), 1, &hundred);
  ASSERT_TRUE(time_isfixedunit(t));
  double start = now();
  time_schedule_limit(t, nullptr);  // at 0
  advance(50);
  time_schedule_limit(t, nullptr);  // at 50: waits
  time_schedule_limit(t, nullptr);  // still pending: nothing more
  advance(70);
  // The interval counts from the last callback, at 100, and not from this request, so the next one
  // comes at 200 rather than 220.
  time_schedule_limit(t, nullptr);  // at 120: waits for 200
  advance(100);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0] - start, 0);
  EXPECT_EQ(calls[1] - start, 100);
  EXPECT_EQ(calls[2] - start, 200);
}

TEST_F(TimeValue, ARestartOfTheSchedulerEndsAWaitingLimit) {
  t_timeobject *t = value("interval", time_flag_clock | time_flag_owntick);
  t_atom hundred = L(100);
  time_setvalue(t, gensym("ms"), 1, &hundred);
  time_schedule_limit(t, nullptr);
  advance(10);
  // The first request called back at once; this one, 10 ms later, has to wait out the remaining 90
  // ms and so becomes pending.
  time_schedule_limit(t, nullptr);
  ASSERT_EQ(t->pending, 1);
  {
    TestConsole console;  // the stop's alert
    sched_stop();
    sched_restart();
  }
  EXPECT_EQ(t->pending, 0) << "\"schedresumed\" reached the value";
  time_stop(t);
}

TEST_F(TimeValue, PhaseInTheValuesPeriod) {
  t_timeobject *t = value("interval", time_flag_ticksonly);
  time_setticks(t, 480);
  t_itm *itm = time_getitm(t);
  itm_seek(itm, 0, 1200);
  // Starting from -1 shows that each output is written, above all the increment, whose expected
  // value is 0.
  double phase = -1, increment = -1, ticks = -1;
  time_getphase(t, &phase, &increment, &ticks);
  // 1200 ticks are 2.5 periods of 480, so the phase is 0.5, while ticks answers the full position
  // and not the remainder of 240.
  EXPECT_EQ(phase, 0.5);
  EXPECT_EQ(ticks, 1200);
  EXPECT_EQ(increment, 0) << "a stopped transport does not advance";
  itm_resume(itm);
  time_getphase(t, &phase, &increment, nullptr);
  // A period of 480 ticks lasts 500 ms, or 22050 samples at 44100 per second, so the phase grows
  // by 1/22050 per sample.
  EXPECT_DOUBLE_EQ(increment, 1.0 / 22050);
}

TEST_F(TimeValue, ThePositiveMinimumRefusesSmallerValues) {
  t_timeobject *t = value("interval", time_flag_positiveminimum);
  set(t, {L(50), S("ms")});
  t_atom ten[2] = {L(10), S("ms")};
  ASSERT_EQ(object_attr_setvalueof(t, gensym("positiveminimum"), 2, ten), KERR_NONE);
  set(t, {L(5), S("ms")});
  EXPECT_EQ(time_getms(t), 50) << "below the minimum: refused";
  set(t, {L(20), S("ms")});
  EXPECT_EQ(time_getms(t), 20);
  // A minimum of 0 lifts the limit: it reads back as one atom without a unit, and the 5 ms refused
  // above are then accepted.
  t_atom zero[2] = {L(0), S("ms")};
  ASSERT_EQ(object_attr_setvalueof(t, gensym("positiveminimum"), 2, zero), KERR_NONE);
  // A count of 0 with a null pointer asks the getter to allocate the atoms, so the caller has to
  // free them.
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_getvalueof(t, gensym("positiveminimum"), &n, &atoms), KERR_NONE);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getfloat(atoms), 0) << "no minimum reads as 0";
  sysmem_freeptr(atoms);
  set(t, {L(5), S("ms")});
  EXPECT_EQ(time_getms(t), 5);

  t_timeobject *plain = value("quantize", 0);
  EXPECT_NE(object_attr_setvalueof(plain, gensym("positiveminimum"), 2, ten), KERR_NONE)
      << "only values made with the flag take a minimum";
}

TEST_F(TimeValue, ARefusedValueKeepsItsBarsBeatsAndUnits) {
  t_timeobject *t = value("interval", time_flag_positiveminimum);
  set(t, {S("2.1.0")});
  t_atom bar = S("1.0.0");
  ASSERT_EQ(object_attr_setvalueof(t, gensym("positiveminimum"), 1, &bar), KERR_NONE);
  set(t, {S("0.1.0")});
  EXPECT_EQ(std::vector<t_atom_long>(t->bbu, t->bbu + 3), (std::vector<t_atom_long>{2, 1, 0}))
      << "the minimum's own bars, beats and units do not land in the value";
  // A bar has 1920 ticks and a beat 480, so 2.1.0 is 4320 ticks. The refused 0.1.0 would be 480,
  // below the minimum of 1.0.0, which is 1920.
  EXPECT_EQ(time_getticks(t), 2 * 1920 + 480);
  set(t, {S("3.0.0")});
  EXPECT_EQ(std::vector<t_atom_long>(t->bbu, t->bbu + 3), (std::vector<t_atom_long>{3, 0, 0}));
}

TEST_F(TimeValue, ALoneNumberMeansSamplesWhereTheAttributeSaysSo) {
  t_timeobject *t = value("interval", 0);
  // The value is made with no flags, so the samples unit comes from the class attribute. At 44100
  // samples per second, 441 of them last 10 ms.
  object_attr_setlong(owner, gensym("interval"), 441);
  EXPECT_EQ(t->unit, gensym("samples"));
  EXPECT_DOUBLE_EQ(time_getms(t), 10);
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_getvalueof(owner, gensym("interval"), &n, &atoms), KERR_NONE);
  ASSERT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(atom_getfloat(&atoms[0]), 441);
  EXPECT_EQ(atom_getsym(&atoms[1]), gensym("samples"));
  sysmem_freeptr(atoms);

  t_timeobject *q = value("quantize", 0);
  object_attr_setlong(owner, gensym("quantize"), 441);
  EXPECT_EQ(q->unit, gensym("ms")) << "without the mark a lone number is ms";
}

TEST_F(TimeValue, SetValueWithAUnitOrAList) {
  t_timeobject *t = value("interval", 0);
  t_atom five = L(500);
  time_setvalue(t, gensym("ms"), 1, &five);
  EXPECT_EQ(time_getms(t), 500);
  EXPECT_EQ(t->unit, gensym("ms"));
  // Two numbers under this format are minutes and seconds: 1 * 60 + 2 = 62 s.
  t_atom clock[3] = {L(1), L(2), S("hh:mm:ss")};
  time_setvalue(t, gensym("list"), 3, clock);
  EXPECT_EQ(time_getms(t), 62000);
  t_atom bad = S("xyz");
  time_setvalue(t, nullptr, 1, &bad);
  EXPECT_EQ(time_getms(t), 62000) << "atoms that are not a time change nothing";
  t_atom quarter = S("4n");
  time_setvalue(t, nullptr, 1, &quarter);
  // A note value depends on the tempo and so is not fixed: 4n is 480 ticks, which last 500 ms at
  // the tempo in force here.
  EXPECT_FALSE(time_isfixedunit(t));
  EXPECT_EQ(time_getticks(t), 480);
  EXPECT_EQ(time_getms(t), 500);
}

TEST_F(TimeValue, ChangingTheTransportAsksToRescheduleEachValue) {
  value("interval", 0);
  value("quantize", 0);
  t_itm *before = time_getitm(values[0]);
  // Set on the owner, not on a value, yet it moves both values, and each of them asks the owner
  // once, hence 2.
  object_attr_setsym(owner, gensym("transport"), gensym("timevalue_other"));
  EXPECT_EQ(owner->reschedules, 2);
  t_itm *after = time_getitm(values[0]);
  ASSERT_NE(after, before);
  EXPECT_EQ(itm_getname(after), gensym("timevalue_other"));
  EXPECT_EQ(object_attr_getsym(owner, gensym("transport")), gensym("timevalue_other"));
  object_attr_setsym(owner, gensym("transport"), gensym("timevalue_other"));
  EXPECT_EQ(owner->reschedules, 2) << "the same transport again moves nothing";
}

TEST_F(TimeValue, TempoRelativeValuesScheduleOnTheTransport) {
  t_timeobject *t = value("interval", time_flag_clock);
  t_atom quarter = S("4n");
  time_setvalue(t, nullptr, 1, &quarter);
  t_itm *itm = time_getitm(t);
  // A tempo-relative value waits for a transport position, which a stopped transport would not
  // reach.
  itm_resume(itm);
  double start = now();
  time_schedule(t, nullptr);
  // Stopping 1 ms short shows that the callback does not come early.
  advance(499);
  EXPECT_TRUE(calls.empty());
  advance(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0] - start, 500);
  time_schedule(t, nullptr);
  time_stop(t);
  advance(1000);
  EXPECT_EQ(calls.size(), 1u) << "a stopped value does not call back";
}

TEST_F(TimeValue, FixedValuesScheduleOnAClock) {
  t_timeobject *t = value("interval", time_flag_clock);
  // 4 hz is a period of 1000 / 4 = 250 ms.
  t_atom hz = L(4);
  time_setvalue(t, gensym("hz"), 1, &hz);
  double start = now();
  time_schedule(t, nullptr);
  advance(249);
  EXPECT_TRUE(calls.empty());
  advance(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0] - start, 250);
  // Stopping after the unit changed still stops what was scheduled.
  time_schedule(t, nullptr);
  t_atom quarter = S("4n");
  time_setvalue(t, nullptr, 1, &quarter);
  // The value is tempo-relative by now, but what is pending was scheduled in hz, so the stop
  // cannot go by the present unit alone.
  time_stop(t);
  advance(1000);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TimeValue, FixedValuesCanFollowASetclock) {
  zel::setclock::initClass();
  t_atom name = S("tv_setclock");
  auto *sc = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("setclock"), 1, &name));
  ASSERT_NE(sc, nullptr);
  t_timeobject *t = value("interval", time_flag_clock);
  t_atom hundred = L(100);
  time_setvalue(t, gensym("ms"), 1, &hundred);
  time_setclock(t, gensym("tv_setclock"));
  time_schedule(t, nullptr);
  advance(1000);
  EXPECT_TRUE(calls.empty()) << "the scheduler's time does not drive it";
  t_atom at = L(100);
  // The setclock moves when it is sent a time. 100 reaches the due time, and the callback has run
  // when the call returns.
  object_method_typed(sc, gensym("int"), 1, &at, nullptr);
  EXPECT_EQ(calls.size(), 1u);
  time_schedule(t, nullptr);  // due at the setclock's 200
  time_setclock(t, gensym(""));  // 100 left, now on the scheduler
  double start = now();
  advance(99);
  EXPECT_EQ(calls.size(), 1u);
  advance(1);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1] - start, 100);
  freeobject(sc);
}

TEST_F(TimeValue, AListenedAttributeFollowsTheTempo) {
  t_timeobject *t = value("interval", 0);
  t_atom quarter = S("4n");
  time_setvalue(t, nullptr, 1, &quarter);
  // Writes the length in ms to the attribute at once, 500 for 4n, and again on the tempo change:
  // at 60 beats a minute a quarter lasts 1000 ms.
  time_listen(t, gensym("listened"));
  EXPECT_EQ(owner->listened, 500);
  object_attr_setfloat(time_getitm(t), gensym("tempo"), 60);
  EXPECT_EQ(owner->listened, 1000);
}

}  // namespace
