// "symobject": an object holding one symbol, the element of symbol lists
// that linklist searches match with symobject_linklist_match.

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/object.h"
#include "zel/oldstyle.h"
#include "zel/symbol.h"

namespace {

t_class *symobjectClass() {
  static t_class *c = class_new("symobject", zel::asMethod(symobject_new), nullptr, sizeof(t_symobject), nullptr,
                                atomtype_defsym, 0);
  return c;
}

}  // namespace

void symobject_initclass(void) { class_register(zel::classes::symNobox(), symobjectClass()); }

extern "C" {

t_symobject *symobject_new(t_symbol *s) {
  auto *x = static_cast<t_symobject *>(object_alloc(symobjectClass()));
  if (x) x->sym = s ? s : zel::classes::symEmpty();
  return x;
}

long symobject_linklist_match(void *x, void *s) {
  return x && static_cast<t_symobject *>(x)->sym == static_cast<t_symbol *>(s) ? 1 : 0;
}

}  // extern "C"
