// Patcher documents from outside: arbitrary bytes as the JSON text of a
// patcher. A load either fails cleanly or gives a patcher whose boxes and
// sub-patchers can all be walked and freed; the loadbang queue is empty
// again once the patcher is gone.
#include <cstdint>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/files/loader_internal.h"
#include "zel/jpatcher.h"
#include "zel/jsonreader.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/object.h"

namespace {

long count(t_object *, void *arg) {
  ++*static_cast<long *>(arg);
  return 0;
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
  // A block of exactly the input's size, so a read past the length is caught.
  std::vector<char> text(data, data + size);
  t_object *p = lowload_jpatcher_frombuffer(text.data(), (long)text.size());
  if (p) {
    long patchers = 0;
    t_object *stopped = nullptr;
    if (jpatcher_traverse_flags(p, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped) __builtin_trap();
    freeobject(p);
  }
  // Whatever the load made and freed has left the queue.
  loadbang_suspend();
  loadbang_resume();
  return 0;
}
