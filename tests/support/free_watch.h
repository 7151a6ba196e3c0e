// Tells whether an object was freed without touching it afterwards, so a
// test never reads a freed object to find out.
#pragma once

#include "zel/object.h"

namespace zel::test {

class FreeWatch {
 public:
  explicit FreeWatch(t_object *o) : w_(objectdeletionwatcher_new(o)) {}
  ~FreeWatch() { objectdeletionwatcher_free(w_); }
  FreeWatch(const FreeWatch &) = delete;
  FreeWatch &operator=(const FreeWatch &) = delete;
  bool freed() const { return objectdeletionwatcher_wasobjectdeleted(w_) != 0; }

 private:
  t_object *w_;
};

}  // namespace zel::test
