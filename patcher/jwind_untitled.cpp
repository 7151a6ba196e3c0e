// The names of documents not saved yet ("Untitled1", "Untitled2", ...): one
// prefix and one counter shared by every kind of document and its window,
// so patchers and snapshots can tell an untitled name from a chosen one.
// Main thread only.

#include <cstdio>

#include "zel/jwind.h"
#include "zel/symbol.h"

namespace {

constexpr const char *kUntitledPrefix = "Untitled";
long s_nextUntitled = 1;

}  // namespace

extern "C" {

t_symbol *jwind_nextuntitled(void) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%ld", kUntitledPrefix, s_nextUntitled++);
  return gensym(name);
}

void jwind_setuntitlednum_inuse(long n) {
  if (n >= s_nextUntitled) s_nextUntitled = n + 1;
}

const char *jwind_getuntitledprefix(void) { return kUntitledPrefix; }

}  // extern "C"
