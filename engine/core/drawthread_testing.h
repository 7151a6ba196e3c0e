// The draw thread's test seam: a stand-in for its creation and what a
// test reads of it. Included by tests and gl_context_thread.cpp only.
#pragma once

#include "engine/core/gl_context_thread_internal.h"

namespace vek::drawthread {

// The thread creation call (null restores systhread_create), whether the
// thread runs, the time of its first pass and the links listed.
using CreateThread = long (*)(t_systhread_entry, void *, long, long, long, t_systhread *);
void setCreateThread(CreateThread f);
bool running();
double firstPassSeconds();
long listSize();

}  // namespace vek::drawthread
