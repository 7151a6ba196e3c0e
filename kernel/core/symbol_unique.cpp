// Fresh unique names "u" + three random digits + a six-digit counter.
//
// Defined weak: the symbol table proper (with its pool of released names)
// replaces this definition when it is linked in.

#include "kernel/core/symbol_unique_internal.h"

#include <atomic>
#include <cstdio>

#include "kernel/data/rerand_internal.h"
#include "zel/symbol.h"

namespace {

constexpr size_t kNameBytes = 256;

std::atomic<long> g_objectUid{0};

}  // namespace

extern "C" __attribute__((weak)) t_symbol *symbol_unique(void) {
  char name[kNameBytes];
  long uid = g_objectUid.fetch_add(1) + 1;
  std::snprintf(name, sizeof name, "u%03d%06ld", (int)(rerand() % 1000), uid);
  return gensym(name);
}
