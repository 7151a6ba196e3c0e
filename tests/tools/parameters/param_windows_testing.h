// The parameter windows' tests: an owner object for parameter records,
// whose value is a float64 "valueof" attribute.
#pragma once

#include <cstddef>

#include "zel/zel.h"

namespace zel::test::parameter_windows {

struct Owner {
  t_object ob;
  void *store;
  double value;
};

inline t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("paramwindowsowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_obexoffset_set(k, offsetof(Owner, store));
    class_addattr(k, attr_offset_new("valueof", gensym("float64"), 0, nullptr, nullptr, offsetof(Owner, value)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace zel::test::parameter_windows
