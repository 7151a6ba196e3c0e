// What the editing benchmarks share: the editor's kernel with the patcher
// library and the controller, and a small box class for large documents.
#pragma once

#include <vector>

#include "bench/bench_support.h"
#include "patcheredit/jpatchercontroller.h"

namespace zel_bench {

// A box class with one inlet and one outlet that takes ints and sends
// nothing, for documents of many small boxes.
struct BenchCell {
  t_object ob;
  void *out;
};
inline void registerBenchCell(const char *name) {
  static const char *registered = name;
  t_class *k = class_new(name, asMethod(+[]() -> void * {
                           auto *x = static_cast<BenchCell *>(
                               object_alloc(class_findbyname(gensym("box"), gensym(registered))));
                           x->out = intout(x);
                           return x;
                         }),
                         nullptr, sizeof(BenchCell), nullptr, atomtype_gimme, 0);
  class_addmethod(k, asMethod(+[](BenchCell *, t_atom_long) {}), "int", atomtype_long, 0);
  class_register(gensym("box"), k);
}

// The editor's kernel with the patcher library, the editing controller and
// a cell box class of that name, in a scratch home (a mkdtemp pattern).
inline void startEditingWithCells(const char *scratchHome, const char *cellName) {
  static const char *cell = cellName;
  startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, scratchHome, [] {
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    jpatchercontroller_initclass();
    registerBenchCell(cell);
  }, false);
}

// Every box of a patcher as object atoms, in the patcher's order.
inline std::vector<t_atom> allBoxes(t_object *p) {
  std::vector<t_atom> out;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
    t_atom a;
    atom_setobj(&a, b);
    out.push_back(a);
  }
  return out;
}

}  // namespace zel_bench
