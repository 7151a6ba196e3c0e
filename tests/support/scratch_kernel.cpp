#include "tests/support/scratch_kernel.h"

#include <cstdlib>

#include "tests/support/temp_folder.h"
#include "zel/zel.h"

namespace zel::test {

void startKernelInScratchHome(uint32_t targets, void (*classes)()) {
  static bool started = [&] {
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(targets);
    if (classes) classes();
    return true;
  }();
  (void)started;
}

}  // namespace zel::test
