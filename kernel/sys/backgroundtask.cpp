// The background service: a queue of requests taken in order by four
// worker threads that poll it every 5 ms. Invariant, under the service
// mutex: a request is in exactly one of the request list (queued, counted
// by queued), the execute list (running) or the completion list (finished,
// waiting for the main thread), or in none once it has been freed. Cancel
// and join look requests up by address in those lists and never read a
// request they do not find, since a finished request is freed.

#include "kernel/sys/backgroundtask_internal.h"

#include <atomic>
#include <mutex>

#include "kernel/core/object_method_internal.h"
#include "kernel/sys/lockhold_internal.h"
#include "zel/eventcontext.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace zel::backgroundtask {
namespace {

constexpr long kWorkers = 4;
// How long idle workers and waiting callers sleep between looks.
constexpr long kPollMs = 5;

struct Service {
  t_systhread_mutex mutex = nullptr;
  t_linklist *requests = nullptr;
  t_linklist *executing = nullptr;
  t_linklist *completions = nullptr;
  t_atom_long queued = 0;
  t_systhread workers[kWorkers] = {};
  long workerCount = 0;
  t_qelem *completionElement = nullptr;
  std::atomic<bool> started{false};
  std::atomic<bool> exiting{false};
  std::atomic<bool> ended{false};
};

Service g_service;
std::mutex g_lifecycle;  // serialises start and terminate

bool running() { return g_service.started.load() && !g_service.ended.load(); }

bool holds(t_linklist *list, const t_backgroundtask *r) {
  return linklist_objptr2index(list, const_cast<t_backgroundtask *>(r)) >= 0;
}

bool belongsTo(const t_backgroundtask *r, const t_object *x) {
  return isMethodCall(r) ? methodCallInvolves(r, x) : r->object == x;
}

// belongsTo as the list search's match function.
long belongsToMatch(t_backgroundtask *r, t_object *x) { return belongsTo(r, x); }

t_backgroundtask *firstOf(t_linklist *list, const t_object *x) {
  void *found = nullptr;
  linklist_findfirst(list, &found, reinterpret_cast<t_cmpfn>(belongsToMatch), const_cast<t_object *>(x));
  return static_cast<t_backgroundtask *>(found);
}

void freeUnrun(t_backgroundtask *r) {
  if (isMethodCall(r)) freeMethodCall(r);
  sysmem_freeptr(r);
}

// Sleeps in steps of kPollMs while the test, made under the mutex, holds.
template <typename F>
void waitWhile(F test) {
  for (;;) {
    bool wait;
    {
      zel::sys::MutexHold hold(g_service.mutex);
      wait = test();
    }
    if (!wait) return;
    systhread_sleep(kPollMs);
  }
}

t_backgroundtask *take() {
  zel::sys::MutexHold hold(g_service.mutex);
  if (g_service.queued <= 0) return nullptr;
  auto *r = static_cast<t_backgroundtask *>(linklist_getindex(g_service.requests, 0));
  linklist_chuckindex(g_service.requests, 0);
  --g_service.queued;
  // Without room in the execute list the request still runs; it is then
  // only invisible to cancel and join.
  linklist_append(g_service.executing, r);
  return r;
}

// A method call's object field holds its record; the context names the
// call's target instead, so code asking for the context's object gets one.
void openContext(const t_backgroundtask *r) {
  eventcontext_begin(EVENTCONTEXT_CLASS_BACKGROUND, 0, 0,
                     isMethodCall(r) ? methodCallTarget(r) : r->object);
}

void run(t_backgroundtask *r) {
  __atomic_store_n(&r->state, BACKGROUNDTASK_STATE_RUNNING, __ATOMIC_RELEASE);
  openContext(r);
  r->task(r->object, r->args, r);
  __atomic_store_n(&r->state, BACKGROUNDTASK_STATE_FINISHED, __ATOMIC_RELEASE);
  bool onMain = r->flags & BACKGROUNDTASK_FLAG_MAINTHREAD;
  if (!onMain && r->complete) r->complete(r->object, r->args, r);
  eventcontext_end();
  bool queuedForMain = false;
  {
    zel::sys::MutexHold hold(g_service.mutex);
    linklist_chuckobject(g_service.executing, r);
    queuedForMain = onMain && linklist_append(g_service.completions, r) >= 0;
  }
  if (queuedForMain) {
    qelem_set(g_service.completionElement);
    return;
  }
  // A main-thread completion that found no room runs here rather than never.
  if (onMain && r->complete) r->complete(r->object, r->args, r);
  sysmem_freeptr(r);
}

void *workerMain(void *) {
  systhread_set_name("backgroundtask");
  while (!g_service.exiting.load()) {
    if (t_backgroundtask *r = take())
      run(r);
    else
      systhread_sleep(kPollMs);
  }
  return nullptr;
}

void *completionElementFn(void *) {
  backgroundtask_runcompletions();
  return nullptr;
}

t_linklist *requestList() {
  t_linklist *list = linklist_new();
  if (list) linklist_flags(list, ownflag_reference);
  return list;
}

void freeService() {
  for (t_linklist **list : {&g_service.requests, &g_service.executing, &g_service.completions}) {
    if (*list) freeobject(reinterpret_cast<t_object *>(*list));
    *list = nullptr;
  }
  if (g_service.completionElement) qelem_free(g_service.completionElement);
  g_service.completionElement = nullptr;
  if (g_service.mutex) systhread_mutex_free(g_service.mutex);
  g_service.mutex = nullptr;
}

// Everything but the threads; false (nothing kept) when any part fails.
bool makeService() {
  if (systhread_mutex_new(&g_service.mutex, SYSTHREAD_MUTEX_NORMAL) != 0) return false;
  g_service.requests = requestList();
  g_service.executing = requestList();
  g_service.completions = requestList();
  g_service.completionElement = qelem_new(nullptr, zel::asMethod(completionElementFn));
  if (!g_service.requests || !g_service.executing || !g_service.completions ||
      !g_service.completionElement) {
    freeService();
    return false;
  }
  return true;
}

void startWorkers() {
  for (long i = 0; i < kWorkers; ++i) {
    t_systhread t = nullptr;
    long rc = systhread_create(workerMain, nullptr, 0, 0, 0, &t);
    if (rc != 0) {
      error("backgroundtask thread could not be created: %d", (int)rc);
      continue;
    }
    g_service.workers[g_service.workerCount++] = t;
  }
}

// Frees requests that will never run now that the workers are gone.
void dropLeftovers() {
  for (t_linklist *list : {g_service.requests, g_service.completions}) {
    while (linklist_getsize(list) > 0) {
      auto *r = static_cast<t_backgroundtask *>(linklist_getindex(list, 0));
      linklist_chuckindex(list, 0);
      if (r) freeUnrun(r);
    }
  }
}

}  // namespace

long workerCount() { return running() ? g_service.workerCount : 0; }

}  // namespace zel::backgroundtask

using namespace zel::backgroundtask;

long backgroundtask_init(void) {
  std::lock_guard<std::mutex> hold(g_lifecycle);
  if (g_service.exiting.load()) return -1;
  if (g_service.started.load()) return 0;
  if (!makeService()) return -1;
  g_service.started = true;
  startWorkers();
  return 0;
}

void backgroundtask_terminate(void) {
  std::lock_guard<std::mutex> hold(g_lifecycle);
  if (g_service.exiting.load()) return;
  if (g_service.started.load()) {
    zel::sys::MutexHold refuse(g_service.mutex);
    g_service.exiting = true;
  } else {
    g_service.exiting = true;
    return;
  }
  for (long i = 0; i < g_service.workerCount; ++i) systhread_join(g_service.workers[i], nullptr);
  g_service.ended = true;
  dropLeftovers();
  freeService();
}

void backgroundtask_runcompletions(void) {
  if (!running()) return;
  for (;;) {
    t_backgroundtask *r = nullptr;
    {
      zel::sys::MutexHold hold(g_service.mutex);
      r = static_cast<t_backgroundtask *>(linklist_getindex(g_service.completions, 0));
      if (r) linklist_chuckindex(g_service.completions, 0);
    }
    if (!r) return;
    if (r->complete) r->complete(r->object, r->args, r);
    sysmem_freeptr(r);
  }
}

extern "C" {

long backgroundtask_execute(t_object *x, void *args, t_backgroundtask_fn task,
                            t_backgroundtask_fn complete, t_backgroundtask **request, long flags) {
  if (request) *request = nullptr;
  // A request without a task function would crash the worker that takes it.
  if (!task || backgroundtask_init() != 0) return -1;
  auto *r = static_cast<t_backgroundtask *>(sysmem_newptrclear(sizeof(t_backgroundtask)));
  if (!r) return -1;
  r->flags = flags;
  r->state = BACKGROUNDTASK_STATE_QUEUED;
  r->object = x;
  r->args = args;
  r->task = task;
  r->complete = complete;
  if (request) *request = r;
  bool queued = false;
  {
    zel::sys::MutexHold hold(g_service.mutex);
    queued = !g_service.exiting.load() && linklist_append(g_service.requests, r) >= 0;
    if (queued) ++g_service.queued;
  }
  if (queued) return 0;
  if (request) *request = nullptr;
  sysmem_freeptr(r);
  return -1;
}

long backgroundtask_cancel(t_backgroundtask *request) {
  if (!running()) return 0;
  bool removed = false;
  {
    zel::sys::MutexHold hold(g_service.mutex);
    if (holds(g_service.requests, request)) {
      linklist_chuckobject(g_service.requests, request);
      --g_service.queued;
      removed = true;
    }
  }
  if (removed) {
    freeUnrun(request);
    return 0;
  }
  waitWhile([&] { return holds(g_service.executing, request); });
  return 1;
}

long backgroundtask_join(t_backgroundtask *request) {
  if (!running()) return 0;
  auto present = [&] {
    return holds(g_service.requests, request) || holds(g_service.executing, request);
  };
  bool atFirst;
  {
    zel::sys::MutexHold hold(g_service.mutex);
    atFirst = present();
  }
  if (!atFirst) return -1;
  waitWhile(present);
  return 0;
}

long backgroundtask_join_object(t_object *x) {
  if (!running()) return 0;
  waitWhile([&] { return firstOf(g_service.requests, x) || firstOf(g_service.executing, x); });
  return 0;
}

long backgroundtask_purge_object(t_object *x) {
  if (!running()) return 0;
  for (;;) {
    t_backgroundtask *r = nullptr;
    {
      zel::sys::MutexHold hold(g_service.mutex);
      r = firstOf(g_service.requests, x);
      if (r) {
        linklist_chuckobject(g_service.requests, r);
        --g_service.queued;
      }
    }
    if (!r) break;
    freeUnrun(r);
  }
  waitWhile([&] { return firstOf(g_service.executing, x) != nullptr; });
  return 0;
}

}  // extern "C"
