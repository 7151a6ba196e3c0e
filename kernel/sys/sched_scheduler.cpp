// Scheduler objects: the class "scheduler", the global scheduler, the
// calling thread's current scheduler, an object's scheduler, chaining to
// the global list, shifting, purging an owner's clocks and the counts that
// the outlet code reads.
//
// Chaining moves clocks between two lists; it holds the global list's mutex
// and then the private one's, the one order in which the kernel ever holds
// two list mutexes.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/clock_internal.h"
#include "kernel/sys/critical_internal.h"
#include "kernel/sys/defer_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/obex.h"
#include "zel/symbol.h"
#include "zel/systimer.h"

namespace {

using zel::asMethod;
using zel::sched::listMutex;
using zel::sys::MutexHold;
using zel::sched::listOwner;

std::atomic<t_scheduler *> g_global{nullptr};
std::once_flag g_globalOnce;
std::atomic<long> g_count{0};
std::atomic<long> g_chained{0};
thread_local t_scheduler *t_current = nullptr;

t_zel_err chainGet(t_scheduler *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_BADPTR;
  if (atom_alloc(count, atoms, nullptr) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*atoms, x->s_chained.load() ? 1 : 0);
  return KERR_NONE;
}

t_zel_err chainSet(t_scheduler *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  scheduler_chaintoglobal(x, atom_getlong(atoms) != 0);
  return KERR_NONE;
}

t_class *schedulerClass() {
  static t_class *const c = [] {
    t_class *k = class_new("scheduler", asMethod(scheduler_new), asMethod(scheduler_free),
                           sizeof(t_scheduler), nullptr, 0);
    if (!k) return k;
    // The owner is for code only: users neither read nor set it.
    class_addattr(k, attr_offset_new("owner", ps_object, attrflag_user_get_closed | attrflag_user_set_closed,
                                     nullptr, nullptr, offsetof(t_scheduler, s_owner)));
    class_addattr(k, attr_offset_new("chaintoglobal", ps_long, 0, asMethod(chainGet), asMethod(chainSet),
                                     offsetof(t_scheduler, s_chained)));
    class_register(zel::classes::symNobox(), k);
    return k;
  }();
  return c;
}

void makeGlobal() {
  obex_init();  // the scheduler class needs the name spaces
  t_scheduler *s = scheduler_new();
  if (!s) return;
  s->s_chained.store(1);  // chained to itself, not counted as chained
  zel::critical::setGlobal(s->s_critical);
  g_global.store(s, std::memory_order_release);
}

bool isScheduledCall(const t_clock *c) { return zel::defer::isScheduledCall(c->c_fn); }

// Unlinks the clocks of s owned by x; stops at the first that carries a
// scheduled call and answers its record, which the caller frees unlocked.
t_object *purgeSomeNolock(t_scheduler *owner, t_scheduler *s, t_object *x) {
  for (t_clock *c = owner->s_first, *next; c; c = next) {
    next = c->c_next;
    if (c->c_sched != s || c->c_owner != x) continue;
    zel::clock::unlinkNolock(c);
    if (isScheduledCall(c)) return static_cast<t_object *>(c->c_arg);
  }
  return nullptr;
}

// Moves the clocks of s from one list to another, each re-set at its
// logical time; both mutexes are held.
bool moveClocksNolock(t_scheduler *from, t_scheduler *to, t_scheduler *s) {
  bool firstMoved = false;
  for (t_clock *c = from->s_first, *next; c; c = next) {
    next = c->c_next;
    if (c->c_sched != s) continue;
    zel::clock::unlinkNolock(c);
    firstMoved |= zel::clock::insertNolock(to, c, c->c_logical, c->c_logical);
  }
  return firstMoved;
}

// The list sorted again by due time, equal times keeping their order.
void resortNolock(t_scheduler *owner) { zel::clock::resortNolock(&owner->s_first, &owner->s_root); }

}  // namespace

namespace zel::sched {

t_class *kernelClass(const char *name, method destructor, long size, bool shortHeader) {
  t_class *k = class_new(name, nullptr, destructor, size, nullptr, 0);
  if (!k) return k;
  k->short_header = shortHeader ? 1 : 0;
  class_register(zel::classes::symNobox(), k);
  return k;
}

t_scheduler *global() {
  if (t_scheduler *g = g_global.load(std::memory_order_acquire)) return g;
  std::call_once(g_globalOnce, makeGlobal);
  return g_global.load(std::memory_order_acquire);
}

long schedulerCount() { return g_count.load(); }

long chainedCount() { return g_chained.load(); }

t_scheduler *soleGlobal() {
  t_scheduler *g = g_global.load(std::memory_order_acquire);
  return g && g_count.load() == 1 ? g : nullptr;
}

}  // namespace zel::sched

extern "C" {

t_scheduler *scheduler_new(void) {
  t_class *k = schedulerClass();
  if (!k) return nullptr;
  t_critical critical = nullptr;
  t_systhread_mutex mutex = nullptr;
  critical_new(&critical);
  systhread_mutex_new(&mutex, SYSTHREAD_MUTEX_NORMAL);
  auto *s = critical && mutex ? static_cast<t_scheduler *>(object_alloc(k)) : nullptr;
  if (!s) {
    if (mutex) systhread_mutex_free(mutex);
    critical_free(critical);
    return nullptr;
  }
  for (auto *t : {&s->s_time, &s->s_audiotime, &s->s_pollstart, &s->s_cachedtime})
    new (t) std::atomic<double>(0.0);
  new (&s->s_chained) std::atomic<t_atom_long>(0);
  new (&s->s_runbyplug) std::atomic<char>(0);
  s->s_critical = critical;
  s->s_listmutex = mutex;
  g_count.fetch_add(1);
  return s;
}

void scheduler_free(t_scheduler *x) {
  if (!x) return;
  if (t_current == x) t_current = nullptr;
  if (x == g_global.load()) return;  // the global scheduler lives for the process
  {
    t_scheduler *owner = listOwner(x);
    MutexHold hold(listMutex(owner));
    for (t_clock *c = owner->s_first, *next; c; c = next) {
      next = c->c_next;
      if (c->c_sched == x) zel::clock::unlinkNolock(c);
    }
  }
  if (x->s_chained.load()) g_chained.fetch_sub(1);
  g_count.fetch_sub(1);
  systhread_mutex_free(x->s_listmutex);
  critical_free(x->s_critical);
}

t_scheduler *scheduler_set(t_scheduler *x) {
  t_scheduler *previous = scheduler_get();
  t_current = x;
  return previous;
}

t_scheduler *scheduler_get(void) { return t_current ? t_current : zel::sched::global(); }

t_scheduler *scheduler_getglobal(void) { return zel::sched::global(); }

t_scheduler *scheduler_fromobject(t_object *x) {
  t_scheduler *g = zel::sched::global();
  if (object_isnogood(x)) return g;
  t_object *found = nullptr;
  if (object_obex_lookup(x, ps_pound_S, &found) == KERR_NONE && !object_isnogood(found))
    return reinterpret_cast<t_scheduler *>(found);
  t_object *patcher = nullptr;
  if (object_obex_lookup(x, ps_pound_P, &patcher) != KERR_NONE || object_isnogood(patcher)) return g;
  found = nullptr;
  if (object_obex_lookup(patcher, ps_pound_S, &found) != KERR_NONE || object_isnogood(found)) return g;
  object_obex_store(x, ps_pound_S, found);
  return reinterpret_cast<t_scheduler *>(found);
}

void scheduler_chaintoglobal(t_scheduler *x, long flag) {
  t_scheduler *g = zel::sched::global();
  if (!x || x == g) return;
  bool on = flag != 0;
  MutexHold holdGlobal(listMutex(g));
  MutexHold holdOwn(listMutex(x));
  if (on == (x->s_chained.load() != 0)) return;
  bool firstMoved;
  if (on) {
    firstMoved = moveClocksNolock(x, g, x);
    g_chained.fetch_add(1);
  } else {
    moveClocksNolock(g, x, x);
    firstMoved = false;
    g_chained.fetch_sub(1);
  }
  x->s_chained.store(on ? 1 : 0);
  if (firstMoved) systimer_signal();
}

void scheduler_settime(t_scheduler *x, double time) {
  if (!x) {
    zel::sched::takeover().time = time;
    zel::sched::global()->s_time.store(time, std::memory_order_relaxed);
    return;
  }
  x->s_time.store(time, std::memory_order_relaxed);
}

void scheduler_setaudioschedulertime(t_scheduler *x, double time) {
  if (x) listOwner(x)->s_audiotime.store(time, std::memory_order_relaxed);
}

void scheduler_shift(t_scheduler *x, double delta) {
  if (!x) return;
  MutexHold hold(listMutex(listOwner(x)));
  x->s_time.store(x->s_time.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
  bool moved = false;
  for (t_clock *c = x->s_first; c; c = c->c_next) {
    if (c->c_sched != x) continue;
    c->c_due += delta;
    c->c_logical += delta;
    moved = true;
  }
  // The global list also holds chained schedulers' clocks, which stay put.
  if (moved) resortNolock(x);
}

void scheduler_purgeclocks(t_scheduler *x, t_object *owner) {
  if (!x) return;
  t_scheduler *list = listOwner(x);
  for (;;) {
    t_object *record;
    {
      MutexHold hold(listMutex(list));
      record = purgeSomeNolock(list, x, owner);
    }
    if (!record) return;
    freeobject(record);
  }
}

void scheduler_is_run_by_pluginterface(t_scheduler *x) {
  if (x) x->s_runbyplug.store(1);
}

t_critical scheduler_get_timer_critical(t_scheduler *x) {
  return x ? listOwner(x)->s_critical : zel::sched::global()->s_critical;
}

}  // extern "C"
