// Scheduled calls and scheduled queues. A scheduled call is a record object
// holding a copy of the atoms and a clock on the target's scheduler (the
// record's "#S" names it); the clock's owner object is the target, so the
// target's purge frees the record with its clock before it runs. A
// scheduled queue hands values from one producer thread to a clock through a
// lock-free queue, so a real-time thread can pass values without a lock.

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/defer_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/clock.h"
#include "zel/linklist.h"
#include "zel/lockfreequeue.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace {

using zel::asMethod;

// Values a scheduled queue holds, and hands over per run.
constexpr long kQueueEntries = 32;

// A full-header object: its extension store holds "#S".
struct ScheduleRecord {
  t_object ob;
  t_object *target;
  t_symbol *selector;
  method fn;
  int16_t count;
  // The record's own copy, made by copyAtoms: null when count is 0, and released by scheduleFree.
  t_atom *atoms;
  t_clock *clock;
};

// A short-header object.
struct ScheduleQueue {
  void *messlist;
  t_ptr_int magic;
  void *owner;
  t_lockfreequeue *queue;
  t_clock *clock;
  method fn;
};

// The record's destructor, reached after a run, from the target's purge, or when makeCall gives up
// halfway. In that last case there may be no clock yet, hence the test.
void *scheduleFree(ScheduleRecord *r) {
  sysmem_freeptr(r->atoms);
  r->atoms = nullptr;
  if (r->clock) freeobject(reinterpret_cast<t_object *>(r->clock));
  r->clock = nullptr;
  return nullptr;
}

// Passes waiting values to fn in the order they are popped. The bound of 32 ends a run even if the
// producer keeps pushing; a value pushed meanwhile sets the clock again in schedule_queue.
void handOver(ScheduleQueue *q) {
  void *value = nullptr;
  for (long i = 0; i < kQueueEntries && lockfreequeue_pop(q->queue, &value) == 0; ++i)
    if (q->fn) zel::invoke(q->fn, q->owner, value);
}

void *scheduleQueueFree(ScheduleQueue *q) {
  // The clock goes first so that it cannot start another run while the remaining values are handed
  // over below. Those values still reach fn, so the owner has to be usable when the queue is
  // freed.
  if (q->clock) freeobject(reinterpret_cast<t_object *>(q->clock));
  q->clock = nullptr;
  if (q->queue) handOver(q);
  lockfreequeue_free(q->queue);
  q->queue = nullptr;
  return nullptr;
}

t_class *recordClass() {
  // Made on first use and kept. A null result is kept too, and makeCall then returns null.
  static t_class *const c =
      zel::sched::kernelClass("schedule", asMethod(scheduleFree), sizeof(ScheduleRecord), false);
  return c;
}

t_class *queueClass() {
  static t_class *const c =
      zel::sched::kernelClass("schedule_queue", asMethod(scheduleQueueFree), sizeof(ScheduleQueue));
  return c;
}

// A null target counts as alive: the call runs with null as its first argument.
bool targetAlive(const ScheduleRecord *r) { return !r->target || !object_isnogood(r->target); }

void scheduleExec(ScheduleRecord *r) {
  if (r->fn && targetAlive(r)) zel::invoke(r->fn, r->target, r->selector, (long)r->count, r->atoms);
  // Frees the clock that is running this function along with the record, so nothing may touch r
  // afterwards. The atoms fn received are gone as well.
  freeobject(&r->ob);
}

void scheduleExecDefer(ScheduleRecord *r) {
  if (r->fn && targetAlive(r)) {
    // Off the main thread the call is queued again with defer_low, which copies the atoms, so the
    // record can be freed below before the queued call has run.
    if (systhread_ismainthread())
      zel::invoke(r->fn, r->target, r->selector, (long)r->count, r->atoms);
    else
      defer_low(r->target, r->fn, r->selector, r->count, r->atoms);
  }
  freeobject(&r->ob);
}

enum class Run { InPoll, OnMainThread };

// Makes the record and its clock; the caller sets the clock.
ScheduleRecord *makeCall(void *target, method fn, t_symbol *s, short argc, t_atom *argv, Run run) {
  t_class *k = recordClass();
  auto *r = static_cast<ScheduleRecord *>(k ? object_alloc(k) : nullptr);
  if (!r) return nullptr;
  if (!zel::defer::copyAtoms(argc, argv, &r->atoms, &r->count)) {
    freeobject(&r->ob);
    return nullptr;
  }
  r->target = static_cast<t_object *>(target);
  r->selector = s;
  r->fn = fn;
  // Stored before clock_new, because the clock is made for the record and finds the target's
  // scheduler through this entry.
  object_obex_storeflags(&r->ob, ps_pound_S, reinterpret_cast<t_object *>(scheduler_fromobject(r->target)),
                         ownflag_data);
  if (!object_isnogood(r->target) && object_obex_enforce(r->target))
    object_obex_needsschedpurge_set(r->target, 1);
  method exec = run == Run::InPoll ? asMethod(scheduleExec) : asMethod(scheduleExecDefer);
  r->clock = clock_new(r, exec);
  if (!r->clock) {
    freeobject(&r->ob);
    return nullptr;
  }
  // This ownership lets the target's purge find the pending call. A target that is no good is not
  // made owner.
  clock_setowner(r->clock, object_isnogood(r->target) ? nullptr : r->target);
  object_obex_needsschedpurge_set(&r->ob, 0);
  return r;
}

void *callAfter(void *target, method fn, double delay, t_symbol *s, short argc, t_atom *argv,
                Run run) {
  ScheduleRecord *r = makeCall(target, fn, s, argc, argv, run);
  // Set last, once the record is complete. The returned record is valid only until the call runs,
  // since the run frees it.
  if (r) clock_fdelay(r->clock, delay);
  return r;
}

// Turns an absolute time into a delay. At 1000, a time of 1250 gives 250, and 900, already past,
// gives 0.
double untilTime(double time) {
  double now = 0.0;
  clock_getftime(&now);
  return time - now > 0.0 ? time - now : 0.0;
}

// Whole delays below 1 become 0: -5 gives 0.0 and 3 gives 3.0. The double entry points pass their
// delay on unchanged.
double intDelay(t_atom_long delay) { return delay < 1 ? 0.0 : (double)delay; }

}  // namespace

namespace zel::defer {

bool isScheduledCall(method clockFn) {
  // Both functions makeCall can give a clock are listed; a further Run choice with its own
  // function must be added here, or the purge will not recognise its records.
  return clockFn == asMethod(scheduleExec) || clockFn == asMethod(scheduleExecDefer);
}

}  // namespace zel::defer

extern "C" {

void *schedule(void *target, method fn, t_atom_long time, t_symbol *s, short argc, t_atom *argv) {
  return callAfter(target, fn, untilTime((double)time), s, argc, argv, Run::InPoll);
}

void *schedulef(void *target, method fn, double time, t_symbol *s, short argc, t_atom *argv) {
  return callAfter(target, fn, untilTime(time), s, argc, argv, Run::InPoll);
}

void *schedule_delay(void *target, method fn, t_atom_long delay, t_symbol *s, short argc,
                     t_atom *argv) {
  return callAfter(target, fn, intDelay(delay), s, argc, argv, Run::InPoll);
}

void *schedule_fdelay(void *target, method fn, double delay, t_symbol *s, short argc, t_atom *argv) {
  return callAfter(target, fn, delay, s, argc, argv, Run::InPoll);
}

void *schedule_defer(void *target, method fn, t_atom_long delay, t_symbol *s, short argc,
                     t_atom *argv) {
  return callAfter(target, fn, intDelay(delay), s, argc, argv, Run::OnMainThread);
}

void *schedule_fdefer(void *target, method fn, double delay, t_symbol *s, short argc, t_atom *argv) {
  return callAfter(target, fn, delay, s, argc, argv, Run::OnMainThread);
}

void *schedule_queue_new(void *owner, method fn) {
  t_class *k = queueClass();
  auto *q = static_cast<ScheduleQueue *>(k ? object_alloc(k) : nullptr);
  if (!q) return nullptr;
  q->owner = owner;
  q->fn = fn;
  // The entries are the pointers themselves, so what a value points to must last until fn has
  // received it.
  q->queue = lockfreequeue_new(kQueueEntries, sizeof(void *));
  q->clock = q->queue ? clock_new_withscheduler(q, asMethod(handOver),
                                                scheduler_fromobject(static_cast<t_object *>(owner)))
                      : nullptr;
  // Covers both failures, since without a queue no clock is made.
  if (!q->clock) {
    freeobject(reinterpret_cast<t_object *>(q));
    return nullptr;
  }
  return q;
}

long schedule_queue(void *queue, void *value) {
  auto *q = static_cast<ScheduleQueue *>(queue);
  // The push fails when the queue is full, and -1 then tells the producer that the value was not
  // taken.
  if (!q || !q->queue || lockfreequeue_push(q->queue, &value) != 0) return -1;
  // Comes after the push so that the run finds the value. Several pushes before a run share this
  // one clock, and a single handOver passes them on.
  clock_fdelay(q->clock, 0.0);
  return 0;
}

}  // extern "C"
