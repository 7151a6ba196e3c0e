// Queue elements and the main queue: a singly linked first-in first-out
// list with a tail pointer (the head itself when the queue is empty), under
// one plain mutex made on first use. The lock is held only while links
// change; a run unlinks an element and clears its pending mark before it
// calls the function, so the function may set, unset or free any element,
// itself included, and an element it sets waits for a later run.

#include "kernel/sys/qelem_internal.h"

#include <atomic>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/eventcontext.h"
#include "zel/object.h"
#include "zel/obex.h"
#include "zel/post.h"
#include "zel/symbol.h"

using zel::sys::MutexHold;

namespace {

using zel::asMethod;

// Elements one run executes; the rest wait for the next run.
constexpr long kDefaultQueueThrottle = 100;
// sched_idledequeue reports idle below this many pending elements.
constexpr long kIdleBelow = 10;

t_systhread_mutex g_lock = nullptr;
t_qelem *g_head = nullptr;
t_qelem **g_tail = &g_head;
std::atomic<long> g_throttle{kDefaultQueueThrottle};
std::atomic<bool> g_inQueue{false};
std::atomic<void *> g_disabled{nullptr};
std::atomic<uint64_t> g_serial{0};

void appendNolock(t_qelem *q) {
  q->q_next = nullptr;
  *g_tail = q;
  g_tail = &q->q_next;
  q->q_pending = 1;
}

void removeNolock(t_qelem *q) {
  for (t_qelem **link = &g_head; *link; link = &(*link)->q_next) {
    if (*link != q) continue;
    *link = q->q_next;
    if (g_tail == &q->q_next) g_tail = link;
    q->q_next = nullptr;
    break;
  }
  q->q_pending = 0;
}

t_qelem *popNolock() {
  t_qelem *q = g_head;
  if (!q) return nullptr;
  g_head = q->q_next;
  if (!g_head) g_tail = &g_head;
  q->q_next = nullptr;
  q->q_pending = 0;
  return q;
}

long countNolock(long limit) {
  long n = 0;
  for (t_qelem *q = g_head; q && n < limit; q = q->q_next) ++n;
  return n;
}

void *qelemFree(t_qelem *q) {
  qelem_unset(q);
  return nullptr;
}

t_class *qelemClass() {
  static t_class *const c = [] {
    t_class *k = zel::sched::kernelClass("qelem", asMethod(qelemFree), sizeof(t_qelem));
    if (k) ps_qelem_setowner->s_thing = reinterpret_cast<t_object *>(asMethod(qelem_setowner));
    return k;
  }();
  return c;
}

}  // namespace

namespace zel::qelem {

uint64_t serial() { return g_serial.load(); }

void bumpSerial() { g_serial.fetch_add(1); }

t_qelem *takeOneOwnedBy(t_object *x) {
  MutexHold hold(&g_lock);
  for (t_qelem *q = g_head; q; q = q->q_next) {
    if (q->q_owner != x) continue;
    removeNolock(q);
    return q;
  }
  return nullptr;
}

}  // namespace zel::qelem

extern "C" {

t_qelem *qelem_new(void *arg, method fn) {
  t_class *k = qelemClass();
  auto *q = static_cast<t_qelem *>(k ? object_alloc(k) : nullptr);
  if (!q) return nullptr;
  q->q_arg = arg;
  q->q_fn = fn;
  return q;
}

void qelem_set(t_qelem *q) {
  if (!q) return;
  bool wasEmpty;
  {
    MutexHold hold(&g_lock);
    if (q->q_pending) return;
    wasEmpty = g_head == nullptr;
    appendNolock(q);
  }
  if (wasEmpty) zel::sched::triggerDequeue();
}

void qelem_front(t_qelem *q) {
  if (!q) return;
  bool wasEmpty;
  {
    MutexHold hold(&g_lock);
    if (q->q_pending) removeNolock(q);
    wasEmpty = g_head == nullptr;
    q->q_next = g_head;
    g_head = q;
    if (g_tail == &g_head) g_tail = &q->q_next;
    q->q_pending = 1;
  }
  if (wasEmpty) zel::sched::triggerDequeue();
}

void qelem_unset(t_qelem *q) {
  if (!q) return;
  MutexHold hold(&g_lock);
  if (q->q_pending) removeNolock(q);
}

void qelem_free(t_qelem *q) {
  if (q) freeobject(reinterpret_cast<t_object *>(q));
}

void qelem_setowner(t_qelem *q, t_object *owner) {
  if (!q) return;
  q->q_owner = owner;
  if (!owner || !zel::obex::ensure(owner)) return;
  if (t_mobex *m = zel::obex::status(owner)) m->flags.fetch_or(OBEX_QELEMS);
}

void qelem_idleset(t_qelem *q) { qelem_set(q); }
void qelem_idlefront(t_qelem *q) { qelem_front(q); }
void qelem_idleunset(t_qelem *q) { qelem_unset(q); }
void qelem_idlefree(t_qelem *q) { qelem_free(q); }

void sched_dequeue(void) {
  if (g_disabled.load()) {
    zel::sched::triggerDequeue();
    return;
  }
  zel::qelem::bumpSerial();
  if (zel::sched::shouldStop()) zel::sched::stop();
  g_inQueue.store(true);
  bool remaining;
  {
    MutexHold hold(&g_lock);
    long n = countNolock(g_throttle.load());
    for (long i = 0; i < n; ++i) {
      t_qelem *q = popNolock();
      if (!q) break;
      void *arg = q->q_arg;
      method fn = q->q_fn;
      hold.unlock();
      eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, static_cast<t_object *>(arg));
      if (fn) zel::invoke(fn, arg);
      eventcontext_end();
      hold.lock();
    }
    remaining = g_head != nullptr;
  }
  g_inQueue.store(false);
  if (remaining) zel::sched::triggerDequeue();
}

long sched_idledequeue(void) {
  MutexHold hold(&g_lock);
  return countNolock(g_throttle.load()) < kIdleBelow ? 1 : 0;
}

long sched_isinqueue(void) { return systhread_ismainthread() && g_inQueue.load() ? 1 : 0; }

long sched_setqueuethrottle(long throttle, long *old) {
  long previous = throttle == -1 ? g_throttle.load() : g_throttle.exchange(throttle);
  if (old) *old = previous;
  return previous;
}

void *sched_disablequeue(void *value) { return g_disabled.exchange(value); }

void sched_printqueue(void) {
  std::vector<t_qelem *> pending;
  {
    MutexHold hold(&g_lock);
    try {
      for (t_qelem *q = g_head; q; q = q->q_next) pending.push_back(q);
    } catch (...) {  // out of memory: print what was collected
    }
  }
  long number = 0;
  for (t_qelem *q : pending) post("%ld: %lx", number++, (unsigned long)(uintptr_t)q);
}

}  // extern "C"
