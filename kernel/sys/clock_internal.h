// The clock record and the list steps the scheduler's polls, runs, purges
// and chaining share. Every step named _nolock expects the list owner's
// mutex held. Not part of the host API.
#pragma once

#include <cstdint>

#include "zel/clock.h"
#include "zel/qelem.h"

// A short-header kernel object: the method pointer and magic word only.
struct _clock {
  void *c_messlist;
  t_ptr_int c_magic;
  t_clock *c_next;
  void *c_arg;
  method c_fn;
  t_clock **c_slot;  // head of the list the clock is in; null when not set
  double c_due;
  double c_logical;
  t_scheduler *c_sched;
  t_object *c_owner;  // freeing it purges the clock
  t_qelem *c_qelem;   // when set, firing sets this instead of calling c_fn
  // The list the clock is in is doubly linked and searched through a tree
  // (a treap by due time, ties going right, so that its order is the
  // list's): setting and unsetting one clock among n take log n steps.
  t_clock *c_prev;
  t_clock *c_left;
  t_clock *c_right;
  t_clock *c_parent;
  t_clock **c_root;  // the tree's root slot while linked
  uint64_t c_priority;
  bool c_linked;  // in the list c_slot names (a dropped list's clocks keep c_slot)
};

namespace zel::clock {

// Times at or beyond this (and NaN) are never set.
constexpr double kLatestTime = 3.2e10;

// Removes c from the list its slot names and clears the slot; false when it
// was not in that list (the slot is cleared anyway).
bool unlinkNolock(t_clock *c);

// Links c into the list that first and root hold, after every clock due at
// or before c->c_due, and sets its slot; true when c became the first.
bool linkSortedNolock(t_clock **first, t_clock **root, t_clock *c);
// Takes the list's first clock out (null when empty) and clears its slot.
t_clock *unlinkFirstNolock(t_clock **first);
// Empties the list; its clocks keep their set marks (their slots), and
// unsetting one later finds nothing.
void dropAllNolock(t_clock **first, t_clock **root);
// Links the list's clocks again in their order by due time (after the due
// times changed), equal times keeping their order.
void resortNolock(t_clock **first, t_clock **root);

// Inserts c into owner's list after every clock due at or before `due`;
// true when c became the list's first clock (due sooner than the old first,
// or the list was empty), so the timer must look again.
bool insertNolock(t_scheduler *owner, t_clock *c, double due, double logical);

// What firing a clock needs, read while the mutex is held, so that the
// clock may be freed or re-set as soon as it is released.
struct Firing {
  method fn = nullptr;
  void *arg = nullptr;
  t_qelem *qelem = nullptr;
};
// Unlinks the list's first clock and says how to fire it.
Firing takeFirstNolock(t_scheduler *owner);
// Sets the clock's queue element, or calls its function inside a clock
// event context. No list mutex may be held.
void fire(const Firing &f);

}  // namespace zel::clock
