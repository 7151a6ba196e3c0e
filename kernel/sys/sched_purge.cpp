// What freeobject asks of the scheduler and the queues once an object's
// destructors have run: unset the clocks it owns (mark 16), and drop its
// pending queue elements (mark 32), freeing the deferred calls they carry so
// that a call for a freed object never runs. Clocks are purged from the
// object's scheduler, the global one and the calling thread's current one,
// so a clock made on any of them is found.

#include "kernel/core/obex_internal.h"
#include "kernel/sys/defer_internal.h"
#include "kernel/sys/qelem_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/object.h"

namespace zel::sched {

void purgeFreedObject(t_object *x) {
  t_mobex *m = zel::obex::status(x);
  if (!m) return;
  t_atom_ulong flags = m->flags.load();
  if (flags & OBEX_CLOCKS) {
    t_scheduler *own = scheduler_fromobject(x);
    t_scheduler *g = global();
    t_scheduler *current = scheduler_get();
    scheduler_purgeclocks(own, x);
    if (g != own) scheduler_purgeclocks(g, x);
    if (current != own && current != g) scheduler_purgeclocks(current, x);
  }
  if (flags & OBEX_QELEMS) {
    while (t_qelem *q = zel::qelem::takeOneOwnedBy(x))
      if (zel::defer::isDeferredCall(q)) freeobject(static_cast<t_object *>(q->q_arg));
  }
}

}  // namespace zel::sched
