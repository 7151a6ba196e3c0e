// The global critical region's publication. Not part of the host API.
#pragma once

#include "zel/critical.h"

namespace zel::critical {

// Makes `region` the global region that null and -1 arguments name; null
// puts back the process-wide default. Call only while no thread is inside
// the global region (kernel start-up, when the global scheduler exists).
void setGlobal(t_critical region);

// The region null and -1 stand for at this moment.
t_critical global();

}  // namespace zel::critical
