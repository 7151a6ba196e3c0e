// Brings the kernel up in the editor edition and takes it down again: the
// whole life of a process that only starts Zel's kernel.
#include "zel/zel_core.h"

int main() {
  zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
  zel_core_deinit();
  return 0;
}
