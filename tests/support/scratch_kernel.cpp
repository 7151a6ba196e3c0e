/*
 * Prepares a kernel that keeps to a scratch home, and loads the theme colours on request. The
 * environment is set before the core starts, so what the core looks up there finds the scratch
 * paths.
 */
#include "tests/support/scratch_kernel.h"

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace zel::test {

void startKernelInScratchHome(uint32_t targets, void (*classes)()) {
  // The initialiser runs on the first call only; targets and classes given by later calls have no
  // effect.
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

bool loadProgramColours() {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  if (!fixtures) return false;
  const std::string interfaces = std::string(fixtures) + "/../../resources/interfaces";
  short folder = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (path_frompathname(interfaces.c_str(), &folder, name) != 0) return false;
  return jcolor_interface_fromfile("zelcolors.json", folder) == KERR_NONE;
}

}  // namespace zel::test
