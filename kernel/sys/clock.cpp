// Clocks: setting, moving and unsetting under the list owner's mutex, and
// the reads of the current time that clock users make. A list stays sorted
// by due time; a clock goes after every clock due at or before it, so clocks
// of equal times fire in the order they were set. Setting a clock that
// changes the global list's first due time wakes the timer thread, under
// the same mutex the timer waits with, so no change is missed.

#include "kernel/sys/clock_internal.h"

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/eventcontext.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/systimer.h"

namespace {

using zel::asMethod;
using zel::sched::listMutex;
using zel::sys::MutexHold;
using zel::sched::listOwner;

void *clockFree(t_clock *c) {
  clock_unset(c);
  if (c->c_qelem) qelem_free(c->c_qelem);
  c->c_qelem = nullptr;
  return nullptr;
}

t_class *clockClass() {
  static t_class *const c = [] {
    t_class *k = zel::sched::kernelClass("clock", asMethod(clockFree), sizeof(t_clock));
    if (k) ps_clock_setowner->s_thing = reinterpret_cast<t_object *>(asMethod(clock_setowner));
    return k;
  }();
  return c;
}

// The set step of every clock_*set and clock_*delay form.
void setClock(t_clock *c, double time, double offset) {
  if (!c) return;
  double due = time + offset;
  if (!(due < zel::clock::kLatestTime)) return;  // also refuses NaN
  t_scheduler *owner = listOwner(c->c_sched);
  MutexHold hold(listMutex(owner));
  if (c->c_slot) zel::clock::unlinkNolock(c);
  if (c->c_qelem) qelem_unset(c->c_qelem);
  bool firstMoved = zel::clock::insertNolock(owner, c, due, time);
  if (firstMoved && owner == zel::sched::global()) systimer_signal();
}

// A treap's priorities: any well-spread sequence keeps it balanced; each
// thread draws its own.
uint64_t nextPriority() {
  static thread_local uint64_t state = reinterpret_cast<uintptr_t>(&state) | 1;
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// x takes its parent's place; the order of the tree stays.
void rotateUp(t_clock **root, t_clock *x) {
  t_clock *p = x->c_parent;
  t_clock *g = p->c_parent;
  if (p->c_left == x) {
    p->c_left = x->c_right;
    if (x->c_right) x->c_right->c_parent = p;
    x->c_right = p;
  } else {
    p->c_right = x->c_left;
    if (x->c_left) x->c_left->c_parent = p;
    x->c_left = p;
  }
  p->c_parent = x;
  x->c_parent = g;
  if (!g)
    *root = x;
  else if (g->c_left == p)
    g->c_left = x;
  else
    g->c_right = x;
}

// Takes a linked clock out of its list and its tree: turned down below
// its child of higher priority until it is a leaf, then cut off.
void unlinkLinked(t_clock **first, t_clock *c) {
  t_clock **root = c->c_root;
  while (c->c_left || c->c_right) {
    t_clock *child = !c->c_right || (c->c_left && c->c_left->c_priority < c->c_right->c_priority) ? c->c_left
                                                                                                  : c->c_right;
    rotateUp(root, child);
  }
  if (t_clock *p = c->c_parent)
    (p->c_left == c ? p->c_left : p->c_right) = nullptr;
  else
    *root = nullptr;
  if (c->c_prev)
    c->c_prev->c_next = c->c_next;
  else
    *first = c->c_next;
  if (c->c_next) c->c_next->c_prev = c->c_prev;
  c->c_next = c->c_prev = c->c_parent = nullptr;
  c->c_root = nullptr;
  c->c_linked = false;
}

}  // namespace

namespace zel::clock {

bool unlinkNolock(t_clock *c) {
  t_clock **first = c->c_slot;
  c->c_slot = nullptr;
  if (!first || !c->c_linked) return false;
  unlinkLinked(first, c);
  return true;
}

bool linkSortedNolock(t_clock **first, t_clock **root, t_clock *c) {
  // Down the tree to the leaf place: left while the node is due after c
  // (a NaN time goes first, as a walk from the front would put it), else
  // right; the last node passed on the right is c's predecessor.
  double due = c->c_due;
  t_clock *parent = nullptr, *before = nullptr, **place = root;
  while (t_clock *n = *place) {
    parent = n;
    if (!(n->c_due <= due)) {
      place = &n->c_left;
    } else {
      before = n;
      place = &n->c_right;
    }
  }
  c->c_left = c->c_right = nullptr;
  c->c_parent = parent;
  c->c_priority = nextPriority();
  *place = c;
  while (c->c_parent && c->c_parent->c_priority > c->c_priority) rotateUp(root, c);
  c->c_prev = before;
  c->c_next = before ? before->c_next : *first;
  if (c->c_next) c->c_next->c_prev = c;
  if (before)
    before->c_next = c;
  else
    *first = c;
  c->c_root = root;
  c->c_slot = first;
  c->c_linked = true;
  return *first == c;
}

t_clock *unlinkFirstNolock(t_clock **first) {
  t_clock *c = *first;
  if (!c) return nullptr;
  unlinkLinked(first, c);
  c->c_slot = nullptr;
  return c;
}

void dropAllNolock(t_clock **first, t_clock **root) {
  for (t_clock *c = *first; c; c = c->c_next) c->c_linked = false;
  *first = nullptr;
  *root = nullptr;
}

void resortNolock(t_clock **first, t_clock **root) {
  t_clock *rest = *first;
  *first = nullptr;
  *root = nullptr;
  while (t_clock *c = rest) {
    rest = c->c_next;
    linkSortedNolock(first, root, c);
  }
}

bool insertNolock(t_scheduler *owner, t_clock *c, double due, double logical) {
  c->c_due = due;
  c->c_logical = logical;
  // Equal times go after those set before, so the clock is first only when
  // it is due sooner than the old first, or the list was empty.
  return linkSortedNolock(&owner->s_first, &owner->s_root, c);
}

Firing takeFirstNolock(t_scheduler *owner) {
  Firing f;
  t_clock *c = unlinkFirstNolock(&owner->s_first);
  if (!c) return f;
  f.fn = c->c_fn;
  f.arg = c->c_arg;
  f.qelem = c->c_qelem;
  return f;
}

void fire(const Firing &f) {
  if (f.qelem) {
    qelem_set(f.qelem);
    return;
  }
  if (!f.fn) return;
  eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, static_cast<t_object *>(f.arg));
  zel::invoke(f.fn, f.arg);
  eventcontext_end();
}

}  // namespace zel::clock

extern "C" {

t_clock *clock_new(void *owner, method fn) {
  return clock_new_withscheduler(owner, fn, scheduler_fromobject(static_cast<t_object *>(owner)));
}

t_clock *clock_new_withscheduler(void *owner, method fn, t_scheduler *s) {
  t_class *k = clockClass();
  auto *c = static_cast<t_clock *>(k ? object_alloc(k) : nullptr);
  if (!c) return nullptr;
  c->c_arg = owner;
  c->c_fn = fn;
  c->c_sched = s ? s : zel::sched::global();
  auto *x = static_cast<t_object *>(owner);
  if (!object_isnogood(x)) {
    c->c_owner = x;
    // The mark lives in the owner's store; make the store so freeing purges.
    if (zel::obex::ensure(x)) object_obex_needsschedpurge_set(x, 1);
  }
  return c;
}

void clock_set(t_clock *c, t_atom_long time) { setClock(c, (double)time, 0.0); }

void clock_fset(t_clock *c, double time) { setClock(c, time, 0.0); }

void clock_fset2(t_clock *c, double time, double offset) { setClock(c, time, offset); }

void clock_delay(t_clock *c, t_atom_long delay) {
  if (!c) return;
  setClock(c, zel::sched::clockNow(c->c_sched) + (delay < 1 ? 0.0 : (double)delay), 0.0);
}

void clock_fdelay(t_clock *c, double delay) {
  if (!c) return;
  setClock(c, zel::sched::clockNow(c->c_sched) + delay, 0.0);
}

void clock_fdelay2(t_clock *c, double delay, double offset) {
  if (!c) return;
  setClock(c, zel::sched::clockNow(c->c_sched) + delay, offset);
}

void clock_unset(t_clock *c) {
  if (!c) return;
  MutexHold hold(listMutex(listOwner(c->c_sched)));
  if (c->c_slot) zel::clock::unlinkNolock(c);
  if (c->c_qelem) qelem_unset(c->c_qelem);
}

void clock_setowner(t_clock *c, t_object *owner) {
  if (c) c->c_owner = owner;
}

void clock_set_mainthread(t_clock *c, long flag) {
  if (!c) return;
  t_qelem *drop = nullptr;
  {
    MutexHold hold(listMutex(listOwner(c->c_sched)));
    if (flag && !c->c_qelem) {
      c->c_qelem = qelem_new(c->c_arg, c->c_fn);
    } else if (!flag) {
      drop = c->c_qelem;
      c->c_qelem = nullptr;
    }
  }
  if (drop) qelem_free(drop);
}

long clock_isset_nolock(t_clock *c) { return c && c->c_slot ? 1 : 0; }

void clock_getftime(double *time) {
  if (time) *time = zel::sched::readTime(scheduler_get(), true);
}

double clock_returntime(void) { return zel::sched::readTime(scheduler_get(), true); }

void clock_getftime_nocache(double *time) {
  if (time) *time = zel::sched::readTime(scheduler_get(), false);
}

void object_getftime(t_object *x, double *time) {
  if (time) *time = zel::sched::readTime(scheduler_fromobject(x), true);
}

}  // extern "C"
