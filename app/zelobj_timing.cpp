// Messages of "zel" that tune the scheduler and start quitting: overdrive
// and its locks, the timer interval, the event interval, slop, the three
// throttles and the redraw rate. Messages may come from any thread (a
// patcher's timed message arrives on the timer thread), so the state here
// is atomic; quitting always moves to the main thread.
//
// Overdrive locks: the first lock saves the state of the moment and the
// last release restores it. A release while other locks remain keeps the
// state, a release without a lock does nothing, and a lock past 255 is
// refused (the count is one byte).

#include <atomic>

#include "app/app_neighbours_internal.h"
#include "app/appstate_testing.h"
#include "app/zelobj_internal.h"
#include "zel/host/method.h"
#include "zel/jmenu.h"
#include "zel/host/sched.h"
#include "zel/host/symbols.h"

namespace zel::app {
namespace {

using zel::asMethod;

// The bounds "interval" accepts, in ms.
constexpr double kIntervalMin = 1, kIntervalMax = 20;
// One more lock would wrap the byte from 255 to 0, which reads as no lock at all, and the next
// lock would then overwrite the saved state.
constexpr uint8_t kMostLocks = 255;

// The lock functions write locks and saved, while wanted and actual are written by
// overdriveChanged.
Overdrive g_overdrive;
std::atomic<double> g_timerInterval{1.0};
std::atomic<double> g_refreshRate{30.0};
std::atomic<char> g_optionsChanged{0};

// Goes through the attribute and leaves the overdrive bytes alone; overdriveChanged, the
// attribute's notifier, does the switching. Any nonzero value is stored as 1.
void setOverdriveAttribute(t_zelobj *x, long on) { object_attr_setlong(x, ps_overdrive, on ? 1 : 0); }

// ---- family 1

void zel_set(t_zelobj *, double time) { systimer_settime(time); }
void zel_preempt(t_zelobj *x, t_atom_long on) { setOverdriveAttribute(x, on != 0); }
// Replies with the wanted byte, not the actual one.
void zel_checkpreempt(t_zelobj *, t_symbol *r) { replyLong(r, g_overdrive.wanted.load()); }

t_zel_err zel_lockoverdrive(t_zelobj *x, long flag) {
  // lockOverdrive and unlockOverdrive pass the result of instance() without a check of their own,
  // so a null is caught here.
  if (!x) return KERR_BADPTR;
  uint8_t n = g_overdrive.locks.load();
  if (n == kMostLocks) return KERR_GENERIC;
  uint8_t actual = g_overdrive.actual.load();
  // Only the first lock saves. A nested lock would otherwise record the state forced by an earlier
  // one, and the last release would restore that.
  if (n == 0) g_overdrive.saved.store(actual);
  // A nonzero flag asks for overdrive on. A zero flag turns it off for the first lock but keeps
  // the current state for a nested one. Starting from on: lock 0 saves 1 and switches off, lock 1
  // switches on, a further lock 0 leaves it on, and the third release brings back the saved 1.
  long state = flag ? 1 : (n > 0 ? actual : 0);
  // The count must be stored before the attribute is set, because overdriveChanged reads it to
  // decide whether the menu command is enabled. In the other order the first lock would leave the
  // command enabled.
  g_overdrive.locks.store(n + 1);
  setOverdriveAttribute(x, state);
  return KERR_NONE;
}

t_zel_err zel_unlockoverdrive(t_zelobj *x, long) {
  if (!x) return KERR_BADPTR;
  uint8_t n = g_overdrive.locks.load();
  if (n == 0) return KERR_NONE;
  // Lowered before the restore for the same reason: on the last release overdriveChanged has to
  // see 0 to enable the menu command again.
  g_overdrive.locks.store(n - 1);
  if (n == 1) setOverdriveAttribute(x, g_overdrive.saved.load());
  return KERR_NONE;
}

void quitOnMainThread(t_zelobj *, t_symbol *, long, t_atom *) { interface_wind_quit(); }

void zel_quit(t_zelobj *x, t_symbol *, long, t_atom *) {
  // defer_low queues the call even when already on the main thread, so the handler that sent quit
  // returns before the quit begins.
  defer_low(x, asMethod(quitOnMainThread), nullptr, 0, nullptr);
}

// At once on the main thread; from any other, handed to it (the window
// quit shows alerts and closes windows).
void zel_quitnow(t_zelobj *x, t_symbol *, long, t_atom *) {
  defer(x, asMethod(quitOnMainThread), nullptr, 0, nullptr);
}

void zel_clean(t_zelobj *) { interface_wind_allclean(); }

void zel_interval(t_zelobj *, double ms) {
  // Both bounds are accepted. A value outside them is ignored, not clamped: after 5, a message
  // with 25 leaves the interval at 5 and the changed flag untouched.
  if (ms < kIntervalMin || ms > kIntervalMax) return;
  setTimerInterval(ms);
  g_optionsChanged.store(1);
}

void zel_sendinterval(t_zelobj *, t_symbol *r) { replyFloat(r, timerInterval()); }

void zel_seteventinterval(t_zelobj *x, t_atom_long ms) {
  // A negative interval is stored as 0.
  object_attr_setlong(x, ps_eventinterval, ms < 0 ? 0 : ms);
}
void zel_geteventinterval(t_zelobj *x, t_symbol *r) { replyLong(r, object_attr_getlong(x, ps_eventinterval)); }

void zel_setslop(t_zelobj *, double slop) {
  if (slop >= 1) sched_setslop(nullptr, slop);
}
void zel_getslop(t_zelobj *, t_symbol *r) {
  double slop = 0;
  // With -1 the call serves as a query that writes the current slop through the pointer. The
  // setter's lower bound of 1 keeps a message from passing that value.
  sched_setslop(&slop, -1);
  replyFloat(r, slop);
}

void zel_setpollthrottle(t_zelobj *, t_atom_long n) {
  // The test does more than refuse useless values: -1 is what the getter below passes to read the
  // throttle, so a negative number must not get through from a message. The other two throttles
  // follow the same pattern.
  if (n > 0) sched_setpollthrottle((long)n, nullptr);
}
void zel_getpollthrottle(t_zelobj *, t_symbol *r) { replyLong(r, sched_setpollthrottle(-1, nullptr)); }
void zel_setqueuethrottle(t_zelobj *, t_atom_long n) {
  if (n > 0) sched_setqueuethrottle((long)n, nullptr);
}
void zel_getqueuethrottle(t_zelobj *, t_symbol *r) { replyLong(r, sched_setqueuethrottle(-1, nullptr)); }
void zel_setsysqelemthrottle(t_zelobj *, t_atom_long n) {
  if (n > 0) sysqelem_setthrottle((long)n, nullptr);
}
void zel_getsysqelemthrottle(t_zelobj *, t_symbol *r) { replyLong(r, sysqelem_setthrottle(-1, nullptr)); }

void zel_refreshrate(t_zelobj *x, double fps) {
  if (fps == 0) return;
  setRefreshRate(fps);
  // setRefreshRate only stores the number, so the touch is what announces the change. It comes
  // after the store so that whoever reacts reads the new rate.
  object_attr_touch(x, ps_refreshrate);
}
void zel_getrefreshrate(t_zelobj *, t_symbol *r) { replyFloat(r, refreshRate()); }

void ignored(t_zelobj *) {}

}  // namespace

Overdrive &overdrive() { return g_overdrive; }

t_zel_err lockOverdrive(long flag) { return zel_lockoverdrive(instance(), flag); }
t_zel_err unlockOverdrive(long flag) { return zel_unlockoverdrive(instance(), flag); }

void overdriveChanged(long on) {
  uint8_t next = on ? 1 : 0;
  // Takes the old state and the new one, so it has to run before actual is overwritten below.
  sched_preempt(g_overdrive.actual.load(), next);
  zel::sched::setOverdrive(next);
  g_overdrive.wanted.store(next);
  g_overdrive.actual.store(next);
  jmenu_command_setstate(ps_overdrive, next);
  // The command can be used only while no lock is held, so the user cannot switch overdrive
  // against a lock.
  jmenu_command_enable(ps_overdrive, g_overdrive.locks.load() == 0);
}

void resetOverdrive() {
  // Cleared before overdriveChanged runs, so that it finds no lock and enables the menu command.
  // The attribute is not involved here.
  g_overdrive.locks.store(0);
  g_overdrive.saved.store(0);
  overdriveChanged(0);
}

double timerInterval() { return g_timerInterval.load(); }
void setTimerInterval(double ms) {
  systimer_setinterval(ms);
  // The stored value never falls below 1: for 0.4 the system timer is handed 0.4, while
  // timerInterval reports 1. The interval message has already refused such values; other callers
  // reach this line with whatever they pass.
  g_timerInterval.store(ms > 1 ? ms : 1);
}
double refreshRate() { return g_refreshRate.load(); }
void setRefreshRate(double fps) { g_refreshRate.store(fps); }
std::atomic<char> &optionsChanged() { return g_optionsChanged; }

void addTimingMessages(t_class *c) {
  constexpr int L = atomtype_long, F = atomtype_float, S = atomtype_sym, G = atomtype_gimme, C = atomtype_cant;
  constexpr int DL = atomtype_deflong;
  // The two lock rows use C because their handlers return an error code and are meant for calls
  // from code, not for typed messages. The rows from int to stop do nothing and are unlisted; stop
  // alone among them has an optional number.
  const MessageRow rows[] = {
      {"set", asMethod(zel_set), Listed::no, {F}},
      {"preempt", asMethod(zel_preempt), Listed::yes, {L}},
      {"lockoverdrive", asMethod(zel_lockoverdrive), Listed::no, {C}},
      {"unlockoverdrive", asMethod(zel_unlockoverdrive), Listed::no, {C}},
      {"checkpreempt", asMethod(zel_checkpreempt), Listed::yes, {S}},
      {"quit", asMethod(zel_quit), Listed::yes, {G}},
      {"quitnow", asMethod(zel_quitnow), Listed::no, {G}},
      {"clean", asMethod(zel_clean), Listed::yes, {}},
      {"interval", asMethod(zel_interval), Listed::yes, {F}},
      {"sendinterval", asMethod(zel_sendinterval), Listed::yes, {S}},
      {"seteventinterval", asMethod(zel_seteventinterval), Listed::yes, {L}},
      {"geteventinterval", asMethod(zel_geteventinterval), Listed::yes, {S}},
      {"setslop", asMethod(zel_setslop), Listed::yes, {F}},
      {"getslop", asMethod(zel_getslop), Listed::yes, {S}},
      {"setpollthrottle", asMethod(zel_setpollthrottle), Listed::yes, {L}},
      {"getpollthrottle", asMethod(zel_getpollthrottle), Listed::yes, {S}},
      {"setqueuethrottle", asMethod(zel_setqueuethrottle), Listed::yes, {L}},
      {"getqueuethrottle", asMethod(zel_getqueuethrottle), Listed::yes, {S}},
      {"setsysqelemthrottle", asMethod(zel_setsysqelemthrottle), Listed::yes, {L}},
      {"getsysqelemthrottle", asMethod(zel_getsysqelemthrottle), Listed::yes, {S}},
      {"refreshrate", asMethod(zel_refreshrate), Listed::yes, {F}},
      {"getrefreshrate", asMethod(zel_getrefreshrate), Listed::yes, {S}},
      {"int", asMethod(ignored), Listed::no, {L}},
      {"start", asMethod(ignored), Listed::no, {}},
      {"write", asMethod(ignored), Listed::no, {L}},
      {"granularity", asMethod(ignored), Listed::no, {L}},
      {"v2", asMethod(ignored), Listed::no, {}},
      {"zel", asMethod(ignored), Listed::no, {G}},
      {"rvx", asMethod(ignored), Listed::no, {G}},
      {"dsp", asMethod(ignored), Listed::no, {G}},
      {"stop", asMethod(ignored), Listed::no, {DL}},
  };
  addMessages(c, rows);
}

}  // namespace zel::app
