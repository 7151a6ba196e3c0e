// The system queue: "sysqelem" objects pending in a linked list (with its
// own mutex) in the order they were set, guarded in addition by the
// system-queue region, which is held only while an element is marked and
// linked or unlinked, never while its function runs.

#include "kernel/sys/sysqelem_internal.h"

#include <atomic>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/qelem_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/critical.h"
#include "zel/eventcontext.h"
#include "zel/linklist.h"
#include "zel/object.h"

// pending is 1 exactly while the element is linked in the queue's list; set, unset and dequeue
// change both together under the region, so an element is never linked twice.
struct _sysqelem {
  t_object ob;
  void *spare1;
  void *spare2;
  method fn;
  void *data;
  char pending;
};

namespace {

using zel::asMethod;

// Elements one run executes.
constexpr long kDefaultSysThrottle = 1000;

struct SysQueue {
  t_class *cls = nullptr;
  t_linklist *list = nullptr;
  t_critical region = nullptr;
};

// Atomic because it is read and replaced without taking the region.
std::atomic<long> g_throttle{kDefaultSysThrottle};

// Takes the element out of the queue before its memory goes, so a later run cannot reach a freed
// element through the list.
void *sysqelemFree(t_sysqelem *x) {
  sysqelem_unset(x);
  return nullptr;
}

// The static initialiser runs once, on whichever call comes first, even when threads race. If the
// class cannot be made, cls stays null and sysqelem_new returns null.
const SysQueue &queue() {
  static const SysQueue q = [] {
    SysQueue made;
    made.cls = class_new("sysqelem", asMethod(sysqelem_new), asMethod(sysqelemFree),
                         sizeof(t_sysqelem), nullptr, atomtype_cant, 0);
    if (made.cls) {
      class_addmethod(made.cls, asMethod(sysqelem_set), "set", atomtype_cant, 0);
      class_addmethod(made.cls, asMethod(sysqelem_unset), "unset", atomtype_cant, 0);
      class_register(zel::classes::symNobox(), made.cls);
    }
    made.list = linklist_new();
    critical_new(&made.region);
    return made;
  }();
  return q;
}

class RegionLock {
 public:
  explicit RegionLock(t_critical region) : region_(region) { critical_enter(region_); }
  ~RegionLock() { critical_exit(region_); }
  RegionLock(const RegionLock &) = delete;
  RegionLock &operator=(const RegionLock &) = delete;

 private:
  t_critical region_;
};

}  // namespace

void sysqelem_initclass(void) { queue(); }

extern "C" {

t_sysqelem *sysqelem_new(void *data, method fn, void *spare1, void *spare2) {
  const SysQueue &q = queue();
  auto *x = static_cast<t_sysqelem *>(q.cls ? object_alloc(q.cls) : nullptr);
  if (!x) return nullptr;
  x->spare1 = spare1;
  x->spare2 = spare2;
  x->fn = fn;
  x->data = data;
  return x;
}

// Setting an element that is already pending changes nothing: it keeps its place and runs once.
void sysqelem_set(t_sysqelem *x) {
  const SysQueue &q = queue();
  if (!x || !q.list || !q.region) return;
  bool wasEmpty;
  {
    RegionLock hold(q.region);
    if (x->pending) return;
    // Read before the append and under the region, so of several threads filling an empty queue
    // only one asks for a run. Elements added to a non-empty queue rely on the run already
    // requested.
    wasEmpty = linklist_getsize(q.list) == 0;
    // A failed append leaves pending at 0, so a later set can try again.
    if (linklist_append(q.list, x) < 0) return;
    x->pending = 1;
  }
  if (wasEmpty) zel::sched::triggerSysDequeue();
}

// Returns 1 only when the element was pending and has been unlinked. Once its function has
// started, pending is already 0, so the result is 0 and that call goes on.
long sysqelem_unset(t_sysqelem *x) {
  const SysQueue &q = queue();
  if (!x || !q.list || !q.region) return 0;
  RegionLock hold(q.region);
  if (!x->pending || linklist_chuckobject(q.list, x) != 0) return 0;
  x->pending = 0;
  return 1;
}

void sysqelem_dequeue(void) {
  const SysQueue &q = queue();
  if (!q.list || !q.region) return;
  // The count is fixed before the loop, so an element that sets itself again from its function
  // goes to the tail and cannot keep this run going.
  long n = (long)linklist_getsize(q.list);
  long throttle = g_throttle.load();
  if (n > throttle) n = throttle;
  zel::qelem::bumpSerial();
  for (long i = 0; i < n; ++i) {
    t_sysqelem *x;
    method fn = nullptr;
    void *data = nullptr;
    {
      RegionLock hold(q.region);
      x = static_cast<t_sysqelem *>(linklist_getindex(q.list, 0));
      if (!x) break;
      linklist_chuckobject(q.list, x);
      bool wasPending = x->pending;
      // Cleared before the function runs, so the function can set its own element again.
      x->pending = 0;
      if (wasPending) {
        fn = x->fn;
        data = x->data;
      }
    }
    if (!fn) continue;
    eventcontext_begin(EVENTCONTEXT_CLASS_SYSQUEUE, 0, 0, static_cast<t_object *>(data));
    // The region is released by now, so the function may call set or unset. x is not read after
    // the call.
    zel::invoke(fn, data, x);
    eventcontext_end();
  }
  // With 1500 pending and a throttle of 1000, 500 remain, and this asks for another run to take
  // them.
  if (linklist_getsize(q.list) > 0) zel::sched::triggerSysDequeue();
}

// A throttle of -1 only reads the limit. From the default, passing 500 returns 1000, and a
// following -1 returns 500.
long sysqelem_setthrottle(long throttle, long *old) {
  long previous = throttle == -1 ? g_throttle.load() : g_throttle.exchange(throttle);
  if (old) *old = previous;
  return previous;
}

}  // extern "C"
