// Zel's entry point. Until the application shell exists this brings the
// kernel up as the program will (its steps go to the log), says so on
// standard output, runs the quit tasks and takes the kernel down again.

#include <cstdio>

#include "app/zelapp_interfaces.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

int main() {
  register_zelcore_interface();
  zel_core_init(ZEL_TARGET_FLAGS);
  // Until the shell's internal-classes step exists, the built-in objects
  // are registered here, once, right after the kernel.
  zel_internals_init();
  std::printf("Zel: kernel started (target flags %u); quitting\n", zel_target_flags_get());
  quittask_exec();
  zel_core_deinit();
  return 0;
}
