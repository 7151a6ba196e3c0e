// The link class "dll": one connection of an outlet (or one source of an
// inlet), doubly linked in delivery order. The list head belongs to the
// link's owner; the class only joins a freed link's neighbours.

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_internal.h"
#include "zel/class.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"

namespace zel::outlet {

t_class *linkClass() {
  static t_class *const c = [] {
    return class_new("dll", zel::asMethod(dll_new), zel::asMethod(dll_free), sizeof(t_dll), nullptr,
                     atomtype_cant, 0);
  }();
  return c;
}

}  // namespace zel::outlet

extern "C" {

void *dll_new(void *next) {
  auto *x = static_cast<t_dll *>(object_alloc(zel::outlet::linkClass()));
  if (!x) return nullptr;
  auto *n = static_cast<t_dll *>(next);
  x->next.store(n, std::memory_order_relaxed);
  x->prev = nullptr;
  x->monitorflags = 0;
  if (n) n->prev = x;
  return x;
}

void dll_free(void *link) {
  auto *x = static_cast<t_dll *>(link);
  if (!x) return;
  t_dll *next = x->next.load(std::memory_order_relaxed);
  if (next) next->prev = x->prev;
  if (x->prev) x->prev->next.store(next, std::memory_order_release);
}

void dll_notify(void *link, t_symbol *key, void *a, void *b, void *c) {
  t_object *target = nullptr;
  if (object_obex_lookup(link, key, &target) != KERR_NONE || !target) return;
  object_method_imp(target, key, a, b, c, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // extern "C"
