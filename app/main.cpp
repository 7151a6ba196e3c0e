// Zel's entry point. Until the application shell exists this starts what the
// kernel has, reports on standard output and quits.

#include <cstdio>

#include "zel/zel.h"

int main() {
  std::printf("Zel: kernel memory layer ready (target flags %d)\n", ZEL_TARGET_FLAGS);
  void *probe = sysmem_newptrclear(16);
  int ok = probe && sysmem_ptrsize(probe) == 16;
  sysmem_freeptr(probe);
  std::printf("Zel: %s; quitting\n", ok ? "self-check passed" : "self-check FAILED");
  return ok ? 0 : 1;
}
