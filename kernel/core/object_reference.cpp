// "object_reference": stands for another object. Its "decorator" method
// hands every call it does not know itself to the referenced object, which
// it never frees.

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/object.h"

namespace {

struct t_object_reference {
  t_object ob;
  t_object *referenced;
};

t_class *referenceClass() {
  static t_class *c = class_new("object_reference", zel::asMethod(object_reference_new),
                                zel::asMethod(object_reference_free), sizeof(t_object_reference), nullptr,
                                atomtype_cant, 0);
  return c;
}

}  // namespace

void object_reference_initclass(void) {
  t_class *c = referenceClass();
  zel::classes::addCantMethods(c, {
                                      {"decorator", zel::asMethod(object_reference_decorator)},
                                      {"object_clone", zel::asMethod(object_clone_generic)},
                                  });
  class_register(zel::classes::symNobox(), c);
}

extern "C" {

t_object *object_reference_new(t_object *x) {
  auto *r = static_cast<t_object_reference *>(object_alloc(referenceClass()));
  if (r) r->referenced = x;
  return reinterpret_cast<t_object *>(r);
}

void object_reference_free(t_object *) {}

t_object *object_reference_decorator(t_object *x, t_symbol *) {
  return x ? reinterpret_cast<t_object_reference *>(x)->referenced : nullptr;
}

}  // extern "C"
