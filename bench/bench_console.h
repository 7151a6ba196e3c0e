// What the console benchmarks share: the runtime's kernel in a scratch home
// with the application's core interface and the console class.
#pragma once

#include "app/zelapp_interfaces.h"
#include "bench/bench_support.h"
#include "tools/console/zelwindow.h"

namespace zelapp {
extern zelapp_zelcore_interface zelcore;
}

namespace zel_bench {

// scratchHome is a mkdtemp pattern.
inline void startConsole(const char *scratchHome) {
  startKernel(
      ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, scratchHome,
      [] {
        zelcore_set_interface(&zelapp::zelcore);
        zel::console::zelwindow_initclass();
      },
      false);
}

}  // namespace zel_bench
