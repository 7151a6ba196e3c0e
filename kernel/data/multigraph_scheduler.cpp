// The multigraph scheduler and its parallel iterator. A pass hands out the
// nodes of a graph in dependency order: a node is ready once every edge
// into it has been completed (its source released) in this pass. Nodes
// move from the pending list to the done list as they are handed out, so a
// pass allocates nothing, and the next pass runs over the done list, whose
// order already respected the dependencies. Invariant: ready counts the
// pending nodes whose edges are all complete; -1 means the pass is over.

#include <utility>

#include "kernel/core/object_method_internal.h"
#include "kernel/data/multigraph_internal.h"
#include "kernel/sys/lockhold_internal.h"
#include "zel/object.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

struct _multigraph_scheduler {
  t_object ob;
  t_systhread_mutex mutex;  // guards every field below
  t_systhread_cond condition;
  t_multigraph *graph;
  t_linklist *pending;  // read-only lists: the mutex guards them
  t_linklist *done;
  t_atom_long active;  // workers not waiting
  t_atom_long ready;
};

struct _multigraph_parallel_iterator {
  t_sysparallel_task *task;
  t_multigraph_scheduler *scheduler;
  void *data;
  t_multigraph_iterfn fn;
};

namespace zel::multigraph {
namespace {

using zel::asMethod;

bool reached(const t_multinode *n) {
  return __atomic_load_n(&n->completed, __ATOMIC_ACQUIRE) >= n->incoming;
}

t_llelem *firstReady(t_linklist *pending) {
  if (!pending) return nullptr;
  for (t_llelem *e = pending->first; e; e = e->next)
    if (e->value && reached(static_cast<t_multinode *>(e->value))) return e;
  return nullptr;
}

// Moves a link from one read-only list to the end of another, reusing it.
void moveToEnd(t_linklist *from, t_llelem *e, t_linklist *to) {
  linklist_removenode(from, e);
  e->next = nullptr;
  e->prev = to->last;
  if (to->last)
    to->last->next = e;
  else
    to->first = e;
  to->last = e;
  to->count.fetch_add(1, std::memory_order_relaxed);
}

// A list for the scheduler: never frees its nodes, never locks.
t_linklist *passList(t_linklist *list) {
  if (!list) return nullptr;
  linklist_flags(list, ownflag_reference);
  linklist_readonly(list, 1);
  return list;
}

bool pendingEmpty(const t_multigraph_scheduler *x) {
  return !x->pending || linklist_getsize(x->pending) == 0;
}

t_atom_long sourceCount(const t_multigraph *g) { return g ? linklist_getsize(g->sources) : 0; }

// Wakes one more waiting worker when more nodes are ready than workers
// are active; called with the mutex released.
void signalIf(t_multigraph_scheduler *x, bool more) {
  if (more) systhread_cond_signal(x->condition);
}

}  // namespace

t_class *schedulerClass() {
  static t_class *const c =
      class_new("multigraph_scheduler", asMethod(multigraph_scheduler_new),
                asMethod(multigraph_scheduler_free), sizeof(t_multigraph_scheduler), nullptr,
                atomtype_cant, 0);
  return c;
}

}  // namespace zel::multigraph

using namespace zel::multigraph;
using zel::sys::MutexHold;

extern "C" {

t_multigraph_scheduler *multigraph_scheduler_new(t_multigraph *graph) {
  if (!graph) return nullptr;
  auto *x = static_cast<t_multigraph_scheduler *>(object_alloc(schedulerClass()));
  if (!x) return nullptr;
  x->graph = graph;
  if (systhread_mutex_new(&x->mutex, SYSTHREAD_MUTEX_NORMAL) != 0 ||
      systhread_cond_new(&x->condition, 0) != 0 || !(x->done = passList(linklist_new()))) {
    freeobject(&x->ob);
    return nullptr;
  }
  // A cyclic graph gives no chain: its passes hand out nothing.
  x->pending = passList(multigraph_dependency_chain(graph, nullptr));
  x->ready = sourceCount(graph);
  return x;
}

void multigraph_scheduler_free(t_multigraph_scheduler *x) {
  if (!x) return;
  for (t_linklist *list : {x->pending, x->done})
    if (list) freeobject(reinterpret_cast<t_object *>(list));
  x->pending = x->done = nullptr;
  if (x->condition) systhread_cond_free(x->condition);
  if (x->mutex) systhread_mutex_free(x->mutex);
  x->condition = nullptr;
  x->mutex = nullptr;
}

t_multinode *multigraph_scheduler_acquire(t_multigraph_scheduler *x) {
  if (!x) return nullptr;
  MutexHold hold(x->mutex);
  --x->active;
  while (x->ready == 0) systhread_cond_wait(x->condition, x->mutex);
  ++x->active;
  t_multinode *node = nullptr;
  if (x->ready > 0) {
    if (t_llelem *e = firstReady(x->pending)) {
      node = static_cast<t_multinode *>(e->value);
      moveToEnd(x->pending, e, x->done);
      --x->ready;
    }
  }
  const bool more = x->ready > x->active;
  hold.unlock();
  signalIf(x, more);
  return node;
}

long multigraph_scheduler_release(t_multigraph_scheduler *x, t_multinode *node) {
  if (!x || !node) return 0;
  MutexHold hold(x->mutex);
  long newly = 0;
  if (node->outgoing > 0) {
    eachPortEdge(node->outputs, node->outputcount, [&](t_multiedge *e) {
      t_multinode *d = e->destination;
      if (d && __atomic_add_fetch(&d->completed, 1, __ATOMIC_ACQ_REL) == d->incoming) ++newly;
    });
  }
  x->ready += newly;
  __atomic_store_n(&node->completed, 0, __ATOMIC_RELEASE);
  if (x->ready == 0 && pendingEmpty(x)) {
    x->ready = -1;
    systhread_cond_broadcast(x->condition);
  }
  const bool more = x->ready > x->active;
  hold.unlock();
  signalIf(x, more);
  return newly;
}

long multigraph_scheduler_complete(t_multigraph_scheduler *x) {
  if (!x) return -1;
  MutexHold hold(x->mutex);
  if (x->pending) std::swap(x->pending, x->done);
  x->ready = sourceCount(x->graph);
  return 0;
}

t_multigraph_parallel_iterator *multigraph_parallel_iterator_new(t_multigraph_scheduler *scheduler,
                                                                 void *data, t_multigraph_iterfn fn,
                                                                 long workers, char taskflags) {
  auto *x = static_cast<t_multigraph_parallel_iterator *>(
      sysmem_newptrclear(sizeof(t_multigraph_parallel_iterator)));
  if (!x) return nullptr;
  x->scheduler = scheduler;
  x->data = data ? data : x;
  x->fn = fn;
  // Without a task the iterator runs nothing; execute checks for it.
  x->task = sysparallel_task_new(x, asMethod(multigraph_parallel_iterator_workerproc), workers);
  if (x->task) x->task->priority = taskflags;
  return x;
}

void multigraph_parallel_iterator_scheduler(t_multigraph_parallel_iterator *x,
                                            t_multigraph_scheduler *scheduler) {
  if (x) x->scheduler = scheduler;
}

void multigraph_parallel_iterator_data(t_multigraph_parallel_iterator *x, void *data) {
  if (x) x->data = data;
}

void *multigraph_parallel_iterator_workerproc(t_sysparallel_worker *worker) {
  auto *x = static_cast<t_multigraph_parallel_iterator *>(worker->data);
  t_multigraph_scheduler *s = x->scheduler;
  for (t_multinode *n = multigraph_scheduler_acquire(s); n; n = multigraph_scheduler_acquire(s)) {
    if (x->fn) x->fn(worker, n, x->data);
    multigraph_scheduler_release(s, n);
  }
  return nullptr;
}

long multigraph_parallel_iterator_execute(t_multigraph_parallel_iterator *x) {
  if (!x) return -1;
  t_multigraph_scheduler *s = x->scheduler;
  if (!x->task || !s) return 0;
  MutexHold hold(s->mutex);
  // With no node ready none can become ready: starting would leave every
  // worker waiting for ever.
  const bool idle = s->ready <= 0;
  if (!idle) s->active = x->task->workercount;
  hold.unlock();
  if (idle) return 0;
  return sysparallel_task_execute(x->task);
}

void multigraph_parallel_iterator_free(t_multigraph_parallel_iterator *x) {
  if (!x) return;
  if (x->task) freeobject(&x->task->ob);
  sysmem_freeptr(x);
}

}  // extern "C"
