// For the tests of box classes of the drawing folder: the kernel, the
// patcher library and the built-in objects started once per program.
#pragma once

#include <cstdlib>

#include "tests/support/temp_folder.h"
#include "zel/application.h"
#include "zel/jpatcher.h"
#include "zel/zel.h"

namespace zel::test {

inline void startPatchers() {
  static bool started = [] {
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    zel_internals_init();
    return true;
  }();
  (void)started;
}

}  // namespace zel::test
