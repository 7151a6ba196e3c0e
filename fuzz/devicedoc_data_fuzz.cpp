// A device document's patcher data from outside: arbitrary bytes as the
// "ptch" block, read as patcher JSON or, when they sniff as a collective,
// as a frozen device whose main patcher is inside. A load either fails
// cleanly or gives a patcher that can be walked and freed.
#include <cstdint>

#include "fuzz/exact_copy.h"
#include "kernel/core/obex_internal.h"
#include "kernel/files/loader_internal.h"
#include "zel/devicedoc.h"
#include "zel/fileformat.h"
#include "zel/jpatcher.h"
#include "zel/jsonreader.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

long count(t_object *, void *arg) {
  ++*static_cast<long *>(arg);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    obex_init();
    fileformat_init();
    jsonreader_initclass();
    jpatcher_initclass();
    loadbang_initclass();
    pvar_initclass();
    return true;
  }();
  (void)ready;
  zel::fuzzing::ExactCopy copy(data, size);
  t_object *p = lowload_jpatcher_fromtzdv_data(gensym("fuzz.zeldevice"), copy.bytes(),
                                               (long)size, nullptr);
  if (p) {
    long patchers = 0;
    t_object *stopped = nullptr;
    if (jpatcher_traverse_flags(p, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped) __builtin_trap();
    freeobject(p);
  }
  loadbang_suspend();
  loadbang_resume();
  return 0;
}
