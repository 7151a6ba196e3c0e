// Patcher documents loaded while one kernel allocation fails: the first two
// input bytes choose which (counted from the start of the load), the rest is
// the JSON text. Whatever fails, the load either gives a patcher that can be
// walked and freed or none, and nothing it made is touched after its free
// (the sanitizer tells) or left registered.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/files/loader_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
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

// Names what is registered, so a failing input says what it left behind.
void printRegistered(const char *space) {
  long n = 0;
  t_symbol **names = nullptr;
  object_register_getnames(gensym(space), &n, &names);
  for (long i = 0; i < n; ++i)
    std::fprintf(stderr, "registered in %s: %s (%s)\n", space, names[i]->s_name,
                 object_classname(object_findregistered(gensym(space), names[i]))->s_name);
  sysmem_freeptr(names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    obex_init();
    jsonreader_initclass();
    jpatcher_initclass();
    loadbang_initclass();
    pvar_initclass();
    // The first load makes the process-wide tables (defaults, attribute marks,
    // the name notifier) that stay registered for good; later loads must add nothing.
    static const char warm[] = R"({ "patcher" : { "boxes" : [
      { "box" : { "id" : "obj-1", "zelclass" : "newobj", "text" : "pvar later 2", "varname" : "mirror" } },
      { "box" : { "id" : "obj-2", "zelclass" : "newobj", "text" : "missing later 3", "varname" : "later" } },
      { "box" : { "id" : "obj-3", "zelclass" : "missing.ui", "varname" : "gone" } } ] } })";
    if (t_object *p = lowload_jpatcher_frombuffer(warm, (long)sizeof(warm) - 1)) freeobject(p);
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
  if (registeredIn("box") != boxes || registeredIn("nobox") != others) {
    printRegistered("box");
    printRegistered("nobox");
    __builtin_trap();
  }
  loadbang_suspend();
  loadbang_resume();
  return 0;
}
