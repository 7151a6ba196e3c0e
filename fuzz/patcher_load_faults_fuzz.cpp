// Patcher documents loaded while one kernel allocation fails: the first two
// input bytes choose which (counted from the start of the load), the rest is
// the JSON text. Whatever fails, the load either gives a patcher that can be
// walked and freed or none, and nothing it made is touched after its free
// (the sanitizer tells) or left registered.
#include <cstdint>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/files/loader_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/jpatcher.h"
#include "zel/jsonreader.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

long count(t_object *, void *arg) {
  ++*static_cast<long *>(arg);
  return 0;
}

long registeredIn(const char *space) {
  long n = 0;
  t_symbol **names = nullptr;
  object_register_getnames(gensym(space), &n, &names);
  sysmem_freeptr(names);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    obex_init();
    jsonreader_initclass();
    jpatcher_initclass();
    loadbang_initclass();
    pvar_initclass();
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  const int skip = data[0] | data[1] << 8;
  std::vector<char> text(data + 2, data + size);
  const long boxes = registeredIn("box"), others = registeredIn("nobox");
  zel::sysmem::failAllocationAfter(skip);
  t_object *p = lowload_jpatcher_frombuffer(text.data(), (long)text.size());
  zel::sysmem::failAllocationAfter(-1);
  if (p) {
    long patchers = 0;
    t_object *stopped = nullptr;
    if (jpatcher_traverse_flags(p, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped) __builtin_trap();
    freeobject(p);
  }
  if (registeredIn("box") != boxes || registeredIn("nobox") != others) __builtin_trap();
  loadbang_suspend();
  loadbang_resume();
  return 0;
}
