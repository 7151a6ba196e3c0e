/*
 * Runs transports against a scheduler whose time moves only when a test calls advance(), and
 * checks where the position goes and which events fire. Events made by the fixture call logEvent,
 * which appends the tag and the ticks the transport reports at that moment, so tests compare the
 * log with the expected order. log.itm must point at the transport under test before an event can
 * fire; running() sets it, and other tests set it by hand. At the starting 120 bpm and 480 ticks
 * per quarter, 1000 ms are 960 ticks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/kernel/sys/itm_testing.h"
#include "tests/support/test_console.h"

namespace {

using namespace zel::test;

class Transport : public TransportTest {
 protected:
  EventLog log;
  // Held by pointer so that each LoggedEvent keeps its address while the vector grows; the events
  // carry that address as their callback argument.
  std::vector<std::unique_ptr<LoggedEvent>> events;

  // Events are freed before the base frees the transports and the scheduler. A test that frees an
  // event itself must null its pointer here.
  void TearDown() override {
    for (auto &e : events)
      if (e->event) freeobject(&e->event->ob);
    TransportTest::TearDown();
  }

  // The owner is null, so the transport's dump shows these as "<no owner>". A permanent event
  // stays installed after it fires; the others fire once.
  t_itmclock *event(const std::string &tag, bool permanent = false) {
    events.push_back(std::make_unique<LoggedEvent>(LoggedEvent{&log, tag}));
    LoggedEvent *e = events.back().get();
    e->event = itmclock_new(nullptr, e, fn(logEvent), nullptr, permanent);
    return e->event;
  }

  t_itm *running() {
    t_itm *t = make();
    log.itm = t;
    itm_resume(t);
    return t;
  }
};

TEST_F(Transport, TicksAdvanceWithTempoAndResolution) {
  struct Row {
    double tempo, resolution, perMs;
  };
  // perMs is tempo * resolution / 60000: 120 * 480 / 60000 = 0.96.
  const Row rows[] = {{120, 480, 0.96}, {60, 480, 0.48}, {240, 480, 1.92}, {120, 960, 1.92}};
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << row.tempo << " bpm, R " << row.resolution);
    itm_setresolution(row.resolution);
    t_itm *t = make();
    EXPECT_EQ(object_attr_setfloat(t, gensym("tempo"), row.tempo), KERR_NONE);
    itm_resume(t);
    double start = itm_getticks(t);
    advance(1000);
    EXPECT_DOUBLE_EQ(itm_getticks(t) - start, row.perMs * 1000);
    EXPECT_DOUBLE_EQ(t->ticksperms, row.perMs);
    EXPECT_DOUBLE_EQ(t->mspertick, 1 / row.perMs);
    itm_pause(t);
    double stopped = itm_getticks(t);
    advance(500);
    EXPECT_EQ(itm_getticks(t), stopped) << "a stopped transport keeps its position";
  }
}

TEST_F(Transport, ASeekWhileStoppedSetsThePosition) {
  t_itm *t = make();
  EXPECT_EQ(itm_getstate(t), 0);
  itm_seek(t, 0, 1920);
  EXPECT_EQ(itm_getticks(t), 1920);
  advance(1000);
  EXPECT_EQ(itm_getticks(t), 1920);
}

TEST_F(Transport, ATempoOfZeroOrLessIsRefused) {
  t_itm *t = make();
  // 90 differs from the starting 120, so the checks below tell a kept tempo from one reset to the
  // default.
  object_attr_setfloat(t, gensym("tempo"), 90);
  for (double bad : {0.0, -10.0}) {
    TestConsole console;
    object_attr_setfloat(t, gensym("tempo"), bad);
    auto lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "cannot set master clock tempo negative or zero");
    EXPECT_EQ(itm_gettempo(t), 90);
    EXPECT_EQ(object_attr_getfloat(t, gensym("tempo")), 90);
  }
}

TEST_F(Transport, ATempoChangeKeepsThePosition) {
  t_itm *t = running();
  advance(1000);  // 960 ticks
  // The 960 ticks already passed must not be rescaled; only the next 1000 ms run at the new 0.48
  // ticks per ms.
  object_attr_setfloat(t, gensym("tempo"), 60);
  EXPECT_DOUBLE_EQ(itm_getticks(t), 960);
  advance(1000);
  EXPECT_DOUBLE_EQ(itm_getticks(t), 960 + 480);
}

TEST_F(Transport, AnEventSeesItsOwnTickEvenWhenThePassIsLate) {
  t_itm *t = running();
  // While an event runs, itm_getticks reports that event's tick, so the log holds 960 although the
  // pass happens at 1056.
  itmclock_set(event("at960"), t, nullptr, 960);
  advance(1100);  // 100 ms late, beyond the slop: the pass runs at 1056 ticks
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].ticks, 960);
  EXPECT_GT(itm_getticks(t), 960) << "outside the event the position moves on";
}

TEST_F(Transport, APassRunsEventsWithinThreeTicks) {
  t_itm *t = running();
  itmclock_set(event("a"), t, nullptr, 960);
  itmclock_set(event("near"), t, nullptr, 962);
  // 964 is four ticks past the position of 960, out of reach for this pass; 10 ms later the
  // position is 969.6 and it fires.
  itmclock_set(event("far"), t, nullptr, 964);
  advance(1000);  // exactly 960
  EXPECT_EQ(log.tags(), (std::vector<std::string>{"a", "near"}));
  EXPECT_EQ(log.entries[1].ticks, 962) << "an early event still sees its own tick";
  advance(10);
  EXPECT_EQ(log.tags(), (std::vector<std::string>{"a", "near", "far"}));
}

TEST_F(Transport, APassRunsAtMostThreeHundredEventsAndTheRestNext) {
  t_itm *t = running();
  // Tick 480 falls at 500 ms, so all 301 events are due well before the 600 ms below.
  for (int i = 0; i < 301; ++i) itmclock_set(event("e" + std::to_string(i)), t, nullptr, 480);
  // Limiting each run to one clock keeps the follow-up pass out of the same advance(); otherwise
  // the stop at 300 could not be seen. The old value is put back at the end.
  long throttle = sched_setpollthrottle(1, nullptr);  // one clock per run
  advance(600);
  EXPECT_EQ(log.entries.size(), 300u);
  EXPECT_EQ(linklist_getsize(t->regular), 1);
  // No time passes, but the scheduler runs again and so gets to the next pass.
  advance(0);
  EXPECT_EQ(log.entries.size(), 301u) << "the rest waits for the next pass only";
  EXPECT_EQ(log.entries.back().tag, "e300");
  sched_setpollthrottle(throttle, nullptr);
}

TEST_F(Transport, SeekMovesOneShotEvents) {
  t_itm *t = make();
  log.itm = t;
  itm_seek(t, 0, 100);
  t_itmclock *later = event("later");
  t_itmclock *earlier = event("earlier");
  t_itmclock *quantized = event("quantized");
  t_itmclock *near = event("near");
  itmclock_set(later, t, nullptr, 200);
  itmclock_set(earlier, t, nullptr, 50);
  itmclock_delay(quantized, t, nullptr, 480, 100);  // tick 200
  itmclock_delay(near, t, nullptr, 480, 898);       // tick 998: within 3 before 1000
  // The seek keeps each event's distance from the position: 200 was 100 ahead and becomes 1100. 50
  // was 50 behind, which counts as 0 for an event installed while stopped, giving 1000. The
  // quantized event lands on a multiple of 480, here 1440. 998 already lies just before the target
  // and stays.
  itm_seek(t, 100, 1000);
  EXPECT_EQ(later->tick, 1100);
  EXPECT_EQ(earlier->tick, 1000) << "installed while stopped: no negative offset";
  EXPECT_EQ(quantized->tick, 1440);
  EXPECT_EQ(near->tick, 998);

  t_itm *r = running();
  itm_seek(r, 0, 100);
  t_itmclock *whileRunning = event("whileRunning");
  itmclock_set(whileRunning, r, nullptr, 50);
  // Same numbers as for the earlier event, but installed while running: the distance of -50 is
  // kept, giving 1000 - 50 = 950.
  itm_seek(r, 100, 1000);
  EXPECT_EQ(whileRunning->tick, 950);
}

TEST_F(Transport, PermanentEventsFireInAWindowAroundThePosition) {
  t_itm *t = running();
  itmclock_set(event("999.5", true), t, nullptr, 999.5);
  itmclock_set(event("1001.5", true), t, nullptr, 1001.5);
  // Runs the permanent pass at a position, the previous window ending at 0.
  auto passAt = [&](double position) {
    log.entries.clear();
    itm_seek(t, itm_getticks(t), position);
    // Set after the seek, so that neither the seek nor the pass before it decides where this
    // window starts or which event is next.
    t->permwindowend = 0;
    t->permtarget = -1;
    zel::itm::permtick(t);
    return log.tags();
  };
  EXPECT_EQ(passAt(1000), std::vector<std::string>{"999.5"});
  EXPECT_EQ(t->permtarget, 1001.5) << "the event beyond the window is the next one";
  // At 1002 the event at 999.5 is 2.5 ticks behind and is skipped, although the previous window
  // end of 0 would let it in.
  EXPECT_EQ(passAt(1002), std::vector<std::string>{"1001.5"}) << "999.5 lies more than a tick back";
  EXPECT_EQ(linklist_getsize(t->permanent), 2) << "permanent events stay after they run";

  log.entries.clear();
  itm_seek(t, itm_getticks(t), 1000);
  // 999.5 is now before the window and 1001.5 still after it, so nothing fires.
  t->permwindowend = 999.7;  // the previous window already covered 999.5
  t->permtarget = -1;
  zel::itm::permtick(t);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(Transport, NextBeatAndUnit) {
  t_itm *t = make();
  itm_settimesignature(t, 6, 8);
  itm_seek(t, 0, 100);
  EXPECT_EQ(itm_nextbeat(t), 860);
  // The result is a distance, not a position: from 100 the next multiple of 120 is 20 ticks away.
  // A position already on a boundary gives 0, as the beat check below shows.
  EXPECT_EQ(itm_nextunit(t, 120), 20);
  itm_seek(t, 100, 960);
  EXPECT_EQ(itm_nextbeat(t), 0);
}

TEST_F(Transport, ASignatureChangeMovesTheOrigin) {
  struct Row {
    double at;
    char reset;
    t_atom_long bar, beat;
    double units;
  };
  // With the starting 4/4, tick 2000 is bar 2, beat 1, unit 80. Without a reset the origin keeps
  // those 80 units; with one it drops them and bar 2 starts right there. Tick 2500 is already in
  // beat 2 of bar 2, so the reset starts bar 3.
  const Row rows[] = {{2000, 0, 2, 1, 80}, {2000, 1, 2, 1, 0}, {2500, 1, 3, 1, 0}};
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << row.at << (row.reset ? " reset" : ""));
    t_itm *t = running();
    // Must be set before the signature changes, since that call computes the new origin.
    t->resetbarcount = row.reset;
    itm_seek(t, itm_getticks(t), row.at);
    itm_settimesignature(t, 3, 4);
    EXPECT_EQ(t->originticks, row.at);
    EXPECT_EQ(t->originbar, row.bar);
    EXPECT_EQ(t->originbeat, row.beat);
    EXPECT_EQ(t->originunits, row.units);
    t_atom_long n = 0, d = 0;
    itm_gettimesignature(t, &n, &d);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(d, 4);
  }
}

TEST_F(Transport, TheSyncRecordFollowsThePosition) {
  t_itm *t = make();
  object_attr_setfloat(t, gensym("tempo"), 100);
  // 2400 ticks are 5 quarters, which is the position expected below. They fall exactly on a beat,
  // so the beat fraction is 0.
  itm_seek(t, 0, 2400);  // bar 2, beat 2
  t_plugsync_info info{};
  object_method(t, gensym("to_plugsync_info"), &info);
  EXPECT_EQ(info.position, 5);
  EXPECT_EQ(info.bar, 2);
  EXPECT_EQ(info.beat, 2);
  EXPECT_EQ(info.beatfraction, 0);
  EXPECT_EQ(info.numerator, 4);
  EXPECT_FLOAT_EQ(info.beatlength, 1.0f);
  EXPECT_EQ(info.flags, 0x1E);
  EXPECT_EQ(info.tempo, 100);
  // 44100 samples * 60 seconds / 100 bpm = 26460 samples per quarter.
  EXPECT_DOUBLE_EQ(info.samplesperquarter, 2646000.0 / 100);
  EXPECT_EQ(info.itm, t);
  EXPECT_EQ(gensym("##plugsync_host##")->s_thing, reinterpret_cast<t_object *>(itm_getglobal()->sync));
}

TEST_F(Transport, OneTransportPerNameAndScheduler) {
  t_itm *a = make("itmtest_shared");
  EXPECT_EQ(itm_getnamed(gensym("itmtest_shared"), sched, nullptr, 0), a);
  // The name alone is not enough: a null scheduler means the global one, which has no transport of
  // this name yet. The last argument of 0 only looks up, 1 also creates.
  EXPECT_EQ(itm_getnamed(gensym("itmtest_shared"), nullptr, nullptr, 0), nullptr);
  t_itm *b = itm_getnamed(gensym("itmtest_shared"), nullptr, nullptr, 1);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b, a);
  EXPECT_EQ(b->sched, scheduler_getglobal());
  EXPECT_EQ(b->chain, a->chain) << "one chain for the name";
  // Freed by hand, so forget() has to drop it from the fixture's list or TearDown would free it
  // again. b never came from make(), so this test must free it too.
  freeobject(&a->ob);
  forget(a);
  EXPECT_EQ(itm_getnamed(gensym("itmtest_shared"), nullptr, nullptr, 0), b);
  freeobject(&b->ob);
  EXPECT_EQ(itm_getnamed(gensym("itmtest_shared"), nullptr, nullptr, 0), nullptr);

  EXPECT_EQ(itm_getnamed(gensym("<default>"), scheduler_getglobal(), nullptr, 0), itm_getglobal());
  t_itm *c = itm_getnamed(gensym("itmtest_made"), sched, gensym("<default>"), 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(object_attr_getsym(c, gensym("clocksource")), gensym("internal"))
      << "a default name of \"<default>\" names no source";
  freeobject(&c->ob);
  EXPECT_EQ(itm_getnamed(gensym(""), scheduler_getglobal(), gensym("<default>"), 0), itm_getglobal());
}

TEST_F(Transport, FreeingATransportLeavesItsEventsUninstalled) {
  t_itm *t = make();
  forget(t);
  // The event outlives its transport and is freed later in TearDown, so its itm pointer has to be
  // cleared when the transport goes.
  t_itmclock *e = event("e");
  itmclock_set(e, t, nullptr, 100);
  EXPECT_EQ(e->itm, t);
  freeobject(&t->ob);
  EXPECT_EQ(e->itm, nullptr);
  itmclock_unset(e);  // must not touch the freed transport
}

TEST_F(Transport, ANamedSourceDrivesTheTransport) {
  // Naming a source that does not exist yet creates it, which is why the lookup below finds it
  // with a create argument of 0.
  t_itm *t = make(nullptr, "itmtest_source");
  log.itm = t;
  t_itm_clocksource *src = itm_clocksource_getnamed(gensym("itmtest_source"), 0);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(itm_gettempo(t), 127) << "a source made by name reports 127 until filled in";
  EXPECT_EQ(object_attr_getlong(t, gensym("externalsync")), 1);
  // Static because the callbacks are plain function pointers and cannot capture. The values
  // outlast the test, so they are set back to 0 at the end.
  static double ticks = 0;
  static t_atom_long state = 0;
  src->getticks = [](t_itm_clocksource *, t_itm *, double *out) { *out = ticks; };
  src->getstate = [](t_itm_clocksource *, t_itm *) { return state; };
  ticks = 400;
  EXPECT_EQ(itm_getticks(t), 400);
  state = 1;
  int on = 1;
  object_notify(src, gensym("updatestate"), &on);
  EXPECT_EQ(t->running, 1);
  t_itmclock *e = event("e");
  itmclock_set(e, t, nullptr, 500);
  // Holds the old and the new position. The event at 500 is 100 past 400, so an accepted seek
  // moves it to 1100.
  double seek[2] = {400, 1000};
  // A seek notice takes effect only while the transport's own scheduler is current, so the same
  // notice is sent twice, first under the global scheduler and then under the private one.
  t_scheduler *mine = scheduler_set(scheduler_getglobal());
  object_notify(src, gensym("seek"), seek);
  EXPECT_EQ(e->tick, 500) << "ignored while another scheduler is current";
  scheduler_set(mine);
  object_notify(src, gensym("seek"), seek);
  EXPECT_EQ(e->tick, 1100);
  // The position now comes from the source, so advance() alone would not move it; it only gives
  // the pass a chance to run.
  ticks = 1100;
  advance(1000);
  EXPECT_EQ(log.tags(), std::vector<std::string>{"e"});
  // Going back to the internal clock also brings back the transport's own tempo of 120 in place of
  // the source's 127.
  itm_clocksource_assign(t, gensym("default"));
  EXPECT_EQ(object_attr_getlong(t, gensym("externalsync")), 0);
  EXPECT_EQ(object_attr_getsym(t, gensym("clocksource")), gensym("internal"));
  EXPECT_EQ(itm_gettempo(t), 120);
  state = 0;
  ticks = 0;
}

TEST_F(Transport, TheSampleRateAttributeIsReadOnly) {
  t_itm *t = make();
  EXPECT_EQ(object_attr_getfloat(t, gensym("sr")), 44100);
  EXPECT_NE(object_attr_setfloat(t, gensym("sr"), 48000), KERR_NONE);
  EXPECT_EQ(itm_getsr(t), 44100);
}

TEST_F(Transport, TheDumpListsEvents) {
  t_itm *t = make("itmtest_dump");
  itmclock_set(event("one"), t, nullptr, 12.5);
  TestConsole console;
  itm_dump(t);
  std::vector<std::string> texts;
  for (const ConsoleLine &l : console.take()) texts.push_back(l.text);
  // The headings appear even for empty lists, and ticks are printed with two decimals, so 12.5
  // reads 12.50.
  EXPECT_EQ(texts, (std::vector<std::string>{"itmtest_dump regular list:", "<no owner> 12.50",
                                             "itmtest_dump permanent list:", "itmtest_dump current eventlist:"}));
}

TEST_F(Transport, NamedEventListsHoldPermanentEvents) {
  t_itm *t = make();
  t_itmclock *e = event("listed", true);
  itmclock_set(e, t, gensym("verse"), 100);
  // An event installed under a list name goes to that list only, not to the transport's default
  // permanent list.
  EXPECT_EQ(linklist_getsize(t->permanent), 0);
  long count = 0;
  t_symbol **names = nullptr;
  itm_geteventlistnames(t, &count, &names);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(names[0], gensym("verse"));
  // The array of names belongs to the caller; the symbols in it do not and must not be freed.
  sysmem_freeptr(names);
  itm_switcheventlist(t, gensym("verse"));
  EXPECT_EQ(linklist_getsize(t->currentlist), 1);
  // Deleting the list in use makes the default permanent list current again. The event object
  // itself survives, and TearDown frees it.
  itm_deleteeventlist(t, gensym("verse"));
  EXPECT_EQ(t->currentlist, t->permanent);
  EXPECT_EQ(e->itm, nullptr) << "its events are no longer installed";
}

}  // namespace
