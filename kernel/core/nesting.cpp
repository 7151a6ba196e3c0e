// Deferred frees and the depth count of walks over nested containers.

#include "kernel/core/nesting_internal.h"

#include <new>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "zel/symbol.h"

namespace zel::nesting {
namespace {

__thread bool t_freeing __attribute__((tls_model("initial-exec"))) = false;
thread_local std::vector<t_object *> t_waiting;
thread_local long t_depth = 0;
thread_local bool t_refused = false;

}  // namespace

bool isContainer(t_object *o) {
  if (!o || !o->o_messlist) return false;
  t_symbol *name = object_classname(o);
  return name == ps_dictionary || name == ps_atomarray;
}

void freeContainer(t_object *o) {
  if (!o) return;
  if (t_freeing) {
    try {
      t_waiting.push_back(o);
      return;
    } catch (const std::bad_alloc &) {
      // No room to wait: free it now, one frame deeper.
      freeobject(o);
      return;
    }
  }
  t_freeing = true;
  freeobject(o);
  while (!t_waiting.empty()) {
    t_object *next = t_waiting.back();
    t_waiting.pop_back();
    freeobject(next);
  }
  t_freeing = false;
  t_waiting.shrink_to_fit();
}

Level::Level() : ok_(t_depth < kMaxDepth), outermost_(t_depth == 0) {
  if (outermost_) t_refused = false;
  ++t_depth;
  if (!ok_) t_refused = true;
}

Level::~Level() { --t_depth; }

bool Level::refused() const { return t_refused; }

}  // namespace zel::nesting
