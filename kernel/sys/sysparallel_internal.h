// Kernel-side calls of the parallel tasks. Not part of the host API.
#pragma once

#include "zel/sysparallel.h"

// Makes the task and worker classes and the shared pools, once; registers
// the classes in "nobox" when the name spaces exist. Every task call runs it.
void sysparallel_init(void);

namespace zel::sysparallel {

// The audio-grade threads still available to nested high-priority
// executions, and the high-priority executions in progress.
long highBudget();
long highNesting();

}  // namespace zel::sysparallel
