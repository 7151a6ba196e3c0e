// Kernel-side calls of the background service. Not part of the host API.
#pragma once

#include "zel/backgroundtask.h"

// Starts the service (the mutex, the lists, the completion queue element
// and four workers) unless it runs or has ended; the first request does
// the same. 0, or -1 once the service has ended.
long backgroundtask_init(void);
// At object-services shut-down: refuses new requests, lets the workers
// finish what they run (queued requests are not run) and joins them. Later
// cancel, join and purge calls do nothing.
void backgroundtask_terminate(void);
// The completion queue element's function: runs, on the main thread, the
// completions of finished requests marked for it, in finishing order.
void backgroundtask_runcompletions(void);

namespace zel::backgroundtask {

// The worker threads the service could make (0 before it starts).
long workerCount();

// Method-call requests (backgroundtask_method.cpp): whether a request is
// one, and whether the object is its target or completion target.
bool isMethodCall(const t_backgroundtask *r);
bool methodCallInvolves(const t_backgroundtask *r, const t_object *x);
// The object a method call runs for (its target).
t_object *methodCallTarget(const t_backgroundtask *r);
// Frees the method-call record of a request that will never run.
void freeMethodCall(t_backgroundtask *r);

}  // namespace zel::backgroundtask
