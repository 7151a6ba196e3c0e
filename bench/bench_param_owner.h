// A plain owner of a float value for the parameter benchmarks, and the
// kernel started with the patcher and the parameters.
#pragma once

#include <cstddef>

#include "bench/bench_support.h"
#include "zel/parameter.h"
#include "zel/zel.h"

namespace zel_bench {

struct ParamOwner {
  t_object ob;
  void *store;
  double value;
};

// The owner class registered in "nobox" under the given name, made once.
inline t_class *paramOwnerClass(const char *name) {
  static t_class *c = [name] {
    t_class *k = class_new(name, nullptr, nullptr, sizeof(ParamOwner), nullptr, 0);
    class_obexoffset_set(k, offsetof(ParamOwner, store));
    class_addattr(k, attr_offset_new("valueof", gensym("float64"), 0, nullptr, nullptr, offsetof(ParamOwner, value)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The kernel for the editor's targets, with patchers and parameters; the
// template names the benchmark's temporary folder.
inline void startParameters(const char *folderTemplate) {
  startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, folderTemplate, [] {
    jpatcher_initclass();
    parameter_init();
  }, false);
}

}  // namespace zel_bench
