// Parallel tasks. An execution claims a pool (64 slots, each a thread made
// on first use that sleeps on its own condition), hands workers 0 .. n-2 to
// slots, runs worker n-1 itself and waits on the pool condition until the
// pool's running count is back to 0. Invariant: running is non-zero only
// while one execution holds the pool; it is claimed and released under the
// pool mutex, so two executions never share slots. High-priority executions
// draw their extra threads from a process-wide budget that the audio
// framework sets through the object bound to "dsp".

#include "kernel/sys/sysparallel_internal.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

#include <boost/thread/thread.hpp>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/lockhold_internal.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"
#include "zel/systimer.h"

namespace zel::sysparallel {
namespace {

using zel::sys::MutexHold;

using zel::asMethod;

// Slot states.
constexpr t_atom_long kIdle = 0;
constexpr t_atom_long kRun = 1;
constexpr t_atom_long kEnd = 3;

// Portable priority of medium-priority pool threads (-30..30 scale).
constexpr long kMediumThreadPriority = 15;

struct Pool;

struct Slot {
  t_systhread thread;
  t_systhread_mutex mutex;
  t_systhread_cond cond;
  t_sysparallel_worker *worker;
  t_atom_long state;
  Pool *pool;
};

struct Pool {
  Slot slots[SYSPARALLEL_MAX_WORKERS];
  t_atom_long running;
  t_systhread_mutex mutex;
  t_systhread_cond cond;
};

// The shared pool of low-priority tasks. Medium and high tasks always use
// their own pools here, so no shared pool is kept for them.
Pool *g_lowPool = nullptr;

std::atomic<int32_t> g_budget{0};
std::atomic<int32_t> g_nesting{0};

bool isHigh(const t_sysparallel_task *x) { return x->priority == SYSPARALLEL_PRIORITY_HIGH; }
bool isMedium(const t_sysparallel_task *x) { return x->priority == SYSPARALLEL_PRIORITY_MEDIUM; }

bool usesPrivatePool(const t_sysparallel_task *x) {
  return (x->priority & SYSPARALLEL_PRIORITY_PRIVATE) || isHigh(x) || isMedium(x);
}

t_object *dspObject() {
  return __atomic_load_n(&ps_dsp->s_thing, __ATOMIC_ACQUIRE);
}

void freePool(Pool *p) {
  if (!p) return;
  for (Slot &s : p->slots) {
    if (s.cond) systhread_cond_free(s.cond);
    if (s.mutex) systhread_mutex_free(s.mutex);
  }
  if (p->cond) systhread_cond_free(p->cond);
  if (p->mutex) systhread_mutex_free(p->mutex);
  sysmem_freeptr(p);
}

// 64 idle slots without threads; null when any lock cannot be made.
Pool *newPool() {
  auto *p = static_cast<Pool *>(sysmem_newptrclear(sizeof(Pool)));
  if (!p) return nullptr;
  bool ok = systhread_mutex_new(&p->mutex, SYSTHREAD_MUTEX_NORMAL) == 0 &&
            systhread_cond_new(&p->cond, 0) == 0;
  for (Slot &s : p->slots) {
    if (!ok) break;
    s.pool = p;
    ok = systhread_mutex_new(&s.mutex, SYSTHREAD_MUTEX_NORMAL) == 0 &&
         systhread_cond_new(&s.cond, 0) == 0;
  }
  if (!ok) {
    freePool(p);
    return nullptr;
  }
  return p;
}

// Ends and joins every thread of a private pool, then frees it.
void endPool(Pool *p) {
  if (!p) return;
  for (Slot &s : p->slots) {
    if (!s.thread) continue;
    {
      MutexHold hold(s.mutex);
      s.state = kEnd;
      systhread_cond_signal(s.cond);
    }
    systhread_join(s.thread, nullptr);
  }
  freePool(p);
}

void finishSlotRun(Pool *p) {
  MutexHold hold(p->mutex);
  --p->running;
  systhread_cond_broadcast(p->cond);
}

// One pool thread. It runs with its slot mutex held except while it waits,
// so a slot is handed a worker only between runs. Its audio or priority set-up
// follows the task it serves first.
void *slotThread(void *arg) {
  auto *s = static_cast<Slot *>(arg);
  MutexHold hold(s->mutex);
  t_sysparallel_task *first = s->worker ? s->worker->task : nullptr;
  const bool high = first && isHigh(first);
  void *joined = nullptr;
  if (high) {
    if (t_object *dsp = dspObject()) joined = object_method(dsp, ps_audiothreadjoin);
  } else if (first && isMedium(first)) {
    systhread_setpriority(systhread_self(), kMediumThreadPriority);
  }
  for (;;) {
    if (s->state == kRun) {
      sysparallel_worker_execute(s->worker);
      s->state = kIdle;
      finishSlotRun(s->pool);
    } else if (s->state == kEnd) {
      if (high) {
        if (t_object *dsp = dspObject()) object_method(dsp, ps_audiothreadleave, joined);
      }
      return nullptr;
    } else {
      systhread_cond_wait(s->cond, s->mutex);
    }
  }
}

// Hands the worker to the slot and wakes (or makes) its thread; false when
// the thread cannot be made, leaving the slot idle.
bool startSlot(Slot *s, t_sysparallel_worker *w) {
  MutexHold hold(s->mutex);
  s->worker = w;
  s->state = kRun;
  bool ok = true;
  if (!s->thread) ok = systhread_create(slotThread, s, 0, 0, 0, &s->thread) == 0;
  if (ok) {
    systhread_cond_signal(s->cond);
  } else {
    s->thread = nullptr;
    s->state = kIdle;
  }
  return ok;
}

Pool *poolFor(t_sysparallel_task *x) {
  if (!usesPrivatePool(x)) return g_lowPool;
  if (!x->pool) x->pool = newPool();
  return static_cast<Pool *>(x->pool);
}

long audioThreadCount() {
  long n = 0;
  if (t_object *dsp = dspObject())
    n = (long)(t_ptr_int)object_method(dsp, ps_audiothreadcount);
  return n > 0 ? n : sysparallel_physical_processorcount();
}

// The workers a high-priority execution may use; counts it as in progress.
long highPriorityCount(long wanted) {
  if (g_nesting.fetch_add(1) == 0) {
    long available = audioThreadCount();
    long count = std::min(available, wanted);
    g_budget.store((int32_t)(available - count));
    return count;
  }
  long obtained = 0;
  while (obtained < wanted - 1) {
    int32_t b = g_budget.load();
    if (b <= 0) break;
    if (g_budget.compare_exchange_weak(b, b - 1)) ++obtained;
  }
  return 1 + obtained;
}

// Takes the pool for an execution with extra threads; false when another
// execution holds it.
bool claim(Pool *p, long extra) {
  MutexHold hold(p->mutex);
  const bool free = p->running == 0;
  if (free) p->running = extra;
  return free;
}

void waitForPool(Pool *p) {
  MutexHold hold(p->mutex);
  while (p->running != 0) systhread_cond_wait(p->cond, p->mutex);
}

// Runs workers 0 .. count-2 on the pool and the last one here. A worker
// whose thread cannot be made runs here too, so the wait always ends.
void runWorkers(t_sysparallel_task *x, Pool *p, long count) {
  for (long i = 0; i < count - 1; ++i) {
    if (startSlot(&p->slots[i], x->workers[i])) continue;
    sysparallel_worker_execute(x->workers[i]);
    finishSlotRun(p);
  }
  sysparallel_worker_execute(x->workers[count - 1]);
  if (count > 1) waitForPool(p);
}

void *taskExecuteMethod(t_sysparallel_task *x) { return (void *)(t_ptr_int)sysparallel_task_execute(x); }

void *taskCancelMethod(t_sysparallel_task *x) { return (void *)(t_ptr_int)sysparallel_task_cancel(x); }

void *taskDataMethod(t_sysparallel_task *x, void *data) {
  sysparallel_task_data(x, data);
  return nullptr;
}

void *taskWorkerprocMethod(t_sysparallel_task *x, method fn) {
  sysparallel_task_workerproc(x, fn);
  return nullptr;
}

void *workerExecuteMethod(t_sysparallel_worker *w) {
  return (void *)(t_ptr_int)sysparallel_worker_execute(w);
}

t_class *makeClass(const char *name, method destructor, long size, long obexOffset) {
  t_class *c = class_new(name, nullptr, destructor, size, nullptr, atomtype_cant, 0);
  if (c) class_obexoffset_set(c, obexOffset);
  return c;
}

t_class *taskClass() {
  static t_class *const c = makeClass("sysparallel_task", asMethod(sysparallel_task_free),
                                      sizeof(t_sysparallel_task),
                                      offsetof(t_sysparallel_task, obex));
  return c;
}

t_class *workerClass() {
  static t_class *const c = makeClass("sysparallel_worker", asMethod(sysparallel_worker_free),
                                      sizeof(t_sysparallel_worker),
                                      offsetof(t_sysparallel_worker, obex));
  return c;
}

void initOnce() {
  t_class *task = taskClass();
  t_class *worker = workerClass();
  if (task) {
    class_addmethod(task, asMethod(taskExecuteMethod), "execute", atomtype_cant, 0);
    class_addmethod(task, asMethod(taskCancelMethod), "cancel", atomtype_cant, 0);
    class_addmethod(task, asMethod(taskWorkerprocMethod), "workerproc", atomtype_cant, 0);
    class_addmethod(task, asMethod(taskDataMethod), "data", atomtype_cant, 0);
    class_register(ps_nobox, task);
  }
  if (worker) {
    class_addmethod(worker, asMethod(workerExecuteMethod), "execute", atomtype_cant, 0);
    class_register(ps_nobox, worker);
  }
  g_lowPool = newPool();
}

}  // namespace

long highBudget() { return g_budget.load(); }
long highNesting() { return g_nesting.load(); }

}  // namespace zel::sysparallel

using namespace zel::sysparallel;

void sysparallel_init(void) {
  static std::once_flag once;
  std::call_once(once, initOnce);
}

extern "C" {

long sysparallel_processorcount(void) {
  unsigned n = std::thread::hardware_concurrency();
  return n ? (long)n : 1;
}

long sysparallel_physical_processorcount(void) {
  unsigned n = boost::thread::physical_concurrency();
  return n ? (long)n : sysparallel_processorcount();
}

t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc, t_sysparallel_task *task) {
  if (!workerproc || !task) return nullptr;
  sysparallel_init();
  auto *w = static_cast<t_sysparallel_worker *>(object_alloc(workerClass()));
  if (!w) return nullptr;
  w->data = data;
  w->workerproc = workerproc;
  w->task = task;
  return w;
}

long sysparallel_worker_execute(t_sysparallel_worker *x) {
  if (!x || !x->workerproc) return 0;
  const bool bench = x->task && x->task->benchmark;
  if (bench) x->begintime = systimer_gettime();
  zel::invoke(x->workerproc, x);
  if (bench) x->endtime = systimer_gettime();
  return 0;
}

void sysparallel_worker_free(t_sysparallel_worker *) {}

t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, long workercount) {
  sysparallel_init();
  if (!workerproc) return nullptr;
  if (workercount <= 0) workercount = sysparallel_processorcount();
  workercount = std::min<long>(workercount, SYSPARALLEL_MAX_WORKERS);
  auto *x = static_cast<t_sysparallel_task *>(object_alloc(taskClass()));
  if (!x) return nullptr;
  x->data = data;
  x->workerproc = workerproc;
  for (long i = 0; i < workercount; ++i) {
    t_sysparallel_worker *w = sysparallel_worker_new(data, workerproc, x);
    if (!w) {
      freeobject(&x->ob);
      return nullptr;
    }
    w->id = i;
    x->workers[i] = w;
    x->workersmade = i + 1;
  }
  x->workercount = workercount;
  return x;
}

long sysparallel_task_execute(t_sysparallel_task *x) {
  if (!x || x->workersmade < 1) return -1;
  Pool *p = poolFor(x);
  if (!p) return -1;
  const t_atom_long saved = x->workercount;
  long count = std::clamp<long>((long)saved, 1, (long)x->workersmade);
  const bool high = isHigh(x);
  if (high) count = highPriorityCount(count);
  auto restore = [&] {
    x->workercount = saved;
    if (high) g_nesting.fetch_sub(1);
  };
  if (!claim(p, count - 1)) {
    restore();
    return -1;
  }
  x->workercount = count;
  const bool bench = x->benchmark != 0;
  x->begintime = bench ? systimer_gettime() : 0.0;
  runWorkers(x, p, count);
  x->endtime = bench ? systimer_gettime() : 0.0;
  restore();
  return 0;
}

long sysparallel_task_workercount(t_sysparallel_task *x, long count) {
  if (!x) return -1;
  t_atom_long n = std::min<t_atom_long>(count < 0 ? -(t_atom_long)count : count, x->workersmade);
  if (n == 0) n = std::min<t_atom_long>(sysparallel_processorcount(), x->workersmade);
  x->workercount = n;
  return 0;
}

void sysparallel_task_data(t_sysparallel_task *x, void *data) {
  if (!x) return;
  x->data = data;
  for (t_atom_long i = 0; i < x->workersmade; ++i)
    if (x->workers[i]) x->workers[i]->data = data;
}

void sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc) {
  if (!x) return;
  x->workerproc = workerproc;
  for (t_atom_long i = 0; i < x->workersmade; ++i)
    if (x->workers[i]) x->workers[i]->workerproc = workerproc;
}

long sysparallel_task_cancel(t_sysparallel_task *x) {
  if (x) __atomic_store_n(&x->cancel, 1, __ATOMIC_RELEASE);
  return 0;
}

void sysparallel_task_free(t_sysparallel_task *x) {
  if (!x) return;
  endPool(static_cast<Pool *>(x->pool));
  x->pool = nullptr;
  for (t_atom_long i = 0; i < x->workersmade; ++i) {
    if (x->workers[i]) freeobject(&x->workers[i]->ob);
    x->workers[i] = nullptr;
  }
  x->workersmade = 0;
}

void sysparallel_task_benchprint(t_sysparallel_task *x) {
  if (!x) return;
  post("SYSPARALLEL BENCH");
  post("PROCESSOR COUNT: %d", (int)sysparallel_processorcount());
  post("WORKER COUNT: %d", (int)x->workercount);
  post("TOTAL TASK TIME:  %f", x->endtime - x->begintime);
  double sum = 0.0;
  long printed = 0;
  for (t_atom_long i = 0; i < x->workercount; ++i) {
    t_sysparallel_worker *w =
        i < SYSPARALLEL_MAX_WORKERS && i < x->workersmade ? x->workers[i] : nullptr;
    if (!w) {
      post("error trying to print worker[%d]", (int)i);
      continue;
    }
    post("WORKER[%d] TIME:  %f", (int)i, w->endtime - w->begintime);
    sum += w->endtime - w->begintime;
    ++printed;
  }
  post("AVERAGE WORKER TIME: %f", printed ? sum / printed : 0.0);
}

}  // extern "C"
